#pragma once
// The T-SQL types of SQLite results' computed columns, which SQLite declares none for: the
// declared type of the table column a computed column moves (PRAGMA table_info), and the
// declaration of the T-SQL type of its formula (TSQL_DECLTYPE, one statement for all the
// formulas of a result). The answers depend on the schema alone, so they are kept for the
// connection, by table and column and by formula, until a statement on the connection changes
// the schema: an authorizer on the handle sees every CREATE, ALTER and DROP (tables, views,
// temporary ones too), ATTACH and DETACH, and every rollback (which may undo one) as SQLite
// prepares it, and the answers are asked again after it. A report opened again asks nothing.
// A schema another program changes in the same file is seen once the connection opens anew.
#include "platform/db/TSqlTranslator.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct sqlite3;

namespace tov::db {

class SqliteResultTypes {
public:
    // Installs the authorizer on the handle; the destructor removes it again.
    explicit SqliteResultTypes(sqlite3 *handle);
    ~SqliteResultTypes();
    SqliteResultTypes(const SqliteResultTypes &) = delete;
    SqliteResultTypes &operator=(const SqliteResultTypes &) = delete;

    // The declared type of the column the result column `column` moves, as its table or view
    // declares it; the hint's own declaration where the tables do not have it.
    QString hintedDeclaredType(const QString &column, const QVector<ResultColumnType> &hints);
    // The declarations of the formulas' T-SQL types (ResultColumnType::typeArgs); "" where a
    // formula's columns are not found or its type is none of the number and date types.
    QStringList declaredTypes(const QStringList &formulas);

    // Forgets every answer (the next result asks again).
    void forget();
    int lookups() const { return lookups_; } // statements run to learn types so far

private:
    static int authorize(void *self, int action, const char *, const char *, const char *, const char *);
    void dropIfSchemaChanged();

    sqlite3 *h_;
    bool schemaChanged_ = false;
    int lookups_ = 0;
    QHash<QString, QString> columns_;  // tables, column and hint's declaration -> declared type
    QHash<QString, QString> formulas_; // type formula -> declaration
};

} // namespace tov::db
