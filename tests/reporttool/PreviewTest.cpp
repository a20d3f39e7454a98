/*
 * Drives the report tool's preview window over a small guest table, on the engines the suite is
 * instantiated for. The usual path is to save a report, open it with ShowReport, act on the
 * window's grid, ribbon or actions, and read back the query text, the rows or the written files.
 * Calls that open a modal form block, so a timer queued beforehand works the form from inside its
 * event loop, while messages and file prompts take answers queued in script_. Those answers must
 * therefore be in place before the action that asks for them. The last tests go through the entry
 * routines, which find a report by its id or its text-template name.
 */
#include "reporttool/EntryRoutines.h"
#include "reporttool/FilterForm.h"
#include "reporttool/FilterFrame.h"
#include "reporttool/Preview.h"
#include "reporttool/ReportGrid.h"
#include "reporttool/SavedViews.h"
#include "reporttool/ToolHosts.h"
#include "reporttool/ToolRibbon.h"
#include "reporttool/ViewsDialog.h"
#include "ReportToolFixture.h"

#include "platform/db/DataSet.h"
#include "platform/report/ReportPreview.h"
#include "reports/Export.h"
#include "core/Params.h"
#include "reports/FastReportHost.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStyledItemDelegate>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTableView>
#include <QLabel>

using namespace tov::reporttool;
using tov::db::FieldType;

namespace {

// Adds the guest table and a report over it to the PDF preview fixture. The row values are chosen
// so that a filter or a sort gives a result that can be told by the ids alone.
class PreviewTest : public tov::test::PdfPreviewTest {
protected:
    void SetUp() override
    {
        PdfPreviewTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the database is touched.
        if (IsSkipped())
            return;
        tov::db::TableSpec t;
        t.name = "PVMISAFIR";
        t.columns = {{"ID", FieldType::Integer}, {"ADI", FieldType::Text, 40}, {"TUTAR", FieldType::Decimal, 0, 10, 2},
                     {"GIRIS", FieldType::DateTime}};
        sdm().DB.dialect().createTable(t);
        // The tests count on these values: the amounts add up to 700, Ali and Alize share the
        // prefix "al", and Alize's 50 is the smallest amount. By name the order is Ali, Alize,
        // Ayşe, Veli, that is 1, 4, 2, 3.
        const char *rows[] = {"(1, 'Ali', 100, '2024-01-05 10:00:00')", "(2, 'Ayşe', 250, '2024-01-05 23:00:00')",
                              "(3, 'Veli', 300, '2024-01-06 08:00:00')", "(4, 'Alize', 50, '2024-01-07 08:00:00')"};
        for (const char *r : rows)
            sdm().DB.exec(QStringLiteral("INSERT INTO PVMISAFIR VALUES ") + QString::fromUtf8(r));
    }

    // The report is saved as well as returned, so it can also be loaded by its id. Its SQL selects
    // ID first, which ids() depends on.
    std::unique_ptr<TTovReportDesigner> makeReport()
    {
        auto d = newReport("Misafirler");
        d->ReportSql() = QStringList{"SELECT ID, ADI, TUTAR, GIRIS FROM PVMISAFIR"};
        d->SaveReport();
        return d;
    }

    // Reads the first column in the data set's own order, so one comparison checks both which rows
    // came and how they are sorted. A report used with it must have ID as its first column.
    static QStringList ids(tov::db::DataSet &q)
    {
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, 0).toString();
        return out;
    }

};

