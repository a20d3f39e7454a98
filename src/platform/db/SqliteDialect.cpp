#include "platform/db/Connection.h"
#include "platform/db/Dialects.h"
#include "platform/db/TSqlTranslator.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <sqlite3.h>

namespace tov::db {

QString SqliteDialect::quoteIdentifier(const QString &name) const
{
    const auto [schema, object] = splitQualifiedName(name);
    const QString q = u'"' + object + u'"';
    return schema.isEmpty() ? q : u'"' + schema + QStringLiteral("\".") + q;
}

QString SqliteDialect::attachedSchemaOf(const QString &object)
{
    QStringList attached;
    {
        Query list = connection_.queryNative(QStringLiteral("PRAGMA database_list"));
        while (list.next()) {
            const QString name = list.value(1).toString();
            if (name != u"main" && name != u"temp")
                attached << name;
        }
    }
    for (const QString &schema : attached) {
        Query q = connection_.queryNative(
            QStringLiteral("SELECT 1 FROM \"%1\".sqlite_master WHERE name = ? COLLATE NOCASE").arg(QString(schema).replace(u'"', QStringLiteral("\"\""))),
            {object});
        if (q.next())
            return schema;
    }
    return {};
}

bool SqliteDialect::objectExists(const QString &name, const char *type)
{
    const auto [schema, object] = splitQualifiedName(name);
    const QString master = schema.isEmpty() ? QStringLiteral("sqlite_master") : u'"' + schema + QStringLiteral("\".sqlite_master");
    try {
        Query q = connection_.queryNative(
            QStringLiteral("SELECT 1 FROM %1 WHERE type = ? AND name = ? COLLATE NOCASE").arg(master),
            {QString::fromLatin1(type), object});
        if (q.next())
            return true;
        // An unqualified name reaches the attached databases too, as in a statement.
        if (!schema.isEmpty())
            return false;
        const QString other = attachedSchemaOf(object);
        // The name now carries a schema, so the repeated call stops at the check above and cannot
        // recurse further.
        return !other.isEmpty() && objectExists(other + u'.' + object, type);
    } catch (const DbError &e) {
        // An unattached schema has no objects.
        if (!schema.isEmpty() && e.engineText().contains(u"unknown database"))
            return false;
        // Other errors must reach the caller; answering false would make a failed query look like
        // a missing object.
        throw;
    }
}

bool SqliteDialect::tableExists(const QString &table) { return objectExists(table, "table"); }
bool SqliteDialect::viewExists(const QString &view) { return objectExists(view, "view"); }

QVector<ColumnInfo> SqliteDialect::columns(const QString &table)
{
    auto [schema, object] = splitQualifiedName(table);
    QString prefix = schema.isEmpty() ? QString() : u'"' + schema + QStringLiteral("\".");
    QString createSql;
    {
        Query q = connection_.queryNative(
            QStringLiteral("SELECT sql FROM %1sqlite_master WHERE name = ? COLLATE NOCASE").arg(prefix), {object});
        if (q.next())
            createSql = q.value(0).toString();
    }
    // A table of an attached database, named without it.
    if (createSql.isEmpty() && schema.isEmpty()) {
        const QString other = attachedSchemaOf(object);
        if (!other.isEmpty())
            return columns(other + u'.' + object);
    }
    const bool autoinc = createSql.contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive);
    QVector<ColumnInfo> out;
    // Each row holds position, name, type, not-null flag, default text and place in the primary
    // key, read below as values 1 to 5.
    Query q = connection_.queryNative(QStringLiteral("PRAGMA %1table_info(\"%2\")").arg(prefix, object));
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(1).toString().toUpper();
        c.nativeType = q.value(2).toString();
        QString t = c.nativeType.toUpper();
        int size = 0;
        const int paren = int(t.indexOf(u'('));
        if (paren >= 0) {
            // The first number in the parentheses is the size and the rest of t is the bare type:
            // VARCHAR(50) gives 50 and "VARCHAR". NVARCHAR(MAX) gives 0, because MAX is no number,
            // and so ends up as Memo below.
            const QString inner = t.mid(paren + 1, t.indexOf(u')') - paren - 1);
            size = inner.section(u',', 0, 0).trimmed().toInt();
            t = t.left(paren).trimmed();
        }
        // The order matters: SMALLINT, TINYINT and BIGINT also contain "INT" and must be tested
        // before the general case, and a sized CHAR type before the unsized one.
        if (t == u"BIT" || t == u"BOOLEAN")
            c.type = FieldType::Boolean;
        else if (t == u"SMALLINT" || t == u"TINYINT")
            c.type = FieldType::SmallInt;
        else if (t == u"BIGINT")
            c.type = FieldType::BigInt;
        else if (t.contains(u"INT"))
            c.type = FieldType::Integer;
        else if (t == u"UNIQUEIDENTIFIER" || t == u"GUID")
            c.type = FieldType::Guid;
        else if (t.contains(u"CHAR") && size > 0)
            c.type = FieldType::Text;
        else if (t.contains(u"CHAR") || t.contains(u"TEXT") || t == u"MEMO" || t == u"CLOB")
            c.type = FieldType::Memo;
        else if (t == u"DATETIME" || t == u"SMALLDATETIME" || t.startsWith(u"TIMESTAMP"))
            c.type = FieldType::DateTime;
        else if (t == u"DATE")
            c.type = FieldType::Date;
        else if (t == u"TIME")
            c.type = FieldType::Time;
        else if (t == u"FLOAT" || t == u"REAL" || t.startsWith(u"DOUBLE"))
            c.type = FieldType::Float;
        else if (t == u"DECIMAL" || t == u"DECIMAL REAL" || t == u"NUMERIC" || t == u"MONEY" || t == u"MONEY REAL" ||
                 t == u"SMALLMONEY" || t == u"SMALLMONEY REAL")
            c.type = FieldType::Decimal;
        else if (t.contains(u"BLOB") || t == u"IMAGE" || t.contains(u"BINARY"))
            c.type = FieldType::Blob;
        // For other types the number is no text length: DECIMAL REAL(10,2) also gave 10.
        if (c.type == FieldType::Text)
            c.size = size;
        // Takes the full declaration, since t has lost its parentheses.
        setDeclaredDecimal(c, c.nativeType);
        c.nullable = q.value(3).toInt() == 0;
        c.defaultText = q.value(4).toString();
        // The value is the column's place in the key counted from 1, so every column of a
        // composite key passes.
        c.primaryKey = q.value(5).toInt() > 0;
        // SQLite allows AUTOINCREMENT only on a column declared exactly INTEGER; a key declared
        // INT is no alias of the rowid.
        if (c.primaryKey && t == u"INTEGER" && autoinc)
            c.autoIncrement = true;
        // SQLite reports a key column as nullable unless NOT NULL was written out.
        if (c.primaryKey)
            c.nullable = false;
        out.append(c);
    }
    return out;
}

