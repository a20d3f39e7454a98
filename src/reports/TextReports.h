#pragma once
// Running a text template as the program does: the entry rules of the output type, the
// template from the TSR folder, the settings of this computer, the marker queries on the shared
// query, and the output the type chooses (plugged in, so tests and later hosts replace them).
#include "platform/db/DataSet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

namespace tov::reports {

// Where a filled template can go: the program's own outputs (screen II on the banded report
// host, the report export to Excel, the layout runner), unless a host in reportHosts() takes
// one over.
class TemplateOutputs {
public:
    virtual ~TemplateOutputs() = default;
    virtual void screen(const QStringList &lines, const QString &fileName);
    virtual void bandedScreen(const QString &fileName, tov::db::DataSet *header);
    virtual void file(const QStringList &lines);
    virtual void xml(tov::db::DataSet *detail);
    virtual void printer(const QStringList &lines, const QString &fileName, const QString &printerName);
    virtual void excel(tov::db::DataSet *detail, const QString &fileName);
    virtual void fastReport(const QString &layoutFileName, tov::db::DataSet *detail);
};
TemplateOutputs &templateOutputs();
// nullptr: the defaults again. Returns the one replaced.
TemplateOutputs *setTemplateOutputs(TemplateOutputs *outputs);

// Hosts that other parts of the program register when they exist.
struct ReportHosts {
    std::function<void(const QString &fileName, tov::db::DataSet *header)> bandedScreen;
    std::function<void(tov::db::DataSet *detail, const QString &fileName)> excelExport;
    std::function<void(const QString &layoutFileName)> fastReport;
    // The extra condition of the open query dialog (empty: none).
    std::function<QString()> extraSql;
};
ReportHosts &reportHosts();

// The template FileName (relative to TSR) filled from the header row and the detail rows and
// sent to the output of ListOutputType. False when the template was opened for editing instead.
// Errors of the template, the database and the file system propagate (nothing is output then).
bool RunTextTemplate(const QString &FileName, tov::db::DataSet *HeaderData, tov::db::DataSet *DetailData,
                     const QString &PrinterName = {});

// The XML data packet of a dataset (the rowset format of the platform's persistence), written
// whole or not at all.
void WriteXmlRowset(tov::db::DataSet &data, const QString &path);
// Where the XML output goes.
QString XmlOutputPath();

// Raw printing of text lines to a printer: the spool file under Temp, the page layout of this
// computer's settings, the bytes in the OEM code page. True when the print system took it all.
bool PrintTextDos(const QStringList &lines, const QString &header1, const QString &header2, const QString &printerName);
bool PrintLongBillDos(const QStringList &lines, const QString &header1, const QString &header2,
                      const QString &printerName);

// The spool file of raw printing: Temp/Dokum<n>.Txt, the first that no other print holds and
// that can be written; held while the object lives.
class SpoolFile {
public:
    SpoolFile();
    ~SpoolFile();
    SpoolFile(const SpoolFile &) = delete;
    SpoolFile &operator=(const SpoolFile &) = delete;
    const QString &path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace tov::reports