TEST_P(PreviewTest, GridModeTurnsTheGridsFilterAndSortIntoTheQuery)
{
    auto report = makeReport();
    TfrmFilter filter;
    filter.PrepareFilter(report.get());
    filter.setRowText(0, "TUTAR");
    // The two editors are the ends of a range: 60 to 400 keeps 100, 250 and 300 and drops Alize's
    // 50.
    qobject_cast<QLineEdit *>(filter.firstEditor(0))->setText("60");
    qobject_cast<QLineEdit *>(filter.lastEditor(0))->setText("400");
    TTovReportDesigner *d = report.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, &filter, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Misafirler");
    EXPECT_NE(w->Designer, report.get()); // a copy
    EXPECT_EQ(w->OrgDesigner, report.get());
    EXPECT_FALSE(w->serverMode());
    EXPECT_TRUE(w->gridMode());
    EXPECT_EQ(ids(*w->QAdo), (QStringList{"1", "2", "3"}));

    // A filter on the grid goes to the database.
    w->cxGrid1->setFilterRowText("ADI", "al");
    EXPECT_EQ(w->FGridFilter, " (ADI  LIKE  'al%')");
    EXPECT_TRUE(w->QAdo->commandText().contains("WHERE 1=1 AND  (ADI  LIKE  'al%')"));
    // "al" fits Ali and Alize, but Alize is already outside the amount range, so the window's
    // filter and the grid's filter are shown to work together.
    EXPECT_EQ(ids(*w->QAdo), (QStringList{"1"}));
    w->cxGrid1->clearFilter();
    EXPECT_TRUE(w->FGridFilter.isEmpty());
    // So does the sort.
    w->cxGrid1->sortBy("TUTAR", tov::grid::SortOrder::Descending);
    EXPECT_EQ(w->FGridOrder, "TUTAR DESC");
    // Amounts 300, 250, 100 from the top give 3, 2, 1; the range of the filter form still holds
    // after the grid's own filter was cleared.
    EXPECT_EQ(ids(*w->QAdo), (QStringList{"3", "2", "1"}));

    // Without grid mode the grid filters its rows itself and the query stays.
    w->btnGridMode->click();
    EXPECT_FALSE(w->gridMode());
    // Taken after the switch, so the comparison below covers only what typing in the filter row
    // does. Veli is then the one row the grid itself leaves.
    const QString sql = w->QAdo->commandText();
    w->cxGrid1->setFilterRowText("ADI", "ve");
    EXPECT_TRUE(w->FGridFilter.isEmpty());
    EXPECT_EQ(w->QAdo->commandText(), sql);
    EXPECT_EQ(w->cxGrid1->rowOrder().size(), 1u);
}

// In grid mode a grid filter the query cannot take (a Boolean compared by size) is refused:
// the grid's filter, the query's condition and the rows stay as they were.
TEST_P(PreviewTest, GridModeRefusesAFilterTheQueryCannotTake)
{
    tov::db::TableSpec t;
    t.name = "PVAKTIF";
    t.columns = {{"ID", FieldType::Integer}, {"ADI", FieldType::Text, 40}, {"AKTIF", FieldType::Boolean}};
    sdm().DB.dialect().createTable(t);
    sdm().DB.exec(QStringLiteral("INSERT INTO PVAKTIF VALUES (1, 'Ali', 1), (2, 'Ayşe', 0), (3, 'Alize', 1)"));
    auto report = makeReport();
    report->ReportSql() = QStringList{"SELECT ID, ADI, AKTIF FROM PVAKTIF"};
    TTovReportDesigner *d = report.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->gridMode());
    w->cxGrid1->setFilterRowText("ADI", "al");
    EXPECT_EQ(ids(*w->QAdo), (QStringList{"1", "3"}));
    const QString condition = w->FGridFilter;
    // A copy of the accepted filter, to compare with after the refusal.
    const tov::grid::FilterNode before = w->cxGrid1->filter();
    auto root = before;
    // The new filter keeps the accepted "al" part and adds the Boolean comparison beside it. One
    // part that cannot be put into the query has to sink the whole filter, with nothing half
    // applied.
    root.children.push_back(tov::grid::FilterNode::condition("AKTIF", tov::grid::FilterOp::Greater, {true}, tov::grid::ValueType::Boolean));
    try {
        w->cxGrid1->setFilter(root);
        // Reached only when setFilter returns instead of throwing.
        ADD_FAILURE() << "the grid took a filter the query cannot say";
    } catch (const tov::grid::FilterRefused &e) {
        EXPECT_STREQ(e.what(), "AKTIF için bu karşılaştırma yapılamaz.");
    }
    EXPECT_EQ(w->cxGrid1->filter(), before);
    EXPECT_EQ(w->FGridFilter, condition);
    EXPECT_EQ(ids(*w->QAdo), (QStringList{"1", "3"}));
    // The refusal goes to the caller as a thrown FilterRefused; the script must have recorded no
    // exception of its own.
    EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();
    w->close();
}

