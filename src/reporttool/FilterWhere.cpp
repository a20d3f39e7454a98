/*
 * Turns the filled-in filter rows, the free condition and the hotel list into one SQL condition.
 * ComposeFilterWhere takes each row's text from FilterCriterion, which picks the form by field
 * type and has small helpers rewrite the typed values, so dates and numbers are written anew
 * rather than copied. The pieces are appended in a set order, rows, free condition, hotels, and
 * nothing is kept between calls.
 */
#include "reporttool/FilterWhere.h"
#include "reporttool/SqlNames.h"

#include "core/Messages.h"
#include "core/SqlRoutines.h"
#include "platform/db/SqlSplice.h"
#include "platform/grid/GridValue.h"

#include <QLocale>

namespace tov::reporttool {

using tov::db::FieldType;

namespace {

// Blanks count as given, so a number row holding only spaces ends in the error message instead of
// being skipped.
bool given(const QVariant &v) { return !v.isNull() && !v.toString().isEmpty(); }

QString numberText(const QVariant &v, const QString &caption)
{
    QString text = v.toString().trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    // The comma has become a point by now: "12,50" reads as 12.5, while "1.234,5" has turned into
    // "1.234.5" and is refused.
    const double n = QLocale::c().toDouble(text, &ok);
    if (!ok)
        tov::core::ShowErrorMsg(QStringLiteral("%1 için sayı girilmeli: %2").arg(caption, v.toString()));
    return QLocale::c().toString(n, 'g', 15);
}

QString dateText(const QVariant &v, const QString &caption)
{
    // ShowErrorMsg must not return here, because the result is dereferenced below without another
    // check.
    const auto moment = tov::grid::toDateTime(v);
    if (!moment)
        tov::core::ShowErrorMsg(QStringLiteral("%1 için tarih girilmeli: %2").arg(caption, v.toString()));
    return tov::core::SqlDate(moment->date());
}

QString booleanText(const QVariant &v, const QString &caption)
{
    const auto b = tov::grid::toBoolean(v);
    if (!b)
        tov::core::ShowErrorMsg(QStringLiteral("%1 için 1 ya da 0 girilmeli: %2").arg(caption, v.toString()));
    return *b ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString FilterCriterion(const FilterRowInput &row)
{
    if (row.fieldName.isEmpty() || !given(row.first))
        return {};
    const QString f = SqlFieldName(row.fieldName);
    const QString caption = row.caption.isEmpty() ? row.fieldName : row.caption;
    // A last value counts only beside a first one; a row with just a last value has already
    // returned empty.
    const bool range = given(row.last);
    switch (row.type) {
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
        if (!range)
            return f + QStringLiteral(" = ") + dateText(row.first, caption);
        return f + QStringLiteral(" between ") + dateText(row.first, caption) + QStringLiteral(" and ") +
               dateText(row.last, caption);
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::SmallInt:
    case FieldType::Float:
    case FieldType::Decimal:
        if (!range)
            return f + QStringLiteral(" = ") + numberText(row.first, caption);
        return f + QStringLiteral(" between ") + numberText(row.first, caption) + QStringLiteral(" and ") +
               numberText(row.last, caption);
    case FieldType::Boolean:
        return f + QStringLiteral(" = ") + booleanText(row.first, caption);
    default:
        if (!range)
            return f + QStringLiteral(" like ") + tov::core::SqlQuote(row.first.toString());
        return f + QStringLiteral(" between ") + tov::core::SqlQuote(row.first.toString()) + QStringLiteral(" and ") +
               tov::core::SqlQuote(row.last.toString());
    }
}

QString ComposeFilterWhere(const FilterWhereInput &input)
{
    QString w;
    for (int i = 0; i < input.rows.size(); ++i) {
        const QString criterion = FilterCriterion(input.rows[i]);
        if (criterion.isEmpty())
            continue;
        // Row 0 brings its own "and" to follow the 1=1 put in front at the end; its joiner is not
        // read.
        if (i == 0)
            w = QStringLiteral(" and (") + criterion + u')';
        else
            w += input.rows[i].joiner + QStringLiteral(" (") + criterion + u')';
    }
    const QString free = input.freeCondition.trimmed();
    if (!free.isEmpty()) {
        if (!tov::db::isSingleExpression(free))
            tov::core::ShowErrorMsg(QStringLiteral("Ek koşul tek bir ifade olmalı"));
        // With nothing before it the free condition is joined by AND whatever its button says,
        // since "1=1 OR (...)" would let every record through.
        if (!w.trimmed().isEmpty())
            w += u' ' + input.freeJoiner;
        else
            w = QStringLiteral(" AND ");
        w += QStringLiteral(" (") + free + u')';
    }
    if (!input.hotels.isEmpty()) {
        // Each name quoted on its own: "A,B," gives 'A','B'; a list without a name (",")
        // limits nothing.
        QStringList names;
        // The last character is cut unseen, so the list must end in a comma: "A,BC" would give
        // 'A','B'.
        for (const QString &name : input.hotels.left(input.hotels.size() - 1).split(u','))
            if (!name.isEmpty())
                names << tov::core::SqlQuote(name);
        if (!names.isEmpty())
            w += QStringLiteral(" AND ( OTEL IN(") + names.join(u',') + QStringLiteral(") )");
    }
    // The outer parentheses keep an OR between rows from reaching into the SQL around the
    // condition.
    if (!w.trimmed().isEmpty())
        w = QStringLiteral("  ( 1=1 ") + w + QStringLiteral(" )");
    return w;
}

} // namespace tov::reporttool
