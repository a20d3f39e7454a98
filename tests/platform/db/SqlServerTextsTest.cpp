// SQL Server without a server: the statements each dialect routine sends, the session set-up and
// the literals, checked as texts. The dialect runs on an embedded connection whose stand-in
// answers each SQL Server statement with a plain SELECT. With TOVARIN_TEST_MSSQL set to a
// connection string of a scratch database, the live cases run against that server too.
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/TSqlTranslator.h"
#include "support/FailingConnection.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tov::db;
using tov::test::FailingConnection;

namespace {

class SqlServerTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection_.open(QStringLiteral("Engine=SQLite;Data Source=:memory:"));
        standIn_ = std::make_unique<FailingConnection>(connection_);
        dialect_ = Dialect::create(Engine::SqlServer, connection_);
    }
    // The statements `routine` sent, each catalog question answered by `answers` (text in the
    // statement -> SELECT that stands for the server's answer), anything else by "SELECT 1".
    std::vector<std::string> sent(const std::function<void(Dialect &)> &routine, std::initializer_list<std::pair<const char *, const char *>> answers = {})
    {
        standIn_.reset();
        standIn_ = std::make_unique<FailingConnection>(connection_);
        for (const auto &[match, answer] : answers)
            standIn_->answer(QString::fromLatin1(match), QString::fromLatin1(answer));
        // An empty text is contained in every statement, so this is the catch-all. It is
        // registered after the specific answers.
        standIn_->answer(QString(), QStringLiteral("SELECT 1"));
        routine(*dialect_);
        return sentSoFar();
    }
    std::vector<std::string> sentSoFar() const { return strings(standIn_->statements()); }
    static std::vector<std::string> strings(const QStringList &texts)
    {
        std::vector<std::string> out;
        for (const QString &t : texts)
            out.push_back(t.toStdString());
        return out;
    }

    Connection connection_;
    std::unique_ptr<FailingConnection> standIn_;
    std::unique_ptr<Dialect> dialect_;
};

// On SQL Server the timeout is expected for a lone SELECT, for a WITH query, and for the UPDATE
// that carries values. It is not expected for SELECT .. INTO #T, for two statements in one text,
// or for an IF. A temporary table made inside a prepared statement is gone when that statement
// ends, so a later statement could not read #T. Zero seconds and the other engines never use it.
TEST_F(SqlServerTexts, QueryTimeoutOnlyWhereAPreparedStatementMeansTheSame)
{
    struct Case {
        Engine engine;
        int seconds;
        const char *sql;
        bool values, expected;
    } cases[] = {
        {Engine::SqlServer, 300, "SELECT KODU FROM CARI WHERE TUTAR > 0 ORDER BY KODU", false, true},
        {Engine::SqlServer, 300, "  with t as (select 1 as a) select a from t;", false, true},
        {Engine::SqlServer, 300, "UPDATE CARI SET A = ? WHERE K = ?", true, true},
        {Engine::SqlServer, 300, "SELECT A INTO #T FROM CARI", false, false},
        {Engine::SqlServer, 300, "SELECT A FROM CARI; SELECT B FROM #T", false, false},
        {Engine::SqlServer, 300, "IF EXISTS (SELECT 1 FROM CARI) DELETE FROM CARI", false, false},
        {Engine::SqlServer, 0, "SELECT KODU FROM CARI", false, false},
        {Engine::PostgreSQL, 300, "SELECT KODU FROM CARI", false, false},
        {Engine::SQLite, 300, "SELECT KODU FROM CARI", true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Connection::usesOdbcQueryTimeout(c.engine, c.seconds, QString::fromUtf8(c.sql), c.values), c.expected) << c.sql;
}

TEST_F(SqlServerTexts, LiteralsAreReadAlikeUnderEveryLoginLanguage)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 30, 5));
    // SQL Server reads yyyymmdd, and the form with a T below, the same way under every language. A
    // plain '2024-03-05' turned into a datetime under a day-first language such as Turkish would
    // become 3 May instead of 5 March.
    EXPECT_EQ(dialect_->dateLiteral(moment.date()), QStringLiteral("'20240305'"));
    EXPECT_EQ(dialect_->dateTimeLiteral(moment), QStringLiteral("'2024-03-05T14:30:05'"));
    // The inner quote is doubled so that it does not end the literal. The N prefix keeps the text
    // Unicode; without it, letters missing from the database's code page would be lost.
    EXPECT_EQ(dialect_->quoteText(QStringLiteral("O'Neil")), QStringLiteral("N'O''Neil'"));
    // A name with one dot is taken as database and table, not schema and table, so dbo is put
    // between the two.
    EXPECT_EQ(dialect_->quoteIdentifier(QStringLiteral("RAZEZOVURI.SUBELER")), QStringLiteral("[RAZEZOVURI].dbo.[SUBELER]"));
}

