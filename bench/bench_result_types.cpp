// Opening a report query whose result has computed columns, as the report tool's grids open
// one (a DataSet over the query), with the types of those columns asked as a result without
// them kept would ask them (the connection told to forget them before each open), against the
// same open with the answers the connection keeps. SQLite declares no type for a computed
// column, so the connection asks the declared type of the column it moves and the T-SQL type
// of its formula (TSQL_DECLTYPE) in small statements of their own; the ratio is what those
// statements add to an open. In-memory table of 10k, 100k and 1M rows; a plain select (its
// first rows come at once), a window sum and a grouped sum (both read every row before the
// first). Median of the per-pair ratios, min and max beside it.
//
// With TOVARIN_TEST_PG naming a PostgreSQL server: a query with a formula over a #temp table
// opened again and again, against the same query over a table of the database (a formula's
// type was asked on a new lookup session at every run when that session could not see the
// #temp table; now once, on the connection's own session, and kept).
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tov::db;

namespace {

struct Ratios {
    double median, min, max;
    double askedMicros; // median time the asking adds to one open
};

Ratios summary(std::vector<double> ratios, std::vector<double> added)
{
    std::sort(ratios.begin(), ratios.end());
    std::sort(added.begin(), added.end());
    return {ratios[ratios.size() / 2], ratios.front(), ratios.back(), added[added.size() / 2]};
}

qint64 timedOpen(DataSet &d, const std::function<void()> &before = {})
{
    QElapsedTimer t;
    if (before)
        before();
    t.start();
    d.open();
    const qint64 ns = t.nsecsElapsed();
    d.close();
    return ns;
}

Ratios askedAgainstKept(Connection &c, const QString &sql, int pairs)
{
    DataSet d;
    d.setConnection(&c);
    d.setReadsOnly(true);
    d.setCommandText(sql);
    timedOpen(d); // warm: translated, the answers kept
    std::vector<double> ratios, added;
    for (int p = 0; p < pairs; ++p) {
        const qint64 asked = timedOpen(d, [&] { c.forgetResultTypes(); });
        const qint64 kept = timedOpen(d);
        ratios.push_back(double(asked) / double(kept));
        added.push_back(double(asked - kept) / 1000.0);
    }
    return summary(ratios, added);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    struct Form {
        const char *name;
        const char *sql;
    };
    const Form forms[] = {
        {"plain select", "SELECT ID, ADI, ISNULL(TUTAR, 0) AS TUTAR, TUTAR * ORAN AS PAY, CAST(TUTAR AS DECIMAL(19,2)) AS YUVARLAK FROM T"},
        {"window sum", "SELECT ID, ADI, TUTAR, SUM(TUTAR) OVER () AS TOPLAM FROM T"},
        {"grouped sum", "SELECT ADI, SUM(TUTAR) AS TOPLAM, MAX(ISNULL(TUTAR, 0)) AS EN_COK FROM T GROUP BY ADI"},
    };
    for (const int rows : {10000, 100000, 1000000}) {
        Connection c;
        c.open(QStringLiteral("Engine=SQLite;Data Source=:memory:"));
        c.execNative(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, ADI VARCHAR(40), TUTAR MONEY REAL(19,4), ORAN DECIMAL REAL(5,2))"));
        c.begin();
        c.execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO T SELECT i, 'Misafir ' || (i % 500), (i % 7919) / 8.0, (i % 100) / 4.0 FROM n")
                          .arg(rows));
        c.commit();
        for (const Form &f : forms) {
            const Ratios r = askedAgainstKept(c, QString::fromLatin1(f.sql), pairs);
            std::printf("%7d rows, %-13s: types asked / kept %.3f (min %.3f, max %.3f), asking adds %.0f us\n", rows, f.name, r.median,
                        r.min, r.max, r.askedMicros);
        }
    }

    const QString pg = qEnvironmentVariable("TOVARIN_TEST_PG");
    if (pg.isEmpty())
        return 0;
    for (const int rows : {10000, 100000, 1000000}) {
        Connection c;
        c.open(pg);
        c.execNative(QStringLiteral("DROP TABLE IF EXISTS bench_result_types"));
        c.execNative(QStringLiteral("CREATE TABLE bench_result_types (ID integer PRIMARY KEY, ADI varchar(40), TUTAR public.tov_money)"));
        c.execNative(QStringLiteral("INSERT INTO bench_result_types SELECT i, 'Misafir ' || (i % 500), (i % 7919) / 8.0 "
                                    "FROM generate_series(1, %1) i").arg(rows));
        c.exec(QStringLiteral("SELECT * INTO #T FROM bench_result_types"));
        c.execNative(QStringLiteral("ANALYZE bench_result_types"));
        const char *const select = "SELECT TOP 100 ID, ADI, ISNULL(TUTAR, 0) AS TUTAR FROM %1";
        DataSet temp, table;
        for (DataSet *d : {&temp, &table}) {
            d->setConnection(&c);
            d->setReadsOnly(true);
        }
        temp.setCommandText(QString::fromLatin1(select).arg(QStringLiteral("#T")));
        table.setCommandText(QString::fromLatin1(select).arg(QStringLiteral("bench_result_types")));
        timedOpen(temp);
        timedOpen(table);
        std::vector<double> ratios, added;
        for (int p = 0; p < pairs; ++p) {
            const qint64 t = timedOpen(temp);
            const qint64 k = timedOpen(table);
            ratios.push_back(double(t) / double(k));
            added.push_back(double(t - k) / 1000.0);
        }
        const Ratios r = summary(ratios, added);
        const int lookups = c.resultTypeLookups();
        timedOpen(temp);
        std::printf("%7d rows, pg #temp formula: over #T / over a table %.3f (min %.3f, max %.3f), %+.0f us; "
                    "lookups per open of #T: %d\n",
                    rows, r.median, r.min, r.max, r.askedMicros, c.resultTypeLookups() - lookups);
        c.execNative(QStringLiteral("DROP TABLE bench_result_types"));
    }
    return 0;
}
