/*
 * Tests what a dialog derived from TFSimple gains from its base: user rights applied to its
 * fields, its caption recorded in Users.Cfg, and Enter moving between fields. TFOdaSec is the
 * sample dialog, and its caption is what links it to a USERD row and to a line in the file. Rights
 * are switched on in SetUp and off again in tests that are not about them. Rows, level and
 * parameters are set before show(), after which the results are checked.
 */
#include "StdFormsFixture.h"
#include "StdForms/FormOpeners.h"
#include "StdForms/Simple.h"
#include "core/Params.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::StdFormsTest;

namespace {

// A small dialog with two data-aware editors, a plain editor and a data grid.
class TFOdaSec : public TFSimple {
public:
    TFOdaSec()
    {
        setWindowTitle(QStringLiteral("Oda'nın Seçimi"));
        auto *box = new QVBoxLayout(Panel3);
        // The order of creation is also the default tab order, EOda, EKat, ENot, which the Enter
        // test follows.
        for (const char *name : {"EOda", "EKat"}) {
            auto *e = new QLineEdit(Panel3);
            e->setObjectName(QString::fromLatin1(name));
            // This property marks a field as subject to the rights; note is left without it and
            // must stay enabled.
            e->setProperty("dataAware", true);
            box->addWidget(e);
        }
        note = new QLineEdit(Panel3);
        note->setObjectName(QStringLiteral("ENot"));
        box->addWidget(note);
        grid = new QTableWidget(2, 2, Panel3);
        grid->setProperty("dataAware", true);
        box->addWidget(grid);
        Modal = true;
    }
    // Gives null if no editor has that name.
    QLineEdit *edit(const char *name) { return findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QLineEdit *note = nullptr;
    QTableWidget *grid = nullptr;
};

class SimpleTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        // Switched on here together with the parameter below; a test that wants no rights sets the
        // parameter to 0.
        FormRightsActive = true;
        tov::core::SetParam(QStringLiteral("Sipmle Formlar"), QStringLiteral("Yetkilendirme"), QStringLiteral("1"));
    }
    // The row is tied to the sample dialog by its upper-cased caption. LISTE is 1 either way, so
    // EKLE alone makes the difference between the cases.
    void right(bool insert)
    {
        sdm().DB.exec(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,EKLE) VALUES (?,?,1,?)"),
                      {QStringLiteral("RESEPSIYON"), AsciiUpper(QStringLiteral("Oda'nın Seçimi")).toUpper(), insert ? 1 : 0});
    }
    // sendEvent delivers the key directly and returns once it is handled, without needing the
    // window system.
    void enter(QWidget *w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
};

TEST_P(SimpleTest, RightsMakeTheDialogReadOnlyButCancelStaysUsable)
{
    // A row outweighs the level: EKLE 0 blocks even level 5, and EKLE 1 allows even level 0.
    // Without a row the level decides, 0 being read-only and 1 editable.
    struct Case {
        const char *what;
        int row; // -1: no USERD row; else its EKLE
        int level;
        bool editable;
    } cases[] = {
        {"row without insert right", 0, 5, false},
        {"row with insert right", 1, 0, true},
        {"no row, level 0", -1, 0, false},
        {"no row, level 1", -1, 1, true},
    };
    for (const Case &c : cases) {
        // Removes the row of the previous case, which would otherwise decide this one too.
        sdm().DB.exec(QStringLiteral("DELETE FROM USERD"));
        if (c.row >= 0)
            right(c.row == 1);
        UserLevel = c.level;
        TFOdaSec dialog;
        dialog.show();
        EXPECT_EQ(dialog.BtnPost->isEnabled(), c.editable) << c.what;
        EXPECT_EQ(dialog.edit("EOda")->isEnabled(), c.editable) << c.what;
        EXPECT_EQ(dialog.edit("EKat")->isEnabled(), c.editable) << c.what;
        // For the grid the edit triggers are checked, not whether it is enabled.
        EXPECT_EQ(dialog.grid->editTriggers() != QAbstractItemView::NoEditTriggers, c.editable) << c.what;
        EXPECT_TRUE(dialog.note->isEnabled()) << c.what; // not data-aware
        EXPECT_TRUE(dialog.BtnVazgec->isEnabled()) << c.what;
        EXPECT_EQ(dialog.Panel2->title(), QStringLiteral("Oda'nın Seçimi"));
        dialog.done(mrCancel);
    }
}

