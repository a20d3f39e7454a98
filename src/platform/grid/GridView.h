#pragma once
// GridView: the one grid of every list. It shows any QAbstractItemModel (rows; the model's
// columns are fields, named by header data FieldNameRole or else the header text) through
// grid columns bound by field name, as a banded table or as cards, with a filter row, a filter
// box with its builder, a group-by panel with group rows and group footers, a footer of
// summaries, a column chooser, per-cell styling and a layout saved as INI text.
//
// Values: the grid filters, sorts, groups and sums the raw values (Qt::EditRole, else
// Qt::DisplayRole) and paints Qt::DisplayRole, formatted by a column's display format when it
// has one. A column's value type comes from the column, else from header data FieldTypeRole
// (a QMetaType id), else from the first values.
//
// Rows: a plain list (no grouping, client-side filter or sort, footer summaries) reads the
// model's rows as it has them and asks for more (canFetchMore/fetchMore) when scrolled to the
// end; anything that needs every row fetches the rest first. In server mode the filter and the
// sort are not applied by the grid: the owner turns them into SQL on filterChanged /
// sortingChanged and re-queries the model.
//
// Editing: an editable grid edits cells in place where the model's flags allow it; the editor
// reads the typed text as the column's type and hands it to the model with setData(EditRole).
// New rows are the owner's business: the grid asks for one (insertRequested, appendRequested)
// and the owner adds it to its model.
#include "platform/grid/FilterNode.h"
#include "platform/grid/GridEngine.h"
#include "platform/grid/GridLayout.h"

#include <QColor>
#include <QSet>
#include <QHash>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QKeyEvent;
class QLineEdit;
class QStackedWidget;
class QTableView;

namespace tov::text {
class IniFile;
}

namespace tov::grid {

// Header data roles a model may answer (horizontal sections = model columns).
inline constexpr int FieldNameRole = Qt::UserRole + 0x4710; // QString
inline constexpr int FieldTypeRole = Qt::UserRole + 0x4711; // int, a QMetaType id

struct CellStyle {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    std::optional<QFont> font;
};
// row: the model row; column: the grid column's position; index: the model's index of the cell
// (invalid for a column whose field the model lacks). Called while painting, in both views.
using CellStyler = std::function<CellStyle(int row, int column, const QModelIndex &index)>;

class ColumnChooser;
class FilterBuilderDialog;
class GridCardView;
namespace detail {
class FilterBox;
class GridDelegate;
class GridFooter;
class GridHeader;
class GridNavigator;
class GridRowsModel;
class GridTable;
class GroupPanel;
} // namespace detail

class GridView : public QWidget {
    Q_OBJECT
public:
    enum class ViewMode { Table, Cards };
    enum class NavigatorButton { First, Prior, Next, Last, Append, Delete, Post, Cancel, SaveBookmark, Filter };

    // A key pressed in a cell editor (filterRow false; row is the model row) or in a filter row
    // editor (filterRow true; row -1). modified: the editor holds text not yet handed on.
    struct EditKey {
        bool filterRow = false;
        int column = -1;
        int row = -1;
        QWidget *editor = nullptr;
        bool modified = false;
    };
    // True swallows the key. Called from event handling: it must not throw.
    using EditKeyHandler = std::function<bool(const EditKey &key, QKeyEvent *event)>;

    struct GroupInfo {
        int level = 0;
        QString field;
        QVariant value;
        int rowCount = 0;
        bool expanded = true;
    };

    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    // The model is not owned. A grid without columns gets one per model field.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return model_; }

