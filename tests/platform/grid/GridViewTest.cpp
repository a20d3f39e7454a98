// GridView over small models: grouping and summaries, sorting, filtering on the client and in
// server mode, incremental fetch, cell styling in both views, the column chooser, layouts on the
// widgets, selection signals, drag and drop targets and the filter builder.
#include "GridFixtures.h"

#include "platform/grid/ColumnChooser.h"
#include "platform/grid/FilterBuilderDialog.h"
#include "platform/grid/GridCardView.h"
#include "platform/grid/GridParts.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tov::grid;
using namespace tov::grid::test;

namespace {

const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);

struct GuestGrid {
    std::unique_ptr<QStandardItemModel> model = guestModel();
    GridView grid;
    GuestGrid()
    {
        grid.setLocale(kTurkish);
        grid.resize(900, 500);
        grid.setModel(model.get());
    }
    QStringList names() const
    {
        QStringList out;
        for (int r : grid.rowOrder())
            out << model->item(r, 1)->text();
        return out;
    }
    QStringList rooms() const
    {
        QStringList out;
        for (int r : grid.rowOrder())
            out << model->item(r, 0)->text();
        return out;
    }
};

void click(QWidget *w, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

QPoint headerPoint(GridView &grid, const char *field)
{
    auto *h = qobject_cast<detail::GridHeader *>(grid.tableView()->horizontalHeader());
    const int c = grid.columnIndex(QString::fromLatin1(field));
    return QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->bandHeight() + h->captionHeight() / 2);
}

} // namespace

TEST(GridView, GroupsRowsWithCountsAndSummaries)
{
    GuestGrid g;
    g.grid.setColumnSummary("TUTAR", SummaryPosition::GroupFooter, SummaryKind::Sum, "#,##0.00");
    g.grid.setColumnSummary("TUTAR", SummaryPosition::Footer, SummaryKind::Sum, "#,##0.00");
    g.grid.setColumnSummary("GECE", SummaryPosition::Group, SummaryKind::Max);
    g.grid.setColumnSummary("GELIS", SummaryPosition::GroupFooter, SummaryKind::Min, "dd.mm.yyyy");
    g.grid.setFooterVisible(true);
    g.grid.groupBy("ULKE");

    // Groups in Turkish order, each: group row, its rows, its footer.
    struct Expected {
        const char *country;
        int rows;
        double sum;
        int maxNights;
        const char *firstArrival;
    };
    const Expected expected[] = {
        {"Almanya", 2, 3610.00, 5, "05.01.2024"},
        {"İngiltere", 2, 2389.99, 4, "07.01.2024"},
        {"Rusya", 2, 4850.00, 7, "03.01.2024"},
        {"Türkiye", 4, 5300.75, 6, "02.01.2024"},
    };
    ASSERT_EQ(g.grid.displayRowCount(), 4 * 2 + 10);
    int d = 0;
    for (const Expected &e : expected) {
        ASSERT_EQ(g.grid.displayRowKind(d), RowKind::GroupHeader) << e.country;
        const GridView::GroupInfo info = g.grid.groupInfo(d);
        EXPECT_EQ(info.field, "ULKE");
        EXPECT_EQ(info.value.toString(), QString::fromUtf8(e.country));
        EXPECT_EQ(info.rowCount, e.rows);
        EXPECT_EQ(g.grid.groupSummary(d, "GECE", SummaryPosition::Group).toInt(), e.maxNights) << e.country;
        for (int i = 1; i <= e.rows; ++i) {
            ASSERT_EQ(g.grid.displayRowKind(d + i), RowKind::Data);
            EXPECT_EQ(g.model->item(g.grid.sourceRowAt(d + i), 2)->text(), QString::fromUtf8(e.country));
        }
        const int footer = d + e.rows + 1;
        ASSERT_EQ(g.grid.displayRowKind(footer), RowKind::GroupFooter);
        EXPECT_NEAR(g.grid.groupSummary(footer, "TUTAR", SummaryPosition::GroupFooter).toDouble(), e.sum, 1e-9) << e.country;
        const int gelis = g.grid.columnIndex("GELIS");
        EXPECT_EQ(g.grid.summaryText(gelis, SummaryPosition::GroupFooter,
                                     g.grid.groupSummary(footer, "GELIS", SummaryPosition::GroupFooter)),
                  QString::fromLatin1(e.firstArrival));
        d = footer + 1;
    }
    EXPECT_NEAR(g.grid.footerSummary("TUTAR").toDouble(), 16150.74, 1e-9);
    g.grid.setColumnSummary("GECE", SummaryPosition::Footer, SummaryKind::Average, "0.0");
    g.grid.setColumnSummary("KARTNO", SummaryPosition::Footer, SummaryKind::Count, "0 kayıt");
    g.grid.setColumnSummary("ADI", SummaryPosition::Footer, SummaryKind::Min);
    EXPECT_EQ(g.grid.summaryText(g.grid.columnIndex("GECE"), SummaryPosition::Footer, g.grid.footerSummary("GECE")), "3,4");
    EXPECT_EQ(g.grid.summaryText(g.grid.columnIndex("KARTNO"), SummaryPosition::Footer, g.grid.footerSummary("KARTNO")),
              "10 kayıt");
    EXPECT_EQ(g.grid.footerSummary("ADI").toString(), "Ali Rıza Doğan");
    EXPECT_EQ(g.grid.summaryText(g.grid.columnIndex("TUTAR"), SummaryPosition::Footer, g.grid.footerSummary("TUTAR")),
              "16.150,74");

    // Nested groups; collapsing keeps the footer and survives a regrouping of the rows.
    g.grid.groupBy("GECE");
    EXPECT_EQ(g.grid.groupedFields(), QStringList({"ULKE", "GECE"}));
    int subgroupsOfTurkey = 0;
    for (int i = 0; i < g.grid.displayRowCount(); ++i)
        if (g.grid.displayRowKind(i) == RowKind::GroupHeader && g.grid.groupInfo(i).level == 1
            && g.model->item(g.grid.sourceRowAt(i + 1), 2)->text() == QString::fromUtf8("Türkiye"))
            ++subgroupsOfTurkey;
    EXPECT_EQ(subgroupsOfTurkey, 4);
    g.grid.ungroup("GECE");
    const int all = g.grid.displayRowCount();
    g.grid.setGroupExpanded(0, false);
    EXPECT_EQ(g.grid.displayRowCount(), all - 2);
    EXPECT_FALSE(g.grid.groupInfo(0).expanded);
    EXPECT_EQ(g.grid.displayRowKind(1), RowKind::GroupFooter);
    g.grid.sortBy("ADI", SortOrder::Descending);
    EXPECT_FALSE(g.grid.groupInfo(0).expanded);
    g.grid.expandAll();
    EXPECT_EQ(g.grid.displayRowCount(), all);
}

