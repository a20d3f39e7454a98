// Whole-number arithmetic as the translator writes it, so that it overflows where SQL Server's
// int and bigint do, against the engine's own operators on the same rows. SQLite: a sum, a
// product, a remainder, a quotient, a negative, SUM and AVG of int columns (TSQL_ADD, TSQL_INT,
// TSQL_MOD and TSQL_AVG told the type formula, the columns' types read once per statement)
// against SQLite's own '+', '*', '%', '/', '-', sum and avg; smallmoney's range checked at
// each step by the same functions against SQLite's own '*', '+' and '-'. With TOVARIN_TEST_PG
// naming a PostgreSQL server, the same there (int columns meet PostgreSQL's own operators;
// smallint columns are reckoned in int through an inlined function; SUM is read back as an
// int, of bigints as a bigint; AVG is told the count; smallmoney's operators check its range,
// also through ISNULL, and a whole number meeting it is converted to it first), on a
// temporary table. Figures at 10k, 100k and 1M rows, median of the
// per-pair ratios.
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
    const QueryForm forms[] = {
        {"int + int", "SELECT MAX(A + B) FROM T", "SELECT MAX(A + B) FROM T"},
        {"int * int", "SELECT MAX(A * B) FROM T", "SELECT MAX(A * B) FROM T"},
        {"int * int + int", "SELECT MAX(A * B + A) FROM T", "SELECT MAX(A * B + A) FROM T"},
        {"sum of int", "SELECT SUM(A) FROM T", "SELECT SUM(A) FROM T"},
        {"int % int", "SELECT MAX(A % B) FROM T", "SELECT MAX(A % B) FROM T"},
        // A divisor of -1 checked where the quotient may be whole; a smallint's negative.
        {"int / int", "SELECT MAX(A / B) FROM T", "SELECT MAX(A / B) FROM T"},
        {"-int", "SELECT MAX(-A) FROM T", "SELECT MAX(-A) FROM T"},
        // AVG told the type formula (a sum of ints past int overflows), in one group and in 1000.
        {"avg of int", "SELECT AVG(A) FROM T", "SELECT AVG(A) FROM T"},
        {"avg of int, 1000 groups", "SELECT MAX(X) FROM (SELECT AVG(A) AS X FROM T GROUP BY ID % 1000) g",
         "SELECT MAX(X) FROM (SELECT AVG(A) AS X FROM T GROUP BY ID % 1000) g"},
        // Products past smallmoney's range, whose type is looked up (once per statement).
        {"int * int past 214748", "SELECT MAX(A * C) FROM T", "SELECT MAX(A * C) FROM T"},
        // smallmoney's range checked at each step: a product and a sum, a negative.
        {"smallmoney * 2 + sm", "SELECT MAX(M * 2 + M) FROM T", "SELECT MAX(M * 2 + M) FROM T"},
        {"-smallmoney", "SELECT MAX(-M) FROM T", "SELECT MAX(-M) FROM T"},
        // An int column meeting smallmoney, converted to it (its range looked at) before the step.
        {"smallmoney - int", "SELECT MAX(M - A) FROM T", "SELECT MAX(M - A) FROM T"},
    };
    runSqliteForms(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, A INT, B INT, C INT, M SMALLMONEY REAL(10,4))"),
                   QStringLiteral("INSERT INTO T (ID, A, B, C, M) SELECT i, i * 37 % 1000, 1 + i % 97, 1000 + i % 1000, (i % 5000) / 4.0 FROM n"),
                   forms, pairs);
    const QString pg = qEnvironmentVariable("TOVARIN_TEST_PG");
    if (pg.isEmpty())
        return 0;
    const QueryForm pgForms[] = {
        {"pg int + int", "SELECT MAX(A + B) FROM T", "SELECT MAX(A + B) FROM T"},
        {"pg int % int", "SELECT MAX(A % B) FROM T", "SELECT MAX(A % B) FROM T"},
        {"pg sum of int", "SELECT SUM(A) FROM T", "SELECT SUM(A) FROM T"},
        {"pg smallint*smallint", "SELECT MAX(S * S2) FROM T", "SELECT MAX(CAST(S AS integer) * CAST(S2 AS integer)) FROM T"},
        // AVG with the count that tells its sum; SUM of bigints as bigints; smallmoney's
        // operators, checked at each step, against numeric's own on a numeric(19,4) column.
        {"pg avg of int", "SELECT AVG(A) FROM T", "SELECT AVG(A) FROM T"},
        {"pg avg of int, 1000 g.", "SELECT MAX(X) FROM (SELECT AVG(A) AS X FROM T GROUP BY ID % 1000) g",
         "SELECT MAX(X) FROM (SELECT AVG(A) AS X FROM T GROUP BY ID % 1000) g"},
        {"pg sum of bigint", "SELECT SUM(C) FROM T", "SELECT SUM(C) FROM T"},
        {"pg smallmoney*2+sm", "SELECT MAX(M * 2 + M) FROM T", "SELECT MAX(N * 2 + N) FROM T"},
        // ISNULL of smallmoney keeps the domain (its range checked), of an int costs nothing.
        {"pg ISNULL(smallmoney)*2", "SELECT MAX(ISNULL(M, 0) * 2) FROM T", "SELECT MAX(COALESCE(N, 0) * 2) FROM T"},
        {"pg ISNULL(int)*2", "SELECT MAX(ISNULL(A, 0) * 2) FROM T", "SELECT MAX(COALESCE(A, 0) * 2) FROM T"},
        // A whole number converted to smallmoney before the step: an int column's range looked
        // at each row, a literal inside it at planning only.
        {"pg smallmoney - int", "SELECT MAX(M - A) FROM T", "SELECT MAX(N - A) FROM T"},
        {"pg smallmoney * 2", "SELECT MAX(M * 2) FROM T", "SELECT MAX(N * 2) FROM T"},
    };
    runPostgresForms(pg, QStringLiteral("CREATE TEMPORARY TABLE T (ID integer PRIMARY KEY, A integer, B integer, S smallint, S2 smallint, C bigint, "
                                    "M public.tov_smallmoney, N numeric(19,4))"),
                     QStringLiteral("INSERT INTO T SELECT i, i * 37 % 1000, 1 + i % 97, i % 30000, 1 + i % 200, i::bigint * 1000003, (i % 5000) / 4.0, "
                                    "(i % 5000) / 4.0 FROM generate_series(1, %1) i"), pgForms, pairs);
    return 0;
}
