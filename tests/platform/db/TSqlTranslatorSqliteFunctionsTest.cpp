// The SQL functions and the collation the translator relies on, through the bare sqlite3 API.
#include "platform/db/SqliteFunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

using tov::db::registerSqliteFunctions;

namespace {

// Calls the SQL functions and collations that registerSqliteFunctions adds, on an in-memory
// database with no translator in between, so expressions are written in their rewritten form, such
// as DATEADD with its part as text. Sqlite opens the connection, registers the functions and turns
// a result or an error into a QVariant. checkAll runs a table of expressions through eval and
// compares the text form of each result. Tests that need rows create them with exec and read them
// back with column. Each test makes its own Sqlite, so no table outlives its test.
class Sqlite {
public:
    Sqlite()
    {
        sqlite3_open(":memory:", &h_);
        // Functions and collations belong to one connection in SQLite, so they can be registered
        // only after it is open.
        ok_ = registerSqliteFunctions(h_);
    }
    // sqlite3_close refuses while a statement is still open, so eval and column finalize theirs
    // before returning.
    ~Sqlite() { sqlite3_close(h_); }
    bool registered() const { return ok_; }

    void exec(const QString &sql)
    {
        char *err = nullptr;
        // SQLite allocates the message on failure, and the caller has to release it with
        // sqlite3_free.
        sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, &err);
        if (err) {
            ADD_FAILURE() << err;
            sqlite3_free(err);
        }
    }

    // The first column of the first row; an error comes back as "ERROR: <message>".
    QVariant eval(const QString &sql)
    {
        sqlite3_stmt *st = nullptr;
        // The bytes stay in a named variable because the prepare call takes both their pointer and
        // their length.
        const QByteArray utf8 = sql.toUtf8();
        // A failed prepare leaves st null, so this early return has nothing to finalize.
        if (sqlite3_prepare_v2(h_, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
            return QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(h_));
        QVariant v;
        // One step is enough for the first row. A function that raises an error does so here, not
        // while preparing, unless SQLite evaluates it earlier.
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // The storage class is kept, so a whole number prints as "5" and a real one as "3.5";
            // the expected texts rely on that difference.
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_NULL: v = QVariant(); break;
            case SQLITE_INTEGER: v = qlonglong(sqlite3_column_int64(st, 0)); break;
            case SQLITE_FLOAT: v = sqlite3_column_double(st, 0); break;
            default:
                v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
            }
        } else if (rc != SQLITE_DONE) {
            // A query with no rows ends in SQLITE_DONE and leaves v null, so only real failures
            // become an error text.
            v = QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(h_));
        }
        // SQLite owns the column's text until the statement is finalized. fromUtf8 has already
        // copied it into v by now.
        sqlite3_finalize(st);
        return v;
    }
    QString text(const QString &sql) { return eval(sql).toString(); }
    // Reads the first column of all rows as text, in result order. Unlike eval, it reports SQL
    // that cannot be prepared as a test failure instead of returning the message.
    QStringList column(const QString &sql)
    {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(h_, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(h_);
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

private:
    // Owned by this object: opened in the constructor and closed in the destructor.
    sqlite3 *h_ = nullptr;
    // Kept for later because a constructor cannot use ASSERT, which returns from the function it
    // stands in.
    bool ok_ = false;
};

// One case for checkAll. The sql part is a bare expression, since checkAll puts SELECT in front of
// it.
struct Expect {
    const char *sql;
    const char *result; // text form; "NULL" for a null; "ERROR" for any error
};

// Runs all the cases even when some fail, since EXPECT does not stop the loop; the trace names the
// expression concerned.
void checkAll(Sqlite &db, std::initializer_list<Expect> cases)
{
    for (const Expect &c : cases) {
        SCOPED_TRACE(c.sql);
        const QVariant v = db.eval(QStringLiteral("SELECT ") + QString::fromUtf8(c.sql));
        const QString expected = QString::fromUtf8(c.result);
        // NULL needs its own check: as text it would be empty and pass for an empty result such as
        // that of TSQL_RIGHT('ab', 0).
        if (expected == u"NULL")
            EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
        else if (expected == u"ERROR")
            EXPECT_TRUE(v.toString().startsWith(u"ERROR")) << v.toString().toStdString();
        else
            EXPECT_EQ(v.toString(), expected);
    }
}

} // namespace

TEST(SqliteFunctions, CollationSortsTheTurkishAlphabetAndIgnoresCase)
{
    Sqlite db;
    ASSERT_TRUE(db.registered());
    const QStringList ordered{"aga", "ağa", "aha", "cam", "Çam", "dam", "hal", "ılık", "Irmak", "inci", "İyi", "jet",
                              "oda", "Öde", "pas", "sağ", "ŞAL", "tas", "un", "ün", "vazo", "zeytin", "ábaco"};
    db.exec(QStringLiteral("CREATE TABLE t (x TEXT COLLATE TRNOCASE)"));
    // The words go in scrambled, so the order read back comes from the collation. Stepping by 7
    // through 23 words reaches each once, because 7 and 23 share no factor: i = 22 gives 154 % 23
    // = 16, i = 21 gives 9. A list whose length is a multiple of 7 would repeat words and miss
    // others.
    for (int i = int(ordered.size()) - 1; i >= 0; --i)
        db.exec(QStringLiteral("INSERT INTO t VALUES ('%1')").arg(ordered[(i * 7) % ordered.size()]));
    EXPECT_EQ(db.column(QStringLiteral("SELECT x FROM t ORDER BY x")), ordered);
    // COLLATE on the right operand decides the comparison. Dates are plain text to this collation,
    // so 10:00 sorts before 9:00. By byte value Z would come before '[', and the 0 shows that
    // letters are placed after punctuation.
    checkAll(db, {
                     {"'ALİ' = 'ali' COLLATE TRNOCASE", "1"},
                     {"'ALI' = 'ali' COLLATE TRNOCASE", "0"},
                     {"'ALI' = 'alı' COLLATE TRNOCASE", "1"},
                     {"'ÇİĞDEM ŞÜKRÜ ÖZ' = 'çiğdem şükrü öz' COLLATE TRNOCASE", "1"},
                     {"'É' = 'é' COLLATE TRNOCASE", "1"},
                     // SQL Server's '=' does not count trailing blanks.
                     {"'a' = 'a ' COLLATE TRNOCASE", "1"},
                     {"'a ' < 'a  b' COLLATE TRNOCASE", "1"},
                     {"'2024-03-05 10:00:00' < '2024-03-05 9:00' COLLATE TRNOCASE", "1"},
                     {"'Z' < '[' COLLATE TRNOCASE", "0"},
                 });
}

