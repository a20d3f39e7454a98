#include "StdForms/Screens.h"
#include "StdFormsFixture.h"
#include "StdForms/FormML.h"
#include "StdForms/FormOpeners.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::ModalScript;
using tov::test::processDeferredDeletes;
using tov::test::StdFormsTest;

namespace openers_test {

// A window that is not a list.
class TFConfig : public TFormML {
    Q_OBJECT
public:
    TFConfig()
    {
        setWindowTitle(QStringLiteral("Konfigürasyon"));
        auto *pages = new QTabWidget(this);
        pages->setObjectName(QStringLiteral("PC"));
        for (const char *p : {"Genel", "Yazıcı", "Kilit"})
            pages->addTab(new QWidget, QString::fromUtf8(p));
    }
    int page() const { return findChild<QTabWidget *>(QStringLiteral("PC"))->currentIndex(); }
};

// A list form: records what the openers do to it.
class TFOdaListe : public TFormML, public StdListForm {
    Q_OBJECT
public:
    TFOdaListe() { setWindowTitle(QStringLiteral("Oda Listesi")); }
    static inline int rowsOnOpen = 1;
    static inline bool failingOpen = false;
    static inline bool readOnly = false;

    bool isStdDev() const override { return true; }
    QString listFilter() const override { return filter; }
    void setListFilter(const QString &f) override { filter = f; }
    void setBaseFilter(const QString &f) override
    {
        base = f;
        filter = QStringLiteral("AKTIF=1");
    }
    void clearListCommandText() override { ++clearedCommand; }
    QString listCommandText() const override { return QStringLiteral("SELECT * FROM ODALAR WHERE ") + filter; }
    bool reopenList() override
    {
        ++reopened;
        open = !failingOpen;
        return open;
    }
    void repairListTable() override { ++repaired; }
    void closeList() override { open = false; }
    bool listIsEmpty() const override { return rowsOnOpen == 0; }
    bool listReadOnly() const override { return readOnly; }
    bool listAllowsModify() const override { return true; }
    void insertRecord() override { inserting = true; }
    void editRecord() override { editing = true; }
    void setRunsModal(bool m) override { modal = m; }
    void enterSelectionMode(const QString &f) override
    {
        selecting = true;
        base = f;
        filter = QStringLiteral("AKTIF=1");
    }
    bool HasUnpostedChanges() const override { return unposted; }

    QString filter, base;
    int reopened = 0, repaired = 0, clearedCommand = 0;
    bool open = false, inserting = false, editing = false, modal = false, selecting = false, unposted = false;
};

} // namespace openers_test

using namespace openers_test;

namespace {

class FormOpenersTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        FormRightsActive = true;
        TFOdaListe::rowsOnOpen = 1;
        TFOdaListe::failingOpen = false;
        TFOdaListe::readOnly = false;
    }
    void rights(const QString &form, const QString &digits)
    {
        QVariantList values{QStringLiteral("RESEPSIYON"), form};
        for (QChar d : QStringLiteral("123456789"))
            values << (digits.contains(d) ? 1 : 0);
        sdm().DB.exec(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                      values);
        ClearFormRightsCache();
    }
    const FormClass config = formClass<TFConfig>(QStringLiteral("TFConfig"));
    const FormClass rooms = formClass<TFOdaListe>(QStringLiteral("TFOdaListe"));
};

