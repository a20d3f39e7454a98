// Translated T-SQL gives on SQLite and PostgreSQL the rows SQL Server would give.
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/TSqlTranslator.h"
#include "support/TestDb.h"

#include <QDateTime>

using namespace tov::db;
using tov::test::EngineTest;

namespace {

// Runs T-SQL against a database connection on each engine the suite is set up for and compares
// rows, affected-row counts and errors with SQL Server's answers. SetUp creates both tables
// through the dialect and seeds KISI with five rows, from which most expected values below are
// worked out; ODEME starts empty. The tests send their T-SQL through scalar, query and exec, and
// small helpers turn the results into text, so that one expected value serves both engines. Where
// the engines differ, a test branches on engine(). SetUp runs again for each test, so a change
// made by one does not reach the next, but editing a seeded row shifts the results of many.
ColumnInfo col(const char *name, FieldType type, int size = 0)
{
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    return c;
}

// A date-time value as text, whichever form the engine hands back.
QString moment(const QVariant &v)
{
    // A real date-time is cut to whole seconds, so a fraction never decides a comparison made
    // through this helper.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A bare date gets midnight appended: 2024-02-29 becomes "2024-02-29 00:00:00" and equals what
    // an engine returning a full date-time gives.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    const QString s = v.toString();
    // Ten characters are taken as a date without a time. Longer text keeps its first 19
    // characters, the length of "yyyy-MM-dd HH:mm:ss", so "2024-03-05 14:30:00.000" loses its
    // fraction. A null ends up as an empty text, which matches no expected moment.
    return s.size() == 10 ? s + QStringLiteral(" 00:00:00") : s.left(19);
}

// Fixture with the seeded tables and short query helpers. The engine under test is the test
// parameter, read through engine().
class TSqlRun : public EngineTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because everything after it already works on db().
        EngineTest::SetUp();
        TableSpec guests;
        guests.name = QStringLiteral("KISI");
        guests.keyColumn = QStringLiteral("ID");
        // KISI takes its ID from the caller, so inserts into it have to supply one.
        guests.keyKind = KeyKind::Integer;
        guests.columns = {col("ID", FieldType::Integer),        col("ADI", FieldType::Text, 30),
                          col("SOYADI", FieldType::Text, 30),   col("SEHIR", FieldType::Text, 30),
                          col("GIRIS", FieldType::DateTime),    col("TUTAR", FieldType::Float),
                          col("AKTIF", FieldType::Boolean)};
        db().dialect().createTable(guests);
        TableSpec payments;
        payments.name = QStringLiteral("ODEME");
        payments.keyColumn = QStringLiteral("ID");
        // The database numbers ODEME itself. Inserts leave ID out, and the @@IDENTITY test depends
        // on that.
        payments.keyKind = KeyKind::Identity;
        payments.columns = {col("ID", FieldType::Integer), col("KISIID", FieldType::Integer), col("TUTAR", FieldType::Float)};
        db().dialect().createTable(payments);
        // The rows carry the edge cases: SOYADI is NULL in row 2, TUTAR in row 3 and GIRIS in row
        // 4. Row 3 lies exactly on midnight and row 5 on the last second of a year. The cities
        // begin with İ, i, I, Ç and A to exercise Turkish case and order.
        db().exec(QStringLiteral(
            "INSERT INTO KISI (ID, ADI, SOYADI, SEHIR, GIRIS, TUTAR, AKTIF) VALUES "
            "(1, 'Ali', 'Veli', 'İstanbul', '2024-03-05 14:30:00', 10.5, 1), "
            "(2, 'Ayşe', NULL, 'izmir', '2024-03-06 09:05:00', 20, 0), "
            "(3, 'Işık', 'Çelik', 'Iğdır', '2024-02-29 00:00:00', NULL, 1), "
            "(4, 'Ömer', 'Şahin', 'Çanakkale', NULL, 5, 0), "
            "(5, 'Gül', 'Öz', 'Ankara', '2023-12-31 23:59:59', 7, 1)"));
    }

    // NULL and an empty text look the same here, so tests that expect NULL call scalar() and
    // isNull() instead.
    QString text(const QString &tsql) { return db().scalar(tsql).toString(); }
    // Collects the first column in row order. A NULL becomes an empty text, which is why some
    // callers wrap the column in ISNULL(TUTAR, -1).
    QStringList column(const QString &tsql)
    {
        QStringList out;
        Query q = db().query(tsql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The fixed ORDER BY makes each call check the sort order along with the condition. The
    // condition goes in through a single arg() call, so a '%' inside a LIKE pattern is not taken
    // for a placeholder.
    QStringList cities(const QString &where)
    {
        return column(QStringLiteral("SELECT SEHIR FROM KISI WHERE %1 ORDER BY SEHIR").arg(where));
    }
};

// The same '+' has to join texts and add numbers, so these cases vary what stands on either side
// of it: literals, function results, casts and plain columns.
TEST_P(TSqlRun, StringPlusJoinsTexts)
{
    EXPECT_EQ(text(QStringLiteral("SELECT ADI + ' ' + SOYADI FROM KISI WHERE ID = 1")), QStringLiteral("Ali Veli"));
    // T-SQL: NULL + text is NULL; ISNULL keeps the chain going.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT ADI + ' ' + SOYADI FROM KISI WHERE ID = 2")).isNull());
    // SOYADI is NULL in row 2, so the chain is 'Ayşe' + ' ' + '' and the result keeps its trailing
    // blank.
    EXPECT_EQ(text(QStringLiteral("SELECT ISNULL(ADI, '') + ' ' + ISNULL(SOYADI, '') FROM KISI WHERE ID = 2")), QStringLiteral("Ayşe "));
    // ID has to become text before it can join. UPPER turns the ı of 'Işık' into a plain I, giving
    // IŞIK.
    EXPECT_EQ(text(QStringLiteral("SELECT 'Kişi ' + CAST(ID AS NVARCHAR) + ': ' + UPPER(ADI) FROM KISI WHERE ID = 3")),
              QStringLiteral("Kişi 3: IŞIK"));
    EXPECT_EQ(text(QStringLiteral("SELECT ',' + SEHIR + ',' FROM KISI WHERE ID = 5")), QStringLiteral(",Ankara,"));
    // A parenthesised text, and an operand with its own operators, keep their meaning.
    EXPECT_EQ(text(QStringLiteral("SELECT (ADI + '-') + CONVERT(VARCHAR(10), ID * 2) FROM KISI WHERE ID = 4")), QStringLiteral("Ömer-8"));
    // Numbers still add.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT ISNULL(TUTAR, 0) + 1 FROM KISI WHERE ID = 3")).toDouble(), 1.0);
    // Two numeric columns are added: 10.5 + 1 = 11.5.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT TUTAR + ID FROM KISI WHERE ID = 1")).toDouble(), 11.5);
    // Two columns of unknown type: SQLite decides by the values, PostgreSQL refuses text + text.
    const QString twoColumns = QStringLiteral("SELECT ADI + SOYADI FROM KISI WHERE ID = 1");
    if (engine() == Engine::SQLite)
        EXPECT_EQ(text(twoColumns), QStringLiteral("AliVeli"));
    else
        EXPECT_THROW(db().scalar(twoColumns), DbError);
}

// Only row 1 joins to 'Ali Veli'. Row 2's join is NULL, so neither comparison counts it.
TEST_P(TSqlRun, StringPlusMakesCaseInsensitiveTexts)
{
    // The joined text compares like the text columns: case-insensitive, Turkish.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM KISI WHERE ADI + ' ' + SOYADI = 'ALİ VELİ'")), QStringLiteral("1"));
    // LIKE has to fold case on a joined text as well, not just '='.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM KISI WHERE ADI + ' ' + SOYADI LIKE 'ali v%'")), QStringLiteral("1"));
}

TEST_P(TSqlRun, ADateLiteralMeetsTheMidnightOfThatDay)
{
    // SQL Server reads '2024-02-29' as that day's midnight; the stored date-time must match it.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE GIRIS = '2024-02-29'")), QStringList{"3"});
    // The literal may stand on either side of the comparison, so the date reading cannot depend on
    // the column coming first.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE '2024-02-29' = GIRIS")), QStringList{"3"});
    // Row 3 is included because it lies exactly on the bound. Row 4 has no GIRIS, and a comparison
    // with NULL selects nothing.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE GIRIS <= '2024-02-29' ORDER BY ID")), (QStringList{"3", "5"}));
    // The upper bound is the midnight that begins 29 February, not the end of that day; row 3 fits
    // because it is that very moment.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE GIRIS BETWEEN '2024-02-01' AND '2024-02-29' ORDER BY ID")), QStringList{"3"});
    // The literal is one second before row 1's 14:30:00, so the time part has to count and not
    // only the date.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE GIRIS > '2024-03-05 14:29:59' ORDER BY ID")), (QStringList{"1", "2"}));
    // The ISO form with a 'T' between date and time must find the value stored with a blank.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE GIRIS = '2024-03-05T14:30:00'")), QStringList{"1"});
}

// Month, quarter and year steps clamp to the last day of the target month, while smaller parts
// carry over midnight and the year's end.
TEST_P(TSqlRun, DateAddMovesLikeTSql)
{
    // Some cases worked out: 31 January plus a month has no day 31 in February 2024, so it gives
    // the 29th. 13 months back from 31 March 2024 is February 2023, so the 28th. A quarter is
    // three months, taking 30 November to 28 February. The abbreviations dd and mi must act like
    // DAY and MINUTE.
    struct Case {
        const char *expr;
        const char *expected;
    } cases[] = {
        {"DATEADD(DAY, 1, '2024-02-28')", "2024-02-29 00:00:00"},
        {"DATEADD(dd, -1, '2024-03-01 08:00:00')", "2024-02-29 08:00:00"},
        {"DATEADD(MONTH, 1, '2024-01-31 10:00:00')", "2024-02-29 10:00:00"},
        {"DATEADD(month, -13, '2024-03-31')", "2023-02-28 00:00:00"},
        {"DATEADD(YEAR, 1, '2024-02-29')", "2025-02-28 00:00:00"},
        {"DATEADD(QUARTER, 1, '2024-11-30')", "2025-02-28 00:00:00"},
        {"DATEADD(WEEK, 2, '2024-03-05')", "2024-03-19 00:00:00"},
        {"DATEADD(HOUR, 25, '2024-03-05 00:30:00')", "2024-03-06 01:30:00"},
        {"DATEADD(MINUTE, -30, '2024-03-05 00:10:00')", "2024-03-04 23:40:00"},
        {"DATEADD(mi, 90, '2024-12-31 23:00:00')", "2025-01-01 00:30:00"},
        {"DATEADD(SECOND, 61, '2024-03-05 10:00:00')", "2024-03-05 10:01:01"},
    };
    for (const Case &c : cases) {
        // The cases share one EXPECT line, so the trace tells which expression failed.
        SCOPED_TRACE(c.expr);
        // An engine may return a date, a date-time or text here, and moment() brings them to one
        // form before comparing.
        EXPECT_EQ(moment(db().scalar(QStringLiteral("SELECT %1").arg(QLatin1String(c.expr)))), QLatin1String(c.expected));
    }
    // On a stored date-time, and on the local "now".
    EXPECT_EQ(moment(db().scalar(QStringLiteral("SELECT DATEADD(DAY, -1, GIRIS) FROM KISI WHERE ID = 1"))),
              QStringLiteral("2024-03-04 14:30:00"));
    // Row 4 has no GIRIS, and moving a NULL date gives NULL rather than an error.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DATEADD(DAY, 1, GIRIS) FROM KISI WHERE ID = 4")).isNull());
    const QDateTime soon = QDateTime::fromString(moment(db().scalar(QStringLiteral("SELECT DATEADD(MINUTE, 30, GETDATE())"))),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // 1800 seconds are the 30 minutes added in SQL. The tolerance of two minutes covers the time
    // between the two clock readings; a GETDATE in UTC would miss by the whole offset of the local
    // zone.
    EXPECT_LE(std::abs(soon.secsTo(QDateTime::currentDateTime().addSecs(1800))), 120);
}

// DATEDIFF counts the boundaries crossed between two moments, not the time elapsed, and turns
// negative when the second comes first.
TEST_P(TSqlRun, DateDiffCountsBoundaries)
{
    // One second across midnight is 1 DAY, yet 1 January to 31 December of the same year is 0
    // YEAR. MONTH ignores the day: November 2023 to February 2024 is 3, whether or not three full
    // months have passed. 10:00:00 to 10:59:59 crosses no HOUR.
    struct Case {
        const char *part;
        const char *from;
        const char *to;
        int expected;
    } cases[] = {
        {"DAY", "2024-03-05 23:59:59", "2024-03-06 00:00:00", 1},
        {"DAY", "2024-03-06 00:00:00", "2024-03-05 23:59:59", -1},
        {"DAY", "2024-02-01", "2024-03-01", 29},
        {"YEAR", "2023-12-31 23:59:59", "2024-01-01 00:00:00", 1},
        {"YEAR", "2024-01-01", "2024-12-31", 0},
        {"MONTH", "2024-01-31", "2024-02-01", 1},
        {"MONTH", "2024-02-01", "2024-01-31", -1},
        {"MONTH", "2023-11-15", "2024-02-14", 3},
        {"QUARTER", "2024-03-31", "2024-04-01", 1},
        {"HOUR", "2024-03-05 10:59:59", "2024-03-05 11:00:00", 1},
        {"HOUR", "2024-03-05 10:00:00", "2024-03-05 10:59:59", 0},
        {"MINUTE", "2024-03-05 10:00:59", "2024-03-05 10:01:00", 1},
        {"MINUTE", "2024-03-05 23:30:00", "2024-03-06 00:30:00", 60},
        {"SECOND", "2024-03-05 10:00:00", "2024-03-05 10:01:30", 90},
        {"WEEK", "2024-03-09", "2024-03-10", 1}, // Saturday to Sunday: a week boundary
        {"WEEK", "2024-03-10", "2024-03-16", 0}, // Sunday to Saturday: none
        {"WEEK", "2024-03-03", "2024-03-17", 2},
    };
    for (const Case &c : cases) {
        // Part and both moments go into the trace, since several cases share the same part.
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.part), QLatin1String(c.from), QLatin1String(c.to)).toStdString());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT DATEDIFF(%1, '%2', '%3')").arg(QLatin1String(c.part), QLatin1String(c.from), QLatin1String(c.to)))
                      .toInt(),
                  c.expected);
    }
    // Nights of a stay from stored date-times.
    EXPECT_EQ(column(QStringLiteral("SELECT DATEDIFF(DAY, GIRIS, '2024-03-10') FROM KISI WHERE GIRIS IS NOT NULL ORDER BY ID")),
              (QStringList{"5", "4", "10", "70"}));
}

