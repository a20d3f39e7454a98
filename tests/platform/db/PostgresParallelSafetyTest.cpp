// PostgreSQL plans a statement with a parallel scan only when every function it names is marked
// parallel safe, judged before any of them is inlined: one unmarked support function in a WHERE
// keeps a table of millions of rows on one process. The support functions are marked so, but
// for those that may not run in a parallel worker.
#include "platform/db/TSqlTranslator.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace tov::db;
using tov::test::EngineTest;

namespace {

class PostgresParallelSafety : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!HasFatalFailure() && !IsSkipped() && engine() != Engine::PostgreSQL)
            GTEST_SKIP() << "PostgreSQL only";
    }

    QStringList column(const QString &sql)
    {
        QStringList out;
        for (Query q = db().queryNative(sql); q.next();)
            out << q.value(0).toString();
        return out;
    }
};

}

// Each unmarked function is a choice: a new one joins this list only with its reason beside its
// definition. The version markers are left out: no statement calls them, and a database that had
// an older set keeps its older, unmarked markers.
TEST_P(PostgresParallelSafety, SupportFunctionsAreParallelSafeButThoseThatCatchErrors)
{
    const QStringList unmarked = column(QStringLiteral(
        "SELECT DISTINCT p.proname FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = 'public' AND p.proname LIKE 'tsql\\_%' AND p.proname NOT LIKE 'tsql\\_support\\_v%' "
        "AND p.proparallel <> 's' ORDER BY 1"));
    EXPECT_EQ(unmarked.join(u' ').toStdString(), "tsql_try_date tsql_try_float tsql_try_time tsql_try_timestamp");
    // The overloads of tsql_try_float that catch nothing are safe.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_proc WHERE proname = 'tsql_try_float' AND proparallel <> 's'"))
                  .toInt(),
              1);
}

// A T-SQL comparison of a text column (trailing blanks ignored, through tsql_eq) scans in
// parallel, as the plain comparison does. The planner is told parallel workers cost nothing, so
// a small table shows what a large one gets.
TEST_P(PostgresParallelSafety, TSqlComparisonScansInParallel)
{
    db().execNative(QStringLiteral("CREATE TABLE PKISI (ID integer PRIMARY KEY, ADI text, TUTAR numeric(18,2), GIRIS timestamp)"));
    db().execNative(QStringLiteral("INSERT INTO PKISI SELECT g, 'ad' || (g % 100), g / 7.0, TIMESTAMP '2024-01-01' + g * INTERVAL '1 hour' "
                                   "FROM generate_series(1, 5000) g"));
    db().execNative(QStringLiteral("ANALYZE PKISI"));
    for (const char *setting : {"parallel_setup_cost", "parallel_tuple_cost", "min_parallel_table_scan_size"})
        db().execNative(QStringLiteral("SET %1 = 0").arg(QLatin1String(setting)));
    db().execNative(QStringLiteral("SET max_parallel_workers_per_gather = 2"));
    for (const char *tsql : {"SELECT COUNT(*) FROM PKISI WHERE ADI = 'ad7 '",
                             "SELECT ID, CONVERT(varchar, TUTAR / 3) FROM PKISI WHERE GIRIS > GETDATE() - 30 AND TUTAR * 2 > 100"}) {
        SCOPED_TRACE(tsql);
        const QString sql = TSqlTranslator::translateStatement(QString::fromLatin1(tsql), Engine::PostgreSQL);
        EXPECT_TRUE(column(QStringLiteral("EXPLAIN ") + sql).join(u'\n').contains(QLatin1String("Parallel Seq Scan"))) << sql.toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PKISI WHERE ADI = 'ad7 '")).toInt(), 50);
}

TOV_ENGINE_TEST_SUITE(PostgresParallelSafety);
