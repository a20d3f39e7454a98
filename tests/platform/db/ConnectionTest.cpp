/*
 * Checks that a Connection gives the same row counts, keys, column types, error kinds and
 * transaction behaviour on each engine. The TEST_P bodies take the engine from GetParam and an
 * open connection from db(), and build their own tables before they read. Texts given to exec,
 * query and scalar are in SQL Server's dialect, while execNative and queryNative carry the
 * engine's own. The ConnectionOpen tests need no database, as they try targets that must fail to
 * open.
 */
#include <QElapsedTimer>
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

using namespace tov::db;
using tov::test::EngineTest;

namespace {

class ConnectionTest : public EngineTest {
protected:
    // The inserts of these tests give ODANO and leave out what they do not need. ODAID is then
    // made by the engine, AKTIF takes its default of 1, and KAT stays null when it is not given.
    void makeRooms()
    {
        TableSpec rooms;
        rooms.name = QStringLiteral("ODALAR");
        rooms.keyColumn = QStringLiteral("ODAID");
        rooms.keyKind = KeyKind::Identity;
        rooms.columns = {
            {QStringLiteral("ODAID"), FieldType::Integer},
            {QStringLiteral("ODANO"), FieldType::Text, 10, 0, 0, false},
            {QStringLiteral("TIPI"), FieldType::Text, 20},
            {QStringLiteral("KAT"), FieldType::SmallInt},
            {QStringLiteral("AKTIF"), FieldType::Boolean, 0, 0, 0, true, QStringLiteral("((1))")},
            {QStringLiteral("FIYAT"), FieldType::Decimal, 0, 18, 2},
            {QStringLiteral("GELIS"), FieldType::DateTime},
            {QStringLiteral("NOTU"), FieldType::Memo},
        };
        db().dialect().createTable(rooms);
    }

    // Turns each callback into one line of text, so a test compares the order and the content of
    // all events with a single list.
    struct Recorder : ConnectionObserver {
        QStringList events;
        void beforeStatement(Connection &, const QString &sql) override { events << QStringLiteral("before ") + sql; }
        void afterStatement(Connection &, const QString &sql, qint64, int rows, const DbError *error) override
        {
            // The error pointer is null after a success. The kind is then empty and the line ends
            // in a blank, as in "rows=1 ", which the expected list has to repeat.
            events << QStringLiteral("after %1 rows=%2 %3").arg(sql).arg(rows).arg(error ? errorKindName(error->kind()) : QString());
        }
        // The step is written as its number: the expected list below has 0 for begin and 1 for
        // commit.
        void beforeTransaction(Connection &, TransactionStep step) override { events << QStringLiteral("tx %1").arg(int(step)); }
        void afterTransaction(Connection &, TransactionStep step, const DbError *) override
        {
            events << QStringLiteral("tx-done %1").arg(int(step));
        }
    };
};

TEST_P(ConnectionTest, ExecutesCountsAndReturnsGeneratedKeys)
{
    makeRooms();
    // The first insert has its values in the text, the second binds them; both must report one row
    // and leave a key to read.
    EXPECT_EQ(db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO, TIPI, KAT) VALUES ('101', 'DBL', 1)")), 1);
    // Read before the next insert, which replaces it.
    const QVariant first = db().lastInsertId();
    EXPECT_EQ(db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO, TIPI, KAT) VALUES (?, ?, ?)"),
                        {QStringLiteral("S102"), QStringLiteral("SGL"), 1}),
              1);
    const QVariant second = db().lastInsertId();
    // Holds because the two inserts follow each other on a table no one else writes to.
    EXPECT_EQ(second.toLongLong(), first.toLongLong() + 1);
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE ODALAR SET KAT = 2")), 2);
    // No matching row is a count of 0, not an error.
    EXPECT_EQ(db().exec(QStringLiteral("DELETE FROM ODALAR WHERE ODANO = 'nothing'")), 0);
    // The default of a BIT column is 1 and reads back as a number on every engine.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AKTIF FROM ODALAR WHERE ODANO = '101'")).toInt(), 1);
}

