#include "platform/db/Connection.h"
#include "platform/db/ErrorTexts.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace tov::db;
using tov::test::EngineTest;

namespace {

class ErrorTextsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TableSpec rooms;
        rooms.name = QStringLiteral("ODALAR");
        rooms.keyColumn = QStringLiteral("ODAID");
        rooms.keyKind = KeyKind::Identity;
        rooms.columns = {
            {QStringLiteral("ODAID"), FieldType::Integer},
            {QStringLiteral("ODANO"), FieldType::Text, 10, 0, 0, false},
            {QStringLiteral("TIPI"), FieldType::Text, 20},
        };
        db().dialect().createTable(rooms);
        db().execNative(engine() == Engine::PostgreSQL
                            ? QStringLiteral("CREATE TABLE anahtarlog (id integer PRIMARY KEY, odaid integer REFERENCES odalar(odaid))")
                            : QStringLiteral("CREATE TABLE ANAHTARLOG (ID INT PRIMARY KEY, ODAID INT REFERENCES ODALAR(ODAID))"));
        db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO, TIPI) VALUES ('101', 'DBL')"));
        db().exec(QStringLiteral("INSERT INTO ANAHTARLOG (ID, ODAID) VALUES (1, 1)"));
    }
};

// What the user reads of a failing statement on each engine: its kind and a Turkish text naming
// the object as the statement wrote it; the engine's own words stay with the error.
TEST_P(ErrorTextsTest, EngineErrorsReadInTurkishNamingTheObject)
{
    const bool pg = engine() == Engine::PostgreSQL;
    struct Case {
        const char *sql;
        ErrorKind kind;
        const char *sqliteText; // null: SQLite runs the statement
        const char *postgresText;
    } cases[] = {
        {"SELECT YOKSUTUN FROM ODALAR", ErrorKind::MissingObject, "Geçersiz sütun adı 'YOKSUTUN'.", "Geçersiz sütun adı 'YOKSUTUN'."},
        {"SELECT O.YOKSUTUN FROM ODALAR O", ErrorKind::MissingObject, "Geçersiz sütun adı 'O.YOKSUTUN'.",
         "Geçersiz sütun adı 'O.YOKSUTUN'."},
        {"SELECT * FROM YOKTABLO", ErrorKind::MissingObject, "Geçersiz nesne adı 'YOKTABLO'.", "Geçersiz nesne adı 'YOKTABLO'."},
        {"SELECT * FROM (SELECT ODANO FROM YOKGORUNUM) T WHERE 1=1", ErrorKind::MissingObject, "Geçersiz nesne adı 'YOKGORUNUM'.",
         "Geçersiz nesne adı 'YOKGORUNUM'."},
        {"SELECT YOKISLEV(ODAID) FROM ODALAR", ErrorKind::MissingObject, "'YOKISLEV' tanınan bir yerleşik işlev adı değil.",
         "'YOKISLEV' işlevi tanınmıyor ya da bu bağımsız değişken türleriyle (integer) kullanılamaz."},
        {"SELECT ODANO FROM ODALAR ORDER ODANO", ErrorKind::Syntax, "'ODANO' yakınında hatalı sözdizimi.",
         "'ODANO' yakınında hatalı sözdizimi."},
        {"SELECT ODAID FROM ODALAR, ANAHTARLOG", ErrorKind::Syntax, "Belirsiz sütun adı 'ODAID'.", "Belirsiz sütun adı 'ODAID'."},
        {"INSERT INTO ODALAR (TIPI) VALUES ('DBL')", ErrorKind::Other,
         "NULL değeri 'ODANO' sütununa, 'ODALAR' tablosuna eklenemiyor; sütun NULL değerlere izin vermiyor.",
         // A name the statement does not write stays as the engine folded it.
         "NULL değeri 'odano' sütununa, 'ODALAR' tablosuna eklenemiyor; sütun NULL değerlere izin vermiyor."},
        {"INSERT INTO ANAHTARLOG (ID, ODAID) VALUES (1, NULL)", ErrorKind::DuplicateKey,
         "Benzersiz anahtar ihlali: 'ANAHTARLOG' tablosuna yinelenen anahtar eklenemiyor (ID).",
         "Benzersiz anahtar ihlali: 'anahtarlog_pkey' kısıtlaması; yinelenen anahtar eklenemiyor. Yinelenen anahtar değeri: (id)=(1)."},
        {"INSERT INTO ANAHTARLOG (ID, ODAID) VALUES (2, 999)", ErrorKind::ForeignKey,
         "Yabancı anahtar (FOREIGN KEY) kısıtlaması ihlali: kayıt başka bir tablodaki kayıtlarla ilişkili ya da bağlandığı kayıt yok.",
         "Yabancı anahtar (FOREIGN KEY) kısıtlaması ihlali: 'ANAHTARLOG' tablosuna yazılan (odaid)=(999) değeri 'odalar' tablosunda "
         "yok."},
        {"DELETE FROM ODALAR", ErrorKind::ForeignKey,
         "Yabancı anahtar (FOREIGN KEY) kısıtlaması ihlali: kayıt başka bir tablodaki kayıtlarla ilişkili ya da bağlandığı kayıt yok.",
         "Yabancı anahtar (FOREIGN KEY) kısıtlaması ihlali: 'ODALAR' tablosundaki kayıt 'anahtarlog' tablosundaki kayıtlarca "
         "kullanılıyor: (odaid)=(1)."},
        {"INSERT INTO ODALAR (ODANO) VALUES ('12345678901')", ErrorKind::Other, nullptr,
         "Dize veya ikili veriler kesilecek: değer sütunun 10 karakterlik uzunluğunu aşıyor."},
        {"SELECT ODANO FROM ODALAR WHERE", ErrorKind::Syntax, "Komut metninin sonunda hatalı sözdizimi: komut yarıda bitiyor.",
         "Komut metninin sonunda hatalı sözdizimi: komut yarıda bitiyor."},
        // SQL Server refuses a recursive part of another type than its anchor; SQLite has no types to tell.
        {"WITH c (N) AS (SELECT 1 UNION ALL SELECT CAST(N + 1 AS bigint) FROM c WHERE N < 3) SELECT N FROM c", ErrorKind::Other, nullptr,
         "'c' özyinelemeli sorgusunun 1. sütununda başlangıç kısmı ile özyinelemeli kısım arasında türler eşleşmiyor."},
        {"INSERT INTO ANAHTARLOG VALUES (5, 1, 3)", ErrorKind::Syntax,
         "Sütun adı veya sağlanan değerlerin sayısı tablo tanımıyla eşleşmiyor.",
         "Sütun adı veya sağlanan değerlerin sayısı tablo tanımıyla eşleşmiyor."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const char *expected = pg ? c.postgresText : c.sqliteText;
        const QString sql = QString::fromUtf8(c.sql);
        if (!expected) {
            db().exec(sql);
            continue;
        }
        try {
            db().exec(sql);
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), c.kind) << errorKindName(e.kind()).toStdString();
            EXPECT_EQ(e.message().toStdString(), std::string(expected)) << e.engineText().toStdString() << " code " << e.nativeCode().toStdString();
            EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
            EXPECT_NE(e.engineText().toStdString(), e.message().toStdString());
            EXPECT_EQ(e.sql(), sql);
            // The error log writes the engine's words beside the user's text.
            EXPECT_EQ(replacedEngineWords(QStringLiteral("Query Calismadi : ") + e.message()).toStdString(), e.engineText().toStdString());
        }
    }
    // On SQLite a one-value read of a bigint total too large for 64 bits reads as an arithmetic
    // overflow, as a result set does (its own reading path). A whole literal past int is a
    // decimal in T-SQL, whose sum would go on, so the values are cast.
    for (const char *sql : {"SELECT SUM(A) FROM (SELECT CAST(9223372036854775807 AS bigint) AS A UNION ALL SELECT CAST(1 AS bigint) AS A) T"}) {
        if (pg)
            break;
        for (int asScalar = 0; asScalar < 2; ++asScalar) {
            try {
                if (asScalar)
                    db().scalar(QString::fromUtf8(sql));
                else
                    db().query(QString::fromUtf8(sql)).next();
                ADD_FAILURE() << "no error " << asScalar;
            } catch (const DbError &e) {
                EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(kArithmeticOverflowText))) << e.message().toStdString() << " " << asScalar;
            }
        }
    }
    // Statements the program runs in the engine's own dialect read alike.
    try {
        db().execNative(QStringLiteral("CREATE TABLE ODALAR (A INT)"));
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message().toStdString(), "Veritabanında 'ODALAR' adlı bir nesne zaten var.") << e.engineText().toStdString();
    }
    // A script's temporary table made again while the first one lives, named as written.
    db().exec(QStringLiteral("SELECT ODANO INTO #oda FROM ODALAR"));
    try {
        db().exec(QStringLiteral("SELECT ODANO INTO #oda FROM ODALAR"));
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message().toStdString(), "Veritabanında '#oda' adlı bir nesne zaten var.") << e.engineText().toStdString();
    }
    db().exec(QStringLiteral("DROP TABLE #oda"));
    // Nothing of the failures was written, and the connection works on.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ODALAR")).toInt(), pg ? 1 : 2);
}