TEST(SqliteFunctions, DateCollationComparesMoments)
{
    Sqlite db;
    // Different spellings of one moment are equal: a missing time is midnight, and missing seconds
    // or fractions are zero. 9:00 comes before 10:00, where text order would reverse them. A text
    // that is no date sorts after the dates, and two such texts compare as text.
    checkAll(db, {
                     {"'2024-03-05' = '2024-03-05 00:00:00' COLLATE TSQLDATE", "1"},
                     {"'2024-03-05' = '2024-03-05T00:00' COLLATE TSQLDATE", "1"},
                     {"'2024-03-05 10:00:00.000' = '2024-03-05 10:00' COLLATE TSQLDATE", "1"},
                     {"'2024-03-05' < '2024-03-05 00:00:01' COLLATE TSQLDATE", "1"},
                     {"'2024-03-05 9:00' < '2024-03-05 10:00' COLLATE TSQLDATE", "1"},
                     {"'2024-03-05' < 'abc' COLLATE TSQLDATE", "1"},
                     {"'abc' = 'abc' COLLATE TSQLDATE", "1"},
                     {"'abc' < 'abd' COLLATE TSQLDATE", "1"},
                 });
    db.exec(QStringLiteral("CREATE TABLE d (x DATETIME)"));
    // SQLite does not enforce the declared type, so a DATETIME column can hold a text like the
    // last one. The order has to stay defined for it.
    db.exec(QStringLiteral("INSERT INTO d VALUES ('2024-03-05 00:00:00'), ('2024-03-04 23:59:59'), ('2024-03-05 08:00:00'), ('kayıt yok')"));
    EXPECT_EQ(db.column(QStringLiteral("SELECT x FROM d ORDER BY x COLLATE TSQLDATE")),
              (QStringList{"2024-03-04 23:59:59", "2024-03-05 00:00:00", "2024-03-05 08:00:00", "kayıt yok"}));
    // The bare date finds the midnight row and not the one at 08:00 on the same day.
    EXPECT_EQ(db.column(QStringLiteral("SELECT x FROM d WHERE x = '2024-03-05' COLLATE TSQLDATE")), QStringList{"2024-03-05 00:00:00"});
}

TEST(SqliteFunctions, LikeMatchesAsTSqlWithTurkishCase)
{
    // A null escape means the query has no ESCAPE clause. Brackets hold a set or a range, [^x]
    // excludes, and [%] is a plain percent sign. The range [c-d] takes in ç, which lies between
    // the two in the Turkish alphabet. A bracket that is never closed stands for itself, and so
    // does a backslash unless ESCAPE names it.
    struct Case {
        const char *text;
        const char *pattern;
        const char *escape;
        int expected;
    } cases[] = {
        {"İstanbul", "ist%", nullptr, 1},     {"ISPARTA", "isp%", nullptr, 0},   {"ISPARTA", "ısp%", nullptr, 1},
        {"Şanlıurfa", "%URFA", nullptr, 1},   {"abc", "a_c", nullptr, 1},        {"abbc", "a_c", nullptr, 0},
        {"abc", "a[b-d]c", nullptr, 1},       {"aXc", "a[^x]c", nullptr, 0},     {"ayc", "a[^x]c", nullptr, 1},
        {"çiğ", "[c-d]iğ", nullptr, 1},       {"50%", "50[%]", nullptr, 1},      {"500", "50[%]", nullptr, 0},
        {"a%c", "a!%c", "!", 1},              {"abc", "a!%c", "!", 0},           {"a_c", "a\\_c", "\\", 1},
        {"a\\c", "a\\c", nullptr, 1},         {"", "%", nullptr, 1},             {"", "_", nullptr, 0},
        {"aaa", "%a%a%a%", nullptr, 1},       {"aa", "%a%a%a%", nullptr, 0},     {"a[b", "a[b", nullptr, 1},
        {"Oda 101", "oda 1__", nullptr, 1},   {"x", "", nullptr, 0},
    };
    Sqlite db;
    for (const Case &c : cases) {
        // The multi-argument arg() fills all places in one pass, so a '%' in a pattern is not
        // mistaken for a later placeholder.
        const QString sql = c.escape ? QStringLiteral("'%1' LIKE '%2' ESCAPE '%3'").arg(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), QString::fromUtf8(c.escape))
                                     : QStringLiteral("'%1' LIKE '%2'").arg(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern));
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(db.eval(QStringLiteral("SELECT ") + sql).toInt(), c.expected);
    }
    // NULL on either side gives NULL, not 0. The escape has to be a single character, and NOT LIKE
    // uses the same case folding.
    checkAll(db, {
                     {"NULL LIKE 'a'", "NULL"},
                     {"'a' LIKE NULL", "NULL"},
                     {"'a' LIKE 'a' ESCAPE 'xy'", "ERROR"},
                     {"'ali' NOT LIKE 'AL%'", "0"},
                 });
    // Many '%' against a long text finish quickly and right.
    const QString longText(4000, u'a');
    // The text ends in b, so the final c can never match. A matcher that retried every earlier '%'
    // would try a huge number of ways to place eight letters among 4000 before giving up.
    EXPECT_EQ(db.eval(QStringLiteral("SELECT '%1b' LIKE '%a%a%a%a%a%a%a%a%c'").arg(longText)).toInt(), 0);
    // The same pattern with the right last letter must match, so a quick refusal alone does not
    // pass.
    EXPECT_EQ(db.eval(QStringLiteral("SELECT '%1b' LIKE '%a%a%a%a%a%a%a%a%b'").arg(longText)).toInt(), 1);
}

