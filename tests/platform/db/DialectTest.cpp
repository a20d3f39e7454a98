/*
 * Runs the database layer's schema and counter operations against a real scratch database for the
 * engine under test, and checks the results through the catalog and through plain queries. A test
 * typically builds one guest table from a shared description, changes or fills it through the
 * dialect, then reads it back, so the same expectations hold whichever engine is connected.
 * Statements are written in T-SQL style with upper-case names. The counter tests add a store table
 * on top of that setup before drawing numbers from it. One test brings in a second connection and
 * another two threads, to cover desks working on the same database at once.
 */
#include "platform/db/Connection.h"
#include "support/FailingConnection.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace tov::db;
using tov::test::EngineTest;

namespace {

// Shared fixture for the schema tests. It creates no table itself: each test calls createTable
// when it needs one, so a test can also look at the catalog beforehand.
class DialectTest : public EngineTest {
protected:
    // Describes a table that mixes an integer key, sized text, a guid, a date, a boolean and two
    // decimals, with T-SQL defaults on several of them. Tests rely on the column order and on the
    // count of eight, so a column added here changes their expectations.
    TableSpec guests()
    {
        TableSpec t;
        t.name = QStringLiteral("REZKISI");
        t.keyColumn = QStringLiteral("KISIID");
        t.keyKind = KeyKind::Integer;
        // Values after the type are size, precision, scale, nullable and default. TUTAR, for
        // instance, has size 0, precision 18, scale 2, may be null and defaults to 0.
        t.columns = {
            {QStringLiteral("KISIID"), FieldType::Integer},
            {QStringLiteral("ADI"), FieldType::Text, 30, 0, 0, false, QStringLiteral("('')")},
            {QStringLiteral("MKARTNO"), FieldType::Text, 8},
            {QStringLiteral("GUID"), FieldType::Guid, 0, 0, 0, true, QStringLiteral("(newid())")},
            {QStringLiteral("KAYITTARIHI"), FieldType::DateTime, 0, 0, 0, true, QStringLiteral("(getdate())")},
            {QStringLiteral("TUTAR"), FieldType::Decimal, 0, 18, 2, true, QStringLiteral("((0))")},
            {QStringLiteral("GIZLI"), FieldType::Boolean, 0, 0, 0, true, QStringLiteral("(0)")},
            {QStringLiteral("UCRET"), FieldType::Decimal, 0, 19, 4},
        };
        // Marks UCRET, which has to stay the last entry for back() to reach it. Its 19 digits and
        // 4 decimals alone would describe an ordinary decimal.
        t.columns.back().money = true;
        return t;
    }
};

TEST_P(DialectTest, CatalogDescribesWhatCreateTableMade)
{
    Dialect &d = db().dialect();
    EXPECT_FALSE(d.tableExists(QStringLiteral("REZKISI")));
    d.createTable(guests());
    // Created in upper case and looked up in lower case: catalog lookups must ignore the case of
    // the name.
    EXPECT_TRUE(d.tableExists(QStringLiteral("rezkisi")));
    EXPECT_FALSE(d.viewExists(QStringLiteral("REZKISI")));
    EXPECT_TRUE(d.columnExists(QStringLiteral("REZKISI"), QStringLiteral("mkartno")));
    EXPECT_FALSE(d.columnExists(QStringLiteral("REZKISI"), QStringLiteral("YOK")));
    EXPECT_EQ(d.primaryKey(QStringLiteral("REZKISI")), QStringList{QStringLiteral("KISIID")});

    const QVector<ColumnInfo> cols = d.columns(QStringLiteral("REZKISI"));
    ASSERT_EQ(cols.size(), 8);
    // Covers the first seven columns in table order. KISIID is expected to refuse nulls although
    // its description doesn't say so, because it is the key. UCRET is checked separately below for
    // its money flag.
    struct Expect {
        const char *name;
        FieldType type;
        int size;
        bool nullable;
    } expected[] = {
        {"KISIID", FieldType::Integer, 0, false}, {"ADI", FieldType::Text, 30, false},     {"MKARTNO", FieldType::Text, 8, true},
        {"GUID", FieldType::Guid, 0, true},       {"KAYITTARIHI", FieldType::DateTime, 0, true},
        {"TUTAR", FieldType::Decimal, 0, true},   {"GIZLI", FieldType::Boolean, 0, true},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(cols[i].name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(cols[i].type, expected[i].type) << fieldTypeName(cols[i].type).toStdString();
        EXPECT_EQ(cols[i].size, expected[i].size);
        EXPECT_EQ(cols[i].nullable, expected[i].nullable);
    }
    EXPECT_EQ(cols[5].precision, 18);
    EXPECT_EQ(cols[5].scale, 2);
    EXPECT_FALSE(cols[5].money);
    // Money stays money, a decimal of 19 digits with 4 decimals.
    EXPECT_EQ(cols[7].type, FieldType::Decimal);
    EXPECT_TRUE(cols[7].money);
    EXPECT_EQ(cols[7].precision, 19);
    EXPECT_EQ(cols[7].scale, 4);
    // Only the presence of a default is checked, not its spelling.
    EXPECT_FALSE(cols[1].defaultText.isEmpty());
}

TEST_P(DialectTest, APlainNameReachesAnAttachedDatabaseAsStatementsDo)
{
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "only the embedded database attaches files";
    // The second file lives in the scratch folder, and its alias is the prefix used in the
    // qualified table name below.
    db().execNative(QStringLiteral("ATTACH DATABASE ? AS RAZEZOVURI"), {scratch().folder() + QStringLiteral("/setup.db")});
    Dialect &d = db().dialect();
    TableSpec setupTable = guests();
    // The prefix places the table in the attached file. The lookups that follow leave it out and
    // must still find the table there.
    setupTable.name = QStringLiteral("RAZEZOVURI.REZKISI");
    d.createTable(setupTable);
    EXPECT_TRUE(d.tableExists(QStringLiteral("REZKISI")));
    EXPECT_EQ(d.columns(QStringLiteral("rezkisi")).size(), 8);
    EXPECT_EQ(d.primaryKey(QStringLiteral("REZKISI")), QStringList{QStringLiteral("KISIID")});
    EXPECT_FALSE(d.tableExists(QStringLiteral("YOKTABLO")));
    // A table of the main file with the same name comes first.
    TableSpec own;
    // Has a single column, so the column count tells which table answered: 1 for the main file, 8
    // for the attached one.
    own.name = QStringLiteral("REZKISI");
    own.keyColumn = QStringLiteral("NO");
    own.keyKind = KeyKind::Integer;
    own.columns = {{QStringLiteral("NO"), FieldType::Integer}};
    d.createTable(own);
    EXPECT_EQ(d.columns(QStringLiteral("REZKISI")).size(), 1);
}

TEST_P(DialectTest, DefaultsApplyOnInsert)
{
    db().dialect().createTable(guests());
    db().exec(QStringLiteral("INSERT INTO REZKISI (KISIID) VALUES (1)"));
    // The second row gives a second GUID to compare, which shows that the default is evaluated per
    // row and not once for the table.
    db().exec(QStringLiteral("INSERT INTO REZKISI (KISIID) VALUES (2)"));
    Query q = db().query(QStringLiteral("SELECT ADI, GUID, KAYITTARIHI, TUTAR, GIZLI FROM REZKISI ORDER BY KISIID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString());
    // A null QString compares equal to an empty one, so the text comparison alone would accept
    // NULL. This check tells the '' default from a missing value.
    EXPECT_FALSE(q.isNull(0));
    const QString guid1 = q.value(1).toString();
    // 32 hexadecimal digits and 4 hyphens, without braces.
    EXPECT_EQ(guid1.size(), 36) << guid1.toStdString();
    const QDateTime stamped = q.value(2).toDateTime();
    // The stamp comes from the database and is compared with this machine's local time, so a
    // default in UTC would fail wherever the two differ. Five seconds either way are allowed.
    EXPECT_LE(qAbs(stamped.secsTo(QDateTime::currentDateTime())), 5) << stamped.toString().toStdString();
    EXPECT_EQ(q.value(3).toDouble(), 0.0);
    EXPECT_EQ(q.value(4).toInt(), 0);
    ASSERT_TRUE(q.next());
    EXPECT_NE(q.value(1).toString(), guid1);
}

TEST_P(DialectTest, TextComparisonIgnoresTurkishCase)
{
    db().dialect().createTable(guests());
    db().exec(QStringLiteral("INSERT INTO REZKISI (KISIID, ADI) VALUES (1, 'ŞİRİN'), (2, 'ılgaz'), (3, 'Çağla'), (4, 'cem')"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT KISIID FROM REZKISI WHERE ADI = 'şirin'")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT KISIID FROM REZKISI WHERE ADI = 'ILGAZ'")).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT KISIID FROM REZKISI WHERE ADI LIKE 'ça%'")).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT KISIID FROM REZKISI WHERE ADI = ?"), {QStringLiteral("çAĞLA")}).toInt(), 3);
    // Turkish order: c before ç, ı before i.
    Query q = db().query(QStringLiteral("SELECT KISIID FROM REZKISI ORDER BY ADI"));
    QList<int> order;
    while (q.next())
        order << q.value(0).toInt();
    // cem, Çağla, ılgaz, ŞİRİN: exactly the reverse of the order of insertion, so rows returned as
    // stored cannot pass.
    EXPECT_EQ(order, (QList<int>{4, 3, 2, 1}));
}

TEST_P(DialectTest, AddAndWidenColumnsKeepDataAndNullability)
{
    Dialect &d = db().dialect();
    d.createTable(guests());
    db().exec(QStringLiteral("INSERT INTO REZKISI (KISIID, ADI, MKARTNO) VALUES (1, 'Ali', '12345678')"));

    d.addColumn(QStringLiteral("REZKISI"), {QStringLiteral("SOYADI"), FieldType::Text, 20, 0, 0, true, QStringLiteral("('')")});
    d.widenColumn(QStringLiteral("REZKISI"), QStringLiteral("ADI"), 60);
    d.widenColumn(QStringLiteral("REZKISI"), QStringLiteral("MKARTNO"), 4); // narrower: nothing happens
    // Widening applies to text columns: a decimal column and a missing column both raise instead
    // of being passed over.
    EXPECT_THROW(d.widenColumn(QStringLiteral("REZKISI"), QStringLiteral("TUTAR"), 40), DbError);
    EXPECT_THROW(d.widenColumn(QStringLiteral("REZKISI"), QStringLiteral("YOK"), 40), DbError);

    const QVector<ColumnInfo> cols = d.columns(QStringLiteral("REZKISI"));
    // Returns a copy, and a default-made ColumnInfo when the name is absent, so a lost column
    // shows up as failed expectations.
    auto find = [&](const char *n) {
        for (const ColumnInfo &c : cols)
            if (c.name == QString::fromLatin1(n))
                return c;
        return ColumnInfo{};
    };
    EXPECT_EQ(find("ADI").size, 60);
    // Changing the size must not loosen NOT NULL, which an engine may drop if the column is
    // redefined without repeating it.
    EXPECT_FALSE(find("ADI").nullable);
    EXPECT_EQ(find("MKARTNO").size, 8);
    EXPECT_EQ(find("SOYADI").type, FieldType::Text);
    EXPECT_EQ(find("SOYADI").size, 20);
    // Fills the widened column to its last place with a letter that takes two bytes in UTF-8, so
    // the size has to count characters, not bytes.
    const QString longName(60, u'Ğ');
    db().exec(QStringLiteral("UPDATE REZKISI SET ADI = ? WHERE KISIID = 1"), {longName});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ADI FROM REZKISI")).toString(), longName);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MKARTNO FROM REZKISI")).toString(), QStringLiteral("12345678"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SOYADI FROM REZKISI")).toString(), QString());
}

