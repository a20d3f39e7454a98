// A table variable as the translator and the connection make it (DECLARE @t TABLE .., filled,
// read and dropped when the text is done) against the engine's own temporary table doing the
// same work in four native statements (CREATE, INSERT .. SELECT, the reading SELECT, DROP), and
// against the same script on a #temp table (CREATE TABLE #t .. DROP TABLE #t), which the
// translator writes the same way but for the table's life. SQLite always, PostgreSQL when
// TOVARIN_TEST_PG names a server. Figures at 10k, 100k and 1M rows, median of the per-pair
// ratios.
#include "bench_query_pairs.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tov::db;

namespace {

const char *const kScript = "DECLARE @t TABLE (ID int PRIMARY KEY, A int, D decimal(18,2))\n"
                            "INSERT INTO @t (ID, A, D) SELECT ID, A, D FROM TOV_BENCH_TV\n"
                            "SELECT COUNT(*), MAX(t.A) FROM @t t JOIN TOV_BENCH_TV b ON b.ID = t.ID WHERE t.D > 10";

const char *const kTempScript = "CREATE TABLE #t (ID int PRIMARY KEY, A int, D decimal(18,2))\n"
                                "INSERT INTO #t (ID, A, D) SELECT ID, A, D FROM TOV_BENCH_TV\n"
                                "SELECT COUNT(*), MAX(t.A) FROM #t t JOIN TOV_BENCH_TV b ON b.ID = t.ID WHERE t.D > 10";

enum class Way { TableVariable, Native, TempTable };

double run(Connection &c, Way way)
{
    double first = 0;
    if (way != Way::Native) {
        {
            Query q = c.query(QString::fromLatin1(way == Way::TableVariable ? kScript : kTempScript));
            q.next();
            first = q.value(0).toDouble();
        }
        if (way == Way::TempTable)
            c.exec(QStringLiteral("DROP TABLE #t"));
    } else {
        const bool pg = c.engine() == Engine::PostgreSQL;
        c.execNative(pg ? QStringLiteral("CREATE TEMP TABLE tov_tv (ID integer NOT NULL PRIMARY KEY, A integer, D numeric(18,2))")
                        : QStringLiteral("CREATE TEMP TABLE tov_tv (ID INT NOT NULL PRIMARY KEY, A INT, D DECIMAL REAL(18,2))"));
        c.execNative(QStringLiteral("INSERT INTO tov_tv (ID, A, D) SELECT ID, A, D FROM TOV_BENCH_TV"));
        {
            Query q = c.queryNative(QStringLiteral("SELECT COUNT(*), MAX(t.A) FROM tov_tv t JOIN TOV_BENCH_TV b ON b.ID = t.ID WHERE t.D > 10"));
            q.next();
            first = q.value(0).toDouble();
        }
        c.execNative(QStringLiteral("DROP TABLE tov_tv"));
    }
    return first;
}

// INSERT .. SELECT of values the column converts (a whole number literal into a bit, a decimal
// into an int, as SQL Server converts them) through the translation, against the engine's own
// INSERT of the same values into the same columns.
void storeRatios(Connection &c, int rows, int pairs)
{
    const bool pg = c.engine() == Engine::PostgreSQL;
    c.exec(QStringLiteral("CREATE TABLE #st (ID int, B bit, I int)"));
    const QString table = QStringLiteral("\"#st\""); // the temporary table's name on both engines
    const QString tsql = QStringLiteral("INSERT INTO #st (ID, B, I) SELECT ID, 5, D FROM TOV_BENCH_TV");
    const QString bare = QStringLiteral("INSERT INTO %1 (ID, B, I) SELECT ID, 5, D FROM TOV_BENCH_TV").arg(table);
    const QString empty = QStringLiteral("DELETE FROM %1").arg(table);
    std::vector<double> ratios;
    QElapsedTimer t;
    for (int p = 0; p < pairs; ++p) {
        t.start();
        c.exec(tsql);
        const qint64 ours = t.nsecsElapsed();
        c.execNative(empty);
        t.restart();
        c.execNative(bare);
        ratios.push_back(double(ours) / double(t.nsecsElapsed()));
        c.execNative(empty);
    }
    c.exec(QStringLiteral("DROP TABLE #st"));
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-10s %7d rows: INSERT .. SELECT converting to a bit and an int / the engine's own INSERT .. SELECT %.3f (min %.3f, max %.3f)\n",
                pg ? "PostgreSQL" : "SQLite", rows, ratios[ratios.size() / 2], ratios.front(), ratios.back());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::vector<QString> servers = {QStringLiteral("Engine=SQLite;Data Source=:memory:")};
    if (const char *pg = std::getenv("TOVARIN_TEST_PG"); pg && *pg)
        servers.push_back(QString::fromLocal8Bit(pg));
    for (const QString &server : servers) {
        for (const int rows : {10000, 100000, 1000000}) {
            Connection c;
            c.open(server);
            const bool pg = c.engine() == Engine::PostgreSQL;
            c.execNative(QStringLiteral("DROP TABLE IF EXISTS TOV_BENCH_TV"));
            c.execNative(pg ? QStringLiteral("CREATE TABLE TOV_BENCH_TV (ID integer PRIMARY KEY, A integer, D numeric(18,2))")
                            : QStringLiteral("CREATE TABLE TOV_BENCH_TV (ID INTEGER PRIMARY KEY, A INT, D DECIMAL REAL(18,2))"));
            const QString fill = QStringLiteral("INSERT INTO TOV_BENCH_TV (ID, A, D) SELECT i, i * 37 % 1000, (i % 5000) / 4.0 FROM ");
            if (pg)
                c.execNative(fill + QStringLiteral("generate_series(1, %1) AS n(i)").arg(rows));
            else
                fillSqliteRows(c, fill + QStringLiteral("n"), rows);
            // All read the same rows.
            const double a = run(c, Way::TableVariable), b = run(c, Way::Native), d = run(c, Way::TempTable);
            if (a != b || a != d) {
                std::fprintf(stderr, "the counts differ (%.0f, %.0f, %.0f)\n", a, b, d);
                return 1;
            }
            for (const Way reference : {Way::Native, Way::TempTable}) {
                std::vector<double> ratios;
                QElapsedTimer t;
                for (int p = 0; p < pairs; ++p) {
                    t.start();
                    run(c, Way::TableVariable);
                    const qint64 ours = t.nsecsElapsed();
                    t.restart();
                    run(c, reference);
                    ratios.push_back(double(ours) / double(t.nsecsElapsed()));
                }
                std::sort(ratios.begin(), ratios.end());
                std::printf("%-10s %7d rows: table variable / %-35s %.3f (min %.3f, max %.3f)\n", pg ? "PostgreSQL" : "SQLite", rows,
                            reference == Way::Native ? "the engine's own temporary table" : "the same script on a #temp table",
                            ratios[ratios.size() / 2], ratios.front(), ratios.back());
            }
            storeRatios(c, rows, pairs);
            c.execNative(QStringLiteral("DROP TABLE TOV_BENCH_TV"));
        }
    }
    return 0;
}
