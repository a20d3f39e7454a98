/*
 * Writes a grid's filter tree and its sort order as SQL text. GridFilterToSql walks the tree
 * through Writer, whose list method recurses into groups and hands single conditions to criterion,
 * which chooses a form by operator first and then by value and field type. What it needs to know
 * of a field comes from the callbacks in the options, which GridFilterOptionsFor builds from a
 * data set and a view. Values that cannot be read as their type leave as a FilterError, so no
 * partial text is returned. GridOrderToSql works apart from this and needs only the view.
 */
#include "reporttool/GridFilterSql.h"
#include "reporttool/SqlNames.h"

#include "core/SqlRoutines.h"
#include "platform/db/DataSet.h"
#include "platform/grid/GridValue.h"
#include "platform/grid/GridView.h"

#include <QLocale>

namespace tov::reporttool {

using tov::db::FieldType;
using tov::grid::FilterError;
using tov::grid::FilterNode;
using tov::grid::FilterOp;

namespace {

// Doubling the apostrophes keeps the value inside its literal: O'Hara becomes 'O''Hara'. The inner
// QString copy is needed because replace changes the string it is called on.
QString quoted(const QString &text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

QString operatorText(FilterOp op)
{
    switch (op) {
    case FilterOp::Equal: return QStringLiteral("=");
    case FilterOp::NotEqual: return QStringLiteral("<>");
    case FilterOp::Less: return QStringLiteral("<");
    case FilterOp::LessOrEqual: return QStringLiteral("<=");
    case FilterOp::Greater: return QStringLiteral(">");
    case FilterOp::GreaterOrEqual: return QStringLiteral(">=");
    case FilterOp::Like: return QStringLiteral("LIKE");
    case FilterOp::NotLike: return QStringLiteral("NOT LIKE");
    case FilterOp::Between: return QStringLiteral("BETWEEN");
    case FilterOp::NotBetween: return QStringLiteral("NOT BETWEEN");
    default: return {};
    }
}

bool isDateType(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; }
// Whole-number types are not included, so they take the general path at the end of criterion and
// are written quoted, as in (F = '5').
bool isFloatType(FieldType t) { return t == FieldType::Float || t == FieldType::Decimal; }
bool isTextType(FieldType t)
{
    // Unknown counts as text, so a field of that type also gets the prefix LIKE.
    return t == FieldType::Text || t == FieldType::Memo || t == FieldType::Guid || t == FieldType::Unknown;
}

// Holds the options by reference, so they must outlive the object. Its methods keep no state of
// their own, which lets list call itself freely.
class Writer {
public:
    explicit Writer(const GridFilterSqlOptions &options) : o_(options) {}

    // Joins the texts of a group's children with its AND or OR. A child that yields nothing is
    // left out before joining, so neither a dangling operator nor an empty pair of parentheses can
    // appear. Nested groups get parentheses, which keeps an OR group whole inside an AND: " (A =
    // '1') AND ( (B = '2') OR (C = '3'))" for whole-number fields.
    QString list(const FilterNode &group) const
    {
        const QString joiner = group.op == tov::grid::GroupOp::Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        QStringList parts;
        for (const FilterNode &child : group.children) {
            QString part;
            if (child.isGroup()) {
                const QString inner = list(child);
                if (!inner.isEmpty())
                    part = child.negated ? QStringLiteral("NOT (") + inner + u')' : u'(' + inner + u')';
            } else {
                part = criterion(child);
            }
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(joiner);
    }

private:
    GridFilterField field(const QString &name) const
    {
        return o_.fieldOf ? o_.fieldOf(name) : GridFilterField{};
    }

    QString date(const QVariant &value) const
    {
        const auto moment = tov::grid::toDateTime(value);
        if (!moment)
            throw FilterError(QStringLiteral("Tarih değil: %1").arg(value.toString()).toStdString());
        // Only the day is used; a time of day in the value is dropped. Without a dateLiteral
        // callback the day is written as a quoted yyyy-MM-dd text.
        return o_.dateLiteral ? o_.dateLiteral(moment->date())
                              : quoted(moment->date().toString(QStringLiteral("yyyy-MM-dd")));
    }

    static QString number(const QVariant &value)
    {
        // Only texts have their decimal comma changed to a point; values that are already numeric
        // go to toNumber as they are.
        const auto n = tov::grid::toNumber(value.typeId() == QMetaType::QString
                                               ? QVariant(value.toString().replace(u',', u'.'))
                                               : value);
        if (!n)
            throw FilterError(QStringLiteral("Sayı değil: %1").arg(value.toString()).toStdString());
        // The C locale always writes a decimal point, and 15 significant digits hide binary
        // rounding, so 0.1 stays 0.1.
        return QLocale::c().toString(*n, 'g', 15);
    }

    // A non-empty text gets the wildcard unless it ends with one already.
    QString withWildcard(const QVariant &value) const
    {
        QString text = value.toString();
        // An empty text stays empty: a lone wildcard would match any text instead of the empty
        // one.
        if (value.typeId() == QMetaType::QString && !text.isEmpty() && !text.endsWith(o_.wildcard))
            text += o_.wildcard;
        return text;
    }

    // Writes one condition with a leading blank and its own parentheses. The order of the tests
    // matters: operators without a fixed number of values leave first, then the count is checked,
    // then Booleans, dates and fractions are taken out, and what remains is compared as quoted
    // text. An empty result is allowed and makes list skip the condition.
    QString criterion(const FilterNode &c) const
    {
        if (c.field.isEmpty())
            throw FilterError("Filtre koşulunun alanı yok.");
        const QString f = SqlFieldName(c.field);
        const GridFilterField fd = field(c.field);
        switch (c.compare) {
        case FilterOp::IsNull: return QStringLiteral(" (") + f + QStringLiteral(" IS NULL)");
        case FilterOp::IsNotNull: return QStringLiteral(" (") + f + QStringLiteral(" IS NOT NULL)");
        case FilterOp::In:
        case FilterOp::NotIn: return inList(c, f, fd);
        default: break;
        }
        const int needed = tov::grid::expectedValues(c.compare);
        // The separate test for an empty list protects the read of values[0] below, whatever count
        // the operator asks for.
        if (c.values.size() < needed || c.values.isEmpty())
            throw FilterError(QStringLiteral("%1 koşulunun değeri eksik.").arg(c.field).toStdString());
        const bool pair = needed == 2;
        const QVariant &v1 = c.values[0];

        // Comes before the type tests so that a Boolean value is written as a flag test even when
        // the field has another type.
        if (v1.typeId() == QMetaType::Bool || fd.type == FieldType::Boolean)
            return boolean(c, f);

        if (isDateType(fd.type)) {
            // Ranges are taken before the HH:MM test, so a BETWEEN on a time-formatted column
            // still compares whole dates. Both ends pass through date here, which also proves that
            // the second one is readable before dateRange computes the day after it.
            if (pair)
                return dateRange(c.compare, f, fd, date(v1), date(c.values[1]), c.values[1]);
            // The display format decides here: a date column shown as hours and minutes is
            // compared by its clock time, not its day.
            if (fd.displayFormat.toUpper() == u"HH:MM")
                return timeOfDay(c.compare, f, v1);
            return dateSingle(c.compare, f, fd, v1);
        }
        if (isFloatType(fd.type)) {
            const QString w = operatorText(c.compare);
            if (pair)
                return QStringLiteral(" (%1 %2 %3 AND %4)").arg(f, w, number(v1), number(c.values[1]));
            return QStringLiteral(" (%1 %2 %3)").arg(f, w, number(v1));
        }

        // Texts and whatever else: every one-value comparison of a non-empty text but "<>" and
        // NOT LIKE becomes a LIKE on the value as a prefix (a range keeps its BETWEEN: a LIKE
        // cannot take two values).
        QString w = operatorText(c.compare);
        const bool text = isTextType(fd.type);
        // For a text value, withWildcard ends in the wildcard unless the value is empty, so "Ali"
        // with = and the wildcard % becomes LIKE 'Ali%', while an empty text keeps its operator
        // and gives = ''.
        if (text && !pair && withWildcard(v1).endsWith(o_.wildcard) && c.compare != FilterOp::NotEqual &&
            c.compare != FilterOp::NotLike)
            w = QStringLiteral(" LIKE ");
        // Looks at the final operator, so NOT LIKE also gets the wildcard added on a text field.
        // On other types a LIKE takes the value as it stands.
        const bool like = w.toUpper().contains(u"LIKE");
        auto value = [&](const QVariant &v) { return quoted(like && text ? withWildcard(v) : plainText(v, fd)); };
        if (pair)
            return QStringLiteral(" (%1 %2 %3 AND %4)").arg(f, w, value(v1), value(c.values[1]));
        // One arg call with all the values replaces the markers in a single pass. Chained calls
        // would also replace a marker inside a value, such as the %1 in 'A%1'.
        return QStringLiteral(" (%1 %2 %3)").arg(f, w, value(v1));
    }

    static QString plainText(const QVariant &v, const GridFilterField &fd)
    {
        // A time is written out in full so that its form does not depend on the default conversion
        // to text.
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        if (v.typeId() == QMetaType::Double && !isFloatType(fd.type))
            return QLocale::c().toString(v.toDouble(), 'g', 15);
        return v.toString();
    }

    static QString boolean(const FilterNode &c, const QString &f)
    {
        // A value that does not read as a Boolean counts as false.
        const bool value = tov::grid::toBoolean(c.values[0]).value_or(false);
        const bool negate = c.compare == FilterOp::NotEqual;
        if (c.compare != FilterOp::Equal && !negate)
            throw FilterError(QStringLiteral("%1 için bu karşılaştırma yapılamaz.").arg(c.field).toStdString());
        // True when the flag has to be set: "= true" and "<> false" both give <> 0, while "=
        // false" and "<> true" both give = '0'.
        if (value != negate)
            return QStringLiteral(" (%1 <> 0 )").arg(f);
        return QStringLiteral(" (%1 = '0')").arg(f);
    }

    // A date on a date-time column stands for the whole day, so the comparisons take in every
    // moment of it; a date column compares its dates as they are.
    QString dateSingle(FilterOp op, const QString &f, const GridFilterField &fd, const QVariant &v) const
    {
        const QString d = date(v);
        if (fd.type == FieldType::DateTime) {
            // The day's end is written as "before the next day", which needs no last moment of the
            // day. For 5 March, Equal covers from 5 March up to but not including 6 March, and
            // Greater starts at 6 March.
            const QString next = nextDay(v);
            switch (op) {
            case FilterOp::Equal: return QStringLiteral(" (%1 >= %2 AND %1 < %3)").arg(f, d, next);
            case FilterOp::NotEqual: return QStringLiteral(" (%1 < %2 OR %1 >= %3)").arg(f, d, next);
            case FilterOp::LessOrEqual: return QStringLiteral(" (%1 < %2)").arg(f, next);
            case FilterOp::Greater: return QStringLiteral(" (%1 >= %2)").arg(f, next);
            // Less and GreaterOrEqual need no change: the start of the given day is already their
            // border.
            default: break;
            }
        }
        return QStringLiteral(" (") + f + operatorText(op) + u' ' + d + u')';
    }

    QString dateRange(FilterOp op, const QString &f, const GridFilterField &fd, const QString &d1, const QString &d2,
                      const QVariant &v2) const
    {
        if (fd.type == FieldType::DateTime) {
            // The upper end takes in its whole day: between 1 and 3 March becomes >= 1 March AND <
            // 4 March, and NOT BETWEEN is the exact opposite of that.
            const QString after = nextDay(v2);
            if (op == FilterOp::Between)
                return QStringLiteral(" (%1 >= %2 AND %1 < %3)").arg(f, d1, after);
            return QStringLiteral(" (%1 < %2 OR %1 >= %3)").arg(f, d1, after);
        }
        return QStringLiteral(" (%1 %2 %3 AND %4)").arg(f, operatorText(op), d1, d2);
    }

    // The value must already have passed date, because the result of toDateTime is dereferenced
    // unchecked. Calendar arithmetic carries over month ends: 31 March gives 1 April.
    QString nextDay(const QVariant &v) const { return date(QVariant(tov::grid::toDateTime(v)->date().addDays(1))); }

    static QString timeOfDay(FilterOp op, const QString &f, const QVariant &v)
    {
        std::optional<QTime> t = tov::grid::toTime(v);
        // A value that is no plain time may still be a full date and time, whose clock part is
        // then used.
        if (!t)
            if (const auto moment = tov::grid::toDateTime(v))
                t = moment->time();
        if (!t)
            throw FilterError(QStringLiteral("Saat değil: %1").arg(v.toString()).toStdString());
        const QString hhmm = t->toString(QStringLiteral("HH:mm"));
        // Midnight adds no condition: the empty text makes list drop it.
        if (hhmm == u"00:00")
            return {};
        // Style 8 converts to hh:mm:ss, and the first five characters are hh:mm. Both sides are
        // zero-padded, so comparing them as texts also orders them by time: '09:30' comes before
        // '10:00'.
        return QStringLiteral(" ( SUBSTRING(CONVERT(NVARCHAR(10),") + f + QStringLiteral(",8),1,5)") + operatorText(op) +
               u' ' + quoted(hhmm) + u')';
    }

    QString inList(const FilterNode &c, const QString &f, const GridFilterField &fd) const
    {
        // SQL does not accept an empty IN list, so this is refused here instead of failing on the
        // server.
        if (c.values.isEmpty())
            throw FilterError(QStringLiteral("%1 koşulunun değeri eksik.").arg(c.field).toStdString());
        QStringList items;
        // Each value is written by its own type rules, and the wildcard is not added: an IN list
        // on a text field matches whole values.
        for (const QVariant &v : c.values) {
            if (isDateType(fd.type))
                items << date(v);
            else if (isFloatType(fd.type))
                items << number(v);
            else if (v.typeId() == QMetaType::Bool || fd.type == FieldType::Boolean)
                items << (tov::grid::toBoolean(v).value_or(false) ? QStringLiteral("1") : QStringLiteral("0"));
            else
                items << quoted(plainText(v, fd));
        }
        return QStringLiteral(" (%1 %2 (%3))")
            .arg(f, c.compare == FilterOp::In ? QStringLiteral("IN") : QStringLiteral("NOT IN"), items.join(u','));
    }

    const GridFilterSqlOptions &o_;
};

} // namespace

QString GridFilterToSql(const FilterNode &root, const GridFilterSqlOptions &options)
{
    const Writer writer(options);
    if (!root.isGroup()) {
        // A lone condition is wrapped in a group of one so that it takes the same path through
        // list.
        FilterNode group = FilterNode::group(tov::grid::GroupOp::And, {root});
        return writer.list(group);
    }
    // The text gets no outer parentheses unless the root is negated, so an OR root must be wrapped
    // before it is joined to another condition.
    QString text = writer.list(root);
    if (!text.isEmpty() && root.negated)
        text = QStringLiteral("NOT (") + text + u')';
    return text;
}

GridFilterSqlOptions GridFilterOptionsFor(tov::db::DataSet *data, const tov::grid::GridView &view)
{
    GridFilterSqlOptions o;
    // The callback keeps the data pointer and a reference to the view, so both must outlive the
    // options. It looks fields up at each call; with no data set, a closed one or an unknown name,
    // the type keeps its default.
    o.fieldOf = [data, &view](const QString &name) -> GridFilterField {
        GridFilterField f;
        if (const tov::db::Field *field = data && data->isActive() ? data->findField(name) : nullptr)
            f.type = field->dataType();
        if (const tov::grid::GridColumn *c = view.column(name))
            f.displayFormat = c->displayFormat;
        return f;
    };
    o.dateLiteral = [](const QDate &d) { return tov::core::SqlDate(d); };
    return o;
}

// Keeps the order of the view's sort columns, since the first one ranks highest in SQL. The result
// holds only the list, without ORDER BY, and is empty when nothing is sorted.
QString GridOrderToSql(const tov::grid::GridView &view, const std::function<bool(const QString &)> &hasField)
{
    QStringList parts;
    for (const auto &[field, order] : view.sortColumns()) {
        // Without a hasField function every sorted column is taken; with one, columns it rejects
        // are passed over.
        if (hasField && !hasField(field))
            continue;
        const QString name = SqlFieldName(field);
        parts << (order == tov::grid::SortOrder::Descending ? name + QStringLiteral(" DESC") : name);
    }
    return parts.join(u',');
}

} // namespace tov::reporttool
