#pragma once
// A vertical grid of named properties: categories holding rows, each row a caption and a value
// that is read-only text, free text, a fixed list or a list with free text, optionally with an
// ellipsis button. An edit reports the row's name and the new value.
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class QTreeWidgetItem;

namespace tov::reporttool {

class PropertyGrid : public QTreeWidget {
    Q_OBJECT
public:
    enum class Editor { ReadOnly, Text, List, EditableList };

    explicit PropertyGrid(QWidget *parent = nullptr);

    void clearRows();
    // A category row; its item.
    QTreeWidgetItem *addCategory(const QString &caption);
    // A property row under parent (a category or another row; null: the top). name identifies
    // it; caption is what the grid shows (the name when empty).
    QTreeWidgetItem *addRow(QTreeWidgetItem *parent, const QString &name, const QString &value, Editor editor,
                            const QStringList &items = {}, bool ellipsis = false, const QString &caption = {});
    // Removes the rows under a row.
    void clearChildren(QTreeWidgetItem *row);

    QTreeWidgetItem *findRow(const QString &name) const;
    QStringList rowNames() const; // depth first
    QString value(const QString &name) const;
    QStringList items(const QString &name) const;
    // As the user does: sets the row's value and reports the edit (nothing for a read-only row
    // or a fixed list that lacks the value). False when nothing was edited.
    bool edit(const QString &name, const QString &value);
    // As a click on the row's ellipsis button.
    void clickEllipsis(const QString &name);

signals:
    void rowEdited(const QString &name, const QString &value);
    void ellipsisClicked(const QString &name);

private:
    void putEditor(QTreeWidgetItem *row);
    void commit(QTreeWidgetItem *row, const QString &value);
    bool filling_ = false;
};

} // namespace tov::reporttool
