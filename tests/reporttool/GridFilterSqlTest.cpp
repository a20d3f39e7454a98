/*
 * Checks how GridFilterToSql turns a tree of grid filter conditions into a SQL condition, first as
 * exact text and then by the rows it picks on a database. The text tests share one set of columns
 * from fields(), build leaves with cond(), and render them through sql() or one(). The engine test
 * at the end has its own table and column lookup, because there the conditions must run against
 * real data.
 */
#include "reporttool/GridFilterSql.h"

#include "platform/db/Dialect.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace tov::reporttool;
using tov::db::FieldType;
using tov::grid::FilterNode;
using tov::grid::FilterOp;
using tov::grid::GroupOp;

namespace {

// Options whose callback tells the translator each column's type, which decides how a value is
// written. SAAT is a date-time like GIRIS, but its "hh:mm" format makes it compare as a time of
// day instead of a day range.
GridFilterSqlOptions fields()
{
    GridFilterSqlOptions o;
    o.fieldOf = [](const QString &name) -> GridFilterField {
        static const QHash<QString, GridFilterField> known{
            {"ADI", {FieldType::Text, {}}},
            {"TUTAR", {FieldType::Decimal, {}}},
            {"ORAN", {FieldType::Float, {}}},
            {"ADET", {FieldType::Integer, {}}},
            {"AKTIF", {FieldType::Boolean, {}}},
            {"GUN", {FieldType::Date, {}}},
            {"GIRIS", {FieldType::DateTime, {}}},
            {"SAAT", {FieldType::DateTime, "hh:mm"}},
            {"Oda No", {FieldType::Text, {}}},
        };
        // A name missing from the table yields a default-constructed field, so a new test column
        // has to be added above first.
        return known.value(name);
    };
    return o;
}

// Builds one leaf. The list holds as many values as the operator takes: none for IsNull, two for
// Between, one or more for In.
FilterNode cond(const char *field, FilterOp op, QVariantList values)
{
    return FilterNode::condition(QString::fromUtf8(field), op, std::move(values));
}

QString sql(const FilterNode &root) { return GridFilterToSql(root, fields()); }
// Wraps a single condition in an And group as the root. The root group adds no parentheses of its
// own, so the expected texts show just the condition with its leading space.
QString one(const FilterNode &c) { return sql(FilterNode::group(GroupOp::And, {c})); }

} // namespace