TEST_F(SqlServerTexts, SessionSetUpAndCountedStatements)
{
    // The setting is in seconds and LOCK_TIMEOUT in milliseconds: 30 becomes 30000.
    EXPECT_EQ(Connection::sessionSetup(Engine::SqlServer, 30),
              (QStringList{"SET NOCOUNT ON", "SET XACT_ABORT ON", "SET LOCK_TIMEOUT 30000"}));
    // Zero seconds means no limit, which SQL Server writes as -1. A LOCK_TIMEOUT of 0 would
    // instead fail at once on any locked row. constLast() relies on this statement being the last
    // of the set-up.
    EXPECT_EQ(Connection::sessionSetup(Engine::SqlServer, 0).constLast(), QStringLiteral("SET LOCK_TIMEOUT -1"));
    EXPECT_TRUE(Connection::sessionSetup(Engine::SQLite, 30).isEmpty());
    EXPECT_TRUE(Connection::sessionSetup(Engine::PostgreSQL, 30).isEmpty());
    // With NOCOUNT on, the server reports no row counts, so the count is asked for as a result
    // row. @@ROWCOUNT is still kept under NOCOUNT, but it has to be read directly after the
    // statement. The line break keeps the SELECT out of a comment that ends the statement.
    EXPECT_EQ(Connection::countedStatement(Engine::SqlServer, QStringLiteral("UPDATE [T] SET [A] = ? WHERE [K] = ?")),
              QStringLiteral("UPDATE [T] SET [A] = ? WHERE [K] = ?\nSELECT @@ROWCOUNT AS TOV_ROWCOUNT"));
    EXPECT_EQ(Connection::countedStatement(Engine::PostgreSQL, QStringLiteral("UPDATE t SET a = 1")), QStringLiteral("UPDATE t SET a = 1"));
}