TEST(GridView, AGridDestroyedWhileShownIsNotReadByItsParts)
{
    // Every part shown and a filter being typed: taking the shown grid down must not let the
    // header, its editors or the footer read what is already gone (the sanitizer build reports
    // it), whether the grid is a window of its own or inside one.
    for (const bool ownWindow : {true, false}) {
        SCOPED_TRACE(ownWindow ? "own window" : "inside a window");
        auto model = guestModel();
        QWidget window;
        auto *grid = new GridView(ownWindow ? nullptr : &window);
        grid->setLocale(kTurkish);
        grid->setModel(model.get());
        grid->setFilterRowVisible(true);
        grid->setBandHeadersVisible(true);
        grid->setFooterVisible(true);
        grid->setGroupPanelVisible(true);
        grid->groupBy("ULKE");
        grid->resize(900, 500);
        window.resize(900, 500);
        window.show();
        grid->show();
        auto *header = qobject_cast<detail::GridHeader *>(grid->tableView()->horizontalHeader());
        QLineEdit *adi = header->editor(grid->columnIndex("ADI"));
        ASSERT_TRUE(adi);
        adi->setFocus();
        adi->setText("ş");
        QCoreApplication::processEvents();
        const QPointer<QHeaderView> alive(header);
        delete grid;
        QCoreApplication::processEvents();
        EXPECT_TRUE(alive.isNull());
        EXPECT_TRUE(window.findChildren<QWidget *>().isEmpty());
    }
}

TEST(GridView, FollowsChangesOfTheModel)
{
    GuestGrid g;
    g.grid.groupBy("ULKE");
    g.model->item(0, 2)->setData(QStringLiteral("Almanya"), Qt::EditRole); // Şükrü moves to Almanya
    QApplication::processEvents();
    EXPECT_EQ(g.grid.groupInfo(0).rowCount, 3);
    g.model->removeRow(2);
    EXPECT_EQ(g.grid.groupInfo(0).rowCount, 2);
    EXPECT_EQ(g.grid.rowOrder().size(), 9u);
}

