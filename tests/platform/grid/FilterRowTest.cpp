// The filter row's typed text, Turkish letters in client-side matching, and number pictures.
#include "platform/grid/FilterNode.h"

#include <gtest/gtest.h>

using namespace tov::grid;

namespace {

// Comma is the decimal sign and dot the thousands separator here, so "1.500,75" reads as 1500.75.
const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);

// One typed text with the column type and row mode it is read under, and the operator and values
// it must give.
struct RowCase {
    const char *text;
    ValueType type;
    FilterRowMode mode;
    FilterOp op;
    QVariantList values;
};

} // namespace

TEST(FilterRow, TypedTextBecomesAConditionAndBack)
{
    const auto T = ValueType::Text;
    // In Auto mode a plain text becomes a "starts with" pattern, while a number, date, time or
    // Boolean becomes an equality. A leading operator overrides the mode's default and the space
    // after it is dropped: ">= m" gives GreaterOrEqual with "m". A text that already holds a
    // wildcard gets none added, so "a%i" stays as it is. An operator without a value is meaningful
    // only for "=" (is null) and "<>" (is not null).
    const RowCase cases[] = {
        {"ali", T, FilterRowMode::Auto, FilterOp::Like, {"ali%"}},
        {"ali", T, FilterRowMode::StartsWith, FilterOp::Like, {"ali%"}},
        {"ali", T, FilterRowMode::Contains, FilterOp::Like, {"%ali%"}},
        {"ali", T, FilterRowMode::Equals, FilterOp::Equal, {"ali"}},
        {"=ali", T, FilterRowMode::Auto, FilterOp::Equal, {"ali"}},
        {"<>ali", T, FilterRowMode::Auto, FilterOp::NotEqual, {"ali"}},
        {">= m", T, FilterRowMode::Auto, FilterOp::GreaterOrEqual, {"m"}},
        {"a%i", T, FilterRowMode::Auto, FilterOp::Like, {"a%i"}},
        {"=", T, FilterRowMode::Auto, FilterOp::IsNull, {}},
        {"<>", T, FilterRowMode::Auto, FilterOp::IsNotNull, {}},
        {"3", ValueType::Integer, FilterRowMode::Auto, FilterOp::Equal, {qlonglong(3)}},
        {">=3", ValueType::Integer, FilterRowMode::Auto, FilterOp::GreaterOrEqual, {qlonglong(3)}},
        {"12,5", ValueType::Float, FilterRowMode::Auto, FilterOp::Equal, {12.5}},
        {"<1.500,75", ValueType::Float, FilterRowMode::Auto, FilterOp::Less, {1500.75}},
        {"05.01.2024", ValueType::DateTime, FilterRowMode::Auto, FilterOp::Equal, {QDate(2024, 1, 5)}},
        {">05.01.2024 14:30", ValueType::DateTime, FilterRowMode::Auto, FilterOp::Greater,
         {QDateTime(QDate(2024, 1, 5), QTime(14, 30))}},
        {"14:30", ValueType::Time, FilterRowMode::Auto, FilterOp::Equal, {QTime(14, 30)}},
        {"evet", ValueType::Boolean, FilterRowMode::Auto, FilterOp::Equal, {true}},
        {"0", ValueType::Boolean, FilterRowMode::Auto, FilterOp::Equal, {false}},
    };
    for (const RowCase &c : cases) {
        const auto node = filterRowCondition(QStringLiteral("F"), c.type, c.mode, QString::fromUtf8(c.text), kTurkish);
        // The result can be empty, so it is asserted before the dereferences below.
        ASSERT_TRUE(node) << c.text;
        EXPECT_EQ(node->compare, c.op) << c.text;
        EXPECT_EQ(node->values, c.values) << c.text;
        EXPECT_EQ(node->type, c.type) << c.text;
        // What the editor shows for the condition types back into the same condition.
        const QString shown = filterRowText(*node, c.mode, kTurkish);
        // Read back under the same mode, because the mode decides what a text without an operator
        // means: "ali" gives "ali%" in StartsWith but "%ali%" in Contains.
        const auto again = filterRowCondition(QStringLiteral("F"), c.type, c.mode, shown, kTurkish);
        ASSERT_TRUE(again) << c.text << " shown as " << shown.toStdString();
        EXPECT_EQ(*again, *node) << c.text << " shown as " << shown.toStdString();
    }
    // Blank text means no condition and is not an error; text that cannot be read as the column's
    // type throws instead.
    EXPECT_FALSE(filterRowCondition(QStringLiteral("F"), T, FilterRowMode::Auto, QStringLiteral("  "), kTurkish));
    EXPECT_THROW(filterRowCondition(QStringLiteral("F"), ValueType::Integer, FilterRowMode::Auto, QStringLiteral("abc"), kTurkish),
                 FilterError);
    EXPECT_THROW(filterRowCondition(QStringLiteral("F"), ValueType::Date, FilterRowMode::Auto, QStringLiteral("32.13.2024"), kTurkish),
                 FilterError);
    // Unlike "=" and "<>", a lone ">" has no null test to stand for, so it is refused.
    EXPECT_THROW(filterRowCondition(QStringLiteral("F"), ValueType::Integer, FilterRowMode::Auto, QStringLiteral(">"), kTurkish),
                 FilterError);
}

