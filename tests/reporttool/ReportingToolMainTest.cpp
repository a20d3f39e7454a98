// The report tool's window on each engine: the browse window of a module (one per run, its
// tabs by the user's authority, running and designing the focused report, the download from the
// central repository, a tree that cannot be read), the modal design window, and the query
// dialog's way into the tool.
#include "ReportRowsFixture.h"
#include "core/Globals.h"
#include "platform/ui/Guard.h"
#include "reports/Filitre.h"
#include "reporttool/DesignFrame.h"
#include "reporttool/FilterForm.h"
#include "reporttool/FilterFrame.h"
#include "reporttool/ReportGrid.h"
#include "reporttool/ReportTree.h"
#include "reporttool/ReportToolEntries.h"
#include "reporttool/ReportingToolMain.h"
#include "reporttool/Ribbon.h"
#include "reporttool/SqlMemo.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace tov::test {
namespace {

using tov::reporttool::TFReportingToolMain;
using tov::reporttool::TTovReportDesigner;
using tov::ui::Answer;

// Fixed keys for the category and the report below it. Some tests store CAT in the central
// repository too, so that a download meets a key that already exists locally.
const QString CAT = QStringLiteral("{C1000000-0000-0000-0000-000000000001}");
const QString REP = QStringLiteral("{A1000000-0000-0000-0000-000000000001}");

// Runs check on the modal window once it is shown, then closes it.
void onModal(std::function<void(TFReportingToolMain &)> check)
{
    // The zero timer fires once an event loop runs, which is the loop of the modal window.
    // onModal() must therefore be called before the call that opens the window, as that call does
    // not return until the window closes.
    QTimer::singleShot(0, [check] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<TFReportingToolMain *>(w); m && m->isModal() && m->isVisible()) {
                // A failed ASSERT leaves only the check, so close() still runs. Without it the
                // modal call under test would never return.
                tov::ui::guarded([&] { check(*m); });
                m->close();
                return;
            }
        ADD_FAILURE() << "no modal design window";
    });
}

// Records the report of the filter form once it is shown, then closes it.
void onFilterForm(QStringList *shown, tov::db::Connection **data, tov::db::Connection **list)
{
    // Each call serves one form, so it is repeated before every action that opens one. The lambda
    // copies the pointers, and the variables they point to must outlive the timer.
    QTimer::singleShot(0, [=] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<tov::reporttool::TFReportingToolFilter *>(w); f && f->isVisible()) {
                // If the form has no filter frame or no designer, nothing is recorded but the form
                // is still closed; the test then fails on its own expectations instead of hanging.
                if (auto *frame = f->findChild<tov::reporttool::TfrmFilter *>(); frame && frame->Designer) {
                    *shown << frame->Designer->ReportIdText();
                    *data = frame->Designer->Cnn();
                    *list = frame->Designer->CnnList();
                }
                f->close();
                return;
            }
        ADD_FAILURE() << "no filter form";
    });
}

// Fixture with one category and one report in the local tree and the tool installed for the query
// dialog. Tests open windows through the static entry points of TFReportingToolMain and use
// onModal() or expectFilterForm() to act inside whatever those calls open.
class ReportingToolMainTest : public ReportRowsTest {
protected:
    // A picture of the window in <build>/screenshots.
    static void saveScreenshot(QWidget *w, const QString &name)
    {
        // The folder is a sibling of the one holding the test program, and it is created when
        // absent because save() does not create directories.
        const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
        QDir().mkpath(folder);
        w->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }
    void SetUp() override
    {
        ReportRowsTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp ends only that function, so both are asked
        // for before rows are added.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tree tab needs a level above 4. The level is set before a test opens the window,
        // since the tabs are chosen by it.
        tov::core::UserLevel = 5;
        addRow(CAT, QStringLiteral("Ön Büro"), 0, {}, 0);
        addRow(REP, QStringLiteral("Misafir Listesi"), 1, CAT, 1);
        tov::reporttool::InstallReportTool();
    }
    void expectFilterForm() { onFilterForm(&shown, &shownData, &shownList); }
    void TearDown() override
    {
        // The browse window outlives the call that opened it, and a leftover one would be handed
        // to the next test by ShowReports(). It is deleted outright because close() leaves the
        // deletion to a later event, and it goes before the base class takes down the databases.
        if (TFReportingToolMain *w = TFReportingToolMain::browseWindow())
            delete w;
        // The hook is global, so it is emptied to keep the tool from staying installed for other
        // tests.
        tov::reports::queryDialogHosts().reportTool = {};
        ReportRowsTest::TearDown();
    }
    static void focus(TFReportingToolMain &w, const QString &guid)
    {
        // The run and design actions work on the tree's current item, so this has to come before
        // they are triggered.
        w.frmTree1->TTree->setCurrentItem(w.frmTree1->findNode(guid));
    }

