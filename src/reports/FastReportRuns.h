#pragma once
// Running banded layouts (.FR3 files of the layout folder) over the program's datasets: the
// language folders, the update of missing or outdated layouts, the rights check, the output
// question, the detail queries a layout defines, the named objects filled before a run, and
// the export without questions.
#include <QString>

#include <functional>

namespace tov::db {
class DataSet;
}

namespace tov::reports {

class TFFastReport3;

void LocalizeReportFile(const QString &FileName, const QString &FolderBase);
// True when the layout was fetched and now exists; false when no update was needed or possible.
bool UpdateReportFromFtp(const QString &FileName, QString FolderName, const QString &Version);
void ReportFileBaseName(const QString &Name, const QString &Ext, QString &Result);

void RunFastReportFile(const QString &ReportName, tov::db::DataSet *DataSet);
// Opens the designer on the layout of a report over DataSet (frDB): the list right checked, a
// missing layout created empty first, the layout's detail queries prepared.
void DesignFastReportFile(const QString &ReportName, tov::db::DataSet *DataSet);
void RunFastReportForm(const QString &ReportName, tov::db::DataSet *DataSet1, tov::db::DataSet *DataSet2 = nullptr,
                       tov::db::DataSet *DataSet3 = nullptr, tov::db::DataSet *DataSet4 = nullptr, tov::db::DataSet *DataSet5 = nullptr,
                       tov::db::DataSet *DataSet6 = nullptr, bool PrintDirect = false, bool SendMail = false);
// Exports FR3/<FRName> to Export/<FlName> as one long page: HTML when ExportType is "HTML",
// else PDF.
void FRExport(const QString &FRName, const QString &FlName, const QString &ExportType, tov::db::DataSet *tFR,
              tov::db::DataSet *tFR2 = nullptr, tov::db::DataSet *tFR3 = nullptr);

// The second screen output of a text template: a layout generated from the template (in the
// folder "Tsr") over the rows, previewed.
void RunTemplateAsBandedReport(const QString &templateName, tov::db::DataSet *rows, int currentRecordId = 0);

// Makes the text templates' second screen output (ReportHosts::bandedScreen) run here; the
// program calls it once at start.
void RegisterBandedReportHosts();

// The output question of the runs for high user levels; tests replace it. Returns 11 to 15.
using OutputQuestion = std::function<int()>;
void SetOutputQuestion(OutputQuestion question);

// Fills the named objects of the loaded layout (logo, titles, conditions, signatories) the way
// each routine does: the file run also fills "Logo", the export only its six objects (the
// picture and the titles on the first page).
enum class NamedObjects { FileRun, FormRun, Export };
void FillNamedObjects(TFFastReport3 &host, NamedObjects which);

} // namespace tov::reports
