#pragma once
// The column chooser: a tool window listing every column of a grid with a check box; ticking
// shows the column, clearing hides it, at once.
#include <QDialog>

class QListWidget;

namespace tov::grid {

class GridView;

class ColumnChooser : public QDialog {
    Q_OBJECT
public:
    explicit ColumnChooser(GridView *grid);
    QListWidget *list() const { return list_; }
    void refresh();

private:
    GridView *grid_;
    QListWidget *list_;
};

} // namespace tov::grid
