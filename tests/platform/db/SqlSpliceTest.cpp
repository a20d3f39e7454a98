#include "platform/db/SqlSplice.h"

#include <gtest/gtest.h>

using tov::db::spliceWhereCondition;

TEST(SqlSplice, ConditionJoinsEveryWhereWithItsPrecedenceKept)
{
    struct Case {
        const char *sql, *extra, *expected;
        int count;
    } cases[] = {
        {"SELECT * FROM K WHERE A=1 OR B=2", "C=3",
         "SELECT * FROM K WHERE (C=3) AND (A=1 OR B=2)", 1},
        {"SELECT * FROM K where A=1 ORDER BY A", "C=3 OR D=4",
         "SELECT * FROM K where (C=3 OR D=4) AND (A=1) ORDER BY A", 1},
        {"SELECT A, COUNT(*) FROM K WHERE A>0 GROUP BY A HAVING COUNT(*)>1", "B='x'",
         "SELECT A, COUNT(*) FROM K WHERE (B='x') AND (A>0) GROUP BY A HAVING COUNT(*)>1", 1},
        // Quotes, brackets, comments and names that only contain the word.
        {"SELECT 'WHERE' AS [WHERE x], NOWHERE FROM K /* WHERE */ -- WHERE\nWHERE A='it''s WHERE'", "B=1",
         "SELECT 'WHERE' AS [WHERE x], NOWHERE FROM K /* WHERE */ -- WHERE\nWHERE (B=1) AND (A='it''s WHERE')", 1},
        // Comments nest in T-SQL: a WHERE after an inner comment's end is still commented out.
        {"SELECT * FROM K /* eski /* iç */ WHERE A=0 */ WHERE N'WHERE'=A", "B=1",
         "SELECT * FROM K /* eski /* iç */ WHERE A=0 */ WHERE (B=1) AND (N'WHERE'=A)", 1},
        // A comment after the condition stays outside the parentheses.
        {"SELECT * FROM K WHERE A=1 -- yalnız açık\nORDER BY A", "B=1",
         "SELECT * FROM K WHERE (B=1) AND (A=1) -- yalnız açık\nORDER BY A", 1},
        // Subqueries: each WHERE once, each closed at its own parenthesis.
        {"SELECT * FROM K WHERE A IN (SELECT X FROM T WHERE Y=1 OR Y=2) AND Z=3", "F=0",
         "SELECT * FROM K WHERE (F=0) AND (A IN (SELECT X FROM T WHERE (F=0) AND (Y=1 OR Y=2)) AND Z=3)", 2},
        {"SELECT * FROM (SELECT * FROM T WHERE Y=1) Q ORDER BY 1", "F=0",
         "SELECT * FROM (SELECT * FROM T WHERE (F=0) AND (Y=1)) Q ORDER BY 1", 1},
        {"SELECT * FROM K WHERE A=1 UNION SELECT * FROM L WHERE B=2;", "C=3",
         "SELECT * FROM K WHERE (C=3) AND (A=1) UNION SELECT * FROM L WHERE (C=3) AND (B=2);", 2},
        {"SELECT * FROM K", "C=3", "SELECT * FROM K", 0},
        {"SELECT * FROM K WHERE A=1", "   ", "SELECT * FROM K WHERE A=1", 0},
    };
    for (const Case &c : cases) {
        int count = -1;
        EXPECT_EQ(spliceWhereCondition(QString::fromUtf8(c.sql), QString::fromUtf8(c.extra), false, &count).toStdString(),
                  std::string(c.expected));
        EXPECT_EQ(count, c.count) << c.sql;
    }
}