TEST_P(SimpleTest, RightsSwitchedOffLeaveTheDialogEditable)
{
    // A row that forbids editing is present, so an editable dialog can come only from the
    // switched-off parameter.
    right(false);
    tov::core::SetParam(QStringLiteral("Sipmle Formlar"), QStringLiteral("Yetkilendirme"), QStringLiteral("0"));
    TFOdaSec dialog;
    dialog.show();
    EXPECT_TRUE(dialog.BtnPost->isEnabled());
    EXPECT_TRUE(dialog.edit("EOda")->isEnabled());
}

TEST_P(SimpleTest, CaptionIsRecordedOnceInUsersCfg)
{
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Form Adı Kaydet Modu"), QStringLiteral("1"));
    QFile cfg(home_.filePath(QStringLiteral("Users.Cfg")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    // The escapes are UTF-8 bytes: C3 A7 is ç, C3 87 is Ç and C4 B0 is İ.
    cfg.write("Rapor Se\xc3\xa7imi\r\nODA'NIN SE\xc3\x87\xC4\xB0M\xC4\xB0\r\n"); // another caption, then ours in other case
    cfg.close();
    // The second round must find the caption written by the first and add nothing.
    for (int i = 0; i < 2; ++i) {
        TFOdaSec dialog;
        // Set after the constructor has run, so the recorded caption has to be the one in force
        // when the dialog is shown.
        dialog.setWindowTitle(QStringLiteral("Yazıcı Ayarı"));
        dialog.show();
        dialog.done(mrCancel);
    }
    TFOdaSec again;
    again.show(); // "Oda'nın Seçimi": already there in upper case
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(cfg.readAll()),
              QStringLiteral("Rapor Seçimi\r\nODA'NIN SEÇİMİ\r\nYazıcı Ayarı\r\n"));
    cfg.close();

    // A file with bare line feeds (an older writer) comes out in CR LF throughout.
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cfg.write("Rapor Se\xc3\xa7imi\nKonfig\xc3\xbcrasyon\n");
    cfg.close();
    // This caption is new and is added at the end; the next one differs from an existing line by
    // case alone and is not.
    AppendCaptionLine(QStringLiteral("Yazıcı Ayarı"));
    AppendCaptionLine(QStringLiteral("KONFİGÜRASYON"));
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(cfg.readAll()), QStringLiteral("Rapor Seçimi\r\nKonfigürasyon\r\nYazıcı Ayarı\r\n"));
}

TEST_P(SimpleTest, EnterMovesToTheNextFieldStaysInTheGridAndPressesAButton)
{
    tov::core::SetParam(QStringLiteral("Sipmle Formlar"), QStringLiteral("Yetkilendirme"), QStringLiteral("0"));
    TFOdaSec dialog;
    dialog.show();
    // Keyboard focus is given within the active window, so the dialog is made active before
    // setFocus.
    QApplication::setActiveWindow(&dialog);
    dialog.edit("EOda")->setFocus();
    enter(dialog.edit("EOda"));
    EXPECT_EQ(dialog.focusWidget(), dialog.edit("EKat"));
    enter(dialog.edit("EKat"));
    EXPECT_EQ(dialog.focusWidget(), dialog.note);
    dialog.grid->setFocus();
    // The grid keeps Enter for itself, so the focus must not move on.
    enter(dialog.grid);
    EXPECT_EQ(dialog.focusWidget(), dialog.grid);
    // Enter on a button presses it.
    EXPECT_EQ(dialog.result(), 0);
    // The result was still 0 just before, so mrCancel can come only from this key press.
    dialog.BtnVazgec->setFocus();
    enter(dialog.BtnVazgec);
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_FALSE(dialog.isVisible());
}

// TEST_P bodies run only when their suite is instantiated with parameters.
TOV_ENGINE_TEST_SUITE(SimpleTest);

} // namespace