TEST_F(SqlServerTexts, DdlAndCounterStatements)
{
    TableSpec spec;
    spec.name = QStringLiteral("REZKISI");
    spec.keyColumn = QStringLiteral("KISIID");
    spec.keyKind = KeyKind::Identity;
    // The sixth value of a column is whether it may be null: ADI sets it to false and becomes NOT
    // NULL, while TUTAR leaves it out and becomes NULL. KISIID is also the key column, so it gets
    // IDENTITY and PRIMARY KEY.
    spec.columns = {{QStringLiteral("KISIID"), FieldType::Integer},
                    {QStringLiteral("ADI"), FieldType::Text, 30, 0, 0, false, QStringLiteral("('')")},
                    {QStringLiteral("TUTAR"), FieldType::Decimal, 0, 18, 2},
                    {QStringLiteral("GELIS"), FieldType::DateTime, 0, 0, 0, true, QStringLiteral("(getdate())")}};
    // The two defaults are written differently: the text default ('') comes out as the Unicode
    // literal N'', while the expression (getdate()) is passed on as it stands.
    EXPECT_EQ(sent([&](Dialect &d) { d.createTable(spec); }),
              strings({"CREATE TABLE [REZKISI] ([KISIID] INT IDENTITY(1,1) NOT NULL PRIMARY KEY, [ADI] NVARCHAR(30) NOT NULL DEFAULT "
                          "N'', [TUTAR] DECIMAL(18,2) NULL, [GELIS] DATETIME NULL DEFAULT (getdate()))"}));
    EXPECT_EQ(sent([](Dialect &d) { d.addColumn(QStringLiteral("REZKISI"), {QStringLiteral("NOTU"), FieldType::Text, 40}); }),
              strings({"ALTER TABLE [REZKISI] ADD [NOTU] NVARCHAR(40) NULL"}));
    // Two statements, because CREATE VIEW has to be the first statement of its batch and cannot
    // follow the DROP in one text.
    EXPECT_EQ(sent([](Dialect &d) { d.dropAndCreateView(QStringLiteral("VWKISI"), QStringLiteral("SELECT KISIID FROM REZKISI")); }),
              strings({"IF OBJECT_ID(N'VWKISI', 'V') IS NOT NULL DROP VIEW [VWKISI]", "CREATE VIEW [VWKISI] AS SELECT KISIID FROM REZKISI"}));
    EXPECT_EQ(sent([](Dialect &d) { d.dropTable(QStringLiteral("REZKISI")); }),
              strings({"IF OBJECT_ID(N'REZKISI', 'U') IS NOT NULL DROP TABLE [REZKISI]"}));
    qint64 id = 0;
    const CounterStore counters{QStringLiteral("SAYACLAR"), QStringLiteral("TABLENAME"), QStringLiteral("SIRANO"), QStringLiteral("SPREADID2")};
    EXPECT_EQ(sent([&](Dialect &d) { id = d.nextId(counters, QStringLiteral("REZKISI"), QStringLiteral("KISIID")); }, {{"SPREADID2", "SELECT 42"}}),
              strings({"SET NOCOUNT ON; DECLARE @ID INT; EXEC SPREADID2 ?, ?, @ID OUTPUT; SELECT @ID"}));
    EXPECT_EQ(id, 42);
    QVariant identity;
    EXPECT_EQ(sent([&](Dialect &d) { identity = d.lastIdentity(); }, {{"@@IDENTITY", "SELECT 7"}}), strings({"SELECT @@IDENTITY"}));
    EXPECT_EQ(identity.toInt(), 7);
}