TEST_P(TSqlRun, DatePartsAndConvertStyles)
{
    EXPECT_EQ(column(QStringLiteral("SELECT YEAR(GIRIS) FROM KISI WHERE ID = 5")), QStringList{"2023"});
    // The parts must be numbers that arithmetic accepts: February gives 2 * 100, plus day 29, so
    // 229.
    EXPECT_EQ(text(QStringLiteral("SELECT DATEPART(MONTH, GIRIS) * 100 + DAY(GIRIS) FROM KISI WHERE ID = 3")), QStringLiteral("229"));
    EXPECT_EQ(text(QStringLiteral("SELECT DATEPART(hh, GIRIS) FROM KISI WHERE ID = 1")), QStringLiteral("14"));
    // The length in the target type cuts the formatted text. Style 108 gives 14:30:00, of which
    // VARCHAR(5) keeps 14:30, and style 126 in ten characters keeps just the date. All cases read
    // row 1.
    struct Case {
        const char *expr;
        const char *expected;
    } cases[] = {
        {"CONVERT(NVARCHAR(10), GIRIS, 104)", "05.03.2024"},
        {"CONVERT(VARCHAR(10), GIRIS, 103)", "05/03/2024"},
        {"CONVERT(VARCHAR(8), GIRIS, 112)", "20240305"},
        {"CONVERT(VARCHAR(8), GIRIS, 108)", "14:30:00"},
        {"CONVERT(VARCHAR(5), GIRIS, 108)", "14:30"},
        {"CONVERT(VARCHAR(19), GIRIS, 120)", "2024-03-05 14:30:00"},
        {"CONVERT(VARCHAR(10), GIRIS, 23)", "2024-03-05"},
        {"CONVERT(NVARCHAR(10), GIRIS, 126)", "2024-03-05"},
        {"SUBSTRING(CONVERT(NVARCHAR(10), GIRIS, 8), 1, 5)", "14:30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM KISI WHERE ID = 1").arg(QLatin1String(c.expr))), QLatin1String(c.expected));
    }
    // In this direction the style says how to read the text: 104 puts the day first, so 05.03.2024
    // is 5 March and not 3 May.
    EXPECT_EQ(moment(db().scalar(QStringLiteral("SELECT CONVERT(DATETIME, '05.03.2024', 104)"))), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(moment(db().scalar(QStringLiteral("SELECT CONVERT(DATETIME, '31/12/2023', 103)"))), QStringLiteral("2023-12-31 00:00:00"));
    // Style 112 has no separators, so the parts are found by position alone.
    EXPECT_EQ(moment(db().scalar(QStringLiteral("SELECT CONVERT(DATETIME, '20240229', 112)"))), QStringLiteral("2024-02-29 00:00:00"));
    // The list filter's "whole day" comparison of a date-time column.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE CAST(CONVERT(NVARCHAR(10), GIRIS, 126) AS DATETIME) >= '2024-03-05' ORDER BY ID")),
              (QStringList{"1", "2"}));
}

