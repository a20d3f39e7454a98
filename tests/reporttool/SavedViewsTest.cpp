/*
 * Lays out a grid, writes it to a byte slot and applies that slot to a second grid, then compares
 * the two. The page settings travel as an opaque byte block beside the layout, handed in at
 * writing and returned by the apply call. Further checks cover when a slot counts as filled and
 * which contents are refused.
 */
#include "reporttool/SavedViews.h"

#include "platform/grid/GridView.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace tov::reporttool;
using namespace tov::grid;

namespace {

std::unique_ptr<QStandardItemModel> model(QStringList fields)
{
    // Two rows suffice, since the tests look at columns and settings. The field name goes in the
    // header under FieldNameRole because the grid calls below address columns by that name.
    auto m = std::make_unique<QStandardItemModel>(2, int(fields.size()));
    for (int c = 0; c < fields.size(); ++c) {
        m->setHeaderData(c, Qt::Horizontal, fields[c], FieldNameRole);
        for (int r = 0; r < 2; ++r)
            m->setItem(r, c, new QStandardItem(QStringLiteral("%1-%2").arg(fields[c]).arg(r)));
    }
    return m;
}

} // namespace

TEST(SavedViews, AViewKeepsItsArrangementFilterAndPageSettings)
{
    // Declared before the grid that holds a raw pointer to it, so it is destroyed after the grid.
    auto m = model({"ODANO", "ADI", "TUTAR"});
    GridView grid;
    grid.setModel(m.get());
    grid.setColumnWidth("ADI", 240);
    grid.moveColumn("TUTAR", 0);
    grid.setColumnVisible("ODANO", false);
    grid.groupBy("ADI");
    grid.setColumnSummary("TUTAR", SummaryPosition::Footer, SummaryKind::Sum, "#,##0.00");
    grid.setFilter(FilterNode::group(GroupOp::And, {FilterNode::condition("ADI", FilterOp::Like, {QStringLiteral("A%")})}));
    // Control bytes and a closing line break make sure the block returns byte for byte, neither
    // trimmed nor read as layout text.
    const QByteArray page("\x01\x02page settings\r\n\x00", 17);
    const QByteArray slot = WriteSavedView(grid, 3, page);
    EXPECT_TRUE(SavedViewFilled(slot));
    EXPECT_TRUE(slot.contains("[Görünüm 3/ADI]"));
    EXPECT_LT(slot.indexOf("[Görünüm 3/"), slot.indexOf("[@PageSettings]")); // layout first

    // A new grid over a result that has one more column: the stored arrangement comes back and
    // the extra column stays.
    auto wider = model({"ODANO", "ADI", "TUTAR", "YENI"});
    GridView other;
    other.setModel(wider.get());
    EXPECT_EQ(ApplySavedView(other, slot, 3), page);
    EXPECT_EQ(other.columns()[0].fieldName, "TUTAR");
    EXPECT_EQ(other.column("ADI")->width, 240);
    EXPECT_FALSE(other.column("ODANO")->visible);
    EXPECT_EQ(other.groupedFields(), QStringList{"ADI"});
    EXPECT_EQ(other.column("TUTAR")->summary(SummaryPosition::Footer).kind, SummaryKind::Sum);
    EXPECT_NE(other.column("YENI"), nullptr);
    EXPECT_EQ(other.filter(), grid.filter());
}

TEST(SavedViews, EmptyShortAndForeignSlots)
{
    EXPECT_FALSE(SavedViewFilled({}));
    // The boundary lies between ten and eleven bytes: a slot of ten still counts as empty,
    // whatever it holds.
    EXPECT_FALSE(SavedViewFilled("0123456789"));
    EXPECT_TRUE(SavedViewFilled("0123456789A"));
    EXPECT_EQ(SavedViewCaption(5), "Görünüm 5");
    GridView grid;
    // Text without any view section and a view section whose filter JSON breaks off both throw.
    EXPECT_THROW(ApplySavedView(grid, "binary layout of another grid", 1), std::runtime_error);
    EXPECT_THROW(ApplySavedView(grid, "[@View]\r\nFilter={\"op\":\r\n", 1), std::runtime_error);
}
