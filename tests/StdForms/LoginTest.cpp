#include "StdFormsFixture.h"
#include "core/TDDSet.h"
#include "core/Globals.h"
#include "core/Params.h"
#include "StdForms/DatabaseSelect.h"
#include "StdForms/Login.h"
#include "StdForms/FrameworkPrompts.h"
#include "StdForms/Passwords.h"
#include "core/Connections.h"
#include "core/LanguageTables.h"
#include "core/Params.h"
#include "core/SchemaData.h"
#include "platform/ui/Guard.h"

#include <QMessageBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QPixmap>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::ModalScript;
using tov::test::StdFormsTest;
using tov::ui::Answer;

namespace {

// The login's own texts follow the session's language (not the computer's).
QString pick(const char *turkish, const char *english) { return QString::fromUtf8(SessionIsTurkish() ? turkish : english); }

class LoginTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        SetApplicationTerminator([this] { ++terminated; });
        LoginSucceeded = false;
        LastLoginUser.clear();
        sdm().DB.exec(QStringLiteral("DELETE FROM [USER]"));
    }
    void TearDown() override
    {
        SetApplicationTerminator({});
        LoginSucceeded = false;
        LastLoginUser.clear();
        StdFormsTest::TearDown();
    }
    TFLogin *showLogin()
    {
        auto *f = TFormML::Create<TFLogin>();
        f->show();
        return f;
    }
    void login(TFLogin *f, const QString &code, const QString &password, const QString &language = {})
    {
        f->EUserKodu->setText(code);
        f->ESifre->setText(password);
        if (!language.isEmpty())
            f->SetLanguageValue(language);
        f->ESifre->setFocus();
        f->BtnOk->click();
    }
    void group(const QString &code, int level, int onburo = 1)
    {
        sdm().DB.exec(QStringLiteral("INSERT INTO [USER] (KODU,ADI,YGRUBU,YETKISI,YETKISIOTEL,ONBURO) VALUES (?,?,1,?,?,?)"),
                      {code, code, level, level + 1, onburo});
    }
    void user(const QString &code, const QVariant &password, const QVariant &group, int level = 2, const QVariant &scrambled = 0)
    {
        sdm().DB.exec(QStringLiteral("INSERT INTO [USER] (KODU,ADI,SIFRESI,SIFRESIFRELI,GRUBU,YETKISI,YGRUBU,SKODU,MUHONAY) "
                                     "VALUES (?,?,?,?,?,?,0,'1,2',3)"),
                      {code, code + QStringLiteral(" Adı"), password, scrambled, group, level});
    }
    QString stored(const QString &code)
    {
        return sdm().DB.scalar(QStringLiteral("SELECT SIFRESI FROM [USER] WHERE KODU=?"), {code}).toString();
    }
    // The forced change: types the new password twice and confirms.
    ModalScript::Reaction changePassword(const QString &password)
    {
        return [password](QWidget *w) {
            auto *d = qobject_cast<TFSifreD *>(w);
            ASSERT_TRUE(d);
            d->EYSifre->setText(password);
            d->EYSifre2->setText(password);
            d->BtnPost->click();
        };
    }
    // Values a login sets; a failed login leaves them as they were.
    void presetSession()
    {
        LanguageCode = QStringLiteral("xx");
        RprFolder = QStringLiteral("ONCEKI");
        CurrentBranchId = QStringLiteral("77");
        UserBranchCodes = QStringLiteral("ONCEKI");
    }
    void expectSessionUntouched()
    {
        EXPECT_FALSE(LoginSucceeded);
        EXPECT_EQ(UserLevel, 0);
        EXPECT_TRUE(sdm().User.isEmpty());
        EXPECT_EQ(LanguageCode, QStringLiteral("xx"));
        EXPECT_EQ(RprFolder, QStringLiteral("ONCEKI"));
        EXPECT_EQ(CurrentBranchId, QStringLiteral("77"));
        EXPECT_EQ(UserBranchCodes, QStringLiteral("ONCEKI"));
    }
    int terminated = 0;
};

TEST_P(LoginTest, EmptyUserTableGetsGenelAndSWhoMustSetAPasswordFirst)
{
    script_.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Yes).answer(Answer::Ok);
    modal_.then(changePassword(QStringLiteral("GİZLİ1")));
    TFLogin *f = showLogin();
    login(f, QStringLiteral("S"), QString());
    EXPECT_EQ(script_.log().at(0).text, pick("İlk Kullanıcı Kodu S Olarak Eklenmiştir !", "As the first User Code \"S\" Added!"));
    EXPECT_EQ(modal_.seen, QStringList{QStringLiteral("FSifreD")});
    ASSERT_TRUE(LoginSucceeded) << script_.exceptions().join(u'\n').toStdString();
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();

    auto genel = sdm().DB.query(QStringLiteral("SELECT YGRUBU,YETKISI,SUBEID,ONBURO,VITADESK FROM [USER] WHERE KODU='GENEL'"));
    ASSERT_TRUE(genel.next());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(genel.value(i).toInt(), i == 1 ? 7 : 1) << i;
    EXPECT_TRUE(IsPasswordHash(stored(QStringLiteral("S"))));
    EXPECT_TRUE(StoredPasswordMatches(stored(QStringLiteral("S")), false, QStringLiteral("GİZLİ1")));
    EXPECT_EQ(sdm().User, QStringLiteral("S"));
    EXPECT_EQ(sdm().UserG, QStringLiteral("GENEL"));
    EXPECT_EQ(sdm().UserName, QStringLiteral("Supervisor"));
    EXPECT_EQ(sdm().UserSifre, stored(QStringLiteral("S")));
    EXPECT_EQ(UserLevel, 7);
    EXPECT_EQ(LastLoginUser, QStringLiteral("S"));
    EXPECT_EQ(terminated, 0);

    // Next time the new password lets S in at once; the empty one no longer does.
    script_.answer(Answer::Ok);
    TFLogin *again = showLogin();
    EXPECT_EQ(again->EUserKodu->text(), QStringLiteral("S"));
    login(again, QStringLiteral("S"), QString());
    EXPECT_FALSE(LoginSucceeded);
    EXPECT_EQ(script_.log().last().text, pick("Kullanıcı Şifresi Hatalı !", "Wrong User Password !"));
    login(again, QStringLiteral("S"), QStringLiteral("GİZLİ1"));
    EXPECT_TRUE(LoginSucceeded);
    EXPECT_EQ(modal_.seen.size(), 1);
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM [USER]")).toInt(), 2);
}

