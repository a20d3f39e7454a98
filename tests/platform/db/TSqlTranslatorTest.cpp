// The translator's texts, construct by construct, where the exact text matters; the rows these
// texts give on the engines are checked in TSqlTranslatorRunTest.
#include "platform/db/DbError.h"
#include "platform/db/TSqlTranslator.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

using namespace tov::db;

namespace {

// One row of a translation table: a T-SQL script and the text expected for it on each engine. The
// members point at string literals read as UTF-8, so a row owns nothing and may hold Turkish
// letters.
struct Case {
    const char *tsql;
    // Both expectations are written in the one-line form that describe() gives, not as raw engine
    // SQL. A script of two statements is therefore expected as "first ; second", and an IF with
    // its condition in square brackets.
    const char *sqlite;
    const char *pg;
};

// A script as one line: statements joined by " ; ", IF as "IF [cond] { .. } ELSE { .. }".
QString describe(const SqlScript &script)
{
    // Steps are gathered in script order, so a test that compares the joined text also checks the
    // order in which the statements would run.
    QStringList parts;
    for (const SqlStep &s : script) {
        if (s.kind == SqlStep::Kind::If) {
            // The branches go through describe() again, which is how a nested IF shows up inside
            // the braces of the outer one. Both values are given to a single arg() call because
            // the SQL may itself hold percent signs, as in LIKE '%x%'. With chained calls, a "%1"
            // or "%2" inside the first text could be taken for a place marker.
            QString t = QStringLiteral("IF [%1] { %2 }").arg(s.sql, describe(s.thenSteps));
            // An IF without ELSE and an IF whose ELSE has no steps print the same, so the tables
            // can't tell the two apart.
            if (!s.elseSteps.isEmpty())
                t += QStringLiteral(" ELSE { %1 }").arg(describe(s.elseSteps));
            parts << t;
        } else if (!s.intoTable.isEmpty()) {
            // A step that fills a new table keeps the table's name beside its SQL, not in it. The
            // prefix makes that visible: "SELECT A, B INTO T2 FROM T WHERE C = 1" on SQLite is
            // shown as "[INTO T2] SELECT A, B FROM T WHERE C = 1".
            parts << QStringLiteral("[%1 %2] %3").arg(s.intoTemp ? QStringLiteral("INTO TEMP") : QStringLiteral("INTO"), s.intoTable, s.sql);
        } else {
            parts << s.sql;
        }
    }
    return parts.join(QStringLiteral(" ; "));
}

// Runs each row through both engines and compares the described script with the expected text,
// character by character. It goes by way of translateUncached, so neither the cache nor the order
// of the tests can change the outcome.
void checkTable(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        const QString tsql = QString::fromUtf8(c.tsql);
        // Adds the T-SQL text to any failure reported in this pass of the loop. Without it a
        // failure would point only at the shared comparison below, not at the row that caused it.
        SCOPED_TRACE(c.tsql);
        for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            const char *expected = engine == Engine::SQLite ? c.sqlite : c.pg;
            // The try stands inside the engine loop, so a refusal is recorded as a failure of that
            // one engine and the remaining engine and rows are still checked.
            try {
                // The comparison is made on std::string so that GoogleTest prints both texts
                // readably when they differ.
                EXPECT_EQ(describe(TSqlTranslator::translateUncached(tsql, engine)).toStdString(), std::string(expected)) << engineName(engine).toStdString();
            } catch (const DbError &e) {
                ADD_FAILURE() << engineName(engine).toStdString() << ": " << e.message().toStdString();
            }
        }
    }
}

// Gives the message with which the translator refuses a text, or an empty string when it
// translates it. Callers lean on both outcomes: isEmpty() means accepted, and contains() with a
// non-empty fragment fails for an accepted text as well as for the wrong message.
QString refusal(const QString &tsql, Engine engine)
{
    try {
        TSqlTranslator::translateUncached(tsql, engine);
    } catch (const DbError &e) {
        // A refusal must be of the Untranslatable kind. This is an EXPECT, not an ASSERT, so
        // another kind is reported and the message still goes back to the caller for its own
        // check.
        EXPECT_EQ(e.kind(), ErrorKind::Untranslatable);
        return e.message();
    }
    return QString();
}

} // namespace

// Quoting changes form but not content. [A]]B] is the name A]B, with the doubled bracket undone,
// and comes out as "A]B" on SQLite. PostgreSQL gets "a]b", because it keeps the case of a quoted
// name and the objects there are named in lower case.
TEST(TSqlTranslator, TokensPassIntact)
{
    checkTable({
        {"SELECT 'O''Neil', N'Şişli', [A]]B], \"Ad Soyad\" FROM T", "SELECT 'O''Neil', 'Şişli', \"A]B\", \"Ad Soyad\" FROM T",
         "SELECT 'O''Neil', 'Şişli', \"a]b\", \"ad soyad\" FROM T"},
        // A line comment ends at CR as well as at LF; block comments nest.
        {"SELECT A -- yorum 'x\rFROM T", "SELECT A FROM T", "SELECT A FROM T"},
        {"SELECT A --- yorum\nFROM T", "SELECT A FROM T", "SELECT A FROM T"},
        {"SELECT A /* dış /* iç */ hâlâ */ FROM T", "SELECT A FROM T", "SELECT A FROM T"},
        {"SELECT '--', '/*' FROM T", "SELECT '--', '/*' FROM T", "SELECT '--', '/*' FROM T"},
        // Parameters are left alone; colons inside strings are no parameters.
        {"SELECT A FROM T WHERE B = :KNO AND C = ? AND D = '12:30' AND E = '::x'",
         "SELECT A FROM T WHERE B = :KNO AND C = ? AND D = '12:30' AND E = '::x' COLLATE TRNOCASE",
         "SELECT A FROM T WHERE B = :KNO AND public.tsql_eq(C, ?) AND public.tsql_eq(D, '12:30') AND public.tsql_eq(E, '::x')"},
        {"SELECT 1.5e3, .5, 10., 0x0A1B FROM T", "SELECT 1.5e3, .5, 10., X'0A1B' FROM T", "SELECT 1.5e3, .5, 10., decode('0A1B', 'hex') FROM T"},
        {"SELECT @@IDENTITY, SCOPE_IDENTITY()", "SELECT last_insert_rowid(), last_insert_rowid()", "SELECT lastval(), lastval()"},
        {"SELECT A FROM T WHERE B !< 1 AND C != 2 AND D <> 3", "SELECT A FROM T WHERE B >= 1 AND C != 2 AND D <> 3",
         "SELECT A FROM T WHERE B >= 1 AND C != '2' AND D <> '3'"},
        // Non-ASCII unquoted names: PostgreSQL folds only ASCII letters, so they are quoted,
        // lower-cased as the dialect names the program's objects.
        {"SELECT ÜNVAN FROM ÇARŞI", "SELECT ÜNVAN FROM ÇARŞI", "SELECT \"ünvan\" FROM \"çarşi\""},
    });
}

// The schema dbo disappears in any letter case, quoted or not, also in front of a column as in
// dbo.T.A. A database name stays as the qualifier: RAZEZOVURI..T becomes RAZEZOVURI.T on SQLite
// and razezovuri.T on PostgreSQL.
TEST(TSqlTranslator, NamesSchemasAndDatabases)
{
    // The LOG row guards against taking a table for the function of the same name, which is
    // rewritten to ln() elsewhere. The [USER] row shows that quotes are kept where the source had
    // brackets, since the bare word is reserved on PostgreSQL.
    checkTable({
        {"SELECT * FROM dbo.T, DBO.U, [dbo].[V]", "SELECT * FROM T, U, \"V\"", "SELECT * FROM T, U, \"v\""},
        {"SELECT dbo.T.A, [T].[B] FROM dbo.T", "SELECT T.A, \"T\".\"B\" FROM T", "SELECT T.A, \"t\".\"b\" FROM T"},
        {"SELECT * FROM RAZEZOVURI..T, RAZEZOVURI.DBO.U, [RAZEZOVURI].[dbo].[V]",
         "SELECT * FROM RAZEZOVURI.T, RAZEZOVURI.U, \"RAZEZOVURI\".\"V\"", "SELECT * FROM razezovuri.T, razezovuri.U, \"razezovuri\".\"v\""},
        {"SELECT R.A FROM STD_REPORTS..RT_REPORTS R", "SELECT R.A FROM STD_REPORTS.RT_REPORTS R", "SELECT R.A FROM std_reports.RT_REPORTS R"},
        {"INSERT INTO LOG (A) VALUES (1)", "INSERT INTO LOG (A) VALUES (1)", "INSERT INTO LOG (A) VALUES (1)"},
        {"SELECT [USER], [TABLE] FROM [USER]", "SELECT \"USER\", \"TABLE\" FROM \"USER\"", "SELECT \"user\", \"table\" FROM \"user\""},
    });
}