TEST_P(TSqlRun, TextFunctionsFollowTSql)
{
    // Positions start at 1, and CHARINDEX gives 0 for no match. LEN drops trailing blanks but
    // counts leading ones. SUBSTRING from 0 for 2 covers positions 0 and 1, and only position 1
    // holds a letter, so it gives 'a'. RIGHT with more characters than there are gives the whole
    // text.
    struct Case {
        const char *expr;
        const char *expected;
    } cases[] = {
        {"CHARINDEX('veli', 'Ali VELİ')", "5"},
        {"CHARINDEX('x', 'abc')", "0"},
        {"CHARINDEX(',ANK,', ',MRK,ANK,')", "5"},
        {"LEN('abc  ')", "3"},
        {"LEN('  abc')", "5"},
        {"LEN('')", "0"},
        {"SUBSTRING('İstanbul', 2, 3)", "sta"},
        {"SUBSTRING('abc', 0, 2)", "a"},
        {"LEFT('Ankara', 3)", "Ank"},
        {"RIGHT('Ankara', 3)", "ara"},
        {"RIGHT('ab', 5)", "ab"},
        {"UPPER('istanbul ılık')", "İSTANBUL ILIK"},
        {"LOWER('IŞIK İZMİR')", "ışık izmir"},
        {"LTRIM('  a ')", "a "},
        {"RTRIM(' a  ')", " a"},
        {"REPLACE('Oda 101', 'ODA', 'Room')", "Room 101"},
        {"ISNULL(NULL, 'x')", "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        // The table holds Turkish letters in UTF-8. Reading it as Latin-1, as the ASCII tables
        // above are read, would split each such letter in two.
        EXPECT_EQ(text(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.expr))), QString::fromUtf8(c.expected));
    }
    // Branch codes picked from a comma list, as the branch chooser asks for them.
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KISI WHERE CHARINDEX(',' + SOYADI + ',', ',Veli,ŞAHİN,') > 0 ORDER BY ID")),
              (QStringList{"Ali", "Ömer"}));
}

