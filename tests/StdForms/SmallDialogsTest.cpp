/*
 * Exercises the number pad, the list chooser, the help window and the old-to-new lira converter
 * through their real widgets. Dialogs opened by a blocking call are operated from whenShown, which
 * must be armed before that call; the others are shown directly and clicked in place. The help
 * test works in a temporary program folder, with its questions answered from a script, and follows
 * one help window through several pages.
 */
#include "StdForms/FrameworkPrompts.h"
#include "StdForms/SmallDialogs.h"
#include "StdForms/Simple.h"
#include "StdForms/FormOpeners.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Prompt.h"

#include <QFile>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tov::stdforms;

namespace {

// Gives null for an unknown name, and the callers use the result unchecked.
QPushButton *button(QWidget *form, const char *name) { return form->findChild<QPushButton *>(QString::fromLatin1(name)); }

// Runs `act` on the modal dialog once it is shown.
void whenShown(std::function<void(QWidget *)> act)
{
    // The zero timer fires once the dialog's own event loop runs, so this is called before the
    // dialog is opened. act is captured by copy because this function has returned by then. It has
    // to close the dialog, or the blocking call would not come back.
    QTimer::singleShot(0, [act] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

TEST(SmallDialogs, NumberPadBuildsTheTextItShows)
{
    TFRakamGir pad;
    pad.show();
    // The number in a button's name is not the digit it types: cxButton7 gives 1 and cxButton11
    // the comma.
    for (const char *name : {"cxButton7", "cxButton11", "cxButton5"}) // "1", ",", "5"
        button(&pad, name)->click();
    EXPECT_EQ(pad.edtTutar->text(), QStringLiteral("1,5"));
    button(&pad, "cxButton12")->click(); // CE
    EXPECT_EQ(pad.edtTutar->text(), QString());
}

TEST(SmallDialogs, ListChooserTicksAllAndReportsTheChoice)
{
    FrameworkPrompts prompts;
    whenShown([](QWidget *w) {
        auto *form = qobject_cast<TFLCSecim *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Liste"));
        // Ticking all and then clearing the middle one gives true, false, true, the exact opposite
        // of the starting ticks, so an unchanged list cannot pass.
        form->CBTumu->setChecked(true);
        form->CLB->item(1)->setCheckState(Qt::Unchecked);
        button(form, "SB1")->click();
    });
    const auto chosen = prompts.chooseItems(QStringLiteral("Liste"), {QStringLiteral("A a"), QStringLiteral("B b"), QStringLiteral("C c")},
                                            {false, true, false});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (QVector<bool>{true, false, true}));

    // In this form BtnPost is the way out without a choice, while SB1 above accepted it. The
    // ticked item must not be returned.
    whenShown([](QWidget *w) { button(w, "BtnPost")->click(); });
    EXPECT_FALSE(prompts.chooseItems(QStringLiteral("Liste"), {QStringLiteral("A")}, {true}).has_value());

    whenShown([](QWidget *w) {
        for (const char *name : {"cxButton7", "cxButton11", "cxButton5"})
            button(w, name)->click();
        button(w, "BtnDevam")->click();
    });
    // A cancelled entry would show up as "none" in the failure text.
    EXPECT_EQ(prompts.enterNumber(QStringLiteral("Sayı Girişi")).value_or(QStringLiteral("none")), QStringLiteral("1,5"));
}

// The marker "(none)" separates a file that cannot be opened from an empty one; the notes checks
// below rely on that difference.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(none)");
}

// The small dialogs' "&Help" opens the one help window on the dialog's manual page and notes.
TEST(SmallDialogs, HelpShowsTheManualAndKeepsTheUsersNotes)
{
    QTemporaryDir home;
    // Moves the Help folder into the temporary directory, so the test's manuals and notes are
    // removed with it.
    tov::text::setProgramFolderForTesting(home.path());
    tov::ui::ScriptedPrompts script;
    tov::ui::ScopedPrompts use(script);
    QDir(home.path()).mkpath(QStringLiteral("Help"));
    {
        // The inner block closes the file, so its text is on disk before the help window reads it.
        QFile manual(home.filePath(QStringLiteral("Help/FSifreGir")));
        ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
        manual.write(QStringLiteral("Şifrenizi yazıp Tamam'a basınız.").toUtf8());
    }

    TFSimple dialog;
    // The object name is the help page's name and must equal the file name written above.
    dialog.setObjectName(QStringLiteral("FSifreGir"));
    dialog.SBHelp->click();
    // The click returns nothing, so the window is looked up by its name among the open forms.
    auto *help = qobject_cast<TFHelp *>(FindOpenForm(QStringLiteral("FHelp")));
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Help"));
    EXPECT_EQ(help->LDosya->text(), QStringLiteral("FSifreGir"));
    EXPECT_EQ(help->HelpText->toPlainText(), QStringLiteral("Şifrenizi yazıp Tamam'a basınız."));
    EXPECT_TRUE(help->HelpText->isReadOnly());
    EXPECT_EQ(help->PC->tabText(0), QStringLiteral("Manual"));
    EXPECT_EQ(help->PC->tabText(1), QStringLiteral("User Notes"));
    EXPECT_EQ(help->BtnKapat->text(), QStringLiteral("&Close"));

    // Changed notes: No keeps the window open with nothing saved; Yes saves and closes.
    help->KullaniciText->setPlainText(QStringLiteral("Kasada sorunuz."));
    // setPlainText clears the modified mark, so it is set by hand to stand for typing by the user.
    help->KullaniciText->document()->setModified(true);
    script.answer(tov::ui::Answer::No);
    help->BtnKapatClick();
    EXPECT_TRUE(help->isVisible());
    // Notes are kept beside the manual, under the page name with "Ek" added.
    EXPECT_EQ(fileText(home.filePath(QStringLiteral("Help/FSifreGirEk"))), QStringLiteral("(none)"));
    script.answer(tov::ui::Answer::Yes);
    help->BtnKapatClick();
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(fileText(home.filePath(QStringLiteral("Help/FSifreGirEk"))), QStringLiteral("Kasada sorunuz."));

    // The same window again, for a dialog without a manual: empty pages; closing unchanged
    // notes still writes the notes file.
    TFSimple other;
    other.setObjectName(QStringLiteral("FYok"));
    other.SBHelp->click();
    // The same pointer shows that the window was reused, not created a second time.
    EXPECT_EQ(qobject_cast<TFHelp *>(FindOpenForm(QStringLiteral("FHelp"))), help);
    EXPECT_TRUE(help->HelpText->toPlainText().isEmpty());
    EXPECT_TRUE(help->KullaniciText->toPlainText().isEmpty());
    help->BtnKapatClick();
    // Empty text here, not "(none)", so the file does exist.
    EXPECT_EQ(fileText(home.filePath(QStringLiteral("Help/FYokEk"))), QString());
    // A name with a path in it never leaves the help folder.
    help->LDosya->setText(QStringLiteral("..\\..\\etc\\passwd"));
    // Only the part after the last backslash is kept.
    EXPECT_EQ(help->manualFile(), tov::text::programFolder() + QStringLiteral("Help/passwd"));

    // "Yazılabilir Yap" and "Kaydet" write the edited manual.
    help->LDosya->setText(QStringLiteral("FSifreGir"));
    help->show();
    help->Yazlabilir1Click();
    EXPECT_FALSE(help->HelpText->isReadOnly());
    help->HelpText->setPlainText(QStringLiteral("Yeni metin"));
    // Answers the question asked on saving the manual.
    script.answer(tov::ui::Answer::Yes);
    help->KaydetClick();
    EXPECT_EQ(fileText(home.filePath(QStringLiteral("Help/FSifreGir"))), QStringLiteral("Yeni metin"));
    EXPECT_TRUE(script.problems().isEmpty());
    EXPECT_EQ(script.pending(), 0);
    // The window outlives the dialogs that opened it, so it is removed here and later tests do not
    // find it open.
    delete help;
}

// One new lira is 1,000,000 old, so one kurus is 10,000 old lira, and halves round up: 1,235,000
// is 123.5 kurus and becomes 124, while 1,234,999 stays at 123.
TEST(SmallDialogs, OldLiraConvertsToNewLiraInWholeKurus)
{
    EXPECT_EQ(TFYTLCevir::TLToYTLKurus(1234567), 123);
    EXPECT_EQ(TFYTLCevir::TLToYTLKurus(1235000), 124);
    EXPECT_EQ(TFYTLCevir::TLToYTLKurus(1234999), 123);
    EXPECT_EQ(TFYTLCevir::YTLKurusToTL(250), 2500000);

    TFYTLCevir form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TL-YTL Dönüsüm"));
    form.show();
    struct Case {
        // Chooses the field that is typed into; the other one must then show the result.
        bool fromTL;
        const char *typed, *shown;
    } cases[] = {
        {true, "1.234.567", "1,23"}, {true, "1235000", "1,24"}, {false, "2,5", "2.500.000"}, {false, "0,01", "10.000"},
    };
    // Dots group thousands and the comma separates kurus in both directions: "2,5" is 250 kurus
    // and gives "2.500.000", and "1.234.567" gives "1,23".
    for (const Case &c : cases) {
        QLineEdit *from = c.fromTL ? form.ETL : form.EYTL;
        QLineEdit *to = c.fromTL ? form.EYTL : form.ETL;
        from->setFocus();
        // setFocus brings this event only in an active window, so it is also sent directly and the
        // test does not depend on activation.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(from, &in);
        from->setText(QString::fromUtf8(c.typed));
        // The converted amount is read after this Enter, not right after the text is set.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(from, &enter);
        EXPECT_EQ(to->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

} // namespace