// The databases a statement may name are the application's to give: another name is refused,
// also one that an earlier list allowed and whose translation the cache still holds.
TEST(TSqlTranslator, OnlyTheDatabasesGivenMayBeNamed)
{
    // The text must be accepted under the list in force when the test starts, so that its
    // translation is in the cache before the list changes.
    const QString setup = QStringLiteral("SELECT * FROM RAZEZOVURI..T");
    const QString other = QStringLiteral("SELECT * FROM OTELB..T");
    EXPECT_NO_THROW(TSqlTranslator::translate(setup, Engine::SQLite));
    EXPECT_FALSE(refusal(other, Engine::SQLite).isEmpty());
    // The new list replaces the old one rather than adding to it. From here on OTELB may be named
    // and RAZEZOVURI may not, which the next two checks show.
    TSqlTranslator::setDatabaseNames({QStringLiteral("OTELB")});
    // This has to go through translate(), not translateUncached(), because the text was cached
    // under the earlier list. If the cache answered without regard to the change, no error would
    // be thrown here.
    EXPECT_THROW(TSqlTranslator::translate(setup, Engine::SQLite), DbError);
    EXPECT_EQ(TSqlTranslator::translateStatement(other, Engine::PostgreSQL), QStringLiteral("SELECT * FROM otelb.T"));
    // The list is shared by the whole process, so it is set back to the names other tests use,
    // such as RAZEZOVURI..T and STD_REPORTS..RT_REPORTS. Without this those rows would be refused
    // when they run later in the same process.
    TSqlTranslator::setDatabaseNames({QStringLiteral("RAZEZOVURI"), QStringLiteral("STD_REPORTS")});
    EXPECT_NO_THROW(TSqlTranslator::translate(setup, Engine::SQLite));
}

// A hint is recognised with or without WITH, after a table name or after an alias, and with
// parentheses of its own inside, as in INDEX(IX_W). Commas between tables must survive while those
// inside the hint go.
TEST(TSqlTranslator, TableHintsAreDropped)
{
    // In the second row the hint touches the next word: WITH(NOLOCK)WHERE. Removing it must leave
    // a blank, or the table name and WHERE would run together.
    checkTable({
        {"SELECT * FROM T WITH(NOLOCK), U WITH (NOLOCK), V (NOLOCK), W WITH (NOLOCK, INDEX(IX_W)), X AS Y WITH (ROWLOCK)",
         "SELECT * FROM T, U, V, W, X AS Y", "SELECT * FROM T, U, V, W, X AS Y"},
        {"SELECT * FROM [LOG] WITH(NOLOCK)WHERE 1=1", "SELECT * FROM \"LOG\" WHERE 1=1", "SELECT * FROM \"log\" WHERE 1=1"},
        {"SELECT * FROM T A (NOLOCK) JOIN U B WITH (UPDLOCK, ROWLOCK) ON A.X = B.X", "SELECT * FROM T A JOIN U B ON A.X = B.X",
         "SELECT * FROM T A JOIN U B ON A.X = B.X"},
    });
}

// LIMIT goes to the end of the SELECT that held the TOP, after its ORDER BY. For a subquery that
// is inside its closing parenthesis, so TOP 1 within an IN list limits the inner rows and not the
// outer ones.
TEST(TSqlTranslator, TopBecomesLimitOfItsOwnSelect)
{
    // T-SQL sorts NULL as the lowest value, as SQLite does, while PostgreSQL treats it as the
    // highest. Hence NULLS FIRST on ascending keys and NULLS LAST on descending ones there.
    // PERCENT rounds up in whole numbers: 10 percent of 15 rows is (15 * 10 + 99) / 100 = 249 /
    // 100 = 2. The counted copy of the query leaves out ORDER BY, which can't change the count,
    // and TOP 100 PERCENT needs no limit at all.
    checkTable({
        {"SELECT TOP 10 A FROM T ORDER BY A DESC", "SELECT A FROM T ORDER BY A COLLATE TRNOCASE DESC LIMIT 10",
         "SELECT A FROM T ORDER BY A DESC NULLS LAST LIMIT 10"},
        {"SELECT DISTINCT TOP (5) A FROM T", "SELECT DISTINCT A FROM T LIMIT 5", "SELECT DISTINCT A FROM T LIMIT 5"},
        {"SELECT A FROM T WHERE B IN (SELECT TOP 1 B FROM U ORDER BY C) ORDER BY 1",
         "SELECT A FROM T WHERE B IN (SELECT B FROM U ORDER BY C COLLATE TRNOCASE LIMIT 1) ORDER BY 1",
         "SELECT A FROM T WHERE B IN (SELECT B FROM U ORDER BY C NULLS FIRST LIMIT 1) ORDER BY 1 NULLS FIRST"},
        {"SELECT TOP 100 PERCENT * FROM (SELECT A FROM T) T", "SELECT * FROM (SELECT A FROM T) T", "SELECT * FROM (SELECT A FROM T) T"},
        {"SELECT TOP 10 PERCENT A FROM T ORDER BY A",
         "SELECT A FROM T ORDER BY A COLLATE TRNOCASE LIMIT (SELECT (COUNT(*) * 10 + 99) / 100 FROM (SELECT A FROM T) AS tov_pct)",
         "SELECT A FROM T ORDER BY A NULLS FIRST LIMIT (SELECT (COUNT(*) * 10 + 99) / 100 FROM (SELECT A FROM T) AS tov_pct)"},
        {"SELECT TOP 0 * FROM T", "SELECT * FROM T LIMIT 0", "SELECT * FROM T LIMIT 0"},
        {"SELECT TOP 50 PERCENT N = A FROM T",
         "SELECT A AS N FROM T LIMIT (SELECT (COUNT(*) * 50 + 99) / 100 FROM (SELECT A AS N FROM T) AS tov_pct)",
         "SELECT A AS N FROM T LIMIT (SELECT (COUNT(*) * 50 + 99) / 100 FROM (SELECT A AS N FROM T) AS tov_pct)"},
        {"INSERT INTO U (A) SELECT TOP 3 A FROM T", "INSERT INTO U (A) SELECT TSQL_STORE(A, 'A', 1, 'U', 'c0', 'A', 1, 'T') FROM T LIMIT 3",
         "INSERT INTO U (A) SELECT public.tsql_storeas(A, (SELECT A FROM U WHERE false)) FROM T LIMIT 3"},
    });
}

// T-SQL's short names for date parts are brought to one spelling first: mm becomes month and HH
// becomes hour. On SQLite the part is then passed as a string to a function, while on PostgreSQL
// each part picks its own expression.
TEST(TSqlTranslator, DateAndTimeFunctions)
{
    // DATEDIFF counts the boundaries crossed, not the time elapsed, so PostgreSQL cuts both
    // moments to the unit before subtracting. From 10:59 to 11:01 the cut values are 10:00 and
    // 11:00, and 3600 seconds / 3600 gives 1. The operands also change places, since DATEDIFF(day,
    // A, B) means B minus A. In CONVERT the length cuts the formatted text: style 108 gives
    // 12:30:45, and VARCHAR(5) leaves 12:30.
    checkTable({
        {"SELECT GETDATE(), CURRENT_TIMESTAMP, GETUTCDATE()", "SELECT datetime('now','localtime'), datetime('now','localtime'), datetime('now')",
         "SELECT LOCALTIMESTAMP(0), LOCALTIMESTAMP(0), CAST(now() AT TIME ZONE 'UTC' AS timestamp(0))"},
        {"SELECT DATEADD(DAY, -1, A), DATEADD(mm, N, A)", "SELECT DATEADD('day', -1, A), DATEADD('month', N, A)",
         "SELECT CAST(tsql_moment(A) + (-1) * INTERVAL '1 day' AS timestamp(3)), CAST(tsql_moment(A) + TRUNC(N) * INTERVAL '1 month' AS timestamp(3))"},
        {"SELECT DATEDIFF(day, A, B)", "SELECT DATEDIFF('day', A, B)",
         "SELECT (CAST(tsql_moment(B) AS date) - CAST(tsql_moment(A) AS date))"},
        {"SELECT DATEDIFF(HH, A, B)", "SELECT DATEDIFF('hour', A, B)",
         "SELECT CAST(EXTRACT(EPOCH FROM date_trunc('hour', tsql_moment(B)) - date_trunc('hour', tsql_moment(A))) / 3600 AS bigint)"},
        {"SELECT YEAR(A), DATEPART(minute, A)", "SELECT DATEPART('year', A), DATEPART('minute', A)",
         "SELECT CAST(EXTRACT(YEAR FROM tsql_moment(A)) AS integer), CAST(EXTRACT(MINUTE FROM tsql_moment(A)) AS integer)"},
        {"SELECT CONVERT(NVARCHAR(10), A, 104), CONVERT(VARCHAR(5), A, 108)",
         "SELECT substr(TSQL_FORMATDATE(A, 104), 1, 10), substr(TSQL_FORMATDATE(A, 108), 1, 5)",
         "SELECT CAST(left(tsql_style_text(A, text 'DD.MM.YYYY', false), 10) AS citext), CAST(left(tsql_style_text(A, text 'HH24:MI:SS', true), 5) AS citext)"},
        {"SELECT CONVERT(DATETIME, B, 103), CAST(G AS DATETIME), CAST(H AS DATE)", "SELECT TSQL_DATETIME(B, 103), TSQL_DATETIME(G), TSQL_DATE(H)",
         "SELECT CAST(to_timestamp(B, 'DD/MM/YYYY') AS timestamp(3)), CAST(tsql_moment(G) AS timestamp(3)), CAST(tsql_moment(H) AS date)"},
    });
}