// Widening a text column names its collation again (ALTER COLUMN alone would give it the
// database's default), and keeps its nullability and its kind of text.
TEST_F(SqlServerTexts, WideningAColumnKeepsItsCollation)
{
    // The one question widenColumn asks before it decides. Its answer supplies the type, length,
    // nullability and collation that the ALTER statement is built from.
    const QString catalog = QStringLiteral(
        "SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE, COLLATION_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? AND "
        "COLUMN_NAME = ?");
    // The wanted length is 40 in each case. A column of 10 is altered, while columns of 40 and 60
    // are left alone, so a column is never narrowed. A NULL collation leaves the COLLATE clause
    // out.
    struct Case {
        const char *answer;
        const char *alter; // empty: nothing altered
    } cases[] = {
        {"SELECT 'nvarchar', 10, 'NO', 'Turkish_CI_AS'", "ALTER TABLE [REZKISI] ALTER COLUMN [ADI] NVARCHAR(40) COLLATE Turkish_CI_AS NOT NULL"},
        {"SELECT 'varchar', 10, 'YES', 'Turkish_100_CI_AI'", "ALTER TABLE [REZKISI] ALTER COLUMN [ADI] VARCHAR(40) COLLATE Turkish_100_CI_AI NULL"},
        {"SELECT 'nvarchar', 10, 'YES', NULL", "ALTER TABLE [REZKISI] ALTER COLUMN [ADI] NVARCHAR(40) NULL"},
        {"SELECT 'nvarchar', 40, 'YES', 'Turkish_CI_AS'", ""},
        {"SELECT 'nvarchar', 60, 'YES', 'Turkish_CI_AS'", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // COLLATION_NAME occurs in the catalog question but not in the ALTER statement, which says
        // COLLATE, so the case's answer goes to the question alone.
        const std::vector<std::string> texts = sent([](Dialect &d) { d.widenColumn(QStringLiteral("REZKISI"), QStringLiteral("ADI"), 40); },
                                       {{"COLLATION_NAME", c.answer}});
        QStringList expected{catalog};
        if (*c.alter)
            expected << QString::fromLatin1(c.alter);
        EXPECT_EQ(texts, strings(expected));
    }
    // A collation name that is not a plain name never reaches the statement; nor does a column
    // that is not text or not there.
    for (const char *answer : {"SELECT 'nvarchar', 10, 'YES', 'x; DROP TABLE T'", "SELECT 'int', NULL, 'YES', NULL", "SELECT 1 WHERE 0 = 1"}) {
        SCOPED_TRACE(answer);
        EXPECT_THROW(sent([](Dialect &d) { d.widenColumn(QStringLiteral("REZKISI"), QStringLiteral("ADI"), 40); },
                                  {{"COLLATION_NAME", answer}}),
                     DbError);
        // The catalog question is the only statement sent: the error is raised before any ALTER
        // TABLE goes out.
        EXPECT_EQ(sentSoFar(), strings({catalog}));
    }
}

// A text with GO lines is sent as SQL Server's own tools send it: batch by batch, a batch
// before "GO n" n times. A GO in a text, a name or a comment, or beside other words on its
// line, is part of the batch.
TEST(SqlServerBatches, GoLinesCutATextAsSqlServersToolsDo)
{
    // In the third case only "Go 2" is taken from its line: the first batch runs twice and "--
    // twice" becomes the start of the next batch. Batches that are empty or hold nothing but a
    // comment are dropped, as the case with leading GO lines shows.
    struct Case {
        const char *text;
        std::vector<std::pair<std::string, int>> batches; // trimmed texts and their counts
    } cases[] = {
        {"SELECT 1", {{"SELECT 1", 1}}},
        {"CREATE TABLE #t (A int)\nGO\nINSERT #t VALUES (1)\ngo 3\nSELECT * FROM #t\nGO",
         {{"CREATE TABLE #t (A int)", 1}, {"INSERT #t VALUES (1)", 3}, {"SELECT * FROM #t", 1}}},
        {"SELECT 1\r\n  Go 2 -- twice\r\nSELECT 2\r\n", {{"SELECT 1", 2}, {"-- twice\r\nSELECT 2", 1}}},
        {"SELECT 'a\nGO\n' AS A\n-- GO\n/*\nGO\n*/\nSELECT [x\nGO]", {{"SELECT 'a\nGO\n' AS A\n-- GO\n/*\nGO\n*/\nSELECT [x\nGO]", 1}}},
        {"SELECT 1 AS\nGO, 2\nGO 2 AS B", {{"SELECT 1 AS\nGO, 2\nGO 2 AS B", 1}}},
        {"GO\nGO\nSELECT 1\nGO\n-- nothing but a comment\nGO\n", {{"SELECT 1", 1}}},
        {"INSERT #t VALUES (1)\nGO 2", {{"INSERT #t VALUES (1)", 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const SqlScript script = TSqlTranslator::translateUncached(QString::fromUtf8(c.text), Engine::SqlServer);
        std::vector<std::pair<std::string, int>> got;
        // Batches keep the line breaks around them, so both sides are compared without outer
        // blanks.
        for (const SqlStep &step : script)
            got.emplace_back(step.sql.trimmed().toStdString(), step.repeat);
        EXPECT_EQ(got, c.batches);
    }
    // Compared untrimmed: a text without GO lines comes through unchanged as a single step.
    EXPECT_EQ(TSqlTranslator::translateUncached(QStringLiteral("SELECT 1"), Engine::SqlServer).front().sql, QStringLiteral("SELECT 1"));
    // Counts that must be refused: zero, a number beyond the 32-bit limit of 2147483647, and a
    // fraction. In the second text another batch follows, so the bad count may not simply be
    // passed over.
    for (const char *text : {"SELECT 1\nGO 0", "SELECT 1\n\nGO 99999999999\nSELECT 2", "SELECT 1\nGO 1.5"}) {
        SCOPED_TRACE(text);
        // Caught by hand because EXPECT_THROW checks only the type, and the kind and message
        // matter here too. The message is compared only up to the place where the line is named.
        try {
            TSqlTranslator::translateUncached(QString::fromUtf8(text), Engine::SqlServer);
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::Untranslatable);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("GO satırının sayısı pozitif bir tam sayı olmalı (satır "))) << e.message().toStdString();
        }
    }
}

// The batches run on a SQL Server connection one after the other. No SQL Server here: the
// connection speaks ODBC to SQLite's ODBC driver, and the stand-in answers the session's SET
// statements.
class SqlServerBatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        standIn_ = std::make_unique<FailingConnection>(db_);
        for (const char *set : {"SET NOCOUNT ON", "SET XACT_ABORT ON", "SET LOCK_TIMEOUT"})
            standIn_->answer(QString::fromLatin1(set), QStringLiteral("SELECT 1"));
        // The driver keeps the braces the connection puts around the database's name as part of
        // the file's name: a bare name is a file in the current folder.
        previousFolder_ = QDir::currentPath();
        // Puts batches.db into the temporary folder, so nothing is left behind in the folder the
        // tests were started from.
        QDir::setCurrent(dir_.path());
        try {
            db_.open(QStringLiteral("Engine=SQL Server;Odbc Driver=SQLite3;Server=stand-in;Database=batches.db"));
        } catch (const DbError &e) {
            // gtest still calls TearDown after a skip in SetUp, so the previous folder is restored
            // in this case too.
            GTEST_SKIP() << "no SQLite ODBC driver (libsqliteodbc): " << e.message().toStdString();
        }
        // Creates T in a batch of its own, so the table exists by the time the second batch reads
        // it. The test starts with T empty.
        db_.query(QStringLiteral("CREATE TABLE T (A INT)\nGO\nSELECT COUNT(*) FROM T"));
    }
    void TearDown() override
    {
        // Closed before the folder changes back and before dir_ is destroyed, since some systems
        // refuse to delete a file that is still open.
        db_.close();
        QDir::setCurrent(previousFolder_);
    }
    // Declared before db_, so it is destroyed after it and the folder is removed last.
    QTemporaryDir dir_;
    QString previousFolder_;
    Connection db_;
    std::unique_ptr<FailingConnection> standIn_;
};