TEST_P(TSqlRun, TurkishCaseInsensitiveComparisonAndOrder)
{
    EXPECT_EQ(cities(QStringLiteral("1 = 1")),
              (QStringList{"Ankara", "Çanakkale", "Iğdır", "İstanbul", "izmir"}));
    EXPECT_EQ(cities(QStringLiteral("SEHIR = 'İZMİR'")), QStringList{"izmir"});
    EXPECT_EQ(cities(QStringLiteral("SEHIR = 'IZMIR'")), QStringList{}); // I pairs with ı, not with i
    EXPECT_EQ(cities(QStringLiteral("SEHIR = 'ığdır'")), QStringList{"Iğdır"});
    // A pattern starting with i takes İ and i but leaves out Iğdır, which needs the dotless ı on
    // the next line.
    EXPECT_EQ(cities(QStringLiteral("SEHIR LIKE 'i%'")), (QStringList{"İstanbul", "izmir"}));
    EXPECT_EQ(cities(QStringLiteral("SEHIR LIKE 'ı%'")), QStringList{"Iğdır"});
    // The '_' stands for exactly one character, here the final e of Çanakkale.
    EXPECT_EQ(cities(QStringLiteral("SEHIR LIKE '%KKAL_'")), QStringList{"Çanakkale"});
    // The A also rules out cities with a small a, such as İstanbul, leaving the two without one.
    EXPECT_EQ(cities(QStringLiteral("SEHIR NOT LIKE '%A%'")), (QStringList{"Iğdır", "izmir"}));
    EXPECT_EQ(cities(QStringLiteral("SEHIR > 'HATAY'")), (QStringList{"Iğdır", "İstanbul", "izmir"}));
    EXPECT_EQ(cities(QStringLiteral("SEHIR IN ('ANKARA', 'çanakkale')")), (QStringList{"Ankara", "Çanakkale"}));
    // Ordering by an expression sorts the same way.
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KISI ORDER BY ISNULL(SOYADI, ADI) DESC")),
              (QStringList{"Ali", "Ömer", "Gül", "Işık", "Ayşe"}));
}