TEST_P(LoginTest, CancellingTheForcedChangeEndsTheLoginWithNothingSet)
{
    group(QStringLiteral("GENEL"), 7);
    user(QStringLiteral("S"), QVariant(), QStringLiteral("GENEL"));
    presetSession();
    script_.answer(Answer::Ok).answer(Answer::Ok);
    modal_.then(ModalScript::close(mrCancel));
    TFLogin *f = showLogin();
    login(f, QStringLiteral("S"), QString());
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Şifre değiştirilmeden giriş yapılamaz."));
    expectSessionUntouched();
    EXPECT_TRUE(stored(QStringLiteral("S")).isEmpty());
    EXPECT_TRUE(f->isVisible());
}

TEST_P(LoginTest, AnEmptyNewPasswordIsRefused)
{
    group(QStringLiteral("GENEL"), 7);
    user(QStringLiteral("S"), QString(), QStringLiteral("GENEL"));
    script_.answer(Answer::Ok).answer(Answer::Ok);
    modal_.then([](QWidget *w) {
        auto *d = qobject_cast<TFSifreD *>(w);
        d->BtnPost->click(); // both new boxes empty
        EXPECT_TRUE(d->isVisible());
        d->done(mrCancel);
    });
    TFLogin *f = showLogin();
    login(f, QStringLiteral("S"), QString());
    EXPECT_EQ(script_.exceptions(), QStringList{QStringLiteral("Yeni şifre boş olamaz! Lütfen bir şifre giriniz.")});
    EXPECT_FALSE(LoginSucceeded);
    EXPECT_TRUE(stored(QStringLiteral("S")).isEmpty());
}

TEST_P(LoginTest, TextsFollowTheSessionsLanguageOnAComputerSetUpInEnglish)
{
    user(QStringLiteral("AHMET"), QStringLiteral("123"), QString());
    const QLocale computer;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_FALSE(IsTurkishSystem());
    struct Case {
        bool turkishSession;
        const char *caption, *message, *yes;
    } cases[] = {
        {true, "Kodu", "Kullanıcı Şifresi Hatalı !", "Evet"},
        {false, "User", "Wrong User Password !", "Yes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        if (c.turkishSession)
            turkish();
        else
            english();
        // Qt's own buttons too.
        EXPECT_TRUE(InstallQtTranslations()) << "Qt's translations are not installed (qt6-translations-l10n)";
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QString::fromUtf8(c.yes))) << box.button(QMessageBox::Yes)->text().toStdString();
        TFLogin *f = showLogin();
        EXPECT_EQ(f->lblKodu->text(), QString::fromUtf8(c.caption));
        script_.answer(Answer::Ok);
        login(f, QStringLiteral("AHMET"), QStringLiteral("124"));
        EXPECT_EQ(script_.log().last().text, QString::fromUtf8(c.message));
    }
    // Turkish as the language list names it ("TR") is a Turkish session.
    english();
    TFLogin *f = showLogin();
    f->SetLanguageValue(QStringLiteral("-"));
    LanguageCode = QStringLiteral("TR");
    f->DBLLangPropertiesChange();
    EXPECT_EQ(LanguageCode, QStringLiteral("tr"));
    EXPECT_FALSE(ForeignLanguage);
    turkish();
    InstallQtTranslations();
    QLocale::setDefault(computer);
}

TEST_P(LoginTest, RefusedLoginsShowTheirMessageAndSetNothing)
{
    group(QStringLiteral("MUTFAK"), 3);
    user(QStringLiteral("AHMET"), QStringLiteral("123"), QStringLiteral("MUTFAK"));
    user(QStringLiteral("PASİF"), QStringLiteral("123"), QStringLiteral("MUTFAK"));
    sdm().DB.exec(QStringLiteral("UPDATE [USER] SET PASIF=1 WHERE KODU=?"), {QStringLiteral("PASİF")});
    struct Case {
        const char *code, *password;
        const char *turkish, *english;
    } cases[] = {
        {"MEHMET", "123", "Kullanıcı Kodu Hatalı !", "Wrong User Code !"},
        {"MUTFAK", "", "Kullanıcı Kodu Hatalı !", "Wrong User Code !"}, // a group row is no user
        {"PASİF", "123", "Kullanıcının Sisteme Girişi Kapatılmış", "Kullanıcının Sisteme Girişi Kapatılmış"},
        {"AHMET", "124", "Kullanıcı Şifresi Hatalı !", "Wrong User Password !"},
        {"AHMET", "", "Kullanıcı Şifresi Hatalı !", "Wrong User Password !"},
        {"O'NEIL", "123", "Kullanıcı Kodu Hatalı !", "Wrong User Code !"},
    };
    TFLogin *f = showLogin();
    for (const Case &c : cases) {
        presetSession();
        script_.answer(Answer::Ok);
        login(f, QString::fromUtf8(c.code), QString::fromUtf8(c.password));
        EXPECT_EQ(script_.log().last().text, pick(c.turkish, c.english)) << c.code;
        EXPECT_EQ(script_.log().last().messageKind, tov::ui::MessageKind::Error) << c.code;
        expectSessionUntouched();
    }
    EXPECT_TRUE(script_.problems().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("AHMET")), QStringLiteral("123")); // nothing upgraded on a failure

    script_.answer(Answer::Ok);
    f->EUserKodu->clear();
    f->BtnOk->click();
    EXPECT_EQ(script_.exceptions(), QStringList{QStringLiteral("Kullanıcı Kodunu Giriniz")});
}