TEST_P(ConnectionTest, ValuesKeepTheirTypesOnEveryEngine)
{
    makeRooms();
    // Whole seconds, so an engine that keeps fewer fractional digits cannot spoil the comparison.
    const QDateTime arrival(QDate(2024, 3, 5), QTime(14, 30, 0));
    // 1234.5 is exact both in binary and with two decimals, so the double comes back unchanged.
    // The Turkish letters would show a wrong encoding on the way in or out.
    db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO, FIYAT, GELIS, NOTU) VALUES (?, ?, ?, ?)"),
              {QStringLiteral("101"), 1234.5, arrival, QStringLiteral("Şirket müşterisi, ığüşöç İĞÜŞÖÇ")});
    Query q = db().query(QStringLiteral("SELECT ODANO, FIYAT, GELIS, NOTU, KAT FROM ODALAR"));
    ASSERT_TRUE(q.next());
    // Asked for in lower case: a lookup by name does not depend on case.
    EXPECT_EQ(q.value(QStringLiteral("odano")).toString(), QStringLiteral("101"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1234.5);
    EXPECT_EQ(q.value(2).toDateTime(), arrival) << q.value(2).toString().toStdString();
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Şirket müşterisi, ığüşöç İĞÜŞÖÇ"));
    // KAT was left out of the insert and has no default, so it is a null and not a 0.
    EXPECT_TRUE(q.isNull(4));
    EXPECT_FALSE(q.next());
}

TEST_P(ConnectionTest, ResultColumnsCarryUpperCaseNamesAndTypes)
{
    makeRooms();
    db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO) VALUES ('101')"));
    Query q = db().query(QStringLiteral("SELECT odaid, OdaNo, GELIS, KAT AS Katı FROM ODALAR"));
    ASSERT_EQ(q.columnCount(), 4);
    EXPECT_EQ(q.columns()[0].name, QStringLiteral("ODAID"));
    EXPECT_EQ(q.columns()[1].name, QStringLiteral("ODANO"));
    EXPECT_EQ(q.columns()[3].name, QStringLiteral("KATI"));
    EXPECT_EQ(q.columns()[2].type, FieldType::DateTime);
    EXPECT_EQ(q.indexOf(QStringLiteral("gelis")), 2);
    // A missing name is only -1 when its index is asked for, but raises when its value is.
    EXPECT_EQ(q.indexOf(QStringLiteral("YOK")), -1);
    EXPECT_THROW(q.value(QStringLiteral("YOK")), DbError);
}

// A computed date column is a date as a stored one is, also where the engine cannot type it
// (SQLite declares no type for an expression): a date moved by days, the latest date, a date
// the expression makes, and through SELECT * over a derived table. Numbers and texts stay so.
TEST_P(ConnectionTest, ComputedDateColumnsAreDates)
{
    makeRooms();
    // The one row all cases start from, 5 March 2024 at 14:30. GELIS + 1 is therefore 6 March and
    // GELIS - 2 is 3 March, both still at 14:30.
    db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO, KAT, GELIS) VALUES ('101', 1, ?)"), {QDateTime(QDate(2024, 3, 5), QTime(14, 30))});
    // The view puts one more step between the expression and the table column whose type decides.
    db().exec(QStringLiteral("CREATE VIEW V_ODA AS SELECT ODANO, GELIS FROM ODALAR"));
    const QTime at(14, 30);
    // Each select names its result T, also in SQL Server's form "T = expression". DATEADD over the
    // text '20240105' has no column to take a type from: one month on is 5 February at midnight.
    const struct {
        const char *select;
        FieldType type;
        QDateTime value;
    } cases[] = {
        {"SELECT GELIS + 1 AS T FROM ODALAR", FieldType::DateTime, QDateTime(QDate(2024, 3, 6), at)},
        {"SELECT ODANO, DATEADD(DAY, -1, GELIS) AS T FROM ODALAR", FieldType::DateTime, QDateTime(QDate(2024, 3, 4), at)},
        {"SELECT T = GELIS - 2 FROM ODALAR", FieldType::DateTime, QDateTime(QDate(2024, 3, 3), at)},
        {"SELECT MAX(O.GELIS) T FROM ODALAR O", FieldType::DateTime, QDateTime(QDate(2024, 3, 5), at)},
        {"SELECT ISNULL(GELIS, NULL) AS T FROM ODALAR", FieldType::DateTime, QDateTime(QDate(2024, 3, 5), at)},
        {"SELECT TOP 100 PERCENT * FROM (SELECT ODANO, GELIS + 1 AS T FROM ODALAR) X ORDER BY ODANO", FieldType::DateTime,
         QDateTime(QDate(2024, 3, 6), at)},
        {"SELECT DATEADD(MONTH, 1, '20240105') AS T", FieldType::DateTime, QDateTime(QDate(2024, 2, 5), QTime(0, 0))},
        {"SELECT V.GELIS + 1 AS T FROM V_ODA V", FieldType::DateTime, QDateTime(QDate(2024, 3, 6), at)},
        {"SELECT DATEADD(DAY, 2, GELIS) AS T FROM V_ODA", FieldType::DateTime, QDateTime(QDate(2024, 3, 7), at)},
        {"SELECT CAST('2024-01-02' AS DATE) AS T", FieldType::Date, QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
    };
    for (const auto &c : cases) {
        Query q;
        // A statement the engine refuses fails its own case, and the others still run.
        try {
            q = db().query(QString::fromUtf8(c.select));
        } catch (const DbError &e) {
            ADD_FAILURE() << c.select << ": " << e.what();
            continue;
        }
        // T is not the first column in all cases, so its place is looked up.
        const int t = q.indexOf(QStringLiteral("T"));
        ASSERT_GE(t, 0) << c.select;
        EXPECT_EQ(q.columns()[t].type, c.type) << c.select;
        ASSERT_TRUE(q.next()) << c.select;
        const QVariant v = q.value(t);
        // The value's own type is checked besides the column's, because a text in ISO form may
        // also convert in toDateTime and would hide a date read as text.
        EXPECT_TRUE(v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate) << c.select << " " << v.typeName();
        // A plain date converts to midnight of its day, which is why the CAST to DATE expects
        // 00:00.
        EXPECT_EQ(v.toDateTime(), c.value) << c.select << " " << v.toString().toStdString();
    }
    // The counter-check: KAT + 1 stays the number 2, and a date converted to text stays a text
    // although it looks like a date. GETDATE has no fixed value, so only its type and validity are
    // checked.
    Query q = db().query(QStringLiteral("SELECT N = KAT + 1, CONVERT(VARCHAR(19), GELIS, 120) AS S, GETDATE() AS G FROM ODALAR"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).metaType().id(), QMetaType::QString);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2024-03-05 14:30:00"));
    EXPECT_EQ(q.columns()[2].type, FieldType::DateTime);
    EXPECT_TRUE(q.value(2).toDateTime().isValid());
}