// The header's height is measured once and kept across the rows' resets: a caption or a font
// that changed must still be measured again.
TEST(GridView, TheHeaderHeightFollowsItsCaptionsAndFontAcrossResets)
{
    GuestGrid g;
    auto *h = qobject_cast<detail::GridHeader *>(g.grid.tableView()->horizontalHeader());
    const int one = h->sizeHint().height();
    g.model->setRowCount(3); // rows gone and back: the grid is rebuilt twice
    g.model->setRowCount(int(guests().size()));
    EXPECT_EQ(h->sizeHint().height(), one);
    g.grid.setColumnCaption(QStringLiteral("ADI"), QStringLiteral("Misafir\nAdı"));
    const int two = h->sizeHint().height();
    EXPECT_GT(two, one);
    EXPECT_EQ(h->captionHeight() + h->filterHeight() + h->bandHeight() + h->newItemHeight(), two);
    QFont big = g.grid.font();
    big.setPointSize(big.pointSize() * 2);
    g.grid.setFont(big);
    EXPECT_GT(h->sizeHint().height(), two);
    g.grid.setColumnCaption(QStringLiteral("ADI"), QStringLiteral("Misafir Adı"));
    g.grid.setFont(QFont());
    EXPECT_EQ(h->sizeHint().height(), one);
}

TEST(GridView, SortsInTurkishOrderAndByManyColumns)
{
    GuestGrid g;
    g.grid.sortBy("ADI", SortOrder::Ascending);
    EXPECT_EQ(g.names(), QStringList({"Ali Rıza Doğan", "Ayşe Yılmaz", "Çiğdem Ilgaz", "Gülşen Öztürk", "Ilgın Erdoğan",
                                      "İpek Güneş", "İsmail Işık", "Ömer Ünal", "Şükrü Çağlar", "Zeynep Şahin"}));
    g.grid.sortBy("ADI", SortOrder::Descending);
    EXPECT_EQ(g.names().front(), "Zeynep Şahin");

    g.grid.sortBy("ULKE", SortOrder::Ascending);
    g.grid.sortBy("GECE", SortOrder::Descending, true);
    EXPECT_EQ(g.grid.sortColumns(), (QVector<QPair<QString, SortOrder>>{{"ULKE", SortOrder::Ascending}, {"GECE", SortOrder::Descending}}));
    EXPECT_EQ(g.rooms(), QStringList({"103", "201", "105", "203", "202", "204", "205", "101", "104", "102"}));

    g.grid.sortBy("KARTNO", SortOrder::Ascending); // empty values first
    const QStringList rooms = g.rooms();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(g.model->item(g.grid.rowOrder()[size_t(i)], 6)->data(Qt::EditRole).isValid()) << i;

    // Header clicks: a click sorts by that column alone and turns the order, shift adds one.
    g.grid.show();
    QWidget *header = g.grid.tableView()->horizontalHeader()->viewport();
    click(header, headerPoint(g.grid, "GECE"));
    EXPECT_EQ(g.grid.sortColumns(), (QVector<QPair<QString, SortOrder>>{{"GECE", SortOrder::Ascending}}));
    click(header, headerPoint(g.grid, "GECE"));
    EXPECT_EQ(g.grid.sortColumns(), (QVector<QPair<QString, SortOrder>>{{"GECE", SortOrder::Descending}}));
    click(header, headerPoint(g.grid, "ODANO"), Qt::ShiftModifier);
    EXPECT_EQ(g.grid.sortColumns(), (QVector<QPair<QString, SortOrder>>{{"GECE", SortOrder::Descending}, {"ODANO", SortOrder::Ascending}}));
    EXPECT_EQ(g.rooms().mid(0, 3), QStringList({"202", "205", "103"}));
}

TEST(GridView, FilterRowFiltersTheRowsOnTheClient)
{
    GuestGrid g;
    g.grid.setFilterRowVisible(true);
    g.grid.show();
    auto *header = qobject_cast<detail::GridHeader *>(g.grid.tableView()->horizontalHeader());
    QLineEdit *adi = header->editor(g.grid.columnIndex("ADI"));
    ASSERT_TRUE(adi && adi->isVisible());

    // Typed into the editor: "i" starts İsmail and İpek, not Ilgın (dotless I).
    adi->setText("i");
    emit adi->returnPressed();
    EXPECT_EQ(g.names(), QStringList({"İsmail Işık", "İpek Güneş"}));
    EXPECT_EQ(g.grid.filterRowText("ADI"), "i");

    g.grid.setFilterRowText("GECE", ">=3");
    EXPECT_EQ(g.names(), QStringList({"İpek Güneş"}));
    EXPECT_EQ(g.grid.filterText(), "Misafir Adı benzer 'i%' VE Gece >= 3");
    EXPECT_EQ(filterToSql(g.grid.filter()), "(ADI LIKE 'i%') AND (GECE >= 3)");
    EXPECT_EQ(header->editor(g.grid.columnIndex("GECE"))->text(), ">=3");

    EXPECT_THROW(g.grid.setFilterRowText("GECE", "çok"), FilterError);
    EXPECT_EQ(g.names(), QStringList({"İpek Güneş"})); // the filter stays as it was

    g.grid.setFilterActive(false);
    EXPECT_EQ(g.grid.rowOrder().size(), 10u);
    g.grid.setFilterActive(true);
    g.grid.setFilterRowText("GECE", "");
    EXPECT_EQ(g.grid.rowOrder().size(), 2u);

    // A builder's OR root stays whole when the filter row adds to it.
    g.grid.setFilter(FilterNode::group(GroupOp::Or, {FilterNode::condition("ULKE", FilterOp::Equal, {"Rusya"}),
                                                      FilterNode::condition("ULKE", FilterOp::Equal, {"Almanya"})}));
    EXPECT_EQ(g.grid.rowOrder().size(), 4u);
    g.grid.setFilterRowText("KARTNO", "<>");
    EXPECT_EQ(filterToSql(g.grid.filter()), "((ULKE = 'Rusya') OR (ULKE = 'Almanya')) AND (KARTNO IS NOT NULL)");
    EXPECT_EQ(g.rooms(), QStringList({"103", "202", "204"}));
    g.grid.clearFilter();
    EXPECT_EQ(g.grid.rowOrder().size(), 10u);
}