TEST(SqliteFunctions, UpperAndLowerAreTurkish)
{
    Sqlite db;
    // SQLite's built-in upper and lower change ASCII letters only and would turn i into I. Here i
    // pairs with İ and ı with I. The ß has no single capital and stays, a number is returned as
    // its text, and NULL remains NULL.
    checkAll(db, {
                     {"upper('istanbul ılık çiğ öğüş')", "İSTANBUL ILIK ÇİĞ ÖĞÜŞ"},
                     {"lower('IŞIK İZMİR ÇAĞ')", "ışık izmir çağ"},
                     {"upper('éß')", "Éß"},
                     {"upper(12)", "12"},
                     {"upper(NULL)", "NULL"},
                 });
}

// The result keeps the form of its input where it can, so a date moved by whole days has no time
// part.
TEST(SqliteFunctions, DateAddFollowsTSql)
{
    Sqlite db;
    // Moving a date by an hour adds a time. A time alone stays a time and wraps at midnight: 23:30
    // plus 2 hours is 01:30. The number 0 is read as 1 January 1900, and a count of 1.9 is cut to
    // 1. 31 January plus a quarter clamps to 30 April. A day that does not exist, an unknown part
    // and a year past 9999 are errors.
    checkAll(db, {
                     {"DATEADD('day', 1, '2024-02-28')", "2024-02-29"},
                     {"DATEADD('month', 1, '2024-01-31')", "2024-02-29"},
                     {"DATEADD('month', 1, '2023-01-31 10:00:00')", "2023-02-28 10:00:00"},
                     {"DATEADD('year', -1, '2024-02-29')", "2023-02-28"},
                     {"DATEADD('quarter', 1, '2024-01-31')", "2024-04-30"},
                     {"DATEADD('week', -1, '2024-03-05')", "2024-02-27"},
                     {"DATEADD('hour', 1, '2024-03-05')", "2024-03-05 01:00:00"},
                     {"DATEADD('minute', -30, '2024-03-05 00:10:00')", "2024-03-04 23:40:00"},
                     {"DATEADD('second', 3600, '2024-12-31T23:30:00')", "2025-01-01 00:30:00"},
                     {"DATEADD('millisecond', 500, '2024-03-05 10:00:00')", "2024-03-05 10:00:00.500"},
                     {"DATEADD('day', 1.9, '2024-03-05')", "2024-03-06"},
                     {"DATEADD('hour', 2, '23:30:00')", "01:30:00"},
                     {"DATEADD('day', 1, 0)", "1900-01-02 00:00:00"},
                     {"DATEADD('day', 1, '20240305')", "2024-03-06"},
                     {"DATEADD('day', 1, NULL)", "NULL"},
                     {"DATEADD('day', 1, 'yarın')", "ERROR"},
                     {"DATEADD('day', 1, '2024-02-30')", "ERROR"},
                     {"DATEADD('year', 8000, '2024-01-01')", "ERROR"},
                     {"DATEADD('fortnight', 1, '2024-01-01')", "ERROR"},
                 });
}

// As in T-SQL, the count is of boundaries passed, so the distance between two moments can be far
// shorter than the unit counted.
TEST(SqliteFunctions, DateDiffCountsBoundariesAsTSql)
{
    Sqlite db;
    // From .900 to the next second's .100 is one SECOND boundary but 200 milliseconds. 10:30 back
    // to 09:59 crosses one hour, giving -1. Weeks turn on Sunday: 27 December 1969 is a Saturday,
    // and the Sundays of 28 December and 4 January give 2. That case and the one from 1899 also
    // cover days before 1970 and before 1900, where day numbers turn negative.
    checkAll(db, {
                     {"DATEDIFF('day', '2024-03-05 23:59:59', '2024-03-06')", "1"},
                     {"DATEDIFF('day', '1899-12-31', '1900-01-01')", "1"},
                     {"DATEDIFF('year', '2024-12-31 23:59:59', '2025-01-01')", "1"},
                     {"DATEDIFF('month', '2024-03-31', '2024-02-01')", "-1"},
                     {"DATEDIFF('quarter', '2023-12-31', '2024-01-01')", "1"},
                     {"DATEDIFF('hour', '2024-03-05 10:30', '2024-03-05 09:59')", "-1"},
                     {"DATEDIFF('minute', '2024-03-05 10:00:59', '2024-03-05 10:01:00')", "1"},
                     {"DATEDIFF('second', '2024-03-05 10:00:00.900', '2024-03-05 10:00:01.100')", "1"},
                     {"DATEDIFF('millisecond', '2024-03-05 10:00:00.900', '2024-03-05 10:00:01.100')", "200"},
                     {"DATEDIFF('week', '2024-03-09', '2024-03-10')", "1"},
                     {"DATEDIFF('week', '1969-12-27', '1970-01-04')", "2"},
                     {"DATEDIFF('day', NULL, '2024-01-01')", "NULL"},
                 });
    // 5 March is day 31 + 29 + 5 = 65 of a leap year. The weekday part is refused with an error
    // instead of being answered.
    checkAll(db, {
                     {"DATEPART('year', '2024-03-05 14:30:05')", "2024"},
                     {"DATEPART('quarter', '2024-03-05')", "1"},
                     {"DATEPART('dayofyear', '2024-03-05')", "65"},
                     {"DATEPART('second', '2024-03-05 14:30:05')", "5"},
                     {"DATEPART('weekday', '2024-03-05')", "ERROR"},
                 });
}