TEST_P(DialectTest, ViewsAreDroppedAndCreatedFromTSql)
{
    Dialect &d = db().dialect();
    d.createTable(guests());
    db().exec(QStringLiteral("INSERT INTO REZKISI (KISIID, ADI) VALUES (1, 'Ali')"));
    // Uses a dbo. prefix and a NOLOCK hint, and the second definition uses bracketed names: T-SQL
    // forms that other engines need translated.
    d.dropAndCreateView(QStringLiteral("VWKISI"), QStringLiteral("SELECT KISIID, ADI FROM dbo.REZKISI WITH (NOLOCK)"));
    EXPECT_TRUE(d.viewExists(QStringLiteral("VWKISI")));
    d.dropAndCreateView(QStringLiteral("VWKISI"), QStringLiteral("SELECT KISIID, ADI, MKARTNO FROM [REZKISI]"));
    Query q = db().query(QStringLiteral("SELECT * FROM VWKISI"));
    // Three columns prove that the second definition replaced the first, which had two.
    EXPECT_EQ(q.columnCount(), 3);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("ADI")).toString(), QStringLiteral("Ali"));
}

TEST_P(DialectTest, TheListOfTablesAndViewsHoldsOnlyTheDatabasesOwn)
{
    Dialect &d = db().dialect();
    // The scratch database may already hold objects, so they are noted first and subtracted below.
    const QStringList before = d.tableAndViewNames();
    d.createTable(guests());
    d.dropAndCreateView(QStringLiteral("VWKISI"), QStringLiteral("SELECT KISIID, ADI FROM REZKISI"));
    db().exec(QStringLiteral("CREATE INDEX IX_REZKISI_ADI ON REZKISI (ADI)"));
    QStringList names = d.tableAndViewNames();
    // removeOne takes out a single occurrence, so a name listed twice would remain and fail the
    // comparison.
    for (const QString &n : before)
        names.removeOne(n);
    // The index created above must not appear, and both names come back in upper case.
    EXPECT_EQ(names, (QStringList{QStringLiteral("REZKISI"), QStringLiteral("VWKISI")}));
    const QStringList all = d.tableAndViewNames();
    QStringList sorted = all;
    std::sort(sorted.begin(), sorted.end());
    // std::sort compares QStrings by code unit, so the list must follow that order and not a
    // Turkish collation.
    EXPECT_EQ(all, sorted);
    for (const QString &n : all)
        EXPECT_FALSE(n.startsWith(u"SQLITE_") || n.startsWith(u"PG_")) << n.toStdString();
}

