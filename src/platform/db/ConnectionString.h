#pragma once
// ADO-style connection strings ("key=value;key=value"), as stored in the settings file and in
// the company and branch tables. Keys are case-insensitive; a value may be wrapped in double or
// single quotes (a doubled quote inside stands for one).
//   Provider=SQLOLEDB...;Data Source=server\instance;Initial Catalog=db;User ID=..;Password=..
//   Engine=SQLite;Data Source=path/to/file.db
//   Engine=PostgreSQL;Server=host;Port=5432;Database=db;User ID=..;Password=..
#include "platform/db/Engine.h"
#include <QString>
#include <QVector>
#include <utility>

namespace tov::db {

class ConnectionString {
public:
    ConnectionString() = default;

    // Throws DbError(BadConnectionString) for a text that is not key=value pairs or whose
    // engine is unknown.
    static ConnectionString parse(const QString &text);

    bool has(const QString &key) const;
    QString value(const QString &key, const QString &fallback = {}) const;
    void set(const QString &key, const QString &value);
    void remove(const QString &key);

    Engine engine() const { return engine_; }

    // Database name (Initial Catalog / Database) or, for SQLite, the file.
    QString database() const;
    // Server name with instance (Data Source / Server) for the server engines.
    QString server() const;
    QString user() const;
    QString password() const;

    QString toString() const;
    // The same text with the password replaced, for logs and messages.
    QString toDisplayString() const;

    // Quotes a value for a connection string when it holds ';', '=', a quote or outer blanks.
    static QString quoteValue(const QString &value);

private:
    QVector<std::pair<QString, QString>> pairs_;
    Engine engine_ = Engine::SqlServer;
};

} // namespace tov::db
