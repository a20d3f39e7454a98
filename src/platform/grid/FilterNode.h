#pragma once
// The grid's filter: a tree of AND/OR groups (each may be negated) over column conditions.
// The same tree filters the grid's rows on the client (FilterMatcher) and becomes a SQL
// condition for an owner that filters on the server (filterToSql); both read it alike, so a
// list shows the same rows either way.
//
// Values are typed by the condition's value type (the column's): texts are quoted, numbers are
// parsed and written as numbers, dates and times become the engine's literals, Booleans compare
// with 0/1. A bare date on a date-time column means the whole day: "= 05.01.2024" is
// "from the start of that day up to, not including, the next", and BETWEEN takes in the whole
// last day.
#include "platform/grid/GridValue.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tov::grid {

class FilterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A filter that reads well but that its owner will not apply (a list filtering on its server
// cannot say it in SQL); what() is the reason, in the user's words.
class FilterRefused : public FilterError {
public:
    using FilterError::FilterError;
};

struct FilterNode;
// The owner's check of a whole filter before a grid takes it: throws FilterError to refuse.
using FilterCheck = std::function<void(const FilterNode &)>;

enum class FilterOp {
    Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual,
    Like, NotLike,        // one pattern: '%' any run, '_' one character
    Between, NotBetween,  // two values, both ends included
    IsNull, IsNotNull,    // no value
    In, NotIn,            // one value or more
};

enum class GroupOp { And, Or };

struct FilterNode {
    enum class Kind { Group, Condition };
    Kind kind = Kind::Group;

    // A group: its children joined by op, the whole negated when negated is set.
    GroupOp op = GroupOp::And;
    bool negated = false;
    std::vector<FilterNode> children;

    // A condition on one column (by field name).
    QString field;
    FilterOp compare = FilterOp::Equal;
    QVariantList values;
    ValueType type = ValueType::Auto; // Auto: taken from the values

    static FilterNode group(GroupOp op, std::vector<FilterNode> children = {}, bool negated = false);
    static FilterNode condition(const QString &field, FilterOp op, QVariantList values = {},
                                ValueType type = ValueType::Auto);

    bool isGroup() const { return kind == Kind::Group; }
    // True when the node holds no condition at all (empty groups only).
    bool isEmpty() const;
    bool operator==(const FilterNode &other) const;
};

// How SQL names and literals are written for the engine the statement goes to. Any member
// left empty takes the default: names must be plain identifiers (letters, digits, '_') and
// are written as they are; texts in single quotes with inner quotes doubled; dates
// 'yyyy-MM-dd', date-times 'yyyy-MM-dd HH:mm:ss', times 'HH:mm:ss'.
struct SqlQuoting {
    std::function<QString(const QString &field)> identifier; // should refuse what it cannot quote (throw)
    std::function<QString(const QString &text)> text;
    // value is a QDate (type Date), a QDateTime (DateTime) or a QTime (Time)
    std::function<QString(const QVariant &value, ValueType type)> dateTime;
    // A condition as written (over identifier(field)) set into the condition the owner stands
    // for: a column shown from another table filters its key by a subquery. Empty: as written.
    std::function<QString(const FilterNode &condition, const QString &written)> wrap;
};

// The tree as a SQL condition; empty when it holds no condition. Throws FilterError for a
// condition it cannot write (wrong number of values, a value that is not of the column's type,
// a name the identifier callback refuses).
QString filterToSql(const FilterNode &root, const SqlQuoting &quoting = {});

// How many values a condition with that operator takes: 0, 1 or 2, or -1 for one or more.
int expectedValues(FilterOp op);

// The tree as the user reads it under the grid; captionOf gives a field's column caption.
QString filterToText(const FilterNode &root, const std::function<QString(const QString &)> &captionOf,
                     const QLocale &locale = QLocale());

// Checks every condition the way filterToSql and FilterMatcher read it; throws FilterError.
void validateFilter(const FilterNode &root);

// Client-side evaluation over rows. columnOf maps a field to the accessor's column (-1: the
// field is not there; its values read as null). Built once per filter, then run per row.
class FilterMatcher {
public:
    FilterMatcher() = default;
    FilterMatcher(const FilterNode &root, const std::function<int(const QString &)> &columnOf);
    ~FilterMatcher();
    FilterMatcher(FilterMatcher &&) noexcept;
    FilterMatcher &operator=(FilterMatcher &&) noexcept;

    // The columns the filter reads (for fetching them once).
    const std::vector<int> &columns() const { return columns_; }
    bool isEmpty() const;
    bool matches(const std::function<QVariant(int column)> &valueOf) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
    std::vector<int> columns_;
};

// The filter row: how typed text becomes a condition.
enum class FilterRowMode { Auto, StartsWith, Contains, Equals };

// Text typed into a column's filter row editor as a condition; nullopt for empty text.
// A leading "=", "<>", "<", "<=", ">", ">=" picks the comparison; a '%' in the text makes it a
// LIKE pattern as typed; otherwise texts match by mode (Auto: starts with) and other types are
// compared for equality. Throws FilterError when the text is not a value of the type.
std::optional<FilterNode> filterRowCondition(const QString &field, ValueType type, FilterRowMode mode,
                                             const QString &text, const QLocale &locale);
// The text that stands for a condition in the filter row (the reverse of filterRowCondition);
// empty when the condition has no filter row form.
QString filterRowText(const FilterNode &condition, FilterRowMode mode, const QLocale &locale);

} // namespace tov::grid
