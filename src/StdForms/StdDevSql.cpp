#include "StdForms/StdDevSql.h"

#include "core/Globals.h"
#include "core/SqlRoutines.h"
#include "core/TDDSet.h"
#include "platform/db/Dialect.h"

#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace tov::stdforms {

using tov::core::SqlDate;
using tov::core::SqlDateTime;
using tov::core::SqlQuote;

DateRange InitialDateRange(int rangeNo, const QDate &today)
{
    switch (rangeNo) {
    case 1: return {today, today};
    case 2: return {QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth())};
    case 3: return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case 4: return {today, QDate(today.year(), today.month(), today.daysInMonth())};
    default: return {tov::core::DefaultRangeStart.date(), tov::core::DefaultRangeEnd.date()};
    }
}

DateRange PeriodDateRange(const QString &period, const QDate &today)
{
    if (period == u"Bugün")
        return {today, today};
    if (period == u"Bu Hafta") {
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    if (period == u"Bu Ay")
        return InitialDateRange(2, today);
    if (period == u"Geçen Ay") {
        const QDate d = QDate(today.year(), today.month(), 1).addDays(-2);
        return InitialDateRange(2, d);
    }
    if (period == u"Bu Yıl")
        return InitialDateRange(3, today);
    return {};
}

static void checkIdentifier(const QString &field)
{
    if (!tov::db::Dialect::isSafeIdentifier(field))
        throw std::runtime_error(QStringLiteral("Geçersiz alan adı: %1").arg(field).toStdString());
}

QString DateRangeCondition(const QString &field, const QDate &from, const QDate &to)
{
    checkIdentifier(field);
    return u'(' + field + QStringLiteral(" >= ") + SqlDate(from) + QStringLiteral(" AND ") + field + QStringLiteral(" < ") +
           SqlDate(to.addDays(1)) + u')';
}

QString TabCondition(const QString &field, const QString &caption)
{
    QString c = caption;
    const bool numeric = c.contains(QStringLiteral("::"));
    const int blank = c.indexOf(u' ');
    c = blank >= 0 ? c.mid(blank + 1) : QString();
    if (int p = c.indexOf(QStringLiteral(":: ")); p >= 0)
        c = c.left(p);
    if (int p = c.indexOf(QStringLiteral(": ")); p >= 0)
        c = c.left(p);
    if (numeric && c.endsWith(QStringLiteral("::")))
        c.chop(2);
    const QString upper = c.toUpper();
    if (upper.startsWith(QStringLiteral("HEPS")) || upper.startsWith(QStringLiteral("ALL")))
        return {};
    checkIdentifier(field);
    if (field.compare(QStringLiteral("TARIH"), Qt::CaseInsensitive) == 0) {
        QDate d = QLocale().toDate(c.trimmed(), QLocale::ShortFormat);
        for (const char *f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd/MM/yyyy"})
            if (!d.isValid())
                d = QDate::fromString(c.trimmed(), QString::fromLatin1(f));
        if (!d.isValid())
            throw std::runtime_error(QStringLiteral("'%1' geçerli bir tarih değil").arg(c).toStdString());
        return QStringLiteral("TARIH=") + SqlDate(d);
    }
    if (numeric) {
        bool ok = false;
        const double v = c.trimmed().toDouble(&ok);
        if (ok)
            return field + u'=' + QString::number(v, 'g', 15);
    }
    return field + u'=' + SqlQuote(c);
}

namespace {

// "=" on a text compares the beginning of the text, as the filter row does: LIKE 'x%'.
tov::grid::FilterNode textEqualityAsPrefix(tov::grid::FilterNode node)
{
    using tov::grid::FilterOp;
    using tov::grid::ValueType;
    if (node.isGroup()) {
        for (tov::grid::FilterNode &child : node.children)
            child = textEqualityAsPrefix(std::move(child));
        return node;
    }
    if (node.compare != FilterOp::Equal || node.values.size() != 1)
        return node;
    const QVariant &v = node.values.front();
    const bool text = node.type == ValueType::Text || (node.type == ValueType::Auto && v.typeId() == QMetaType::QString);
    QString pattern = v.toString();
    if (!text || pattern.isEmpty())
        return node;
    if (!pattern.endsWith(u'%'))
        pattern += u'%';
    node.compare = FilterOp::Like;
    node.values = {pattern};
    return node;
}

} // namespace

namespace {

QString safeName(const QString &name)
{
    if (!tov::db::Dialect::isSafeIdentifier(name))
        throw tov::grid::FilterError(QStringLiteral("Geçersiz alan adı: %1").arg(name).toStdString());
    return name;
}

} // namespace

namespace {

QString tableOf(tov::db::DataSet *ds)
{
    auto *framework = qobject_cast<tov::core::TDDSet *>(ds);
    return framework ? framework->TableNameFind() : ds ? ds->updateTableName() : QString();
}

} // namespace

namespace {

// The columns the list's column list takes from a table of its statement, by the list's name of
// each: "O.OTELID" and "O.OTELID AS OTEL" (a column of a join's table) and "OTELID AS OTEL" (a
// column renamed). The WHERE the list's conditions join sees the statement's tables, not the
// list's names, so such a field is named there as the column list takes it. Items that are no
// plain column (expressions, "*") are left out: their fields go by their own names.
QHash<QString, QString> listColumnSources(tov::db::DataSet *ds)
{
    QHash<QString, QString> sources;
    auto *list = qobject_cast<tov::core::TDDSet *>(ds);
    if (!list || list->eColumns.trimmed().isEmpty())
        return sources;
    QStringList items(1);
    int depth = 0;
    bool quoted = false;
    for (const QChar c : list->eColumns) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'(' || c == u'['))
            ++depth;
        else if (!quoted && (c == u')' || c == u']'))
            --depth;
        if (c == u',' && depth == 0 && !quoted)
            items << QString();
        else
            items.last() += c;
    }
    static const QRegularExpression item(QStringLiteral("^(\\S+)(?:\\s+(?:AS\\s+)?(\\S+))?$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &text : std::as_const(items)) {
        const QRegularExpressionMatch m = item.match(text.trimmed());
        if (!m.hasMatch() || !tov::db::Dialect::isSafeIdentifier(m.captured(1)))
            continue;
        const QString source = m.captured(1);
        const QString name = m.captured(2).isEmpty() ? source.section(u'.', -1) : m.captured(2);
        if (name.compare(source, Qt::CaseInsensitive) != 0 && tov::db::Dialect::isSafeIdentifier(name) && !name.contains(u'.'))
            sources.insert(name.toUpper(), source);
    }
    return sources;
}

} // namespace

