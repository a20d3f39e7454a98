#pragma once
// The money columns of PostgreSQL results. A result describes a domain's column by the domain's
// base type (tov_money arrives as numeric(19,4)), so the column it comes from is looked up in
// the catalog: the result names its table and column (PQftable, PQftablecol), and the catalog
// tells, once per table, which columns are of a money domain. The lookup runs on a session of
// its own, opened for it and closed after it: the connection's own session is busy streaming
// the result, and a desk holds no idle second session on the hotel's server.
// An expression has no table: one of numeric(19,4) is taken for money, the type the money
// domain gives (SUM, MIN, MAX and arithmetic of money, CAST AS MONEY).
#include "platform/db/Schema.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

class QSqlResult;

namespace tov::db {

class PostgresResultTypes {
public:
    // `main` is the connection's own database; a lookup session is a copy of its settings.
    PostgresResultTypes(QSqlDatabase &main, const QString &connectionName);
    PostgresResultTypes(const PostgresResultTypes &) = delete;
    PostgresResultTypes &operator=(const PostgresResultTypes &) = delete;

    // Marks the result's money columns (money, decimal(19,4)); other columns stay as they are.
    // At most one catalog query, for the tables not asked about before.
    void describe(const QSqlResult *result, QVector<ColumnInfo> &columns);
    int lookups() const { return lookups_; } // catalog queries run so far

private:
    QSqlDatabase &main_;
    QString name_;
    bool failed_ = false; // a lookup failed (a server refusing a session): not tried again
    int lookups_ = 0;
    // Per table OID: the money mark of each column number.
    QHash<quint32, QHash<int, bool>> tables_;
};

} // namespace tov::db
