/*
 * Drives the password dialogs and the functions behind them against a real table, checking both
 * what a dialog shows and what ends up in the USER row. The tests start from one user, AHMET, with
 * a readable stored password; a change goes through showChange and type, and stored and
 * scrambledFlag then read the row back. Replies to message boxes are queued in script_ before the
 * click that raises them. The last test installs FrameworkPrompts and queues handlers for the real
 * dialogs in modal_ instead.
 */
#include "StdFormsFixture.h"
#include "StdForms/Passwords.h"
#include "StdForms/FrameworkPrompts.h"
#include "StdForms/SmallDialogs.h"
#include "StdForms/ConfirmMsgForm.h"
#include <QGroupBox>
#include <QLabel>
#include "core/Connections.h"
#include "core/Params.h"
#include "support/FailingConnection.h"

#include <QLineEdit>
#include <QPushButton>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::StdFormsTest;
using tov::ui::Answer;

namespace {

class PasswordTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        // AHMET is then the sole user, which is what makes MEHMET an unknown code in the refusal
        // cases.
        sdm().DB.exec(QStringLiteral("DELETE FROM [USER]"));
        // The flag is 0 for this plain text and stays 0 for a hash later on; the scrambled form
        // sets it to 1. Plain text and hash therefore have to be told apart by the value itself.
        sdm().DB.exec(QStringLiteral("INSERT INTO [USER] (KODU,ADI,SIFRESI,SIFRESIFRELI,YGRUBU) VALUES ('AHMET','Ahmet','ESKİ',0,0)"));
        // The change dialog is expected to propose this session user in its user field.
        sdm().User = QStringLiteral("AHMET");
    }
    // Returns with the dialog still open: show() does not wait for the user as exec() would, so
    // the test can fill the fields itself.
    TFSifreD *showChange()
    {
        auto *d = TFormML::Create<TFSifreD>();
        d->Modal = true;
        d->show();
        return d;
    }
    // Sets all four fields on each call, so nothing carries over from an earlier attempt, and
    // posts. click() runs the connected handler before it returns, so the outcome can be checked
    // on the next line. The texts are UTF-8 because of the Turkish letters.
    void type(TFSifreD *d, const char *user, const char *old, const char *fresh, const char *again)
    {
        d->EUser->setText(QString::fromUtf8(user));
        d->EESifre->setText(QString::fromUtf8(old));
        d->EYSifre->setText(QString::fromUtf8(fresh));
        d->EYSifre2->setText(QString::fromUtf8(again));
        d->BtnPost->click();
    }
    // Reads the table rather than the session's copy, so it shows what was really written.
    QString stored() { return sdm().DB.scalar(QStringLiteral("SELECT SIFRESI FROM [USER] WHERE KODU='AHMET'")).toString(); }
    int scrambledFlag() { return sdm().DB.scalar(QStringLiteral("SELECT SIFRESIFRELI FROM [USER] WHERE KODU='AHMET'")).toInt(); }
};

TEST_P(PasswordTest, ChangeIsRefusedWithItsReasonAndLeavesThePasswordAsItWas)
{
    // Each row fails one check and passes those before it. YENİ and YENI differ in the dotted
    // capital alone, as do ESKİ and ESKI, so the comparison must keep these letters apart. In the
    // second row both new passwords are empty and thus equal, which leaves emptiness as the
    // reason.
    struct Case {
        const char *user, *old, *fresh, *again, *message;
    } cases[] = {
        {"AHMET", "ESKİ", "YENİ", "YENI", "Girdiğiniz yeni şifre ile tekrar girilen yeni şifre uyuşmamaktadır! Lütfen düzeltiniz."},
        {"AHMET", "ESKİ", "", "", "Yeni şifre boş olamaz! Lütfen bir şifre giriniz."},
        {"MEHMET", "ESKİ", "YENİ", "YENİ", "Kullanıcı kodu geçersiz!"},
        {"AHMET", "ESKI", "YENİ", "YENİ", "Eski şifreniz hatalı!"},
    };
    // One dialog serves all attempts: a refusal must leave it open and usable.
    TFSifreD *d = showChange();
    EXPECT_EQ(d->EUser->text(), QStringLiteral("AHMET"));
    for (const Case &c : cases) {
        type(d, c.user, c.old, c.fresh, c.again);
        // Stops here if nothing was raised, since last() on an empty list is undefined.
        ASSERT_FALSE(script_.exceptions().isEmpty());
        EXPECT_EQ(script_.exceptions().last(), QString::fromUtf8(c.message));
        EXPECT_TRUE(d->isVisible());
    }
    // One exception for each of the four cases, so no refusal is reported twice.
    EXPECT_EQ(script_.exceptions().size(), 4);
    // No to the confirmation keeps the dialog and the password.
    script_.answer(Answer::No);
    type(d, "AHMET", "ESKİ", "YENİ", "YENİ");
    EXPECT_TRUE(d->isVisible());
    // The row was not reset in between, so this also proves that the four refusals wrote nothing.
    EXPECT_EQ(stored(), QStringLiteral("ESKİ"));
    EXPECT_FALSE(d->Changed);
    // An empty user code only puts the focus there.
    type(d, "", "ESKİ", "YENİ", "YENİ");
    // focusWidget() gives the dialog's own focus child, so the check does not need the window to
    // be active.
    EXPECT_EQ(d->focusWidget(), d->EUser);
    EXPECT_TRUE(script_.problems().isEmpty());
}