    // ---- columns and bands (field names case-insensitive) ----
    const GridLayout &gridLayout() const { return layout_; }
    void setGridLayout(const GridLayout &layout);
    const QVector<GridColumn> &columns() const { return layout_.columns; }
    int columnIndex(const QString &fieldName) const { return layout_.indexOf(fieldName); }
    const GridColumn *column(const QString &fieldName) const;
    // Adds a column, or replaces the one of the same field.
    void addColumn(const GridColumn &column);
    void removeColumn(const QString &fieldName);
    // A column for every model field without one; columns whose field the model lacks are
    // dropped (when the model has columns at all).
    void addMissingColumns();
    void setColumnCaption(const QString &fieldName, const QString &caption);
    void setColumnWidth(const QString &fieldName, int width);
    // Every column as wide as its caption and the widest text of its first sampleRows rows.
    void bestFitColumns(int sampleRows = 1000);
    void setColumnVisible(const QString &fieldName, bool visible);
    void moveColumn(const QString &fieldName, int toIndex);
    void setColumnSummary(const QString &fieldName, SummaryPosition position, SummaryKind kind,
                          const QString &format = {});
    void setColumnDisplayFormat(const QString &fieldName, const QString &format);
    void setColumnBand(const QString &fieldName, int band);
    void setColumnFilterRowMode(const QString &fieldName, FilterRowMode mode);
    // The value type the grid works with for the column (never Auto).
    ValueType columnType(const QString &fieldName) const;
    // The model column the grid column is bound to, -1 when the model lacks the field.
    int modelColumn(int column) const;

    void setBands(const QVector<GridBand> &bands);
    void setBandHeadersVisible(bool visible);
    bool bandHeadersVisible() const { return bandHeadersVisible_; }

    // ---- sorting ----
    // Sorts by the column; keepOthers adds it after the columns already sorted (as a
    // shift-click on a header does). SortOrder::None removes the column from the sort.
    void sortBy(const QString &fieldName, SortOrder order, bool keepOthers = false);
    void clearSorting();
    QVector<QPair<QString, SortOrder>> sortColumns() const; // in sort index order

    void setServerMode(bool on);
    bool serverMode() const { return serverMode_; }

    // ---- grouping ----
    void groupBy(const QString &fieldName, int position = -1);
    void ungroup(const QString &fieldName);
    void clearGrouping();
    QStringList groupedFields() const;
    void setGroupPanelVisible(bool visible);
    bool groupPanelVisible() const { return groupPanelVisible_; }
    void setGroupFootersVisible(bool visible);
    bool groupFootersVisible() const { return groupFootersVisible_; }
    void expandAll();
    void collapseAll();
    void setGroupExpanded(int displayRow, bool expanded);

    // ---- the rows as the table shows them ----
    int displayRowCount() const;
    RowKind displayRowKind(int displayRow) const;
    int sourceRowAt(int displayRow) const;   // -1 for group rows
    int displayRowOf(int sourceRow) const;   // -1 when not shown
    GroupInfo groupInfo(int displayRow) const;
    QVariant groupSummary(int displayRow, const QString &fieldName, SummaryPosition position) const;
    // The model rows passing the filter, in shown order (rows of collapsed groups too).
    const std::vector<int> &rowOrder() const { return engine_.order(); }

    // ---- footer ----
    void setFooterVisible(bool visible);
    bool footerVisible() const { return footerVisible_; }
    QVariant footerSummary(const QString &fieldName) const;
    // A summary value as shown, with the column's summary format.
    QString summaryText(int column, SummaryPosition position, const QVariant &value) const;

    // ---- filter ----
    // Conditions without a type take their column's. Throws FilterError for a condition that
    // cannot be read (the filter stays as it was).
    void setFilter(const FilterNode &filter);
    // Every new filter (typed in the filter row, built, set) passes the check first; a refused
    // one throws FilterRefused and the grid keeps the filter it had, so the rows shown are
    // always those of the filter it holds. The filter row marks the refused text red with the
    // reason, as it does a text that is no value of its column.
    void setFilterCheck(FilterCheck check) { filterCheck_ = std::move(check); }
    const FilterNode &filter() const { return filter_; }
    void clearFilter();
    void setFilterActive(bool active);
    bool filterActive() const { return filterActive_; }
    // The filter the rows are shown with: empty while inactive.
    FilterNode effectiveFilter() const;
    QString filterText() const;
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return filterRowVisible_; }
    // Text typed into the column's filter row editor replaces the conditions the root holds for
    // that column. Throws FilterError when the text is not a value of the column's type.
    void setFilterRowText(const QString &fieldName, const QString &text);
    QString filterRowText(const QString &fieldName) const;
    void setFilterBoxVisible(bool visible);
    // The filter box stays under the rows also while no filter is set.
    void setFilterBoxAlwaysVisible(bool always);
    bool filterBoxAlwaysVisible() const { return filterBoxAlways_; }
    // Opens the builder (window-modal, not blocking); accepting it sets the filter.
    FilterBuilderDialog *showFilterBuilder();
    ColumnChooser *showColumnChooser();