TEST(GridView, ServerModeLeavesFilterAndSortToTheOwner)
{
    GuestGrid g;
    int filterSignals = 0, sortSignals = 0;
    QObject::connect(&g.grid, &GridView::filterChanged, [&] { ++filterSignals; });
    QObject::connect(&g.grid, &GridView::sortingChanged, [&] { ++sortSignals; });
    g.grid.setServerMode(true);
    g.grid.setFilterRowText("ADI", "ş");
    g.grid.sortBy("GECE", SortOrder::Descending);
    EXPECT_EQ(filterSignals, 1);
    EXPECT_EQ(sortSignals, 1);
    EXPECT_EQ(g.grid.rowOrder().size(), 10u);
    EXPECT_EQ(g.rooms().front(), "101"); // the model's order
    EXPECT_EQ(filterToSql(g.grid.effectiveFilter()), "(ADI LIKE 'ş%')");
    g.grid.groupBy("ULKE"); // grouping stays the grid's own
    EXPECT_EQ(g.grid.groupInfo(0).value.toString(), "Almanya");
}

TEST(GridView, FetchesRowsAsTheListIsScrolledAndAllOfThemForGrouping)
{
    BatchModel model(1000, 100);
    GridView grid;
    grid.resize(600, 400);
    grid.setModel(&model);
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(model.fetches(), 0);
    EXPECT_EQ(grid.displayRowCount(), 100);

    QScrollBar *sb = grid.tableView()->verticalScrollBar();
    sb->setValue(sb->maximum());
    QApplication::processEvents();
    EXPECT_GE(model.fetches(), 1);
    EXPECT_EQ(grid.displayRowCount(), 100 * (model.fetches() + 1));

    grid.groupBy("GRP");
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.fetches(), 9);
    EXPECT_EQ(grid.groupInfo(0).rowCount, 100);

    // A model that keeps promising rows it never gives does not hang the grid.
    model.setStuck(true);
    grid.groupBy("VAL");
    EXPECT_EQ(model.fetches(), 10);
}

TEST(GridView, StylesCellsInTheTableAndTheCards)
{
    GuestGrid g;
    const QColor cardColour(0xFF, 0xDE, 0xCE);
    const int cardColumn = g.grid.columnIndex("KARTNO");
    int badIndex = 0;
    g.grid.setCellStyler([&](int row, int, const QModelIndex &index) {
        if (index.isValid() && index.row() != row)
            ++badIndex;
        CellStyle s;
        if (!g.model->index(row, 6).data(Qt::EditRole).toString().isEmpty())
            s.background = cardColour;
        return s;
    });
    g.grid.setCardFields({"ODANO", "ADI", "KARTNO"});
    g.grid.show();
    g.grid.setCurrentRow(1);
    QApplication::processEvents();

    QTableView *table = g.grid.tableView();
    const QImage tableImage = table->viewport()->grab().toImage();
    auto tablePixel = [&](int row) {
        const QRect r = table->visualRect(table->model()->index(g.grid.displayRowOf(row), cardColumn));
        return tableImage.pixelColor(r.right() - 3, r.center().y());
    };
    EXPECT_EQ(tablePixel(0), cardColour);  // K-1001
    EXPECT_EQ(tablePixel(2), cardColour);  // K-1003
    EXPECT_NE(tablePixel(3), cardColour);  // no card

    g.grid.setViewMode(GridView::ViewMode::Cards);
    QApplication::processEvents();
    GridCardView *cards = g.grid.cardView();
    const QImage cardImage = cards->viewport()->grab().toImage();
    auto cardPixel = [&](int row) {
        const QRect r = cards->cardRect(row); // the order is the model's here
        return cardImage.pixelColor(r.right() - 6, r.top() + 4 + cards->fontMetrics().height() / 2);
    };
    EXPECT_EQ(cardPixel(0), cardColour);
    EXPECT_EQ(cardPixel(4), cardColour);
    EXPECT_NE(cardPixel(3), cardColour);
    EXPECT_EQ(badIndex, 0);
}