// Two desks starting on one new database: the other desk makes the table, the column or the view
// between this desk's look at the catalog and its own statement. The creation counts as done;
// a creation that fails with nothing there still raises.
TEST_P(DialectTest, ADeskThatMadeTheSchemaFirstIsNoFailure)
{
    auto peer = openSecond();
    Dialect &d = db().dialect();
    const ColumnInfo note{QStringLiteral("NOTU"), FieldType::Text, 40};
    // statement is the text that identifies the moment to step in, make is run by both desks, and
    // made checks the outcome from this desk.
    struct Case {
        const char *name;
        const char *statement;
        std::function<void(Dialect &)> make;
        std::function<bool(Dialect &)> made;
    } cases[] = {
        {"table", "CREATE TABLE", [&](Dialect &x) { x.createTable(guests()); }, [](Dialect &x) { return x.tableExists(QStringLiteral("REZKISI")); }},
        {"column", "ADD", [&](Dialect &x) { x.addColumn(QStringLiteral("REZKISI"), note); },
         [](Dialect &x) { return x.columnExists(QStringLiteral("REZKISI"), QStringLiteral("NOTU")); }},
        {"view", "CREATE VIEW", [](Dialect &x) { x.dropAndCreateView(QStringLiteral("VWKISI"), QStringLiteral("SELECT KISIID, ADI FROM REZKISI")); },
         [](Dialect &x) { return x.viewExists(QStringLiteral("VWKISI")); }},
    };
    // Order matters: the column and view cases work on the REZKISI table that the first case
    // leaves behind.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool inTransaction : {false, true}) {
            // Inside a transaction: a table or column the other desk made while this desk holds
            // no lock on it (SQLite's writer holds the whole file; a view is dropped first).
            if (inTransaction && (engine() != Engine::PostgreSQL || QByteArray(c.name) == "view"))
                continue;
            tov::test::FailingConnection standIn(db());
            // The other desk's creation runs just before this desk's matching statement, which
            // then meets an object its catalog look did not show.
            standIn.beforeRunning(QString::fromLatin1(c.statement), [&] { c.make(peer->dialect()); });
            // PostgreSQL refuses further commands in a transaction after an error until it is
            // rolled back, at least to a savepoint. The count read below therefore shows that the
            // refused creation was contained.
            if (inTransaction)
                db().begin();
            EXPECT_NO_THROW(c.make(d));
            if (inTransaction) {
                // The transaction goes on after the refused statement.
                EXPECT_NO_THROW(db().scalar(QStringLiteral("SELECT COUNT(*) FROM REZKISI")));
                db().commit();
            }
            EXPECT_TRUE(c.made(d));
        }
    }
    // Refused with nothing made: raised.
    tov::test::FailingConnection standIn(db());
    standIn.failStatement(1, tov::test::FailingConnection::lost(), QStringLiteral("CREATE TABLE"));
    TableSpec other = guests();
    // A name not created before, so the look at the catalog after the failure finds nothing and
    // the error has to reach the caller.
    other.name = QStringLiteral("BASKA");
    EXPECT_THROW(d.createTable(other), DbError);
    EXPECT_FALSE(d.tableExists(QStringLiteral("BASKA")));
}