TEST_P(PreviewTest, SummariesKeepEveryRowInTheGridAndKeyFieldsMakeAServerModeView)
{
    auto report = makeReport();
    tov::grid::GridLayout layout;
    tov::grid::GridColumn tutar;
    tutar.fieldName = "TUTAR";
    // A footer sum has to see the whole result. With the query narrowed by grid filters it would
    // add up only part of it, so a design with a summary opens outside grid mode.
    tutar.summary(tov::grid::SummaryPosition::Footer) = {tov::grid::SummaryKind::Sum, "#,##0.00"};
    layout.columns << tutar;
    report->GridDesign() = tov::grid::layoutToText(layout).toUtf8();
    TTovReportDesigner *d = report.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->gridMode());
    // 100 + 250 + 300 + 50 = 700.
    EXPECT_EQ(w->cxGrid1->footerSummary("TUTAR").toDouble(), 700.0);
    w->cxGrid1->setFilterRowText("ADI", "al");
    EXPECT_TRUE(w->FGridFilter.isEmpty());
    // Ali and Alize remain in the grid, while the empty FGridFilter shows that the query was not
    // asked to drop the others.
    EXPECT_EQ(w->cxGrid1->rowOrder().size(), 2u);
    w->close();

    // The design with the footer sum is still set, so this also shows that key fields lead to
    // server mode in spite of a summary.
    report->setKeyFields("ID");
    d = report.get();
    w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->serverMode());
    EXPECT_EQ(w->cxGrid1->kind(), ReportGridView::Kind::ServerMode);
    EXPECT_EQ(ids(*w->Q).size(), 4);
    w->cxGrid1->setFilterRowText("ADI", "v");
    // In server mode the rows are read from Q, not QAdo, and the typed filter does reach them:
    // only Veli starts with "v".
    EXPECT_EQ(ids(*w->Q), (QStringList{"3"}));
}

TEST_P(PreviewTest, GridPrintPreviewTypeNeverShowsTheWindow)
{
    auto report = makeReport();
    TTovReportDesigner *d = report.get();
    // This type goes straight to the print preview: the result is null by design, and the
    // fixture's count and the PDF file show that the printing took place.
    EXPECT_EQ(TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGridPre, true), nullptr);
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(QFile::exists(path("preview.pdf")));
    // Lets pending events run first, so that a window waiting to be shown would be caught by the
    // loop below.
    QApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFReportingToolPreview *>(w) && w->isVisible());
}

TEST_P(PreviewTest, SavedViewIntoSlotThreeShowsOnlyThatViewAndReachesTheCaller)
{
    auto report = makeReport();
    TTovReportDesigner *d = report.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    // The view buttons are numbered from 1 to 5, like the slots of Preview() and PreviewCaption().
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(w->AGorunum[size_t(n)]->isVisible()) << n;
    // An unusual width and a changed column order mark this view, so it can be recognised when it
    // is applied in another window.
    w->cxGrid1->setColumnWidth("ADI", 333);
    w->cxGrid1->moveColumn("TUTAR", 0);
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *views = qobject_cast<TFReportingViews *>(top)) {
                // focusSlot counts from 0, so 2 is the third slot, the one called AGorunum[3] and
                // Preview(3) elsewhere.
                views->focusSlot(2);
                views->btnTamam->click();
            }
    });
    // Blocks until the timer above has chosen the slot and pressed the button in the views dialog.
    w->AGorunumKaydet->trigger();
    EXPECT_TRUE(w->AGorunum[3]->isVisible());
    EXPECT_TRUE(w->AGorunum[3]->isChecked());
    for (int n : {1, 2, 4, 5})
        EXPECT_FALSE(w->AGorunum[size_t(n)]->isVisible()) << n;
    // In the caller's definition and in the database.
    EXPECT_TRUE(SavedViewFilled(report->Preview(3)));
    EXPECT_EQ(report->PreviewCaption(3), "Görünüm 3");
    // The test does not save the report after storing the view. A second definition, loaded by id
    // from the database, therefore shows that storing the view wrote it there too.
    TTovReportDesigner back;
    back.setCnnList(&sdm().DBSetup);
    back.setCnn(&sdm().DB);
    back.LoadReport(report->ReportIdText(), true);
    EXPECT_EQ(back.Preview(3), report->Preview(3));

    // A new preview from the same caller applies it.
    d = report.get();
    TFReportingToolPreview *again = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->AGorunum[3]->isVisible());
    // The new window already offers the third view; triggering its button brings back the width
    // and the moved column.
    again->AGorunum[3]->trigger();
    EXPECT_EQ(again->cxGrid1->column("ADI")->width, 333);
    EXPECT_EQ(again->cxGrid1->columns()[0].fieldName, "TUTAR");
}