TEST(GridFilterSql, EachFieldTypeWritesItsValue)
{
    struct Case {
        FilterNode condition;
        const char *expected;
    };
    // Day ranges on a date-time column are half-open: 5 January becomes >= '2024-01-05' and <
    // '2024-01-06', and the 10:00 in one case is dropped. The range ending on 31 January stops
    // before '2024-02-01', which also covers the step into the next month.
    const QDate jan5(2024, 1, 5);
    const Case cases[] = {
        // Equality on a text is "starts with"; "<>" and NOT LIKE stay as they are.
        {cond("ADI", FilterOp::Equal, {"abc"}), " (ADI  LIKE  'abc%')"},
        {cond("ADI", FilterOp::NotEqual, {"abc"}), " (ADI <> 'abc')"},
        {cond("ADI", FilterOp::Like, {"a%c%"}), " (ADI  LIKE  'a%c%')"},
        {cond("ADI", FilterOp::NotLike, {"ab"}), " (ADI NOT LIKE 'ab%')"},
        {cond("ADI", FilterOp::Equal, {"O'Neil"}), " (ADI  LIKE  'O''Neil%')"},
        {cond("ADI", FilterOp::Equal, {""}), " (ADI = '')"},
        {cond("ADI", FilterOp::Between, {"a", "c"}), " (ADI BETWEEN 'a' AND 'c')"},
        {cond("ADI", FilterOp::IsNull, {}), " (ADI IS NULL)"},
        {cond("ADI", FilterOp::IsNotNull, {}), " (ADI IS NOT NULL)"},
        {cond("ADI", FilterOp::In, {"a", "b'c"}), " (ADI IN ('a','b''c'))"},
        // Numbers with a '.' decimal point; whole numbers are compared as quoted text.
        {cond("TUTAR", FilterOp::GreaterOrEqual, {12.5}), " (TUTAR >= 12.5)"},
        {cond("ORAN", FilterOp::Between, {"1,5", 3}), " (ORAN BETWEEN 1.5 AND 3)"},
        {cond("ADET", FilterOp::Equal, {5}), " (ADET = '5')"},
        // Booleans.
        {cond("AKTIF", FilterOp::Equal, {true}), " (AKTIF <> 0 )"},
        {cond("AKTIF", FilterOp::Equal, {false}), " (AKTIF = '0')"},
        {cond("AKTIF", FilterOp::NotEqual, {true}), " (AKTIF = '0')"},
        // Dates: a date column compares its dates, a date-time column takes in the whole day.
        {cond("GUN", FilterOp::Equal, {jan5}), " (GUN= '2024-01-05')"},
        {cond("GUN", FilterOp::Between, {jan5, QDate(2024, 1, 31)}), " (GUN BETWEEN '2024-01-05' AND '2024-01-31')"},
        {cond("GIRIS", FilterOp::Equal, {QDateTime(jan5, QTime(10, 0))}),
         " (GIRIS >= '2024-01-05' AND GIRIS < '2024-01-06')"},
        {cond("GIRIS", FilterOp::NotEqual, {jan5}), " (GIRIS < '2024-01-05' OR GIRIS >= '2024-01-06')"},
        {cond("GIRIS", FilterOp::LessOrEqual, {jan5}), " (GIRIS < '2024-01-06')"},
        {cond("GIRIS", FilterOp::Greater, {jan5}), " (GIRIS >= '2024-01-06')"},
        {cond("GIRIS", FilterOp::Less, {jan5}), " (GIRIS< '2024-01-05')"},
        {cond("GIRIS", FilterOp::Between, {jan5, QDate(2024, 1, 31)}),
         " (GIRIS >= '2024-01-05' AND GIRIS < '2024-02-01')"},
        // A time of day compares the time text; midnight adds nothing.
        {cond("SAAT", FilterOp::Equal, {QTime(14, 30)}), " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)= '14:30')"},
        {cond("SAAT", FilterOp::Equal, {QTime(0, 0)}), ""},
        // A result column whose name is not a plain identifier.
        {cond("Oda No", FilterOp::NotEqual, {"101"}), " ([Oda No] <> '101')"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(one(c.condition), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(GridFilterSql, GroupsJoinAndNegate)
{
    // Two values picked in one column's list (an OR group) and a condition on another column.
    const FilterNode root = FilterNode::group(
        GroupOp::And, {FilterNode::group(GroupOp::Or, {cond("ADI", FilterOp::Equal, {"Ali"}),
                                                       cond("ADI", FilterOp::Equal, {"Veli"})}),
                       cond("TUTAR", FilterOp::Greater, {10})});
    // The doubled spaces are part of the format: the joiner ends in a space and each condition
    // starts with one. The inner group gets parentheses, which keep its OR from mixing with the
    // outer AND.
    EXPECT_EQ(sql(root), "( (ADI  LIKE  'Ali%') OR  (ADI  LIKE  'Veli%')) AND  (TUTAR > 10)");

    // A copy, so that root stays unnegated and can supply the expected text below.
    FilterNode negated = root;
    negated.negated = true;
    EXPECT_EQ(sql(negated), "NOT (" + sql(root) + ")");

    // A negated inner group keeps its negation.
    const FilterNode inner = FilterNode::group(
        GroupOp::And, {FilterNode::group(GroupOp::Or, {cond("ADET", FilterOp::Equal, {1})}, true)});
    EXPECT_EQ(sql(inner), "NOT ( (ADET = '1'))");

    // A midnight time between two conditions leaves them joined without it; empty groups vanish.
    const FilterNode gaps = FilterNode::group(
        GroupOp::Or, {cond("ADET", FilterOp::Equal, {1}), cond("SAAT", FilterOp::Equal, {QTime(0, 0)}),
                      FilterNode::group(GroupOp::And), cond("ADET", FilterOp::Equal, {2})});
    // Of the four children only the two ADET conditions produce text, so a single OR must remain,
    // with none left dangling at the gaps.
    EXPECT_EQ(sql(gaps), " (ADET = '1') OR  (ADET = '2')");
    EXPECT_EQ(sql(FilterNode::group(GroupOp::And)), "");
}

// The rewriting of true and false belongs to Boolean columns alone. In a text column these words
// pass through, and only the quotes around True are doubled.
TEST(GridFilterSql, TheWordFalseInATextStaysAsTyped)
{
    EXPECT_EQ(one(cond("ADI", FilterOp::Equal, {"False Bay"})), " (ADI  LIKE  'False Bay%')");
    EXPECT_EQ(one(cond("ADI", FilterOp::NotEqual, {"= 'True'"})), " (ADI <> '= ''True''')");
}

// The first two values cannot be read as a number or a date, and the third case gives Between one
// value where it needs two. Each must throw rather than produce a partial condition.
TEST(GridFilterSql, ValuesNotOfTheFieldsTypeAreRefused)
{
    EXPECT_THROW(one(cond("TUTAR", FilterOp::Equal, {"1; DROP TABLE X"})), tov::grid::FilterError);
    EXPECT_THROW(one(cond("GUN", FilterOp::Equal, {"yarın"})), tov::grid::FilterError);
    EXPECT_THROW(one(cond("ADI", FilterOp::Between, {"a"})), tov::grid::FilterError);
}

TEST(GridFilterSql, DatesTakeTheEnginesLiteral)
{
    GridFilterSqlOptions o = fields();
    // The function returns the complete literal, quotes included, and its result goes into the SQL
    // unchanged. Without it, as in the other tests, the same day is written '2024-01-05'.
    o.dateLiteral = [](const QDate &d) { return "'" + d.toString("yyyyMMdd") + "'"; };
    EXPECT_EQ(GridFilterToSql(FilterNode::group(GroupOp::And, {cond("GUN", FilterOp::Equal, {QDate(2024, 1, 5)})}), o),
              " (GUN= '20240105')");
}

// The conditions run on the engines through the T-SQL translator and pick the rows the grid
// would show.
class GridFilterSqlRun : public tov::test::EngineTest {};

TEST_P(GridFilterSqlRun, ConditionsPickTheRows)
{
    tov::db::TableSpec t;
    t.name = "GF";
    t.columns = {{"ID", FieldType::Integer},
                 {"ADI", FieldType::Text, 20},
                 {"TUTAR", FieldType::Decimal, 0, 10, 2},
                 {"AKTIF", FieldType::Boolean},
                 {"GIRIS", FieldType::DateTime}};
    db().dialect().createTable(t);
    // The times sit on the edges of the day: rows 1 and 2 fall within 5 January, the second in its
    // last minute, and row 3 is the first moment of 6 January. An upper bound that is off by a
    // little would move row 2 or row 3 into the wrong result.
    db().exec("INSERT INTO GF VALUES (1, 'Ali', 10.50, 1, '2024-01-05 14:30:00')");
    db().exec("INSERT INTO GF VALUES (2, 'Alize', 20, 0, '2024-01-05 23:59:00')");
    db().exec("INSERT INTO GF VALUES (3, 'Veli', 30, 1, '2024-01-06 00:00:00')");
    GridFilterSqlOptions o;
    o.fieldOf = [](const QString &name) -> GridFilterField {
        if (name == u"ADI") return {FieldType::Text, {}};
        if (name == u"TUTAR") return {FieldType::Decimal, {}};
        if (name == u"AKTIF") return {FieldType::Boolean, {}};
        // The format is in upper case here and in lower case in fields(); both must be taken as a
        // time of day.
        if (name == u"SAAT") return {FieldType::DateTime, "HH:MM"};
        return {FieldType::DateTime, {}};
    };
    // Runs one condition and returns the matching IDs in order, joined by commas. The inner SELECT
    // gives GIRIS its second name SAAT, which a WHERE can use only from outside that query. The
    // condition must not come out empty, as a midnight time would, because the text would then
    // read "AND ORDER BY".
    auto ids = [&](const FilterNode &c) {
        const QString where = GridFilterToSql(FilterNode::group(GroupOp::And, {c}), o);
        auto q = db().query("SELECT TOP 100 PERCENT * FROM (SELECT ID, ADI, TUTAR, AKTIF, GIRIS, GIRIS AS SAAT FROM GF) T "
                            "WHERE 1=1 AND " + where + " ORDER BY ID");
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        return found.join(u',');
    };
    // Lower-case "ali" has to find both Ali and Alize, so the match is by prefix and ignores case.
    // NotEqual below compares the whole text, which is why Alize stays in its result.
    EXPECT_EQ(ids(cond("ADI", FilterOp::Equal, {"ali"})), "1,2");
    EXPECT_EQ(ids(cond("ADI", FilterOp::NotEqual, {"Ali"})), "2,3");
    // Both ends belong to the range: row 1 is exactly 10.50 and row 2 exactly 20.
    EXPECT_EQ(ids(cond("TUTAR", FilterOp::Between, {10.5, 20})), "1,2");
    EXPECT_EQ(ids(cond("AKTIF", FilterOp::Equal, {true})), "1,3");
    EXPECT_EQ(ids(cond("AKTIF", FilterOp::Equal, {false})), "2");
    EXPECT_EQ(ids(cond("GIRIS", FilterOp::Equal, {QDate(2024, 1, 5)})), "1,2");
    EXPECT_EQ(ids(cond("GIRIS", FilterOp::Greater, {QDate(2024, 1, 5)})), "3");
    EXPECT_EQ(ids(cond("SAAT", FilterOp::Equal, {QTime(14, 30)})), "1");
}

// Instantiates the parameterised suite; the TEST_P body above does not run without an
// instantiation.
TOV_ENGINE_TEST_SUITE(GridFilterSqlRun);