// A result tells which of its columns are money, as SQL Server's currency fields do: money
// columns, read plainly, through views and derived tables, summed or moved by a whole number.
// A decimal(19,4) that is no money and money times a decimal are decimals. (PostgreSQL's
// COALESCE drops the money domain: ISNULL of money reads as a decimal there.)
TEST_P(ConnectionTest, BitColumnsOfAResultAreBoolean)
{
    TableSpec t;
    t.name = QStringLiteral("ODADURUM");
    t.columns = {{QStringLiteral("ODANO"), FieldType::Text, 6}, {QStringLiteral("TEMIZ"), FieldType::Boolean},
                 {QStringLiteral("KAT"), FieldType::SmallInt}};
    // The key is a text the caller supplies, so the insert below has to give ODANO itself.
    t.keyColumn = QStringLiteral("ODANO");
    t.keyKind = KeyKind::Text;
    db().dialect().createTable(t);
    // No column list, so the values follow the order of t.columns: ODANO, TEMIZ, KAT. KAT is 2 so
    // that a bit made from it (1) differs from the number itself (2).
    db().exec(QStringLiteral("INSERT INTO ODADURUM VALUES ('101', 1, 2)"));
    db().exec(QStringLiteral("CREATE VIEW V_ODADURUM AS SELECT ODANO, TEMIZ AS TEMIZMI FROM ODADURUM"));
    // A computed column is a bit where SQL Server's is: a cast to bit, a CASE of bits, ISNULL of
    // a bit; a CASE of 1 and 0 is an int there.
    const struct {
        const char *select;
        bool boolean;
        // Tells a real bit from a number: CAST(KAT AS BIT) turns 2 into 1, while TEMIZ + 1 is 1 +
        // 1 = 2 and no longer a Boolean.
        int value;
    } cases[] = {
        {"SELECT * FROM ODADURUM", true, 1},
        {"SELECT O.TEMIZ T FROM ODADURUM O", true, 1},
        {"SELECT TEMIZMI AS T FROM V_ODADURUM", true, 1},
        {"SELECT * FROM (SELECT TEMIZ AS T FROM ODADURUM) X", true, 1},
        {"SELECT CAST(KAT AS BIT) AS T FROM ODADURUM", true, 1},
        {"SELECT CASE WHEN KAT > 1 THEN TEMIZ ELSE CAST(0 AS BIT) END AS T FROM ODADURUM", true, 1},
        {"SELECT ISNULL(TEMIZ, 0) AS T FROM ODADURUM", true, 1},
        {"SELECT KAT AS T FROM ODADURUM", false, 2},
        {"SELECT TEMIZ + 1 AS T FROM ODADURUM", false, 2},
        {"SELECT CASE WHEN KAT > 1 THEN 1 ELSE 0 END AS T FROM ODADURUM", false, 1},
    };
    for (const auto &c : cases) {
        Query q = db().query(QString::fromUtf8(c.select));
        // SELECT * over the table calls the column TEMIZ, the other cases call it T. The name that
        // is missing gives -1, so the larger index is the one found.
        const int at = std::max(q.indexOf(QStringLiteral("T")), q.indexOf(QStringLiteral("TEMIZ")));
        ASSERT_GE(at, 0) << c.select;
        // Compares two truths, so a number wrongly read as Boolean fails as much as a bit read as
        // a number.
        EXPECT_EQ(q.columns()[at].type == FieldType::Boolean, c.boolean) << c.select;
        ASSERT_TRUE(q.next()) << c.select;
        EXPECT_EQ(q.value(at).toInt(), c.value) << c.select;
    }
    // A list over the table reads the flag as a Boolean and writes it back.
    {
        // The inner block ends the dataset's life before the view and the table are dropped.
        DataSet ds;
        ds.setConnection(&db());
        ds.setCommandText(QStringLiteral("SELECT * FROM ODADURUM"));
        ds.open();
        ASSERT_EQ(ds.fieldByName("TEMIZ").dataType(), FieldType::Boolean);
        EXPECT_TRUE(ds.fieldByName("TEMIZ").asBoolean());
        ds.edit();
        ds.fieldByName("TEMIZ").setValue(false);
        ds.post();
    }
    // Read from the table, not the dataset, to prove that the post reached the database.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TEMIZ FROM ODADURUM")).toInt(), 0);
    // The view goes first: PostgreSQL refuses to drop a table that a view still depends on.
    db().exec(QStringLiteral("DROP VIEW V_ODADURUM"));
    db().exec(QStringLiteral("DROP TABLE ODADURUM"));
}

