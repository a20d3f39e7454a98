/*
 * Learns the declared types of result columns SQLite gives no type for, and keeps each answer in
 * one of two hashes. A question first drops the kept answers if the schema has changed, then looks
 * in the hash, and runs a statement for what is still unknown. The authorizer runs while SQLite
 * prepares a statement and does no more than raise a flag, so the hashes are emptied at the next
 * question.
 */
#include "platform/db/SqliteResultTypes.h"

#include <sqlite3.h>

namespace tov::db {

// SQLite keeps this object's address as the callback's argument, so the object must stay in place
// while installed and must be destroyed before the handle is closed. A connection has one
// authorizer: setting another on the same handle would replace this one and stop the change
// tracking. A null handle is allowed and installs nothing.
SqliteResultTypes::SqliteResultTypes(sqlite3 *handle) : h_(handle)
{
    if (h_)
        sqlite3_set_authorizer(h_, &SqliteResultTypes::authorize, this);
}

SqliteResultTypes::~SqliteResultTypes()
{
    if (h_)
        sqlite3_set_authorizer(h_, nullptr, nullptr);
}

int SqliteResultTypes::authorize(void *self, int action, const char *arg1, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        static_cast<SqliteResultTypes *>(self)->schemaChanged_ = true;
        break;
    case SQLITE_TRANSACTION:
    // For both actions SQLite passes the operation's name in arg1, so ROLLBACK TO a savepoint is
    // caught as well as a full ROLLBACK, while BEGIN, COMMIT and RELEASE leave the answers kept.
    case SQLITE_SAVEPOINT:
        // A rollback may undo a table made or dropped since the answers were kept.
        if (arg1 && sqlite3_stricmp(arg1, "ROLLBACK") == 0)
            static_cast<SqliteResultTypes *>(self)->schemaChanged_ = true;
        break;
    default:
        break;
    }
    // Any other return value would make SQLite refuse or alter the statement being prepared; this
    // callback just watches.
    return SQLITE_OK;
}

void SqliteResultTypes::dropIfSchemaChanged()
{
    if (!schemaChanged_)
        return;
    schemaChanged_ = false;
    forget();
}

void SqliteResultTypes::forget()
{
    columns_.clear();
    formulas_.clear();
}

QString SqliteResultTypes::hintedDeclaredType(const QString &column, const QVector<ResultColumnType> &hints)
{
    // The match is exact, case included, so the caller gives the column name in the upper case the
    // hints use.
    const auto hint = std::find_if(hints.begin(), hints.end(), [&](const ResultColumnType &h) { return h.name == column; });
    if (hint == hints.end())
        return {};
    // Without a source column the type comes from the expression itself, so there is no table to
    // ask.
    if (hint->column.isEmpty() || !h_)
        return hint->declared;
    dropIfSchemaChanged();
    // The control characters keep the parts from running together, so tables A, B with column C
    // and table A with column BC get different keys. The hint's own declaration belongs to the key
    // because it is the answer when no table supplies one.
    const QString key = hint->tables.join(u'\x1f') + u'\x1e' + hint->column + u'\x1e' + hint->declared;
    if (const auto known = columns_.constFind(key); known != columns_.constEnd())
        return *known;
    // The column's type as the table or view declares it (a view's column takes the type of
    // the column it shows).
    auto quoted = [](QString n) { return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    QString result = hint->declared;
    for (const QString &table : hint->tables) {
        // A name such as SETUP.CARI is split at its first dot and each half quoted by itself;
        // quoted whole, SQLite would look for one table with a dot in its name.
        const qsizetype dot = table.indexOf(u'.');
        const QString pragma = dot < 0 ? QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))
                                       : QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoted(table.left(dot)), quoted(table.mid(dot + 1)));
        const QByteArray text = pragma.toUtf8();
        sqlite3_stmt *st = nullptr;
        ++lookups_;
        if (sqlite3_prepare_v2(h_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        QString declared;
        bool found = false;
        while (!found && sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            if (name.compare(hint->column, Qt::CaseInsensitive) == 0) {
                found = true;
                declared = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
            }
        }
        sqlite3_finalize(st);
        if (found) {
            // The first table that has the column ends the search, even if it declares no type;
            // the hint's declaration then stays the result.
            if (!declared.isEmpty())
                result = declared;
            break;
        }
    }
    columns_.insert(key, result);
    return result;
}

// The result lines up with formulas by position. For {f, g, f} with g already kept, g is filled at
// once, f is asked a single time, and the last loop writes its answer to places 0 and 2.
QStringList SqliteResultTypes::declaredTypes(const QStringList &formulas)
{
    QStringList declared(formulas.size());
    if (formulas.isEmpty() || !h_)
        return declared;
    dropIfSchemaChanged();
    // The declarations SELECT .. INTO would give the columns (money, decimal, ..), asked in one
    // statement for the formulas not asked before.
    QStringList ask;
    for (qsizetype i = 0; i < formulas.size(); ++i) {
        if (const auto known = formulas_.constFind(formulas[i]); known != formulas_.constEnd())
            declared[i] = *known;
        else if (!ask.contains(formulas[i]))
            ask << formulas[i];
    }
    if (ask.isEmpty())
        return declared;
    QString select = QStringLiteral("SELECT ");
    for (qsizetype i = 0; i < ask.size(); ++i)
        select += (i ? QStringLiteral(", TSQL_DECLTYPE(") : QStringLiteral("TSQL_DECLTYPE(")) + ask[i] + u')';
    const QByteArray text = select.toUtf8();
    sqlite3_stmt *st = nullptr;
    ++lookups_;
    // One statement serves all the unknown formulas, so if it fails none of them is kept: their
    // places stay empty and the next call asks again. A NULL answer, by contrast, is kept as an
    // empty string and not asked again.
    if (sqlite3_prepare_v2(h_, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        for (int k = 0; k < int(ask.size()); ++k) {
            const unsigned char *d = sqlite3_column_text(st, k);
            formulas_.insert(ask[k], d ? QString::fromUtf8(reinterpret_cast<const char *>(d)) : QString());
        }
    }
    sqlite3_finalize(st);
    for (qsizetype i = 0; i < formulas.size(); ++i)
        if (declared[i].isEmpty())
            declared[i] = formulas_.value(formulas[i]);
    return declared;
}

} // namespace tov::db
