// Pictures of the report tool's windows for a look by eye (saved when TOVARIN_SHOTS names a
// folder); the test checks that each window paints at a usable size.
#include "reporttool/FilterForm.h"
#include "reporttool/FilterFrame.h"
#include "reporttool/Preview.h"
#include "ReportToolFixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace tov::reporttool;

namespace {

class PreviewShots : public tov::test::ReportToolTest {};

// Grabs the widget as it paints at this moment and expects more than 300 by 200 pixels. The size
// check runs every time; the folder is made and the PNG written only when the variable is
// non-empty.
void save(QWidget &w, const QString &name)
{
    const QPixmap shot = w.grab();
    EXPECT_GT(shot.width(), 300);
    EXPECT_GT(shot.height(), 200);
    const QString folder = qEnvironmentVariable("TOVARIN_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        shot.save(folder + u'/' + name + QStringLiteral(".png"));
    }
}

TEST_P(PreviewShots, FilterFormAndPreview)
{
    // One engine is enough, so the others leave before a table is made.
    if (GetParam() != tov::db::Engine::SQLite)
        GTEST_SKIP() << "pictures once";
    tov::db::TableSpec t;
    t.name = "SHOTS";
    t.columns = {{"ODANO", tov::db::FieldType::Text, 10}, {"ADI", tov::db::FieldType::Text, 40},
                 {"TUTAR", tov::db::FieldType::Decimal, 0, 10, 2}};
    sdm().DB.dialect().createTable(t);
    sdm().DB.exec("INSERT INTO SHOTS VALUES ('101', 'Şükrü Çağlar', 1500.5)");
    sdm().DB.exec("INSERT INTO SHOTS VALUES ('102', 'İsmail Işık', 420)");
    auto report = newReport("Misafir Listesi");
    report->ReportSql() = QStringList{"SELECT ODANO, ADI, TUTAR FROM SHOTS"};
    report->SaveReport();
    TfrmFilter filter;
    filter.PrepareFilter(report.get());
    filter.setRowText(0, "ADI");
    // ShowFilterForm holds this thread until the form is closed, so the closing click is queued
    // first. The zero timer fires inside the form's event loop, finds the form among the top-level
    // widgets, takes the picture and ends the run.
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TFReportingToolFilter *>(top)) {
                form->resize(640, 420);
                save(*form, "reporttool-filter-form");
                form->btnVazgec->click();
            }
    });
    TFReportingToolFilter::ShowFilterForm(filter, false);
    TTovReportDesigner *d = report.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, &filter, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    w->resize(1000, 600);
    // Handles the events posted by the resize, so that the grab sees the new layout.
    QApplication::processEvents();
    save(*w, "reporttool-preview");
    // Freed by hand, while the report and the filter it was opened with still exist.
    delete w;
}

TOV_ENGINE_TEST_SUITE(PreviewShots);

} // namespace
