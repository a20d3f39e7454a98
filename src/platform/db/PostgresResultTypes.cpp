#include "platform/db/PostgresResultTypes.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <libpq-fe.h>

namespace tov::db {

namespace {
constexpr Oid kNumeric = 1700;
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
    formulas_.clear();
    unseen_.clear();
}

bool PostgresResultTypes::askTables(QSqlQuery &q, const QSet<quint32> &ask)
{
    QStringList oids;
    for (quint32 t : ask)
        oids << QString::number(t);
    ++lookups_;
    if (!q.exec(QStringLiteral("SELECT a.attrelid, a.attnum, t.typtype = 'd' AND t.typname IN ('tov_money', 'tov_smallmoney') "
                               "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                               "WHERE a.attrelid IN (%1) AND a.attnum > 0 AND NOT a.attisdropped")
                    .arg(oids.join(u','))))
        return false;
    for (quint32 t : ask)
        tables_.remove(t);
    while (q.next())
        tables_[q.value(0).toUInt()].insert(q.value(1).toInt(), q.value(2).toBool());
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
    QStringList askFormulas;
    for (int i = 0; i < n; ++i) {
        if (PQftype(r, i) != kNumeric)
            continue;
        const auto hint = std::find_if(hints.begin(), hints.end(), [&](const ResultColumnType &h) { return h.name == columns[i].name; });
        if (hint != hints.end() && !hint->typeArgs.isEmpty()) {
            typed.push_back({i, hint->typeArgs});
            if (!formulas_.contains(hint->typeArgs) && !unseen_.contains(hint->typeArgs) && !askFormulas.contains(hint->typeArgs))
                askFormulas << hint->typeArgs;
        }
        const quint32 table = PQftable(r, i);
        const int number = PQftablecol(r, i);
        if (table == InvalidOid || number <= 0) {
            if (PQfmod(r, i) == kMoneyTypmod)
                markMoney(columns[i]);
            continue;
        }
        fromTables.push_back({i, table, number});
        const auto known = tables_.constFind(table);
        if (known == tables_.constEnd() || !known->contains(number))
            ask.insert(table); // not asked yet, or a column added since
    }
    if ((!ask.isEmpty() || (!askFormulas.isEmpty() && !noFormulas_)) && !failed_) {
        bool answered = false;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(main_, name_);
            if (db.open()) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                answered = true;
                if (!askFormulas.isEmpty() && !noFormulas_) {
                    QStringList calls;
                    for (const QString &f : std::as_const(askFormulas))
                        calls << QStringLiteral("public.tsql_numtype(%1)").arg(f);
                    ++lookups_;
                    // 'm' money, 's' smallmoney, '' a column not found (not kept).
                    // A database without the support functions keeps the description's rule.
                    noFormulas_ = !(q.exec(QStringLiteral("SELECT ") + calls.join(u", ")) && q.next());
                    for (int k = 0; !noFormulas_ && k < askFormulas.size(); ++k) {
                        if (const QString t = q.value(k).toString(); !t.isEmpty())
                            formulas_.insert(askFormulas[k], t == u"m" || t == u"s");
                        else
                            unseen_.insert(askFormulas[k]);
                    }
                    q.finish();
                }
                if (!ask.isEmpty())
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
            if (known->value(o.number))
                markMoney(columns[o.column]);
        } else if (PQfmod(r, o.column) == kMoneyTypmod) {
            // A table the lookup session cannot see (made in the connection's open transaction).
            markMoney(columns[o.column]);
        }
    }
    // The T-SQL type of an expression holds over what the result's description suggests.
    for (const auto &[at, formula] : std::as_const(typed)) {
        const auto known = formulas_.constFind(formula);
        if (known == formulas_.constEnd())
            continue;
        if (*known)
            markMoney(columns[at]);
        else
            columns[at].money = false;
    }
}

} // namespace tov::db
