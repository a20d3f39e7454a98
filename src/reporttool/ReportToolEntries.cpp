#include "reporttool/ReportToolEntries.h"

#include "core/Connections.h"
#include "core/Globals.h"
#include "core/SDM.h"
#include "core/Screens.h"
#include "reports/Filitre.h"
#include "reporttool/EntryRoutines.h"
#include "reporttool/ReportDesigner.h"
#include "reporttool/ReportPrintLink.h"
#include "reporttool/ReportToolDM.h"
#include "reporttool/ReportingToolMain.h"
#include "reporttool/ToolHosts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPointer>
#include <QPrinter>

namespace tov::reporttool {

// Made at the first use and owned by the application; a module gone with an earlier application
// object (tests make several) is made again.
TfReportToolDM &ReportToolDM()
{
    static QPointer<TfReportToolDM> dm;
    if (!dm)
        dm = new TfReportToolDM(qApp);
    return *dm;
}

namespace {

bool pageSetupDialog(ReportPrintLink &link)
{
    QPrinter printer;
    ApplyPrintLink(printer, link);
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

void printPreviewDialog(QPrinter &printer, const std::function<void(QPrinter &)> &paint)
{
    QPrintPreviewDialog dialog(&printer);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *p) { paint(*p); });
    dialog.exec();
}

} // namespace

void OpenRprFileInReportTool(const QString &rprPath)
{
    using tov::core::FSDM;
    if (auto found = GetReportByRprName(QFileInfo(rprPath).fileName(), true)) {
        ShowReportByGuid(found->ReportIdText(), nullptr, nullptr);
        return;
    }
    auto imported = TTovReportDesigner::CreateNewReportFromRprFile(tov::core::ModuleNo, rprPath);
    if (!imported || !FSDM)
        return;
    imported->setCnn(&FSDM->DB);
    imported->setCnnList(&FSDM->DB);
    // The designer is shown without the skin and gets it back afterwards.
    struct Restore {
        QString skin;
        ~Restore() { tov::core::screens().applySkin(skin); }
    } restore{FSDM->SkinName};
    tov::core::screens().applySkin(QStringLiteral("Native"));
    TFReportingToolMain::DesignReport(imported.get(), tov::core::SetupDatabaseName);
}

void InstallReportTool()
{
    ReportToolHosts &hosts = reportToolHosts();
    hosts.designReport = [](TTovReportDesigner &designer, const QString &databaseName) {
        TFReportingToolMain::DesignReport(&designer, databaseName);
    };
    hosts.showReports = [](tov::db::Connection *data, int module, const QString &databaseName, tov::db::Connection *list,
                           const QString &userGroup) { TFReportingToolMain::ShowReports(data, module, databaseName, list, userGroup); };
    if (!hosts.pageSetup)
        hosts.pageSetup = pageSetupDialog;
    if (!hosts.printPreview)
        hosts.printPreview = printPreviewDialog;
    tov::reports::queryDialogHosts().reportTool = OpenRprFileInReportTool;
}

} // namespace tov::reporttool