QString SqliteDialect::columnTypeSql(const ColumnInfo &c) const
{
    switch (c.type) {
    case FieldType::Integer: return QStringLiteral("INT");
    case FieldType::BigInt: return QStringLiteral("BIGINT");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Boolean: return QStringLiteral("BIT");
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::Decimal:
        // "REAL" in the declared type gives the column REAL affinity: 2500.00 stays a fraction
        // number instead of becoming the integer 2500, so it divides as a decimal (2500.00 / 3).
        // "MONEY" is what CONVERT's column text reads to write 2 decimals.
        if (c.money)
            return QStringLiteral("MONEY REAL(19,4)");
        // A precision of 0 counts as unset: with scale 2 it gives DECIMAL REAL(18,2).
        return QStringLiteral("DECIMAL REAL(%1,%2)").arg(c.precision > 0 ? c.precision : 18).arg(c.scale);
    // TRNOCASE is registered by the program, so a connection without it cannot compare these
    // columns.
    case FieldType::Text: return QStringLiteral("VARCHAR(%1) COLLATE TRNOCASE").arg(c.size > 0 ? c.size : 50);
    case FieldType::Memo: return QStringLiteral("TEXT COLLATE TRNOCASE");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Time: return QStringLiteral("TIME");
    case FieldType::Guid: return QStringLiteral("UNIQUEIDENTIFIER COLLATE TRNOCASE");
    case FieldType::Blob: return QStringLiteral("BLOB");
    case FieldType::Unknown: break;
    }
    throw DbError(ErrorKind::Other, QStringLiteral("Sütun türü belirsiz: %1").arg(c.name));
}

