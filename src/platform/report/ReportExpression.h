#pragma once
// Expressions of report texts: the parts of a text between '[' and ']', highlight conditions
// and group conditions. Field references (frDB."FIELD", <frDB."FIELD">, frDB.FIELD), names
// (Line#, Page#, TotalPages#, Date, Time, report variables), member chains
// (MasterData1.Dataset.RecordCount), aggregates SUM/MIN/MAX/AVG/COUNT over a data band,
// arithmetic (+ - * / div mod), comparisons, and/or/not, and functions. Parsing throws
// ReportError; evaluation asks a context for everything outside the expression itself.
#include "ReportModel.h"

#include <QVariant>
#include <functional>
#include <memory>

namespace tov::report {

enum class AggregateKind { Sum, Min, Max, Avg, Count };

struct ExprNode;

// One aggregate of an expression: its kind, its argument and the data band it runs over.
struct AggregateRef {
    AggregateKind kind;
    const ExprNode *argument; // null for COUNT
    QString band;
    int slot = -1; // set by the engine
};

class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual QVariant fieldValue(const QString &dataSet, const QString &field) = 0;
    // A bare name: Line#, Page#, a report variable ...
    virtual QVariant nameValue(const QString &name) = 0;
    // a.b.c: MasterData1.Dataset.RecordCount, frDB.RecordCount ...
    virtual QVariant memberValue(const QStringList &chain) = 0;
    virtual QVariant aggregateValue(const AggregateRef &aggregate) = 0;
    // Functions the expression language does not know itself; the name arrives upper-cased.
    virtual QVariant callFunction(const QString &upperName, const QVariantList &args) = 0;
};

class Expression {
public:
    Expression() = default;
    static Expression parse(const QString &text);

    QVariant evaluate(EvalContext &context) const;
    // The value an aggregate of this expression takes in for the current row.
    QVariant evaluateArgument(const AggregateRef &aggregate, EvalContext &context) const;
    bool isEmpty() const { return !root_; }
    const QString &text() const { return text_; }

    // What the expression refers to, for checking before a run.
    struct FieldRef {
        QString dataSet;
        QString field;
    };
    QVector<FieldRef> fields() const;
    QStringList names() const;
    std::vector<AggregateRef> &aggregates() { return *aggregates_; }
    const std::vector<AggregateRef> &aggregates() const { return *aggregates_; }

private:
    QString text_;
    std::shared_ptr<ExprNode> root_;
    std::shared_ptr<std::vector<AggregateRef>> aggregates_ = std::make_shared<std::vector<AggregateRef>>();
};

// A text object's text cut into literal parts and expressions.
struct TextPart {
    QString literal;
    Expression expression; // empty for a literal part
};
// Parses every [expression] of a text; throws ReportError naming the part that does not parse.
QVector<TextPart> parseTextTemplate(const QString &text);

// Values as the report shows them without a display format.
QString valueToText(const QVariant &value);
bool valueToBool(const QVariant &value);
bool isNumeric(const QVariant &value);
// Numbers as numbers, dates as dates, anything else as text; -1, 0 or 1.
int compareValues(const QVariant &l, const QVariant &r);
double valueToDouble(const QVariant &value);

// Display formats: "%2.2n", "%2.0f", "%d", FormatFloat pictures ("#,##0.00"), date-time pictures.
QString formatNumber(const QString &format, double value, const QString &decimalSep, const QString &thousandSep);
QString formatValue(FormatKind kind, const QString &format, const QVariant &value, const QString &decimalSep,
                    const QString &thousandSep);

} // namespace tov::report
