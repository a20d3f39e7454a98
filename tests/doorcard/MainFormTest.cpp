#include "core/CoreFixture.h"
#include "StdForms/Config.h"
#include "StdForms/StdFormsFixture.h"
#include "core/Connections.h"
#include "core/Rights.h"
#include "core/Params.h"
#include "doorcard/DemoData.h"
#include "doorcard/MainForm.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>

using namespace tov::doorcard;
using tov::test::CoreTest;

namespace {

class MainFormTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qputenv("LOCKSIM_DIR", cards_.path().toLocal8Bit());
        sdm().DataModuleCreate();
        sdm().User = QStringLiteral("S");
        tov::core::UserLevel = 7; // the supervisor, as the first login makes it
        tov::core::ClearFormRightsCache();
        ASSERT_GT(LoadDemoHotel(clock_.now().date()), 0);
        form_ = std::make_unique<TFMain>(QCoreApplication::applicationDirPath() + QStringLiteral("/LockSDK.so"));
        form_->DoCreate();
        form_->LoginOnShow = false;
        form_->FormShow();
    }
    void TearDown() override
    {
        form_.reset();
        tov::core::UserLevel = 0;
        tov::core::ClearFormRightsCache();
        qunsetenv("LOCKSIM_DIR");
        CoreTest::TearDown();
    }
    int rows() { return form_->tDBG->recordCount(); }
    QTemporaryDir cards_;
    std::unique_ptr<TFMain> form_;
};

TEST_P(MainFormTest, StatusBoxesChooseReservationsAndInHouseGuests)
{
    const int all = rows();
    EXPECT_EQ(all, 25);
    form_->cbRez->setChecked(false);
    form_->requery();
    const int inHouse = rows();
    EXPECT_EQ(inHouse, sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM VWFO_REZKISI WHERE DURUM='I'")).toInt());
    form_->cbCin->setChecked(false);
    form_->requery();
    EXPECT_EQ(rows(), 0) << "only Z is left, which no row has";
}

TEST_P(MainFormTest, AnotherProgramPointsTheListAtAReservation)
{
    form_->cbCin->setChecked(false);
    form_->requery();
    form_->SelectReservation(1003); // in house
    EXPECT_TRUE(form_->cbCin->isChecked());
    EXPECT_EQ(form_->SelectedRow().KNO, 1003);
    EXPECT_EQ(form_->SelectedRow().SIRA, 1);
}

TEST_P(MainFormTest, SortingAndFilteringKeepTheSelectedGuestOrSelectNoneVisibly)
{
    tov::grid::GridView *grid = form_->DBG;
    const auto shownGuest = [&] {
        // The guest the grid shows selected, and the one a card would be written for.
        const int row = grid->currentRow();
        return row < 0 ? QString() : form_->tDBG->valueAt(row, form_->tDBG->fieldByName(QStringLiteral("ADI")).index()).toString();
    };
    form_->SelectReservation(1003);
    const GuestRow chosen = form_->SelectedRow();
    ASSERT_EQ(chosen.KNO, 1003);
    const QString name = shownGuest();
    ASSERT_FALSE(name.isEmpty());
    for (const auto order : {tov::grid::SortOrder::Descending, tov::grid::SortOrder::Ascending}) {
        grid->sortBy(QStringLiteral("ADI"), order);
        EXPECT_EQ(form_->SelectedRow().KNO, chosen.KNO);
        EXPECT_EQ(form_->SelectedRow().SIRA, chosen.SIRA);
        EXPECT_EQ(shownGuest(), name);
    }
    // A filter that leaves the guest out: nothing is selected, and no card can be written.
    grid->setFilterRowText(QStringLiteral("ODANO"), QStringLiteral("102"));
    ASSERT_GT(form_->tDBG->recordCount(), 0);
    EXPECT_FALSE(form_->SelectedRow().valid);
    EXPECT_EQ(grid->currentRow(), -1);
    EXPECT_TRUE(form_->lblGuest->text().isEmpty());
    script_.answer(tov::ui::Answer::Ok);
    tov::ui::guarded([&] { form_->SpeedButton1Click(); });
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM ANAHTARLOG")).toInt(), 0);
    // Picking a row selects it again.
    grid->setCurrentRow(0);
    EXPECT_TRUE(form_->SelectedRow().valid);
    EXPECT_EQ(form_->SelectedRow().ODANO, u"102");
    // With the filter cleared the guest picked stays selected.
    const GuestRow picked = form_->SelectedRow();
    grid->clearFilter();
    EXPECT_GT(form_->tDBG->recordCount(), 1);
    EXPECT_EQ(form_->SelectedRow().KNO, picked.KNO);
    EXPECT_EQ(form_->SelectedRow().SIRA, picked.SIRA);
}

TEST_P(MainFormTest, AWrittenCardIsShownAndItsNumberCanBeCleared)
{
    form_->SelectReservation(1001);
    script_.answer(tov::ui::Answer::Ok); // "Kart Yapıldı"
    form_->SpeedButton1Click();
    EXPECT_EQ(script_.log().back().text, QStringLiteral("Kart Yapıldı"));
    const GuestRow r = form_->SelectedRow();
    EXPECT_EQ(r.KNO, 1001);
    EXPECT_EQ(r.MKARTNO.size(), 8);

    script_.answer(tov::ui::Answer::Ok); // the card information box
    form_->SpeedButton2Click();
    EXPECT_EQ(script_.log().back().caption, QStringLiteral("KART BİLGİLERİ "));
    EXPECT_TRUE(script_.log().back().text.contains(QStringLiteral("KART NO : ") + r.MKARTNO));

    script_.answer(tov::ui::Answer::Yes);
    form_->cxButton1Click();
    EXPECT_TRUE(form_->SelectedRow().MKARTNO.isEmpty());
}

TEST_P(MainFormTest, TheHandEntryPageNeedsItsPassword)
{

    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Manuel Kart Sifresi"), QStringLiteral("1234"));
    script_.enter(QStringLiteral("yanlış"));
    script_.answer(tov::ui::Answer::Ok);
    form_->PCKartYaz->setCurrentIndex(1);
    EXPECT_EQ(form_->PCKartYaz->currentIndex(), 0);
}

TEST_P(MainFormTest, GuestRowsAreNeitherAddedChangedNorDeletedAndTheCloseActionDoesNothing)
{
    ASSERT_GT(rows(), 0);
    form_->UpdateActions();
    EXPECT_FALSE(form_->AEkle->isEnabled());
    EXPECT_FALSE(form_->ACogalt->isEnabled());
    EXPECT_FALSE(form_->AYenile->isEnabled());
    EXPECT_TRUE(form_->ASil->isEnabled()) << "a delete is tried, and refused with its message";
    EXPECT_FALSE(form_->DBG->editable());
    try {
        form_->tDBG->deleteRecord();
        ADD_FAILURE() << "a guest row was deleted";
    } catch (const EException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Silinemez!"));
    }
    EXPECT_EQ(rows(), 25);
    form_->show();
    form_->Kapat->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form_->isVisible()) << "the screen closes through its close box only";
}