TEST_P(TSqlRun, TopLimitsEachSelect)
{
    EXPECT_EQ(column(QStringLiteral("SELECT TOP 2 ADI FROM KISI ORDER BY ID")), (QStringList{"Ali", "Ayşe"}));
    // NULL sorts below every value, as on SQL Server.
    EXPECT_EQ(column(QStringLiteral("SELECT TOP (1) ADI FROM KISI ORDER BY TUTAR DESC")), QStringList{"Ayşe"});
    // Ascending order puts row 3's NULL amount first. Engines place NULL differently by default,
    // so the order has to be made explicit for them.
    EXPECT_EQ(column(QStringLiteral("SELECT TOP 1 ADI FROM KISI ORDER BY TUTAR")), QStringList{"Işık"});
    // Descending, the NULL surname of row 2 goes last.
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KISI ORDER BY SOYADI DESC, ID")).last(), QStringLiteral("Ayşe"));
    // The inner ORDER BY belongs to the inner TOP and picks IDs 5 and 4; the outer one then lists
    // them as 4 and 5.
    EXPECT_EQ(column(QStringLiteral("SELECT ADI FROM KISI WHERE ID IN (SELECT TOP 2 ID FROM KISI WITH (NOLOCK) ORDER BY ID DESC) ORDER BY ID")),
              (QStringList{"Ömer", "Gül"}));
    EXPECT_EQ(column(QStringLiteral("SELECT TOP 40 PERCENT ID FROM KISI ORDER BY ID")), (QStringList{"1", "2"}));
    // Half of five rows is 2.5, and PERCENT rounds up to 3.
    EXPECT_EQ(column(QStringLiteral("SELECT TOP 50 PERCENT ID FROM KISI ORDER BY ID")), (QStringList{"1", "2", "3"}));
    // The share is taken of the derived table, which has the three active rows 1, 3 and 5.
    EXPECT_EQ(column(QStringLiteral("SELECT TOP 100 PERCENT ID FROM (SELECT ID FROM KISI WHERE AKTIF = 1) T ORDER BY ID DESC")),
              (QStringList{"5", "3", "1"}));
    EXPECT_EQ(column(QStringLiteral("SELECT TOP 0 * FROM KISI")), QStringList{});
}