namespace {

// A key value read from the lookup as a literal of the list's statement.
QString keyLiteral(const QVariant &v)
{
    switch (tov::grid::valueTypeOfMetaType(v.typeId())) {
    case tov::grid::ValueType::Integer: return QString::number(v.toLongLong());
    case tov::grid::ValueType::Float: return QLocale::c().toString(v.toDouble(), 'g', 17);
    case tov::grid::ValueType::Date:
    case tov::grid::ValueType::DateTime: return SqlDateTime(v.toDateTime());
    default: return SqlQuote(v.toString());
    }
}

// The first n values of a lookup row as literals of the list's statement; none when one of them
// is NULL (a row naming nothing).
QStringList keyLiterals(tov::db::DataSet &rows, int row, int n)
{
    QStringList literals;
    for (int k = 0; k < n; ++k) {
        const QVariant v = rows.valueAt(row, k);
        if (v.isNull())
            return {};
        literals << keyLiteral(v);
    }
    return literals;
}

// A lookup's table named in brackets: the user table is [USER], a word of its own in SQL.
QString bracketedTable(const QString &table) { return u'[' + table.split(u'.').join(QStringLiteral("].[")) + u']'; }

// Each key of the list equal to its literal, as one condition.
QString keysEqual(const QStringList &keys, const QStringList &literals)
{
    QStringList equal;
    for (qsizetype k = 0; k < keys.size(); ++k)
        equal << keys[k] + QStringLiteral(" = ") + literals[k];
    return equal.join(QStringLiteral(" AND "));
}

// A statement on the lookup's own database, all of its rows read at once.
void readLookupRows(tov::db::DataSet &rows, const tov::db::FieldDef &f, const QString &sql)
{
    rows.setConnection(f.lookupDataSet->connection());
    rows.setReadsOnly(true);
    rows.setFetchBatchSize(0);
    rows.setCommandText(sql);
}

// The lookup rows of its own database that meet the condition, as a condition on the list's keys.
QString keysFromLookupDatabase(const tov::db::FieldDef &f, const QStringList &keys, const QStringList &lookupKeys,
                               const QString &table, const QString &condition)
{
    tov::db::DataSet rows;
    readLookupRows(rows, f, QStringLiteral("SELECT ") + lookupKeys.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                                bracketedTable(table) + QStringLiteral(" WHERE ") + condition);
    try {
        rows.open();
    } catch (const std::exception &e) {
        // The filter is refused with the reason, as any filter the list cannot make.
        throw tov::grid::FilterError(QStringLiteral("'%1' sütununda süzme yapılamaz: arama tablosu okunamadı: %2")
                                         .arg(f.name, QString::fromUtf8(e.what()))
                                         .toStdString());
    }
    QStringList values, pairs;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QStringList literals = keyLiterals(rows, r, int(keys.size()));
        if (literals.isEmpty())
            continue; // a row naming nothing matches no list row
        if (keys.size() == 1) {
            if (!values.contains(literals[0]))
                values << literals[0];
            continue;
        }
        pairs << u'(' + keysEqual(keys, literals) + u')';
    }
    if (keys.size() == 1)
        return values.isEmpty() ? QStringLiteral("1 = 0") : keys[0] + QStringLiteral(" IN (") + values.join(QStringLiteral(", ")) + u')';
    return pairs.isEmpty() ? QStringLiteral("1 = 0") : pairs.join(QStringLiteral(" OR "));
}

