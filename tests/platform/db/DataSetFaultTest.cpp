// The dataset and connection over the failing stand-in and over a real server that goes away: a
// result that breaks off raises instead of ending short, a failed statement leaves the edit
// pending with the error's kind read from the engine's own code, a row count of none is another
// desk's change, and two desks editing one row do not overwrite each other.
#include "platform/db/DataSetFixture.h"
#include "support/FailingConnection.h"

#include <QThread>

using namespace tov::db;
using tov::test::FailingConnection;

namespace {

class DataSetFaultTest : public tov::test::DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        makeGuests();
        addSixGuests();
    }
    // n guests more, inserted in one statement per engine.
    void addManyGuests(int n)
    {
        db().begin();
        for (int i = 0; i < n; ++i)
            db().exec(QStringLiteral("INSERT INTO MISAFIR (ADI, ODANO) VALUES (?, ?)"), {QStringLiteral("G%1").arg(i), QStringLiteral("9")});
        db().commit();
    }
    std::unique_ptr<DataSet> guests(int batch = 100)
    {
        return openSql(QStringLiteral("SELECT * FROM MISAFIR ORDER BY MISAFIRID"), batch);
    }
    int guestCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM MISAFIR")).toInt(); }
};

// A result broken off anywhere (before its first row, inside the first batch, at a batch's edge,
// in a later batch) raises at the read that needs the missing rows; the rows read stay, and the
// list never looks complete.
TEST_P(DataSetFaultTest, AResultBrokenOffRaisesInsteadOfEndingShort)
{
    addManyGuests(294); // 300 rows
    for (const int at : {1, 50, 100, 101, 250, 299}) {
        SCOPED_TRACE(at);
        FailingConnection standIn(db());
        standIn.dropResultAt(at, QStringLiteral("ORDER BY MISAFIRID"));
        std::unique_ptr<DataSet> ds;
        try {
            ds = guests();
        } catch (const DbError &e) {
            // Broken off inside the first batch (and the row read ahead of it): the open fails.
            EXPECT_LE(at, 100);
            EXPECT_EQ(e.kind(), ErrorKind::LostConnection);
            continue;
        }
        EXPECT_GT(at, 100);
        EXPECT_FALSE(ds->isFetchComplete());
        EXPECT_THROW(ds->fetchAll(), DbError);
        EXPECT_THROW(ds->recordCount(), DbError);
        EXPECT_EQ(ds->fetchedCount(), at) << "the rows read before the break stay";
        EXPECT_FALSE(ds->isFetchComplete());
    }
    // The plain result of the routines raises as well.
    FailingConnection standIn(db());
    standIn.dropResultAt(7, QStringLiteral("SELECT MISAFIRID"));
    Query q = db().query(QStringLiteral("SELECT MISAFIRID, NOTU FROM MISAFIR"));
    int read = 0;
    EXPECT_THROW(
        {
            while (q.next())
                ++read;
        },
        DbError);
    EXPECT_EQ(read, 7);
}

// The catalog questions an open asks before its statement (the table's columns and key) are reads
// like any other: one that fails or breaks off mid-result makes the open raise, instead of leaving
// a dataset that cannot save; the next open asks again and can.
TEST_P(DataSetFaultTest, ABrokenCatalogReadInAnOpenRaises)
{
    int catalog = 0;
    {
        FailingConnection count(db());
        guests();
        while (catalog < count.statements().size() && !count.statements()[catalog].contains(QStringLiteral("ORDER BY MISAFIRID")))
            ++catalog;
        ASSERT_LT(catalog, count.statements().size());
    }
    ASSERT_GE(catalog, 1);
    const QString columnsRead = db().engine() == Engine::SQLite ? QStringLiteral("table_info") : QStringLiteral("pg_attribute");
    for (int n = 0; n <= catalog; ++n) {
        SCOPED_TRACE(n);
        FailingConnection standIn(db());
        if (n < catalog)
            standIn.failStatement(n + 1, FailingConnection::lost());
        else
            standIn.dropResultAt(1, columnsRead);
        try {
            guests();
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::LostConnection);
        }
    }
    auto ds = guests();
    ds->edit();
    ds->fieldByName("SOYADI").setValue(QStringLiteral("Yeni"));
    ds->post();
    EXPECT_EQ(texts(QStringLiteral("SELECT SOYADI FROM MISAFIR WHERE MISAFIRID = 1")), QStringList{"Yeni"});
}

