#pragma once
// The money and BIT columns of PostgreSQL results. A result describes a domain's column by the
// domain's base type (tov_money arrives as numeric(19,4), tov_bit as smallint), so the column it
// comes from is looked up in the catalog: the result names its table and column (PQftable,
// PQftablecol), and the catalog tells, once per table, which columns are of a money domain or
// of tov_bit (a Boolean field, its values 0/1 as on the embedded engine). The lookup runs on a
// session of its own, opened for it and closed after it: the connection's own session is busy
// streaming the result, and a desk holds no idle second session on the hotel's server.
// An expression is typed by its T-SQL type where the translator writes its formula: the
// formula's columns are read from the catalog by public.tsql_numtype, once per formula (ISNULL
// of money is money, CAST AS DECIMAL(19,4) a decimal, as on SQL Server), on the connection's
// own session just before the statement runs, where its #temp tables and the tables of its
// open transaction are in sight. One the formula does not tell has no table: numeric(19,4) is
// taken for money, the type the money domain gives (SUM, MIN, MAX and arithmetic of money,
// CAST AS MONEY). A table's answers are kept until the connection alters a table or rolls
// back, the formulas' until it makes or drops one too or a transaction ends.
#include "platform/db/Schema.h"
#include "platform/db/TSqlTranslator.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

class QSqlQuery;
class QSqlResult;

namespace tov::db {

class PostgresResultTypes {
public:
    // `main` is the connection's own database; a lookup session is a copy of its settings.
    PostgresResultTypes(QSqlDatabase &main, const QString &connectionName);
    PostgresResultTypes(const PostgresResultTypes &) = delete;
    PostgresResultTypes &operator=(const PostgresResultTypes &) = delete;

    // Asks, on the connection's own session just before the statement of `hints` runs, the
    // T-SQL types of the formulas not asked before; inside a transaction within a savepoint, so
    // that a failed question leaves the transaction as it was.
    void askFormulas(const QVector<ResultColumnType> &hints);
    // Marks the result's money columns (money, decimal(19,4)) and makes its BIT columns Boolean;
    // other columns stay as they are.
    // `hints`: the translator's types of the computed columns, by name (their formulas asked
    // by askFormulas). At most one lookup session, for the tables not asked about before.
    void describe(const QSqlResult *result, QVector<ColumnInfo> &columns, const QVector<ResultColumnType> &hints);
    int lookups() const { return lookups_; } // catalog queries run so far

    // Forgets every answer: a statement of the connection changed a table's columns, or a
    // rollback may have undone such a change.
    void forget();
    // A table was made or dropped, or a transaction ended: the formulas' answers go (a formula
    // may read another table of that name now) and so do the tables the lookup could not see
    // (a committed table is in its sight now). A table's own answers stand: a table made
    // anew is another table to the catalog.
    void forgetFormulas();

private:
    // The money marks of the columns of these tables, on the lookup session.
    bool askTables(QSqlQuery &q, const QSet<quint32> &ask);

    QSqlDatabase &main_;
    QString name_;
    bool failed_ = false; // a lookup failed (a server refusing a session): not tried again
    bool noFormulas_ = false; // the type formulas could not be read: not asked again
    int lookups_ = 0;
    enum class ColumnKind : char { Other = '\0', Money = 'm', Bit = 'b' };
    // Per table OID: the kind of each column number.
    QHash<quint32, QHash<int, ColumnKind>> tables_;
    // Per type formula (ResultColumnType::typeArgs): money, bit or another type.
    QHash<QString, ColumnKind> formulas_;
    // Tables the lookup session could not see (made in the connection's open transaction):
    // the description's rule serves them, unasked, until a table is made or a transaction ends.
    QSet<quint32> unseen_;
    // Formulas whose columns are not found (the name of a common table expression): the
    // description's rule serves them, unasked, until the schema changes.
    QSet<QString> unfound_;
};

} // namespace tov::db
