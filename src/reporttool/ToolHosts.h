#pragma once
// The report tool's windows that the preview and the filter form open without linking them: the
// main window's design use (DesignReport) and its browse use (ShowReports), and the print preview
// and page setup of the report grids. The start-up installs them (InstallReportTool); a missing
// one is told with a message.
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace tov::db {
class Connection;
}

namespace tov::reporttool {

class TTovReportDesigner;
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

// Through the installed host; a missing host is told with a message and nothing opens.
void DesignReport(TTovReportDesigner &designer, const QString &databaseName);
// The print link's page on a printer (paper, orientation, margins).
void ApplyPrintLink(QPrinter &printer, const ReportPrintLink &link);
void ShowReports(tov::db::Connection *data, int moduleNo, const QString &databaseName, tov::db::Connection *list,
                 const QString &userGroup);

} // namespace tov::reporttool