TEST(SqliteFunctions, ConvertStylesFormatAndParse)
{
    Sqlite db;
    // Adding 100 to a style gives the four-digit year: 4 prints 05.03.24 and 104 prints
    // 05.03.2024. Style 126 shows a fraction only when there is one, while 121 prints .000 too.
    // When parsing, two-digit years up to 49 fall in the 2000s and from 50 in the 1900s. The
    // number 1.5 is a day and a half after 1 January 1900, so noon on the 2nd. A text that does
    // not fit its style is an error.
    checkAll(db, {
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05', 104)", "05.03.2024"},
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05', 4)", "05.03.24"},
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05', 103)", "05/03/2024"},
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05', 101)", "03/05/2024"},
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05', 112)", "20240305"},
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05', 108)", "14:30:05"},
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05', 120)", "2024-03-05 14:30:05"},
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05', 121)", "2024-03-05 14:30:05.000"},
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05', 126)", "2024-03-05T14:30:05"},
                     {"TSQL_FORMATDATE('2024-03-05 14:30:05.250', 126)", "2024-03-05T14:30:05.250"},
                     {"TSQL_FORMATDATE('2024-03-05', 23)", "2024-03-05"},
                     {"TSQL_FORMATDATE('14:30:00', 108)", "14:30:00"},
                     // A text that is no date passes as T-SQL passes a character value.
                     {"TSQL_FORMATDATE('abc', 104)", "abc"},
                     {"TSQL_FORMATDATE(42, 104)", "42"},
                     {"TSQL_FORMATDATE(NULL, 104)", "NULL"},
                     {"TSQL_FORMATDATE('2024-03-05', 999)", "ERROR"},
                     {"TSQL_DATETIME('05.03.2024 14:30', 104)", "2024-03-05 14:30:00"},
                     {"TSQL_DATETIME('03/05/2024', 101)", "2024-03-05 00:00:00"},
                     {"TSQL_DATETIME('05.03.49', 4)", "2049-03-05 00:00:00"},
                     {"TSQL_DATETIME('05.03.50', 4)", "1950-03-05 00:00:00"},
                     {"TSQL_DATETIME('2024-03-05T14:30:05.5')", "2024-03-05 14:30:05.500"},
                     {"TSQL_DATETIME('')", "1900-01-01 00:00:00"},
                     {"TSQL_DATETIME(1.5)", "1900-01-02 12:00:00"},
                     {"TSQL_DATETIME('2:30 PM')", "1900-01-01 14:30:00"},
                     {"TSQL_DATETIME('2024-13-01')", "ERROR"},
                     {"TSQL_DATETIME('05.03.2024', 112)", "ERROR"},
                     {"TSQL_DATE('2024-03-05 14:30:00')", "2024-03-05"},
                     {"TSQL_TIME('2024-03-05 14:30:00')", "14:30:00"},
                 });
}

// Positions and lengths count whole characters, though ş and Ç take two bytes each in UTF-8.
TEST(SqliteFunctions, TextFunctionsCountCharactersNotBytes)
{
    Sqlite db;
    // CHARINDEX from position 3 skips the Ş at 2 and finds the one at 4. SUBSTRING from -1 for 4
    // covers positions -1 to 2, so only a and b remain. Start plus length can pass the 64-bit
    // limit, so the end cannot simply be added up. TSQL_REPLICATE stops at 8000 characters: two
    // letters 4001 times would be 8002. TSQL_STUFF from 2 for 3 drops bcd and puts XY in its
    // place.
    checkAll(db, {
                     {"CHARINDEX('veli', 'Ali VELİ')", "5"},
                     {"CHARINDEX('ş', 'aŞaŞ', 3)", "4"},
                     {"CHARINDEX('', 'abc')", "0"},
                     {"CHARINDEX('a', 'abc', 9)", "0"},
                     {"CHARINDEX('a', NULL)", "NULL"},
                     {"TSQL_REPLACE('Oda ODA oda', 'oda', 'Oda')", "Oda Oda Oda"},
                     {"TSQL_REPLACE('ığdır', 'I', 'i')", "iğdir"},
                     {"TSQL_REPLACE('abc', '', 'x')", "abc"},
                     {"TSQL_RIGHT('Çağlayan', 3)", "yan"},
                     {"TSQL_RIGHT('ab', 0)", ""},
                     {"TSQL_RIGHT('ab', -1)", "ERROR"},
                     {"TSQL_SUBSTRING('İstanbul', 1, 3)", "İst"},
                     {"TSQL_SUBSTRING('abcdef', -1, 4)", "ab"},
                     {"TSQL_SUBSTRING('abc', 5, 2)", ""},
                     {"TSQL_SUBSTRING('abc', 1, -1)", "ERROR"},
                     {"TSQL_REPLICATE('ab', 3)", "ababab"},
                     {"TSQL_REPLICATE('ab', -1)", "NULL"},
                     // The 64-bit edges: no overflow, no endless copying.
                     {"TSQL_SUBSTRING('abcdef', 2, 9223372036854775807)", "bcdef"},
                     {"TSQL_SUBSTRING('abcdef', 9223372036854775807, 9223372036854775807)", ""},
                     {"TSQL_SUBSTRING('abcdef', -9223372036854775807, 9223372036854775807)", ""},
                     {"length(TSQL_REPLICATE('', 9223372036854775807))", "0"},
                     {"length(TSQL_REPLICATE('ab', 9223372036854775807))", "8000"},
                     {"length(TSQL_REPLICATE('çü', 4001))", "8000"},
                     {"TSQL_STUFF('abcdef', 2, 3, 'XY')", "aXYef"},
                     {"TSQL_STUFF('abc', 0, 1, 'x')", "NULL"},
                     {"TSQL_STUFF('abc', 1, 9223372036854775807, 'x')", "x"},
                 });
}

