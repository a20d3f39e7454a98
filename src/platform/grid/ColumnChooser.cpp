/*
 * Keeps a list of check boxes in step with the columns of a grid, in both directions. A tick goes
 * to the grid through setColumnVisible, and the grid's columnsChanged signal rebuilds the list
 * through refresh.
 */
#include "platform/grid/ColumnChooser.h"

#include "platform/grid/GridView.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace tov::grid {

// The grid is also the Qt parent, so it deletes the chooser with itself; it must not be null.
ColumnChooser::ColumnChooser(GridView *grid)
    : QDialog(grid, Qt::Tool)
    , grid_(grid)
    , list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(QStringLiteral("Kolon Seçici"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(list_);
    resize(220, 320);
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        grid_->setColumnVisible(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });
    connect(grid_, &GridView::columnsChanged, this, &ColumnChooser::refresh);
    refresh();
}

void ColumnChooser::refresh()
{
    // Without the block, filling the list would write to the grid: setData on a new item emits
    // itemChanged while its check state is still unset, which would hide the column.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const GridColumn &c : grid_->columns()) {
        auto *item = new QListWidgetItem(c.caption.isEmpty() ? c.fieldName : c.caption, list_);
        item->setData(Qt::UserRole, c.fieldName);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace tov::grid