    // The filter row's editors: Down goes into the rows, Up from the first row back into the
    // filter row, and Left (Right) at the start (end) of the text moves the focused column.
    // focusFilterRow puts the focus into a column's editor (-1: the first visible column).
    void focusFilterRow(int column = -1);
    bool filterRowHasFocus() const;
    QLineEdit *filterRowEditor(int column) const;

    // ---- editing ----
    void setEditable(bool on);
    bool editable() const { return editable_; }
    // The cell editor opens as soon as a cell becomes current.
    void setAlwaysShowEditor(bool on);
    bool alwaysShowEditor() const { return alwaysShowEditor_; }
    // Inserting: the Insert key asks for a new row. Appending: Down on the last row asks for one.
    // Both only while the grid is editable.
    void setInserting(bool on);
    bool inserting() const { return inserting_; }
    // The new-item row under the header while inserting is on: its text, and a click on it asks
    // for a new row (insertRequested). An empty text: no such row.
    void setNewItemRowText(const QString &text);
    QString newItemRowText() const { return newItemRowText_; }
    bool newItemRowShown() const { return inserting_ && !newItemRowText_.isEmpty(); }
    void setAppending(bool on) { appending_ = on; }
    bool appending() const { return appending_; }
    bool isEditing() const;
    // Opens the editor of the current cell and, when it is a drop-down, its list; false when
    // the cell has no drop-down (or the grid does not edit).
    bool openDropDown();
    // The open cell editor hands its value to the model and closes; cancelEdit drops it.
    void commitEdit();
    void cancelEdit();
    void setEditKeyHandler(EditKeyHandler handler) { editKeyHandler_ = std::move(handler); }
    // A drop-down of fixed choices in place of the line editor: the column's cells offer the
    // texts, and the one chosen writes its value into the key field (the column's own field
    // when keyFieldName is empty). The cell then stands editable where the key field is. Keys
    // match case-insensitively, trailing blanks aside. An empty list takes the drop-down away.
    // Several key fields (names separated by ';'): each item's value is the list of their
    // values, in that order; the choice writes that list into the column's own field in one
    // write (the model sets the keys), the item shown is the one whose values the key fields
    // hold, and the cell is editable where the column and every key field are.
    struct LookupItem {
        QVariant value;
        QString text;
    };
    void setLookupEditor(const QString &fieldName, const QVector<LookupItem> &items, const QString &keyFieldName = {});
    const QVector<LookupItem> *lookupItems(const QString &fieldName) const;
    // The context menu of a footer cell (grid column): true when the owner showed its own in
    // place of the grid's summary menu. Called from event handling: it must not throw.
    using SummaryMenuHandler = std::function<bool(int column, const QPoint &globalPos)>;
    void setSummaryMenuHandler(SummaryMenuHandler handler) { summaryMenuHandler_ = std::move(handler); }
    const SummaryMenuHandler &summaryMenuHandler() const { return summaryMenuHandler_; }
    const EditKeyHandler &editKeyHandler() const { return editKeyHandler_; }

    // The focused column (grid column index; -1 none) of the rows and the filter row.
    int currentColumn() const { return currentColumn_; }
    void setCurrentColumn(int column);
    int firstVisibleColumn() const;