// With no type known beforehand, the functions look at the values: numbers are added, texts
// joined, and a date moves by days.
TEST(SqliteFunctions, PlusDecidesByTheValues)
{
    Sqlite db;
    // A numeric text meeting a number is read as one, so '12' + 3 is 15, while 'Ali' + 3 is an
    // error. Half a day is twelve hours. The difference of two dates is itself a date counted from
    // 1 January 1900, so twelve hours apart gives noon of that day. A sum beyond 64 bits goes on
    // as a floating value instead of wrapping round to a negative one.
    checkAll(db, {
                     {"TSQL_ADD('Ali', ' Veli')", "Ali Veli"},
                     {"TSQL_ADD(2, 3)", "5"},
                     {"TSQL_ADD(9223372036854775807, 1) > 9.2e18", "1"},
                     {"TSQL_SUB(-9223372036854775807, 10) < -9.2e18", "1"},
                     {"TSQL_SUB('2024-03-01', 1)", "2024-02-29 00:00:00"},
                     {"TSQL_SUB('2024-03-01 12:00:00', 0.5)", "2024-03-01 00:00:00"},
                     {"TSQL_SUB('2024-03-02', '2024-03-01 12:00:00')", "1900-01-01 12:00:00"},
                     {"TSQL_SUB(10, '4')", "6"},
                     {"TSQL_SUB('abc', 1)", "ERROR"},
                     {"TSQL_ADD(2.5, 1)", "3.5"},
                     {"TSQL_ADD('12', 3)", "15"},
                     {"TSQL_ADD('2024-03-05 10:00:00', 1)", "2024-03-06 10:00:00"},
                     {"TSQL_ADD('2024-03-05', 0.5)", "2024-03-05 12:00:00"},
                     {"TSQL_ADD('Ali', 3)", "ERROR"},
                     {"TSQL_ADD(NULL, 'x')", "NULL"},
                 });
}

// Told the type formula of their result, the arithmetic functions raise where SQL Server's int,
// bigint or smallmoney would overflow; without one (views made before) they keep SQLite's 64-bit
// sums.
TEST(SqliteFunctions, WholeNumbersOverflowWhereTheirTypeSays)
{
    // A formula is written operator first: '+ i10 k1' adds an int and a constant of one digit. i19
    // is a bigint, s smallmoney, m money, f a float and d10,0 a decimal with its precision and
    // scale. c0 is the first column described by the arguments after the formula; when its table
    // cannot be found, the type stays unknown and no limit applies.
    Sqlite db;
    // 2147483647 + 1 fails as i10, passes as i19, and passes with no formula. -2147483648 is still
    // an int, one less is not. -214748 - 0.3649 goes just past smallmoney's lower end. In 200000 -
    // 400000 the result would fit, but 400000 does not convert to smallmoney. A decimal(38,10) has
    // 28 digits before the point: 2e27 fills them, 2e28 needs 29 and overflows.
    checkAll(db, {
                     {"TSQL_ADD(2147483647, 1, '+ i10 k1')", "ERROR"},
                     {"TSQL_ADD(2147483647, 1, '+ i19 k1')", "2147483648"},
                     {"TSQL_ADD(2147483647, 1)", "2147483648"},
                     {"TSQL_ADD(2147483646, 1, '+ i10 k1')", "2147483647"},
                     {"TSQL_SUB(-2147483647, 1, '- i10 k1')", "-2147483648"},
                     {"TSQL_SUB(-2147483648, 1, '- i10 k1')", "ERROR"},
                     {"TSQL_ADD(9223372036854775807, 1, '+ i19 k1')", "ERROR"},
                     {"TSQL_ADD(2147483647, 1, '+ d10,0 k1')", "2147483648"},
                     {"TSQL_ADD('2024-03-05', 1, '+ c0 k1', 'X', 1, 'NOSUCHTABLE')", "2024-03-06 00:00:00"},
                     {"TSQL_INT(3000000000, '* i10 i10')", "ERROR"},
                     {"TSQL_INT(3000000000, '* i19 i10')", "3000000000"},
                     {"TSQL_INT(9.3e18, '* i19 i19')", "ERROR"},
                     {"TSQL_INT(9.3e18, '* f i19') > 9e18", "1"},
                     {"TSQL_INT(3000000000, 'c0', 'X', 1, 'NOSUCHTABLE')", "3000000000"},
                     {"TSQL_INT(NULL, '* i10 i10')", "NULL"},
                     {"TSQL_INT('abc', '* i10 i10')", "abc"},
                     // smallmoney's edges, a float's last digits beyond them, and the same sizes as ints.
                     {"TSQL_INT(214748.3647, '* s k1')", "214748.3647"},
                     {"TSQL_INT(214748.3647 + 1e-10, '* s k1') > 0", "1"},
                     {"TSQL_INT(214748.3648, '* s k1')", "ERROR"},
                     {"TSQL_SUB(-214748, 0.3649, '- s s')", "ERROR"},
                     {"TSQL_ADD(214748, 1, '+ s k1')", "ERROR"},
                     {"TSQL_ADD(214748, 1, '+ i10 k1')", "214749"},
                     {"TSQL_ADD(214748, 1, '+ m k1')", "214749"},
                     {"TSQL_INT(- 32768, 'i5')", "-32768"},
                     {"TSQL_INT(32768, 'i5')", "ERROR"},
                     {"TSQL_MOD(7, 2, '% i10 k1')", "1"},
                     {"TSQL_MOD(7, 2.5, '% i10 f')", "ERROR"},
                     {"TSQL_MOD(NULL, 2, '% f k1')", "ERROR"},
                     // A whole number meeting smallmoney is converted to it first: beyond its range
                     // it overflows though the result fits; with money or a decimal it takes no part.
                     {"TSQL_SUB(200000, 400000, '- s k6')", "ERROR"},
                     {"TSQL_SUB(200000, 400000, '- m k6')", "-200000"},
                     {"TSQL_SUB(200000, 400000, '- i10 k6')", "-200000"},
                     {"TSQL_ADD(-300000, 200000, '+ c0 s', 'X', 1, 'NOSUCHTABLE')", "-100000"},
                     {"TSQL_MOD(0.5, 300000, '% s k6')", "ERROR"},
                     {"TSQL_SMALLMONEYOPERAND(300000, '* s k6')", "ERROR"},
                     {"TSQL_SMALLMONEYOPERAND(300000, '* d5,2 k6')", "300000"},
                     {"TSQL_SMALLMONEYOPERAND(NULL, '* s k6')", "NULL"},
                     {"TSQL_SCALEDSTEP(0.5 * 300000, 0.5, 300000, '* s i10')", "ERROR"},
                     {"TSQL_SCALEDSTEP(0.5 * 3000, 0.5, 3000, '* s i10')", "1500"},
                     {"TSQL_SCALEDSTEP(0.5 / 300000, 0.5, NULL, '/ s i10')", "0"},
                     // A decimal whose digits would pass 38 is a decimal(38, s), past which it overflows.
                     {"TSQL_ADD(1e28, 1e28, '+ d38,10 d38,10')", "ERROR"},
                     {"TSQL_ADD(1e27, 1e27, '+ d38,10 d38,10')", "2e+27"},
                     {"TSQL_ADD(1e27, 1e27, '+ d30,10 d30,10')", "2e+27"},
                 });
}

