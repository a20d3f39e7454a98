/*
 * Checks that a filter tree written as storage text reads back with its structure, negation and
 * value types intact, and that damaged text is refused with a FilterError instead of giving a
 * partial filter.
 */
#include "platform/grid/FilterStorage.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tov::grid;

TEST(FilterStorage, ATreeReadsBackAsItWasWithItsValueTypes)
{
    const FilterNode root = FilterNode::group(
        GroupOp::And,
        {FilterNode::group(GroupOp::Or,
                           {FilterNode::condition("ADI", FilterOp::Like, {QStringLiteral("Şük%")}),
                            FilterNode::condition("ADI", FilterOp::IsNull)},
                           true),
         FilterNode::condition("GELIS", FilterOp::Between,
                               {QDate(2024, 1, 5), QDateTime(QDate(2024, 1, 6), QTime(14, 30, 15, 250))}, ValueType::DateTime),
         FilterNode::condition("SAAT", FilterOp::Equal, {QTime(8, 5)}, ValueType::Time),
         FilterNode::condition("GECE", FilterOp::In, {qlonglong(3), 7, 9007199254740993LL}),
         FilterNode::condition("TUTAR", FilterOp::Greater, {1500.5}),
         FilterNode::condition("AKTIF", FilterOp::Equal, {true}),
         FilterNode::condition("KARTNO", FilterOp::NotEqual, {QVariant()})},
        true);
    const FilterNode back = filterFromStorageText(filterToStorageText(root));
    // Equal texts alone would not reveal something lost while writing, since both would lack it;
    // the checks below therefore look into the tree itself.
    EXPECT_EQ(filterToStorageText(back), filterToStorageText(root));
    EXPECT_TRUE(back.negated);
    // The day must not come back as a midnight QDateTime: on a date-time column a bare day stands
    // for the whole day.
    EXPECT_EQ(back.children[1].values[0].typeId(), QMetaType::QDate);
    EXPECT_EQ(back.children[1].values[1].toDateTime(), QDateTime(QDate(2024, 1, 6), QTime(14, 30, 15, 250)));
    // This is 2^53 + 1, which a double cannot hold; stored as an ordinary JSON number read through
    // double it would come back as 9007199254740992.
    EXPECT_EQ(back.children[3].values[2].toLongLong(), 9007199254740993LL);
    EXPECT_EQ(back.children[5].values[0].typeId(), QMetaType::Bool);
    // The null stays in the list as a value of its own, so the condition still has its one
    // operand.
    EXPECT_TRUE(back.children[6].values[0].isNull());
}

TEST(FilterStorage, DamagedTextIsRefused)
{
    // In order: no text, an array where an object is expected, an operator number out of range, a
    // value of unknown form, and JSON cut off in the middle.
    for (const char *text : {"", "[]", "{\"field\":\"A\",\"cmp\":99,\"type\":0}", "{\"field\":\"A\",\"cmp\":0,\"type\":0,\"values\":[{\"x\":1}]}",
                             "{\"op\":\"and\",\"items\":[{\"op\":\"or\""})
        EXPECT_THROW(filterFromStorageText(QString::fromLatin1(text)), FilterError) << text;
}