TEST(GridView, ColumnChooserShowsAndHidesColumns)
{
    GuestGrid g;
    ColumnChooser *chooser = g.grid.showColumnChooser();
    QListWidget *list = chooser->list();
    ASSERT_EQ(list->count(), 7);
    QListWidgetItem *adi = list->item(g.grid.columnIndex("ADI"));
    EXPECT_EQ(adi->text(), "Misafir Adı");
    adi->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(g.grid.column("ADI")->visible);
    EXPECT_TRUE(g.grid.tableView()->horizontalHeader()->isSectionHidden(g.grid.columnIndex("ADI")));
    g.grid.setColumnVisible("ADI", true);
    EXPECT_EQ(list->item(g.grid.columnIndex("ADI"))->checkState(), Qt::Checked);
    EXPECT_FALSE(g.grid.tableView()->horizontalHeader()->isSectionHidden(g.grid.columnIndex("ADI")));
    chooser->close();
}

TEST(GridView, LayoutTextIsAppliedToTheViewAndTakesTheUsersChanges)
{
    GuestGrid g;
    g.grid.restoreLayout(QStringLiteral("[ADI]\r\nIndex=0\r\nWidth=222\r\n\r\n[KARTNO]\r\nVisible=0\r\n\r\n"
                                        "[ULKE]\r\nGroupIndex=0\r\n\r\n[TUTAR]\r\nSortOrder=2\r\nSortIndex=0\r\n"
                                        "Summary.FooterKind=1\r\nSummary.FooterFormat=0.00\r\n\r\n"
                                        "[@Band0]\r\nCaption=Misafir\r\n"));
    QHeaderView *h = g.grid.tableView()->horizontalHeader();
    EXPECT_EQ(g.grid.columns().front().fieldName, "ADI");
    EXPECT_EQ(h->sectionSize(0), 222);
    EXPECT_TRUE(h->isSectionHidden(g.grid.columnIndex("KARTNO")));
    EXPECT_TRUE(h->isSectionHidden(g.grid.columnIndex("ULKE"))); // shown on the group rows instead
    EXPECT_EQ(g.grid.groupedFields(), QStringList({"ULKE"}));
    EXPECT_EQ(g.grid.sortColumns(), (QVector<QPair<QString, SortOrder>>{{"TUTAR", SortOrder::Descending}}));

    const int plainHeight = h->sizeHint().height();
    g.grid.setColumnBand("ADI", 0);
    g.grid.setBandHeadersVisible(true);
    EXPECT_GT(h->sizeHint().height(), plainHeight);

    h->resizeSection(0, 150); // as a user's drag does
    const QString saved = g.grid.saveLayout();
    EXPECT_TRUE(saved.contains("[ADI]\r\nIndex=0\r\nID=2\r\nCaption=Misafir Adı\r\nFieldName=ADI\r\nVisible=1\r\nWidth=150\r\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("Band=0\r\n"));
    EXPECT_TRUE(saved.contains("[@Band0]\r\nCaption=Misafir\r\nVisible=1\r\n"));

    GuestGrid other;
    other.grid.restoreLayout(saved);
    EXPECT_EQ(other.grid.gridLayout(), g.grid.gridLayout());

    // A section for a field the model does not have: an empty column until the grid is fitted
    // to the model's fields again.
    other.grid.restoreLayout(QStringLiteral("[ESKIALAN]\r\nCaption=Eski Alan\r\nIndex=1\r\n\r\n"));
    const int old = other.grid.columnIndex("ESKIALAN");
    ASSERT_EQ(old, 1);
    EXPECT_EQ(other.grid.modelColumn(old), -1);
    ASSERT_EQ(other.grid.displayRowKind(1), RowKind::Data);
    EXPECT_EQ(other.grid.tableView()->model()->index(1, old).data().toString(), "");
    EXPECT_EQ(other.grid.tableView()->model()->index(1, 0).data().toString(), "Gülşen Öztürk"); // Almanya, by amount descending
    other.grid.addMissingColumns();
    EXPECT_EQ(other.grid.columnIndex("ESKIALAN"), -1);
    EXPECT_EQ(other.grid.columns().size(), 7);
}

TEST(GridView, CurrentRowSelectionAndActivation)
{
    GuestGrid g;
    g.grid.show();
    QApplication::processEvents();
    EXPECT_EQ(g.grid.currentRow(), 0);
    QList<int> current, activated;
    QObject::connect(&g.grid, &GridView::currentRowChanged, [&](int r) { current << r; });
    QObject::connect(&g.grid, &GridView::rowActivated, [&](int r) { activated << r; });

    g.grid.sortBy("ADI", SortOrder::Ascending);
    EXPECT_EQ(g.grid.currentRow(), 0); // the same record stays current wherever it went
    g.grid.setCurrentRow(4);
    EXPECT_EQ(current, QList<int>({4}));
    EXPECT_EQ(g.grid.selectedRows(), QList<int>({4}));

    QTableView *table = g.grid.tableView();
    const QRect cell = table->visualRect(table->model()->index(g.grid.displayRowOf(6), 1));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, cell.center(), table->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &dbl);
    EXPECT_EQ(activated, QList<int>({6}));

    g.grid.setMultiSelect(true);
    g.grid.selectAll();
    EXPECT_EQ(g.grid.selectedRows().size(), 10);

    // Rows filtered away give up the focus to the first row left.
    g.grid.setFilterRowText("ULKE", "rus");
    EXPECT_EQ(g.grid.currentRow(), 6);
}

TEST(GridView, AFilterCellTakesEnterClearsWithTheFilterAndSaysWhyItsTextCannotFilter)
{
    GuestGrid g;
    g.grid.setFilterRowVisible(true);
    g.grid.show();
    g.grid.activateWindow();
    QApplication::processEvents();
    QList<int> activated;
    QObject::connect(&g.grid, &GridView::rowActivated, [&](int r) { activated << r; });
    auto *header = qobject_cast<detail::GridHeader *>(g.grid.tableView()->horizontalHeader());
    QLineEdit *adi = header->editor(g.grid.columnIndex("ADI"));
    adi->setFocus();
    QApplication::processEvents();
    const auto typeAndEnter = [](QLineEdit *e, const QString &text) {
        e->setText(text);
        e->setModified(true); // as typing leaves it
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e, &enter);
    };

    // Enter filters, and goes no further: the row below is not opened.
    typeAndEnter(adi, "i");
    EXPECT_EQ(g.names(), QStringList({"İsmail Işık", "İpek Güneş"}));
    EXPECT_TRUE(activated.isEmpty());

    // Clearing the filter clears the cell that still has the focus.
    ASSERT_TRUE(adi->hasFocus());
    g.grid.clearFilter();
    EXPECT_EQ(adi->text(), QString());
    EXPECT_EQ(g.grid.rowOrder().size(), 10u);

    // A text a number column cannot take: red, and the reason beside it.
    QLineEdit *gece = header->editor(g.grid.columnIndex("GECE"));
    typeAndEnter(gece, "çok");
    EXPECT_EQ(g.grid.rowOrder().size(), 10u);
    EXPECT_EQ(gece->toolTip(), QStringLiteral("Gece: \"çok\" bir tam sayı değil; süzme yapılmadı."));
    EXPECT_TRUE(gece->styleSheet().contains("c00000"));
}