TEST_P(PasswordTest, ChangeWritesTheHashOrWithTheOlderSettingTheScrambledForm)
{
    // With this setting on, a successful change is also expected to leave the monthly marker
    // checked further down.
    tov::core::SetParam(QStringLiteral("Login"), QStringLiteral("Aylik Sifre Degistirmek Zorunlu"), QStringLiteral("1"));
    // Yes goes to the confirmation and Ok to the success message, in the order in which they
    // appear.
    script_.answer(Answer::Yes).answer(Answer::Ok);
    TFSifreD *d = showChange();
    type(d, "AHMET", "ESKİ", "YENİ", "YENİ");
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(d->Changed);
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Şifreniz başarı ile değiştirildi."));
    EXPECT_TRUE(IsPasswordHash(stored()));
    // The flag is passed as false because a hash is not a scrambled password; the new password
    // must match and the old one must not.
    EXPECT_TRUE(StoredPasswordMatches(stored(), false, QStringLiteral("YENİ")));
    EXPECT_FALSE(StoredPasswordMatches(stored(), false, QStringLiteral("ESKİ")));
    EXPECT_EQ(scrambledFlag(), 0);
    EXPECT_EQ(sdm().UserSifre, stored()); // the session's copy follows
    // The key contains a month number and the user code, so the marker belongs to AHMET and month
    // 03 alone.
    EXPECT_EQ(tov::core::GetParam(QStringLiteral("Login"), QStringLiteral("03. Ayda AHMET Sifresi Degisti"), QStringLiteral("0")), QStringLiteral("1"));

    // The old password is now checked against the hash; the older form is written on request.
    tov::core::SetParam(QStringLiteral("Login"), QStringLiteral("Sifreler Eski Bicimde Yazilsin"), QStringLiteral("1"));
    // The first change used up its two answers, so the second needs its own pair.
    script_.answer(Answer::Yes).answer(Answer::Ok);
    TFSifreD *again = showChange();
    type(again, "AHMET", "YENİ", "ÜÇÜNCÜ", "ÜÇÜNCÜ");
    EXPECT_TRUE(again->Changed);
    EXPECT_EQ(scrambledFlag(), 1);
    // The scrambled form can be turned back into the typed text, which a hash does not allow. The
    // flag must go with it: 1 in the row, true in the match below.
    EXPECT_EQ(UnscramblePassword(stored()), QStringLiteral("ÜÇÜNCÜ"));
    EXPECT_TRUE(StoredPasswordMatches(stored(), true, QStringLiteral("ÜÇÜNCÜ")));
}