TEST_P(TSqlRun, UpdateFromItselfChangesOnlyTheChosenRows)
{
    // The FROM names the target again. It must mean the same row and not a second copy joined to
    // it, so exactly one row changes: NULL counts as 0 and becomes 1.
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE KISI SET TUTAR = ISNULL(TUTAR, 0) + 1 FROM KISI (NOLOCK) WHERE ID = 3")), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT ISNULL(TUTAR, -1) FROM KISI ORDER BY ID")), (QStringList{"10.5", "20", "1", "5", "7"}));
    // The alias K keeps the counted rows apart from the row being updated. In city order Ankara is
    // 1, Iğdır 3 and İstanbul 4, so active rows 5, 3 and 1 receive those numbers.
    EXPECT_EQ(db().exec(QStringLiteral(
                  "UPDATE KISI SET TUTAR = (SELECT COUNT(*) FROM KISI AS K WHERE K.SEHIR <= KISI.SEHIR) FROM KISI WHERE AKTIF = 1")),
              3);
    // Inactive rows 2 and 4 keep 20 and 5.
    EXPECT_EQ(column(QStringLiteral("SELECT TUTAR FROM KISI ORDER BY ID")), (QStringList{"4", "20", "3", "5", "1"}));
}

TEST_P(TSqlRun, UpdateFromAJoinTakesTheJoinedValues)
{
    // Guest 2's payment of 3 falls under the limit of 5 used next, so the join matches three
    // guests but updates two.
    db().exec(QStringLiteral("INSERT INTO ODEME (KISIID, TUTAR) VALUES (1, 100), (2, 3), (4, 40)"));
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE K SET K.TUTAR = O.TUTAR, AKTIF = 1 FROM KISI K WITH (NOLOCK) INNER JOIN ODEME O ON O.KISIID = K.ID "
                                       "WHERE O.TUTAR > 5")),
              2);
    // Row 3 has no payment. Its amount stays NULL and shows as -1, so an unmatched row is not
    // overwritten.
    EXPECT_EQ(column(QStringLiteral("SELECT ISNULL(TUTAR, -1) FROM KISI ORDER BY ID")), (QStringList{"100", "20", "-1", "40", "7"}));
    // Row 4 changes from 0 to 1, showing that a SET column without an alias still belongs to the
    // target.
    EXPECT_EQ(column(QStringLiteral("SELECT AKTIF FROM KISI ORDER BY ID")), (QStringList{"1", "0", "1", "1", "1"}));
    // The target named by its table, the join written as a list.
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE KISI SET TUTAR = O.TUTAR * 2 FROM ODEME O, KISI WHERE O.KISIID = KISI.ID AND KISI.ID = 2")), 1);
    // Guest 2's payment of 3 is doubled to 6.
    EXPECT_EQ(text(QStringLiteral("SELECT TUTAR FROM KISI WHERE ID = 2")), QStringLiteral("6"));
}