TEST_F(SqlServerBatchRun, EachBatchRunsInTurnAndTheFirstFailureStopsTheRest)
{
    // Turns a result into one comparable text: the first two columns joined by a bar, the rows by
    // semicolons. Two rows would read "1|3;7|2".
    auto rows = [&](const QString &text, const QVariantList &params = {}) {
        Query q = db_.query(text, params);
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString();
        return out.join(u';').toStdString();
    };
    // The set-up has already sent statements, so only those after this position are compared.
    const qsizetype before = standIn_->statements().size();
    // The insert runs three times, so the last batch counts 3 rows. The GO in the comment and the
    // one in the quotes cut nothing.
    EXPECT_EQ(rows(QStringLiteral("INSERT INTO T VALUES (1)\nGO 3\n-- GO\nSELECT 'GO', COUNT(*) FROM T")), "GO|3");
    // Each round is a statement of its own. The line break after "GO 3" belongs to the following
    // batch, which therefore starts with an empty line.
    EXPECT_EQ(standIn_->statements().mid(before),
              QStringList({QStringLiteral("INSERT INTO T VALUES (1)\n"), QStringLiteral("INSERT INTO T VALUES (1)\n"),
                           QStringLiteral("INSERT INTO T VALUES (1)\n"), QStringLiteral("\n-- GO\nSELECT 'GO', COUNT(*) FROM T")}));
    // Each batch takes its own of the caller's values, each round of it the same.
    EXPECT_EQ(rows(QStringLiteral("INSERT INTO T VALUES (?)\nGO 2\nSELECT A, COUNT(*) FROM T WHERE A = ? GROUP BY A"), {7, 7}), "7|2");
    // A failing batch stops the text with its error; what ran before it stays.
    const qsizetype sent = standIn_->statements().size();
    EXPECT_THROW(db_.query(QStringLiteral("INSERT INTO T VALUES (2)\nGO\nINSERT INTO YOK VALUES (1)\nGO\nINSERT INTO T VALUES (3)\nGO\n"
                                          "SELECT A, COUNT(*) FROM T")),
                 DbError);
    // Two statements were sent: the insert of 2, and the insert into the missing table YOK, which
    // is recorded although it failed. The insert of 3 and the final SELECT were never sent.
    EXPECT_EQ(standIn_->statements().size() - sent, 2);
    // The row 2 is still there and 3 is absent, so the failure did not undo the earlier batch.
    EXPECT_EQ(rows(QStringLiteral("SELECT A, COUNT(*) FROM T WHERE A IN (2, 3) GROUP BY A")), "2|1");
}

