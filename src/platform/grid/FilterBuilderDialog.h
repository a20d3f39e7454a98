#pragma once
// The filter builder: the grid's condition tree in a small dialog. Groups pick AND ("VE") or
// OR ("VEYA") and may be negated ("DEĞİL"); conditions pick a column, an operator and their
// values (two for "arasında", a ';' separated list for "içinde"), typed by the column's type.
// OK is refused, with the reason under the tree, while a value does not read as its column's.
#include "platform/grid/FilterNode.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace tov::grid {

struct FilterField {
    QString fieldName;
    QString caption;
    ValueType type = ValueType::Text;
};

class FilterBuilderDialog : public QDialog {
    Q_OBJECT
public:
    FilterBuilderDialog(const QVector<FilterField> &fields, const QLocale &locale, QWidget *parent = nullptr);

    void setFilter(const FilterNode &filter);
    // The tree as edited; throws FilterError for a value that does not read as its type.
    FilterNode filter() const;
    // The grid's check (GridView::setFilterCheck): a refused filter keeps the dialog open with
    // the reason in its preview line.
    void setFilterCheck(FilterCheck check) { check_ = std::move(check); }

    QTreeWidget *tree() const { return tree_; }
    // Adds to the group of the selected item (the root when nothing is selected).
    QTreeWidgetItem *addCondition();
    QTreeWidgetItem *addGroup();
    void removeSelected();

    void accept() override;

private:
    QTreeWidgetItem *groupItem(QTreeWidgetItem *parent, GroupOp op, bool negated);
    QTreeWidgetItem *conditionItem(QTreeWidgetItem *parent, const FilterNode &condition);
    QTreeWidgetItem *targetGroup() const;
    void fill(QTreeWidgetItem *parent, const FilterNode &node);
    FilterNode read(QTreeWidgetItem *item) const;
    void updatePreview();
    void updateEditors(QTreeWidgetItem *item);

    QVector<FilterField> fields_;
    FilterCheck check_;
    QLocale locale_;
    QTreeWidget *tree_;
    QTreeWidgetItem *root_ = nullptr;
    QLabel *preview_;
};

} // namespace tov::grid