TEST(SqliteFunctions, NewIdGivesDistinctUpperCaseGuids)
{
    Sqlite db;
    // The fixed 4 and the choice of 8, 9, A or B are the version and variant digits of a random
    // GUID.
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    // A set drops repeats, so its size reaches 200 only if all the IDs differ.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = db.text(QStringLiteral("SELECT NEWID()"));
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(SqliteFunctions, MalformedTextNeverBreaksThem)
{
    Sqlite db;
    // Bytes that are no UTF-8: each function still answers, and the collation stays an order.
    for (const char *sql : {"upper(CAST(x'C3FF41' AS TEXT))", "CAST(x'C3FF' AS TEXT) LIKE '%'", "CHARINDEX('A', CAST(x'E282' AS TEXT) || 'A')",
                            "TSQL_RIGHT(CAST(x'F0908D' AS TEXT), 2)", "DATEADD('day', 1, CAST(x'FF' AS TEXT))"}) {
        SCOPED_TRACE(sql);
        // The answer is ignored on purpose: an error or some odd text is acceptable, a crash or a
        // hang is not.
        db.eval(QStringLiteral("SELECT ") + QLatin1String(sql));
    }
    // E2 82 is the start of a three-byte character without its end. Each of the two bytes counts
    // as one character, so the A stands at position 3.
    EXPECT_EQ(db.eval(QStringLiteral("SELECT CHARINDEX('A', CAST(x'E282' AS TEXT) || 'A')")).toInt(), 3);
    db.exec(QStringLiteral("CREATE TABLE t (x TEXT COLLATE TRNOCASE)"));
    // C3 is the first byte of ç on its own, and C3A7FF is a whole ç followed by a stray byte, so
    // broken and sound texts share beginnings.
    db.exec(QStringLiteral("INSERT INTO t VALUES (CAST(x'C3' AS TEXT)), (CAST(x'FF' AS TEXT)), ('a'), ('ç'), (CAST(x'C3A7FF' AS TEXT))"));
    // Sorting has to bring back all five rows, whatever order the broken ones take among
    // themselves.
    EXPECT_EQ(db.column(QStringLiteral("SELECT x FROM t ORDER BY x")).size(), 5);
    // The lone C3 equals itself and nothing else: not the stray FF, nor the ç that starts with the
    // same byte.
    EXPECT_EQ(db.eval(QStringLiteral("SELECT COUNT(*) FROM t WHERE x = CAST(x'C3' AS TEXT)")).toInt(), 1);
}

TEST(SqliteFunctions, NumberCastsCheckTheirTypesRange)
{
    Sqlite db;
    // For TSQL_TOINT the second argument picks the range, 0 int, 1 bigint, 2 smallint and 3
    // tinyint, and a third of 1 gives NULL instead of an error. The fraction is cut before the
    // range check, so 2147483647.9 fits. A date becomes its day number from 1900, rounded at noon:
    // 45354 before, 45355 from 12:00. TSQL_TODECIMAL rounds first, so 999.5 becomes 1000 and no
    // longer fits three digits. ' 1,234.5 ' is read when the fourth argument is 3, but not when it
    // is 1.
    checkAll(db, {
                     {"TSQL_TOINT(2147483647.9, 0, 0)", "2147483647"},
                     {"TSQL_TOINT(-2.9, 0, 0)", "-2"},
                     {"TSQL_TOINT(2147483648, 0, 0)", "ERROR"},
                     {"TSQL_TOINT(2147483648, 1, 0)", "2147483648"},
                     {"TSQL_TOINT(1e300, 1, 1)", "NULL"},
                     {"TSQL_TOINT(256, 3, 1)", "NULL"},
                     {"TSQL_TOINT('-32768', 2, 0)", "-32768"},
                     {"TSQL_TOINT('99999999999999999999', 1, 0)", "ERROR"},
                     {"TSQL_TOINT('2024-03-05 12:00:00', 0, 0, 1)", "45355"},
                     {"TSQL_TOINT('2024-03-05 11:59:59', 0, 0, 1)", "45354"},
                     {"TSQL_TOINT('1899-12-31 06:00:00', 0, 0, 1)", "-1"},
                     {"TSQL_TOINT('2024-03-05 12:00:00', 0, 0, 2)", "ERROR"},
                     {"TSQL_TODECIMAL(999.5, 3, 0, 1, 0)", "ERROR"},
                     {"TSQL_TODECIMAL(999.4, 3, 0, 1, 0)", "999"},
                     {"TSQL_TODECIMAL(-0.005, 3, 2, 1, 0)", "-0.01"},
                     {"TSQL_TODECIMAL(1.005, 10, 2, 1, 0)", "1.01"},
                     {"TSQL_TODECIMAL(123456789, 9, 0, 1, 1)", "123456789"},
                     {"TSQL_TODECIMAL(1234567890, 9, 0, 1, 1)", "NULL"},
                     {"TSQL_TODECIMAL(' 1,234.5 ', 19, 4, 3, 0)", "1234.5"},
                     {"TSQL_TODECIMAL(' 1,234.5 ', 19, 4, 1, 1)", "NULL"},
                     {"TSQL_FLOAT('1e400', 0)", "ERROR"},
                     {"TSQL_FLOAT('1e400', 1)", "NULL"},
                     {"TSQL_FLOAT('2024-03-05 12:00', 0)", "45354.5"},
                     {"TSQL_FLOAT('2024-03-05 12:00', 0, 2)", "ERROR"},
                     // The forms that views made by earlier versions hold still run.
                     {"TSQL_FLOAT(' 2.5')", "2.5"},
                     {"TSQL_TRY_INT('9999999999')", "NULL"},
                     {"TSQL_TRY_INT(' 12 ')", "12"},
                     {"TSQL_TRY_FLOAT('0x10')", "NULL"},
                     {"TSQL_TONUMBER('12', 0)", "12"},
                     {"TSQL_TONUMBER('abc', 1)", "ERROR"},
                 });
    // A decimal cast of a float rounds the float's 15-digit reading, as its text does, whether
    // it takes the quick way or reads the digits.
    db.exec(QStringLiteral("CREATE TABLE n (x REAL)"));
    // Fills 20000 spread-out values from about -50 to 60. The step of 0.0005 puts a 5 in the
    // fourth decimal of many, right at the halfway point when rounding to three.
    db.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 20000) "
                           "INSERT INTO n SELECT (i * 7919 % 100003) / 1000.0 + i * 0.0005 - 50 FROM k"));
    // The scales 0 to 4 move the rounding point through the digits the values actually have.
    for (int scale : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(scale);
        // Counts the rows where the decimal cast and the printed text disagree, and there must be
        // none. Comparing two functions over many values needs no list of expected results.
        EXPECT_EQ(db.eval(QStringLiteral("SELECT COUNT(*) FROM n WHERE TSQL_TODECIMAL(x, 15, %1, 1, 0) <> CAST(TSQL_FIXEDTEXT(x, %1) AS REAL)")
                              .arg(scale))
                      .toInt(),
                  0);
        // The same values scaled up leave fewer of the 15 digits after the point, so rounding
        // meets them at another place.
        EXPECT_EQ(db.eval(QStringLiteral("SELECT COUNT(*) FROM n WHERE TSQL_TODECIMAL(x * 1e7, 15, %1, 1, 0) <> CAST(TSQL_FIXEDTEXT(x * 1e7, %1) AS REAL)")
                              .arg(scale))
                      .toInt(),
                  0);
    }
}

