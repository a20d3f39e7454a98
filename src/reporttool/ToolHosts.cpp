#include "reporttool/ToolHosts.h"

#include "core/Messages.h"

namespace tov::reporttool {

ReportToolHosts &reportToolHosts()
{
    static ReportToolHosts hosts;
    return hosts;
}

void DesignReport(TTovReportDesigner &designer, const QString &databaseName)
{
    if (!reportToolHosts().designReport)
        tov::core::ShowErrorMsg(QStringLiteral("Rapor tasarım penceresi bu programda yok."));
    reportToolHosts().designReport(designer, databaseName);
}

void ShowReports(tov::db::Connection *data, int moduleNo, const QString &databaseName, tov::db::Connection *list,
                 const QString &userGroup)
{
    if (!reportToolHosts().showReports)
        tov::core::ShowErrorMsg(QStringLiteral("Rapor aracı penceresi bu programda yok."));
    reportToolHosts().showReports(data, moduleNo, databaseName, list, userGroup);
}

} // namespace tov::reporttool
