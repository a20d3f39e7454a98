#pragma once
// TFFastReport3: the form that hosts a banded report for every output of the system. It binds
// the report datasets frDB, frDB2 ... frDB7 and "Subeler", the detail queries qFRD, QFRD2 and
// QFRD3 that a layout defines, answers the report's names (USER) and the system's functions,
// shows, prints, exports and mails the report, and generates a layout from a text template.
#include "reports/LayoutGenerator.h"
#include "reports/LayoutQueries.h"
#include "StdForms/FormML.h"
#include "platform/db/DataSet.h"
#include "platform/report/ReportEngine.h"

#include <QPointer>
#include <functional>
#include <memory>

class QPrinter;

namespace tov::report {
class ReportDesigner;
class ReportPreview;
class ReportPreviewDialog;
} // namespace tov::report

namespace tov::reports {

// The windows and programs the host form hands work to; tests replace them.
struct ReportHostActions {
    std::function<void(tov::report::ReportPreviewDialog &)> showPreview;
    std::function<void(tov::report::ReportDesigner &)> showDesigner;
    std::function<bool(QPrinter &)> printDialog;
    // The mail client: the program and its arguments (never through a shell); the exit code,
    // -1 when it cannot be started.
    std::function<int(const QString &program, const QStringList &arguments)> runMailClient;
};
ReportHostActions &reportHostActions();
void resetReportHostActions();

class TFFastReport3 : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFFastReport3(QWidget *parent = nullptr);
    ~TFFastReport3() override;

    // The form global; created by PrepareForm when missing or being freed.
    static TFFastReport3 *FFastReport3;
    static void PrepareForm(int ACurrentRecordId);
    static void FreeForm();

    void FormCreate() override;

    tov::report::ReportEngine fr;
    QString TSRFile;          // the template, relative to the folder "Tsr"
    int CurrentRecordId = 0;
    tov::db::DataSet qFRD, QFRD2, QFRD3;

    // frDB is 1, frDB2 to frDB7 are 2 to 7; null unbinds.
    void SetReportDataSet(int number, tov::db::DataSet *dataSet);
    tov::db::DataSet *ReportDataSet(int number) const;
    void SetBranchDataSet(tov::db::DataSet *dataSet); // "Subeler"
    // A detail query over the layout's SQL, shown through frDB2 (qFRD) or frDB3 (QFRD2), its
    // rows linked to frDB's by the master and detail field names.
    void SetupDetailQuery(int which, const QString &sql, const QString &masterFields, const QString &detailFields);

    // The layout generated from TSRFile (DizayniOku + AlanlariBelirle + AlanlariYarat).
    void Duzenle();
    QStringList DizayniOku();
    const TemplateFieldTable &FieldTable() const { return fields_; }

    // Events of the report.
    bool frGetValue(const QString &name, QVariant *value);
    bool frUserFunction(const QString &upperName, const QVariantList &args, QVariant *result);
    void frBeginDoc(tov::report::ReportPreview &preview);

    // Outputs. Each prepares the report first; a report that does not prepare shows its error.
    bool PrepareReport();
    const tov::report::PreparedReport &Prepared() const { return prepared_; }
    void ShowReport();     // prepare and preview
    void ShowPrepared();   // preview what is prepared
    bool PrintPrepared(bool withDialog = true);
    void ExportPrepared(const QString &path); // by extension (pdf, html, xlsx, txt)
    void DesignReport(const QString &fileName);
    // The mail export: a PDF of the prepared report handed to the mail client.
    bool MailExport();
    // Dot-matrix pages as text in the DOS code page, sent to a printer as one raw job.
    bool PrintDotMatrix(const QString &printerName);

    // Asks a preparation under way to stop after its current page.
    void CancelPreparation() { cancelRequested_ = true; }

    // Set by the report's SetMailExportInfo.
    QString MailAddress = QStringLiteral("."), MailSubject = QStringLiteral("."), MailText = QStringLiteral(".");

private:
    void rebindDetails();
    bool cancelRequested_ = false;
    TemplateFieldTable fields_;
    tov::report::PreparedReport prepared_;
    tov::db::DataSet *sets_[8] = {};
    std::unique_ptr<tov::report::DataSetSource> sources_[8];
    std::unique_ptr<tov::report::DataSetSource> branchSource_;
    std::unique_ptr<LinkedDetailSource> details_[2];
};

} // namespace tov::reports