TEST_P(ConnectionTest, MoneyColumnsOfAResultAreMoney)
{
    TableSpec t;
    t.name = QStringLiteral("KASA");
    // TUTAR and ORAN have the same precision and scale and differ only in the money flag, so a
    // result cannot pass by looking at 19 and 4 alone.
    ColumnInfo money{QStringLiteral("TUTAR"), FieldType::Decimal, 0, 19, 4};
    money.money = true;
    t.columns = {{QStringLiteral("ODANO"), FieldType::Text, 6}, money, {QStringLiteral("ORAN"), FieldType::Decimal, 0, 19, 4}};
    db().dialect().createTable(t);
    db().exec(QStringLiteral("INSERT INTO KASA VALUES ('101', 1000.50, 0.5)"));
    db().exec(QStringLiteral("CREATE VIEW V_KASA AS SELECT ODANO, TUTAR AS TUTARI FROM KASA"));
    const struct {
        const char *select;
        // Follows SQL Server's type rules: a whole number keeps money as money, but a decimal
        // partner wins over it. So TUTAR * 2 is money, while TUTAR * 1.5 and COALESCE(TUTAR, ORAN)
        // are decimals, and COUNT is a plain number.
        bool money;
    } cases[] = {
        {"SELECT ODANO, TUTAR AS T FROM KASA", true},
        {"SELECT K.TUTAR T FROM KASA K", true},
        {"SELECT TUTARI AS T FROM V_KASA", true},
        {"SELECT * FROM (SELECT TUTAR AS T FROM KASA) X", true},
        {"SELECT SUM(TUTAR) AS T FROM KASA", true},
        {"SELECT TUTAR * 2 AS T FROM KASA", true},
        {"SELECT ISNULL(TUTAR, 0) AS T FROM KASA", true},
        {"SELECT COALESCE(TUTAR, ORAN) AS T FROM KASA", false},
        {"SELECT CASE WHEN ODANO = '101' THEN TUTAR ELSE 0 END AS T FROM KASA", true},
        {"SELECT SUM(TUTAR) OVER () AS T FROM KASA", true},
        {"SELECT MAX(TUTAR) OVER (PARTITION BY ODANO) AS T FROM KASA", true},
        {"SELECT CAST(TUTAR AS MONEY) AS T FROM KASA", true},
        {"SELECT CAST(ORAN AS MONEY) + 1 AS T FROM KASA", true},
        {"SELECT T FROM (SELECT ISNULL(TUTAR, 0) AS T FROM KASA) X", true},
        {"SELECT ORAN AS T FROM KASA", false},
        {"SELECT CAST(TUTAR AS DECIMAL(19,4)) AS T FROM KASA", false},
        {"SELECT CAST(1000.5 AS DECIMAL(19,4)) AS T FROM KASA", false},
        {"SELECT SUM(ORAN) OVER () AS T FROM KASA", false},
        {"SELECT TUTAR * 1.5 AS T FROM KASA", false},
        {"SELECT TUTAR * ORAN AS T FROM KASA", false},
        {"SELECT COUNT(*) AS T FROM KASA", false},
    };
    for (const auto &c : cases) {
        Query q = db().query(QString::fromUtf8(c.select));
        const int at = q.indexOf(QStringLiteral("T"));
        ASSERT_GE(at, 0) << c.select;
        EXPECT_EQ(q.columns()[at].money, c.money) << c.select;
        // Money is a mark on a Decimal column and not a field type of its own.
        if (c.money)
            EXPECT_EQ(q.columns()[at].type, FieldType::Decimal) << c.select;
        ASSERT_TRUE(q.next()) << c.select;
    }
    // The types were asked once (PostgreSQL: the catalog for the table, the view and each new
    // formula; SQLite: the columns' declarations and the formulas' types); later results read
    // them from memory.
    int asked = db().resultTypeLookups();
    // Proves the counter moves at all; without it, the equality below would also hold for a
    // counter stuck at 0.
    EXPECT_GT(asked, 0);
    // With 21 cases the limit is 42 questions, counting also those asked before the loop.
    EXPECT_LE(asked, 2 * int(std::size(cases)));
    // The same texts again: a type that was not remembered would raise the counter.
    for (const auto &c : cases)
        db().query(QString::fromUtf8(c.select));
    EXPECT_EQ(db().resultTypeLookups(), asked);
    // A formula over a #temp table is typed as over a table, and asked once.
    db().exec(QStringLiteral("SELECT ODANO, TUTAR INTO #KASA FROM KASA"));
    {
        // Three ways to the same column: a formula, the plain column and a window sum, each of
        // which must be money.
        Query q = db().query(QStringLiteral("SELECT ISNULL(TUTAR, 0) AS T, TUTAR AS U, SUM(TUTAR) OVER () AS S FROM #KASA"));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(q.columns()[i].money) << q.columns()[i].name.toStdString();
    }
    // Runs the text once before the counter is read, so that only the repetitions are measured.
    db().query(QStringLiteral("SELECT ISNULL(TUTAR, 0) AS T FROM #KASA"));
    asked = db().resultTypeLookups();
    for (int i = 0; i < 3; ++i)
        db().query(QStringLiteral("SELECT ISNULL(TUTAR, 0) AS T FROM #KASA"));
    EXPECT_EQ(db().resultTypeLookups(), asked);
    db().exec(QStringLiteral("DROP TABLE #KASA"));
    // A table made anew through the connection is asked again: its TUTAR is a decimal now.
    db().exec(QStringLiteral("DROP VIEW V_KASA"));
    db().exec(QStringLiteral("DROP TABLE KASA"));
    // Same name, precision and scale, only the money flag is gone. An answer remembered from the
    // old table would still say money, and the first two selects below are texts already asked
    // about it.
    t.columns[1] = {QStringLiteral("TUTAR"), FieldType::Decimal, 0, 19, 4};
    db().dialect().createTable(t);
    db().exec(QStringLiteral("INSERT INTO KASA VALUES ('101', 1000.50, 0.5)"));
    for (const char *select : {"SELECT ISNULL(TUTAR, 0) AS T FROM KASA", "SELECT SUM(TUTAR) OVER () AS T FROM KASA",
                               "SELECT TUTAR AS T FROM KASA"}) {
        Query q = db().query(QString::fromUtf8(select));
        EXPECT_FALSE(q.columns()[0].money) << select;
    }
    // What follows concerns PostgreSQL's separate catalog session, so the other engines stop here.
    if (GetParam() != Engine::PostgreSQL)
        return;
    t.columns[1] = money;
    // A table of the connection's own open transaction is out of the catalog session's sight:
    // its numeric(19,4) is read as money, the type the money domain gives. A formula over it is
    // asked on the connection's own session, inside the transaction, which goes on.
    db().begin();
    // The table description is used again: KASA2 gets the money column put back above, KASA3 the
    // plain decimal, both inside the open transaction.
    t.name = QStringLiteral("KASA2");
    db().dialect().createTable(t);
    t.name = QStringLiteral("KASA3");
    t.columns[1] = {QStringLiteral("TUTAR"), FieldType::Decimal, 0, 19, 4};
    db().dialect().createTable(t);
    db().exec(QStringLiteral("INSERT INTO KASA2 VALUES ('101', 5, 0.5)"));
    {
        Query q = db().query(QStringLiteral("SELECT TUTAR, ISNULL(TUTAR, 0) AS T FROM KASA2"));
        EXPECT_TRUE(q.columns()[0].money);
        EXPECT_TRUE(q.columns()[1].money);
    }
    {
        // The contrast to KASA2: the real type of a formula is asked, so a decimal(19,4) is not
        // taken for money here, although the plain column's numbers would be.
        Query q = db().query(QStringLiteral("SELECT ISNULL(TUTAR, 0) AS T FROM KASA3"));
        EXPECT_FALSE(q.columns()[0].money);
    }
    // The catalog session, which cannot see it, is not asked about its table at each result.
    asked = db().resultTypeLookups();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(db().query(QStringLiteral("SELECT TUTAR FROM KASA2")).columns()[0].money);
    EXPECT_EQ(db().resultTypeLookups(), asked);
    // After a failed statement PostgreSQL refuses all others until the rollback. A count of 1
    // therefore shows that the type questions did not break the transaction.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KASA2")).toInt(), 1);
    // PostgreSQL undoes table creation too, so KASA2 and KASA3 go with the transaction.
    db().rollback();
}