TEST_P(DialectTest, IdentifiersOutsideTheWhitelistAreRefused)
{
    Dialect &d = db().dialect();
    // Covers statement separators, quotes, blanks, an empty name, a leading digit, four name parts
    // and a comment mark.
    for (const char *bad : {"X; DROP TABLE Y", "A\"B", "A B", "", "1ABC", "a.b.c.d", "A--"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Dialect::isSafeIdentifier(QString::fromLatin1(bad)));
        EXPECT_THROW(d.quoteIdentifier(QString::fromLatin1(bad)), DbError);
    }
    EXPECT_TRUE(Dialect::isSafeIdentifier(QStringLiteral("RAZEZOVURI.LANGDICT")));
    // An empty middle part is accepted, as in T-SQL's database..table, although a wholly empty
    // name is refused.
    EXPECT_NO_THROW(d.quoteIdentifier(QStringLiteral("RAZEZOVURI..LANGDICT")));
}

// Adds an empty counter table to the schema fixture. Tests hand the same store description to
// nextId, so the table and the calls agree on the names.
class CounterTest : public DialectTest {
protected:
    void SetUp() override
    {
        DialectTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        TableSpec counters;
        counters.name = store.table;
        counters.columns = {{store.nameColumn, FieldType::Text, 100}, {store.numberColumn, FieldType::Integer}};
        db().dialect().createTable(counters);
    }
    // Any table the application names serves as the counter store.
    const CounterStore store{QStringLiteral("NUMARATOR"), QStringLiteral("SAYAC"), QStringLiteral("SIRADAKI"), QStringLiteral("SP_SIRADAKI")};
};