// On SQLite the literal carries the collation, since an explicit COLLATE on either operand decides
// the comparison. On PostgreSQL tsql_eq() takes the place of the operator. It only has an "equal"
// form, so '<>' becomes NOT tsql_eq(..), and a NOT already in the source gives the doubled NOT NOT
// of the first row. An IN list of literals becomes a chain of ORs, while the NOT IN list with the
// column D stays as written. Two literals are trimmed during translation: 'a  ' = 'A' compares 'a'
// with 'A'.
TEST(TSqlTranslator, TextEqualityIgnoresTrailingBlanksOnlyWhereItIsWhole)
{
    // Only a whole column, variable or literal on each side of '=' / '<>' is wrapped; anything
    // binding tighter than the comparison, an assignment or an alias is left alone.
    checkTable({
        {"SELECT A FROM T WHERE NOT t.B <> 'x ' OR 'y' = [C]", "SELECT A FROM T WHERE NOT t.B <> 'x ' COLLATE TRNOCASE OR 'y' COLLATE TRNOCASE = \"C\"",
         "SELECT A FROM T WHERE NOT NOT public.tsql_eq(t.B, 'x ') OR public.tsql_eq('y', \"c\")"},
        {"SELECT A FROM T WHERE B = 'x' + C OR D + B = 'y' OR B = 'z' COLLATE Turkish_CI_AS",
         "SELECT A FROM T WHERE B = 'x' || C OR TSQL_ADD(D, B, '+ c0 c1', 'D', 1, 'T', 'B', 1, 'T') = 'y' COLLATE TRNOCASE OR B = 'z' COLLATE TRNOCASE",
         "SELECT A FROM T WHERE B = CAST('x' || C AS citext) OR public.tsql_decstep(public.tsql_int(D) + public.tsql_int(B), (SELECT "
         "public.tsql_typmod('+ c0 c1', 'D', '1', 'T', 'B', '1', 'T'))) = 'y' OR B = 'z'"},
        {"UPDATE T SET B = 'x' WHERE C = '1'", "UPDATE T SET B = 'x' WHERE C = '1'", "UPDATE T SET B = 'x' WHERE public.tsql_eq(C, '1')"},
        {"SELECT Ad = 'x', B FROM T WHERE B IN ('a ', 'b')", "SELECT 'x' COLLATE TRNOCASE AS Ad, B FROM T WHERE B IN ('a ', 'b')",
         "SELECT 'x' AS Ad, B FROM T WHERE (public.tsql_eq(B, 'a ') OR public.tsql_eq(B, 'b'))"},
        {"SELECT CASE t.B WHEN N'a ' THEN 1 WHEN C THEN 2 END, B NOT IN ('c', D)", "SELECT CASE t.B WHEN 'a ' THEN 1 WHEN C THEN 2 END, B NOT IN ('c', D)",
         "SELECT CASE public.tsql_rtrim(t.B) WHEN 'a' THEN 1 WHEN C THEN 2 END, B NOT IN ('c', D)"},
        {"SELECT CASE WHEN 'a  ' = 'A' THEN 1 END", "SELECT CASE WHEN 'a  ' COLLATE TRNOCASE = 'A' COLLATE TRNOCASE THEN 1 END",
         "SELECT CASE WHEN CAST('a' AS citext) = CAST('A' AS citext) THEN 1 END"},
    });
}

// A literal that reads as a date gets the collation TSQLDATE where a text such as 'USD' gets
// TRNOCASE. The column's type is not in the statement, so the difference has to be made without
// it.
TEST(TSqlTranslator, DateLiteralsCompareAsMomentsOnSqlite)
{
    // SQLite treats BETWEEN as two separate comparisons and settles the collation for each, so
    // both bounds need their own COLLATE. With it on the first bound alone, the upper one would be
    // compared under the column's collation.
    checkTable({
        {"SELECT A FROM T WHERE TARIH = '2024-03-05' AND KODU = 'USD'",
         "SELECT A FROM T WHERE TARIH = '2024-03-05' COLLATE TSQLDATE AND KODU = 'USD' COLLATE TRNOCASE",
         "SELECT A FROM T WHERE public.tsql_eq(TARIH, '2024-03-05') AND public.tsql_eq(KODU, 'USD')"},
        {"SELECT A FROM T WHERE TARIH BETWEEN '2024-03-01' AND '2024-03-31 23:59:59'",
         "SELECT A FROM T WHERE TARIH BETWEEN '2024-03-01' COLLATE TSQLDATE AND '2024-03-31 23:59:59' COLLATE TSQLDATE",
         "SELECT A FROM T WHERE TARIH BETWEEN '2024-03-01' AND '2024-03-31 23:59:59'"},
        // Not compared: left as it is.
        {"INSERT INTO T (TARIH) VALUES ('2024-03-05')", "INSERT INTO T (TARIH) VALUES ('2024-03-05')", "INSERT INTO T (TARIH) VALUES ('2024-03-05')"},
    });
}

// A length that T-SQL leaves out is filled in: CAST to NVARCHAR without one means 30 characters,
// NVARCHAR(MAX) means no cut, and NUMERIC(10) means a scale of 0.
TEST(TSqlTranslator, TypeConversions)
{
    // BIT turns each non-zero number into 1, so the value is compared with 0 and not merely
    // converted: 5 gives 5 <> 0, which is true, which is 1. PostgreSQL casts boolean to integer
    // but not to smallint directly, hence the extra integer step.
    checkTable({
        {"SELECT CONVERT(INT, C), CAST(D AS NVARCHAR(20)), CAST(D AS NVARCHAR), CAST(D AS NVARCHAR(MAX))",
         "SELECT TSQL_TOINT(C, 0, 0), substr(CAST(D AS TEXT), 1, 20), substr(CAST(D AS TEXT), 1, 30), CAST(D AS TEXT)",
         "SELECT CAST(tsql_trunc(C) AS integer), CAST(CAST(tsql_text(D) AS varchar(20)) AS citext), CAST(CAST(tsql_text(D) AS varchar(30)) AS citext), CAST(tsql_text(D) AS citext)"},
        {"SELECT CAST(E AS DECIMAL(18,2)), CAST(E AS NUMERIC(10)), CAST(E AS FLOAT)",
         "SELECT TSQL_TODECIMAL(E, 18, 2, 1, 0), TSQL_TODECIMAL(E, 10, 0, 1, 0), TSQL_FLOAT(E, 0)",
         "SELECT CAST(tsql_decimal(E, false) AS numeric(18,2)), CAST(tsql_decimal(E, false) AS numeric(10,0)), CAST(tsql_float(E) AS double precision)"},
        {"SELECT CAST(1 AS BIT), CAST(F AS BIT)", "SELECT (CAST(1 AS INTEGER) <> 0), (CAST(F AS INTEGER) <> 0)",
         "SELECT CAST(CAST(CAST(1 AS integer) <> 0 AS integer) AS smallint), CAST(CAST(CAST(F AS integer) <> 0 AS integer) AS smallint)"},
    });
}

