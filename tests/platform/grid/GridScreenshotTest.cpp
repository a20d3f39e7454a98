// Screenshots of the grid for people to look at: the table grouped by country with the filter
// row in use, group footers and the footer sum, and the card view with coloured cards. They go
// to <build dir>/screenshots (TOVARIN_SCREENSHOT_DIR overrides the folder).
#include "GridFixtures.h"

#include "platform/grid/GridCardView.h"
#include "platform/grid/GridParts.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

using namespace tov::grid;
using namespace tov::grid::test;

namespace {

QString screenshotDir()
{
    const QString dir = qEnvironmentVariableIsSet("TOVARIN_SCREENSHOT_DIR")
        ? qEnvironmentVariable("TOVARIN_SCREENSHOT_DIR")
        : QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

void setUpGuestGrid(GridView &grid, QStandardItemModel *model)
{
    grid.setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    grid.setModel(model);
    grid.setColumnWidth("ODANO", 70);
    grid.setColumnWidth("ADI", 170);
    grid.setColumnWidth("GECE", 60);
    grid.setColumnWidth("TUTAR", 140);
    grid.setColumnWidth("GELIS", 130);
    grid.setColumnDisplayFormat("TUTAR", "#,##0.00");
    grid.setColumnDisplayFormat("GELIS", "dd.mm.yyyy hh:nn");
    grid.setCellStyler([model](int row, int, const QModelIndex &) {
        CellStyle s;
        if (!model->index(row, 6).data(Qt::EditRole).toString().isEmpty())
            s.background = QColor(0xFF, 0xDE, 0xCE);
        return s;
    });
}

} // namespace

TEST(GridScreenshot, GroupedTableWithFilterRowAndFooter)
{
    auto model = guestModel();
    GridView grid;
    setUpGuestGrid(grid, model.get());
    grid.setBands({GridBand{"Misafir", true}, GridBand{"Konaklama", true}});
    for (const char *f : {"ODANO", "ADI", "KARTNO"})
        grid.setColumnBand(f, 0);
    for (const char *f : {"GECE", "TUTAR", "GELIS"})
        grid.setColumnBand(f, 1);
    grid.moveColumn("KARTNO", 2);
    grid.setBandHeadersVisible(true);
    grid.setGroupPanelVisible(true);
    grid.setFilterRowVisible(true);
    grid.setFilterRowHint("Filtrelemek için burayi kullaniniz");
    grid.setFooterVisible(true);
    grid.setColumnSummary("TUTAR", SummaryPosition::Footer, SummaryKind::Sum, "Toplam: #,##0.00");
    grid.setColumnSummary("TUTAR", SummaryPosition::GroupFooter, SummaryKind::Sum, "#,##0.00");
    grid.setColumnSummary("ADI", SummaryPosition::Footer, SummaryKind::Count, "0 misafir");
    grid.groupBy("ULKE");
    grid.sortBy("ADI", SortOrder::Ascending);
    grid.resize(820, 560);
    grid.show();

    // The filter typed as a user does: more than one night.
    auto *header = qobject_cast<detail::GridHeader *>(grid.tableView()->horizontalHeader());
    QLineEdit *nights = header->editor(grid.columnIndex("GECE"));
    nights->setText(">1");
    emit nights->returnPressed();
    QApplication::processEvents();

    EXPECT_EQ(grid.rowOrder().size(), 8u);
    EXPECT_NEAR(grid.footerSummary("TUTAR").toDouble(), 15340.74, 1e-9);
    const QString path = QDir(screenshotDir()).filePath(QStringLiteral("grid.png"));
    ASSERT_TRUE(grid.grab().save(path)) << path.toStdString();
}

TEST(GridScreenshot, CardView)
{
    auto model = guestModel();
    GridView grid;
    setUpGuestGrid(grid, model.get());
    grid.setCardFields({"ODANO", "ADI", "ULKE", "GELIS", "TUTAR", "KARTNO"});
    grid.sortBy("ODANO", SortOrder::Ascending);
    grid.setViewMode(GridView::ViewMode::Cards);
    grid.resize(860, 520);
    grid.show();
    grid.setCurrentRow(1);
    QApplication::processEvents();
    const QString path = QDir(screenshotDir()).filePath(QStringLiteral("grid-cards.png"));
    ASSERT_TRUE(grid.grab().save(path)) << path.toStdString();
}
