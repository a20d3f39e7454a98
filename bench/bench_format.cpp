// FORMAT with the currency pattern ('C': the culture's symbol placed where the culture puts it)
// against FORMAT with 'N2' (the same digits and separators without the symbol), and a one-letter
// date pattern ('d') against the custom pattern it stands for, both as the connection translates
// them, on one table. SQLite in memory always; PostgreSQL too when TOVARIN_TEST_PG names a
// server. Figures at 10k, 100k and 1M rows, median of the per-pair ratios.
#include "bench_query_pairs.h"
#include "platform/db/Connection.h"
#include "platform/db/TSqlTranslator.h"

#include <QCoreApplication>
#include <cstdio>

using namespace tov::db;

namespace {

struct Form {
    const char *name;
    const char *tsql;      // the form measured
    const char *reference; // the form it is measured against, translated as well
    bool native = false;   // the reference is the engine's own text
};

const Form kForms[] = {
    {"FORMAT 'C' / 'N2'", "SELECT MAX(FORMAT(D, 'C')), MAX(FORMAT(-D, 'C', 'en-US')) FROM T",
     "SELECT MAX(FORMAT(D, 'N2')), MAX(FORMAT(-D, 'N2', 'en-US')) FROM T"},
    {"FORMAT 'd' / 'd.MM.yyyy'", "SELECT MAX(FORMAT(G, 'd')) FROM T", "SELECT MAX(FORMAT(G, 'd.MM.yyyy')) FROM T"},
};

// On PostgreSQL the number pattern against the bare to_char it is made of.
const Form kPostgresForms[] = {
    {"FORMAT 'N2' / to_char", "SELECT MAX(FORMAT(D, 'N2')) FROM T", "SELECT MAX(to_char(D, 'FM999,999,999,990.00')) FROM T", true},
};

template <typename Forms>
void run(Connection &c, Engine engine, const char *label, int rows, int pairs, const Forms &forms)
{
    for (const Form &f : forms) {
        const QString reference = f.native ? QString::fromLatin1(f.reference)
                                           : TSqlTranslator::translateStatement(QString::fromLatin1(f.reference), engine);
        const QueryRatios r = queryRatios(c, QString::fromLatin1(f.tsql), reference, pairs);
        std::printf("%-10s %7d rows, %-24s: %.3f (min %.3f, max %.3f)\n", label, rows, f.name, r.median, r.min, r.max);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    for (const int rows : {10000, 100000, 1000000}) {
        Connection c;
        c.open(QStringLiteral("Engine=SQLite;Data Source=:memory:"));
        c.execNative(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, D DECIMAL REAL(18,2), G DATETIME)"));
        fillSqliteRows(c,
                       QStringLiteral("INSERT INTO T (ID, D, G) SELECT i, (i * 7919 % 10000000) / 4.0, "
                                      "datetime('2024-01-01', '+' || (i % 5000) || ' hours') FROM n"),
                       rows);
        run(c, Engine::SQLite, "SQLite", rows, pairs, kForms);
    }
    const QString pg = qEnvironmentVariable("TOVARIN_TEST_PG");
    if (pg.isEmpty())
        return 0;
    for (const int rows : {10000, 100000, 1000000}) {
        Connection c;
        c.open(pg);
        c.execNative(QStringLiteral("CREATE TEMPORARY TABLE T (ID integer PRIMARY KEY, D numeric(18,2), G timestamp)"));
        c.execNative(QStringLiteral("INSERT INTO T SELECT i, (i::bigint * 7919 % 10000000) / 4.0, "
                                    "timestamp '2024-01-01' + (i % 5000) * interval '1 hour' FROM generate_series(1, %1) i")
                         .arg(rows));
        c.execNative(QStringLiteral("ANALYZE T"));
        run(c, Engine::PostgreSQL, "PostgreSQL", rows, pairs, kForms);
        run(c, Engine::PostgreSQL, "PostgreSQL", rows, pairs, kPostgresForms);
    }
    return 0;
}
