#pragma once
// The preview grid's column filter as a SQL condition over the report's result. In grid mode the
// grid holds only a window of rows, so its filter (filter row, column filter lists, filter
// builder) is applied by the database: the preview wraps its SQL as
// "SELECT TOP 100 PERCENT * FROM (<sql>) T WHERE 1=1 AND <condition>".
//
// Each condition becomes " (F <op> <value>)" with F the column's field; the field's type in the
// report's result decides how the value is written:
// - texts: a non-empty value gets the '%' wildcard appended and every comparison except "<>" and
//   NOT LIKE becomes a LIKE on that prefix (equality in the grid acts as "starts with");
// - dates: the date part as the engine's date literal; on a date-time column a date means the
//   whole day, as the grid reads it on its own rows;
// - a date-time column shown as "HH:MM": the first five characters of the time text (00:00 adds
//   no condition);
// - floats and money: the number with a '.' decimal point;
// - Booleans: "<> 0" for true, "= '0'" for false;
// - anything else: the value quoted as text.
// Groups are joined with AND/OR in parentheses; a negated group is "NOT (..)".
#include "platform/db/Schema.h"
#include "platform/grid/FilterNode.h"

#include <QDate>
#include <QString>
#include <functional>

namespace tov::db {
class DataSet;
}
namespace tov::grid {
class GridView;
}

namespace tov::reporttool {

// What the report's result says of a field.
struct GridFilterField {
    tov::db::FieldType type = tov::db::FieldType::Unknown;
    QString displayFormat; // of date-time fields: "HH:MM" compares the time of day
};

struct GridFilterSqlOptions {
    // The field of a condition's column; Unknown type for a field the result lacks.
    std::function<GridFilterField(const QString &fieldName)> fieldOf;
    // A date as a literal of the engine the statement goes to; default 'yyyy-MM-dd'.
    std::function<QString(const QDate &date)> dateLiteral;
    QChar wildcard = u'%';
};

// The condition, empty when the filter holds none. Throws tov::grid::FilterError for a value
// that is not of its field's type or a field name that cannot be written into SQL.
QString GridFilterToSql(const tov::grid::FilterNode &root, const GridFilterSqlOptions &options);

// The options for a grid over a query: each field's type as the open query has it (Unknown
// while it is closed), the display format of the grid's column, dates as the engine's literals.
GridFilterSqlOptions GridFilterOptionsFor(tov::db::DataSet *data, const tov::grid::GridView &view);

// The grid's sorted columns as an ORDER BY list in sort order ("B DESC,A"); a name that is no
// plain word is bracketed. With hasField, a column whose field it refuses is left out (a sorted
// column of a field the query no longer has).
QString GridOrderToSql(const tov::grid::GridView &view, const std::function<bool(const QString &)> &hasField = {});

} // namespace tov::reporttool
