#pragma once
// What differs between the engines: statement translation, literals, identifier quoting,
// catalog questions and DDL. One instance per open connection.
#include "platform/db/Engine.h"
#include "platform/db/Schema.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

namespace tov::db {

class Connection;

// Where an application keeps its counters: a table with one row per counter name holding the
// next number to hand out, and on SQL Server the stored procedure that hands numbers out
// (called as procedure(name, fieldName, @id OUTPUT)). The application names them.
struct CounterStore {
    QString table;
    QString nameColumn;
    QString numberColumn;
    QString procedure;
};

class Dialect {
public:
    virtual ~Dialect() = default;

    static std::unique_ptr<Dialect> create(Engine engine, Connection &connection);

    virtual Engine engine() const = 0;

    // T-SQL text -> engine text (cached). SQL Server: unchanged.
    QString translate(const QString &tsql) const;

    // Literals in the engine's form.
    virtual QString quoteText(const QString &text) const;              // 'O''Neil' (N'..' on SQL Server)
    virtual QString dateLiteral(const QDate &date) const;              // '2024-03-05'
    virtual QString dateTimeLiteral(const QDateTime &moment) const;    // engine's date-time literal
    virtual QString timeLiteral(const QTime &time) const;              // '14:30:00'

    // Identifiers: only names made of letters, digits and '_' (optionally schema-qualified with
    // one '.') pass; anything else throws DbError(Other). The result is quoted for the engine.
    static bool isSafeIdentifier(const QString &name);
    virtual QString quoteIdentifier(const QString &name) const = 0;

    // Catalog. Names are matched case-insensitively; results carry upper-case names.
    virtual bool tableExists(const QString &table) = 0;
    virtual bool viewExists(const QString &view) = 0;
    virtual bool columnExists(const QString &table, const QString &column);
    virtual QVector<ColumnInfo> columns(const QString &table) = 0;
    // The names of the database's own tables and views (no system objects), sorted.
    virtual QStringList tableAndViewNames() = 0;
    // By default the key columns the catalog marks.
    virtual QStringList primaryKey(const QString &table);

    // DDL. Another desk starting on the same new database may make a table, column or view
    // between our look at the catalog and our statement: a creation that fails while the object
    // is there afterwards counts as done.
    void createTable(const TableSpec &spec);
    void addColumn(const QString &table, const ColumnInfo &column);
    // Widens a text column to newSize characters, keeping its nullability and default.
    virtual void widenColumn(const QString &table, const QString &column, int newSize) = 0;
    // Drops the view when present and creates it from a T-SQL SELECT body.
    void dropAndCreateView(const QString &view, const QString &tsqlSelect);
    virtual void dropTable(const QString &table) = 0;
    // Creates the index `name` over the columns of the table unless an index of that name is there.
    void ensureIndex(const QString &table, const QString &name, const QStringList &columns);

    // Returns the next number of counter `name` in the store and consumes it, atomically also
    // against other stations. Without a counter row the number starts after the largest value
    // of `fieldName` in table `name` (1 when the field is empty or the table does not exist),
    // and the row is created.
    virtual qint64 nextId(const CounterStore &store, const QString &name, const QString &fieldName) = 0;

    // The key the server generated for the last insert on this connection.
    virtual QVariant lastIdentity() = 0;

    // Column type text for DDL.
    virtual QString columnTypeSql(const ColumnInfo &column) const = 0;

protected:
    explicit Dialect(Connection &connection) : connection_(connection) {}
    // The engine's own statements of the DDL above.
    virtual void makeTable(const TableSpec &spec);
    virtual void makeColumn(const QString &table, const ColumnInfo &column) = 0;
    virtual void makeView(const QString &view, const QString &tsqlSelect) = 0;
    // One column's definition in CREATE TABLE / ADD COLUMN.
    virtual QString columnSql(const ColumnInfo &column, bool isKey, KeyKind keyKind) = 0;
    // nextId on the store's table, inside the caller's transaction or one of its own;
    // lockCounter (may be empty) runs first inside it.
    qint64 nextIdFromTable(const CounterStore &store, const QString &name, const QString &fieldName,
                           const std::function<void()> &lockCounter);
    Connection &connection_;
};

} // namespace tov::db
