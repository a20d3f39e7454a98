#pragma once
// The report tool's windows that the preview and the filter form open without linking them: the
// main window's design use (DesignReport) and its browse use (ShowReports). The main window
// installs them; until then the commands say the window is missing.
#include <QString>
#include <functional>

namespace tov::db {
class Connection;
}

namespace tov::reporttool {

class TTovReportDesigner;

struct ReportToolHosts {
    // Edits one definition modally in the design frame; databaseName is where it is stored.
    std::function<void(TTovReportDesigner &designer, const QString &databaseName)> designReport;
    // Opens the report tree of a module on a data and a list connection.
    std::function<void(tov::db::Connection *data, int moduleNo, const QString &databaseName, tov::db::Connection *list,
                       const QString &userGroup)>
        showReports;
};

ReportToolHosts &reportToolHosts();

// Through the installed host; a missing host is told with a message and nothing opens.
void DesignReport(TTovReportDesigner &designer, const QString &databaseName);
void ShowReports(tov::db::Connection *data, int moduleNo, const QString &databaseName, tov::db::Connection *list,
                 const QString &userGroup);

} // namespace tov::reporttool