// An older database whose password column is as narrow as the plain passwords were: the column
// is widened before the hash is written, so the user logs in with the new password; a column
// that cannot be widened refuses before anything is written.
TEST_P(PasswordTest, ANarrowPasswordColumnIsWidenedBeforeTheHashIsWritten)
{
    auto &db = sdm().DB;
    // The table is rebuilt with a SIFRESI column of 10 characters: enough for ESKİ with its 4, too
    // narrow for a hash.
    db.dialect().dropTable(QStringLiteral("USER"));
    db.dialect().createTable(tov::db::TableSpec{QStringLiteral("USER"),
                                                {{QStringLiteral("KODU"), tov::db::FieldType::Text, 20},
                                                 {QStringLiteral("ADI"), tov::db::FieldType::Text, 100},
                                                 {QStringLiteral("SIFRESI"), tov::db::FieldType::Text, 10},
                                                 {QStringLiteral("SIFRESIFRELI"), tov::db::FieldType::Boolean},
                                                 {QStringLiteral("YGRUBU"), tov::db::FieldType::Integer}},
                                                QStringLiteral("KODU"),
                                                tov::db::KeyKind::Text});
    db.exec(QStringLiteral("INSERT INTO [USER] (KODU,ADI,SIFRESI,SIFRESIFRELI,YGRUBU) VALUES ('AHMET','Ahmet','ESKİ',0,0)"));
    // Asks the schema anew on each call, so it sees a widening made in between. Without a SIFRESI
    // column it gives -1, which fails both width checks below.
    auto width = [&] {
        for (const auto &c : db.dialect().columns(QStringLiteral("USER")))
            if (c.name == u"SIFRESI")
                return c.size;
        return -1;
    };
    {
        tov::test::FailingConnection standIn(db);
        // Engines widen a column differently: with ALTER, or in SQLite by editing the schema under
        // writable_schema. Both are set to fail, so the test holds whichever route the engine
        // takes.
        standIn.failStatement(1, tov::test::FailingConnection::lost(), QStringLiteral("ALTER"));
        standIn.failStatement(1, tov::test::FailingConnection::lost(), QStringLiteral("writable_schema"));
        try {
            SaveUserPassword(QStringLiteral("AHMET"), QStringLiteral("YENİ"));
            // Reached if the save returns normally, which would mean the refusal did not happen.
            ADD_FAILURE() << "written";
        } catch (const std::exception &e) {
            // Just the start of the message is compared, as the rest can depend on the cause.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Şifre kaydedilemedi"))) << e.what();
        }
    }
    EXPECT_EQ(stored(), QStringLiteral("ESKİ"));
    EXPECT_EQ(width(), 10);

    // The save returns the text it stored, so the width can be compared with the real length of
    // the hash instead of a number written here.
    const QString hash = SaveUserPassword(QStringLiteral("AHMET"), QStringLiteral("YENİ"));
    EXPECT_GE(width(), hash.size());
    // Equality with the full hash shows that the column did not cut it short.
    EXPECT_EQ(stored(), hash);
    EXPECT_TRUE(StoredPasswordMatches(stored(), false, QStringLiteral("YENİ")));
}

TEST_P(PasswordTest, PasswordPromptAndRevealingAStoredPassword)
{
    auto *prompt = TFormML::Create<TFSifreGir>();
    prompt->Modal = true;
    prompt->show();
    prompt->ESifre->setText(QStringLiteral("gizli"));
    prompt->BtnPost->click();
    EXPECT_TRUE(prompt->SifreGirildi);
    EXPECT_EQ(prompt->Sifre, QStringLiteral("gizli")); // letters as typed
    EXPECT_EQ(prompt->result(), int(mrOk));
    // The same prompt is shown again on purpose: cancelling must clear the flag and the text left
    // by the accepted entry.
    prompt->show();
    prompt->BtnVazgec->click();
    EXPECT_FALSE(prompt->SifreGirildi);
    EXPECT_TRUE(prompt->Sifre.isEmpty());
    EXPECT_EQ(prompt->result(), int(mrCancel));
    prompt->release();

    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Sistem Şifresi"), QStringLiteral("SYS"));
    const QString scrambled = ScramblePassword(QStringLiteral("KASA"));
    // The first call takes the wrong password and the Ok for its message; the second call takes
    // SYS.
    script_.enter(QStringLiteral("YANLIS")).answer(Answer::Ok).enter(QStringLiteral("SYS"));
    // A wrong system password gives no value at all, not an empty password.
    EXPECT_FALSE(RevealStoredPassword(scrambled, true));
    EXPECT_EQ(RevealStoredPassword(scrambled, true), QStringLiteral("KASA"));
    // A hash cannot be read back; nothing is asked.
    const qsizetype asked = script_.log().size();
    EXPECT_FALSE(RevealStoredPassword(HashUserPassword(QStringLiteral("KASA")), false));
    EXPECT_EQ(script_.log().size(), asked);
}