QString SqliteDialect::columnSql(const ColumnInfo &c, bool isKey, KeyKind keyKind)
{
    const QString name = quoteIdentifier(c.name);
    // The type must be the word INTEGER here; the INT of columnTypeSql would make SQLite refuse
    // AUTOINCREMENT.
    if (isKey && keyKind == KeyKind::Identity)
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    QString sql = name + u' ' + columnTypeSql(c);
    // A primary key other than INTEGER accepts NULL in SQLite unless NOT NULL is stated.
    if (isKey || !c.nullable)
        sql += QStringLiteral(" NOT NULL");
    // SQLite takes a default that is an expression only in parentheses. The date default is local
    // time, in the text form the date functions read.
    sql += defaultClause(c.defaultText, *this, QStringLiteral("(datetime('now','localtime'))"), QStringLiteral("(NEWID())"));
    if (isKey)
        sql += QStringLiteral(" PRIMARY KEY");
    return sql;
}

void SqliteDialect::makeColumn(const QString &table, const ColumnInfo &column)
{
    ColumnInfo c = column;
    // SQLite cannot add a NOT NULL column without a default; existing rows would break it.
    if (!c.nullable && parseDefault(c.defaultText).kind == DefaultValue::Kind::None)
        c.nullable = true;
    // Never passed as a key, because ADD COLUMN cannot add a PRIMARY KEY.
    connection_.execNative(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(table), columnSql(c, false, KeyKind::None)));
}

