#include "reporttool/ToolHosts.h"

#include "reporttool/ReportPrintLink.h"

#include "core/Messages.h"

#include <QPageLayout>
#include <QPrinter>

namespace tov::reporttool {

ReportToolHosts &reportToolHosts()
{
    static ReportToolHosts hosts;
    return hosts;
}

void ApplyPrintLink(QPrinter &printer, const ReportPrintLink &link)
{
    const QPageSize size(QSizeF(link.paperWidth / 1000.0, link.paperHeight / 1000.0), QPageSize::Millimeter);
    printer.setPageLayout(QPageLayout(size, link.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(link.marginLeft / 1000.0, link.marginTop / 1000.0,
                                                link.marginRight / 1000.0, link.marginBottom / 1000.0),
                                      QPageLayout::Millimeter));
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