TEST_P(CounterTest, NumbersStartRightAndMoveOn)
{
    Dialect &d = db().dialect();
    // Never used, no table behind it: 1, and the row keeps 2.
    EXPECT_EQ(d.nextId(store, QStringLiteral("FATURA"), QString()), 1);
    // The row holds the next number to give, not the last one given: after handing out 1 it stores
    // 2.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SIRADAKI FROM NUMARATOR WHERE SAYAC = 'FATURA'")).toInt(), 2);
    EXPECT_EQ(d.nextId(store, QStringLiteral("FATURA"), QString()), 2);

    // A table that already holds rows continues after its largest id.
    d.createTable(guests());
    db().exec(QStringLiteral("INSERT INTO REZKISI (KISIID) VALUES (40), (41)"));
    // The largest KISIID is 41, so the first number is 42 and 43 is stored.
    EXPECT_EQ(d.nextId(store, QStringLiteral("REZKISI"), QStringLiteral("KISIID")), 42);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SIRADAKI FROM NUMARATOR WHERE SAYAC = 'REZKISI'")).toInt(), 43);

    // A stored 7 gives 7 and leaves 8.
    db().exec(QStringLiteral("INSERT INTO NUMARATOR (SAYAC, SIRADAKI) VALUES ('ADISYON', 7)"));
    EXPECT_EQ(d.nextId(store, QStringLiteral("ADISYON"), QString()), 7);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SIRADAKI FROM NUMARATOR WHERE SAYAC = 'ADISYON'")).toInt(), 8);
    // The existing row is updated in place; a second ADISYON row would make the next number
    // ambiguous.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NUMARATOR WHERE SAYAC = 'ADISYON'")).toInt(), 1);
}

TEST_P(CounterTest, TwoStationsNeverGetTheSameNumber)
{
    const QString cs = scratch().connectionString();
    constexpr int perStation = 60;
    std::vector<qint64> a, b;
    QString failure;
    std::mutex m;
    // Each thread opens its own connection, as a separate station would, and writes only to its
    // own vector. No ANAHTARLOG row exists yet, so the two may also race to create it.
    auto station = [&](std::vector<qint64> &out) {
        try {
            Connection c;
            c.open(cs);
            for (int i = 0; i < perStation; ++i)
                out.push_back(c.dialect().nextId(store, QStringLiteral("ANAHTARLOG"), QString()));
        } catch (const DbError &e) {
            // An exception leaving a thread function would end the whole program, so it is kept as
            // text. Both threads may write that text, hence the lock.
            std::lock_guard lock(m);
            failure = e.message();
        }
    };
    std::thread t1(station, std::ref(a)), t2(station, std::ref(b));
    t1.join();
    t2.join();
    // Read without the lock, which is fine once both threads are joined.
    ASSERT_EQ(failure, QString());
    std::set<qint64> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    // The set drops duplicates. 120 distinct numbers with smallest 1 and largest 120 can only be 1
    // to 120, with neither a repeat nor a gap.
    EXPECT_EQ(all.size(), size_t(2 * perStation));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * perStation);
}

TOV_ENGINE_TEST_SUITE(DialectTest);
// CounterTest inherits the fixture but not its registration, so it needs its own line; a TEST_P
// suite runs only once it is instantiated.
TOV_ENGINE_TEST_SUITE(CounterTest);

} // namespace