TEST(GridView, RowsFollowNewColumnWidthsAtOnceAndAutomaticWidthsDoNotDrift)
{
    GuestGrid g;
    g.grid.resize(500, 300);
    g.grid.show();
    QApplication::processEvents();
    QTableView *table = g.grid.tableView();
    const auto sizes = [&] {
        QVector<int> out;
        for (int i = 0; i < table->horizontalHeader()->count(); ++i)
            out << table->horizontalHeader()->sectionSize(i);
        return out;
    };
    // Columns wider than the view: the rows (and their scroll bar) follow without a click.
    for (const GridColumn &c : g.grid.columns())
        g.grid.setColumnWidth(c.fieldName, 300);
    QApplication::processEvents();
    EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);

    // Automatic widths share the view: a wider view (a maximized window) widens the columns, and
    // the rows are painted anew with them; the same size again gives the same widths, however
    // often the list is laid out.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    table->viewport()->installEventFilter(&counter);
    g.grid.setColumnAutoWidth(true);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << "the rows kept their old widths";
    const QVector<int> narrow = sizes();
    g.grid.resize(1000, 300);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(sizes().value(0), narrow.value(0));
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    for (int round = 0; round < 3; ++round) {
        g.grid.resize(500, 300);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(sizes(), narrow) << "round " << round;
        g.grid.resize(1000, 300);
        QApplication::processEvents();
        QApplication::processEvents();
    }
}

