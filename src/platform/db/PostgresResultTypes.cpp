#include "platform/db/PostgresResultTypes.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlResult>
#include <QStringList>
#include <libpq-fe.h>

namespace tov::db {

namespace {
constexpr Oid kNumeric = 1700;
constexpr Oid kSmallInt = 21; // tov_bit's base type
constexpr Oid kInteger = 23;
constexpr Oid kBigInt = 20;

bool wholeNumber(Oid type) { return type == kSmallInt || type == kInteger || type == kBigInt; }

// numeric(19,4) as a result describes it: precision and scale behind the varlena header.
constexpr int kMoneyTypmod = ((19 << 16) | 4) + 4;
} // namespace

PostgresResultTypes::PostgresResultTypes(QSqlDatabase &main, const QString &connectionName)
    : main_(main), name_(connectionName + QStringLiteral("#types"))
{
}

void PostgresResultTypes::forget()
{
    tables_.clear();
    forgetFormulas();
}

void PostgresResultTypes::forgetFormulas()
{
    formulas_.clear();
    unfound_.clear();
    unseen_.clear();
}

void PostgresResultTypes::askFormulas(const QVector<ResultColumnType> &hints)
{
    if (noFormulas_)
        return;
    // The session as the server sees it: busy (a result still streaming) asks nothing; inside a
    // transaction a failed question would end it, so it runs in a savepoint of its own.
    const QVariant h = main_.driver() ? main_.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "pg_conn*") != 0) // PGconn
        return;
    const PGTransactionStatusType status = PQtransactionStatus(*static_cast<PGconn *const *>(h.constData()));
    if (status != PQTRANS_IDLE && status != PQTRANS_INTRANS)
        return;
    const bool inTransaction = status == PQTRANS_INTRANS;
    QStringList ask;
    for (const ResultColumnType &h : hints)
        if (!h.typeArgs.isEmpty() && !formulas_.contains(h.typeArgs) && !unfound_.contains(h.typeArgs) && !ask.contains(h.typeArgs))
            ask << h.typeArgs;
    if (ask.isEmpty())
        return;
    QStringList calls;
    for (const QString &f : std::as_const(ask))
        calls << QStringLiteral("public.tsql_numtype(%1)").arg(f);
    QSqlQuery q(main_);
    q.setForwardOnly(true);
    if (inTransaction && !q.exec(QStringLiteral("SAVEPOINT tov_types")))
        return;
    ++lookups_;
    // 'm' money, 's' smallmoney, 'i1' bit, '' a column not found. A database without the support
    // functions keeps the description's rule and is not asked again.
    const bool answered = q.exec(QStringLiteral("SELECT ") + calls.join(u", ")) && q.next();
    for (int k = 0; answered && k < ask.size(); ++k) {
        if (const QString t = q.value(k).toString(); !t.isEmpty())
            formulas_.insert(ask[k], t == u"m" || t == u"s" ? ColumnKind::Money : t == u"i1" ? ColumnKind::Bit : ColumnKind::Other);
        else
            unfound_.insert(ask[k]);
    }
    q.finish();
    if (inTransaction) {
        if (!answered)
            q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT tov_types"));
        q.exec(QStringLiteral("RELEASE SAVEPOINT tov_types"));
    }
    noFormulas_ = !answered;
}

