#pragma once
// The rows a grid shows, worked out from its model: the client-side filter, the sort, the
// groups (nested by group index, each with its rows, count and summaries) and the footer
// summaries, flattened into display rows (group header, data rows, group footer) for the
// table view. No widgets here; a rebuild reads each needed column of the model once.
#include "platform/grid/FilterNode.h"
#include "platform/grid/GridLayout.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QVariant>
#include <array>
#include <vector>

namespace tov::grid {

// What the engine needs of one grid column.
struct EngineColumn {
    int modelColumn = -1; // -1: the field is not in the model
    ValueType type = ValueType::Text;
    SortOrder sortOrder = SortOrder::None;
    int sortIndex = -1;
    int groupIndex = -1;
    std::array<SummaryKind, 3> summaries{SummaryKind::None, SummaryKind::None, SummaryKind::None};
};

enum class RowKind { Data, GroupHeader, GroupFooter };

class GridEngine {
public:
    struct Group {
        int level = 0;
        int parent = -1;
        std::vector<int> children; // child groups, in order
        int begin = 0, end = 0;    // its data rows: order()[begin, end)
        QVariant value;            // the group value (of its first row)
        QString key;               // identity of the group across rebuilds (values of its path)
        bool expanded = true;
        std::vector<QVariant> groupFooter; // per column: the group footer summary (null when none)
        std::vector<QVariant> groupRow;    // per column: the group row summary
        int rowCount() const { return end - begin; }
    };

    struct Options {
        const FilterMatcher *filter = nullptr; // applied on the client when set (columns: model columns)
        bool sort = true;                   // sort on the client
        bool groupFooters = true;           // footer rows after each group (when a column has such a summary)
        QSet<QString> collapsed;            // keys of collapsed groups
    };

    // Reads the model's current rows; fetches no more rows itself.
    void build(const QAbstractItemModel *model, const std::vector<EngineColumn> &columns, const Options &options);
    // Rows appended to a plain list.
    void appendPlain(int newRowCount);
    // Re-flattens after expanding or collapsing, without reading the model again.
    void setCollapsed(const QSet<QString> &collapsed, bool groupFooters);

    const std::vector<int> &order() const { return order_; } // data rows in shown order, collapsed ones too
    int displayCount() const { return int(display_.size()); }
    RowKind kind(int displayRow) const;
    int sourceRow(int displayRow) const;  // -1 for group rows
    int groupOf(int displayRow) const;    // -1 for data rows
    int displayRowOf(int sourceRow) const; // -1 when not shown (filtered out, collapsed)
    const std::vector<Group> &groups() const { return groups_; }
    const Group &group(int g) const { return groups_[size_t(g)]; }
    bool hasGroups() const { return !groups_.empty(); }
    int levels() const { return levels_; }
    // Footer summary of a column over all shown data rows (null when none).
    QVariant footer(int column) const;

private:
    void groupRange(int begin, int end, int level, int parent, const QString &parentKey);
    void flatten(bool groupFooters);
    void flattenGroup(int g, bool groupFooters);

    std::vector<int> order_;
    std::vector<int> display_;          // >= 0 data row; -(2g+1) header of g; -(2g+2) footer of g
    mutable std::vector<int> reverse_;  // source row -> display row, built on demand
    std::vector<Group> groups_;
    std::vector<int> topGroups_;
    std::vector<QVariant> footer_;
    int levels_ = 0;
    bool anyGroupFooter_ = false;

    // Data of one build.
    struct GroupKeyColumn {
        ValueType type;
        bool descending;
        std::vector<QVariant> values;
    };
    std::vector<GroupKeyColumn> groupCols_;
    QSet<QString> collapsed_;
};

// A summary over rows[begin, end) of one column (values: the column's raw values by model row).
// Count counts the rows; sum, average, minimum and maximum take the non-null values (a sum of
// none is 0, the others are null).
QVariant summarize(SummaryKind kind, ValueType type, const std::vector<QVariant> &values, const std::vector<int> &rows,
                   int begin, int end);

} // namespace tov::grid
