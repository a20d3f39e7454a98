#include "CoreFixture.h"
#include "core/Connections.h"
#include "core/Params.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include "platform/ui/Guard.h"

using namespace tov::core;
using tov::test::CoreTest;

namespace {

class StartupTest : public CoreTest {};

TEST_P(StartupTest, FirstStartFillsConfigWithEveryKeyAndItsDefault)
{
    sdm().DataModuleCreate();
    if (GetParam() == tov::db::Engine::SQLite) {
        EXPECT_TRUE(QFile::exists(home_.filePath(QStringLiteral("DB/TOVARIN.db"))));
        EXPECT_TRUE(QFile::exists(home_.filePath(QStringLiteral("DB/RAZEZOVURI.db"))));
        EXPECT_EQ(readSetting("Database", "Engine"), QStringLiteral("SQLite"));
        EXPECT_EQ(readSetting("SQL Server Params", "Database Name"), QStringLiteral("TOVARIN"));
    }
    struct Expect {
        const char *section, *key, *value;
    } expected[] = {
        {"Excel", "Excelde Background Renkleri Kullan", "1"},
        {"PC1-Printer", "Listeden Çıktı Türü (0:EkranI 1:EkranII 2:Excel 3:Dosya 5:XML 9:Yazici)", "0"},
        {"Gorunum", "Std Formda Yazi Koyu ", "0"},
        {"TL", "TL Kodu", "TL"},
        {"Sistem", "Parametreleri Hafızada Tut", "1"},
        {"DataSet", "Listelerde Std Kayit Sayisi", "1000"},
        {"Sistem", "MDI Sistem Std Olarak Aktif", "1"},
        {"Sistem", "UZUNSQL logu icin alt limit (3 sn.)", "3"},
        {"EFatura", "EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)", "0"},
        {"Sistem", "Semsi Takvim Aktif", "0"},
    };
    tov::db::Connection &db = sdm().DB;
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.key);
        tov::db::Query q = db.query(QStringLiteral("SELECT VALUESTR FROM CONFIG WHERE PROGNAME='HOTEL' AND SECTIONSTR=? AND KEYNAME=?"),
                                    {QString::fromUtf8(e.section), QString::fromUtf8(e.key)});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(e.value));
        EXPECT_FALSE(q.next()) << "key inserted twice";
    }
    EXPECT_EQ(CurrentHotelName, QStringLiteral("RIVOVIDUV"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT UNVAN FROM OTEL")).toString(), QStringLiteral("PIRVO DEMO HOTEL"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ADI FROM DOVIZ WHERE KODU='TL'")).toString(), QStringLiteral("TURK LIRASI"));
    // Night-audit date on by default: an empty PTARIH gets today, and the change is in the history.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TARIH FROM PTARIH")).toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DEGISIKLIK FROM LOG WHERE ISLEM='SETPROGDATE'")).toString(),
              QStringLiteral("2024-03-05 ONBURO"));
    EXPECT_EQ(ListRecordLimit, QStringLiteral("1000"));
    EXPECT_TRUE(MdiMode);
    EXPECT_TRUE(ParamCacheOn);
    EXPECT_EQ(LanguageCode, QStringLiteral("tr"));
    EXPECT_FALSE(ForeignLanguage);
    EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("RPR"))).exists());
    EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("MNU"))).exists());
    EXPECT_EQ(UserMenuFile, home_.path() + QStringLiteral("/MNU/PC1.MNU"));
    EXPECT_EQ(script_.log().size(), 0) << "no message on a clean first start";
}

TEST_P(StartupTest, SecondStartReadsWhatTheFirstWrote)
{
    sdm().DataModuleCreate();
    const int rows = sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIG")).toInt();
    sdm().DB.exec(QStringLiteral("UPDATE CONFIG SET VALUESTR='250' WHERE KEYNAME='Listelerde Std Kayit Sayisi'"));
    sdm().DB.exec(QStringLiteral("UPDATE OTEL SET OTEL='GRAND ŞİLE'"));
    restart();
    sdm().DataModuleCreate();
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIG")).toInt(), rows);
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM OTEL")).toInt(), 1);
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM DOVIZ")).toInt(), 1);
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM PTARIH")).toInt(), 1);
    EXPECT_EQ(ListRecordLimit, QStringLiteral("250"));
    EXPECT_EQ(CurrentHotelName, QStringLiteral("GRAND ŞİLE"));
}

TEST_P(StartupTest, SkinFollowsTheStoredValueOrTheDay)
{
    tov::test::RecordedScreens screens;
    auto stored = [this] {
        return sdm().DB.scalar(QStringLiteral("SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='Gorunum' AND KEYNAME=' Tema'")).toString();
    };

    // A first start keeps the skin in use and stores it as the value.
    sdm().DataModuleCreate();
    EXPECT_EQ(sdm().SkinName, QStringLiteral("Blue"));
    EXPECT_EQ(stored(), QStringLiteral("Blue"));
    EXPECT_EQ(screens.skins, QStringList{QStringLiteral("Blue")});

    // A stored empty value picks the skin by the day: 5 March 2024 is day 45356 since
    // 30 December 1899; 45356 mod 5 = 1.
    tov::core::SetParam(QStringLiteral("Gorunum"), QStringLiteral(" Tema"), QString());
    GorunumuAyarla();
    EXPECT_EQ(sdm().SkinName, QStringLiteral("Lilian"));

    // A user's own skin; the installation's default for users without one.
    sdm().User = QStringLiteral("AHMET");
    tov::core::SetParam(QStringLiteral("Gorunum"), QStringLiteral("Varsayilan Tema"), QStringLiteral("Caramel"));
    GorunumuAyarla();
    EXPECT_EQ(sdm().SkinName, QStringLiteral("Caramel"));
    tov::core::SetParam(QStringLiteral("Gorunum"), QStringLiteral("AHMET Tema"), QStringLiteral("Native"));
    GorunumuAyarla();
    EXPECT_EQ(sdm().SkinName, QStringLiteral("Native"));
    EXPECT_EQ(screens.skins, (QStringList{QStringLiteral("Blue"), QStringLiteral("Lilian"), QStringLiteral("Caramel"), QStringLiteral("Native")}));
    sdm().User.clear();
}