TEST_P(MainFormTest, TheSettingsMenusOpenTheStationsParametersBehindTheSystemPassword)
{
    using namespace tov::core;
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Sistem Şifresi"), QStringLiteral("SYS"));
    tov::core::SetParam(QStringLiteral("KapiKart"), QStringLiteral("Master Kart Aktif"), QStringLiteral("1"));
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Manuel Kart Sifresi"), QStringLiteral("1234"));
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Formlar Kapata Bastıgında Hafizada Kalsın"), QStringLiteral("1"));
    tov::core::SetParam(ComputerName() + QStringLiteral("-KaleKilit"), QStringLiteral("Encoder Port"), QStringLiteral("COM1"));
    tov::core::SetParam(QStringLiteral("PC9-KaleKilit"), QStringLiteral("Encoder Port"), QStringLiteral("COM3"));

    // Every row the editor lists, as section/key.
    QStringList listed;
    tov::test::ModalScript modal;
    auto readList = [&listed](QWidget *w) {
        auto *config = qobject_cast<tov::stdforms::TFConfig *>(w);
        ASSERT_NE(config, nullptr) << w->metaObject()->className();
        listed.clear();
        for (config->tDBG->first(); !config->tDBG->eof(); config->tDBG->next())
            listed << config->tDBG->fieldByName(QStringLiteral("SECTIONSTR")).asString() + u'/' +
                          config->tDBG->fieldByName(QStringLiteral("KEYNAME")).asString();
        config->KapatExecute();
    };

    script_.enter(QStringLiteral("yanlış")).answer(tov::ui::Answer::Ok);
    form_->almaParametreleri1Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(modal.seen.isEmpty()) << "a wrong system password opens nothing";

    modal.then(readList);
    script_.enter(QStringLiteral("SYS"));
    form_->almaParametreleri1Click();
    EXPECT_TRUE(listed.contains(QStringLiteral("KapiKart/Master Kart Aktif")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Sistem/Manuel Kart Sifresi")));
    EXPECT_TRUE(listed.contains(QStringLiteral("PC9-KaleKilit/Encoder Port")));
    EXPECT_TRUE(listed.contains(QStringLiteral("KaleKilit/KAPIKILITODALAR Tablosu Olusturuldu")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Sistem/Sistem Şifresi")));

    modal.then(readList);
    script_.enter(QStringLiteral("SYS"));
    form_->BilgisayarParametreleri1Click();
    EXPECT_EQ(listed, QStringList{ComputerName() + QStringLiteral("-KaleKilit/Encoder Port")});
    EXPECT_EQ(modal.unexpected, 0);
}

TEST_P(MainFormTest, TheKeyLogIsReadOnlyWithCaptionsAndTimesAndTheLockTableHasCaptions)
{
    // A card, so the key log has a row.
    form_->SelectReservation(1003);
    script_.answer(tov::ui::Answer::Ok);
    form_->SpeedButton1Click();
    ASSERT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM ANAHTARLOG")).toInt(), 1);

    tov::test::ModalScript modal;
    struct Seen {
        QString title;
        QStringList captions;
        QString departureTime;
        bool readOnly = false;
        QString addRefused;
    } seen;
    modal.then([&](QWidget *w) {
        auto *list = qobject_cast<tov::stdforms::TFStdDev *>(w);
        ASSERT_NE(list, nullptr);
        seen.title = list->windowTitle();
        for (const tov::grid::GridColumn &c : list->DBG->columns())
            seen.captions << c.fieldName + u'=' + c.caption;
        const int saat = list->DBG->columnIndex(QStringLiteral("COUTSAAT"));
        if (saat >= 0)
            seen.departureTime = list->DBG->cellText(0, saat);
        seen.readOnly = list->listReadOnly();
        tov::ui::guarded([&] { list->AEkleExecute(); });
        seen.addRefused = script_.log().back().text;
        list->KapatExecute();
    });
    script_.enter(QString()); // no system password is set
    form_->findChild<QAction *>(QStringLiteral("AnahtarLogKayt1"))->trigger();
    EXPECT_EQ(seen.title, QStringLiteral("Anahtar Log Kayitlari Listesi"));
    EXPECT_TRUE(seen.captions.contains(QStringLiteral("VERNO=Kart No"))) << seen.captions.join(u' ').toStdString();
    EXPECT_TRUE(seen.captions.contains(QStringLiteral("COUTSAAT=Ayrılış Saati")));
    EXPECT_EQ(seen.departureTime, QStringLiteral("12:00"));
    EXPECT_TRUE(seen.readOnly);
    EXPECT_EQ(seen.addRefused, QStringLiteral("Yetkiniz Yok"));

    seen = {};
    modal.then([&](QWidget *w) {
        auto *list = qobject_cast<tov::stdforms::TFStdDev *>(w);
        ASSERT_NE(list, nullptr);
        for (const tov::grid::GridColumn &c : list->DBG->columns())
            seen.captions << c.fieldName + u'=' + c.caption;
        seen.readOnly = list->listReadOnly();
        list->KapatExecute();
    });
    script_.enter(QString());
    form_->findChild<QAction *>(QStringLiteral("KaleKilitOdaNo1"))->trigger();
    EXPECT_EQ(seen.captions, QStringList({QStringLiteral("ODANO=Oda No"), QStringLiteral("KAPIKILITODANO=Kapı Kilit Oda No"),
                                          QStringLiteral("LOCKNO=Kilit No")}));
    EXPECT_FALSE(seen.readOnly) << "the staff keep the lock numbers";
    EXPECT_EQ(modal.unexpected, 0);
}

TEST_P(MainFormTest, TheListsColumnWidthsStayTheSameFromOneRefreshToTheNext)
{
    form_->resize(1100, 700);
    form_->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const auto widths = [&] {
        QStringList out;
        QHeaderView *h = form_->DBG->tableView()->horizontalHeader();
        for (int i = 0; i < h->count(); ++i)
            out << QString::number(h->sectionSize(i));
        return out.join(u' ');
    };
    const QString first = widths();
    for (int round = 0; round < 3; ++round) {
        form_->requery();
        form_->AFilitreExecute();
        QCoreApplication::processEvents();
        EXPECT_EQ(widths(), first) << "refresh " << round;
    }
    // Maximized (or any other size), the columns share the list at once.
    form_->showMaximized();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QHeaderView *h = form_->DBG->tableView()->horizontalHeader();
    int total = 0;
    for (int i = 0; i < h->count(); ++i)
        total += h->isSectionHidden(i) ? 0 : h->sectionSize(i);
    const int room = form_->DBG->tableView()->viewport()->width();
    EXPECT_NEAR(total, room, 16);
}

TEST_P(MainFormTest, RackViewAndScreenshot)
{
    form_->resize(1100, 700);
    form_->show();
    QCoreApplication::processEvents();
    // Beside the test programs (the working folder is the program folder of the test).
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    if (GetParam() == tov::db::Engine::SQLite)
        form_->grab().save(dir + QStringLiteral("/station-list.png"));
    form_->cbRack->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(form_->DBG->viewMode(), tov::grid::GridView::ViewMode::Cards);
    if (GetParam() == tov::db::Engine::SQLite)
        form_->grab().save(dir + QStringLiteral("/station-rack.png"));
}

TOV_ENGINE_TEST_SUITE(MainFormTest);

} // namespace
