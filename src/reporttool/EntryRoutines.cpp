#include "reporttool/EntryRoutines.h"
#include "reporttool/FilterForm.h"
#include "reporttool/FilterFrame.h"
#include "reporttool/Preview.h"
#include "reporttool/ReportDesigner.h"
#include "reporttool/ToolHosts.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SDM.h"

namespace tov::reporttool {

void ShowReportByGuid(const QString &guid, tov::db::Connection *data, tov::db::Connection *list)
{
    using tov::core::FSDM;
    bool designAgain = false;
    {
        auto d = std::make_unique<TTovReportDesigner>();
        d->setCnn(data ? data : &FSDM->DB);
        if (list) {
            d->setCnnList(list);
            if (list->connectionString().toString() != d->Cnn()->connectionString().toString())
                d->FDBName = QStringLiteral("STD_REPORTS");
        } else {
            d->setCnnList(&FSDM->DB);
        }
        d->LoadReport(guid, true);
        auto *frame = new TfrmFilter();
        d->setFrameFilter(frame);
        frame->PrepareFilter(d.get());
        if (d->ReportSqlText().trimmed().isEmpty()) {
            d.reset();
            tov::core::ShowInfo(QStringLiteral("Raporun Sql i yok!"));
            return;
        }
        TFReportingToolFilter::ShowFilterForm(*frame, true, &designAgain);
        // Previews opened from the form work on copies and stay open; they stop writing saved
        // views into this definition now.
        TFReportingToolPreview::ForgetDefinition(d.get());
    }
    if (designAgain)
        ShowReportByGuid(guid, nullptr, nullptr);
}

std::unique_ptr<TTovReportDesigner> GetReportByRprName(const QString &fileName, bool searchServer)
{
    using tov::core::FSDM;
    auto found = TTovReportDesigner::GetByRprName(tov::core::ModuleNo, FSDM->DB, fileName, QStringLiteral("RAZEZOVURI"), true);
    if (found || !searchServer || (!FSDM->dbTOVARIN.isOpen() && !CentralReportConnectionSet()))
        return found;
    if (!FSDM->dbTOVARIN.isOpen())
        FSDM->dbTOVARIN.open(CentralReportConnectionString());
    found = TTovReportDesigner::GetByRprName(tov::core::ModuleNo, FSDM->dbTOVARIN, fileName, QStringLiteral("STD_REPORTS"), true);
    if (!found)
        return found;
    // A copy of the central definition in the setup database.
    found->setCnn(&FSDM->DB);
    found->setCnnList(&FSDM->DB);
    found->FDBName = QStringLiteral("RAZEZOVURI");
    found->setNew(true);
    found->SaveReport();
    return found;
}

void OpenReportingTool()
{
    using tov::core::FSDM;
    ShowReports(&FSDM->DB, tov::core::ModuleNo, QStringLiteral("STD_REPORTS"), &FSDM->dbTOVARIN, FSDM->UserG);
}

} // namespace tov::reporttool
