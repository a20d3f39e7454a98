#pragma once
// The three engine dialects. Internal to the platform's database layer.
#include "platform/db/Dialect.h"

namespace tov::db {

class SqliteDialect final : public Dialect {
public:
    explicit SqliteDialect(Connection &c) : Dialect(c) {}
    Engine engine() const override { return Engine::SQLite; }
    QString quoteIdentifier(const QString &name) const override;
    bool tableExists(const QString &table) override;
    bool viewExists(const QString &view) override;
    QVector<ColumnInfo> columns(const QString &table) override;
    QStringList tableAndViewNames() override;
    void makeColumn(const QString &table, const ColumnInfo &column) override;
    void widenColumn(const QString &table, const QString &column, int newSize) override;
    void makeView(const QString &view, const QString &tsqlSelect) override;
    void dropTable(const QString &table) override;
    qint64 nextId(const CounterStore &store, const QString &name, const QString &fieldName) override;
    QVariant lastIdentity() override;
    QString columnTypeSql(const ColumnInfo &column) const override;

protected:
    QString columnSql(const ColumnInfo &c, bool isKey, KeyKind keyKind) override;

private:
    bool objectExists(const QString &name, const char *type);
    // The attached database (not main or temp) that holds an object, in the order SQLite
    // resolves an unqualified name; empty when none does.
    QString attachedSchemaOf(const QString &object);
};

class PostgresDialect final : public Dialect {
public:
    explicit PostgresDialect(Connection &c) : Dialect(c) {}
    Engine engine() const override { return Engine::PostgreSQL; }
    QString quoteIdentifier(const QString &name) const override;
    bool tableExists(const QString &table) override;
    bool viewExists(const QString &view) override;
    QVector<ColumnInfo> columns(const QString &table) override;
    QStringList tableAndViewNames() override;
    void makeTable(const TableSpec &spec) override;
    void makeColumn(const QString &table, const ColumnInfo &column) override;
    void widenColumn(const QString &table, const QString &column, int newSize) override;
    void makeView(const QString &view, const QString &tsqlSelect) override;
    void dropTable(const QString &table) override;
    qint64 nextId(const CounterStore &store, const QString &name, const QString &fieldName) override;
    QVariant lastIdentity() override;
    QString columnTypeSql(const ColumnInfo &column) const override;

protected:
    QString columnSql(const ColumnInfo &c, bool isKey, KeyKind keyKind) override;

private:
    bool relationExists(const QString &name, const QString &kinds);
    void ensureTextDomain(int size);
    void ensureCitext();
    bool citextReady_ = false;
};

class SqlServerDialect final : public Dialect {
public:
    explicit SqlServerDialect(Connection &c) : Dialect(c) {}
    Engine engine() const override { return Engine::SqlServer; }
    QString quoteText(const QString &text) const override;
    QString dateLiteral(const QDate &date) const override;
    QString dateTimeLiteral(const QDateTime &moment) const override;
    QString quoteIdentifier(const QString &name) const override;
    bool tableExists(const QString &table) override;
    bool viewExists(const QString &view) override;
    QVector<ColumnInfo> columns(const QString &table) override;
    QStringList tableAndViewNames() override;
    QStringList primaryKey(const QString &table) override;
    void makeColumn(const QString &table, const ColumnInfo &column) override;
    void widenColumn(const QString &table, const QString &column, int newSize) override;
    void makeView(const QString &view, const QString &tsqlSelect) override;
    void dropTable(const QString &table) override;
    qint64 nextId(const CounterStore &store, const QString &name, const QString &fieldName) override;
    QVariant lastIdentity() override;
    QString columnTypeSql(const ColumnInfo &column) const override;

protected:
    QString columnSql(const ColumnInfo &c, bool isKey, KeyKind keyKind) override;
};

// Splits "SCHEMA.NAME" (or "DB..NAME", "DB.DBO.NAME") into schema and name; schema empty when
// the name is not qualified. Throws for names that are not plain identifiers.
std::pair<QString, QString> splitQualifiedName(const QString &name);

} // namespace tov::db

namespace tov::db {

// A column default as written in T-SQL ("(0)", "('')", "(getdate())", "(newid())", "((1))").
struct DefaultValue {
    enum class Kind { None, Number, Text, Now, NewGuid, Null };
    Kind kind = Kind::None;
    QString value; // Number: the digits; Text: the unquoted text
};
DefaultValue parseDefault(const QString &tsqlDefault);
// " DEFAULT <expression>" for a T-SQL column default, with the engine's forms of the current
// time and of a new GUID; empty when the column has no default.
QString defaultClause(const QString &tsqlDefault, const Dialect &dialect, const QString &now, const QString &newGuid);

} // namespace tov::db
