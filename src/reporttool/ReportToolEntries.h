#pragma once
// What the report tool's tree, design frame and main window call in the parts of the tool that
// live beside them: the preview's entry routines, the table wizard, the default banded layouts
// and the grid's page setup and print preview. Each part puts its routine here when the
// program starts (InstallReportTool); a missing one is refused with a clear message, and tests
// put stand-ins in.
#include <QString>
#include <functional>
#include <memory>

namespace tov::db {
class Connection;
}
namespace tov::grid {
class GridView;
}

namespace tov::reporttool {

class TTovReportDesigner;
struct ReportPrintLink;

struct ReportToolEntries {
    // Loads the report and shows its filter form.
    std::function<void(const QString &guid, tov::db::Connection *data, tov::db::Connection *list)> showReportByGuid;
    // The report tree on the central report database.
    std::function<void()> openReportingTool;
    // The definition made from a text-template report file (its name without folder), searched
    // in the setup database and, with searchServer, the central one; null when there is none.
    std::function<std::unique_ptr<TTovReportDesigner>(const QString &rprName, bool searchServer)> getReportByRprName;
    // The table wizard on a connection: the SELECT built, empty when cancelled.
    std::function<QString(tov::db::Connection *cnn)> showTableWizard;
    // The default banded layout of the grid (kind 0 laser, 1 dot matrix): shown, or stored into
    // the definition and opened in the designer (forDesign).
    std::function<void(TTovReportDesigner &designer, tov::grid::GridView *grid, int kind, bool forDesign)> createDefaultLayout;
    // The page setup dialog of the grid's printout; false when cancelled.
    std::function<bool(ReportPrintLink &link)> pageSetup;
    // The grid's print preview under a title, with the page setup.
    std::function<void(tov::grid::GridView &grid, const QString &title, const ReportPrintLink &link)> gridPreview;
};
ReportToolEntries &reportToolEntries();

// The query dialog's "Yeni Rapor Formatı" for a report file: its definition's filter form when
// the tool has one, else a new definition made from the file, opened for design.
void OpenRprFileInReportTool(const QString &rprPath);

// Puts the tool behind the query dialog's "Yeni Rapor Formatı" and the page setup and print
// preview routines in place; called once at start.
void InstallReportTool();

} // namespace tov::reporttool