    // Columns share the view's width in proportion to their widths (the layout keeps them).
    void setColumnAutoWidth(bool on);
    bool columnAutoWidth() const { return columnAutoWidth_; }

    // ---- navigator ----
    // A bar of buttons under the rows. The moving buttons move the focused row and Filter opens
    // the filter builder unless a handler of navigatorButtonClicked says it handled the button;
    // the others only report it.
    void setNavigatorVisible(bool visible);
    bool navigatorVisible() const { return navigatorVisible_; }
    // "[RecordIndex]" and "[RecordCount]" stand for the focused row's number and the number of
    // rows shown; an empty format shows no info.
    void setNavigatorInfoFormat(const QString &format);
    QString navigatorInfoText() const;
    void clickNavigatorButton(NavigatorButton button);

    // ---- views and painting ----
    void setViewMode(ViewMode mode);
    ViewMode viewMode() const { return viewMode_; }
    void setCardFields(const QStringList &fieldNames); // empty: the visible columns
    QStringList cardFields() const { return cardFields_; }
    std::vector<int> cardColumns() const;
    // Data cells in a bold font (the styler's own font wins).
    void setBoldContent(bool bold);
    bool boldContent() const { return boldContent_; }
    void setCellStyler(CellStyler styler);
    CellStyle cellStyle(int row, int column) const;
    // The background of a column's cells where the styler gives none; an invalid colour
    // takes it away. Not kept in the layout text.
    void setColumnColor(const QString &fieldName, const QColor &color);
    QColor columnColor(const QString &fieldName) const;
    // The look of a column's title (background, text colour, font), by grid column position.
    using HeaderStyler = std::function<CellStyle(int column)>;
    void setHeaderStyler(HeaderStyler styler);
    CellStyle headerStyle(int column) const { return headerStyler_ ? headerStyler_(column) : CellStyle{}; }
    // An ellipsis button in the column's cell editor; pressing it emits columnButtonClicked.
    void setColumnButton(const QString &fieldName, bool on);
    bool columnButton(const QString &fieldName) const;
    // A cell's text as painted.
    QString cellText(int row, int column) const;
    void setEmptyText(const QString &text);
    QString emptyText() const { return emptyText_; }
    QString filterRowHint() const { return filterRowHint_; }
    void setFilterRowHint(const QString &text);

    // ---- selection ----
    int currentRow() const { return currentRow_; }
    // A source row; -1 leaves no row current or selected.
    void setCurrentRow(int sourceRow);
    QList<int> selectedRows() const;
    void setMultiSelect(bool on);
    bool multiSelect() const { return multiSelect_; }
    void selectAll();
    void clearSelection();

    // ---- layout text ----
    QString saveLayout() const;
    void restoreLayout(const QString &text);
    void saveLayout(tov::text::IniFile &ini, const QString &prefix) const;
    void restoreLayout(const tov::text::IniFile &ini, const QString &prefix);

    QTableView *tableView() const;
    // Made when first needed.
    GridCardView *cardView() const;

    // Incremental fetch of a plain list (the views call these when scrolled to the end).
    bool canFetchMore() const;
    void fetchMore();

signals:
    void currentRowChanged(int row);
    void rowActivated(int row); // double click or Enter on a data row
    void rowDoubleClicked(int row);
    void focusedColumnChanged(int column);
    // The ellipsis button of the cell editor of a column (grid column position) was pressed.
    void columnButtonClicked(int column);
    void insertRequested();
    void appendRequested();
    // Before a navigator button's own action; a handler sets *handled to skip it.
    void navigatorButtonClicked(tov::grid::GridView::NavigatorButton button, bool *handled);
    void selectionChanged();
    void filterChanged();
    void sortingChanged();
    void groupingChanged();
    void columnsChanged();
    void viewModeChanged(tov::grid::GridView::ViewMode mode);

private:
    friend class detail::GridRowsModel;
    friend class detail::GridTable;
    friend class detail::GridHeader;
    friend class detail::GridFooter;
    friend class detail::GroupPanel;
    friend class detail::FilterBox;
    friend class detail::GridDelegate;
    friend class detail::GridNavigator;
    friend class GridCardView;