TEST_P(LoginTest, OlderPasswordFormsLogInAndAreUpgradedUnlessTheyMustStay)
{
    group(QStringLiteral("MUTFAK"), 3);
    user(QStringLiteral("DUZ"), QStringLiteral("ABC"), QStringLiteral("MUTFAK"), 2, 0);
    user(QStringLiteral("KARISIK"), ScramblePassword(QStringLiteral("XYZ")), QStringLiteral("MUTFAK"), 2, 1);
    user(QStringLiteral("ESKI"), QStringLiteral("QWE"), QStringLiteral("MUTFAK"), 2, 0);
    struct Case {
        const char *code, *password;
        bool legacy;
    } cases[] = {{"DUZ", "ABC", false}, {"KARISIK", "XYZ", false}, {"ESKI", "QWE", true}};
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.code), password = QString::fromLatin1(c.password);
        tov::core::SetParam(QStringLiteral("Login"), QStringLiteral("Sifreler Eski Bicimde Yazilsin"), c.legacy ? QStringLiteral("1") : QStringLiteral("0"));
        const QString before = stored(code);
        login(showLogin(), code, password);
        ASSERT_TRUE(LoginSucceeded) << c.code;
        if (c.legacy) {
            EXPECT_EQ(stored(code), before) << c.code;
        } else {
            EXPECT_TRUE(IsPasswordHash(stored(code))) << c.code;
            EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT SIFRESIFRELI FROM [USER] WHERE KODU=?"), {code}).toInt(), 0);
        }
        EXPECT_EQ(sdm().UserSifre, stored(code)) << c.code;
        // And the stored form still lets the user in, with the same password only.
        LoginSucceeded = false;
        script_.answer(Answer::Ok);
        TFLogin *again = showLogin();
        login(again, code, before);
        if (before != password)
            EXPECT_FALSE(LoginSucceeded) << c.code; // the scrambled text itself is no password
        login(again, code, password);
        EXPECT_TRUE(LoginSucceeded) << c.code;
        script_ = tov::ui::ScriptedPrompts();
    }
    EXPECT_TRUE(modal_.seen.isEmpty());
}

TEST_P(LoginTest, ATemporaryPasswordForcesTheChangeOnlyWhenOneIsSet)
{
    group(QStringLiteral("MUTFAK"), 3);
    user(QStringLiteral("AYSE"), QStringLiteral("482"), QStringLiteral("MUTFAK"));
    login(showLogin(), QStringLiteral("AYSE"), QStringLiteral("482"));
    EXPECT_TRUE(LoginSucceeded);
    EXPECT_TRUE(modal_.seen.isEmpty());

    tov::core::SetParam(QStringLiteral("Login"), QStringLiteral("Gecici Sifre"), QStringLiteral("482"));
    script_.answer(Answer::Ok).answer(Answer::Yes).answer(Answer::Ok);
    modal_.then(changePassword(QStringLiteral("YENİ")));
    login(showLogin(), QStringLiteral("AYSE"), QStringLiteral("482"));
    EXPECT_EQ(script_.log().at(0).text, QStringLiteral("Geçiçi olarak verilmiş şifreyi değiştirmek zorundasınız."));
    EXPECT_TRUE(LoginSucceeded);
    EXPECT_TRUE(StoredPasswordMatches(stored(QStringLiteral("AYSE")), false, QStringLiteral("YENİ")));
}

TEST_P(LoginTest, RightsOwnerLevelAndModuleEntry)
{
    group(QStringLiteral("MUTFAK"), 3, 1);
    group(QStringLiteral("HAVUZ"), 4, 0);
    user(QStringLiteral("ALİ"), QStringLiteral("1"), QStringLiteral("MUTFAK"), 9);
    user(QStringLiteral("VELİ"), QStringLiteral("1"), QStringLiteral("HAVUZ"), 9);
    user(QStringLiteral("TEK"), QStringLiteral("1"), QVariant(), 5);
    user(QStringLiteral("YOK"), QStringLiteral("1"), QStringLiteral("SILINMIS"), 5);
    sdm().DB.exec(QStringLiteral("UPDATE [USER] SET ONBURO=1 WHERE KODU='TEK'"));
    struct Case {
        const char *code;
        bool entryCheck, moduleLevels;
        int level; // -1: refused
        const char *group;
    } cases[] = {
        {"ALİ", false, false, 3, "MUTFAK"},  // the group's level, not the user's own
        {"ALİ", false, true, 4, "MUTFAK"},   // the group's level for the front office
        {"TEK", false, false, 5, "TEK"},     // no group: his own row
        {"YOK", false, false, 0, "SILINMIS"}, // a group with no row: level 0
        {"VELİ", false, false, 4, "HAVUZ"},  // entry check off
        {"VELİ", true, false, -1, ""},       // the group may not enter this program
        {"YOK", true, false, -1, ""},
        {"ALİ", true, false, 3, "MUTFAK"},
    };
    for (const Case &c : cases) {
        tov::core::SetParam(QStringLiteral("Yetkilendirme"), QStringLiteral("Modul Bazinda Giris Sinirlamasi Devrede"),
                            c.entryCheck ? QStringLiteral("1") : QStringLiteral("0"));
        tov::core::SetParam(QStringLiteral("Yetkilendirme"), QStringLiteral("Modul Bazinda Yetki Seviyeleri Devrede"),
                            c.moduleLevels ? QStringLiteral("1") : QStringLiteral("0"));
        presetSession();
        const qsizetype shown = script_.exceptions().size();
        login(showLogin(), QString::fromUtf8(c.code), QStringLiteral("1"));
        if (c.level < 0) {
            EXPECT_EQ(script_.exceptions().size(), shown + 1) << c.code;
            EXPECT_EQ(script_.exceptions().last(), QStringLiteral("Bu Programa Giriş İzniniz Yok!.")) << c.code;
            expectSessionUntouched();
        } else {
            EXPECT_TRUE(LoginSucceeded) << c.code;
            EXPECT_EQ(UserLevel, c.level) << c.code;
            EXPECT_EQ(sdm().UserG, QString::fromUtf8(c.group)) << c.code;
            EXPECT_EQ(UserBranchCodes, QStringLiteral("1,2"));
            EXPECT_EQ(sdm().UserMuhOnay, 3);
        }
        LoginSucceeded = false;
    }
}