TEST_P(FormOpenersTest, AFormWithoutRightsIsAnnouncedAndNothingOpens)
{
    UserLevel = 0;
    QWidget *form = nullptr;
    script_.answer(tov::ui::Answer::Ok).answer(tov::ui::Answer::Ok).answer(tov::ui::Answer::Ok).answer(tov::ui::Answer::Ok);
    OpenForm(config, form, 0, QString(), true, 0);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(OpenFormChecked(config, form, 0, 0), 0);
    EXPECT_EQ(SelectFromForm(rooms, form, QString()), 0);
    EXPECT_EQ(ShowTableEditor(QStringLiteral("ODALAR"), QString(), QString()), 0);
    EXPECT_TRUE(modal_.seen.isEmpty());
    ASSERT_EQ(script_.log().size(), 4);
    EXPECT_EQ(script_.log()[0].messageKind, tov::ui::MessageKind::Information);
    EXPECT_EQ(script_.log()[0].text, QStringLiteral("RESEPSIYON Kodlu Grup veya Kullanıcının Konfigürasyon Formunu Açma Yetkisi Yok"));
    EXPECT_EQ(script_.log()[1].text, QStringLiteral("RESEPSIYON Kodlu Grup veya Kullanicinin Konfigürasyon Formunu Acma Yetkisi Yok"));
    EXPECT_EQ(script_.log()[2].text, QStringLiteral("RESEPSIYON Kodlu Grup veya Kullanicinin Oda Listesi Formunu Acma Yetkisi Yok"));
    EXPECT_EQ(script_.log()[3].text, QStringLiteral("RESEPSIYON Kodlu Grup veya Kullanıcının ODALAR Formunu Açma Yetkisi Yok"));
    EXPECT_TRUE(EditorTableName.isEmpty());
    processDeferredDeletes();
    EXPECT_EQ(FindOpenForm(QStringLiteral("FCONFIG")), nullptr);

    // The installation's own text replaces the refusal, except for the table editor.
    NoRightsMessage = QStringLiteral("Yetkiniz yok, yöneticinize başvurun.");
    script_.answer(tov::ui::Answer::Ok).answer(tov::ui::Answer::Ok).answer(tov::ui::Answer::Ok);
    OpenForm(config, form, 0, QString(), true, 0);
    OpenFormChecked(config, form, 0, 0);
    ShowTableEditor(QStringLiteral("ODALAR"), QString(), QStringLiteral("Odalar"));
    EXPECT_EQ(script_.log()[4].text, NoRightsMessage);
    EXPECT_EQ(script_.log()[5].text, NoRightsMessage);
    EXPECT_EQ(script_.log()[6].text, QStringLiteral("RESEPSIYON Kodlu Grup veya Kullanıcının Odalar Formunu Açma Yetkisi Yok"));
}

TEST_P(FormOpenersTest, AnAllowedFormIsShownModallyWithItsPageAndTagAndFreedAfterwards)
{
    UserLevel = 3;
    CaptionRecordMode = true;
    CurrentBranchId = QStringLiteral("4");
    QPointer<QWidget> shown;
    int page = -1, tag = 0;
    bool runsModal = false;
    modal_.then([&](QWidget *w) {
        shown = w;
        page = static_cast<TFConfig *>(w)->page();
        tag = static_cast<TFConfig *>(w)->Tag;
        runsModal = static_cast<TFConfig *>(w)->RunsModal;
        ModalScript::close(mrOk)(w);
    });
    modal_.then(ModalScript::close(mrOk)).then(ModalScript::close(mrOk));
    QWidget *form = nullptr;
    OpenForm(config, form, -2, QString(), true, 7);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(modal_.seen, QStringList{QStringLiteral("FCONFIG")});
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(page, 2);
    EXPECT_EQ(tag, 7);
    EXPECT_TRUE(runsModal);
    EXPECT_EQ(BranchCondition, QStringLiteral(" (SUBEID=04 OR SUBEID IS NULL OR SUBEID=0) "));

    // Its caption is recorded once.
    EXPECT_EQ(OpenFormChecked(config, form, 1, 0), mrOk);
    OpenForm(config, form, 0, QString(), true, 0);
    QFile users(home_.filePath(QStringLiteral("Users.Cfg")));
    ASSERT_TRUE(users.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(users.readAll()), QStringLiteral("Konfigürasyon\r\n"));
    EXPECT_EQ(modal_.seen.size(), 3);
    EXPECT_EQ(modal_.unexpected, 0);
}