// Functions with a near namesake are where a plain renaming would go wrong. LOG is the natural
// logarithm in T-SQL, so both engines get ln(). LEN ignores trailing blanks, so the text is
// trimmed on the right before its length is taken: 'ab ' counts 2.
TEST(TSqlTranslator, TextFunctions)
{
    // strpos() takes the searched text first and CHARINDEX takes it second, so the arguments swap
    // on PostgreSQL. SUBSTRING with the literal start 2 can use SQLite's substr(), but a start
    // known only at run time goes to TSQL_SUBSTRING, because substr() counts a negative start from
    // the end of the text. PostgreSQL takes backslash as the LIKE escape by default, and ESCAPE ''
    // switches that off; SQLite has no default escape, so nothing is added there.
    checkTable({
        {"SELECT ISNULL(A, 0), ISNULL(B, '')", "SELECT IFNULL(A, 0), IFNULL(B, '')", "SELECT public.tsql_keeptype(COALESCE(A, 0), A), COALESCE(B, '')"},
        {"SELECT CHARINDEX('a', B), LEN(C)", "SELECT CHARINDEX('a', B), length(rtrim(C, ' '))",
         "SELECT strpos(CAST(B AS citext), CAST('a' AS citext)), length(rtrim(CAST(C AS text), ' '))"},
        {"SELECT SUBSTRING(D, 2, 3), SUBSTRING(D, N, 3), LEFT(E, 2), RIGHT(E, 2)",
         "SELECT substr(D, 2, 3), TSQL_SUBSTRING(D, N, 3), substr(E, 1, 2), TSQL_RIGHT(E, 2)",
         "SELECT CAST(substr(CAST(D AS text), 2, 3) AS citext), CAST(substr(CAST(D AS text), N, 3) AS citext), "
         "CAST(left(CAST(E AS text), 2) AS citext), CAST(right(CAST(E AS text), 2) AS citext)"},
        {"SELECT UPPER(F), LTRIM(G)", "SELECT upper(F), ltrim(G)", "SELECT CAST(upper(CAST(F AS text)) AS citext), CAST(ltrim(CAST(G AS text)) AS citext)"},
        {"SELECT IIF(A > 1, 'b', 'c'), CONCAT(A, B), NEWID()",
         "SELECT CASE WHEN A > 1 THEN 'b' ELSE 'c' END, (COALESCE(CAST(A AS TEXT), '') || COALESCE(CAST(B AS TEXT), '')), NEWID()",
         "SELECT CASE WHEN A > 1 THEN 'b' ELSE 'c' END, CAST(concat(CAST(tsql_text(A) AS citext), CAST(tsql_text(B) AS citext)) AS citext), "
         "upper(CAST(gen_random_uuid() AS text))"},
        {"SELECT ROUND(A, 2), CEILING(A), LOG(A), COUNT_BIG(*) FROM T", "SELECT round(A, 2), ceil(A), ln(A), COUNT(*) FROM T",
         "SELECT tsql_round(A, 2), ceiling(A), ln(A), COUNT(*) FROM T"},
        // T-SQL has no escape character unless ESCAPE names one.
        {"SELECT A FROM T WHERE B LIKE 'a\\%' AND C LIKE '%x%' ESCAPE '\\'",
         "SELECT A FROM T WHERE B LIKE 'a\\%' AND C LIKE '%x%' ESCAPE '\\'",
         "SELECT A FROM T WHERE B LIKE 'a\\%' ESCAPE '' AND C LIKE '%x%' ESCAPE '\\'"},
        {"SELECT A COLLATE Turkish_CI_AS FROM T", "SELECT A COLLATE TRNOCASE FROM T", "SELECT A FROM T"},
    });
}

// The plus sign is read from its operands: literals, text functions such as LEFT, casts to VARCHAR
// and a CASE with text branches all count as text. PostgreSQL wraps the finished chain once in a
// cast to citext, so that the result compares without regard to case.
TEST(TSqlTranslator, StringPlusRule)
{
    // The strings such as '+ c0 c1' describe the calculation to the helper functions: the operator
    // comes first, and c0 and c1 refer in turn to the column groups that follow, here A of T and B
    // of T. k1 appears for the literal 1 and the literal 2 alike, so it doesn't carry the value. N
    // * 2 is put in parentheses behind 'n=' ||, because || binds tighter than * on SQLite and
    // would otherwise join first. A sum of literals such as 2 - 1 needs no helper and passes
    // unchanged.
    checkTable({
        // A text operand anywhere in the chain makes it a concatenation.
        {"SELECT A + ' ' + B, 'x' + C + D FROM T", "SELECT A || ' ' || B, 'x' || C || D FROM T",
         "SELECT CAST(A || ' ' || B AS citext), CAST('x' || C || D AS citext) FROM T"},
        {"SELECT ISNULL(AD, '') + ' ' + ISNULL(SOYAD, '') AS ADI FROM T", "SELECT IFNULL(AD, '') || ' ' || IFNULL(SOYAD, '') AS ADI FROM T",
         "SELECT CAST(COALESCE(AD, '') || ' ' || COALESCE(SOYAD, '') AS citext) AS ADI FROM T"},
        {"SELECT LEFT(A, 1) + B, CAST(N AS VARCHAR(5)) + B FROM T", "SELECT substr(A, 1, 1) || B, substr(TSQL_TYPEDTEXT(N, -1, 'c0', 'N', 1, 'T'), 1, 5) || B FROM T",
         "SELECT CAST(CAST(left(CAST(A AS text), 1) AS citext) || B AS citext), CAST(CAST(CAST(tsql_text(N) AS varchar(5)) AS citext) || B AS citext) FROM T"},
        {"SELECT CASE WHEN A = 1 THEN 'y' ELSE 'z' END + B FROM T", "SELECT CASE WHEN A = 1 THEN 'y' ELSE 'z' END || B FROM T",
         "SELECT CAST(CASE WHEN A = '1' THEN 'y' ELSE 'z' END || B AS citext) FROM T"},
        // Operands with their own operators keep them.
        {"SELECT 'n=' + N * 2 FROM T", "SELECT 'n=' || (TSQL_INT(N * 2, '* c0 k1', 'N', 1, 'T')) FROM T",
         "SELECT CAST('n=' || (public.tsql_decstep(N * 2, (SELECT public.tsql_typmod('* c0 k1', 'N', '1', 'T')))) AS citext) FROM T"},
        // Known numbers add; where a column's type is not known (it may hold date-times, which
        // SQLite keeps as texts) SQLite decides by the values, for '+' and '-' alike. Where a
        // column may be smallmoney, the other operand may be a whole number converted to it, so
        // TSQL_ADD keeps its check. On PostgreSQL a step a column may make a decimal of 38
        // digits takes that type, worked out once per statement.
        {"SELECT A + 1, ISNULL(B, 0) + C, A + B, A - 1, 2 - 1, COUNT(*) - 1 FROM T",
         // Amounts reach the client with their type's scale; they keep the names SQLite gives them.
         "SELECT TSQL_SCALED(TSQL_ADD(A, 1), '+ c0 k1', 'A', 1, 'T') AS \"TSQL_ADD(A, 1)\", "
         "TSQL_SCALED(TSQL_ADD(IFNULL(B, 0), C, '+ c0 c1', 'B', 1, 'T', 'C', 1, 'T'), '+ c0 c1', 'B', 1, 'T', 'C', 1, 'T') AS "
         "\"TSQL_ADD(IFNULL(B, 0), C, '+ c0 c1', 'B', 1, 'T', 'C', 1, 'T')\", "
         "TSQL_SCALED(TSQL_ADD(A, B, '+ c0 c1', 'A', 1, 'T', 'B', 1, 'T'), '+ c0 c1', 'A', 1, 'T', 'B', 1, 'T') AS "
         "\"TSQL_ADD(A, B, '+ c0 c1', 'A', 1, 'T', 'B', 1, 'T')\", "
         "TSQL_SCALED(TSQL_SUB(A, 1), '- c0 k1', 'A', 1, 'T') AS \"TSQL_SUB(A, 1)\", 2 - 1, TSQL_INT(COUNT(*) - 1, '- i10 k1') FROM T",
         "SELECT public.tsql_decstep(A + 1, (SELECT public.tsql_typmod('+ c0 k1', 'A', '1', 'T'))), "
         "public.tsql_decstep(public.tsql_keeptype(COALESCE(B, 0), B) + C, (SELECT public.tsql_typmod('+ c0 c1', 'B', '1', 'T', 'C', '1', 'T'))), "
         "public.tsql_decstep(public.tsql_int(A) + public.tsql_int(B), (SELECT public.tsql_typmod('+ c0 c1', 'A', '1', 'T', 'B', '1', 'T'))), "
         "public.tsql_decstep(A - 1, (SELECT public.tsql_typmod('- c0 k1', 'A', '1', 'T'))), 2 - 1, COUNT(*) - 1 FROM T"},
        {"SELECT GETDATE() + 1", "SELECT TSQL_ADD(datetime('now','localtime'), 1)", "SELECT LOCALTIMESTAMP(0) + 1"},
        {"SELECT TOP 1 'a' + B FROM T WHERE C = 'd' + E", "SELECT 'a' || B FROM T WHERE C = 'd' || E LIMIT 1",
         "SELECT CAST('a' || B AS citext) FROM T WHERE C = CAST('d' || E AS citext) LIMIT 1"},
    });
}

