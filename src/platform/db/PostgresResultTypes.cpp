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

void markMoney(ColumnInfo &c)
{
    c.type = FieldType::Decimal;
    c.money = true;
    c.precision = 19;
    c.scale = 4;
}
} // namespace

PostgresResultTypes::PostgresResultTypes(QSqlDatabase &main, const QString &connectionName)
    : main_(main), name_(connectionName + QStringLiteral("#types"))
{
}

void PostgresResultTypes::describe(const QSqlResult *result, QVector<ColumnInfo> &columns)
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
    for (int i = 0; i < n; ++i) {
        if (PQftype(r, i) != kNumeric)
            continue;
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
    if (!ask.isEmpty() && !failed_) {
        QStringList oids;
        for (quint32 t : std::as_const(ask))
            oids << QString::number(t);
        bool answered = false;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(main_, name_);
            if (db.open()) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                ++lookups_;
                answered = q.exec(QStringLiteral("SELECT a.attrelid, a.attnum, t.typtype = 'd' AND t.typname IN ('tov_money', 'tov_smallmoney') "
                                                 "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                                                 "WHERE a.attrelid IN (%1) AND a.attnum > 0 AND NOT a.attisdropped")
                                      .arg(oids.join(u',')));
                if (answered) {
                    for (quint32 t : std::as_const(ask))
                        tables_.remove(t);
                    while (q.next())
                        tables_[q.value(0).toUInt()].insert(q.value(1).toInt(), q.value(2).toBool());
                }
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
}

} // namespace tov::db