TEST_P(FormOpenersTest, ListModesPrepareTheListBeforeItShows)
{
    UserLevel = 4;
    struct Look {
        QString filter, base;
        bool inserting = false, editing = false, open = false, modal = false;
        int repaired = 0;
    };
    auto looking = [](Look &look) {
        return [&look](QWidget *w) {
            auto *l = static_cast<TFOdaListe *>(w);
            look = {l->filter, l->base, l->inserting, l->editing, l->open, l->modal, l->repaired};
            ModalScript::close(mrOk)(w);
        };
    };
    Look fresh, edit, readOnly, repaired, more;
    QWidget *form = nullptr;

    modal_.then(looking(fresh));
    OpenForm(rooms, form, -1, QStringLiteral("KAT=1"), true, 0);
    EXPECT_EQ(fresh.filter, QStringLiteral("1=0"));
    EXPECT_EQ(fresh.base, QStringLiteral("KAT=1"));
    EXPECT_TRUE(fresh.inserting && fresh.open && fresh.modal);

    modal_.then(looking(edit));
    OpenForm(rooms, form, 1, QStringLiteral("ODANO='101'"), true, 0);
    EXPECT_EQ(edit.filter, QStringLiteral("ODANO='101'"));
    EXPECT_TRUE(edit.editing);

    TFOdaListe::readOnly = true;
    modal_.then(looking(readOnly));
    OpenForm(rooms, form, 1, QStringLiteral("ODANO='101'"), true, 0);
    EXPECT_FALSE(readOnly.editing);
    TFOdaListe::readOnly = false;

    TFOdaListe::failingOpen = true;
    modal_.then(looking(repaired));
    OpenForm(rooms, form, 1, QStringLiteral("ODANO='101'"), true, 0);
    EXPECT_EQ(repaired.repaired, 1);
    TFOdaListe::failingOpen = false;

    modal_.then(looking(more));
    OpenForm(rooms, form, 5, QStringLiteral("KAT=2"), true, 0);
    EXPECT_EQ(more.filter, QStringLiteral("AKTIF=1 AND KAT=2"));
    EXPECT_FALSE(more.open);

    // Editing a record that is not there opens nothing.
    TFOdaListe::rowsOnOpen = 0;
    script_.answer(tov::ui::Answer::Ok);
    OpenForm(rooms, form, 1, QStringLiteral("ODANO='999'"), true, 0);
    EXPECT_EQ(form, nullptr);
    ASSERT_EQ(script_.log().size(), 1);
    EXPECT_EQ(script_.log()[0].messageKind, tov::ui::MessageKind::Warning);
    EXPECT_EQ(script_.log()[0].text, QStringLiteral("Aradığınız kayıt bulunmadı ! (SELECT * FROM ODALAR WHERE ODANO='999')"));
    EXPECT_EQ(modal_.seen.size(), 5);
    EXPECT_EQ(modal_.unexpected, 0);
}

TEST_P(FormOpenersTest, TheListRightOpensTheListAndEditingNeedsTheEditOrSelectRight)
{
    rights(QStringLiteral("Oda Listesi"), QStringLiteral("1"));
    QWidget *form = nullptr;
    modal_.then(ModalScript::close(mrOk));
    OpenForm(rooms, form, 0, QString(), true, 0);
    EXPECT_EQ(modal_.seen.size(), 1);
    script_.answer(tov::ui::Answer::Ok);
    OpenForm(rooms, form, 1, QStringLiteral("ODANO='101'"), true, 0);
    EXPECT_EQ(modal_.seen.size(), 1);
    EXPECT_TRUE(script_.log()[0].text.contains(QStringLiteral("Oda Listesi Formunu Açma Yetkisi Yok")));

    sdm().DB.exec(QStringLiteral("UPDATE USERD SET SEC=1"));
    ClearFormRightsCache();
    modal_.then(ModalScript::close(mrOk));
    OpenForm(rooms, form, 1, QStringLiteral("ODANO='101'"), true, 0);
    EXPECT_EQ(modal_.seen.size(), 2);
}

TEST_P(FormOpenersTest, ForAForeignUserTheRightsAreThoseOfTheTurkishCaption)
{
    dictionaryRow(0, QStringLiteral("Konfigürasyon"), QStringLiteral("Configuration"));
    english();
    rights(QStringLiteral("Konfigürasyon"), QStringLiteral("13"));
    modal_.then(ModalScript::close(mrOk));
    QWidget *form = nullptr;
    OpenForm(config, form, 0, QString(), true, 0);
    EXPECT_EQ(modal_.seen, QStringList{QStringLiteral("FCONFIG")});
    EXPECT_TRUE(script_.log().isEmpty());
}