TEST_P(PreviewTest, TheSpreadsheetIsExportedOncePerReportUntilReloaded)
{
    auto report = makeReport();
    TTovReportDesigner *d = report.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    const QString file = w->spreadsheetFile();
    // Removes a file left from before, so that its existence below proves that changing to the
    // spreadsheet tab wrote it.
    QFile::remove(file);
    w->ribbon->setCurrentTab(TFReportingToolPreview::ExcelTab);
    ASSERT_TRUE(QFile::exists(file));
    const QDateTime first = QFileInfo(file).lastModified();
    EXPECT_EQ(w->spreadsheet->model()->rowCount(), 4);
    // The cells read as the grid's: a date-time day first, an amount with its decimals.
    auto shown = [w](int row, int column) {
        const QModelIndex i = w->spreadsheet->model()->index(row, column);
        return qobject_cast<QStyledItemDelegate *>(w->spreadsheet->itemDelegateForIndex(i))->displayText(i.data(Qt::EditRole), w->spreadsheet->locale());
    };
    EXPECT_EQ(shown(0, 3), "05.01.2024 10:00");
    EXPECT_EQ(shown(1, 2), w->spreadsheet->locale().toString(250.0, 'f', 2));
    // One row goes from the table and the data is reopened, yet the spreadsheet still has 4 rows,
    // because changing tabs reuses the exported file. Only AYenidenYukle exports again and gives
    // 3.
    sdm().DB.exec("DELETE FROM PVMISAFIR WHERE ID = 4");
    w->ribbon->setCurrentTab(TFReportingToolPreview::GridTab);
    w->QAdo->close();
    w->openData();
    w->ribbon->setCurrentTab(TFReportingToolPreview::ExcelTab);
    EXPECT_EQ(w->spreadsheet->model()->rowCount(), 4); // the file of the earlier export
    w->AYenidenYukle->trigger();
    EXPECT_EQ(w->spreadsheet->model()->rowCount(), 3);

    // The name entered ends in .xls but the file is written as .xlsx; the two checks below make
    // sure that the extension is replaced and no second file appears.
    script_.enter(path("kayit.xls"));
    w->AKaydet->trigger();
    // The prompt's suggestion is built from the export folder and the report's caption.
    EXPECT_EQ(script_.log().last().defaultValue, tov::core::ExportDir() + QStringLiteral("Misafirler.xlsx"));
    EXPECT_TRUE(QFile::exists(path("kayit.xlsx")));
    EXPECT_FALSE(QFile::exists(path("kayit.xls")));
    QFile::remove(file);
    Q_UNUSED(first);
}

