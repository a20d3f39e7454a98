/*
 * Connects the older standard form to the report library by filling one StdAdoReports with
 * functions and handing it over at the end. Most hooks pass their arguments straight to a report
 * function. The two choosers build a dialog, fill its lists, run it modally and collect the answer
 * while the dialog still exists.
 */
#include "reports/StdAdoOutput.h"
#include "StdForms/FormOpeners.h"
#include "StdForms/StdAdo.h"
#include "reports/DefaultLayouts.h"
#include "reports/Export.h"
#include "reports/FastReportRuns.h"
#include "reports/FieldChoosers.h"
#include "reports/RaporTas.h"
#include "reports/ReportChoosers.h"
#include "reports/TextReports.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace tov::reports {

using tov::stdforms::ShowModalAndFree;

void InstallStdAdoReports()
{
    tov::stdforms::RegisterFormClass(tov::stdforms::formClass<TFLCTuru>(QStringLiteral("TFLCTuru")));
    tov::stdforms::RegisterFormClass(tov::stdforms::formClass<TFKolonD>(QStringLiteral("TFKolonD")));
    tov::stdforms::StdAdoReports r;
    r.runTextTemplate = [](const QString &file, tov::db::DataSet *header, tov::db::DataSet *detail) {
        return RunTextTemplate(file, header, detail);
    };
    r.createDefaultRecordForm = [](tov::db::DataSet &data, const QString &formName) { CreateDefaultRecordForm(data, formName); };
    r.createDefaultListTemplate = [](const tov::grid::GridView &grid, const QString &file, const QString &title) {
        CreateDefaultListTemplate(grid, file, title);
    };
    r.exportToExcel = [](tov::db::DataSet &data, const QString &title) { ExportDatasetToExcel(data, title); };
    r.runBandedForm = [](const QString &name, tov::db::DataSet *a, tov::db::DataSet *b, tov::db::DataSet *c) {
        RunFastReportForm(name, a, b, c);
    };
    r.choosePrintForm = [](const QStringList &keys) {
        auto *chooser = new TFRPFSec;
        chooser->DoCreate();
        chooser->LB->addItems(keys);
        // With no keys there is no row to select, and the result stays -1.
        chooser->LB->setCurrentRow(0);
        QListWidget *list = chooser->LB;
        int chosen = -1;
        // The row is read when the dialog finishes, because ShowModalAndFree frees it before
        // returning. Result 10 leaves chosen at -1, which tells the caller that nothing was
        // picked.
        QObject::connect(chooser, &QDialog::finished, chooser, [&chosen, list](int result) {
            if (result != 10)
                chosen = list->currentRow();
        });
        ShowModalAndFree(chooser);
        return chosen;
    };
    r.chooseColumns = [](QStringList &source, QStringList &chosen) {
        auto *dialog = new TFKolonD;
        dialog->DoCreate();
        dialog->SrcList->addItems(source);
        dialog->DstList->addItems(chosen);
        dialog->ListsFilled();
        QStringList picked;
        // The texts are copied out before the dialog is freed. They reach chosen only on mrOk;
        // otherwise the caller's list keeps its old content, and source is not changed in either
        // case.
        QObject::connect(dialog, &QDialog::finished, dialog, [&picked, dialog](int) {
            for (int i = 0; i < dialog->DstList->count(); ++i)
                picked << dialog->DstList->item(i)->text();
        });
        const bool ok = ShowModalAndFree(dialog) == tov::stdforms::mrOk;
        if (ok)
            chosen = picked;
        return ok;
    };
    r.designTemplate = ShowRaporTasWithSql;
    tov::stdforms::SetStdAdoReports(std::move(r));
}

} // namespace tov::reports