TEST_P(TSqlRun, DeleteForms)
{
    // T-SQL allows DELETE without FROM.
    EXPECT_EQ(db().exec(QStringLiteral("DELETE KISI WHERE ID = 1")), 1);
    // The first FROM names the target and the second the rows to choose from, here the same table.
    EXPECT_EQ(db().exec(QStringLiteral("DELETE FROM KISI FROM KISI WITH (NOLOCK) WHERE ID = 2")), 1);
    // The target is given by its alias, and the condition also folds case: 'IĞDIR' finds Iğdır.
    EXPECT_EQ(db().exec(QStringLiteral("DELETE K FROM KISI K WHERE K.SEHIR = 'IĞDIR'")), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI ORDER BY ID")), (QStringList{"4", "5"}));
}

TEST_P(TSqlRun, IfRunsTheBranchItsConditionChooses)
{
    // The name is used in the test, in the update and in the insert; the ID only matters when the
    // ELSE branch runs.
    const QString upsert = QStringLiteral(
        "IF EXISTS (SELECT * FROM KISI WHERE ADI = '%1') UPDATE KISI SET TUTAR = 99 WHERE ADI = '%1' "
        "ELSE INSERT INTO KISI (ID, ADI) VALUES (%2, '%1')");
    // 'ALİ' equals the stored 'Ali', so the update runs and ID 10 is never inserted.
    db().exec(upsert.arg(QStringLiteral("ALİ")).arg(10));
    // No Zeynep exists yet, so this call takes the ELSE branch and inserts row 11.
    db().exec(upsert.arg(QStringLiteral("Zeynep")).arg(11));
    EXPECT_EQ(text(QStringLiteral("SELECT TUTAR FROM KISI WHERE ID = 1")), QStringLiteral("99"));
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE ADI = 'zeynep'")), QStringList{"11"});

    const QString seed = QStringLiteral("IF (SELECT COUNT(*) FROM ODEME)=0 \r\nINSERT INTO ODEME (KISIID, TUTAR) VALUES (1, 1)");
    db().exec(seed);
    // The second run finds one row, its condition fails, and with no ELSE it does nothing; the
    // count below stays 1.
    db().exec(seed);
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ODEME")), QStringLiteral("1"));

    // The lines end in a bare carriage return and the statements have no semicolons, so the block
    // must be split by its keywords.
    const QString block = QStringLiteral(
        " IF NOT (EXISTS(SELECT TOP 1 ID FROM KISI WHERE SEHIR = 'Bursa')) BEGIN \r"
        "INSERT INTO KISI (ID, ADI, SEHIR) VALUES (20, 'Can', 'Bursa')\r"
        "INSERT INTO KISI (ID, ADI, SEHIR) VALUES (21, 'Ece', 'Bursa')\rEND\r"
        "ELSE UPDATE KISI SET TUTAR = ISNULL(TUTAR, 0) + 1 WHERE SEHIR = 'BURSA'");
    db().exec(block);
    // The first run inserts two rows with a NULL amount; this one finds them and takes ELSE,
    // making 0 + 1 = 1. Had ELSE run both times, the amounts would be 2.
    db().exec(block);
    EXPECT_EQ(column(QStringLiteral("SELECT TUTAR FROM KISI WHERE SEHIR = 'bursa' ORDER BY ID")), (QStringList{"1", "1"}));

    // The untaken branch does not run at all, even when it would fail.
    db().exec(QStringLiteral("IF 1 = 0 INSERT INTO YOKTABLO (A) VALUES (1) ELSE UPDATE KISI SET AKTIF = 1 WHERE ID = 2"));
    // Row 2 was seeded with 0, so 1 proves that the ELSE branch did run.
    EXPECT_EQ(text(QStringLiteral("SELECT AKTIF FROM KISI WHERE ID = 2")), QStringLiteral("1"));
}

TEST_P(TSqlRun, SeveralStatementsInOneText)
{
    // The insert yields no rows, so scalar() has to answer from the last statement, and @@IDENTITY
    // must see the insert made just before it.
    const QVariant id = db().scalar(QStringLiteral("INSERT INTO ODEME (KISIID, TUTAR) VALUES (2, 12.5)\rSELECT @@IDENTITY"));
    // The new number is compared with MAX(ID) so that the test assumes no starting value.
    EXPECT_EQ(id.toLongLong(), db().scalar(QStringLiteral("SELECT MAX(ID) FROM ODEME")).toLongLong());
    db().exec(QStringLiteral("UPDATE KISI SET TUTAR = 1 WHERE ID = 1; UPDATE KISI SET TUTAR = 2 WHERE ID = 2"));
    // With nothing but a blank between them, the second UPDATE keyword has to begin a new
    // statement.
    db().exec(QStringLiteral("UPDATE KISI SET TUTAR = 3 WHERE ID = 3 UPDATE KISI SET TUTAR = 4 WHERE ID = 4"));
    // GO on its own line separates batches and is not sent as SQL; both the update before it and
    // the delete after it must run.
    db().exec(QStringLiteral("UPDATE KISI SET TUTAR = 5 WHERE ID = 5\nGO\nDELETE FROM ODEME\n"));
    EXPECT_EQ(column(QStringLiteral("SELECT TUTAR FROM KISI ORDER BY ID")), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ODEME")), QStringLiteral("0"));
}

TEST_P(TSqlRun, PlaceholdersKeepTheirOrder)
{
    // The three values go to the greeting, the city and the lower ID bound, in the order the '?'
    // marks are written.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TOP 1 ISNULL(?, '') + ADI FROM KISI WHERE SEHIR = ? AND ID > ? ORDER BY ID"),
                          {QStringLiteral("Sn. "), QStringLiteral("ANKARA"), 1})
                  .toString(),
              QStringLiteral("Sn. Gül"));
    // TOP's '?' comes first in the text, though a row limit stands last in SQLite and PostgreSQL.
    // Limit 1 with ID > 2 gives row 3; swapped values would mean ID > 1 and give row 2.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TOP (?) ADI FROM KISI WHERE ID > ? ORDER BY ID"), {1, 2}).toString(),
              db().scalar(QStringLiteral("SELECT ADI FROM KISI WHERE ID = 3")).toString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT * FROM (SELECT TOP (?) ADI FROM KISI WHERE ID > ? ORDER BY ID) x"), {1, 2}).toString(),
              db().scalar(QStringLiteral("SELECT ADI FROM KISI WHERE ID = 3")).toString());
    // A rewrite that moves a '?' binds each the caller's value of its place.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ISNULL(?, '') + x FROM (SELECT TOP (?) ADI AS x FROM KISI WHERE ID > ? ORDER BY ID) y"),
                          {QStringLiteral("Sn. "), 1, 2})
                  .toString(),
              QStringLiteral("Sn. ") + db().scalar(QStringLiteral("SELECT ADI FROM KISI WHERE ID = 3")).toString());
}

