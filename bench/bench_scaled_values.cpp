// Computed amounts as the translator hands them to the client: on SQLite a money or decimal
// result rounded to its type's scale (TSQL_SCALED, the type found from the columns' declarations
// once per statement), on PostgreSQL a quotient rounded to SQL Server's scale (the scale worked
// out once per statement), against the engine's own statement giving the unrounded value. A
// chain is rounded at each step (a quotient, then the product of it), and so is a quotient in a
// condition, and a decimal SUM, sum or product is checked against its 38 digits. Every
// row is read through the program's connection; the "engine only" forms take the maximum inside
// the engine, so the rounding's own cost shows without the rows' transfer. With TOVARIN_TEST_PG
// naming a PostgreSQL server, the same on a temporary table there. Figures at 10k, 100k and 1M
// rows, median of the per-pair ratios.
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
        {"money / 3, every row", "SELECT FIYAT / 3 FROM T", "SELECT FIYAT / 3.0 FROM T", true},
        {"decimal * 1.5, rows", "SELECT TUTAR * 1.5 FROM T", "SELECT TUTAR * 1.5 FROM T", true},
        {"plain column, rows", "SELECT FIYAT FROM T", "SELECT FIYAT FROM T", true},
        {"money / 3, engine only", "SELECT MAX(X) FROM (SELECT FIYAT / 3 AS X FROM T) s", "SELECT MAX(X) FROM (SELECT FIYAT / 3.0 AS X FROM T) s", false},
        // Each step rounded: the quotient, then the product of the rounded quotient.
        {"money / 3 * 3, rows", "SELECT FIYAT / 3 * 3 FROM T", "SELECT FIYAT / 3.0 * 3 FROM T", true},
        {"dec * dec / 7, rows", "SELECT TUTAR * TUTAR / 7 FROM T", "SELECT TUTAR * TUTAR / 7.0 FROM T", true},
        {"money / 3 in WHERE", "SELECT COUNT(*) FROM T WHERE FIYAT / 3 > 100", "SELECT COUNT(*) FROM T WHERE FIYAT / 3.0 > 100", false},
        // A product with a fractional literal, rounded where it is compared.
        {"decimal * 1.1 in WHERE", "SELECT COUNT(*) FROM T WHERE TUTAR * 1.1 = 1320.55", "SELECT COUNT(*) FROM T WHERE TUTAR * 1.1 = 1320.55", false},
        // The same as the operand of a simple CASE.
        {"CASE dec * 1.1 WHEN ..", "SELECT COUNT(*) FROM T WHERE CASE TUTAR * 1.1 WHEN 1320.55 THEN 1 ELSE 0 END = 1",
         "SELECT COUNT(*) FROM T WHERE CASE TUTAR * 1.1 WHEN 1320.55 THEN 1 ELSE 0 END = 1", false},
        // A derived table's column, typed by its item.
        {"derived money / 3, rows", "SELECT d.P / 3 FROM (SELECT FIYAT AS P FROM T) d", "SELECT d.P / 3.0 FROM (SELECT FIYAT AS P FROM T) d", true},
        // A column a '*' stands for over UNION branches, typed by each branch's table.
        {"UNION '*' money / 3, rows", "SELECT u.FIYAT / 3 FROM (SELECT * FROM T WHERE ID < 5000 UNION ALL SELECT * FROM T WHERE ID >= 5000) u",
         "SELECT u.FIYAT / 3.0 FROM (SELECT * FROM T WHERE ID < 5000 UNION ALL SELECT * FROM T WHERE ID >= 5000) u", true},
        // The distinct values' sum checked, by their count.
        {"AVG(DISTINCT money)", "SELECT AVG(DISTINCT FIYAT) FROM T", "SELECT AVG(DISTINCT FIYAT) FROM T", false},
        {"AVG(DISTINCT int)", "SELECT AVG(DISTINCT ADET) FROM T", "SELECT AVG(DISTINCT ADET) FROM T", false},
        // A window average of ints, whole and added up in int, against the engine's own
        // (a fraction): running, over a sliding frame of rows, per partition.
        {"running AVG(int) OVER", "SELECT AVG(ADET) OVER (ORDER BY ID) FROM T", "SELECT AVG(ADET) OVER (ORDER BY ID) FROM T", true},
        {"sliding AVG(int) OVER", "SELECT AVG(ADET) OVER (ORDER BY ID ROWS BETWEEN 9 PRECEDING AND CURRENT ROW) FROM T",
         "SELECT AVG(ADET) OVER (ORDER BY ID ROWS BETWEEN 9 PRECEDING AND CURRENT ROW) FROM T", true},
        {"AVG(int) OVER (PARTITION)", "SELECT AVG(ID) OVER (PARTITION BY ADET) FROM T", "SELECT AVG(ID) OVER (PARTITION BY ADET) FROM T", true},
        {"sliding AVG(money) OVER", "SELECT AVG(FIYAT) OVER (ORDER BY ID ROWS BETWEEN 9 PRECEDING AND CURRENT ROW) FROM T",
         "SELECT AVG(FIYAT) OVER (ORDER BY ID ROWS BETWEEN 9 PRECEDING AND CURRENT ROW) FROM T", true},
    };
    runSqliteForms(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, TUTAR DECIMAL REAL(18,2), FIYAT MONEY REAL(19,4), ADET INT)"),
                   QStringLiteral("INSERT INTO T (ID, TUTAR, FIYAT, ADET) SELECT i, (i % 5000) / 4.0, (i % 7919) / 8.0, i % 1000 FROM n"), forms, pairs);
    const QString pg = qEnvironmentVariable("TOVARIN_TEST_PG");
    if (pg.isEmpty())
        return 0;
    const QueryForm pgForms[] = {
        {"pg decimal / 3, rows", "SELECT TUTAR / 3 FROM T", "SELECT TUTAR / 3 FROM T", true},
        {"pg decimal / 3, engine", "SELECT MAX(X) FROM (SELECT TUTAR / 3 AS X FROM T) s", "SELECT MAX(X) FROM (SELECT TUTAR / 3 AS X FROM T) s", false},
        {"pg decimal / 3 * 3, rows", "SELECT TUTAR / 3 * 3 FROM T", "SELECT TUTAR / 3 * 3 FROM T", true},
        {"pg decimal / 3 in WHERE", "SELECT COUNT(*) FROM T WHERE TUTAR / 3 > 100", "SELECT COUNT(*) FROM T WHERE TUTAR / 3 > 100", false},
        // A decimal sum checked against its 38 digits once per group: one group, and a group a row.
        {"pg SUM of decimal", "SELECT SUM(TUTAR) FROM T", "SELECT SUM(TUTAR) FROM T", false},
        {"pg SUM of decimal, by row", "SELECT MAX(X) FROM (SELECT SUM(TUTAR) AS X FROM T GROUP BY ID) g",
         "SELECT MAX(X) FROM (SELECT SUM(TUTAR) AS X FROM T GROUP BY ID) g", false},
        // Decimal sums and products take decimal(38, s) where their digits would pass 38: the
        // type once per statement, numeric's own length coercion a row. Of narrower decimals
        // the coercion only passes the value on.
        {"pg dec + dec, engine", "SELECT MAX(TUTAR + TUTAR) FROM T", "SELECT MAX(TUTAR + TUTAR) FROM T", false},
        {"pg dec * 1.18, engine", "SELECT MAX(TUTAR * 1.18) FROM T", "SELECT MAX(TUTAR * 1.18) FROM T", false},
        {"pg dec * 1.18, rows", "SELECT TUTAR * 1.18 FROM T", "SELECT TUTAR * 1.18 FROM T", true},
        {"pg dec(38) * dec(38)", "SELECT MAX(W * W) FROM T", "SELECT MAX(W * W) FROM T", false},
        {"pg running AVG(int) OVER", "SELECT AVG(ADET) OVER (ORDER BY ID) FROM T", "SELECT AVG(ADET) OVER (ORDER BY ID) FROM T", true},
        {"pg sliding AVG(int) OVER", "SELECT AVG(ADET) OVER (ORDER BY ID ROWS BETWEEN 9 PRECEDING AND CURRENT ROW) FROM T",
         "SELECT AVG(ADET) OVER (ORDER BY ID ROWS BETWEEN 9 PRECEDING AND CURRENT ROW) FROM T", true},
        {"pg AVG(int) OVER (PARTITION)", "SELECT AVG(ID) OVER (PARTITION BY ADET) FROM T", "SELECT AVG(ID) OVER (PARTITION BY ADET) FROM T", true},
        {"pg sliding AVG(money) OVER", "SELECT AVG(FIYAT) OVER (ORDER BY ID ROWS BETWEEN 9 PRECEDING AND CURRENT ROW) FROM T",
         "SELECT AVG(FIYAT) OVER (ORDER BY ID ROWS BETWEEN 9 PRECEDING AND CURRENT ROW) FROM T", true},
    };
    runPostgresForms(pg, QStringLiteral("CREATE TEMPORARY TABLE T (ID integer PRIMARY KEY, TUTAR numeric(18,2), FIYAT public.tov_money, W numeric(38,10), ADET integer)"),
                     QStringLiteral("INSERT INTO T SELECT i, (i % 5000) / 4.0, (i % 7919) / 8.0, (i % 5000) / 4.0, i % 1000 FROM generate_series(1, %1) i"), pgForms, pairs);
    return 0;
}