TEST_P(PreviewTest, ExportsOfTheGridPage)
{
    auto report = makeReport();
    TTovReportDesigner *d = report.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    w->cxGrid1->setColumnVisible("GIRIS", false);
    w->cxGrid1->setColumnCaption(QStringLiteral("ID"), QStringLiteral("Kimlik"));
    // The answers are used up in the order they were queued, so they must follow the order of the
    // three triggers.
    script_.enter(path("liste.xls")).enter(path("liste.html")).enter(path("liste.pdf"));
    w->AExcel->trigger();
    w->AWeb->trigger();
    w->APdf->trigger();
    EXPECT_TRUE(QFile::exists(path("liste.xlsx")));
    EXPECT_TRUE(QFile::exists(path("liste.html")));
    EXPECT_TRUE(QFile::exists(path("liste.pdf")));
    // The workbook and the web page are opened after the export; the PDF is written but not
    // opened.
    EXPECT_EQ(opened, (QStringList{path("liste.xlsx"), path("liste.html")}));
    QFile html(path("liste.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(text.contains("Ayşe"));
    EXPECT_FALSE(text.contains("GIRIS"));
    EXPECT_TRUE(script_.problems().isEmpty());
    // The workbook holds what the grid shows, under the grid's captions: a caption set in the
    // design, no hidden column, the numbers as numbers.
    QProcess py;
    // Reads the workbook with a separate library, openpyxl, and prints the first sheet as a JSON
    // array of rows, so the check does not lean on the program's own reader. It needs Python with
    // that module on the machine.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys,json\nws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                   "print(json.dumps([[c.value for c in r] for r in ws.iter_rows()]))"),
              path("liste.xlsx")});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    // One heading row and four guests. A failed script prints no array, which gives size 0 here,
    // and its error text goes into the message.
    ASSERT_EQ(rows.size(), 5) << py.readAllStandardError().toStdString();
    // Compact JSON keeps the cell types visible: a number reads 250, a text would read "250".
    auto json = [](const QJsonValue &v) { return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString(); };
    EXPECT_EQ(json(rows[0]), R"(["Kimlik","ADI","TUTAR"])");
    EXPECT_EQ(json(rows[2]), R"([2,"Ayşe",250])");
}

// Beside modal windows a window takes input only as one of theirs: the preview belongs to the
// topmost modal window, then to the next one as that closes and is freed, then to none.
TEST_P(PreviewTest, APreviewBesideModalWindowsBelongsToTheTopmostOneStillOpen)
{
    auto report = makeReport();
    TTovReportDesigner *d = report.get();
    QDialog outer;
    // A QPointer turns null when its window is destroyed, which is what lets the test ask whether
    // the preview survived the dialogs.
    QPointer<TFReportingToolPreview> w;
    bool ran = false;
    // The steps are nested: the outer dialog's event loop starts the inner dialog, and the inner
    // one's loop opens the preview. At that moment two modal windows are open and the inner one is
    // on top.
    QTimer::singleShot(0, [&] {
        auto *inner = new QDialog;
        QTimer::singleShot(0, [&, inner] {
            w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
            ASSERT_TRUE(w);
            EXPECT_EQ(w->parentWidget(), inner);
            EXPECT_TRUE(w->isVisible() && w->isWindow());
            inner->done(0);
        });
        inner->exec();
        // Qt deletes a widget's children along with it, so the preview lives on only if it has
        // left the inner dialog by now.
        delete inner; // as the forms are freed after their modal run
        ASSERT_TRUE(w);
        EXPECT_EQ(w->parentWidget(), &outer);
        // Giving a widget a new parent in Qt can hide it and turn it into an embedded child, so
        // both states are checked after the change of owner.
        EXPECT_TRUE(w->isVisible() && w->isWindow());
        ran = true;
        outer.done(0);
    });
    outer.exec();
    // Shows that the inner steps ran to their end, since a failed assertion in a lambda leaves
    // only that lambda.
    EXPECT_TRUE(ran);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_TRUE(w->isVisible() && w->isWindow());
    // The query is still open with its four rows after two changes of owner.
    EXPECT_EQ(ids(*w->QAdo).size(), 4);
    w->close();
}

TEST_P(PreviewTest, RefreshRunsTheFilterFormOnTheWindowsFilter)
{
    auto report = makeReport();
    TTovReportDesigner *d = report.get();
    // Opened without a filter; the window has one of its own in FFilter, which the refresh below
    // fills.
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    EXPECT_EQ(ids(*w->QAdo).size(), 4);
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TFReportingToolFilter *>(top)) {
                // On a refresh the form only asks for conditions, so its report panel is hidden;
                // opened through ShowReportByGuid it is visible.
                EXPECT_FALSE(form->pnlReport->isVisible());
                form->frmFilter1->txtEkKosul->setText("TUTAR >= 250");
                form->btnTamam->click();
            }
    });
    w->AFiltrele->trigger();
    // The condition typed in the form ends up in the window's own filter, and the query runs again
    // with it: 250 and 300 pass, 100 and 50 do not.
    EXPECT_EQ(w->FFilter->txtEkKosul->text(), "TUTAR >= 250");
    EXPECT_EQ(ids(*w->QAdo), (QStringList{"2", "3"}));
}