// Neither engine accepts a qualified column on the left of SET, so A.X becomes X, while the right
// side keeps B.Y. Each join condition and the WHERE condition go into parentheses of their own
// before they are joined by AND, so that an OR inside one of them can't spill into the next.
TEST(TSqlTranslator, UpdateAndDeleteWithFrom)
{
    // The second argument of tsql_storeas(), such as (SELECT X FROM T WHERE false), gives no row
    // and hence NULL, but it has the column's type. The function learns what it stores into
    // without a value being read from the table. Only inner joins can be rewritten this way; the
    // refusal test covers the outer join.
    checkTable({
        // The self form is a plain UPDATE, never a self cross join.
        {"UPDATE T SET A = ISNULL(A,0) + 1 FROM T (NOLOCK) WHERE B = 'x'", "UPDATE T SET A = TSQL_STORE(TSQL_SCALED(IFNULL(A, 0) + 1, '+ c0 k1', 'A', 1, 'T'), 'A', 1, 'T', '+ c0 k1', 'A', 1, 'T') WHERE B = 'x' COLLATE TRNOCASE",
         "UPDATE T SET A = public.tsql_storeas(public.tsql_decstep(public.tsql_keeptype(COALESCE(A, 0), A) + 1, (SELECT public.tsql_typmod('+ c0 k1', "
         "'A', '1', 'T'))), (SELECT A FROM T WHERE false)) WHERE public.tsql_eq(B, 'x')"},
        {"UPDATE RES SET ANAHTAR=(SELECT COUNT(*) FROM L AS A WHERE A.KNO=RES.KNO) FROM RES WHERE KNO=5",
         "UPDATE RES SET ANAHTAR = TSQL_STORE((SELECT COUNT(*) FROM L AS A WHERE A.KNO=RES.KNO), 'ANAHTAR', 1, 'RES', 'i10') WHERE KNO=5",
         "UPDATE RES SET ANAHTAR = public.tsql_storeas((SELECT COUNT(*) FROM L AS A WHERE A.KNO=RES.KNO), (SELECT ANAHTAR FROM RES WHERE false)) WHERE KNO='5'"},
        // A join: the target keeps its alias, the join condition moves into WHERE.
        {"UPDATE A SET A.X = B.Y FROM T A INNER JOIN U B ON B.ID = A.ID WHERE B.Z = 1",
         "UPDATE T AS A SET X = TSQL_STORE(B.Y, 'X', 2, 'A', 'T', 'c0', 'Y', 1, 'U') FROM U AS B WHERE (B.ID = A.ID) AND (B.Z = 1)",
         "UPDATE T AS A SET X = public.tsql_storeas(B.Y, (SELECT X FROM T WHERE false)) FROM U AS B WHERE (B.ID = A.ID) AND (B.Z = '1')"},
        {"UPDATE T SET X = U.Y FROM T JOIN U ON U.ID = T.ID JOIN V ON V.ID = U.V",
         "UPDATE T SET X = TSQL_STORE(U.Y, 'X', 1, 'T', 'c0', 'Y', 1, 'U') FROM U, V WHERE (U.ID = T.ID) AND (V.ID = U.V)",
         "UPDATE T SET X = public.tsql_storeas(U.Y, (SELECT X FROM T WHERE false)) FROM U, V WHERE (U.ID = T.ID) AND (V.ID = U.V)"},
        {"UPDATE T SET X = U.Y FROM U WHERE U.ID = T.ID", "UPDATE T SET X = TSQL_STORE(U.Y, 'X', 1, 'T', 'c0', 'Y', 1, 'U') FROM U WHERE U.ID = T.ID",
         "UPDATE T SET X = public.tsql_storeas(U.Y, (SELECT X FROM T WHERE false)) FROM U WHERE U.ID = T.ID"},
        {"DELETE T WHERE A = 1", "DELETE FROM T WHERE A = 1", "DELETE FROM T WHERE A = '1'"},
        {"DELETE FROM T FROM T (NOLOCK) WHERE A = 1", "DELETE FROM T WHERE A = 1", "DELETE FROM T WHERE A = '1'"},
        {"DELETE A FROM T A WHERE A.B = 2", "DELETE FROM T AS A WHERE A.B = 2", "DELETE FROM T AS A WHERE A.B = '2'"},
    });
}

// Each IF condition becomes a query that returns a single 1 or 0, so it can be run like any other
// statement. A condition that comes out as NULL falls to ELSE 0 and so counts as not met, as in
// T-SQL.
TEST(TSqlTranslator, ScriptsOfSeveralStatementsAndIf)
{
    // Statements may follow each other with no semicolon, so a new one is recognised by its first
    // word. The SELECT after UNION and the ELSE of a CASE look the same but belong to the running
    // statement. GO only separates, and SET NOCOUNT ON gives no step. In the expected texts the
    // literal 2 is stored through a helper and the literal 1 is not, so swapping one for the other
    // in a row changes its expectation.
    checkTable({
        {"IF EXISTS (SELECT * FROM T WHERE A = 1) UPDATE T SET B = 2 ELSE INSERT INTO T (A, B) VALUES (1, 2)",
         "IF [SELECT CASE WHEN EXISTS (SELECT * FROM T WHERE A = 1) THEN 1 ELSE 0 END] { UPDATE T SET B = TSQL_STORE(2, 'B', 1, 'T', 'k1') } ELSE { INSERT INTO T (A, B) VALUES (1, TSQL_STORE(2, 'B', 1, 'T', 'k1')) }",
         "IF [SELECT CASE WHEN EXISTS (SELECT * FROM T WHERE A = '1') THEN 1 ELSE 0 END] { UPDATE T SET B = public.tsql_storeas(2, (SELECT B FROM T WHERE false)) } ELSE { INSERT INTO T (A, B) VALUES (1, public.tsql_storeas(2, (SELECT B FROM T WHERE false))) }"},
        {" IF NOT (EXISTS(SELECT TOP 1 A FROM T)) BEGIN \rINSERT INTO T (A) VALUES (1)\rINSERT INTO T (A) VALUES (2)\rEND",
         "IF [SELECT CASE WHEN NOT (EXISTS(SELECT A FROM T LIMIT 1)) THEN 1 ELSE 0 END] { INSERT INTO T (A) VALUES (1) ; INSERT INTO T (A) VALUES (TSQL_STORE(2, 'A', 1, 'T', 'k1')) }",
         "IF [SELECT CASE WHEN NOT (EXISTS(SELECT A FROM T LIMIT 1)) THEN 1 ELSE 0 END] { INSERT INTO T (A) VALUES (1) ; INSERT INTO T (A) VALUES (public.tsql_storeas(2, (SELECT A FROM T WHERE false))) }"},
        {"IF (SELECT COUNT(*) FROM T)=0 \r\nINSERT INTO T (A) VALUES(1)",
         "IF [SELECT CASE WHEN (SELECT COUNT(*) FROM T)=0 THEN 1 ELSE 0 END] { INSERT INTO T (A) VALUES(1) }",
         "IF [SELECT CASE WHEN (SELECT COUNT(*) FROM T)=0 THEN 1 ELSE 0 END] { INSERT INTO T (A) VALUES(1) }"},
        // Nested IF; the ELSE belongs to the inner one, as in T-SQL.
        {"IF A = 1 IF B = 2 DELETE FROM T ELSE DELETE FROM U",
         "IF [SELECT CASE WHEN A = 1 THEN 1 ELSE 0 END] { IF [SELECT CASE WHEN B = 2 THEN 1 ELSE 0 END] { DELETE FROM T } ELSE { DELETE FROM U } }",
         "IF [SELECT CASE WHEN A = '1' THEN 1 ELSE 0 END] { IF [SELECT CASE WHEN B = '2' THEN 1 ELSE 0 END] { DELETE FROM T } ELSE { DELETE FROM U } }"},
        {"INSERT INTO T (A) VALUES (:A)\rSELECT @@IDENTITY", "INSERT INTO T (A) VALUES (:A) ; SELECT last_insert_rowid()",
         "INSERT INTO T (A) VALUES (:A) ; SELECT lastval()"},
        {"UPDATE T SET A = 1; UPDATE U SET B = 2;", "UPDATE T SET A = 1 ; UPDATE U SET B = TSQL_STORE(2, 'B', 1, 'U', 'k1')",
         "UPDATE T SET A = 1 ; UPDATE U SET B = public.tsql_storeas(2, (SELECT B FROM U WHERE false))"},
        {"UPDATE T SET A = 1 UPDATE U SET B = 2 DELETE FROM V", "UPDATE T SET A = 1 ; UPDATE U SET B = TSQL_STORE(2, 'B', 1, 'U', 'k1') ; DELETE FROM V",
         "UPDATE T SET A = 1 ; UPDATE U SET B = public.tsql_storeas(2, (SELECT B FROM U WHERE false)) ; DELETE FROM V"},
        {"UPDATE T SET A = 1\nGO\nSELECT A FROM T UNION SELECT B FROM U\nSELECT 1", "UPDATE T SET A = 1 ; SELECT A FROM T UNION SELECT B FROM U ; SELECT 1",
         "UPDATE T SET A = 1 ; SELECT A FROM T UNION SELECT B FROM U ; SELECT 1"},
        // CASE .. ELSE .. END inside a statement does not end it.
        {"SELECT CASE WHEN A = 1 THEN 2 ELSE 3 END FROM T", "SELECT CASE WHEN A = 1 THEN 2 ELSE 3 END FROM T",
         "SELECT CASE WHEN A = '1' THEN 2 ELSE 3 END FROM T"},
        {"SET NOCOUNT ON\rDELETE FROM T", "DELETE FROM T", "DELETE FROM T"},
        {"SELECT A, B INTO T2 FROM T WHERE C = 1", "[INTO T2] SELECT A, B FROM T WHERE C = 1", "CREATE TABLE T2 AS SELECT A, B FROM T WHERE C = '1'"},
    });
}