TEST(FilterRow, AConditionIsShownOnlyAsTextThatTypesBackIntoIt)
{
    // Conditions made elsewhere (the filter builder, a stored layout): the editor shows a text
    // that gives the very same condition when typed back, or nothing at all.
    const auto T = ValueType::Text;
    struct Case {
        FilterOp op;
        QVariant value;
        ValueType type;
        FilterRowMode mode;
        const char *shown; // nullptr: anything that types back into the condition
    };
    // The empty results are conditions whose text would be read as something else. Less with "=b"
    // would show as "<=b", which is less-or-equal with "b", and Less with ">b" would show as
    // "<>b", which is not-equal. Like "<b%" in Auto would start with an operator. Equal "<b" can
    // be shown, as "=<b", because only the first operator is taken off. In Contains, "%ali%" loses
    // its outer wildcards, but "ali%" must keep its own or it would come back as "%ali%".
    const Case cases[] = {
        {FilterOp::Like, "ali %", T, FilterRowMode::Auto, "ali %"},
        {FilterOp::Like, "%<b%", T, FilterRowMode::Contains, "%<b%"},
        {FilterOp::Like, "<b%", T, FilterRowMode::Auto, ""},
        {FilterOp::Like, "%ali%", T, FilterRowMode::Contains, "ali"},
        {FilterOp::Like, "ali%", T, FilterRowMode::Contains, "ali%"},
        {FilterOp::Like, " ali%", T, FilterRowMode::Auto, ""},
        {FilterOp::Less, "=b", T, FilterRowMode::Auto, ""},
        {FilterOp::Less, ">b", T, FilterRowMode::Auto, ""},
        {FilterOp::Equal, "<b", T, FilterRowMode::Auto, "=<b"},
        {FilterOp::Equal, "ali", T, FilterRowMode::Auto, "=ali"},
        {FilterOp::Equal, "ali", T, FilterRowMode::Equals, "ali"},
        {FilterOp::Less, 0.125, ValueType::Float, FilterRowMode::Auto, "<0,125"},
        {FilterOp::Equal, 12.5, ValueType::Float, FilterRowMode::Auto, "12,5"},
        {FilterOp::Equal, 0.008, ValueType::Integer, FilterRowMode::Auto, "0,008"},
        {FilterOp::Greater, qlonglong(1500), ValueType::Integer, FilterRowMode::Auto, nullptr},
    };
    for (const Case &c : cases) {
        const FilterNode node = FilterNode::condition(QStringLiteral("F"), c.op, {c.value}, c.type);
        const QString shown = filterRowText(node, c.mode, kTurkish);
        const std::string trace = c.value.toString().toStdString() + " shown as \"" + shown.toStdString() + '"';
        // The 1500 case leaves the spelling open, with or without a thousands separator, and
        // relies on the read-back alone.
        if (c.shown)
            EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << trace;
        // An empty text stands for "cannot be shown"; typed back it would be no condition at all,
        // so there is nothing to compare.
        if (shown.isEmpty())
            continue;
        const auto again = filterRowCondition(QStringLiteral("F"), c.type, c.mode, shown, kTurkish);
        ASSERT_TRUE(again) << trace;
        EXPECT_EQ(again->compare, node.compare) << trace;
        ASSERT_EQ(again->values.size(), 1) << trace;
        // Compared by the column type's own rules and not with ==, since the value read back may
        // be held in another QVariant type than the one put in.
        EXPECT_EQ(compareValues(again->values[0], c.value, c.type), 0) << trace;
    }
}