TEST_P(ConnectionTest, ErrorsCarryTheirKind)
{
    makeRooms();
    // The reference to ODALAR is what makes the ODAID 999 below a foreign key error, as no room
    // has been inserted.
    db().execNative(db().engine() == Engine::PostgreSQL
                        ? QStringLiteral("CREATE TABLE anahtarlog (id integer PRIMARY KEY, odaid integer REFERENCES odalar(odaid))")
                        : QStringLiteral("CREATE TABLE ANAHTARLOG (ID INT PRIMARY KEY, ODAID INT REFERENCES ODALAR(ODAID))"));
    // A null reference is not checked against ODALAR, so this row goes in and takes the key 1 for
    // the duplicate case.
    db().exec(QStringLiteral("INSERT INTO ANAHTARLOG (ID, ODAID) VALUES (1, NULL)"));

    struct Case {
        const char *sql;
        // The kind is what callers can compare across engines; the native code differs with each
        // and is printed only when the check fails.
        ErrorKind kind;
    } cases[] = {
        {"INSERT INTO ANAHTARLOG (ID, ODAID) VALUES (1, NULL)", ErrorKind::DuplicateKey},
        {"INSERT INTO ANAHTARLOG (ID, ODAID) VALUES (2, 999)", ErrorKind::ForeignKey},
        {"SELECT * FROM YOKTABLO", ErrorKind::MissingObject},
        {"SELECT YOKSUTUN FROM ODALAR", ErrorKind::MissingObject},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db().exec(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString() << " code " << e.nativeCode().toStdString();
            // The error carries the statement as the caller wrote it, even where the engine was
            // given a translated text.
            EXPECT_EQ(e.sql(), QString::fromUtf8(c.sql));
        }
    }
    // A one-value lookup reports the same kinds.
    try {
        db().scalar(QStringLiteral("SELECT YOKSUTUN FROM ODALAR"));
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::MissingObject);
    }
    // After the failures the connection still works.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ANAHTARLOG")).toInt(), 1);
}

