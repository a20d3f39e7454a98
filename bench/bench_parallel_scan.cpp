// Translated conditions over a PostgreSQL table large enough for a parallel scan: a T-SQL text
// comparison (trailing blanks ignored, through tsql_eq) and a date-time minus days (tsql_sub_days),
// against the engine's own comparison. The planner may share the scan among workers only when
// every function the statement names is parallel safe, so an unmarked support function shows as
// the single-process scan's time. The table is an ordinary one (a temporary table is never
// scanned in parallel), made anew at 10k, 100k and 1M rows with the server's own settings, and
// dropped at the end. Needs TOVARIN_TEST_PG; median of the per-pair ratios.
#include "bench_query_pairs.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

using namespace tov::db;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString pg = qEnvironmentVariable("TOVARIN_TEST_PG");
    if (pg.isEmpty()) {
        std::printf("TOVARIN_TEST_PG is not set: nothing to measure\n");
        return 0;
    }
    const QueryForm forms[] = {
        {"text = literal", "SELECT COUNT(*) FROM BENCH_PSCAN WHERE ADI = 'ad7'", "SELECT COUNT(*) FROM BENCH_PSCAN WHERE ADI = 'ad7'"},
        {"date-time - days", "SELECT COUNT(*) FROM BENCH_PSCAN WHERE GIRIS > GETDATE() - 30",
         "SELECT COUNT(*) FROM BENCH_PSCAN WHERE GIRIS > LOCALTIMESTAMP(0) - INTERVAL '30 days'"},
    };
    Connection c;
    c.open(pg);
    for (const int rows : {10000, 100000, 1000000}) {
        c.execNative(QStringLiteral("DROP TABLE IF EXISTS BENCH_PSCAN"));
        c.execNative(QStringLiteral("CREATE TABLE BENCH_PSCAN (ID integer PRIMARY KEY, ADI text, GIRIS timestamp)"));
        c.execNative(QStringLiteral("INSERT INTO BENCH_PSCAN SELECT i, 'ad' || (i % 1000), LOCALTIMESTAMP(0) - (i % 3650) * INTERVAL '1 day' "
                                    "FROM generate_series(1, %1) i")
                         .arg(rows));
        c.execNative(QStringLiteral("VACUUM ANALYZE BENCH_PSCAN"));
        for (const QueryForm &f : forms)
            printQueryRatios(c, f, rows, pairs);
    }
    c.execNative(QStringLiteral("DROP TABLE BENCH_PSCAN"));
    return 0;
}