    struct Bound {
        int modelColumn = -1;
        ValueType type = ValueType::Text;
        bool guessed = false; // taken from values while the model had none
    };

    void rebind();
    // The model column an edit of the grid column writes: the lookup's key field, else its own.
    int editModelColumn(int column) const;
    struct Lookup {
        QVector<LookupItem> items;
        QStringList keyFields;
    };
    const Lookup *lookupAt(int column) const;
    // The model column of a field by its name (-1 when the model has none).
    int modelColumnOf(const QString &fieldName) const;
    // The model columns of the key fields of the column's lookup, in order (-1 for a missing one).
    QVector<int> lookupKeyColumns(int column) const;
    void rebuild();
    void refreshViews();
    void applyHeaderState();
    void columnsEdited(bool rowsToo);
    bool needsAllRows() const;
    void fetchAll();
    std::vector<EngineColumn> engineColumns() const;
    FilterNode typedFilter(const FilterNode &node) const;
    void applyFilter(const FilterNode &filter);
    void toggleSortFromHeader(int column, Qt::KeyboardModifiers modifiers);
    void toggleGroup(int displayRow);
    void syncCurrentFromTable();
    GridColumn *mutableColumn(const QString &fieldName);
    detail::GroupPanel *groupPanel();
    detail::GridFooter *footer();
    void refreshNavigator();
    void applyEditTriggers();
    void resizeEvent(QResizeEvent *event) override;

    void onModelReset();
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    QPointer<QAbstractItemModel> model_;
    QList<QMetaObject::Connection> modelConnections_;
    GridLayout layout_;
    std::vector<Bound> bound_;
    GridEngine engine_;
    bool plain_ = true;
    bool building_ = false;
    bool rebuildPending_ = false;

    FilterNode filter_;
    FilterCheck filterCheck_;
    bool filterActive_ = true;
    std::unique_ptr<FilterMatcher> matcher_;
    bool serverMode_ = false;
    QSet<QString> collapsed_;
    bool groupPanelVisible_ = false;
    bool groupFootersVisible_ = true;
    bool footerVisible_ = false;
    bool filterRowVisible_ = false;
    bool filterBoxVisible_ = true;
    bool filterBoxAlways_ = false;
    bool bandHeadersVisible_ = false;
    bool multiSelect_ = false;
    ViewMode viewMode_ = ViewMode::Table;
    QStringList cardFields_;
    bool boldContent_ = false;
    CellStyler styler_;
    HeaderStyler headerStyler_;
    QHash<QString, QColor> columnColors_; // by folded field name
    QSet<QString> buttonColumns_; // by folded field name
    QString emptyText_;
    QString filterRowHint_;
    QString newItemRowText_;
    int currentRow_ = -1;
    int currentColumn_ = -1;
    bool editable_ = false;
    bool alwaysShowEditor_ = false;
    bool inserting_ = false;
    bool appending_ = false;
    bool columnAutoWidth_ = false;
    double widthScale_ = 1.0; // the header's widths over the columns' own (automatic widths)
    bool navigatorVisible_ = false;
    QString navigatorInfoFormat_;
    EditKeyHandler editKeyHandler_;
    QHash<QString, Lookup> lookups_; // by folded field name
    SummaryMenuHandler summaryMenuHandler_;

    // The parts that are not always shown are made when first shown.
    detail::GroupPanel *groupPanel_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    detail::GridTable *table_ = nullptr;
    detail::GridHeader *header_ = nullptr;
    detail::GridRowsModel *rows_ = nullptr;
    detail::GridDelegate *delegate_ = nullptr;
    mutable GridCardView *cards_ = nullptr;
    detail::GridFooter *footer_ = nullptr;
    detail::FilterBox *filterBox_ = nullptr;
    detail::GridNavigator *navigator_ = nullptr;
    QPointer<ColumnChooser> chooser_;
};

} // namespace tov::grid
