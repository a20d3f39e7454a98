#include "reporttool/ReportToolEntries.h"

#include "core/Connections.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/Screens.h"
#include "reports/Filitre.h"
#include "reports/GridOutput.h"
#include "reporttool/ReportDesigner.h"
#include "reporttool/ReportPrintLink.h"
#include "reporttool/ReportingToolMain.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace tov::reporttool {

ReportToolEntries &reportToolEntries()
{
    static ReportToolEntries entries;
    return entries;
}

namespace {

// The printer as the print link sets it up: orientation and margins (thousandths of a mm).
void applyLink(QPrinter &printer, const ReportPrintLink &link)
{
    printer.setPageOrientation(link.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(link.marginLeft / 1000.0, link.marginTop / 1000.0, link.marginRight / 1000.0,
                                     link.marginBottom / 1000.0),
                           QPageLayout::Millimeter);
}

bool pageSetupDialog(ReportPrintLink &link)
{
    QPrinter printer;
    applyLink(printer, link);
    QPageSetupDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    link.landscape = layout.orientation() == QPageLayout::Landscape;
    link.marginLeft = int(m.left() * 1000);
    link.marginTop = int(m.top() * 1000);
    link.marginRight = int(m.right() * 1000);
    link.marginBottom = int(m.bottom() * 1000);
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    link.paperWidth = int(paper.width() * 1000);
    link.paperHeight = int(paper.height() * 1000);
    return true;
}

void gridPrintPreview(tov::grid::GridView &grid, const QString &title, const ReportPrintLink &link)
{
    QPrinter printer;
    applyLink(printer, link);
    QPrintPreviewDialog dialog(&printer);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *p) { tov::reports::PrintGrid(grid, *p, title); });
    dialog.exec();
}

} // namespace

void OpenRprFileInReportTool(const QString &rprPath)
{
    using tov::core::FSDM;
    const QString name = QFileInfo(rprPath).fileName();
    auto &entries = reportToolEntries();
    if (entries.getReportByRprName) {
        if (auto found = entries.getReportByRprName(name, true)) {
            if (!entries.showReportByGuid)
                tov::core::ShowErrorMsg(QStringLiteral("Rapor önizleme bu programda yok."));
            entries.showReportByGuid(found->ReportIdText(), nullptr, nullptr);
            return;
        }
    }
    auto imported = TTovReportDesigner::CreateNewReportFromRprFile(tov::core::ModuleNo, rprPath);
    if (!imported || !FSDM)
        return;
    imported->setCnn(&FSDM->DB);
    imported->setCnnList(&FSDM->DB);
    // The designer is shown without the skin and gets it back afterwards.
    const QString skin = FSDM->SkinName;
    tov::core::screens().applySkin(QStringLiteral("Native"));
    struct Restore {
        QString skin;
        ~Restore() { tov::core::screens().applySkin(skin); }
    } restore{skin};
    TFReportingToolMain::DesignReport(imported.get(), tov::core::SetupDatabaseName);
}

void InstallReportTool()
{
    auto &entries = reportToolEntries();
    if (!entries.pageSetup)
        entries.pageSetup = pageSetupDialog;
    if (!entries.gridPreview)
        entries.gridPreview = gridPrintPreview;
    tov::reports::queryDialogHosts().reportTool = OpenRprFileInReportTool;
}

} // namespace tov::reporttool