TEST_P(LoginTest, LanguageChoiceAndReportFolders)
{
    group(QStringLiteral("MUTFAK"), 3);
    user(QStringLiteral("JOHN"), QStringLiteral("1"), QStringLiteral("MUTFAK"));
    sdm().DB.exec(QStringLiteral("UPDATE [USER] SET DIL='EN' WHERE KODU='JOHN'"));
    PrepareLanguageTables(); // as the start-up does
    TFLogin *f = showLogin();
    EXPECT_EQ(f->DBLLang->count(), 10);
    f->EUserKodu->setText(QStringLiteral("JOHN"));
    f->EUserKoduExit();
    EXPECT_EQ(f->LanguageValue(), QStringLiteral("EN"));
    login(f, QStringLiteral("JOHN"), QStringLiteral("1"));
    ASSERT_TRUE(LoginSucceeded);
    EXPECT_EQ(LanguageCode, QStringLiteral("EN"));
    EXPECT_TRUE(ForeignLanguage);
    EXPECT_EQ(sdm().DB.eUserLang, QStringLiteral("EN"));
    EXPECT_EQ(RprFolder, QStringLiteral("RPR_en"));
    EXPECT_EQ(Fr3Folder, QStringLiteral("FR3_en"));
    EXPECT_EQ(FrfFolder, QStringLiteral("FRF_en"));
    EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("RPR_en"))).exists());

    LoginSucceeded = false;
    login(showLogin(), QStringLiteral("JOHN"), QStringLiteral("1"), QStringLiteral("TR"));
    EXPECT_EQ(LanguageCode, QStringLiteral("tr"));
    EXPECT_FALSE(ForeignLanguage);
    EXPECT_EQ(RprFolder, QStringLiteral("RPR"));

    // The installation's default language wins over the choice.
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Varsayilan Program Dili"), QStringLiteral("EN"));
    LoginSucceeded = false;
    login(showLogin(), QStringLiteral("JOHN"), QStringLiteral("1"), QStringLiteral("TR"));
    EXPECT_EQ(LanguageCode, QStringLiteral("EN"));
    EXPECT_TRUE(ForeignLanguage);
    EXPECT_EQ(RprFolder, QStringLiteral("RPR_en"));
}

TEST_P(LoginTest, DefaultBranchFoundOrClearedWhenMissing)
{
    group(QStringLiteral("MUTFAK"), 3);
    user(QStringLiteral("AHMET"), QStringLiteral("1"), QStringLiteral("MUTFAK"));
    sdm().DB.exec(QStringLiteral("INSERT INTO SUBELER (SUBEKODU) VALUES ('MERKEZ')"));
    const int id = sdm().DB.scalar(QStringLiteral("SELECT MAX(SUBEID) FROM SUBELER")).toInt();
    sdm().DB.exec(QStringLiteral("UPDATE [USER] SET SUBEID=? WHERE KODU='AHMET'"), {id});
    login(showLogin(), QStringLiteral("AHMET"), QStringLiteral("1"));
    ASSERT_TRUE(LoginSucceeded);
    EXPECT_EQ(CurrentBranchId, QString::number(id));
    EXPECT_EQ(CurrentBranchCode, QStringLiteral("MERKEZ"));
    EXPECT_EQ(sdm().DB.eSUBEID, QString::number(id));
    EXPECT_EQ(BranchCondition, QStringLiteral("1=1"));

    sdm().DB.exec(QStringLiteral("UPDATE [USER] SET SUBEID=? WHERE KODU='AHMET'"), {id + 50});
    LoginSucceeded = false;
    login(showLogin(), QStringLiteral("AHMET"), QStringLiteral("1"));
    ASSERT_TRUE(LoginSucceeded);
    EXPECT_TRUE(CurrentBranchId.isEmpty());
    EXPECT_TRUE(CurrentBranchCode.isEmpty());
    EXPECT_TRUE(sdm().DB.scalar(QStringLiteral("SELECT SUBEID FROM [USER] WHERE KODU='AHMET'")).isNull());
}

