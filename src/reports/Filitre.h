#pragma once
// TFFilitre ("Sorgu"): the query dialog of a query report file. It reads the report, offers the
// template's fields as criteria in seven rows, merges their condition into the report's SQL
// with the extra condition, the grouping and the sorting, runs the query read-only with the
// report timeout, and sends the rows to the output chosen: the text template, a banded layout,
// Excel or the chart. A second page edits the report file.
#include "StdForms/FormML.h"
#include "reports/ReportCriteria.h"

#include <QString>
#include <QVector>
#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tov::reports {

// Windows of other parts of the program that the dialog opens when they are there: the text
// template designer and the report tool, each with the report file's path.
struct QueryDialogHosts {
    std::function<void(const QString &reportPath)> templateDesigner;
    std::function<void(const QString &reportPath)> reportTool;
};
QueryDialogHosts &queryDialogHosts();

class TFFilitre : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFFilitre(QWidget *parent = nullptr);
    ~TFFilitre() override;

    // The report file: a bare name (in RprSS or the report folder) or a path.
    QString RaporAdi;
    // The extra condition built from the criteria, read by the engine's SQL marker lines.
    QString EkSQL;

    static constexpr int kRows = 7;
    QLabel *Panel1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *btnDownload = nullptr, *btnUpload = nullptr;
    QCheckBox *cb1 = nullptr;
    QPushButton *btnNewReportStyle = nullptr, *Raporla = nullptr, *Vazgec = nullptr, *BitBtn1 = nullptr, *BDizayn = nullptr;
    QTabWidget *PC = nullptr;
    QWidget *Rapor = nullptr, *Tasarim = nullptr;
    QGroupBox *GroupBox7 = nullptr;
    std::array<QComboBox *, kRows> TableCB{}, KosulCB{};
    std::array<QLineEdit *, kRows> EDeger{}, EDegerS{};
    std::array<QLabel *, kRows> EDegerAdi{}, EDegerSAdi{};
    std::array<QPushButton *, kRows> BtnCopy{};
    std::array<QButtonGroup *, kRows> RGBaglac{};
    QLineEdit *EkWhere = nullptr;
    QComboBox *OrderByEdit = nullptr, *GruplaE = nullptr;
    QLineEdit *ESS = nullptr;
    QButtonGroup *RGCiktiTuru = nullptr;
    QLabel *NRaporAdi = nullptr;
    QPlainTextEdit *MMTasarim = nullptr;

    void FormShow() override;
    void FormClose(tov::stdforms::CloseAction &action) override;
    void RaporuOku();
    void RaporlaClick();
    void PCChange();
    void RaporShow();
    void VazgecClick();
    void BitBtn1Click();
    void BtnCopy0Click(int row);
    void cb1Click();
    void RGCiktiTuruClick();
    void BDizaynClick();
    void GroupBox7Click();
    void SpeedButton1Click();
    void btnDownloadClick();
    void btnUploadClick();
    void btnNewReportStyleClick();
    // Up and Down step a value edit of a row; true when the key was taken.
    bool EDeger0KeyDown(QLineEdit *edit, int key);

    // What RaporuOku read, and the last statement the dialog ran.
    const QueryReport &Report() const { return report_; }
    const QString &FullPath() const { return fullPath_; }
    const QString &RunSql() const { return runSql_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVector<CriteriaRow> criteriaRows() const;
    QString buildStatement();
    void runReport(const QString &sql);
    void showOutput();
    void saveEditor();
    void setRowField(int row, const QString &field, const QString &value, bool locked);
    const ReportField *fieldOf(const QString &name) const;
    int rowOf(const QLineEdit *edit, bool *last) const;
    QLabel *labelOf(int row, bool last) const;

    QueryReport report_;
    QString fullPath_;
    QString runSql_;
    QVector<ReportField> fields_; // the template's fields and those the dialog fills in itself
};

} // namespace tov::reports