// One ALTER TABLE that adds or drops several columns is split into one statement per column,
// because SQLite takes a single column at a time. The table prefix in DROP INDEX T.IX_T goes,
// since index names on both engines belong to the schema and not to the table.
TEST(TSqlTranslator, SchemaStatements)
{
    // PostgreSQL has no IF NOT EXISTS for CREATE DOMAIN, so the script first looks in the catalog
    // and creates the domain only when it is missing. That step must come before the ALTER TABLE
    // that uses the type. The length is part of the name, so NVARCHAR(50) asks for tov_vc50.
    // SQLite requires parentheses around a default that is an expression, as with GETDATE(), but
    // not around a literal such as 0.
    checkTable({
        {" CREATE VIEW V AS \r\n SELECT TOP 100 PERCENT A FROM [LOG] WITH(NOLOCK) \r\n/* Ver No:3 */", "CREATE VIEW V AS SELECT A FROM \"LOG\"",
         "CREATE VIEW V AS SELECT A FROM \"log\""},
        {"CREATE UNIQUE NONCLUSTERED INDEX IX_T ON [T] ([A], [B] DESC) ON [PRIMARY]", "CREATE UNIQUE INDEX IX_T ON \"T\" (\"A\", \"B\" DESC)",
         "CREATE UNIQUE INDEX IX_T ON \"t\" (\"a\", \"b\" DESC)"},
        {"DROP VIEW V", "DROP VIEW V", "DROP VIEW V"},
        {"DROP INDEX T.IX_T", "DROP INDEX IX_T", "DROP INDEX IX_T"},
        {"ALTER TABLE T ADD A INT NULL, B BIT DEFAULT (0)", "ALTER TABLE T ADD COLUMN A INT ; ALTER TABLE T ADD COLUMN B BIT DEFAULT 0",
         "IF [SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_type WHERE typname = 'tov_bit') THEN 0 ELSE 1 END] { CREATE DOMAIN tov_bit AS smallint } ; "
         "ALTER TABLE T ADD COLUMN A integer ; ALTER TABLE T ADD COLUMN B tov_bit DEFAULT 0"},
        {"ALTER TABLE [T] ADD  [C] NVarChar (50) NOT NULL DEFAULT ''",
         "ALTER TABLE \"T\" ADD COLUMN \"C\" VARCHAR(50) COLLATE TRNOCASE NOT NULL DEFAULT ''",
         "IF [SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_type WHERE typname = 'tov_vc50') THEN 0 ELSE 1 END] "
         "{ CREATE DOMAIN tov_vc50 AS citext CHECK (char_length(VALUE) <= 50) } ; ALTER TABLE \"t\" ADD COLUMN \"c\" tov_vc50 NOT NULL DEFAULT ''"},
        {"ALTER TABLE T ADD D DATETIME DEFAULT GETDATE(), E NTEXT", "ALTER TABLE T ADD COLUMN D DATETIME DEFAULT (datetime('now','localtime')) ; ALTER TABLE T ADD COLUMN E TEXT COLLATE TRNOCASE",
         "ALTER TABLE T ADD COLUMN D timestamp(3) DEFAULT (LOCALTIMESTAMP(0)) ; ALTER TABLE T ADD COLUMN E citext"},
        {"ALTER TABLE T DROP COLUMN A, B", "ALTER TABLE T DROP COLUMN A ; ALTER TABLE T DROP COLUMN B", "ALTER TABLE T DROP COLUMN A ; ALTER TABLE T DROP COLUMN B"},
    });
}

// A text that can't be carried over must fail with a message naming the construct, rather than
// give SQL with another meaning. The rows also cover malformed input: unclosed strings, names,
// comments and parentheses, a stray ELSE, a missing END and an empty script.
TEST(TSqlTranslator, ConstructsWithoutCounterpartAreRefusedByName)
{
    // Only a fragment of each message is held, so the wording around it and the position may
    // change freely. The fragments are in Turkish where the message is. None may be empty, because
    // contains() would accept an empty fragment for any message, even for a text that was not
    // refused.
    struct Refusal {
        const char *tsql;
        const char *names; // part of the message that names the construct
    } cases[] = {
        {"SELECT * FROM sysobjects WHERE id = 1", "sysobjects"},
        {"SELECT * FROM sys.views", "sys"},
        {"SELECT * FROM INFORMATION_SCHEMA.COLUMNS", "INFORMATION_SCHEMA"},
        {"SELECT OBJECT_ID(N'T')", "OBJECT_ID()"},
        {"SELECT * FROM BASKA..T", "BASKA.."},
        {"SELECT * FROM SRV.DB.dbo.T", "sunucu"},
        {"SELECT * FROM ##GECICI", "##GECICI"},
        {"DECLARE @T dbo.TUR", "kullanıcı tanımlı tür dbo.TUR"},
        {"DECLARE @T TABLE (A INT) SELECT @T", "tablo değişkeni @T tablo yerine değer"},
        {"DECLARE @A INT, @A INT", "ikinci kez"},
        {"DECLARE @A INT SET @A += 1", "bileşik atama"},
        {"SET DATEFORMAT dmy", "SET DATEFORMAT"},
        {"SELECT A FROM T CROSS APPLY dbo.F(T.A) X", "APPLY"},
        {"SELECT @X", "@X"},
        {"EXEC SPREADID2 'T', 'F'", "EXEC"},
        {"INSERT INTO T EXEC P", "INSERT .. EXEC"},
        {"BEGIN TRANSACTION", "BEGIN TRANSACTION"},
        {"SELECT TOP 5 WITH TIES A FROM T ORDER BY A", "WITH TIES"},
        {"SELECT TOP 12.5 PERCENT A FROM T", "PERCENT"},
        {"UPDATE A SET X = 1 FROM T A LEFT JOIN U B ON B.ID = A.ID", "dış birleştirme"},
        {"DELETE X FROM T A JOIN U B ON B.ID = A.ID", "DELETE hedefi"},
        {"DELETE TOP (10) PERCENT FROM T", "PERCENT"},
        {"UPDATE T SET A += 1", "bileşik atama"},
        {"SELECT DATEADD(fortnight, 1, A)", "fortnight"},
        {"SELECT CONVERT(VARCHAR, A, 7)", "CONVERT biçimi 7"},
        {"SELECT CONVERT(VARCHAR, A, B)", "CONVERT biçimi"},
        {"SELECT CAST(A AS XML)", "XML"},
        {"SELECT FORMAT(A, 'Q3')", "FORMAT() biçimi 'Q3'"},
        {"SELECT FORMAT(A, 'N2', B)", "FORMAT() kültürü"},
        {"CREATE TABLE T (A INT)", "CREATE TABLE"},
        {"CREATE INDEX I ON T (A) WITH (IGNORE_DUP_KEY = ON)", "IGNORE_DUP_KEY"},
        {"ALTER TABLE T ALTER COLUMN A NVARCHAR(20)", "ALTER COLUMN"},
        {"ALTER TABLE T ADD ID INT IDENTITY(1,1)", "IDENTITY"},
        {"SELECT A FROM T FOR XML AUTO", "FOR XML"},
        {"SELECT A FROM T OPTION (RECOMPILE)", "OPTION"},
        {"SELECT 'abc", "kapanmamış metin"},
        {"SELECT [abc FROM T", "kapanmamış [ad]"},
        {"SELECT A /* açık", "kapanmamış /*"},
        {"SELECT (A FROM T", "kapanmamış '('"},
        {"SELECT A) FROM T", "fazladan ')'"},
        {"ELSE SELECT 1", "IF olmadan ELSE"},
        {"IF EXISTS (SELECT 1)", "IF"},
        {"BEGIN SELECT 1", "END eksik"},
        {"BREAK", "WHILE dışında BREAK"},
        {"", "boş"},
    };
    for (const Refusal &r : cases) {
        SCOPED_TRACE(r.tsql);
        // These constructs are refused on both engines, so each row is tried on both. Refusals
        // that concern one engine alone stand below the loop.
        for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            const QString message = refusal(QString::fromUtf8(r.tsql), engine);
            EXPECT_TRUE(message.contains(QString::fromUtf8(r.names))) << message.toStdString();
        }
    }
    // PostgreSQL's LIKE has no [..] classes: with ESCAPE there is no faithful regular expression.
    EXPECT_TRUE(refusal(QStringLiteral("SELECT * FROM T WHERE A LIKE '[ab]!%' ESCAPE '!'"), Engine::PostgreSQL).contains(QStringLiteral("[..]")));
    // The counterpart to the check above: a [..] class without ESCAPE must still be accepted on
    // SQLite, so the refusal can't be widened to all classes.
    EXPECT_TRUE(refusal(QStringLiteral("SELECT * FROM T WHERE A LIKE '[ab]%'"), Engine::SQLite).isEmpty());
    // PostgreSQL's average reads its argument (and its window) more than once: a '?' there
    // would take several of the caller's values.
    EXPECT_TRUE(refusal(QStringLiteral("SELECT AVG(A * ?) OVER (ORDER BY B) FROM T"), Engine::PostgreSQL).contains(QStringLiteral("AVG(?) OVER")));
    // The rule holds without a window too, and the message then names the shorter form, AVG(?).
    EXPECT_TRUE(refusal(QStringLiteral("SELECT AVG(A * ?) FROM T"), Engine::PostgreSQL).contains(QStringLiteral("AVG(?)")));
    // On SQLite the same text has to pass, which ties the refusal to the way PostgreSQL's average
    // is written and not to the placeholder itself.
    EXPECT_TRUE(refusal(QStringLiteral("SELECT AVG(A * ?) OVER (ORDER BY B) FROM T"), Engine::SQLite).isEmpty());
}