// A login puts the user on the main connection: changed rows get a history row under the user
// and the user's id as stamp; the switch "Log"/"Database LogTut Aktif" = "0" leaves both off.
TEST_P(LoginTest, TheLoggedInUserIsRecordedInHistoryRowsAndStamps)
{
    tov::db::TableSpec notes{QStringLiteral("NOTKAYIT"),
                             {{QStringLiteral("NOTID"), tov::db::FieldType::Integer},
                              {QStringLiteral("ADI"), tov::db::FieldType::Text, 30},
                              {QStringLiteral("ADD_USERID"), tov::db::FieldType::Integer},
                              {QStringLiteral("ADD_DATE"), tov::db::FieldType::DateTime},
                              {QStringLiteral("EDIT_USERID"), tov::db::FieldType::Integer},
                              {QStringLiteral("EDIT_DATE"), tov::db::FieldType::DateTime}},
                             QStringLiteral("NOTID"),
                             tov::db::KeyKind::Integer};
    sdm().DB.dialect().createTable(notes);
    group(QStringLiteral("MUTFAK"), 3);
    user(QStringLiteral("AHMET"), QStringLiteral("1"), QStringLiteral("MUTFAK"));
    user(QStringLiteral("MEHMET"), QStringLiteral("2"), QStringLiteral("MUTFAK"));
    const int ahmet = sdm().DB.scalar(QStringLiteral("SELECT USERID FROM [USER] WHERE KODU='AHMET'")).toInt();
    const int mehmet = sdm().DB.scalar(QStringLiteral("SELECT USERID FROM [USER] WHERE KODU='MEHMET'")).toInt();
    ASSERT_NE(ahmet, mehmet);
    auto logRows = [this] { return sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")).toInt(); };
    auto addAndChange = [this](const QString &name) {
        tov::core::TDDSet d;
        d.eTableName = QStringLiteral("NOTKAYIT");
        d.eOrder = QStringLiteral("NOTID");
        d.open();
        d.insert();
        d.fieldByName(QStringLiteral("ADI")).setValue(name);
        d.post();
        d.edit();
        d.fieldByName(QStringLiteral("ADI")).setValue(name + QStringLiteral(" 2"));
        d.post();
        return d.fieldByName(QStringLiteral("NOTID")).asInteger();
    };

    login(showLogin(), QStringLiteral("AHMET"), QStringLiteral("1"));
    ASSERT_TRUE(LoginSucceeded);
    EXPECT_EQ(sdm().DB.eUserCode, QStringLiteral("AHMET (") + LocalHostName + u')');
    EXPECT_EQ(sdm().DB.eUserID, ahmet);
    const int before = logRows();
    const int first = addAndChange(QStringLiteral("Çay"));
    EXPECT_EQ(logRows(), before + 1) << "the edit has its history row";
    auto q = sdm().DB.query(QStringLiteral("SELECT [USER], ISLEM, [TABLE] FROM LOG ORDER BY LOGID DESC"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), (QStringLiteral("AHMET (") + LocalHostName + u')').left(15));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("YENILE"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("NOTKAYIT"));
    q = sdm().DB.query(QStringLiteral("SELECT ADD_USERID, EDIT_USERID FROM NOTKAYIT WHERE NOTID=?"), {first});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), ahmet);
    EXPECT_EQ(q.value(1).toInt(), ahmet);

    // The next user's changes carry his own id.
    LoginSucceeded = false;
    login(showLogin(), QStringLiteral("MEHMET"), QStringLiteral("2"));
    ASSERT_TRUE(LoginSucceeded);
    const int second = addAndChange(QStringLiteral("Su"));
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT ADD_USERID FROM NOTKAYIT WHERE NOTID=?"), {second}).toInt(), mehmet);

    // Switched off: the connection keeps no user, so nothing is recorded.
    sdm().DB.eUserCode.clear();
    sdm().DB.eUserID = 0;
    tov::core::SetParam(QStringLiteral("Log"), QStringLiteral("Database LogTut Aktif"), QStringLiteral("0"));
    LoginSucceeded = false;
    login(showLogin(), QStringLiteral("AHMET"), QStringLiteral("1"));
    ASSERT_TRUE(LoginSucceeded);
    EXPECT_TRUE(sdm().DB.eUserCode.isEmpty());
    EXPECT_EQ(sdm().DB.eUserID, 0);
    const int quiet = logRows();
    const int third = addAndChange(QStringLiteral("Kahve"));
    EXPECT_EQ(logRows(), quiet);
    EXPECT_TRUE(sdm().DB.scalar(QStringLiteral("SELECT ADD_USERID FROM NOTKAYIT WHERE NOTID=?"), {third}).isNull());
}

// The dialog's first show brings an older user table up to the program's columns, and nobody is
// logged in while it is up.
TEST_P(LoginTest, ShowingTheDialogAddsMissingUserColumnsAndClearsTheSession)
{
    tov::db::Dialect &d = sdm().DB.dialect();
    sdm().DB.execNative(QStringLiteral("ALTER TABLE ") + d.quoteIdentifier(QStringLiteral("USER")) + QStringLiteral(" DROP COLUMN ") +
                        d.quoteIdentifier(QStringLiteral("GOREVI")));
    ASSERT_FALSE(d.columnExists(QStringLiteral("USER"), QStringLiteral("GOREVI")));
    sdm().User = QStringLiteral("ONCEKI");
    sdm().UserG = QStringLiteral("GRUP");
    sdm().UserName = QStringLiteral("Önceki Kullanıcı");
    TFLogin *f = showLogin();
    EXPECT_TRUE(d.columnExists(QStringLiteral("USER"), QStringLiteral("GOREVI")));
    EXPECT_FALSE(sdm().tUser.isActive()) << "the user table is not kept open";
    EXPECT_TRUE(sdm().User.isEmpty());
    EXPECT_TRUE(sdm().UserG.isEmpty());
    EXPECT_TRUE(sdm().UserName.isEmpty());
    EXPECT_FALSE(LoginSucceeded);
    f->close();
}

TEST_P(LoginTest, FocusCancelAndClosing)
{
    group(QStringLiteral("MUTFAK"), 3);
    user(QStringLiteral("AHMET"), QStringLiteral("1"), QStringLiteral("MUTFAK"));
    TFLogin *f = showLogin();
    // OK in the user box only moves on to the password.
    f->EUserKodu->setText(QStringLiteral("AHMET"));
    f->ESifre->setText(QStringLiteral("1"));
    f->EUserKodu->setFocus();
    f->BtnOk->click();
    EXPECT_FALSE(LoginSucceeded);
    EXPECT_EQ(f->focusWidget(), f->ESifre);
    // Typing turns letters to upper case.
    f->EUserKodu->clear();
    for (QChar c : QStringLiteral("ahmet")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - u'a'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(f->EUserKodu, &press);
    }
    EXPECT_EQ(f->EUserKodu->text(), QStringLiteral("AHMET"));

    script_.answer(Answer::No);
    f->btnCancel->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(terminated, 0);
    script_.answer(Answer::Yes);
    f->btnCancel->click();
    EXPECT_GE(terminated, 1);
    EXPECT_FALSE(f->isVisible());
}