// A failed post keeps the edit; the error's kind comes from the engine's own code, whichever
// engine reports it (SQL Server's numbers included).
TEST_P(DataSetFaultTest, AFailedPostKeepsTheEditAndNamesTheKindOfError)
{
    struct Case {
        Engine engine;
        const char *code;
        ErrorKind kind;
    } cases[] = {
        {Engine::SqlServer, "2627", ErrorKind::DuplicateKey},
        {Engine::SqlServer, "2601", ErrorKind::DuplicateKey},
        {Engine::SqlServer, "547", ErrorKind::ForeignKey},
        {Engine::SqlServer, "208", ErrorKind::MissingObject},
        {Engine::SqlServer, "1205", ErrorKind::Busy},
        {Engine::SqlServer, "1222", ErrorKind::Busy},
        {Engine::SqlServer, "[08S01]", ErrorKind::LostConnection},
        {Engine::SqlServer, "8152", ErrorKind::Other},
        {Engine::PostgreSQL, "23505", ErrorKind::DuplicateKey},
        {Engine::PostgreSQL, "57P01", ErrorKind::LostConnection},
        {Engine::PostgreSQL, "40P01", ErrorKind::Busy},
        {Engine::SQLite, "2067", ErrorKind::DuplicateKey},
        {Engine::SQLite, "787", ErrorKind::ForeignKey},
        {Engine::SQLite, "5", ErrorKind::Busy},
    };
    auto ds = guests();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        FailingConnection standIn(db());
        standIn.failStatement(1, FailingConnection::code(c.engine, QString::fromLatin1(c.code)), QStringLiteral("UPDATE"));
        ds->first();
        ds->edit();
        ds->fieldByName("SOYADI").setValue(QStringLiteral("Yeni"));
        try {
            ds->post();
            ADD_FAILURE() << "posted";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
        EXPECT_EQ(ds->state(), DataSetState::Edit);
        EXPECT_EQ(ds->fieldByName("SOYADI").asString(), QStringLiteral("Yeni"));
        ds->cancel();
    }
    EXPECT_EQ(texts(QStringLiteral("SELECT SOYADI FROM MISAFIR WHERE MISAFIRID = 1")), QStringList{"Yılmaz"});
}

// The count the engine reports is what decides: none is another desk's change (the edit stays,
// and posts once the row is found again), two would mean the key did not hold.
TEST_P(DataSetFaultTest, ARowCountOtherThanOneIsNotASave)
{
    auto ds = guests();
    for (const int count : {0, 2}) {
        SCOPED_TRACE(count);
        FailingConnection standIn(db());
        standIn.rowCount(QStringLiteral("UPDATE"), count);
        ds->edit();
        ds->fieldByName("ODANO").setValue(QStringLiteral("999"));
        try {
            ds->post();
            ADD_FAILURE() << "posted";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::NoRowMatched);
            EXPECT_EQ(e.message(), QStringLiteral("Kayıt başka bir kullanıcı tarafından değiştirilmiş ya da silinmiş."));
        }
        EXPECT_EQ(ds->state(), DataSetState::Edit);
        ds->cancel();
    }
    // A cached change whose delete meets nothing stays pending.
    ds->close();
    ds->setCachedUpdates(true);
    ds->open();
    ds->deleteRecord();
    {
        FailingConnection standIn(db());
        standIn.rowCount(QStringLiteral("DELETE"), 0);
        EXPECT_THROW(ds->applyUpdates(), DbError);
    }
    EXPECT_EQ(ds->pendingCount(), 1);
    ds->applyUpdates();
    EXPECT_EQ(guestCount(), 5);
}

// The statement that fails may be any of a cached write: the transaction of applyUpdates leaves
// the table as it was and every change pending, whichever statement it was.
TEST_P(DataSetFaultTest, ACachedWriteFailingAtAnyStatementLeavesNothingHalfDone)
{
    auto ds = guests();
    ds->close();
    ds->setCachedUpdates(true);
    ds->open();
    ds->edit();
    ds->fieldByName("SOYADI").setValue(QStringLiteral("Bir"));
    ds->post();
    ds->next();
    ds->deleteRecord();
    ds->append();
    ds->fieldByName("ADI").setValue(QStringLiteral("Yeni"));
    ds->post();
    const QStringList before = texts(QStringLiteral("SELECT SOYADI FROM MISAFIR ORDER BY MISAFIRID"));
    int statements = 0;
    {
        FailingConnection count(db());
        db().begin();
        ds->writeUpdates();
        db().rollback();
        statements = int(count.statements().size());
    }
    ASSERT_GE(statements, 3);
    for (int n = 1; n <= statements + 1; ++n) {
        SCOPED_TRACE(n);
        FailingConnection standIn(db());
        if (n <= statements)
            standIn.failStatement(n, FailingConnection::lost());
        else
            standIn.failTransaction(TransactionStep::Commit, 1, FailingConnection::lost());
        EXPECT_THROW(ds->applyUpdates(), DbError);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(ds->pendingCount(), 3);
        EXPECT_EQ(texts(QStringLiteral("SELECT SOYADI FROM MISAFIR ORDER BY MISAFIRID")), before);
    }
    ds->applyUpdates();
    EXPECT_EQ(ds->pendingCount(), 0);
    EXPECT_EQ(guestCount(), 6);
}