TEST_P(PreviewTest, OwnBandedDesignAndTheGeneratedLayouts)
{
    auto report = makeReport();
    tov::report::Layout layout = tov::report::Layout::empty();
    tov::report::Band band = tov::report::makeBand(tov::report::BandKind::MasterData, "MasterData1", 20,
                                                   {tov::report::textObject("m", 0, 0, 200, 18, "[MasterDataSet.\"ADI\"]")});
    // The band is tied to the same data set that the text's field expression names, so its rows
    // supply the value printed.
    band.dataSet = MasterDataSetName;
    layout.pages[0].bands.push_back(band);
    report->FastReportDesign() = layout.toXml().toUtf8();
    TTovReportDesigner *d = report.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTCustom, true);
    ASSERT_TRUE(w);
    // The custom type opens on the banded page at once, without a change of tab.
    EXPECT_EQ(w->pages->currentIndex(), TFReportingToolPreview::FastReportTab);
    EXPECT_EQ(w->frxPreview->pageCount(), 1);
    EXPECT_EQ(w->statusText[0]->text(), "Hazır - 1 / 1");
    // The page state shows once, in the window's status bar.
    int shownStates = 0;
    for (const QLabel *label : w->findChildren<QLabel *>())
        shownStates += label->isVisible() && label->text().startsWith(u"Hazır -");
    EXPECT_EQ(shownStates, 1);
    // Every caption of the ribbon reads whole at the window's own size.
    for (int tab : {TFReportingToolPreview::GridTab, TFReportingToolPreview::FastReportTab, TFReportingToolPreview::ExcelTab}) {
        w->ribbon->setCurrentTab(tab);
        QApplication::processEvents();
        EXPECT_EQ(tov::test::cutCaptions(*w->ribbon), "") << tab << " " << w->width();
    }
    w->ribbon->setCurrentTab(TFReportingToolPreview::FastReportTab);
    // A window left busy would refuse to close, so the flag is checked after the report has run
    // and again after the generated layouts.
    EXPECT_FALSE(w->FBusy);
    // The banded document's workbook is offered under the report's name, as the grid's is.
    script_.enter(path("bantli.xlsx"));
    w->AExcel->trigger();
    EXPECT_EQ(script_.log().last().defaultValue, tov::core::ExportDir() + QStringLiteral("Misafirler.xlsx"));
    EXPECT_TRUE(QFile::exists(path("bantli.xlsx")));

    // The layout generated from the grid shows the grid's rows.
    w->ADinamikLazer->trigger();
    ASSERT_GE(w->frxPreview->pageCount(), 1);
    EXPECT_TRUE(w->ADinamikLazer->isChecked());
    // The search starts from {-1, -1}, before the first page. A found text gives a page number
    // from 0 up, a text that is absent gives a negative one.
    EXPECT_GE(w->frxPreview->report().find("Ayşe", {-1, -1}).page, 0);
    w->ADinamikNokta->trigger();
    ASSERT_GE(w->frxPreview->pageCount(), 1);
    EXPECT_FALSE(w->FBusy);
    // Refresh runs the mode whose button is down again.
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TFReportingToolFilter *>(top)) {
                form->frmFilter1->txtEkKosul->setText("ID = 3");
                form->btnTamam->click();
            }
    });
    // The refresh has to keep the dot-matrix mode chosen last. With ID = 3 the new document holds
    // Veli and no longer Ayşe, which shows that it was built again from the filtered rows.
    w->AFiltrele->trigger();
    EXPECT_TRUE(w->ADinamikNokta->isChecked());
    EXPECT_LT(w->frxPreview->report().find("Ayşe", {-1, -1}).page, 0);
    EXPECT_GE(w->frxPreview->report().find("Veli", {-1, -1}).page, 0);
    // Once the report is ready the window closes again.
    QPointer<TFReportingToolPreview> shown = w;
    w->AKapat->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(!shown || !shown->isVisible());
}