TEST(TSqlTranslator, RefusalsSayWhere)
{
    const QString message = refusal(QStringLiteral("SELECT A\r\nFROM T\r\nWHERE B = OBJECT_ID('X')"), Engine::SQLite);
    EXPECT_TRUE(message.contains(QStringLiteral("OBJECT_ID()"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("satır 3, sütun 11"))) << message.toStdString();
    // The message alone is not enough here, so the error is caught directly instead of through
    // refusal(): it must also carry the caller's T-SQL text. ADD_FAILURE covers the case where
    // nothing is thrown.
    try {
        TSqlTranslator::translateUncached(QStringLiteral("SELECT @X"), Engine::PostgreSQL);
        ADD_FAILURE();
    } catch (const DbError &e) {
        EXPECT_EQ(e.sql(), QStringLiteral("SELECT @X"));
    }
}

// A comparison with a CASE that never ends reads no further than the text's own tokens, though
// the tables of a longer text translated before are still there (the engine refuses the text;
// AddressSanitizer sees a read past it).
TEST(TSqlTranslator, AnUnendedCaseAfterAComparisonReadsOnlyItsOwnText)
{
    for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        // This longer text has to be translated first, on the same thread and for the same engine.
        // Its only purpose is to leave more tokens behind than the short text below has; its
        // result is not looked at.
        TSqlTranslator::translateUncached(QStringLiteral("SELECT A, B, C, D, E, F, G, H FROM T WHERE A = 1 AND B = 2 AND C = 3 AND D = 4 "
                                                         "AND E = 5 AND F = 6 AND G = 7 AND H = 8 ORDER BY A, B, C, D"),
                                          engine);
        // The translator itself accepts this text, so no error is expected. The comparison ID = T
        // is what makes it look ahead into the CASE.
        const SqlScript script = TSqlTranslator::translateUncached(QStringLiteral("UPDATE R SET A = 1 WHERE ID = T CASE WHEN"), engine);
        ASSERT_EQ(script.size(), 1);
        // The unfinished CASE must come out just as it stood, at the very end, with nothing from
        // the longer text after it.
        EXPECT_TRUE(script.front().sql.endsWith(QStringLiteral("CASE WHEN"))) << script.front().sql.toStdString();
    }
}

TEST(TSqlTranslator, PlaceholdersMayMoveButNotRepeat)
{
    // Each '?' comes out once; one the rewrite moved binds the caller's parameter of its place.
    EXPECT_EQ(describe(TSqlTranslator::translateUncached(QStringLiteral("SELECT TOP 5 A FROM T WHERE B = ? AND C LIKE ?"), Engine::SQLite)),
              QStringLiteral("SELECT A FROM T WHERE B = ? AND C LIKE ? LIMIT 5"));
    // The two placeholders land in different steps, one in the condition and one in the branch.
    // Each step keeps its own, and neither is repeated when the condition becomes a query.
    EXPECT_EQ(describe(TSqlTranslator::translateUncached(QStringLiteral("IF EXISTS (SELECT * FROM T WHERE A = ?) DELETE FROM T WHERE A = ?"), Engine::PostgreSQL)),
              QStringLiteral("IF [SELECT CASE WHEN EXISTS (SELECT * FROM T WHERE public.tsql_eq(A, ?)) THEN 1 ELSE 0 END] { DELETE FROM T WHERE public.tsql_eq(A, ?) }"));
    // TOP stands before the WHERE of its SELECT but LIMIT stands after it, so a bare move would
    // change the order of the placeholders. Here the counts are lifted into WITH entries at the
    // front and LIMIT reads them from there. The four placeholders then follow the caller's order
    // again: outer TOP, inner TOP, D, B.
    EXPECT_EQ(describe(TSqlTranslator::translateUncached(
                  QStringLiteral("SELECT * FROM (SELECT TOP (?) A FROM T WHERE A IN (SELECT TOP (?) C FROM U WHERE D = ?)) x WHERE B = ?"), Engine::SQLite)),
              QStringLiteral("WITH tov_top (n) AS (SELECT ?), tov_top2 (n) AS (SELECT ?) SELECT * FROM (SELECT A FROM T WHERE A IN (SELECT C FROM U WHERE D = ? "
                             "LIMIT (SELECT n FROM tov_top2)) LIMIT (SELECT n FROM tov_top)) x WHERE B = ?"));
    // A text whose placeholders can't all keep their order, with the expected binding. Entry n of
    // binds belongs to the n-th '?' of the translated SQL and gives the caller's parameter for it,
    // counted from 0.
    struct Moved {
        const char *tsql;
        Engine engine;
        const char *binds;
    };
    // In the first row the caller passes A, the TOP count and B as 0, 1 and 2. The count moves
    // behind B's condition, so the translated text asks for 0, 2, 1. In the third row the count
    // moves to the front instead, ahead of the placeholder in the select list, which gives 1, 0,
    // 2. The CHARINDEX row changes places because strpos() takes its arguments the other way
    // round.
    for (const Moved &m : {Moved{"UPDATE T SET A = ? WHERE ID IN (SELECT TOP (?) ID FROM T WHERE B = ? ORDER BY ID)", Engine::SQLite, "#0,#2,#1"},
                           Moved{"INSERT INTO T2 (ID, N) SELECT TOP (?) ID, ? FROM T WHERE X = ?", Engine::PostgreSQL, "#1,#2,#0"},
                           Moved{"SELECT ? + A FROM (SELECT TOP (?) A FROM T WHERE B = ?) x", Engine::SQLite, "#1,#0,#2"},
                           Moved{"SELECT * FROM T WHERE A = ? AND B IN (SELECT TOP (?) C FROM U)", Engine::SQLite, "#1,#0"},
                           Moved{"SELECT CHARINDEX(?, ?)", Engine::PostgreSQL, "#1,#0"}}) {
        SCOPED_TRACE(m.tsql);
        const SqlScript script = TSqlTranslator::translateUncached(QString::fromLatin1(m.tsql), m.engine);
        // An ASSERT because the next line reads script[0]. A script of another length would make
        // that read invalid or check the wrong step.
        ASSERT_EQ(script.size(), 1);
        EXPECT_EQ(script[0].binds.join(u','), QString::fromLatin1(m.binds)) << script[0].sql.toStdString();
    }
    // A '?' the rewrite would need twice (the body counted for PERCENT) is refused.
    EXPECT_TRUE(refusal(QStringLiteral("SELECT TOP 5 PERCENT A FROM T WHERE B = ?"), Engine::SQLite).contains(QStringLiteral("tekrarlanıyor")));
    // Named parameters are bound by name and may appear anywhere.
    EXPECT_TRUE(refusal(QStringLiteral("SELECT TOP (:N) A FROM T WHERE B = :B"), Engine::SQLite).isEmpty());
}