bool PostgresResultTypes::askTables(QSqlQuery &q, const QSet<quint32> &ask)
{
    QStringList oids;
    for (quint32 t : ask)
        oids << QString::number(t);
    ++lookups_;
    if (!q.exec(QStringLiteral("SELECT a.attrelid, a.attnum, CASE WHEN t.typtype <> 'd' THEN '' "
                               "WHEN t.typname IN ('tov_money', 'tov_smallmoney') THEN 'm' WHEN t.typname = 'tov_bit' THEN 'b' ELSE '' END "
                               "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                               "WHERE a.attrelid IN (%1) AND a.attnum > 0 AND NOT a.attisdropped")
                    .arg(oids.join(u','))))
        return false;
    for (quint32 t : ask)
        tables_.remove(t);
    while (q.next())
        tables_[q.value(0).toUInt()].insert(q.value(1).toInt(), ColumnKind(q.value(2).toString().toLatin1().constData()[0]));
    for (quint32 t : ask)
        if (!tables_.contains(t))
            unseen_.insert(t);
    return true;
}

void PostgresResultTypes::describe(const QSqlResult *result, QVector<ColumnInfo> &columns, const QVector<ResultColumnType> &hints)
{
    if (!result)
        return;
    const QVariant h = result->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "pg_result*") != 0) // PGresult
        return;
    const PGresult *r = *static_cast<PGresult *const *>(h.constData());
    if (!r)
        return;
    const int n = std::min(PQnfields(r), int(columns.size()));
    struct Origin {
        int column;
        quint32 table;
        int number;
    };
    QVector<Origin> fromTables;
    QSet<quint32> ask;
    QVector<std::pair<int, QString>> typed; // result column, its type formula
    for (int i = 0; i < n; ++i) {
        const Oid type = PQftype(r, i);
        const bool whole = wholeNumber(type);
        if (!whole && type != kNumeric)
            continue;
        // A computed column takes its formula's type: money, or a bit (CAST AS BIT; ISNULL of a
        // bit, an integer here).
        const auto hint = std::find_if(hints.begin(), hints.end(), [&](const ResultColumnType &h) { return h.name == columns[i].name; });
        if (hint != hints.end() && !hint->typeArgs.isEmpty())
            typed.push_back({i, hint->typeArgs});
        if (whole && type != kSmallInt)
            continue; // no BIT column of a table: tov_bit arrives as its base type, smallint
        const quint32 table = PQftable(r, i);
        const int number = PQftablecol(r, i);
        if (table == InvalidOid || number <= 0) {
            if (type == kNumeric && PQfmod(r, i) == kMoneyTypmod)
                markMoney(columns[i]);
            continue;
        }
        fromTables.push_back({i, table, number});
        const auto known = tables_.constFind(table);
        if ((known == tables_.constEnd() || !known->contains(number)) && !unseen_.contains(table))
            ask.insert(table); // not asked yet, or a column added since
    }
    if (!ask.isEmpty() && !failed_) {
        bool answered = false;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(main_, name_);
            if (db.open()) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                answered = askTables(q, ask);
            }
        }
        QSqlDatabase::removeDatabase(name_);
        // A server that refuses the session (its limit reached, a link gone) is not asked again
        // before the connection itself opens anew; the results' own description serves.
        failed_ = !answered;
    }
    for (const Origin &o : std::as_const(fromTables)) {
        const auto known = tables_.constFind(o.table);
        if (known != tables_.constEnd() && known->contains(o.number)) {
            const ColumnKind kind = known->value(o.number);
            if (kind == ColumnKind::Money)
                markMoney(columns[o.column]);
            else if (kind == ColumnKind::Bit)
                columns[o.column].type = FieldType::Boolean; // values stay 0/1, as the embedded engine's
        } else if (PQftype(r, o.column) == kNumeric && PQfmod(r, o.column) == kMoneyTypmod) {
            // A table the lookup session cannot see (made in the connection's open transaction).
            markMoney(columns[o.column]);
        }
    }
    // The T-SQL type of an expression holds over what the result's description suggests.
    for (const auto &[at, formula] : std::as_const(typed)) {
        const auto known = formulas_.constFind(formula);
        if (known == formulas_.constEnd())
            continue;
        if (wholeNumber(PQftype(r, at))) {
            if (*known == ColumnKind::Bit)
                columns[at].type = FieldType::Boolean;
        } else if (*known == ColumnKind::Money) {
            markMoney(columns[at]);
        } else {
            columns[at].money = false;
        }
    }
}

} // namespace tov::db