// The program's own prompts: the system and named passwords in "Şifre Giriş", the one-line
// question in its own dialog, each with Turkish buttons.
TEST_P(PasswordTest, SessionPasswordsAndQuestionsUseTheProgramsDialogs)
{
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Sistem Şifresi"), QStringLiteral("SYS"));
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Manuel Kart Sifresi"), QStringLiteral("1234"));
    FrameworkPrompts framework;
    // Declared after framework, so it is destroyed first and never outlives the prompts it refers
    // to.
    tov::ui::ScopedPrompts use(framework);

    // Captions are copied while the dialog is open, to be compared after the blocking call has
    // returned.
    struct Seen {
        QString title, strip, post, cancel;
    } seen;
    // Builds a handler that runs later, when the dialog appears, so the arguments are captured by
    // value and only seen by reference. The handler must return void, because a failing ASSERT
    // leaves it with a plain return.
    auto typePassword = [&seen](const QString &typed, bool confirm, const QString &screenshot = {}) {
        return [&seen, typed, confirm, screenshot](QWidget *w) {
            auto *d = qobject_cast<TFSifreGir *>(w);
            ASSERT_NE(d, nullptr) << w->metaObject()->className();
            seen = {d->windowTitle(), d->Panel2->title(), d->BtnPost->text(), d->BtnVazgec->text()};
            EXPECT_EQ(d->ESifre->echoMode(), QLineEdit::Password);
            d->ESifre->setText(typed);
            if (!screenshot.isEmpty())
                EXPECT_TRUE(tov::test::saveScreenshot(d, screenshot));
            (confirm ? d->BtnPost : d->BtnVazgec)->click();
        };
    };
    // Expects the refusal box and closes it, since the asking call waits until the box is gone.
    auto refusal = [](QWidget *w) {
        auto *box = qobject_cast<TFConfirmMsgForm *>(w);
        ASSERT_NE(box, nullptr) << w->metaObject()->className();
        EXPECT_EQ(box->lblmsg->text(), QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !"));
        box->done(mrOk);
    };

    // Handlers are queued before the question is asked: the call blocks until its dialog is
    // closed.
    modal_.then(typePassword(QStringLiteral("SYS"), true, QStringLiteral("system-password.png")));
    EXPECT_TRUE(tov::core::AskSystemPassword());
    EXPECT_EQ(seen.title, QStringLiteral("Please Enter System Password"));
    EXPECT_EQ(seen.strip, QStringLiteral("Please Enter System Password"));
    EXPECT_EQ(seen.post, QStringLiteral("&Tamam"));
    EXPECT_EQ(seen.cancel, QStringLiteral("&Vazgeç"));

    modal_.then(typePassword(QStringLiteral("sys"), true)).then(refusal);
    EXPECT_FALSE(tov::core::AskSystemPassword()) << "compared exactly";
    // The password is right this time, so the refusal can come from nothing but the cancel button.
    modal_.then(typePassword(QStringLiteral("SYS"), false)).then(refusal);
    EXPECT_FALSE(tov::core::AskSystemPassword()) << "cancelled";

    // The parameter's name does double duty: it selects the stored password and, followed by
    // "Giriniz", forms the title.
    modal_.then(typePassword(QStringLiteral("1234"), true));
    EXPECT_TRUE(tov::core::AskPassword(QStringLiteral("Manuel Kart Sifresi")));
    EXPECT_EQ(seen.title, QStringLiteral("Manuel Kart Sifresi Giriniz"));
    // 12345 begins with the valid 1234; a matching start must not be enough.
    modal_.then(typePassword(QStringLiteral("12345"), true)).then(refusal);
    EXPECT_FALSE(tov::core::AskPassword(QStringLiteral("Manuel Kart Sifresi")));

    QString question;
    modal_.then([&question](QWidget *w) {
        auto *d = qobject_cast<TFBilgiSor *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        question = d->GBBaslik->title();
        d->EBilgi->setText(QStringLiteral("Çamlık Otel"));
        d->BtnPost->click();
    });
    EXPECT_EQ(tov::core::AskText(QStringLiteral("Şirket Adını Giriniz ")), QStringLiteral("Çamlık Otel"));
    EXPECT_EQ(question, QStringLiteral("Şirket Adını Giriniz "));
    modal_.then([](QWidget *w) {
        auto *d = qobject_cast<TFBilgiSor *>(w);
        ASSERT_NE(d, nullptr);
        // Text is typed before cancelling, to show that it is dropped and not returned.
        d->EBilgi->setText(QStringLiteral("yazıldı"));
        d->BtnVazgec->click();
    });
    EXPECT_EQ(tov::core::AskText(QStringLiteral("Soru")), QString()) << "cancelled: empty";
    // Together these show that no dialog came up without a handler and that no queued handler was
    // left waiting.
    EXPECT_EQ(modal_.unexpected, 0);
    EXPECT_EQ(modal_.pending(), 0);
}

TOV_ENGINE_TEST_SUITE(PasswordTest);

} // namespace