// For SQL Server the text is already in its own dialect, so it becomes a script of one step and no
// rewriting takes place.
TEST(TSqlTranslator, SqlServerGetsTheTextUnchanged)
{
    // The leading blanks, the brackets, the hint and the N prefix are each something the other
    // engines' translations drop or change, so the comparison below would notice if any of that
    // work ran here.
    const QString tsql = QStringLiteral("  SELECT TOP 1 * FROM [USER] WITH(NOLOCK) WHERE A = N'ş'");
    const SqlScript script = TSqlTranslator::translateUncached(tsql, Engine::SqlServer);
    ASSERT_EQ(script.size(), 1);
    EXPECT_EQ(script[0].sql, tsql);
    // Although the text is not touched, the step still has to be marked by whether it returns
    // rows: true for this SELECT and false for the UPDATE on the next line.
    EXPECT_TRUE(script[0].returnsRows);
    EXPECT_FALSE(TSqlTranslator::translateUncached(QStringLiteral("UPDATE T SET A = 1"), Engine::SqlServer)[0].returnsRows);
    // A DECLARE standing alone counts as one statement here and must come back as written, also
    // through the stricter translateStatement().
    EXPECT_EQ(TSqlTranslator::translateStatement(QStringLiteral("DECLARE @X INT"), Engine::SqlServer), QStringLiteral("DECLARE @X INT"));
}

TEST(TSqlTranslator, TranslateStatementWantsExactlyOne)
{
    EXPECT_EQ(TSqlTranslator::translateStatement(QStringLiteral("SELECT A FROM dbo.T WITH (NOLOCK)"), Engine::SQLite), QStringLiteral("SELECT A FROM T"));
    // Two statements can't be given back as one text, so this is an error rather than a silent
    // loss of the second.
    EXPECT_THROW(TSqlTranslator::translateStatement(QStringLiteral("SELECT 1 SELECT 2"), Engine::SQLite), DbError);
    // The script has a single step here, but that step is an IF with a branch and not a plain
    // statement. Counting the steps alone would let it through.
    EXPECT_THROW(TSqlTranslator::translateStatement(QStringLiteral("IF 1 = 1 SELECT 1"), Engine::PostgreSQL), DbError);
}

TEST(TSqlTranslator, ResultsAreMarkedByWhetherTheyGiveRows)
{
    // The two statements have no separator between them, so this also relies on SELECT starting a
    // new one after a complete VALUES list.
    const SqlScript s = TSqlTranslator::translateUncached(QStringLiteral("INSERT INTO T (A) VALUES (1) SELECT @@IDENTITY"), Engine::SQLite);
    ASSERT_EQ(s.size(), 2);
    EXPECT_FALSE(s[0].returnsRows);
    EXPECT_TRUE(s[1].returnsRows);
    // The SELECT fills a table and hands nothing to the caller, so it must not be marked as giving
    // rows, even though its SQL begins with SELECT.
    EXPECT_FALSE(TSqlTranslator::translateUncached(QStringLiteral("SELECT A INTO B FROM T"), Engine::SQLite)[0].returnsRows);
}

TEST(TSqlTranslator, CacheHandsOutTheSameTranslationToEveryThread)
{
    // Starts from an empty cache, so that the first translate() below really does the work and the
    // second one finds its result.
    TSqlTranslator::clearCache();
    const QString tsql = QStringLiteral("SELECT TOP 1 A + ' ' + B FROM dbo.T WITH (NOLOCK)");
    const std::shared_ptr<const SqlScript> first = TSqlTranslator::translate(tsql, Engine::SQLite);
    // Compares addresses, not contents: a second call must hand out the stored script, not an
    // equal copy. Holding the first pointer keeps that object alive, so a match can't come from an
    // address used again.
    EXPECT_EQ(first.get(), TSqlTranslator::translate(tsql, Engine::SQLite).get());
    EXPECT_EQ(describe(*first), describe(TSqlTranslator::translateUncached(tsql, Engine::SQLite)));
    // The same T-SQL text is asked for on the other engine. If the cache were keyed by the text
    // alone, this would return SQLite's script.
    EXPECT_NE((*first)[0].sql, (*TSqlTranslator::translate(tsql, Engine::PostgreSQL))[0].sql);

    // Several threads translating overlapping texts get the uncached answer every time.
    std::atomic<int> wrong{0};
    // The threads only count mismatches in the atomic counter. The one expectation on it is made
    // in the main thread after they have finished, so a failure is reported once and not from
    // eight threads.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop changes t while earlier threads
        // still run. The counter is captured by reference, which holds because the threads are
        // joined before it goes out of scope.
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 400; ++i) {
                // The remainders make the threads meet on the same texts at different times.
                // Thread 0 in round 0 asks for TOP 0 with 'x0'. Thread 1 in round 333 asks for the
                // same, since 333 % 37 = 0 and (2331 + 1) % 53 = 0, and both choose PostgreSQL
                // because 0 and 334 are even.
                const QString text = QStringLiteral("SELECT TOP %1 A FROM T WHERE B = 'x%2'").arg(i % 37).arg((i * 7 + t) % 53);
                const Engine engine = (i + t) % 2 ? Engine::SQLite : Engine::PostgreSQL;
                // Each cached answer is checked against a fresh translation made in the same
                // round, so an entry mixed up between texts or engines shows at once.
                if (describe(*TSqlTranslator::translate(text, engine)) != describe(TSqlTranslator::translateUncached(text, engine)))
                    ++wrong;
            }
        });
    }
    // All threads must be joined before the counter is read and before the vector is destroyed;
    // destroying a std::thread that is still joinable ends the program.
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    TSqlTranslator::clearCache();
}

TEST(TSqlTranslator, AHeldTranslationOutlivesTheCacheBeingEmptied)
{
    // A long session meets more texts than the cache keeps: the cache empties itself, and a
    // caller still running an earlier script must keep reading it whole.
    TSqlTranslator::clearCache();
    // An IF with both branches is used because its steps are nested. A holder that kept only the
    // top level alive would lose the statements inside.
    const QString tsql = QStringLiteral("IF EXISTS (SELECT 1 FROM T WHERE A = 1) UPDATE T SET B = 2 ELSE INSERT INTO T (A) VALUES (1)");
    // The shared pointer is what the test is about: it gives the caller a share in the script, so
    // dropping the cache's own share must not destroy it.
    const std::shared_ptr<const SqlScript> held = TSqlTranslator::translate(tsql, Engine::SQLite);
    const QString before = describe(*held);
    // Each number gives a text of its own, 0 to 20499, so no round is answered from the cache and
    // every one asks for a new entry.
    for (int i = 0; i < 20500; ++i)
        TSqlTranslator::translate(QStringLiteral("SELECT A FROM T WHERE B = %1").arg(i), Engine::SQLite);
    // Empties the cache once more by hand, so the checks below see a script whose cache entry is
    // gone wherever the loop happened to leave off.
    TSqlTranslator::clearCache();
    EXPECT_EQ(describe(*held), before);
    // Stops the test here if the script has no step, since front() on an empty list is undefined.
    ASSERT_EQ(held->size(), 1);
    EXPECT_EQ(held->front().thenSteps.front().sql, QStringLiteral("UPDATE T SET B = TSQL_STORE(2, 'B', 1, 'T', 'k1')"));
}