// ---------------------------------------------------------------- live, opt-in

class SqlServerLive : public ::testing::Test {
protected:
    // Builds the tables anew for each test, so no test depends on rows another has left.
    void SetUp() override
    {
        const QString cs = qEnvironmentVariable("TOVARIN_TEST_MSSQL");
        if (cs.isEmpty())
            GTEST_SKIP() << "no SQL Server (TOVARIN_TEST_MSSQL holds the connection string of a scratch database)";
        // Set before open() because the lock timeout is sent while connecting: 20 seconds here is
        // the 20000 milliseconds the session test expects.
        db_.setCommandTimeout(20);
        db_.open(cs);
        // Clears what an interrupted earlier run may have left, since CREATE TABLE fails on an
        // existing table.
        db_.execNative(QStringLiteral("IF OBJECT_ID(N'TOVTEST', 'U') IS NOT NULL DROP TABLE [TOVTEST]"));
        db_.execNative(QStringLiteral("IF OBJECT_ID(N'TOVTESTLOG', 'U') IS NOT NULL DROP TABLE [TOVTESTLOG]"));
        db_.execNative(QStringLiteral("CREATE TABLE [TOVTEST] ([ID] INT NOT NULL PRIMARY KEY, [ADI] NVARCHAR(10) COLLATE Turkish_CI_AS NULL, "
                                      "[TARIH] DATETIME NULL)"));
        db_.execNative(QStringLiteral("CREATE TABLE [TOVTESTLOG] ([ID] INT IDENTITY(1,1) PRIMARY KEY, [NOTU] NVARCHAR(20))"));
        // A trigger whose own statements change other counts of rows.
        db_.execNative(QStringLiteral("CREATE TRIGGER [TOVTEST_U] ON [TOVTEST] AFTER UPDATE AS BEGIN "
                                      "INSERT INTO [TOVTESTLOG] ([NOTU]) VALUES (N'a'), (N'b'), (N'c'); "
                                      "UPDATE [TOVTESTLOG] SET [NOTU] = [NOTU] WHERE 1 = 0 END"));
        // The trigger fires on UPDATE only, so this insert leaves TOVTESTLOG empty.
        db_.execNative(QStringLiteral("INSERT INTO [TOVTEST] ([ID], [ADI]) VALUES (1, N'Ali')"));
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when the connection was never opened. Dropping TOVTEST
        // takes its trigger along.
        if (db_.isOpen()) {
            db_.execNative(QStringLiteral("IF OBJECT_ID(N'TOVTEST', 'U') IS NOT NULL DROP TABLE [TOVTEST]"));
            db_.execNative(QStringLiteral("IF OBJECT_ID(N'TOVTESTLOG', 'U') IS NOT NULL DROP TABLE [TOVTESTLOG]"));
        }
    }
    Connection db_;
};