TEST_P(FormOpenersTest, AnOpenWindowIsReusedWithItsTabAndUnpostedChangesAreKept)
{
    UserLevel = 4;
    MdiMode = true;
    QMainWindow main;
    main.setObjectName(QStringLiteral("FMain"));
    main.resize(1024, 768);
    main.show();
    SetMainForm(&main);

    QWidget *form = nullptr;
    OpenForm(rooms, form, 0, QStringLiteral("KAT=1"), false, 0);
    QPointer<TFOdaListe> list = qobject_cast<TFOdaListe *>(form);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->modal);
    QTabBar *bar = main.findChild<QTabBar *>(QStringLiteral("PCForms"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(FormTabBar, bar);
    ASSERT_EQ(bar->count(), 1);
    EXPECT_EQ(bar->tabText(0), QStringLiteral("Oda Listesi"));

    QWidget *again = nullptr;
    OpenForm(rooms, again, 1, QStringLiteral("KAT=2"), false, 0);
    EXPECT_EQ(again, list.data());
    EXPECT_EQ(list->filter, QStringLiteral("KAT=2"));
    EXPECT_EQ(list->clearedCommand, 1);
    EXPECT_TRUE(list->editing);
    EXPECT_EQ(bar->count(), 1);

    // Changes not posted yet: the window only comes forward.
    list->unposted = true;
    OpenForm(rooms, again, 0, QStringLiteral("KAT=3"), false, 0);
    EXPECT_EQ(again, list.data());
    EXPECT_EQ(list->filter, QStringLiteral("KAT=2"));

    // The same for a modal opening: the window is neither freed nor opened twice.
    OpenForm(rooms, again, 0, QStringLiteral("KAT=3"), true, 0);
    EXPECT_EQ(again, list.data());
    EXPECT_TRUE(modal_.seen.isEmpty());

    // The tab's close button closes the window, and the window takes its tab with it.
    list->unposted = false;
    emit bar->tabCloseRequested(0);
    processDeferredDeletes();
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(bar->count(), 0);
}

TEST_P(FormOpenersTest, TabsShowShortCaptionsAndFindTheirForms)
{
    QWidget main;
    main.setObjectName(QStringLiteral("FMain"));
    main.resize(800, 600);
    main.show();
    SetMainForm(&main);
    auto *folio = TFormML::Create<TFormML>();
    folio->setObjectName(QStringLiteral("FFOLYO"));
    folio->setWindowTitle(QStringLiteral("Folyo - 1234 Şükrü Öztürk Uzun Bir Açıklama"));
    AddFormTab(folio->windowTitle(), folio);
    QTabBar *bar = FormTabBar;
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry(), QRect(0, 575, 800, 25));
    EXPECT_EQ(bar->tabText(0), QStringLiteral("Folyo - 1234 Şükrü Öztürk ")); // 20 characters from the dash
    EXPECT_EQ(bar->tabToolTip(0), folio->windowTitle());
    SetFormTabCaption(QStringLiteral("Kısa"), folio);
    EXPECT_EQ(bar->tabText(0), QStringLiteral("Kısa"));

    // A click shows the form; the menu item named after it too.
    folio->hide();
    emit bar->tabBarClicked(0);
    EXPECT_TRUE(folio->isVisible());
    folio->showMinimized();
    QAction item;
    item.setObjectName(QStringLiteral("mnu_FFOLYO"));
    ShowNavForm(&item);
    EXPECT_FALSE(folio->isMinimized());

    // A tab whose form went without leaving is dropped when clicked.
    folio->NoShowInWindowList = true;
    folio->release();
    ASSERT_EQ(bar->count(), 1);
    PCFFormShow();
    EXPECT_EQ(bar->count(), 0);
}

TEST_P(FormOpenersTest, SelectionReturnsThePickAndTheTableEditorWaitsForTheListForm)
{
    UserLevel = 1;
    QString filter;
    bool selecting = false;
    modal_.then([&](QWidget *w) {
        auto *l = static_cast<TFOdaListe *>(w);
        filter = l->filter;
        selecting = l->selecting;
        SelectedValue = QStringLiteral("101");
        ModalScript::close(99)(w);
    });
    QWidget *form = nullptr;
    SelectedValue = QStringLiteral("eski");
    EXPECT_EQ(SelectFromForm(rooms, form, QString()), 99);
    EXPECT_TRUE(selecting);
    EXPECT_EQ(filter, QStringLiteral("AKTIF=1 AND  1=1 "));
    EXPECT_EQ(SelectedValue, QStringLiteral("101"));
    EXPECT_EQ(form, nullptr);

    script_.answer(tov::ui::Answer::Ok);
    EXPECT_EQ(ShowTableEditor(QStringLiteral("KAPIKILITODALAR"), QString(), QString()), 0);
    EXPECT_TRUE(script_.log().last().text.contains(QStringLiteral("henüz yok")));

    QString during;
    SetTableEditor([&](const QString &table, const QString &f, const QString &caption) {
        during = EditorTableName + u'|' + table + u'|' + f + u'|' + caption;
        return 1;
    });
    EXPECT_EQ(ShowTableEditor(QStringLiteral("KAPIKILITODALAR ORDER BY ODANO"), QStringLiteral("KILITNO>0"), QStringLiteral("Kilitler")), 1);
    EXPECT_EQ(during, QStringLiteral("KAPIKILITODALAR|KAPIKILITODALAR ORDER BY ODANO|KILITNO>0|Kilitler"));
    EXPECT_TRUE(EditorTableName.isEmpty());
    SetTableEditor({});
}

TOV_ENGINE_TEST_SUITE(FormOpenersTest);

} // namespace

#include "FormOpenersTest.moc"