void SqliteDialect::widenColumn(const QString &table, const QString &column, int newSize)
{
    // SQLite keeps the declared type only in the table's CREATE text; a wider VARCHAR changes
    // nothing on disk, so the text is edited in place (the documented writable_schema route).
    const auto [schema, object] = splitQualifiedName(table);
    if (!isSafeIdentifier(column))
        throw DbError(ErrorKind::Other, QStringLiteral("Geçersiz sütun adı: %1").arg(column));
    const QString prefix = schema.isEmpty() ? QString() : u'"' + schema + QStringLiteral("\".");
    QString createSql;
    {
        Query q = connection_.queryNative(
            QStringLiteral("SELECT sql FROM %1sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE").arg(prefix), {object});
        if (!q.next())
            throw DbError(ErrorKind::MissingObject, QStringLiteral("Tablo bulunamadı: %1").arg(table));
        createSql = q.value(0).toString();
    }
    // Group 1 runs from the "(" or "," before the column, quoted in any style or bare, to the
    // type's opening parenthesis; group 2 is the length. The leading "(" or "," keeps the name
    // from matching the tail of a longer one.
    const QRegularExpression re(
        QStringLiteral("([(,]\\s*(?:\"%1\"|\\[%1\\]|`%1`|%1)\\s+N?(?:VAR)?CHAR(?:ACTER)?(?:\\s+VARYING)?\\s*\\()\\s*(\\d+)\\s*\\)")
            .arg(QRegularExpression::escape(column)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(createSql);
    if (!m.hasMatch())
        throw DbError(ErrorKind::Other, QStringLiteral("%1.%2 metin sütunu değil; genişletilemez.").arg(table, column));
    // Only ever widens: with VARCHAR(50), a request for 50 or 30 returns before anything is
    // written.
    if (m.captured(2).toInt() >= newSize)
        return;
    QString newSql = createSql;
    // Replaces the digits alone, so collation, defaults and the other columns keep their exact
    // text.
    newSql.replace(m.capturedStart(2), m.capturedLength(2), QString::number(newSize));

    // Inside a caller's transaction the change joins it, and commit or rollback stays with the
    // caller.
    const bool ownTransaction = !connection_.inTransaction();
    if (ownTransaction)
        connection_.begin();
    try {
        Query v = connection_.queryNative(QStringLiteral("PRAGMA %1schema_version").arg(prefix));
        const qint64 schemaVersion = v.next() ? v.value(0).toLongLong() : 0;
        v = Query();
        // SQLite refuses an UPDATE of sqlite_master while this is off.
        connection_.execNative(QStringLiteral("PRAGMA writable_schema = ON"));
        connection_.execNative(
            QStringLiteral("UPDATE %1sqlite_master SET sql = ? WHERE type = 'table' AND name = ? COLLATE NOCASE").arg(prefix),
            {newSql, object});
        // A raised version tells other connections that their cached schema is stale.
        connection_.execNative(QStringLiteral("PRAGMA %1schema_version = %2").arg(prefix).arg(schemaVersion + 1));
        connection_.execNative(QStringLiteral("PRAGMA writable_schema = OFF"));
        if (ownTransaction)
            connection_.commit();
    } catch (...) {
        // The setting belongs to the connection and a rollback does not reset it, so it is
        // switched off here too. A failure in doing so is swallowed to let the original error go
        // on.
        try {
            connection_.execNative(QStringLiteral("PRAGMA writable_schema = OFF"));
        } catch (...) {
        }
        if (ownTransaction)
            connection_.rollback();
        throw;
    }
}

void SqliteDialect::makeView(const QString &view, const QString &tsqlSelect)
{
    // Translated before the DROP, so a statement that fails to translate leaves the existing view
    // in place.
    const QString body = TSqlTranslator::translateStatement(tsqlSelect, Engine::SQLite);
    // SQLite has no CREATE OR REPLACE VIEW, hence the two steps.
    connection_.execNative(QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoteIdentifier(view)));
    connection_.execNative(QStringLiteral("CREATE VIEW %1 AS %2").arg(quoteIdentifier(view), body));
}

void SqliteDialect::dropTable(const QString &table)
{
    connection_.execNative(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(table)));
}

// BEGIN IMMEDIATE takes the write lock first, so two stations are served one after the other.
qint64 SqliteDialect::nextId(const CounterStore &store, const QString &name, const QString &fieldName)
{
    return nextIdFromTable(store, name, fieldName, {});
}

QVariant SqliteDialect::lastIdentity()
{
    connection_.ensureOpen();
    const QVariant h = connection_.qtDatabase().driver()->handle();
    // The driver's handle is a variant holding an sqlite3 pointer, so data() points to that
    // pointer. The type name is checked before the cast; any other handle takes the SQL query
    // below.
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return qlonglong(sqlite3_last_insert_rowid(*static_cast<sqlite3 *const *>(h.data())));
    Query q = connection_.queryNative(QStringLiteral("SELECT last_insert_rowid()"));
    return q.next() ? q.value(0) : QVariant();
}

} // namespace tov::db

namespace tov::db {

QStringList SqliteDialect::tableAndViewNames()
{
    QStringList out;
    // Covers the main database only. The prefix is compared with substr because "_" in a LIKE
    // pattern would match any character.
    Query q = connection_.queryNative(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND substr(name, 1, 7) <> 'sqlite_' ORDER BY name"));
    // Upper-cased after sorting, so the order follows the names as stored.
    while (q.next())
        out << q.value(0).toString().toUpper();
    return out;
}

} // namespace tov::db