TEST(FilterRow, ADecimalCommaOnAnIntegerColumnIsNeverAThousandsSeparator)
{
    struct Case {
        const char *text;
        QLocale locale;
        std::optional<double> value; // nullopt: refused
    };
    // The same characters change meaning with the locale: "1,500" is 1500 in US English, while
    // "12,5" in Turkish is 12.5. An Integer column keeps the fraction instead of rounding or
    // refusing it, so 0,008 stays 0.008 and does not turn into 8. "0.5" is still read as a half
    // although the dot is the Turkish thousands separator.
    const Case cases[] = {
        {"0,008", kTurkish, 0.008},
        {"12,5", kTurkish, 12.5},
        {"1.500", kTurkish, 1500},
        {"1500", kTurkish, 1500},
        {"0.5", kTurkish, 0.5},
        {"1,500", QLocale(QLocale::English, QLocale::UnitedStates), 1500},
    };
    for (const Case &c : cases) {
        const auto v = parseValue(QString::fromUtf8(c.text), ValueType::Integer, c.locale);
        // Compares only whether there is a value, so a refused text can be listed as nullopt; the
        // number is looked at only when there is one.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text << " in " << c.locale.name().toStdString();
        if (v)
            EXPECT_EQ(toNumber(*v), c.value) << c.text << " in " << c.locale.name().toStdString();
    }
}

TEST(FilterRow, TextsMatchWithTurkishLetterCase)
{
    struct Case {
        const char *pattern;
        const char *value;
        bool match;
    };
    const Case cases[] = {
        {"şü%", "Şükrü Çağlar", true},  {"ışık", "IŞIK", true},        {"ismail", "İsmail", true},
        {"ismail", "Ismail", false},     {"ılgaz", "ILGAZ", true},       {"%doğan", "Ali Rıza Doğan", true},
        {"ö_er", "Ömer", true},          {"çiğ%", "ÇİĞDEM", true},       {"a%", "Şükrü", false},
    };
    for (const Case &c : cases) {
        // The matcher asks the first callback for a field's column and the second for that
        // column's value. With a single field both can be constant: column 0 and the value under
        // test.
        FilterMatcher m(FilterNode::condition(QStringLiteral("ADI"), FilterOp::Like, {QString::fromUtf8(c.pattern)}, ValueType::Text),
                        [](const QString &) { return 0; });
        const QVariant v = QString::fromUtf8(c.value);
        EXPECT_EQ(m.matches([&](int) { return v; }), c.match) << c.pattern << " / " << c.value;
    }
}

TEST(FilterRow, NumberPicturesAsLayoutsStoreThem)
{
    struct Case {
        const char *picture;
        double value;
        const char *turkish;
    };
    // In a picture the comma asks for grouping and the dot marks the decimals, whatever the
    // locale; the output then uses the locale's own signs, so "#,##0.00" turns 1234567.891 into
    // 1.234.567,89. Semicolons separate the positive, negative and zero forms. The negative form
    // supplies its own sign, so -1500 prints as (1.500,00) with no minus. Digits marked # vanish
    // when they are not needed, along with the decimal sign: 2 under "0.##" is "2". A negative
    // that rounds to zero drops its minus, as -0.4 does under "0".
    const Case cases[] = {
        {"0.00", 1234.5, "1234,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {",0.00", 1234.5, "1.234,50"},
        {"Toplam: #,##0.00 TL", 980.25, "Toplam: 980,25 TL"},
        {"'Adet '0", 12, "Adet 12"},
        {"0.##", 2.5, "2,5"},
        {"0.##", 2, "2"},
        {"#,##0.00;(#,##0.00)", -1500, "(1.500,00)"},
        {"#,##0.00;-#,##0.00;Sıfır", 0, "Sıfır"},
        {"0", -0.4, "0"},
        {"0.00", -12.346, "-12,35"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(QString::fromUtf8(c.picture), c.value, kTurkish).toStdString(), c.turkish) << c.picture;
}