TEST_P(ConnectionTest, TransactionsCommitAndRollBack)
{
    makeRooms();
    db().begin();
    EXPECT_TRUE(db().inTransaction());
    db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO) VALUES ('101')"));
    db().rollback();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ODALAR")).toInt(), 0);

    db().begin();
    db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO) VALUES ('102')"));
    // A second begin is refused and leaves the open transaction as it was: the commit after it
    // still saves room 102.
    EXPECT_THROW(db().begin(), DbError);
    db().commit();
    // Another connection sees committed rows only, so its count of 1 proves the commit and not
    // just this session's view.
    auto second = openSecond();
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT COUNT(*) FROM ODALAR")).toInt(), 1);
    // The commit above ended the transaction, and a commit without one raises.
    EXPECT_THROW(db().commit(), DbError);
}

TEST_P(ConnectionTest, ObserversSeeStatementsAndTransactionSteps)
{
    makeRooms();
    Recorder rec;
    // Added after makeRooms, so that the creation of the table is not in the list.
    db().addObserver(&rec);
    db().begin();
    db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO) VALUES ('101')"));
    db().commit();
    EXPECT_THROW(db().exec(QStringLiteral("SELECT * FROM YOKTABLO")), DbError);
    // The recorder is a local object handed over by pointer, so it is taken off before it goes.
    // The DELETE after it must add no event.
    db().removeObserver(&rec);
    db().exec(QStringLiteral("DELETE FROM ODALAR"));
    // A failed statement is still reported to the end: its "after" line has -1 rows and the name
    // of the error's kind. No transaction steps surround it, as it ran outside one.
    const QStringList expected{
        QStringLiteral("tx 0"),
        QStringLiteral("tx-done 0"),
        QStringLiteral("before INSERT INTO ODALAR (ODANO) VALUES ('101')"),
        QStringLiteral("after INSERT INTO ODALAR (ODANO) VALUES ('101') rows=1 "),
        QStringLiteral("tx 1"),
        QStringLiteral("tx-done 1"),
        QStringLiteral("before SELECT * FROM YOKTABLO"),
        QStringLiteral("after SELECT * FROM YOKTABLO rows=-1 missing object"),
    };
    EXPECT_EQ(rec.events, expected);
}