TEST(GridView, DropsOnTheGroupPanelAndTheHeader)
{
    GuestGrid g;
    g.grid.setGroupPanelVisible(true);
    g.grid.show();
    QApplication::processEvents();
    auto *panel = g.grid.findChild<detail::GroupPanel *>();
    ASSERT_TRUE(panel && panel->isVisible());
    // As a drag does: entering makes the widget the drop target, then the drop goes to it.
    auto drop = [&](QWidget *target, const QMimeData *mime, QPoint at) {
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent ev(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &ev);
    };
    std::unique_ptr<QMimeData> ulke(detail::columnMime(&g.grid, "ULKE", false));
    drop(panel, ulke.get(), QPoint(20, 10));
    EXPECT_EQ(g.grid.groupedFields(), QStringList({"ULKE"}));
    std::unique_ptr<QMimeData> gece(detail::columnMime(&g.grid, "GECE", false));
    drop(panel, gece.get(), QPoint(1, 10)); // before the first chip
    EXPECT_EQ(g.grid.groupedFields(), QStringList({"GECE", "ULKE"}));

    GridView stranger;
    std::unique_ptr<QMimeData> foreign(detail::columnMime(&stranger, "ADI", false));
    drop(panel, foreign.get(), QPoint(500, 10));
    EXPECT_EQ(g.grid.groupedFields(), QStringList({"GECE", "ULKE"}));

    // A chip dragged back onto the header is ungrouped and lands where it was dropped.
    std::unique_ptr<QMimeData> chip(detail::columnMime(&g.grid, "GECE", true));
    QWidget *header = g.grid.tableView()->horizontalHeader()->viewport();
    drop(header, chip.get(), headerPoint(g.grid, "ODANO") - QPoint(20, 0));
    EXPECT_EQ(g.grid.groupedFields(), QStringList({"ULKE"}));
    EXPECT_EQ(g.grid.columns().front().fieldName, "GECE");
}

TEST(GridView, FilterBuilderEditsTheConditionTree)
{
    const QVector<FilterField> fields = {{"ADI", "Misafir Adı", ValueType::Text},
                                         {"GECE", "Gece", ValueType::Integer},
                                         {"TUTAR", "Tutar", ValueType::Float},
                                         {"GELIS", "Geliş", ValueType::DateTime},
                                         {"KARTNO", "Kart No", ValueType::Text}};
    const FilterNode tree = FilterNode::group(
        GroupOp::And,
        {FilterNode::condition("ADI", FilterOp::Like, {"a%"}, ValueType::Text),
         FilterNode::group(GroupOp::Or,
                           {FilterNode::condition("GECE", FilterOp::Equal, {qlonglong(1)}, ValueType::Integer),
                            FilterNode::condition("GECE", FilterOp::In, {qlonglong(2), qlonglong(3)}, ValueType::Integer)},
                           true),
         FilterNode::condition("TUTAR", FilterOp::Between, {100.0, 1250.5}, ValueType::Float),
         FilterNode::condition("GELIS", FilterOp::GreaterOrEqual, {QDate(2024, 1, 5)}, ValueType::DateTime),
         FilterNode::condition("KARTNO", FilterOp::IsNull, {}, ValueType::Text)});
    FilterBuilderDialog dialog(fields, kTurkish);
    dialog.setFilter(tree);
    EXPECT_EQ(dialog.filter(), tree);

    // Editing a condition's operator and value.
    QTreeWidgetItem *first = dialog.tree()->topLevelItem(0)->child(0);
    QWidget *row = dialog.tree()->itemWidget(first, 0);
    auto *compare = row->findChild<QComboBox *>("compare");
    compare->setCurrentIndex(compare->findData(int(FilterOp::NotLike)));
    row->findChild<QLineEdit *>("value1")->setText("%ş%");
    FilterNode edited = dialog.filter();
    EXPECT_EQ(edited.children[0], FilterNode::condition("ADI", FilterOp::NotLike, {"%ş%"}, ValueType::Text));

    // A value that is not of its column's type keeps the dialog open.
    QTreeWidgetItem *nights = dialog.tree()->topLevelItem(0)->child(1)->child(0);
    dialog.tree()->itemWidget(nights, 0)->findChild<QLineEdit *>("value1")->setText("bir");
    EXPECT_THROW(dialog.filter(), FilterError);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.tree()->setCurrentItem(nights);
    dialog.removeSelected();
    EXPECT_EQ(dialog.filter().children[1].children.size(), 1u);

    dialog.tree()->setCurrentItem(dialog.tree()->topLevelItem(0));
    dialog.addGroup();
    dialog.addCondition(); // into the new group
    EXPECT_EQ(dialog.filter().children.size(), 6u);
    EXPECT_EQ(dialog.filter().children[5].children.size(), 1u);

    // From the grid: accepting sets the grid's filter.
    GuestGrid g;
    FilterBuilderDialog *fromGrid = g.grid.showFilterBuilder();
    fromGrid->setFilter(FilterNode::condition("GECE", FilterOp::Greater, {qlonglong(5)}, ValueType::Integer));
    fromGrid->accept();
    EXPECT_EQ(g.names(), QStringList({"Ali Rıza Doğan", "İpek Güneş"}));
}

