#include "reporttool/ToolHosts.h"

#include "reporttool/ReportPrintLink.h"
#include "reporttool/ReportToolDM.h"

#include "core/Messages.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QPointer>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace tov::reporttool {

namespace {

ReportToolHosts defaultHosts()
{
    ReportToolHosts h;
    h.printPreview = [](QPrinter &printer, const std::function<void(QPrinter &)> &paint) {
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *p) { paint(*p); });
        dialog.exec();
    };
    h.pageSetup = [](ReportPrintLink &link) {
        tov::report::Page page;
        page.setPaper(256, link.paperWidth / 1000.0, link.paperHeight / 1000.0);
        page.landscape = link.landscape;
        page.leftMm = link.marginLeft / 1000.0;
        page.topMm = link.marginTop / 1000.0;
        page.rightMm = link.marginRight / 1000.0;
        page.bottomMm = link.marginBottom / 1000.0;
        if (!tov::report::editPageSetup(QApplication::activeWindow(), page))
            return false;
        link.paperWidth = int(page.paperWidthMm * 1000);
        link.paperHeight = int(page.paperHeightMm * 1000);
        link.landscape = page.landscape;
        link.marginLeft = int(page.leftMm * 1000);
        link.marginTop = int(page.topMm * 1000);
        link.marginRight = int(page.rightMm * 1000);
        link.marginBottom = int(page.bottomMm * 1000);
        return true;
    };
    return h;
}

} // namespace

ReportToolHosts &reportToolHosts()
{
    static ReportToolHosts hosts = defaultHosts();
    return hosts;
}

TfReportToolDM &ReportToolDM()
{
    static QPointer<TfReportToolDM> dm;
    if (!dm)
        dm = new TfReportToolDM(qApp);
    return *dm;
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