TEST(SqliteFunctions, TypedTextPrintsAValueAsItsTSqlTypePrints)
{
    Sqlite db;
    // SQLite keeps the declared type as written, so the functions can look up precision and scale
    // there, although the stored values are plain numbers.
    db.exec(QStringLiteral("CREATE TABLE t (F MONEY REAL(19,4), D DECIMAL REAL(18,2), N INTEGER, K FLOAT, A TEXT)"));
    db.exec(QStringLiteral("INSERT INTO t VALUES (1250.5, 2500, 3, 1.5, 'x')"));
    // The table holds one row, so each expression, aggregates included, gives a single text.
    auto q = [&](const char *sql) { return db.text(QStringLiteral("SELECT %1 FROM t").arg(QLatin1String(sql))); };
    // Columns' declared types meet literals, other columns and aggregates through the formula.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(F / 4, -1, '/ c0 k1', 'F', 1, 't')"), u"312.63");
    // Money has 4 decimals and D has 2, and a product keeps the sum of both, so six are printed.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(F * D, -1, '* c0 c1', 'F', 1, 't', 'D', 1, 't')"), u"3126250.000000");
    // Dividing by an int, which counts as ten digits, gives 2 + 10 + 1 = 13 decimals. A float is
    // reliable to 15 digits, so the text ends in a 0 after the twelfth 3.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(D / N, -1, '/ c0 c1', 'D', 1, 't', 'N', 1, 't')"), u"833.3333333333330");
    // A float operand makes the result a float, printed without padding zeros.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(F * K, -1, '* c0 c1', 'F', 1, 't', 'K', 1, 't')"), u"1875.75");
    // Style 1 prints money with thousands commas and two decimals.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(F * 1000, 1, '* c0 k4', 'F', 1, 't')"), u"1,250,500.00");
    EXPECT_EQ(q("TSQL_TYPEDTEXT(SUM(D), -1, 'S c0', 'D', 1, 't')"), u"2500.00");
    // The average of whole numbers is itself a whole number and prints without decimals.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(AVG(N), -1, 'A c0', 'N', 1, 't')"), u"3");
    // Integer division drops the fraction, so 3 / 2 prints 1.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(N / 2, -1, '/ c0 k1', 'N', 1, 't')"), u"1");
    // A constant next to a decimal is a decimal of its own digits; integer arithmetic is an int.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(D / 4, -1, '/ c0 k1', 'D', 1, 't')"), u"625.000000");
    // 2 * 2 is an int of ten digits and not a one-digit constant, so this prints 13 decimals where
    // dividing by the constant 4 prints six.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(D / (2 * 2), -1, '/ c0 * k1 k1', 'D', 1, 't')"), u"625.0000000000000");
    // Money is held with 4 decimals, so 0.00495 is 0.0050 first and prints 0.01.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(0.00495, -1, 'm')"), u"0.01");
    // Style 2 shows all four decimals of money. The table may also be named with its schema.
    EXPECT_EQ(q("TSQL_TYPEDTEXT(F, 2, 'c0', 'F', 1, 'main.t')"), u"1250.5000");
    // An unknown style is an error, unlike an unknown type below, which falls back to the plain
    // value.
    EXPECT_TRUE(q("TSQL_TYPEDTEXT(F, 3, 'c0', 'F', 1, 't')").startsWith(u"ERROR"));
    // What it cannot type prints as the value: a text, a missing column or table, a formula
    // or argument list that does not read.
    for (const char *sql : {"TSQL_TYPEDTEXT(K * 2, -1, '* c0 i1', 'A', 1, 't')", "TSQL_TYPEDTEXT(K * 2, -1, '* c0 i1', 'Q', 1, 't')",
                            "TSQL_TYPEDTEXT(K * 2, -1, '* c0 i1', 'F', 1, 'nosuch')", "TSQL_TYPEDTEXT(K * 2, -1, '* c0', 'F', 1, 't')",
                            "TSQL_TYPEDTEXT(K * 2, -1, '* c0 i1 i1', 'F', 1, 't')", "TSQL_TYPEDTEXT(K * 2, -1, '* c1 i1', 'F', 1, 't')",
                            "TSQL_TYPEDTEXT(K * 2, -1, '* c0 d40,2', 'F', 1, 't')",
                            "TSQL_TYPEDTEXT(K * 2, -1, '', 'F')", "TSQL_TYPEDTEXT(K * 2, -1, NULL)", "TSQL_TYPEDTEXT(K * 2, -1, 'c99999999')"}) {
        SCOPED_TRACE(sql);
        // K * 2 is 3.0 in SQLite's own text form, so getting exactly that shows no type was
        // applied.
        EXPECT_EQ(q(sql), u"3.0");
    }
    // The one-column forms of views made before the formula.
    EXPECT_EQ(q("TSQL_COLTEXT(F, 1, 'F', 't')"), u"1,250.50");
    // The first table named does not exist, so the column is found in the second. An average of a
    // decimal has at least six decimals.
    EXPECT_EQ(q("TSQL_AVGTEXT(D, -1, 'D', 'nosuch', 't')"), u"2500.000000");
}