TEST_P(LoginTest, PrepareLanguageTablesFillsOnlyAnEmptyList)
{
    sdm().DBSetup.exec(QStringLiteral("DELETE FROM LANGCODE"));
    PrepareLanguageTables();
    auto q = sdm().DBSetup.query(QStringLiteral("SELECT LANGCODE,LANGNAME FROM LANGCODE ORDER BY LANGNAME"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + u'=' + q.value(1).toString();
    EXPECT_EQ(rows, QStringList({"AR=ARABIC", "DE=DEUTSCH", "NL=DUTCH", "EN=ENGLISH", "FR=FRENCH", "IT=ITALIAN", "FA=PERSIAN",
                                 "RU=RUSSIAN", "TH=THAI", "TR=TURKCE"}));
    sdm().DBSetup.exec(QStringLiteral("DELETE FROM LANGCODE WHERE LANGCODE<>'TR'"));
    PrepareLanguageTables();
    EXPECT_EQ(sdm().DBSetup.scalar(QStringLiteral("SELECT COUNT(*) FROM LANGCODE")).toInt(), 1);

    sdm().DBSetup.exec(QStringLiteral("DROP TABLE LANGCODE"));
    script_.answer(Answer::Ok);
    EXPECT_THROW(PrepareLanguageTables(), tov::ui::SilentAbort);
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Tablo bulunamadı önce genel bakımı çalıştırınız."));
}

// The company login and the database switch move the main connection to a second database
// file; one engine shows it.
class CompanyLoginTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        if (GetParam() != tov::db::Engine::SQLite)
            GTEST_SKIP() << "the second database is an SQLite file";
        group(QStringLiteral("MUTFAK"), 3);
        user(QStringLiteral("AHMET"), QStringLiteral("1"), QStringLiteral("MUTFAK"));
        // A company database beside the first, with the same setup database attached.
        otherCs = QStringLiteral("Engine=SQLite;Data Source=") + home_.filePath(QStringLiteral("OTEL2.db")) + QStringLiteral(";Attach=") +
                  sdm().DB.connectionString().value(QStringLiteral("Attach"));
        tov::db::Connection other;
        other.open(otherCs);
        EnsureStandardTables(other);
        other.exec(QStringLiteral("INSERT INTO [USER] (KODU,ADI,YGRUBU,YETKISI) VALUES ('KAT',  'Kat',1,6)"));
        other.exec(QStringLiteral("INSERT INTO [USER] (KODU,ADI,SIFRESI,GRUBU,YGRUBU) VALUES ('AHMET','Ahmet 2','2','KAT',0)"));
        other.close();
        sdm().DBSetup.exec(QStringLiteral("DELETE FROM SIRKETLER"));
        sdm().DBSetup.exec(QStringLiteral("INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS) VALUES ('Otel 2',?)"), {otherCs});
        sdm().DBSetup.exec(QStringLiteral("INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS) VALUES ('Bu Otel','')"));
    }
    void TearDown() override
    {
        OverrideConnectionString.clear();
        LoginTest::TearDown();
    }
    TFLogin2 *showLogin2()
    {
        auto *f = TFormML::Create<TFLogin2>();
        f->show();
        return f;
    }
    void choose(TFLogin2 *f, const QString &company) { f->DBLSIRKET->setCurrentIndex(f->DBLSIRKET->findText(company)); }
    QString otherCs;
};

TEST_P(CompanyLoginTest, TheChosenCompanysDatabaseIsTheOneLoggedInto)
{
    TFLogin2 *f = showLogin2();
    EXPECT_EQ(f->DBLSIRKET->count(), 2);
    ASSERT_TRUE(f->DBLSIRKET->isVisible());
    choose(f, QStringLiteral("Otel 2"));
    script_.answer(Answer::Ok);
    login(f, QStringLiteral("AHMET"), QStringLiteral("1")); // the first database's password
    EXPECT_FALSE(LoginSucceeded);
    login(f, QStringLiteral("AHMET"), QStringLiteral("2"));
    ASSERT_TRUE(LoginSucceeded);
    EXPECT_EQ(sdm().UserName, QStringLiteral("Ahmet 2"));
    EXPECT_EQ(UserLevel, 6);
    EXPECT_EQ(sdm().DB.connectionStringText(), otherCs);
}

TEST_P(CompanyLoginTest, ACompanyWithoutConnectionOrAHiddenListLogsIntoTheCurrentDatabase)
{
    TFLogin2 *f = showLogin2();
    choose(f, QStringLiteral("Bu Otel"));
    login(f, QStringLiteral("AHMET"), QStringLiteral("1"));
    ASSERT_TRUE(LoginSucceeded);
    EXPECT_EQ(sdm().UserName, QStringLiteral("AHMET Adı"));

    SetComputerParam(QStringLiteral("LOGIN"), QStringLiteral("LOGINDE SIRKET SECIMI AKTIF"), QStringLiteral("0"));
    LoginSucceeded = false;
    TFLogin2 *hidden = showLogin2();
    EXPECT_FALSE(hidden->DBLSIRKET->isVisible());
    EXPECT_FALSE(hidden->lblSIRKET->isVisible());
    choose(hidden, QStringLiteral("Otel 2"));
    login(hidden, QStringLiteral("AHMET"), QStringLiteral("1"));
    EXPECT_TRUE(LoginSucceeded);
    EXPECT_TRUE(OverrideConnectionString.isEmpty());
}