TOV_ENGINE_TEST_SUITE(StartupTest);

} // namespace

namespace {

class CompanyDatabaseTest : public CoreTest {};

TEST_P(CompanyDatabaseTest, ANewCompanyDatabaseGetsItsTablesAndIsListed)
{
    sdm().DataModuleCreate();
    const QString name = QStringLiteral("sirket_%1").arg(QCoreApplication::applicationPid());
    // The file names a database already: the new one is not made the default without asking.
    script_.answer(tov::ui::Answer::No);
    tov::core::SetStatusText(QString(), 1);
    ASSERT_TRUE(sdm().DMDatabaseYarat(name));
    // The session line names the new company database.
    EXPECT_TRUE(tov::core::StatusText(1).contains(name)) << tov::core::StatusText(1).toStdString();
    EXPECT_EQ(readSetting("SQL Server Params", "Database Name") == name, false);
    EXPECT_TRUE(SelectedCompanyDb.isEmpty());
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM RAZEZOVURI..SIRKETLER WHERE SIRKETADI=?"), {name}).toInt(), 1);

    // The new database has the standard tables.
    SelectedCompanyDb = name;
    sdm().DB.close();
    EXPECT_TRUE(sdm().DB.dialect().tableExists(QStringLiteral("CONFIG")));
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIG")).toInt(), 0);
    sdm().DB.close();
    SelectedCompanyDb.clear();

    // A second creation under the same name stops and changes nothing.
    script_.answer(tov::ui::Answer::Ok);
    bool finished = false;
    tov::ui::guarded([&] { finished = sdm().DMDatabaseYarat(name); });
    EXPECT_FALSE(finished);
    EXPECT_EQ(script_.log().back().text, QStringLiteral("Bu veritabanı zaten mevcut!"));
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM RAZEZOVURI..SIRKETLER WHERE SIRKETADI=?"), {name}).toInt(), 1);
    if (GetParam() == tov::db::Engine::PostgreSQL) {
        sdm().DB.close();
        sdm().ADOdb.close();
        tov::db::Connection admin;
        admin.open(qEnvironmentVariable("TOVARIN_TEST_PG"));
        admin.execNative(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    }
}

TEST_P(CompanyDatabaseTest, AnEmptyNameAskedForAndLeftEmptyDoesNothing)
{
    sdm().DataModuleCreate();
    script_.enter(QStringLiteral("   "));
    EXPECT_FALSE(sdm().DMDatabaseYarat(QString()));
    EXPECT_EQ(script_.log().back().text, QStringLiteral("Şirket Adını Giriniz "));
}

TOV_ENGINE_TEST_SUITE(CompanyDatabaseTest);

} // namespace

namespace {

TEST(StartupFailures, AnUnreachableServerIsAClearErrorAndTheSettingsStay)
{
    QTemporaryDir home;
    tov::text::setProgramFolderForTesting(home.path());
    {
        tov::text::IniFile ini(home.filePath(QStringLiteral("Database.Ini")));
        ini.writeString(QStringLiteral("Database"), QStringLiteral("Engine"), QStringLiteral("PostgreSQL"));
        ini.writeString(QStringLiteral("SQL Server Params"), QStringLiteral("Server Name"), QStringLiteral("127.0.0.1,1"));
        ini.writeString(QStringLiteral("SQL Server Params"), QStringLiteral("Login Name"), QStringLiteral("otel"));
        ini.writeString(QStringLiteral("SQL Server Params"), QStringLiteral("Database Name"), QStringLiteral("OTEL"));
        ini.writeString(QStringLiteral("SQL Server Params"), QStringLiteral("Pswd Encrypted"), ScramblePassword(QStringLiteral("Gizli1")));
        ini.save();
    }
    ConfigProgName = QStringLiteral("HOTEL");
    ModuleNo = 1;
    tov::ui::ScriptedPrompts script;
    tov::ui::ScopedPrompts prompts(script);
    TFSDM sdm;
    try {
        sdm.DataModuleCreate();
        FAIL() << "started without a server";
    } catch (const tov::db::DbError &e) {
        EXPECT_EQ(e.kind(), tov::db::ErrorKind::LostConnection);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Veritabanına bağlanılamadı")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("Gizli1")));
    }
    EXPECT_TRUE(script.log().isEmpty()) << "one error for the caller, no message per setting";
    tov::text::IniFile ini(home.filePath(QStringLiteral("Database.Ini")));
    ini.load();
    EXPECT_EQ(ini.readString(QStringLiteral("SQL Server Params"), QStringLiteral("Server Name")), QStringLiteral("127.0.0.1,1"));
    EXPECT_EQ(ini.readString(QStringLiteral("SQL Server Params"), QStringLiteral("Database Name")), QStringLiteral("OTEL"));
    EXPECT_EQ(UnscramblePassword(ini.readString(QStringLiteral("SQL Server Params"), QStringLiteral("Pswd Encrypted"))), QStringLiteral("Gizli1"));
    tov::text::setProgramFolderForTesting({});
}

} // namespace