// The start of the names a lookup's columns take inside a subquery of the list's statement,
// "LK_K" unless a key of the list starts so: no column of the subquery then bears a name of the
// list's keys, whose bare names reach the list's own columns from inside it.
QString subqueryPrefix(const QStringList &keys)
{
    QString prefix = QStringLiteral("LK_K");
    auto clashes = [&] {
        for (const QString &k : keys)
            if (k.section(u'.', -1).startsWith(QStringView(prefix).chopped(1), Qt::CaseInsensitive))
                return true;
        return false;
    };
    while (clashes())
        prefix.prepend(QStringLiteral("LK_"));
    return prefix;
}

} // namespace

QString LookupKeyIn(const tov::db::FieldDef &f, const QString &condition, const QHash<QString, QString> &listColumns,
                    const tov::db::Connection *listConnection)
{
    // A name that cannot stand in the statement refuses the filter of this column alone.
    auto named = [&](const QString &name) {
        if (!tov::db::Dialect::isSafeIdentifier(name))
            throw tov::grid::FilterError(
                QStringLiteral("'%1' sütununda süzme yapılamaz: '%2' adı sorguda kullanılamıyor. Listeyi başka bir sütunda süzünüz.")
                    .arg(f.name, name)
                    .toStdString());
        return name;
    };
    QStringList keys, lookupKeys;
    for (const QString &k : f.keyFields.split(u';', Qt::SkipEmptyParts))
        keys << listColumns.value(k.trimmed().toUpper(), named(k.trimmed()));
    for (const QString &k : f.lookupKeyFields.split(u';', Qt::SkipEmptyParts))
        lookupKeys << named(k.trimmed());
    const QString table = named(tableOf(f.lookupDataSet));
    if (keys.isEmpty() || keys.size() != lookupKeys.size())
        throw tov::grid::FilterError(
            QStringLiteral("'%1' sütununun anahtarları arama tablosunun anahtarlarıyla eşleşmiyor; bu sütunda süzme yapılamaz.").arg(f.name).toStdString());
    if (listConnection && f.lookupDataSet && f.lookupDataSet->connection() && f.lookupDataSet->connection() != listConnection)
        return keysFromLookupDatabase(f, keys, lookupKeys, table, condition);
    if (keys.size() == 1)
        return keys[0] + QStringLiteral(" IN (SELECT ") + lookupKeys[0] + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + condition + u')';
    // Several keys: a lookup row whose every key equals the list row's, and the condition.
    // SQL Server knows no row values, so it is EXISTS over the pairs. The lookup's keys are
    // renamed inside a derived table, so that no column of the subquery bears a name of the
    // list's keys: their bare names reach the list's own columns, whether the list reads a
    // table, a derived table or a join, as the single-key form's names do.
    const QString prefix = subqueryPrefix(keys);
    QStringList columns, pairs;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString alias = prefix + QString::number(i + 1);
        columns << lookupKeys[i] + QStringLiteral(" AS ") + alias;
        pairs << QStringLiteral("LK.") + alias + QStringLiteral(" = ") + keys[i];
    }
    return QStringLiteral("EXISTS (SELECT 1 FROM (SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
           QStringLiteral(" WHERE ") + condition + QStringLiteral(") LK WHERE ") + pairs.join(QStringLiteral(" AND ")) + u')';
}

