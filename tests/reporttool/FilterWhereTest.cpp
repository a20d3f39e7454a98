/*
 * Compares the whole text ComposeFilterWhere returns for filter rows, a free condition and a hotel
 * list, so spacing and letter case count too. The row() helper builds one filter row from
 * literals, and the first test walks a table of inputs and expected clauses. The second test feeds
 * input that must end in SilentAbort, with scripted prompts answering the message boxes.
 */
#include "reporttool/FilterWhere.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace tov::reporttool;
using tov::db::FieldType;

namespace {

FilterRowInput row(const char *field, FieldType type, QVariant first, QVariant last = {}, const char *joiner = "AND")
{
    FilterRowInput r;
    r.fieldName = QString::fromUtf8(field);
    r.type = type;
    r.first = std::move(first);
    r.last = std::move(last);
    r.joiner = QString::fromUtf8(joiner);
    return r;
}

} // namespace

TEST(FilterWhere, ComposesRowsFreeConditionAndHotels)
{
    struct Case {
        FilterWhereInput input;
        const char *expected;
    };
    // Takes the first position without adding a condition. The row behind it then writes its own
    // joiner, "AND (TUTAR", where a filled first row gives a lower-case "and (ADI".
    const FilterRowInput empty;
    const Case cases[] = {
        {{}, ""},
        {{{row("ADI", FieldType::Text, "AH%")}}, "  ( 1=1  and (ADI like 'AH%') )"},
        {{{empty, row("TUTAR", FieldType::Float, "10", "20")}}, "  ( 1=1 AND (TUTAR between 10 and 20) )"},
        {{{}, "X>1"}, "  ( 1=1  AND  (X>1) )"},
        {{{row("ADI", FieldType::Text, "A"), row("ADET", FieldType::Integer, 5, {}, "OR")}, "X>1", "AND", "Ana,Yan,"},
         "  ( 1=1  and (ADI like 'A')OR (ADET = 5) AND (X>1) AND ( OTEL IN('Ana','Yan') ) )"},
        {{{}, {}, "AND", "Ana,"}, "  ( 1=1  AND ( OTEL IN('Ana') ) )"},
        // Dates with the engine's literals; a range of texts; a quote in a value; money with a comma.
        {{{row("GUN", FieldType::Date, QDate(2016, 1, 1), QDate(2016, 1, 31))}},
         "  ( 1=1  and (GUN between '2016-01-01' and '2016-01-31') )"},
        {{{row("ADI", FieldType::Text, "A", "C")}}, "  ( 1=1  and (ADI between 'A' and 'C') )"},
        {{{row("ADI", FieldType::Text, "O'Neil")}}, "  ( 1=1  and (ADI like 'O''Neil') )"},
        {{{row("TUTAR", FieldType::Decimal, "12,50")}}, "  ( 1=1  and (TUTAR = 12.5) )"},
        {{{row("AKTIF", FieldType::Boolean, true)}}, "  ( 1=1  and (AKTIF = 1) )"},
        {{{row("Oda No", FieldType::Text, "1%")}}, "  ( 1=1  and ([Oda No] like '1%') )"},
        // A row without a field or without a first value adds nothing.
        {{{row("", FieldType::Text, "A"), row("ADI", FieldType::Text, {}, "B")}}, ""},
        {{{}, "", "AND", "O'Hara,"}, "  ( 1=1  AND ( OTEL IN('O''Hara') ) )"},
        {{{}, "", "AND", ","}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComposeFilterWhere(c.input).toStdString(), std::string(c.expected));
}

TEST(FilterWhere, TypedTextNeverBecomesSql)
{
    tov::ui::ScriptedPrompts script;
    tov::ui::ScopedPrompts scope(script);
    // One answer for each of the three refusals below, queued before the first call because every
    // refusal shows a message.
    script.answer(tov::ui::Answer::Ok).answer(tov::ui::Answer::Ok).answer(tov::ui::Answer::Ok);
    EXPECT_THROW(ComposeFilterWhere({{row("TUTAR", FieldType::Float, "1 OR 1=1")}}), tov::ui::SilentAbort);
    EXPECT_THROW(ComposeFilterWhere({{}, "X>1; DELETE FROM RES"}), tov::ui::SilentAbort);
    EXPECT_THROW(ComposeFilterWhere({{}, "X>1 -- yorum"}), tov::ui::SilentAbort);
    // Stops the test here if a message is missing, since the next lines index into the log.
    ASSERT_EQ(script.log().size(), 3);
    EXPECT_EQ(script.log()[0].text, "TUTAR için sayı girilmeli: 1 OR 1=1");
    EXPECT_EQ(script.log()[1].text, "Ek koşul tek bir ifade olmalı");
    EXPECT_TRUE(script.problems().isEmpty());
}