TEST_F(SqlServerLive, TheSessionIsSetUpAtConnect)
{
    // NOCOUNT is bit 512 of @@OPTIONS, XACT_ABORT bit 16384.
    const int options = db_.scalar(QStringLiteral("SELECT @@OPTIONS")).toInt();
    EXPECT_TRUE(options & 512);
    EXPECT_TRUE(options & 16384);
    EXPECT_EQ(db_.scalar(QStringLiteral("SELECT @@LOCK_TIMEOUT")).toInt(), 20000);
}

TEST_F(SqlServerLive, DatesAreReadRightUnderATurkishLogin)
{
    // Turkish puts the day before the month, which is the setting under which an ambiguous date
    // would swap the two.
    db_.execNative(QStringLiteral("SET LANGUAGE Turkish"));
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 30));
    db_.exec(QStringLiteral("UPDATE TOVTEST SET TARIH = ") + db_.dialect().dateTimeLiteral(moment) + QStringLiteral(" WHERE ID = 1"));
    // Day 5 and month 3 differ, so a swapped reading would give 5 here and 3 in the day check
    // below.
    EXPECT_EQ(db_.scalar(QStringLiteral("SELECT MONTH(TARIH) FROM TOVTEST WHERE ID = 1")).toInt(), 3);
    db_.exec(QStringLiteral("UPDATE TOVTEST SET TARIH = ") + db_.dialect().dateLiteral(moment.date()) + QStringLiteral(" WHERE ID = 1"));
    EXPECT_EQ(db_.scalar(QStringLiteral("SELECT DAY(TARIH) FROM TOVTEST WHERE ID = 1")).toInt(), 5);
    db_.execNative(QStringLiteral("SET LANGUAGE us_english"));
}

TEST_F(SqlServerLive, ATriggersOwnCountsDoNotMakeAnUpdateLookLost)
{
    // The trigger's last statements touch 3 rows and then 0. The expected 1 can therefore only be
    // the count of the UPDATE itself.
    EXPECT_EQ(db_.exec(QStringLiteral("UPDATE TOVTEST SET ADI = N'Veli' WHERE ID = 1")), 1);
    // No row has ID 2, so the count is 0, yet SQL Server fires the trigger even for an update of
    // no rows and its three inserts must not show.
    EXPECT_EQ(db_.exec(QStringLiteral("UPDATE TOVTEST SET ADI = N'Veli' WHERE ID = 2")), 0);
    DataSet ds;
    ds.setConnection(&db_);
    ds.setCommandText(QStringLiteral("SELECT * FROM TOVTEST"));
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Can"));
    // post() writes the changed row back while the trigger is active, and must accept the update
    // as done.
    EXPECT_NO_THROW(ds.post());
}

TEST_F(SqlServerLive, WideningKeepsTheCollation)
{
    // SetUp created ADI as NVARCHAR(10) with the collation Turkish_CI_AS, so the column really is
    // altered here.
    db_.dialect().widenColumn(QStringLiteral("TOVTEST"), QStringLiteral("ADI"), 40);
    Query q = db_.queryNative(QStringLiteral(
        "SELECT CHARACTER_MAXIMUM_LENGTH, COLLATION_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'TOVTEST' AND COLUMN_NAME = 'ADI'"));
    ASSERT_TRUE(q.next());
    // CHARACTER_MAXIMUM_LENGTH counts characters, not bytes, so NVARCHAR(40) reads as 40 and not
    // 80.
    EXPECT_EQ(q.value(0).toInt(), 40);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Turkish_CI_AS"));
}

} // namespace