QString LookupOrderBy(const tov::db::FieldDef &f, tov::db::DataSet *list)
{
    const QHash<QString, QString> listColumns = listColumnSources(list);
    const tov::db::Connection *listConnection = list ? list->connection() : nullptr;
    auto plain = [](const QString &name) { return tov::db::Dialect::isSafeIdentifier(name); };
    QStringList keys, lookupKeys;
    for (const QString &k : f.keyFields.split(u';', Qt::SkipEmptyParts))
        keys << listColumns.value(k.trimmed().toUpper(), k.trimmed());
    for (const QString &k : f.lookupKeyFields.split(u';', Qt::SkipEmptyParts))
        lookupKeys << k.trimmed();
    const QString name = tableOf(f.lookupDataSet);
    const QString result = f.lookupResultField;
    if (keys.isEmpty() || keys.size() != lookupKeys.size() || !plain(name) || !plain(result) ||
        !std::all_of(keys.begin(), keys.end(), plain) || !std::all_of(lookupKeys.begin(), lookupKeys.end(), plain))
        return {};
    const QString table = bracketedTable(name);
    if (!listConnection || !f.lookupDataSet || !f.lookupDataSet->connection() || f.lookupDataSet->connection() == listConnection) {
        // The shown value of the row's keys, read by a subquery whose columns are renamed so
        // that none bears a name of the list's keys.
        const QString prefix = subqueryPrefix(keys);
        const QString value = prefix.chopped(1) + u'V';
        QStringList columns{result + QStringLiteral(" AS ") + value}, pairs;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString alias = prefix + QString::number(i + 1);
            columns << lookupKeys[i] + QStringLiteral(" AS ") + alias;
            pairs << QStringLiteral("LK.") + alias + QStringLiteral(" = ") + keys[i];
        }
        return QStringLiteral("(SELECT MIN(LK.") + value + QStringLiteral(") FROM (SELECT ") + columns.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM ") + table + QStringLiteral(") LK WHERE ") + pairs.join(QStringLiteral(" AND ")) + u')';
    }
    // Another database: its rows in the order of their shown values, as the position of the
    // row's keys among them. A lookup too long to be written so is not sorted by.
    constexpr int kMostRows = 2000;
    tov::db::DataSet rows;
    readLookupRows(rows, f, QStringLiteral("SELECT TOP %1 ").arg(kMostRows + 1) + lookupKeys.join(QStringLiteral(", ")) +
                                QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY ") + result);
    rows.open();
    if (rows.recordCount() > kMostRows)
        return {};
    QStringList branches;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QStringList literals = keyLiterals(rows, r, int(keys.size()));
        if (literals.isEmpty())
            continue;
        branches << QStringLiteral(" WHEN ") + keysEqual(keys, literals) + QStringLiteral(" THEN ") + QString::number(r);
    }
    if (branches.isEmpty())
        return {};
    return QStringLiteral("CASE") + branches.join(QString()) + QStringLiteral(" END");
}

QString GridFilterSql(const tov::grid::FilterNode &root, tov::db::DataSet *fields)
{
    using tov::grid::ValueType;
    const QHash<QString, QString> sources = listColumnSources(fields);
    // A field of the list as its statement's WHERE names it.
    auto safe = [&sources](const QString &name) { return sources.value(name.toUpper(), safeName(name)); };
    auto lookupOf = [fields](const QString &field) -> tov::db::Field * {
        tov::db::Field *f = fields && fields->isActive() ? fields->findField(field) : nullptr;
        return f && f->isLookup() ? f : nullptr;
    };
    tov::grid::SqlQuoting q;
    q.identifier = [=](const QString &field) {
        if (tov::db::Field *f = lookupOf(field))
            return safeName(f->lookupResultField());
        return safe(field);
    };
    q.wrap = [=](const tov::grid::FilterNode &c, const QString &written) {
        tov::db::Field *f = lookupOf(c.field);
        if (!f)
            return written;
        // A blank test asks whether the row names anything.
        if (c.compare == tov::grid::FilterOp::IsNull || c.compare == tov::grid::FilterOp::IsNotNull) {
            const QStringList keys = f->keyFields().split(u';', Qt::SkipEmptyParts);
            QStringList tests;
            for (const QString &k : keys)
                tests << safe(k.trimmed()) + (c.compare == tov::grid::FilterOp::IsNull ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
            return tests.join(c.compare == tov::grid::FilterOp::IsNull ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
        }
        return LookupKeyIn(f->definition(), written, sources, fields->connection());
    };
    q.text = [](const QString &text) { return SqlQuote(text); };
    q.dateTime = [](const QVariant &value, ValueType type) -> QString {
        switch (type) {
        case ValueType::Date: return SqlDate(value.toDate());
        case ValueType::Time: return SqlQuote(value.toTime().toString(QStringLiteral("HH:mm:ss")));
        default: return SqlDateTime(value.toDateTime());
        }
    };
    return tov::grid::filterToSql(textEqualityAsPrefix(root), q);
}

QString JoinConditions(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept.join(QStringLiteral(" AND "));
}

QString ReferencingTable(const QString &message)
{
    // SQL Server: ..., table 'dbo.X', column 'Y'.
    if (int p = message.indexOf(QStringLiteral(", table '")); p >= 0) {
        const int start = p + 9;
        const int end = message.indexOf(QStringLiteral("', column '"), start);
        return message.mid(start, end < 0 ? -1 : end - start);
    }
    // PostgreSQL: ... violates foreign key constraint "c" on table "x"
    static const QRegularExpression pg(QStringLiteral("constraint \"[^\"]*\" on table \"([^\"]+)\""));
    if (const auto m = pg.match(message); m.hasMatch())
        return m.captured(1);
    return {};
}

} // namespace tov::stdforms