// The owner's check refuses a filter the grid could read (a list filtering on its server that
// cannot say it): the grid keeps the filter it had and its rows, the filter row's text is red
// with the owner's reason, and the builder stays open saying it.
TEST(GridView, AFilterItsOwnerRefusesIsNotTakenAndSaysWhy)
{
    GuestGrid g;
    g.grid.setFilterRowVisible(true);
    g.grid.show();
    QApplication::processEvents();
    const QString reason = QStringLiteral("'ULKE' sütununda süzme yapılamaz.");
    g.grid.setFilterCheck([&](const FilterNode &f) {
        std::function<bool(const FilterNode &)> names = [&](const FilterNode &n) {
            if (n.isGroup())
                return std::any_of(n.children.begin(), n.children.end(), names);
            return n.field == u"ULKE";
        };
        if (names(f))
            throw FilterError(reason.toStdString());
    });
    int changes = 0;
    QObject::connect(&g.grid, &GridView::filterChanged, [&] { ++changes; });

    QLineEdit *name = g.grid.filterRowEditor(g.grid.columnIndex("ADI"));
    QLineEdit *country = g.grid.filterRowEditor(g.grid.columnIndex("ULKE"));
    ASSERT_TRUE(name && country);
    name->setText(QStringLiteral("a"));
    emit name->returnPressed();
    EXPECT_EQ(g.names(), QStringList({"Ayşe Yılmaz", "Ali Rıza Doğan"}));
    EXPECT_EQ(changes, 1);

    country->setText(QStringLiteral("Rusya"));
    emit country->returnPressed();
    EXPECT_EQ(changes, 1) << "nothing changed";
    EXPECT_EQ(g.names(), QStringList({"Ayşe Yılmaz", "Ali Rıza Doğan"}));
    EXPECT_TRUE(g.grid.filterRowText(QStringLiteral("ULKE")).isEmpty());
    EXPECT_EQ(country->text(), QStringLiteral("Rusya")) << "what was typed stays, marked";
    EXPECT_TRUE(country->styleSheet().contains(QStringLiteral("#c00000")));
    EXPECT_EQ(country->toolTip(), reason);
    // A text that is no value still says so in its own words.
    QLineEdit *nights = g.grid.filterRowEditor(g.grid.columnIndex("GECE"));
    nights->setText(QStringLiteral("üç"));
    emit nights->returnPressed();
    EXPECT_NE(nights->toolTip(), reason);
    EXPECT_FALSE(nights->toolTip().isEmpty());

    // Set by the program: refused with the reason, the filter as it was.
    const FilterNode russia = FilterNode::condition("ULKE", FilterOp::Equal, {"Rusya"}, ValueType::Text);
    try {
        g.grid.setFilter(russia);
        ADD_FAILURE() << "refused filter taken";
    } catch (const FilterRefused &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), reason);
    }
    EXPECT_EQ(g.names(), QStringList({"Ayşe Yılmaz", "Ali Rıza Doğan"}));
    g.grid.clearFilter(); // an empty filter is never refused
    EXPECT_EQ(g.names().size(), 10);

    // The builder keeps itself open with the reason.
    FilterBuilderDialog *builder = g.grid.showFilterBuilder();
    builder->setFilter(russia);
    builder->accept();
    EXPECT_TRUE(builder->isVisible());
    EXPECT_EQ(g.names().size(), 10);
    bool said = false;
    for (QLabel *l : builder->findChildren<QLabel *>())
        said = said || l->text() == reason;
    EXPECT_TRUE(said);
    builder->setFilter(FilterNode::condition("GECE", FilterOp::Greater, {qlonglong(5)}, ValueType::Integer));
    builder->accept();
    EXPECT_EQ(g.names(), QStringList({"Ali Rıza Doğan", "İpek Güneş"}));
}

TEST(GridView, TheOwnersSummaryMenuTakesTheFootersPlace)
{
    GuestGrid g;
    g.grid.setFooterVisible(true);
    g.grid.show();
    QApplication::processEvents();
    auto *footer = g.grid.findChild<detail::GridFooter *>();
    ASSERT_NE(footer, nullptr);
    QStringList asked;
    g.grid.setSummaryMenuHandler([&](int column, const QPoint &) {
        asked << g.grid.columns()[column].fieldName;
        return true;
    });
    const QRect cell = footer->cellRect(g.grid.columnIndex("TUTAR"));
    ASSERT_FALSE(cell.isEmpty());
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(), footer->mapToGlobal(cell.center()));
    QApplication::sendEvent(footer, &event);
    EXPECT_EQ(asked, QStringList{QStringLiteral("TUTAR")});
    EXPECT_EQ(g.grid.column("TUTAR")->summary(SummaryPosition::Footer).kind, SummaryKind::None);
}