TEST_P(PreviewTest, DesigningFromThePreviewOpensAFreshPreviewOfTheEditedReport)
{
    auto report = makeReport();
    // Stands in for the designer: it edits the definition it is handed, both caption and SQL, and
    // returns at once.
    reportToolHosts().designReport = [](TTovReportDesigner &d, const QString &) {
        d.setReportCaption("Misafirler (yeni)");
        d.ReportSql() = QStringList{"SELECT ID, ADI FROM PVMISAFIR WHERE ID > 2"};
    };
    TTovReportDesigner *d = report.get();
    QPointer<TFReportingToolPreview> w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    w->ATasarla->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(!w || !w->isVisible());
    // The trigger returns no window, so the new preview is looked up among the visible top-level
    // widgets. Its caption and the rows 3 and 4, those with ID > 2, show that it runs the edited
    // definition.
    TFReportingToolPreview *fresh = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFReportingToolPreview *>(top); p && p->isVisible())
            fresh = p;
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->windowTitle(), "Misafirler (yeni)");
    EXPECT_EQ(ids(*fresh->QAdo), (QStringList{"3", "4"}));
    // The fresh window still refers to the caller's definition as its original, though it shows
    // the edited one.
    EXPECT_EQ(fresh->OrgDesigner, report.get());
    EXPECT_EQ(report->ReportCaption(), "Misafirler"); // the caller's definition is not the edited copy
}

TEST_P(PreviewTest, ABusyPreviewRefusesToClose)
{
    auto report = makeReport();
    TTovReportDesigner *d = report.get();
    QPointer<TFReportingToolPreview> w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    w->progressStart();
    // close() returns false when the window rejects the request; after progressStop the same call
    // succeeds.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    w->progressStop();
    EXPECT_TRUE(w->close());
}

TEST_P(PreviewTest, EntryRoutines)
{
    // A report without SQL is told and nothing opens.
    auto empty = newReport("Boş");
    empty->SaveReport();
    // Must be queued before the call, which shows its message and waits for the answer.
    script_.answer(tov::ui::Answer::Ok);
    ShowReportByGuid(empty->ReportIdText());
    ASSERT_EQ(script_.log().size(), 1);
    EXPECT_EQ(script_.log()[0].text, "Raporun Sql i yok!");

    // The filter form runs a preview on a copy and designs the report through the main window.
    auto report = makeReport();
    int designed = 0;
    reportToolHosts().designReport = [&](TTovReportDesigner &, const QString &db) {
        ++designed;
        EXPECT_EQ(db, "RAZEZOVURI");
    };
    int forms = 0;
    // Polls every 10 ms, because the form appears, closes and appears again while ShowReportByGuid
    // is blocking. The first form opens a preview and then the designer; the second is closed,
    // which ends the run.
    std::function<void()> drive = [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TFReportingToolFilter *>(top); form && form->isVisible()) {
                ++forms;
                if (forms == 1) {
                    EXPECT_TRUE(form->pnlReport->isVisible());
                    form->btnRaporla->click();
                    // Beside the modal form the preview takes input only as one of its windows.
                    const auto previews = form->findChildren<TFReportingToolPreview *>(Qt::FindDirectChildrenOnly);
                    EXPECT_EQ(previews.size(), 1);
                    for (TFReportingToolPreview *p : previews)
                        EXPECT_TRUE(p->isVisible() && p->isWindow());
                    form->btnTasarla->click(); // closes; the report opens again
                    QTimer::singleShot(10, drive);
                } else {
                    form->btnKapat->click();
                }
                // Leaves without the general restart below: the first form has queued its own next
                // round, and after the second no more polling is wanted.
                return;
            }
        QTimer::singleShot(10, drive);
    };
    QTimer::singleShot(0, drive);
    // Returns only after the second form is closed, so the counts below are final: one design, two
    // forms.
    ShowReportByGuid(report->ReportIdText(), &sdm().DB, &sdm().DB);
    EXPECT_EQ(designed, 1);
    EXPECT_EQ(forms, 2);
    int open = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFReportingToolPreview *>(w); p && p->isVisible()) {
            ++open;
            EXPECT_EQ(p->OrgDesigner, nullptr); // the form's definition is gone
        }
    EXPECT_EQ(open, 1); // and it outlives the filter form

    // By text-template name: the setup database first.
    report->setRprName("MISAFIR.RPR");
    // The lookup by name reads the database, so the new name has to be saved first.
    report->SaveReport();
    auto byName = GetReportByRprName("MISAFIR.RPR", false);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->ReportIdText(), report->ReportIdText());
    EXPECT_FALSE(GetReportByRprName("YOK.RPR", false));
}