    // Reports add up over several filter forms, while the two connections hold those of the latest
    // form.
    QStringList shown;
    tov::db::Connection *shownData = nullptr, *shownList = nullptr;
};

TEST_P(ReportingToolMainTest, TheBrowseWindowIsOnePerRunWithTabsByAuthority)
{
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(&sdm().DB, 1, QStringLiteral("RAZEZOVURI"), nullptr, QStringLiteral("RES"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Raporlama Aracı"));
    EXPECT_EQ(w->DBList, &sdm().DB);
    EXPECT_NE(w->frmTree1->findNode(REP), nullptr);
    EXPECT_FALSE(w->frmTree1->pnlFilter->isVisibleTo(w));
    EXPECT_TRUE(w->btnRaporla->isVisibleTo(w));
    // With level 5 only the tree tab is offered at first; the others depend on a design window or
    // on where the focus is.
    auto *r = w->dxRibbon1;
    EXPECT_TRUE(r->isTabShown(w->tabAgac)) << "level 5 is above the default 4";
    for (int tab : {w->tabRapor, w->tabTasarim, w->tabGridTasarim, w->tabServis, w->tabAgacTasarim})
        EXPECT_FALSE(r->isTabShown(tab)) << tab;
    EXPECT_EQ(r->itemCaptions(w->tabAgac, QStringLiteral("Rapor")),
              (QStringList{QStringLiteral("Raporla"), QStringLiteral("Rapor Ekle"), QStringLiteral("Rapor Düzenle"),
                           QStringLiteral("Rapor Sil"), QStringLiteral("Çoğalt")}));
    EXPECT_EQ(r->itemCaptions(w->tabAgac, QStringLiteral("Pirvo")), QStringList{QStringLiteral("Pirvo Sunucudan Raporları İndir")});
    EXPECT_EQ(w->PC->currentWidget(), w->tsTree);
    // Pending layout work is done first, so that the captions are measured at their final widths.
    QApplication::processEvents();
    EXPECT_EQ(cutCaptions(*r), "") << w->width();
    // The tree's design context shows while the tree has the focus.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(w->frmTree1->TTree, &in);
    EXPECT_TRUE(r->isTabShown(w->tabAgacTasarim));
    QCoreApplication::sendEvent(w->frmTree1->TTree, &out);
    EXPECT_FALSE(r->isTabShown(w->tabAgacTasarim));
    // Every engine would write the same file name, so one engine takes the picture.
    if (GetParam() == tov::db::Engine::SQLite)
        saveScreenshot(w, QStringLiteral("reporttool_browse"));

    // The second call brings the same window and ignores its arguments.
    EXPECT_EQ(TFReportingToolMain::ShowReports(&sdm().DB, 2, QStringLiteral("STD_REPORTS"), nullptr, QStringLiteral("X")), w);
    // The second call asked for module 2; the tree still shows module 1.
    EXPECT_EQ(w->frmTree1->Aktif_Modul(), 1);

    // Closed, it is forgotten; a user at the threshold sees no tab at all.
    w->close();
    // close() only posts the deletion. No event loop runs here to carry it out, so the posted
    // event is delivered by hand before browseWindow() is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFReportingToolMain::browseWindow(), nullptr);
    // The comparison is strict: 5 shows the tree tab, 4 does not.
    tov::core::UserLevel = 4;
    auto central = openCentral();
    w = TFReportingToolMain::ShowReports(&sdm().DB, 1, QStringLiteral("STD_REPORTS"), central.get(), QStringLiteral("RES"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Raporlama Aracı (Server Mod)"));
    // The same focus event that brought up the tree's design tab at level 5 must have no effect at
    // level 4.
    QCoreApplication::sendEvent(w->frmTree1->TTree, &in); // not for this user
    for (int tab = 0; tab < w->dxRibbon1->tabCount(); ++tab)
        EXPECT_FALSE(w->dxRibbon1->isTabShown(tab)) << tab;
    EXPECT_EQ(w->frmTree1->TTree->topLevelItemCount(), 0) << "the central repository is empty";
    // The central connection is a local of this test and ends before TearDown runs, so the window
    // using it is deleted first.
    delete w;
}

TEST_P(ReportingToolMainTest, ReportsRunFromTheTreeAndCategoriesDoNot)
{
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(&sdm().DB, 1, QStringLiteral("RAZEZOVURI"), nullptr, QStringLiteral("RES"));
    focus(*w, CAT);
    // No filter form is awaited here: with a category focused the action must do nothing.
    w->ARaporla->trigger();
    EXPECT_TRUE(shown.isEmpty());
    focus(*w, REP);
    expectFilterForm();
    w->btnRaporla->click();
    expectFilterForm();
    emit w->frmTree1->reportActivated(); // a double click
    // One entry for the button and one for the double click, so both ways lead to the same report.
    EXPECT_EQ(shown, (QStringList{REP, REP}));
    EXPECT_EQ(shownData, &sdm().DB);
    EXPECT_EQ(shownList, &sdm().DB);
    EXPECT_EQ(w->frmTree1->dsg->ReportCaption(), QStringLiteral("Misafir Listesi")) << "prepared for the run";

    // Designing it renames the node after the edited title; a copy made in the design window
    // is in the tree when the window closes.
    script_.enter(QStringLiteral("Misafir Kopyası"));
    // The copy action asks for a name and shows a message while the modal window is open, so both
    // replies are queued beforehand.
    script_.answer(Answer::Ok);
    onModal([](TFReportingToolMain &d) {
        EXPECT_EQ(d.PC->currentWidget(), d.tsDesign);
        d.frmDesign1->txtReportTitle->setText(QStringLiteral("Konaklayanlar"));
        // QLineEdit emits textEdited for typing and not for setText(), so the signal is sent by
        // hand to reach the code that listens for edits.
        emit d.frmDesign1->txtReportTitle->textEdited(QStringLiteral("Konaklayanlar"));
        d.frmDesign1->ACogalt->trigger();
    });
    w->ARaporDuzenle->trigger();
    // The trigger returns only after the design window has closed, so the tree can be checked
    // straight away.
    EXPECT_EQ(w->frmTree1->findNode(REP)->text(0), QStringLiteral("Konaklayanlar"));
    EXPECT_EQ(w->frmTree1->focusedNode(), w->frmTree1->findNode(REP));
    // The copy gets a new key that the test cannot know, so it is looked up by the title entered
    // in the prompt.
    const QString copy = sdm().DB.scalar(QStringLiteral("SELECT GUID FROM RAZEZOVURI..RT_REPORTS WHERE TITLE = ?"),
                                         {QStringLiteral("Misafir Kopyası")}).toString();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_NE(w->frmTree1->findNode(copy), nullptr);
    EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();
}

TEST_P(ReportingToolMainTest, ATreeThatCannotBeReadIsSaidAndTheWindowStillOpens)
{
    // The central repository is not there: the tree query fails.
    script_.answer(Answer::Ok);
    // The message appears while this call is still running, so its answer had to be queued before
    // it.
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(&sdm().DB, 1, QStringLiteral("STD_REPORTS"), nullptr, QStringLiteral("RES"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_EQ(script_.log().front().kind, tov::ui::PromptKind::Message);
    EXPECT_FALSE(script_.log().front().text.isEmpty());
    // The report tables are made again: they are there, which the server says.
    EXPECT_EQ(script_.exceptions().size(), 1);
    // The failure leaves an empty tree, not one filled with the local reports.
    EXPECT_EQ(w->frmTree1->TTree->topLevelItemCount(), 0);
}

TEST_P(ReportingToolMainTest, TheDownloadCopiesTheModuleFromTheCentralRepository)
{
    auto central = openCentral();
    const QString newGuid = QStringLiteral("{A9000000-0000-0000-0000-000000000009}");
    // The central category has the local key but another title, and the report exists only
    // centrally. This lets one download show both an existing row and a new one.
    addRow(CAT, QStringLiteral("Merkez Kategori"), 0, {}, 0, 1, QStringLiteral("STD_REPORTS"), central.get());
    addRow(newGuid, QStringLiteral("Yeni Rapor"), 1, CAT, 1, 1, QStringLiteral("STD_REPORTS"), central.get());
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(&sdm().DB, 1, QStringLiteral("STD_REPORTS"), central.get(), QStringLiteral("RES"));
    EXPECT_NE(w->frmTree1->findNode(newGuid), nullptr) << "the tree shows the central reports";
    // Declining comes first and must leave the two local rows alone. After Yes there are 3 rows
    // and not 4, because the category's key is already present and only the report is added.
    script_.answer(Answer::No);
    w->ADownload->trigger();
    EXPECT_EQ(script_.log().back().text, QStringLiteral("Tüm raporlar sunucudan güncellenecek. Emin misiniz ?"));
    EXPECT_EQ(rowCount(), 2);
    script_.answer(Answer::Yes);
    w->ADownload->trigger();
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(rowValue(newGuid, QStringLiteral("TITLE")).toString(), QStringLiteral("Yeni Rapor"));
    EXPECT_EQ(rowValue(CAT, QStringLiteral("TITLE")).toString(), QStringLiteral("Ön Büro")) << "existing rows keep their title";
}

// A tree of the local reports shows those the download brought at once.
TEST_P(ReportingToolMainTest, ReportsDownloadedIntoTheTreesDatabaseAppearInIt)
{
    auto central = openCentral();
    const QString newGuid = QStringLiteral("{A9000000-0000-0000-0000-000000000009}");
    addRow(CAT, QStringLiteral("Merkez Kategori"), 0, {}, 0, 1, QStringLiteral("STD_REPORTS"), central.get());
    addRow(newGuid, QStringLiteral("Yeni Rapor"), 1, CAT, 1, 1, QStringLiteral("STD_REPORTS"), central.get());
    // No central connection is passed to the window, so the download has to go through dbTOVARIN,
    // which is opened on the same central database.
    sdm().dbTOVARIN.open(centralConnectionString_);
    TFReportingToolMain *w = TFReportingToolMain::ShowReports(&sdm().DB, 1, QStringLiteral("RAZEZOVURI"), nullptr, QStringLiteral("RES"));
    ASSERT_NE(w, nullptr);
    // The report is absent before the download, so finding it afterwards shows that the open tree
    // was read again.
    EXPECT_EQ(w->frmTree1->findNode(newGuid), nullptr);
    script_.answer(Answer::Yes);
    w->ADownload->trigger();
    EXPECT_EQ(rowValue(newGuid, QStringLiteral("TITLE")).toString(), QStringLiteral("Yeni Rapor"));
    EXPECT_NE(w->frmTree1->findNode(newGuid), nullptr);
    EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();
    // The window goes before the local central connection does.
    delete w;
}

TEST_P(ReportingToolMainTest, TheDesignWindowEditsOneDefinitionModally)
{
    auto report = newReport();
    report->SetReportSql(QStringLiteral("SELECT 1 AS ODANO"));
    report->SaveReport();
    // Set inside the check and tested after the call, so the test cannot pass without the design
    // window having been shown.
    bool checked = false;
    onModal([&](TFReportingToolMain &d) {
        checked = true;
        auto *r = d.dxRibbon1;
        EXPECT_TRUE(r->isTabShown(d.tabTasarim));
        EXPECT_EQ(r->currentTab(), d.tabTasarim);
        EXPECT_FALSE(r->isTabShown(d.tabAgac));
        EXPECT_FALSE(r->isTabShown(d.tabRapor));
        EXPECT_FALSE(r->isTabShown(d.tabGridTasarim)) << "shown while the design grid has the focus";
        EXPECT_EQ(d.PC->currentWidget(), d.tsDesign);
        EXPECT_EQ(d.frmDesign1->designer(), report.get());
        EXPECT_EQ(d.frmDesign1->FMemo->text(), QStringLiteral("SELECT 1 AS ODANO"));
        if (GetParam() == tov::db::Engine::SQLite)
            saveScreenshot(&d, QStringLiteral("reporttool_design"));
        // Every caption of the design tab reads whole at the window's own size.
        EXPECT_EQ(cutCaptions(*r), "") << d.width();
        // The grid's tab follows these two signals, which are emitted here in place of moving the
        // real focus.
        emit d.frmDesign1->gridEntered();
        EXPECT_TRUE(r->isTabShown(d.tabGridTasarim));
        r->setCurrentTab(d.tabGridTasarim);
        QApplication::processEvents();
        EXPECT_EQ(cutCaptions(*r), "") << d.width();
        // The tab being hidden is the current one, so the ribbon has to fall back to the design
        // tab.
        emit d.frmDesign1->gridLeft();
        EXPECT_FALSE(r->isTabShown(d.tabGridTasarim));
        EXPECT_EQ(r->currentTab(), d.tabTasarim);
        // The default output list.
        d.grpDefaultOutput->actions()[5]->trigger();
        EXPECT_TRUE(d.grpDefaultOutput->actions()[5]->isChecked());
        // The column caption box follows the focused column and renames it.
        d.frmDesign1->setFocusedField(QStringLiteral("ODANO"));
        // The column has no caption of its own yet, so one is made from the field name: ODANO
        // becomes Odano.
        EXPECT_EQ(d.txtColumnCaption->text(), QStringLiteral("Odano"));
        d.txtColumnCaption->setText(QStringLiteral("Oda"));
        emit d.txtColumnCaption->textEdited(QStringLiteral("Oda"));
        EXPECT_EQ(d.frmDesign1->gridView()->column(QStringLiteral("ODANO"))->caption, QStringLiteral("Oda"));
    });
    // The designer works on the caller's object and the test keeps ownership, so the changes are
    // read from report afterwards.
    TFReportingToolMain::DesignReport(report.get(), QStringLiteral("RAZEZOVURI"));
    EXPECT_TRUE(checked);
    EXPECT_EQ(int(report->DefaultReportType()), 5);
    EXPECT_TRUE(report->isDesigned());

    // Ctrl+Alt+S closes the window and opens the tool on the central repository.
    makeCentralRepository();
    // A QPointer becomes null when the window is destroyed, so it can be tested after the shortcut
    // has closed the window.
    QPointer<TFReportingToolMain> w =
        TFReportingToolMain::ShowReports(&sdm().DB, 1, QStringLiteral("RAZEZOVURI"), nullptr, QStringLiteral("RES"));
    // The central connection of the data module is not set up here: its tree is told to fail.
    script_.answer(Answer::Ok);
    // The key as the desk presses it: the window's shortcut.
    bool pressed = false;
    for (QShortcut *s : w->findChildren<QShortcut *>())
        if (s->key() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)) {
            pressed = true;
            // Emitting activated() runs the shortcut's action without needing keyboard focus. The
            // flag catches the case where no shortcut has this key.
            emit s->activated();
        }
    EXPECT_TRUE(pressed) << "no Ctrl+Alt+S shortcut";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Destroyed or merely hidden, the old window counts as closed.
    EXPECT_TRUE(!w || !w->isVisible());
    TFReportingToolMain *central = TFReportingToolMain::browseWindow();
    ASSERT_NE(central, nullptr);
    EXPECT_NE(central, w.data());
    EXPECT_EQ(central->windowTitle(), QStringLiteral("Raporlama Aracı (Server Mod)"));
    // The new window lists reports from dbTOVARIN, although the old one was opened on the local
    // database.
    EXPECT_EQ(central->DBList, &sdm().dbTOVARIN);
}

TEST_P(ReportingToolMainTest, TheQueryDialogsNewReportFormatOpensTheTool)
{
    // SetUp's InstallReportTool() fills this hook. The test stops here if it is empty, since
    // everything below calls it.
    ASSERT_TRUE(bool(tov::reports::queryDialogHosts().reportTool));
    makeCentralRepository();
    sdm().DB.execNative(QStringLiteral("CREATE TABLE TST_ODALAR (ODANO integer, ADI varchar(20))"));
    const QString rpr = path(QStringLiteral("RPR/ODALAR.RPR"));
    // The file starts with its query, and the page heading and the row layout follow. The query
    // ends in ORDER BY so that its removal can be seen below.
    writeFile(rpr, "SELECT ODANO, ADI FROM TST_ODALAR ORDER BY ODANO\r\n0\r\n     ODA LİSTESİ\r\n -----  ----------\r\n{[ODANO] [ADI     ]}\r\n");

    // A definition made from the file already: its filter form.
    sdm().DB.exec(QStringLiteral("UPDATE RAZEZOVURI..RT_REPORTS SET RPRNAME = 'VAR.RPR' WHERE GUID = ?"), {REP});
    expectFilterForm();
    tov::reports::queryDialogHosts().reportTool(path(QStringLiteral("RPR/VAR.RPR")));
    EXPECT_EQ(shown, QStringList{REP});
    EXPECT_EQ(shownData, &sdm().DB);

    // None yet: a new one from the file, in the designer, without the skin meanwhile.
    RecordedScreens screens;
    QString sql;
    onModal([&](TFReportingToolMain &d) {
        sql = d.frmDesign1->FMemo->text();
        EXPECT_TRUE(d.frmDesign1->designer()->isNew());
        EXPECT_EQ(d.frmDesign1->designer()->Cnn(), &sdm().DB);
    });
    tov::reports::queryDialogHosts().reportTool(rpr);
    // The query is taken up to ORDER BY, and the space in front of it stays.
    EXPECT_EQ(sql, QStringLiteral("SELECT ODANO, ADI FROM TST_ODALAR "));
    // Exactly two changes: the native look before the designer opens, then the session's own skin
    // again.
    ASSERT_EQ(screens.skins.size(), 2);
    EXPECT_EQ(screens.skins[0], QStringLiteral("Native"));
    EXPECT_EQ(screens.skins[1], sdm().SkinName);
    tov::reports::queryDialogHosts().reportTool = {};
}

// TEST_P bodies run only when instantiated; this does so for each engine, which the tests read
// through GetParam().
TOV_ENGINE_TEST_SUITE(ReportingToolMainTest);

} // namespace
} // namespace tov::test