TEST(SqlSplice, MissingWhereAddedWhenAsked)
{
    struct Case {
        const char *sql, *expected;
    } cases[] = {
        {"SELECT * FROM K", "SELECT * FROM K WHERE (C=3)"},
        {"SELECT * FROM K ORDER BY A", "SELECT * FROM K WHERE (C=3) ORDER BY A"},
        {"SELECT * FROM (SELECT * FROM T ORDER BY 1) Q GROUP BY A", "SELECT * FROM (SELECT * FROM T ORDER BY 1) Q WHERE (C=3) GROUP BY A"},
        {"SELECT * FROM K WHERE A=1", "SELECT * FROM K WHERE (C=3) AND (A=1)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(spliceWhereCondition(QString::fromUtf8(c.sql), QStringLiteral("C=3"), true).toStdString(),
                  std::string(c.expected));
}

// The query a script shows is its last SELECT that gives rows; a wrap takes that query alone.
TEST(SqlSplice, TheScriptsResultQueryIsWrappedAlone)
{
    struct Case {
        const char *sql, *query; // query: the text found, "" when none
    } cases[] = {
        {"SELECT A FROM K", "SELECT A FROM K"},
        {"SELECT A FROM K;  ", "SELECT A FROM K"},
        {"DECLARE @bas datetime\nSET @bas = '20240101'\nSELECT A FROM K WHERE D >= @bas ORDER BY A\n",
         "SELECT A FROM K WHERE D >= @bas ORDER BY A"},
        // A temporary table made by SELECT .. INTO, variables set by SELECT: no rows shown.
        {"SELECT A INTO #t FROM K; SELECT @n = COUNT(*) FROM #t SELECT A, @n AS N FROM #t", "SELECT A, @n AS N FROM #t"},
        {"SELECT TOP (5) @n = A FROM K SELECT @n AS N", "SELECT @n AS N"},
        // Statements after the result stay behind it.
        {"SELECT A INTO #t FROM K\nSELECT * FROM #t\nDROP TABLE #t", "SELECT * FROM #t"},
        // UNION, CASE .. END, subqueries and INSERT .. SELECT are parts of their statements.
        {"SELECT A FROM K UNION ALL SELECT B FROM L", "SELECT A FROM K UNION ALL SELECT B FROM L"},
        {"SELECT CASE WHEN A > 0 THEN 1 ELSE 0 END AS P FROM K", "SELECT CASE WHEN A > 0 THEN 1 ELSE 0 END AS P FROM K"},
        {"INSERT INTO #t SELECT A FROM K\nSELECT (SELECT MAX(A) FROM #t) AS M", "SELECT (SELECT MAX(A) FROM #t) AS M"},
        {"UPDATE K SET A = 1 SELECT A FROM K WITH (NOLOCK)", "SELECT A FROM K WITH (NOLOCK)"},
        {"SELECT TOP 3 WITH TIES A FROM K ORDER BY A", "SELECT TOP 3 WITH TIES A FROM K ORDER BY A"},
        // A common table expression belongs to the query that reads it.
        {"SET NOCOUNT ON;\nWITH G (T) AS (SELECT SUM(A) FROM K) SELECT T FROM G", "WITH G (T) AS (SELECT SUM(A) FROM K) SELECT T FROM G"},
        // Words inside texts and comments are no statements.
        {"SELECT 'x; SELECT y' AS A /* SELECT z */ FROM K -- SELECT w", "SELECT 'x; SELECT y' AS A /* SELECT z */ FROM K"},
        {"GO\nSELECT A FROM K\nGO\n", "SELECT A FROM K"},
        {"DECLARE @n int SET @n = 1", ""},
        {"SELECT A INTO #t FROM K", ""},
    };
    for (const Case &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        const tov::db::ScriptQuery q = tov::db::lastResultQuery(sql);
        EXPECT_EQ(q.start < 0 ? std::string() : sql.mid(q.start, q.end - q.start).toStdString(), std::string(c.query)) << c.sql;
    }
    auto wrap = [](const QString &q) { return QStringLiteral("SELECT * FROM (") + q + QStringLiteral(") T"); };
    EXPECT_EQ(tov::db::wrapResultQuery(QStringLiteral("DECLARE @a int SET @a = 1\nSELECT @a AS A;\nDROP TABLE #t"), wrap),
              QStringLiteral("DECLARE @a int SET @a = 1\nSELECT * FROM (SELECT @a AS A) T;\nDROP TABLE #t"));
    // Nothing found: the whole text, as before.
    EXPECT_EQ(tov::db::wrapResultQuery(QStringLiteral("EXEC RAPOR"), wrap), QStringLiteral("SELECT * FROM (EXEC RAPOR) T"));
}