TEST_P(PreviewTest, AReportFoundOnlyCentrallyIsCopiedIntoTheSetupDatabase)
{
    makeCentralRepository();
    // The parameter is set to the same text the script enters at the prompt, so that the upload is
    // accepted.
    tov::core::SetParam("Rapor Aracı", "Sunucuya Gönderme Şifresi", "4711");
    auto report = makeReport();
    report->setRprName("MERKEZ.RPR");
    report->SaveReport();
    script_.enter("4711");
    report->SaveReportToPirvoServer();
    // Takes the report out of the setup database and leaves the central copy as the only one.
    sdm().DBSetup.exec("DELETE FROM RAZEZOVURI..RT_REPORTS");
    // With false only the setup database is searched and nothing is found; with true the central
    // one is searched too, and a hit is stored locally.
    EXPECT_FALSE(GetReportByRprName("MERKEZ.RPR", false));
    auto found = GetReportByRprName("MERKEZ.RPR", true);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->FDBName, "RAZEZOVURI");
    EXPECT_FALSE(found->isNew());
    EXPECT_EQ(reportRows(" WHERE RPRNAME = 'MERKEZ.RPR'"), 1);
    // The search that failed before the copy now succeeds with the same id, so the copy keeps the
    // report's identity.
    EXPECT_EQ(GetReportByRprName("MERKEZ.RPR", false)->ReportIdText(), report->ReportIdText());
}

TEST_P(PreviewTest, AWizardsSqlWithTopAndOrderTakesFilterAndSort)
{
    auto report = makeReport();
    // The SQL has its own TOP and ORDER BY. SQL Server takes an ORDER BY inside a derived table
    // only together with TOP, so this shape must survive the wrapping for filter and sort.
    report->ReportSql() = QStringList{"SELECT TOP 100 PERCENT ", "     ID,ADI,TUTAR  ", "FROM PVMISAFIR", "ORDER BY ADI"};
    TfrmFilter filter;
    filter.PrepareFilter(report.get());
    filter.txtEkKosul->setText("TUTAR < 300");
    TTovReportDesigner *d = report.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, &filter, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    // TUTAR < 300 drops Veli, and the query's own order by name gives Ali, Alize, Ayşe, that is 1,
    // 4, 2.
    EXPECT_EQ(ids(*w->QAdo), (QStringList{"1", "4", "2"}));
    w->cxGrid1->setFilterRowText("ADI", "al");
    w->cxGrid1->sortBy("TUTAR", tov::grid::SortOrder::Ascending);
    // "al" leaves Ali with 100 and Alize with 50. The grid's sort by amount comes before the name
    // order of the report, so 4 stands first.
    EXPECT_EQ(ids(*w->QAdo), (QStringList{"4", "1"}));
}

TEST_P(PreviewTest, AReportWhoseQueryFailsLeavesNoWindow)
{
    auto report = makeReport();
    // YOKALAN is no column of the table, so the query fails while the preview is being opened and
    // ShowReport has to pass the error on to its caller.
    report->ReportSql() = QStringList{"SELECT ID, YOKALAN FROM PVMISAFIR"};
    TTovReportDesigner *d = report.get();
    try {
        TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        // In Turkish, naming the column, on every engine.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Geçersiz sütun adı 'YOKALAN'."))) << e.what();
    }
    // Lets pending events run, so that a half-opened window still due to appear would be found by
    // the loop.
    QApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFReportingToolPreview *>(w) && w->isVisible());
    EXPECT_EQ(d, report.get()); // the caller keeps its definition
}

TOV_ENGINE_TEST_SUITE(PreviewTest);

} // namespace