// Two desks on one row: the second save of a column the first one changed meanwhile is refused
// with the message and stays pending; a save of another column of the same row goes through and
// leaves the first desk's change in place. Deleting a row the other desk deleted is refused too.
TEST_P(DataSetFaultTest, TwoDesksOnOneRowDoNotOverwriteEachOther)
{
    auto second = openSecond();
    auto mine = guests();
    auto theirs = std::make_unique<DataSet>();
    theirs->setConnection(second.get());
    theirs->setCommandText(QStringLiteral("SELECT * FROM MISAFIR ORDER BY MISAFIRID"));
    theirs->open();

    theirs->edit();
    theirs->fieldByName("SOYADI").setValue(QStringLiteral("Onların"));
    theirs->fieldByName("TUTAR").setValue(0.1);
    theirs->post();

    mine->edit();
    mine->fieldByName("SOYADI").setValue(QStringLiteral("Benim"));
    try {
        mine->post();
        ADD_FAILURE() << "the other desk's change was overwritten";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::NoRowMatched);
        EXPECT_EQ(e.message(), QStringLiteral("Kayıt başka bir kullanıcı tarafından değiştirilmiş ya da silinmiş."));
    }
    EXPECT_EQ(mine->state(), DataSetState::Edit);
    EXPECT_EQ(mine->fieldByName("SOYADI").asString(), QStringLiteral("Benim"));
    mine->cancel();
    EXPECT_EQ(texts(QStringLiteral("SELECT SOYADI FROM MISAFIR WHERE MISAFIRID = 1")), QStringList{"Onların"});

    // Another column of the same row: saved, and the other desk's change stays.
    mine->edit();
    mine->fieldByName("ODANO").setValue(QStringLiteral("777"));
    mine->post();
    EXPECT_EQ(texts(QStringLiteral("SELECT SOYADI FROM MISAFIR WHERE MISAFIRID = 1")), QStringList{"Onların"});
    EXPECT_EQ(texts(QStringLiteral("SELECT ODANO FROM MISAFIR WHERE MISAFIRID = 1")), QStringList{"777"});

    // A decimal and a date the other desk wrote compare equal when read back: no false alarm.
    mine->resync();
    mine->edit();
    mine->fieldByName("TUTAR").setValue(0.3);
    mine->fieldByName("GELIS").setValue(QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
    mine->post();
    mine->edit();
    mine->fieldByName("TUTAR").setValue(12.34);
    mine->fieldByName("GELIS").setValue(QDateTime(QDate(2024, 4, 2), QTime(11, 0)));
    EXPECT_NO_THROW(mine->post());

    // Cached: the change stays pending after the refusal.
    theirs->close();
    theirs->open();
    theirs->next();
    mine->close();
    mine->setCachedUpdates(true);
    mine->open();
    mine->next();
    theirs->edit();
    theirs->fieldByName("ADI").setValue(QStringLiteral("Önce"));
    theirs->post();
    mine->edit();
    mine->fieldByName("ADI").setValue(QStringLiteral("Sonra"));
    mine->post();
    EXPECT_THROW(mine->applyUpdates(), DbError);
    EXPECT_EQ(mine->pendingCount(), 1);
    EXPECT_EQ(texts(QStringLiteral("SELECT ADI FROM MISAFIR WHERE MISAFIRID = 2")), QStringList{"Önce"});
    mine->cancelUpdates();

    // The row the other desk deleted.
    ASSERT_TRUE(theirs->locate(QStringLiteral("MISAFIRID"), 2));
    theirs->deleteRecord();
    ASSERT_TRUE(mine->locate(QStringLiteral("MISAFIRID"), 2));
    mine->deleteRecord();
    EXPECT_THROW(mine->applyUpdates(), DbError);
    EXPECT_EQ(mine->pendingCount(), 1);
    theirs->close();
}