TEST_P(CompanyLoginTest, ADatabaseSwitchKeepsOnlyTheSameUserRow)
{
    login(showLogin(), QStringLiteral("AHMET"), QStringLiteral("1"));
    ASSERT_TRUE(LoginSucceeded);
    const QString hash = sdm().UserSifre;
    ASSERT_TRUE(IsPasswordHash(hash));
    // The same database again: the same row, the user stays with his group's level.
    EXPECT_TRUE(RecheckUserAfterDatabaseSwitch());
    EXPECT_EQ(UserLevel, 3);
    EXPECT_EQ(sdm().UserG, QStringLiteral("MUTFAK"));

    // A database where the row has another password, or none: the user must log in again.
    for (const QVariant &there : {QVariant(QStringLiteral("2")), QVariant()}) {
        sdm().User = QStringLiteral("AHMET");
        sdm().UserSifre = hash;
        UserLevel = 3;
        tov::db::Connection other;
        other.open(otherCs);
        other.exec(QStringLiteral("UPDATE [USER] SET SIFRESI=? WHERE KODU='AHMET'"), {there});
        other.close();
        OverrideConnectionString = otherCs;
        sdm().DB.close();
        sdm().DB.setConnectionStringText(QString());
        sdm().DB.ensureOpen();
        EXPECT_FALSE(RecheckUserAfterDatabaseSwitch());
        EXPECT_TRUE(sdm().User.isEmpty());
        EXPECT_TRUE(sdm().UserSifre.isEmpty());
        EXPECT_EQ(UserLevel, 0);
    }
}

TOV_ENGINE_TEST_SUITE(CompanyLoginTest);