TEST_P(ConnectionTest, SecondStationWaitsForTheWriteLockInsteadOfFailing)
{
    makeRooms();
    db().begin();
    db().exec(QStringLiteral("INSERT INTO ODALAR (ODANO) VALUES ('101')"));
    // The other station writes from its own thread and connection; on SQLite it must wait for
    // the first station's commit instead of reporting a locked database.
    int inserted = 0;
    // Written by the station's thread and read here only after the join, so no lock is needed.
    QString failure;
    // Taken before the thread starts, which then opens its own connection and never touches db().
    const QString cs = scratch().connectionString();
    std::thread station([&] {
        // An exception that leaves a thread's function ends the whole program, so the error is
        // kept as text and checked after the join.
        try {
            Connection other;
            other.open(cs);
            inserted = other.exec(QStringLiteral("INSERT INTO ODALAR (ODANO) VALUES ('102')"));
        } catch (const DbError &e) {
            failure = e.message();
        }
    });
    // Gives the station time to reach its insert while the first transaction is still open. SQLite
    // allows one writer at a time, so the insert can finish there only after the commit.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    db().commit();
    // Must come before the checks, which read what the thread wrote.
    station.join();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ODALAR")).toInt(), 2);
}

TEST_P(ConnectionTest, ParametersOfTheBranchNotTakenAreSkipped)
{
    makeRooms();
    // Five values in the order of the text: the first for the test, the second and third for the
    // UPDATE, the fourth and fifth for the INSERT.
    const QString upsert = QStringLiteral("IF EXISTS (SELECT * FROM ODALAR WHERE ODANO = ?) UPDATE ODALAR SET TIPI = ? WHERE ODANO = ? "
                                          "ELSE INSERT INTO ODALAR (ODANO, TIPI) VALUES (?, ?)");
    // The table is empty, so the INSERT runs with '101' and 'SGL'. Values counted from the start
    // of the branch instead of the whole text would store the wrong ones.
    db().exec(upsert, {QStringLiteral("101"), QStringLiteral("x"), QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("SGL")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TIPI FROM ODALAR WHERE ODANO = '101'")).toString(), QStringLiteral("SGL"));
    // Now the row exists and the UPDATE sets 'DBL'; 'y' and 'z' belong to the branch not taken and
    // must not appear.
    db().exec(upsert, {QStringLiteral("101"), QStringLiteral("DBL"), QStringLiteral("101"), QStringLiteral("y"), QStringLiteral("z")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TIPI FROM ODALAR WHERE ODANO = '101'")).toString(), QStringLiteral("DBL"));
    // One row shows that the second call changed the room instead of adding another.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ODALAR")).toInt(), 1);
}

// Googletest gathers parameterised tests by suite name when the program starts, so the TEST_P
// bodies further down belong to this suite too.
TOV_ENGINE_TEST_SUITE(ConnectionTest);

TEST(ConnectionOpen, ClearErrorsForUnusableTargets)
{
    // One object for all cases: a failed open must leave it closed and ready for the next try.
    Connection c;
    struct Case {
        QString text;
        // Separates a text that cannot be used, such as SQLite without a Data Source or PostgreSQL
        // without a Server, from a complete one whose target cannot be reached.
        ErrorKind kind;
    } cases[] = {
        {QStringLiteral("Engine=SQLite;Data Source=/nonexistent-folder/x.db"), ErrorKind::LostConnection},
        {QStringLiteral("Engine=SQLite"), ErrorKind::BadConnectionString},
        {QStringLiteral("Engine=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u;Connect Timeout=2"),
         ErrorKind::LostConnection},
        {QStringLiteral("Engine=PostgreSQL;Database=x"), ErrorKind::BadConnectionString},
        {QStringLiteral("nonsense"), ErrorKind::BadConnectionString},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        try {
            c.open(k.text);
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), k.kind) << e.message().toStdString();
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(c.isOpen());
        // A connection that did not open raises the usual DbError when used.
        EXPECT_THROW(c.exec(QStringLiteral("SELECT 1")), DbError);
    }
}

TEST(ConnectionOpen, PasswordNeverReachesTheErrorText)
{
    Connection c;
    try {
        // The text is complete and holds a password, but no server is expected on port 1, so the
        // open fails while connecting and its message can be searched.
        c.open(QStringLiteral("Engine=PostgreSQL;Server=127.0.0.1;Port=1;Database=x;User ID=u;Password=Gizli123;Connect Timeout=2"));
        FAIL() << "opened";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("Gizli123"))) << e.message().toStdString();
    }
}

// A statement running past the command timeout is stopped on every engine, with the text SQL
// Server's client gives, and the next one runs normally.
TEST_P(ConnectionTest, CommandTimeoutStopsALongStatement)
{
    db().setCommandTimeout(1);
    // PostgreSQL sleeps for 30 seconds. The other text counts up without an end condition, and MAX
    // needs all rows, so no first row can come back early.
    const QString endless = GetParam() == Engine::PostgreSQL
                                ? QStringLiteral("SELECT pg_sleep(30)")
                                : QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N) "
                                                 "SELECT MAX(X) FROM N");
    QElapsedTimer timer;
    timer.start();
    try {
        db().queryNative(endless);
        ADD_FAILURE() << "the statement ended";
    } catch (const DbError &e) {
        // The message is the same on each engine; the engine's own words are kept in engineText
        // and printed only if the check fails.
        EXPECT_EQ(e.message(), QStringLiteral("Sorgu zaman aşımı süresi doldu.")) << e.engineText().toStdString();
    }
    // Ten seconds leave room for a slow machine but are far below the 30 of the sleep, so the
    // statement was stopped and did not simply end.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 1 + 1")).toInt(), 2);
    db().setCommandTimeout(0);
}