// DDL and a statement that changed no row report no rows, not the count of the statement before;
// on each path a statement takes.
TEST_P(DataSetFaultTest, StatementsThatChangeNoRowReportNone)
{
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE MISAFIR SET ODANO = '1' WHERE ODANO = '101'")), 2);
    EXPECT_LE(db().execNative(QStringLiteral("CREATE TABLE BOSTABLO (A INT)")), 0);
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE MISAFIR SET ODANO = '3' WHERE ODANO = '103'")), 2);
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE MISAFIR SET ODANO = 'x' WHERE ODANO = 'yok'")), 0);
    EXPECT_EQ(db().exec(QStringLiteral("DELETE FROM MISAFIR WHERE ODANO = '3'")), 2);
    EXPECT_LE(db().execNative(QStringLiteral("CREATE INDEX IX_BOS ON BOSTABLO (A)")), 0);
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE MISAFIR SET ODANO = '1' WHERE ODANO = '1'")), 2);
    EXPECT_LE(db().execNative(QStringLiteral("DROP TABLE BOSTABLO")), 0);
    // A text of two statements (the general path).
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE MISAFIR SET ODANO = '2' WHERE ODANO = '1'")), 2);
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE MISAFIR SET ODANO = '2' WHERE ODANO = '1'; UPDATE MISAFIR SET ODANO = 'z' WHERE 1 = 0")), 0);
}

// A statement text holding U+0000 is refused before it reaches the engine, with or without
// values; nothing of it runs.
TEST_P(DataSetFaultTest, ANulCharacterInAStatementIsRefused)
{
    const QString nul(QChar(0));
    const QString texts[] = {
        QStringLiteral("UPDATE MISAFIR SET SOYADI = 'a") + nul + QStringLiteral("b' WHERE MISAFIRID = ?"),
        QStringLiteral("UPDATE MISAFIR SET SOYADI = 'x' WHERE MISAFIRID = ?") + nul + QStringLiteral("; DELETE FROM MISAFIR"),
    };
    for (const QString &sql : texts) {
        for (const bool bound : {true, false}) {
            SCOPED_TRACE(bound);
            const QString text = bound ? sql : QString(sql).replace(u'?', u'1');
            try {
                db().exec(text, bound ? QVariantList{1} : QVariantList{});
                ADD_FAILURE() << "ran";
            } catch (const DbError &e) {
                EXPECT_EQ(e.kind(), ErrorKind::Syntax);
                EXPECT_TRUE(e.message().contains(QStringLiteral("U+0000")));
            }
            EXPECT_THROW(db().execNative(text, bound ? QVariantList{1} : QVariantList{}), DbError);
            EXPECT_THROW(db().scalar(text, bound ? QVariantList{1} : QVariantList{}), DbError);
        }
    }
    EXPECT_EQ(guestCount(), 6);
    EXPECT_EQ(this->texts(QStringLiteral("SELECT SOYADI FROM MISAFIR WHERE MISAFIRID = 1")), QStringList{"Yılmaz"});
    // A value holding U+0000 is data, not text of the statement.
    db().exec(QStringLiteral("UPDATE MISAFIR SET NOTU = ? WHERE MISAFIRID = 1"), {QStringLiteral("a")});
}

// A real server process killed in the middle of a long list: the dataset raises, never reports
// the list complete; the plain result raises as well.
TEST_P(DataSetFaultTest, AServerKilledMidReadRaises)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "needs a server process to kill";
    // Wide rows, far more than the socket buffers hold, so the server is still sending when killed.
    db().execNative(QStringLiteral("INSERT INTO misafir (adi, notu) SELECT 'K' || g, repeat('x', 500) FROM generate_series(1, 100000) g"));
    auto killer = openSecond();
    const qint64 pid = db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    auto kill = [&] {
        killer->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        QThread::msleep(200);
    };
    {
        auto ds = guests();
        ASSERT_FALSE(ds->isFetchComplete());
        kill();
        try {
            ds->fetchAll();
            ADD_FAILURE() << "fetch ended with " << ds->fetchedCount() << " rows";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::LostConnection) << e.message().toStdString();
        }
        EXPECT_FALSE(ds->isFetchComplete());
        EXPECT_LT(ds->fetchedCount(), 100006);
    }
    db().close();
    db().open(scratch().connectionString());
    const qint64 pid2 = db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    Query q = db().query(QStringLiteral("SELECT MISAFIRID, NOTU FROM MISAFIR"));
    ASSERT_TRUE(q.next());
    killer->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid2});
    QThread::msleep(200);
    int read = 1;
    EXPECT_THROW(
        {
            while (q.next())
                ++read;
        },
        DbError);
    EXPECT_LT(read, 100006);
}

TOV_ENGINE_TEST_SUITE(DataSetFaultTest);

} // namespace