// Errors the Turkish texts do not cover keep the engine's words, and SQL Server's own texts (in
// the login's language) stay as the server gives them.
TEST(ErrorTexts, UnmappedErrorsKeepTheEngineWords)
{
    EXPECT_TRUE(engineErrorText(Engine::SqlServer, QStringLiteral("207"), QStringLiteral("Geçersiz sütun adı 'X'."), {}).isEmpty());
    EXPECT_TRUE(engineErrorText(Engine::PostgreSQL, QStringLiteral("XX000"), QStringLiteral("ERROR:  internal"), {}).isEmpty());
    EXPECT_TRUE(engineErrorText(Engine::SQLite, QStringLiteral("1"), QStringLiteral("something new"), {}).isEmpty());
    // A name PostgreSQL folded is given as the statement wrote it, a name the statement does
    // not hold as the engine gave it.
    EXPECT_EQ(engineErrorText(Engine::PostgreSQL, QStringLiteral("42P01"), QStringLiteral("ERROR:  relation \"rt_reportz\" does not exist\nLINE 1: ..."),
                              QStringLiteral("SELECT * FROM RAZEZOVURI..RT_REPORTZ")),
              QStringLiteral("Geçersiz nesne adı 'RT_REPORTZ'."));
    EXPECT_EQ(engineErrorText(Engine::PostgreSQL, QStringLiteral("42P01"), QStringLiteral("relation \"std_reports.rt_reports\" does not exist"),
                              QStringLiteral("SELECT TITLE FROM STD_REPORTS..RT_REPORTS R")),
              QStringLiteral("Geçersiz nesne adı 'STD_REPORTS.RT_REPORTS'."));
    EXPECT_EQ(engineErrorText(Engine::PostgreSQL, QStringLiteral("42703"), QStringLiteral("column \"adi\" does not exist"), QStringLiteral("SELECT X")),
              QStringLiteral("Geçersiz sütun adı 'adi'."));
    EXPECT_TRUE(replacedEngineWords(QStringLiteral("a text no error gave")).isEmpty());
}