TEST(SqliteFunctions, RoundGoesToTensWithANegativeLength)
{
    Sqlite db;
    // Halves go away from zero on both sides: 3755 gives 3760, -1255 gives -1260 and -2.5 gives
    // -3. A length of -2 rounds to hundreds, so 1234.5678 gives 1200. 2.675 is held slightly below
    // its written value and must still give 2.68. Rounding the largest 64-bit number to a power of
    // ten far above it gives 0, while 1e300 is too large for that step to change it.
    checkAll(db, {
                     {"TSQL_ROUND(3751.5, -1)", "3750"},
                     {"TSQL_ROUND(3755, -1)", "3760"},
                     {"TSQL_ROUND(-1255, -1)", "-1260"},
                     {"TSQL_ROUND(-1254, -1)", "-1250"},
                     {"TSQL_ROUND(1234.5678, -2)", "1200"},
                     {"TSQL_ROUND(2.675, 2)", "2.68"},
                     {"TSQL_ROUND(-2.5, 0)", "-3"},
                     {"TSQL_ROUND(7, 2)", "7"},
                     {"TSQL_ROUND(9223372036854775807, -30)", "0"},
                     {"TSQL_ROUND(1e300, -20)", "1e+300"},
                     {"TSQL_ROUND(NULL, -1)", "NULL"},
                 });
}

// SQLite's own % turns both sides into integers first, which would lose the fraction of 2500.5.
TEST(SqliteFunctions, RemainderKeepsTheFractionAndTheDividendsSign)
{
    Sqlite db;
    // 2500.5 less 357 * 7 leaves 1.5. The sign follows the dividend: -7.5 by 2 gives -1.5, but 7.5
    // by -2 gives 1.5. 10.1 by 3 has to print 1.1 and not the binary remainder just below it. The
    // smallest 64-bit number by -1 needs care because the matching C++ division overflows. NULL is
    // settled before the divisor is checked, so NULL by 0 is NULL, while 7 by 0 is an error.
    checkAll(db, {
                     {"TSQL_MOD(2500.5, 7)", "1.5"},
                     {"TSQL_MOD(-7.5, 2)", "-1.5"},
                     {"TSQL_MOD(7.5, -2)", "1.5"},
                     {"TSQL_MOD(10.1, 3)", "1.1"},
                     {"TSQL_MOD(-7, 3)", "-1"},
                     {"TSQL_MOD(-9223372036854775808, -1)", "0"},
                     {"TSQL_MOD('12.5', 5)", "2.5"},
                     {"TSQL_MOD(NULL, 0)", "NULL"},
                     {"TSQL_MOD(7, NULL)", "NULL"},
                     {"TSQL_MOD(7.5, 0.0)", "ERROR"},
                     {"TSQL_MOD(7, 0)", "ERROR"},
                 });
}
