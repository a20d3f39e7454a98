/*
 * Checks the service that answers message boxes, text entries and file choices, and the conversion
 * of file filters to Qt's form. prompts() gives the service installed by the innermost
 * ScopedPrompts, else the default one, else one that treats questions as cancelled.
 * ScriptedPrompts hands out answers queued beforehand, first in, first out, and logs what was
 * asked. A question without a fitting answer throws ScriptedPromptError and is also kept in
 * problems(), so it can be found even when a guard catches the exception.
 */
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <gtest/gtest.h>

using namespace tov::ui;

namespace {

std::string str(const QString &s) { return s.toStdString(); }

} // namespace

TEST(ScriptedPrompts, AnswersAreUsedInOrderAndEveryQuestionIsLogged)
{
    ScriptedPrompts p;
    // The queue has to follow the order of the questions below, and each entry has to suit the
    // kind of question that takes it. cancel() answers an entry or file question and comes out as
    // nullopt, while a message box is cancelled with the button Answer::Cancel.
    p.answer(Answer::Yes).enter("1234").enter("Oda 101").cancel().enter("/tmp/rapor.txt").answer(Answer::Cancel);
    ScopedPrompts use(p);

    EXPECT_EQ(prompts().message(MessageKind::Confirmation, "Onay", "Kart silinsin mi?", Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(prompts().enterPassword("Şifre", "Sistem şifresi"), QString("1234"));
    EXPECT_EQ(prompts().enterText("Oda", "Oda numarası", "100"), QString("Oda 101"));
    EXPECT_EQ(prompts().openFile("XML Dosyası Aç", "XML Data (*.xml)|*.xml"), std::nullopt);
    EXPECT_EQ(prompts().saveFile("Kaydet", "Text|*.txt", "/tmp/Text/", "Txt"), QString("/tmp/rapor.txt"));
    EXPECT_EQ(prompts().message(MessageKind::Warning, "", "Değişiklikler kaydedilsin mi?", Buttons::YesNoCancel),
              Answer::Cancel);
    // An exception box takes no answer from the queue but is logged: six answers are used up, yet
    // the log holds seven records.
    prompts().showException("Silinemez!");
    EXPECT_EQ(p.pending(), 0);
    EXPECT_TRUE(p.problems().isEmpty());

    const QVector<PromptRecord> &log = p.log();
    ASSERT_EQ(log.size(), 7);
    EXPECT_EQ(log[0].kind, PromptKind::Message);
    EXPECT_EQ(log[0].messageKind, MessageKind::Confirmation);
    EXPECT_EQ(log[0].buttons, Buttons::YesNo);
    EXPECT_EQ(str(log[0].caption), "Onay");
    EXPECT_EQ(str(log[0].text), "Kart silinsin mi?");
    EXPECT_EQ(log[1].kind, PromptKind::Password);
    EXPECT_EQ(str(log[1].text), "Sistem şifresi");
    EXPECT_EQ(log[2].kind, PromptKind::Text);
    EXPECT_EQ(str(log[2].defaultValue), "100");
    EXPECT_EQ(log[3].kind, PromptKind::OpenFile);
    EXPECT_EQ(str(log[3].filter), "XML Data (*.xml)|*.xml");
    EXPECT_EQ(log[4].kind, PromptKind::SaveFile);
    EXPECT_EQ(str(log[4].defaultValue), "/tmp/Text/");
    EXPECT_EQ(str(log[4].defaultSuffix), "Txt");
    EXPECT_EQ(log[5].messageKind, MessageKind::Warning);
    EXPECT_EQ(log[6].kind, PromptKind::Exception);
    EXPECT_EQ(p.exceptions(), QStringList{"Silinemez!"});
}

TEST(ScriptedPrompts, QuestionsWithoutAFittingAnswerFailClearly)
{
    struct Case {
        const char *name;
        std::function<void(ScriptedPrompts &)> queue;
        std::function<void(PromptService &)> ask;
        // A part of the expected message, searched for in both the exception and the recorded
        // problem.
        const char *mentions;
    };
    // In "nothing left" the question "A" uses up the only answer, so the failure must name "B". In
    // the last case the answer is a button, as a message box needs, but Yes/No has no Cancel.
    const Case cases[] = {
        {"nothing queued", [](ScriptedPrompts &) {},
         [](PromptService &s) { s.message(MessageKind::Error, "Hata", "Bağlantı kurulamadı", Buttons::Ok); },
         "no scripted answer for message box \"Hata\": Bağlantı kurulamadı"},
        {"nothing left", [](ScriptedPrompts &p) { p.enter("x"); },
         [](PromptService &s) { s.enterText("A", "birinci"); s.enterText("B", "ikinci"); },
         "no scripted answer for text entry \"B\": ikinci"},
        {"entry queued, box asked", [](ScriptedPrompts &p) { p.enter("x"); },
         [](PromptService &s) { s.message(MessageKind::Information, "Bilgi", "Tamam", Buttons::Ok); },
         "the next scripted answer is an entry"},
        {"button queued, password asked", [](ScriptedPrompts &p) { p.answer(Answer::Yes); },
         [](PromptService &s) { s.enterPassword("Giriş", "Şifre"); }, "is a button (Yes), but a password entry"},
        {"button the box lacks", [](ScriptedPrompts &p) { p.answer(Answer::Cancel); },
         [](PromptService &s) { s.message(MessageKind::Confirmation, "Onay", "Silinsin mi?", Buttons::YesNo); },
         "Cancel is not a button of the Yes/No"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts p;
        c.queue(p);
        try {
            c.ask(p);
            ADD_FAILURE() << "no ScriptedPromptError";
        } catch (const ScriptedPromptError &e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        // The problem must be recorded as well as thrown, and only once.
        ASSERT_EQ(p.problems().size(), 1);
        EXPECT_NE(str(p.problems()[0]).find(c.mentions), std::string::npos);
        EXPECT_FALSE(p.log().isEmpty()); // the question is logged before it fails
    }
}

TEST(ScriptedPrompts, MissingAnswerInsideAGuardedHandlerStillShows)
{
    ScriptedPrompts p;
    ScopedPrompts use(p);
    bool continued = false;
    // The flag is set on both paths after the question, so it stays false only if message() did
    // not return at all.
    guarded([&] {
        if (prompts().message(MessageKind::Confirmation, "Onay", "Devam?", Buttons::YesNo) == Answer::Yes)
            continued = true;
        continued = true;
    });
    EXPECT_FALSE(continued);
    ASSERT_EQ(p.problems().size(), 1);
    // The guard shows the script error through the same service. That works with an empty queue,
    // because showing an exception needs no answer.
    ASSERT_EQ(p.exceptions().size(), 1);
    EXPECT_TRUE(p.exceptions()[0].contains("Devam?"));
}

TEST(Prompts, WithoutWindowsEveryQuestionCountsAsCancelled)
{
    // Nothing installed and no default (a program or test without windows): nothing waits.
    PromptService *const previous = setDefaultPrompts(nullptr);
    // Cancelling picks a button that the box really has: No for Yes/No, Cancel where it is
    // offered, and Ok when it is the only one.
    EXPECT_EQ(prompts().message(MessageKind::Confirmation, "Onay", "Silinsin mi?", Buttons::YesNo), Answer::No);
    EXPECT_EQ(prompts().message(MessageKind::Confirmation, "Onay", "Kaydedilsin mi?", Buttons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(prompts().message(MessageKind::Information, "Bilgi", "Bitti", Buttons::Ok), Answer::Ok);
    EXPECT_EQ(prompts().enterPassword("Giriş", "Şifre"), std::nullopt);
    // The suggested "101" is not taken as an answer; a cancelled entry has no value.
    EXPECT_EQ(prompts().enterText("Oda", "Oda numarası", "101"), std::nullopt);
    EXPECT_EQ(prompts().openFile("Aç", "Text|*.txt"), std::nullopt);
    EXPECT_EQ(prompts().chooseItems("Seç", {"a", "b"}, {true, false}), std::nullopt);
    EXPECT_NO_THROW(prompts().showException("Hata"));
    // A default service answers while none is installed.
    ScriptedPrompts fallback;
    fallback.answer(Answer::Yes);
    setDefaultPrompts(&fallback);
    EXPECT_EQ(prompts().message(MessageKind::Confirmation, "Onay", "Silinsin mi?", Buttons::YesNo), Answer::Yes);
    // fallback is a local object, so the default must stop pointing at it before the test returns.
    setDefaultPrompts(previous);
}

TEST(ScriptedPrompts, ScopedInstallRestoresThePrevious)
{
    // Keeps the address of whatever is in force, so the test need not assume which service that
    // is.
    PromptService *const before = &prompts();
    ScriptedPrompts a, b;
    {
        ScopedPrompts useA(a);
        {
            ScopedPrompts useB(b);
            EXPECT_EQ(&prompts(), &b);
        }
        EXPECT_EQ(&prompts(), &a);
    }
    EXPECT_EQ(&prompts(), before);
}

TEST(QtFileFilter, DelphiFiltersBecomeQtFilters)
{
    struct Case {
        const char *in, *out;
    };
    // The input is made of label|patterns pairs. Semicolons between patterns become blanks, pairs
    // are joined with ";;", and *.* becomes *, which also matches names without a dot. A label
    // that already ends in its own patterns does not get them twice, while "Belge (UTF-8)" does
    // get them, because its brackets hold something else.
    const Case cases[] = {
        {"", ""},
        {"Text|*.txt", "Text (*.txt)"},
        {"XML Data (*.xml)|*.xml", "XML Data (*.xml)"},
        {"Excel Çalışma Kitabı (*.xls)|*.xls", "Excel Çalışma Kitabı (*.xls)"},
        {"Rapor Dosyaları|*.*", "Rapor Dosyaları (*)"},
        {"*.rpr|*.rpr", "*.rpr (*.rpr)"},
        {"Resimler|*.jpg;*.bmp|Tümü|*.*", "Resimler (*.jpg *.bmp);;Tümü (*)"},
        {"Belge (UTF-8)|*.txt", "Belge (UTF-8) (*.txt)"},
        {"Images (*.png *.jpg);;All (*)", "Images (*.png *.jpg);;All (*)"}, // already Qt's form
    };
    for (const Case &c : cases)
        EXPECT_EQ(str(qtFileFilter(QString::fromUtf8(c.in))), c.out) << c.in;
}