TEST_P(TSqlRun, BitsSelectIntoAndAddedColumns)
{
    // Any number other than 0 becomes 1 as a BIT, so the sum is 1 + 0 and not 5.
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(5 AS BIT) + CAST(0 AS BIT)")), QStringLiteral("1"));
    // A boolean column is compared with the number 1, as T-SQL does with a bit. Row 3 is active
    // but has no amount, so it drops out.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE AKTIF = 1 AND ISNULL(TUTAR, 0) <> 0 ORDER BY ID")), (QStringList{"1", "5"}));

    // SELECT INTO creates the table as it fills it, here with rows 1 and 2.
    db().exec(QStringLiteral("SELECT ID, ADI INTO KISI2 FROM KISI WHERE ID < 3"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM KISI2")), QStringLiteral("2"));

    // One ADD brings in two columns, with brackets, odd spacing and mixed case. The rows already
    // there need the default, since PUAN refuses NULL.
    db().exec(QStringLiteral("ALTER TABLE [KISI] ADD  [NOTU] NVarChar (20), PUAN INT NOT NULL DEFAULT (0)"));
    db().exec(QStringLiteral("UPDATE KISI SET NOTU = 'Erken GİRİŞ' WHERE ID = 1"));
    // The added text column has to fold Turkish case like the ones created through the dialect.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KISI WHERE NOTU = 'erken giriş' AND PUAN = 0")), QStringList{"1"});
}

// A money column added by a script is a decimal of four places to the dataset on every engine:
// it binds, compares, sums and is written back as an amount.
TEST_P(TSqlRun, MoneyColumnsAreAmountsToTheDataSet)
{
    db().exec(QStringLiteral("ALTER TABLE KISI ADD UCRET money NULL"));
    // The amount is bound as text and must still be stored as a number, or the comparison with
    // 1000 below would not find it.
    db().exec(QStringLiteral("UPDATE KISI SET UCRET = ? WHERE ID = 1"), {QStringLiteral("1250.75")});
    ColumnInfo money;
    for (const ColumnInfo &c : db().dialect().columns(QStringLiteral("KISI")))
        if (c.name == u"UCRET")
            money = c;
    EXPECT_EQ(money.type, FieldType::Decimal);
    if (engine() == Engine::PostgreSQL) {
        EXPECT_EQ(money.precision, 19);
        EXPECT_EQ(money.scale, 4);
    }
    DataSet ds;
    ds.setConnection(&db());
    ds.setCommandText(QStringLiteral("SELECT ID, UCRET FROM KISI WHERE UCRET > ? ORDER BY ID"));
    // Only row 1 passes; the other rows have no UCRET.
    ds.setParameters({1000});
    ds.open();
    // ASSERT rather than EXPECT, because the lines after it read and edit the current record.
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName("UCRET").dataType(), FieldType::Decimal);
    EXPECT_DOUBLE_EQ(ds.fieldByName("UCRET").value().toDouble(), 1250.75);
    ds.edit();
    ds.fieldByName("UCRET").setValue(99.5);
    ds.post();
    // T-SQL prints money with two decimals, so 99.5 reads 99.50. The WHERE also shows that the
    // posted value is stored as an amount.
    EXPECT_EQ(text(QStringLiteral("SELECT CONVERT(varchar, UCRET) FROM KISI WHERE UCRET = 99.5")), QStringLiteral("99.50"));
    EXPECT_EQ(text(QStringLiteral("SELECT SUM(UCRET) FROM KISI")).toDouble(), 99.5);
}

TEST_P(TSqlRun, SetupDatabaseByItsName)
{
    // SQLite knows a second database only once a file is attached under a name. ATTACH is SQLite's
    // own statement, so it goes through execNative.
    if (engine() == Engine::SQLite)
        db().execNative(QStringLiteral("ATTACH DATABASE ? AS RAZEZOVURI"), {scratch().folder() + QStringLiteral("/setup.db")});
    TableSpec codes;
    // The dialect receives the database name and the table name together, joined by one dot.
    codes.name = QStringLiteral("RAZEZOVURI.LANGCODE");
    codes.keyColumn = QStringLiteral("LANGCODE");
    codes.keyKind = KeyKind::Text;
    codes.columns = {col("LANGCODE", FieldType::Text, 10), col("LANGNAME", FieldType::Text, 50)};
    codes.columns[0].nullable = false;
    db().dialect().createTable(codes);
    // Two dots leave out the owner. This form, the one with DBO and the bracketed one below must
    // all reach the same table.
    db().exec(QStringLiteral("INSERT INTO RAZEZOVURI..LANGCODE (LANGCODE, LANGNAME) VALUES ('TR', 'TURKCE')"));
    EXPECT_EQ(text(QStringLiteral("SELECT LANGNAME FROM RAZEZOVURI.DBO.LANGCODE WHERE LANGCODE = 'tr'")), QStringLiteral("TURKCE"));
    EXPECT_EQ(text(QStringLiteral("SELECT L.LANGNAME FROM [RAZEZOVURI]..[LANGCODE] L WITH (NOLOCK)")), QStringLiteral("TURKCE"));
    // Only the setup database is known by name; another database's name has to raise an error.
    EXPECT_THROW(db().exec(QStringLiteral("SELECT * FROM BASKADB..LANGCODE")), DbError);
}

// googletest runs no TEST_P body until its suite is instantiated, so this line is what makes the
// tests above run.
TOV_ENGINE_TEST_SUITE(TSqlRun);

} // namespace