// A connection that went or never came names its cause in Turkish; the driver's words stay
// with the error.
TEST(ErrorTexts, LostAndRefusedConnectionsNameTheirCause)
{
    struct Case {
        const char *engineText, *cause;
    } cases[] = {
        {"FATAL:  terminating connection due to administrator command\n", "sunucu, yöneticinin komutuyla oturumu kapattı."},
        {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally",
         "sunucu bağlantıyı beklenmedik biçimde kapattı."},
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running on that host?",
         "sunucu bağlantıyı reddetti (sunucu çalışmıyor ya da bu adreste bağlantı kabul etmiyor)."},
        {"FATAL:  database \"OTELX\" does not exist", "sunucuda 'OTELX' veritabanı yok."},
        {"unable to open database file", "veritabanı dosyası açılamadı."},
        {"something else entirely", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(connectionLossCause(QString::fromUtf8(c.engineText)).toStdString(), std::string(c.cause)) << c.engineText;

    // A server that is not there, through the real connection.
    Connection db;
    try {
        db.open(QStringLiteral("Engine=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u"));
        ADD_FAILURE() << "connected";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::LostConnection);
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("sunucu bağlantıyı reddetti (sunucu çalışmıyor ya da bu adreste bağlantı kabul etmiyor)."))) << e.message().toStdString();
        EXPECT_TRUE(e.engineText().contains(QStringLiteral("Connection refused"))) << e.engineText().toStdString();
    }
}

TOV_ENGINE_TEST_SUITE(ErrorTextsTest);

} // namespace