// The database dialog.
class DatabaseSelectTest : public LoginTest {
protected:
    TFDYSec *showDialog()
    {
        auto *d = TFormML::Create<TFDYSec>();
        d->RunsModal = true;
        d->show();
        return d;
    }
    QString settingsText()
    {
        QFile f(home_.filePath(QStringLiteral("Database.Ini")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_P(DatabaseSelectTest, AChosenFileIsTriedThenWrittenAndTheUserLogsInThere)
{
    if (GetParam() != tov::db::Engine::SQLite)
        GTEST_SKIP() << "database files are the embedded engine's";
    group(QStringLiteral("MUTFAK"), 3);
    user(QStringLiteral("AHMET"), QStringLiteral("1"), QStringLiteral("MUTFAK"));
    login(showLogin(), QStringLiteral("AHMET"), QStringLiteral("1"));
    ASSERT_TRUE(LoginSucceeded);
    {
        tov::db::Connection other;
        other.open(QStringLiteral("Engine=SQLite;Data Source=") + home_.filePath(QStringLiteral("DB/OTEL2.db")) + QStringLiteral(";Attach=") +
                   sdm().DB.connectionString().value(QStringLiteral("Attach")));
        EnsureStandardTables(other);
    }
    TFDYSec *d = showDialog();
    EXPECT_EQ(d->PC->currentIndex(), 0);
    ASSERT_EQ(d->FLB->findItems(QStringLiteral("OTEL2"), Qt::MatchFixedString).size(), 1);
    d->FLB->setCurrentItem(d->FLB->findItems(QStringLiteral("OTEL2"), Qt::MatchFixedString).first());

    // Not confirmed: nothing written.
    const QString before = settingsText();
    script_.answer(Answer::No);
    d->BtnPost->click();
    EXPECT_EQ(settingsText(), before);

    // Confirmed: the file is the database now; AHMET has no row there, so the login comes.
    script_.answer(Answer::Yes);
    modal_.then(ModalScript::close(mrCancel));
    d->BtnPost->click();
    EXPECT_EQ(readSetting("SQL Server Params", "Database Name"), QStringLiteral("OTEL2"));
    EXPECT_EQ(readSetting("Database", "Engine"), QStringLiteral("SQLite"));
    EXPECT_TRUE(sdm().DB.connectionStringText().contains(QStringLiteral("OTEL2.db")));
    EXPECT_EQ(modal_.seen, QStringList{QStringLiteral("FLogin2")});
    EXPECT_TRUE(sdm().User.isEmpty());
    EXPECT_EQ(UserLevel, 0);
    EXPECT_GE(terminated, 1); // the login was left without success
}

TEST_P(DatabaseSelectTest, ServerListAndRefusals)
{
    TFDYSec *d = showDialog();
    d->PC->setCurrentIndex(1);
    d->cbEngine->setCurrentIndex(0);
    if (GetParam() == tov::db::Engine::PostgreSQL) {
        // The settings' server answers: its databases are listed, the configured one chosen.
        const auto cs = tov::db::ConnectionString::parse(scratch_->connectionString());
        EXPECT_EQ(d->PC->currentIndex(), 1);
        ASSERT_FALSE(d->dbg->findItems(cs.database(), Qt::MatchFixedString).isEmpty());
        EXPECT_EQ(d->dbg->currentItem()->text(), cs.database());
        // Creating one under a name the server has, in any case, is refused.
        d->EDBName->setText(cs.database().toUpper());
        script_.answer(Answer::Ok);
        d->YSKur->click();
        EXPECT_EQ(script_.log().last().text, QStringLiteral("Please Enter A Different Database Name"));
        EXPECT_TRUE(d->EDBName->text().isEmpty());
    }
    // A server that does not answer: the message, no list, and Select refuses.
    const QString before = settingsText();
    d->ESQLServerName->setText(QStringLiteral("127.0.0.1,1"));
    d->ESQLServerUser->setText(QStringLiteral("x;Database=postgres"));
    script_.answer(Answer::Ok);
    d->RServer->click();
    EXPECT_EQ(d->dbg->count(), 0);
    script_.answer(Answer::Ok);
    d->BtnPost->click();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Önce Databaseleri Seçiniz"));
    d->ESQLServerName->clear();
    script_.answer(Answer::Ok);
    d->RServer->click();
    EXPECT_EQ(script_.log().last().text, pick("Lütfen SQL Server Adını veya IP Adresini Giriniz", "Please Enter Server Name or IP Address"));
    EXPECT_EQ(settingsText(), before);
    // Typed values cannot add keys to the connection string.
    const auto typed = tov::db::ConnectionString::parse(d->ConnectionStringFor(QStringLiteral("a;b")));
    EXPECT_EQ(typed.user(), QStringLiteral("x;Database=postgres"));
    EXPECT_EQ(typed.database(), QStringLiteral("a;b"));
    // Reading a stored password back needs the system password.
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Sistem Şifresi"), QStringLiteral("SYS"));
    script_.enter(QStringLiteral("YANLIS")).answer(Answer::Ok);
    d->lblYeniDBAdiClick();
    script_.enter(QStringLiteral("SYS")).enter(ScramblePassword(QStringLiteral("GIZLI"))).answer(Answer::Ok);
    d->lblYeniDBAdiClick();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("GIZLI"));
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();

    if (GetParam() == tov::db::Engine::SQLite) {
        const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
        QDir().mkpath(folder);
        ASSERT_TRUE(d->grab().save(folder + QStringLiteral("/database.png"), "PNG"));
    }
}

TEST_P(DatabaseSelectTest, CreatingADatabaseFileSwitchesToItForThisRun)
{
    if (GetParam() != tov::db::Engine::SQLite)
        GTEST_SKIP() << "database files are the embedded engine's";
    TFDYSec *d = showDialog();
    d->EDBName->setText(QStringLiteral("TOVARIN")); // the main file there is
    script_.answer(Answer::Ok);
    d->YSKur->click();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Please Enter A Different Database Name"));
    d->EDBName->setText(QStringLiteral("YENIOTEL"));
    script_.answer(Answer::No); // not the database of every start
    d->YSKur->click();
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(home_.filePath(QStringLiteral("DB/YENIOTEL.db"))));
    EXPECT_TRUE(sdm().DB.connectionStringText().contains(QStringLiteral("YENIOTEL.db")));
    EXPECT_TRUE(sdm().DatabaseGenelBakimYapilmali);
    EXPECT_EQ(sdm().DBSetup.scalar(QStringLiteral("SELECT COUNT(*) FROM LANGCODE")).toInt(), 10);
    EXPECT_TRUE(modal_.seen.isEmpty()); // nobody was logged in
    EXPECT_NE(readSetting("SQL Server Params", "Database Name"), QStringLiteral("YENIOTEL"));
}

TEST_P(DatabaseSelectTest, SettingsThatNameNoDatabaseBringTheDialogAtConnect)
{
    if (GetParam() != tov::db::Engine::SQLite)
        GTEST_SKIP() << "database files are the embedded engine's";
    InstallDatabaseSelection();
    {
        tov::db::Connection other;
        other.open(QStringLiteral("Engine=SQLite;Data Source=") + home_.filePath(QStringLiteral("DB/OTEL3.db")));
    }
    auto unusable = [&] {
        sdm().DB.close();
        sdm().DB.setConnectionStringText(QString());
        writeSettings({{"Database", "Engine", QStringLiteral("PostgreSQL")}, {"SQL Server Params", "Server Name", QString()}});
    };
    // Cancelled: nothing written, the connection stays closed with an error.
    unusable();
    const QString before = readSetting("Database", "Engine");
    modal_.then(ModalScript::close(mrCancel));
    EXPECT_ANY_THROW(sdm().DB.ensureOpen());
    EXPECT_FALSE(sdm().DB.isOpen());
    EXPECT_EQ(readSetting("Database", "Engine"), before);
    // A file chosen: written, and the connection opens on it.
    unusable();
    modal_.then([this](QWidget *w) {
        auto *d = qobject_cast<TFDYSec *>(w);
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->gbCreateNewDatabase->isEnabled());
        d->PC->setCurrentIndex(0);
        d->FLB->setCurrentItem(d->FLB->findItems(QStringLiteral("OTEL3"), Qt::MatchFixedString).value(0));
        script_.answer(Answer::Yes);
        d->BtnPost->click();
    });
    sdm().DB.ensureOpen();
    EXPECT_TRUE(sdm().DB.isOpen());
    EXPECT_TRUE(sdm().DB.connectionStringText().contains(QStringLiteral("OTEL3.db")));
    EXPECT_EQ(readSetting("Database", "Engine"), QStringLiteral("SQLite"));
    EXPECT_EQ(readSetting("SQL Server Params", "Database Name"), QStringLiteral("OTEL3"));
    EXPECT_EQ(modal_.seen, QStringList({QStringLiteral("FDYSec"), QStringLiteral("FDYSec")}));
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
    SetDatabaseSelectionHandler({});
}

TOV_ENGINE_TEST_SUITE(DatabaseSelectTest);

// A picture of the dialog for a look by eye, beside the build's programs.
TEST_P(LoginTest, Screenshot)
{
    if (GetParam() != tov::db::Engine::SQLite)
        GTEST_SKIP() << "one picture is enough";
    PrepareLanguageTables();
    TFLogin *f = showLogin();
    f->EUserKodu->setText(QStringLiteral("RESEPSİYON"));
    f->ESifre->setText(QStringLiteral("ŞİFRE"));
    f->SetLanguageValue(QStringLiteral("TR"));
    QCoreApplication::processEvents();
    const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
    QDir().mkpath(folder);
    const QPixmap shot = f->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 150);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/login.png"), "PNG"));
}

TOV_ENGINE_TEST_SUITE(LoginTest);

} // namespace
