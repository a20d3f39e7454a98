#pragma once
// The report tool's windows that the preview and the filter form open without linking them: the
// main window's design use (DesignReport) and its browse use (ShowReports). The main window
// installs them; until then the commands say the window is missing.
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace tov::db {
class Connection;
}

namespace tov::reporttool {

class TTovReportDesigner;
class TfReportToolDM;
struct ReportPrintLink;

struct ReportToolHosts {
    // Edits one definition modally in the design frame; databaseName is where it is stored.
    std::function<void(TTovReportDesigner &designer, const QString &databaseName)> designReport;
    // Opens the report tree of a module on a data and a list connection.
    std::function<void(tov::db::Connection *data, int moduleNo, const QString &databaseName, tov::db::Connection *list,
                       const QString &userGroup)>
        showReports;
    // The print preview of a grid printout: paint draws the pages on the printer it is given.
    std::function<void(QPrinter &printer, const std::function<void(QPrinter &)> &paint)> printPreview;
    // The page setup dialog of a grid's print link; true when confirmed.
    std::function<bool(ReportPrintLink &link)> pageSetup;
};

ReportToolHosts &reportToolHosts();

// The report tool's banded-report module, made at its first use and owned by the application.
TfReportToolDM &ReportToolDM();

// Through the installed host; a missing host is told with a message and nothing opens.
void DesignReport(TTovReportDesigner &designer, const QString &databaseName);
// The print link's page on a printer (paper, orientation, margins).
void ApplyPrintLink(QPrinter &printer, const ReportPrintLink &link);
void ShowReports(tov::db::Connection *data, int moduleNo, const QString &databaseName, tov::db::Connection *list,
                 const QString &userGroup);

} // namespace tov::reporttool