// A role that may not create functions works on a database that has the support functions of
// this version, and gets a clear error, not a half-working session, on one that has not.
TEST_P(ConnectionTest, SupportFunctionsMissingForALimitedRoleAreAClearError)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL only";
    // Roles belong to the whole PostgreSQL server and not to one database. The process id keeps
    // two runs on the same server apart, and the DROP below clears a leftover of an earlier
    // process with the same id.
    const QString role = QStringLiteral("kisitli_%1").arg(QCoreApplication::applicationPid());
    db().execNative(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    db().execNative(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
    ConnectionString cs = ConnectionString::parse(scratch().connectionString());
    // Same server and database as the fixture's, only the user differs.
    cs.set(QStringLiteral("User ID"), role);
    {
        // In its own block, so this session is gone before the functions are taken away.
        Connection limited;
        limited.open(cs.toString());
        EXPECT_EQ(limited.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    }
    // The database as one made before this version: no marker of the set.
    QStringList markers;
    // In LIKE an underscore stands for any one character; the backslash, doubled for C++, makes it
    // a plain underscore.
    for (Query q = db().queryNative(QStringLiteral("SELECT proname FROM pg_proc WHERE proname LIKE 'tsql\\_support\\_v%'")); q.next();)
        markers << q.value(0).toString();
    // Without a marker the loop below would drop nothing and the failing open would have no reason
    // to fail.
    ASSERT_FALSE(markers.isEmpty());
    for (const QString &name : markers)
        db().execNative(QStringLiteral("DROP FUNCTION public.%1()").arg(name));
    // Kept for both tries: refused now, it must open later in the same object once the functions
    // are back.
    Connection limited;
    try {
        limited.open(cs.toString());
        ADD_FAILURE() << "opened without the support functions";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("destek işlevleri kurulamadı"))) << e.message().toStdString();
    }
    EXPECT_FALSE(limited.isOpen());
    // A role that may create them puts them back.
    Connection owner;
    // Opening is enough: a session whose role may create functions installs the missing ones on
    // connecting.
    owner.open(scratch().connectionString());
    limited.open(cs.toString());
    // Calls one of the restored functions as the limited role: 'a ' loses its trailing blank.
    EXPECT_EQ(limited.scalar(QStringLiteral("SELECT public.tsql_rtrim(CAST('a ' AS text))")).toString(), QStringLiteral("a"));
    limited.close();
    db().execNative(QStringLiteral("DROP ROLE %1").arg(role));
}

// A read-only session refuses every change and reads on; switched back, it writes again, and a
// new session after a reconnect writes from the start.
TEST_P(ConnectionTest, ReadOnlySessionRefusesChanges)
{
    db().execNative(QStringLiteral("CREATE TABLE RO_T (A int)"));
    db().exec(QStringLiteral("INSERT INTO RO_T VALUES (1)"));
    db().setReadOnly(true);
    EXPECT_TRUE(db().isReadOnly());
    // Covers a change of the tables themselves besides changes of rows; each must raise, not just
    // report 0 rows.
    for (const char *sql : {"INSERT INTO RO_T VALUES (2)", "UPDATE RO_T SET A=5", "DELETE FROM RO_T", "CREATE TABLE RO_U (B int)"})
        EXPECT_THROW(db().execNative(QString::fromUtf8(sql)), DbError) << sql;
    // Still the one row from before, and the read itself is allowed.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RO_T")).toInt(), 1);
    db().setReadOnly(false);
    db().exec(QStringLiteral("INSERT INTO RO_T VALUES (2)"));
    // Set just before the close, so the mode would show if it outlived the session.
    db().setReadOnly(true);
    db().close();
    db().open(scratch().connectionString());
    EXPECT_FALSE(db().isReadOnly());
    db().exec(QStringLiteral("INSERT INTO RO_T VALUES (3)"));
    // Three rows: the 1 from the start, the 2 after switching back and the 3 after the reconnect.
    // The refused insert of 2 added none.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RO_T")).toInt(), 3);
}

} // namespace
