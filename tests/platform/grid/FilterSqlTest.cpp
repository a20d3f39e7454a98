// The grid filter as SQL: typed values, nested and negated groups, and the same rows on the
// client as on the database.
#include "platform/grid/FilterNode.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>

using namespace tov::grid;

namespace {

// With the type left at Auto, the literal is written according to the type of the value itself;
// the "type from value" case relies on this.
FilterNode cond(const char *field, FilterOp op, QVariantList values = {}, ValueType type = ValueType::Auto)
{
    return FilterNode::condition(QString::fromUtf8(field), op, std::move(values), type);
}
// Joins its children with And; `negated` puts the NOT around the whole group, not around the
// single children.
FilterNode all(std::vector<FilterNode> c, bool negated = false) { return FilterNode::group(GroupOp::And, std::move(c), negated); }
FilterNode any(std::vector<FilterNode> c, bool negated = false) { return FilterNode::group(GroupOp::Or, std::move(c), negated); }

// A filter and the exact SQL text expected for it, spaces and parentheses included.
struct SqlCase {
    const char *name;
    FilterNode filter;
    const char *sql;
};

} // namespace

TEST(FilterSql, TreesBecomeConditionsThatKeepTheirMeaning)
{
    const QDate jan5(2024, 1, 5);
    // A bare day on a date-time column becomes a half-open range, from that day up to but
    // excluding the next, so the last second and its fractions are covered. Hence "<= 05.01.2024"
    // turns into "< '2024-01-06'", and BETWEEN is not used for days because it would stop at
    // midnight of the last one. NOT binds tighter than AND, so a negated group inside a parent
    // needs only its own parentheses. Empty groups vanish, negated or not, and an empty root gives
    // an empty string, which callers must not put after WHERE.
    const SqlCase cases[] = {
        {"text is quoted", cond("ADI", FilterOp::Equal, {"Ali"}, ValueType::Text), "(ADI = 'Ali')"},
        {"inner quote doubled", cond("ADI", FilterOp::Equal, {"O'Brien"}, ValueType::Text), "(ADI = 'O''Brien')"},
        {"like pattern", cond("ADI", FilterOp::Like, {"al%"}, ValueType::Text), "(ADI LIKE 'al%')"},
        {"not like", cond("ADI", FilterOp::NotLike, {"%x%"}, ValueType::Text), "(ADI NOT LIKE '%x%')"},
        {"integer parsed from text", cond("GECE", FilterOp::Greater, {"3"}, ValueType::Integer), "(GECE > 3)"},
        {"decimal comma", cond("TUTAR", FilterOp::GreaterOrEqual, {"12,5"}, ValueType::Float), "(TUTAR >= 12.5)"},
        {"double value", cond("TUTAR", FilterOp::Less, {1234.5}, ValueType::Float), "(TUTAR < 1234.5)"},
        {"type from value", cond("GECE", FilterOp::Equal, {qlonglong(7)}), "(GECE = 7)"},
        {"Boolean true", cond("MASTER", FilterOp::Equal, {true}, ValueType::Boolean), "(MASTER <> 0)"},
        {"Boolean False text", cond("MASTER", FilterOp::Equal, {"False"}, ValueType::Boolean), "(MASTER = 0)"},
        {"Boolean not true", cond("MASTER", FilterOp::NotEqual, {true}, ValueType::Boolean), "(MASTER = 0)"},
        {"False inside a text untouched", cond("ADI", FilterOp::Equal, {"False Bay"}, ValueType::Text),
         "(ADI = 'False Bay')"},
        {"date", cond("CITARIHI", FilterOp::Equal, {jan5}, ValueType::Date), "(CITARIHI = '2024-01-05')"},
        {"bare date on a date-time is the whole day", cond("SAAT", FilterOp::Equal, {jan5}, ValueType::DateTime),
         "(SAAT >= '2024-01-05' AND SAAT < '2024-01-06')"},
        {"typed date text on a date-time", cond("SAAT", FilterOp::LessOrEqual, {"05.01.2024"}, ValueType::DateTime),
         "(SAAT < '2024-01-06')"},
        {"not on that day", cond("SAAT", FilterOp::NotEqual, {jan5}, ValueType::DateTime),
         "(SAAT < '2024-01-05' OR SAAT >= '2024-01-06')"},
        {"date-time with its time", cond("SAAT", FilterOp::Less, {QDateTime(jan5, QTime(14, 30))}, ValueType::DateTime),
         "(SAAT < '2024-01-05 14:30:00')"},
        {"between takes the whole last day",
         cond("SAAT", FilterOp::Between, {QDate(2024, 1, 1), QDate(2024, 1, 31)}, ValueType::DateTime),
         "(SAAT >= '2024-01-01' AND SAAT < '2024-02-01')"},
        {"between numbers", cond("GECE", FilterOp::Between, {1, 5}, ValueType::Integer), "(GECE BETWEEN 1 AND 5)"},
        {"not between", cond("GECE", FilterOp::NotBetween, {1, 5}, ValueType::Integer), "(GECE NOT BETWEEN 1 AND 5)"},
        {"in texts", cond("ODANO", FilterOp::In, {"101", "102"}, ValueType::Text), "(ODANO IN ('101', '102'))"},
        {"not in numbers", cond("GECE", FilterOp::NotIn, {1, 2}, ValueType::Integer), "(GECE NOT IN (1, 2))"},
        {"in days", cond("SAAT", FilterOp::In, {jan5, QDate(2024, 1, 7)}, ValueType::DateTime),
         "((SAAT >= '2024-01-05' AND SAAT < '2024-01-06') OR (SAAT >= '2024-01-07' AND SAAT < '2024-01-08'))"},
        {"is null", cond("KARTNO", FilterOp::IsNull), "(KARTNO IS NULL)"},
        {"is not null", cond("KARTNO", FilterOp::IsNotNull), "(KARTNO IS NOT NULL)"},
        {"equal to nothing", cond("KARTNO", FilterOp::Equal, {QVariant()}, ValueType::Text), "(KARTNO IS NULL)"},
        {"time", cond("CISAATI", FilterOp::Equal, {QTime(14, 30)}, ValueType::Time), "(CISAATI = '14:30:00')"},
        {"nested or in and",
         all({cond("ADI", FilterOp::Like, {"a%"}, ValueType::Text),
              any({cond("ODANO", FilterOp::Equal, {"101"}, ValueType::Text), cond("ODANO", FilterOp::Equal, {"102"}, ValueType::Text)})}),
         "(ADI LIKE 'a%') AND ((ODANO = '101') OR (ODANO = '102'))"},
        {"negated nested group",
         all({any({cond("GECE", FilterOp::Equal, {1}, ValueType::Integer), cond("GECE", FilterOp::Equal, {2}, ValueType::Integer)}, true),
              cond("KARTNO", FilterOp::IsNotNull)}),
         "NOT ((GECE = 1) OR (GECE = 2)) AND (KARTNO IS NOT NULL)"},
        {"negated root", all({cond("GECE", FilterOp::Greater, {1}, ValueType::Integer), cond("KARTNO", FilterOp::IsNull)}, true),
         "NOT ((GECE > 1) AND (KARTNO IS NULL))"},
        {"negated or root", any({cond("GECE", FilterOp::Less, {2}, ValueType::Integer), cond("GECE", FilterOp::Greater, {5}, ValueType::Integer)}, true),
         "NOT ((GECE < 2) OR (GECE > 5))"},
        {"deep nesting",
         any({all({cond("A", FilterOp::Equal, {1}, ValueType::Integer), any({cond("B", FilterOp::Equal, {2}, ValueType::Integer), cond("C", FilterOp::Equal, {3}, ValueType::Integer)}, true)}),
              cond("D", FilterOp::IsNull)}),
         "((A = 1) AND NOT ((B = 2) OR (C = 3))) OR (D IS NULL)"},
        {"one-child group needs no parentheses", all({any({cond("A", FilterOp::Equal, {1}, ValueType::Integer)}), cond("B", FilterOp::IsNull)}),
         "(A = 1) AND (B IS NULL)"},
        {"empty groups are no condition", all({any({}), all({}, true), cond("A", FilterOp::IsNull)}), "(A IS NULL)"},
        {"empty root", all({}), ""},
    };
    for (const SqlCase &c : cases)
        EXPECT_EQ(filterToSql(c.filter).toStdString(), c.sql) << c.name;
}

TEST(FilterSql, RefusesWhatItCannotWriteSafely)
{
    struct Bad {
        const char *name;
        FilterNode filter;
        // Defaults to true; only the field name case turns it off, because its fault lies in the
        // name and not in a value.
        bool valueFault = true; // the grid refuses it as soon as it is set, not only as SQL
    };
    // A value has to parse completely as the column's type: "1 OR 1=1" begins with a number but is
    // refused and never copied into the SQL. The number of values must suit the operator too: two
    // for Between, at least one for In.
    const Bad cases[] = {
        {"number that is not one", cond("GECE", FilterOp::Equal, {"1 OR 1=1"}, ValueType::Integer)},
        {"Boolean that is not one", cond("MASTER", FilterOp::Equal, {"yes please"}, ValueType::Boolean)},
        {"date that is not one", cond("SAAT", FilterOp::Equal, {"tomorrow"}, ValueType::DateTime)},
        {"name that is not a plain identifier", cond("ADI; DROP TABLE X", FilterOp::IsNull), false},
        {"between with one value", cond("GECE", FilterOp::Between, {1}, ValueType::Integer)},
        {"comparison without value", cond("GECE", FilterOp::Greater, {}, ValueType::Integer)},
        {"empty list", cond("GECE", FilterOp::In, {}, ValueType::Integer)},
        {"null inside a range", cond("GECE", FilterOp::Between, {1, QVariant()}, ValueType::Integer)},
        {"bad value deep in a tree", all({cond("A", FilterOp::IsNull), any({cond("GECE", FilterOp::Less, {"x"}, ValueType::Float)})})},
    };
    for (const Bad &c : cases) {
        EXPECT_THROW(filterToSql(c.filter), FilterError) << c.name;
        // The second check runs on the filter alone, without producing SQL, so a bad value is
        // caught before any query is built.
        if (c.valueFault) {
            EXPECT_THROW(validateFilter(c.filter), FilterError) << c.name;
        }
    }
}

TEST(FilterSql, TheEnginesQuotingIsUsedForEveryNameAndLiteral)
{
    // Replaces all three writers with easily recognised ones, so a name or literal that bypassed
    // them would show up in the result.
    SqlQuoting q;
    // With its own identifier writer a name may hold a space and Turkish letters, as "MİSAFİR ADI"
    // below does.
    q.identifier = [](const QString &f) { return u'[' + f + u']'; };
    q.text = [](const QString &s) { return "N'" + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; };
    // The type passed in describes the literal and not the column. The second bound below is a
    // bare day on a DateTime column, so it is moved on to 3 January and arrives as Date, giving
    // D{2024-01-03}; the first has a time and arrives as DateTime.
    q.dateTime = [](const QVariant &v, ValueType t) {
        return t == ValueType::Date ? "D{" + v.toDate().toString(Qt::ISODate) + "}"
                                    : "DT{" + v.toDateTime().toString(Qt::ISODate) + "}";
    };
    const FilterNode f = all({cond("MİSAFİR ADI", FilterOp::Like, {"Ş%"}, ValueType::Text),
                              cond("SAAT", FilterOp::Between, {QDateTime(QDate(2024, 1, 1), QTime(8, 0)), QDate(2024, 1, 2)}, ValueType::DateTime)});
    EXPECT_EQ(filterToSql(f, q).toStdString(),
              "([MİSAFİR ADI] LIKE N'Ş%') AND ([SAAT] >= DT{2024-01-01T08:00:00} AND [SAAT] < D{2024-01-03})");
}

// ---- the same rows on the client as on the database ----------------------------------------

namespace {

// A null QVariant in a field stands for SQL NULL on both sides of the comparison.
struct Row {
    int id;
    QVariant name, nights, amount, moment, master;
};

// The rows sit on the edges where the two sides could differ: midnight at the start of 5 January,
// 23:59 on it and midnight of the 6th, a NULL in each column apart from the id, a quote and an
// underscore inside names, zero and a negative amount. The names are lower case ASCII, because
// SQLite's LIKE ignores case only for ASCII letters and its = does not ignore it at all.
std::vector<Row> sampleRows()
{
    auto dt = [](int d, int h, int m) { return QVariant(QDateTime(QDate(2024, 1, d), QTime(h, m))); };
    return {
        {1, "ali", 1, 10.5, dt(5, 0, 0), true},
        {2, "alican", 3, 99.0, dt(5, 23, 59), false},
        {3, "veli", QVariant(), 0.0, dt(6, 0, 0), true},
        {4, QVariant(), 5, QVariant(), dt(4, 12, 0), QVariant()},
        {5, "o'brien", 2, 250.25, QVariant(), false},
        {6, "zeki", 7, -3.0, dt(31, 18, 0), true},
        {7, "al_x", 0, 1.0, dt(1, 0, 0), false},
    };
}

// Loads the rows into a fresh in-memory database and returns the ids that the condition keeps, so
// no state passes from one filter to the next.
std::set<int> sqliteIds(const std::vector<Row> &rows, const QString &where)
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE T (ID INTEGER, ADI TEXT, GECE INTEGER, TUTAR REAL, SAAT TEXT, MASTER INTEGER)", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
    for (const Row &r : rows) {
        // A statement that has been stepped must be reset before it can be bound again. Reset
        // keeps the old bindings, which is why the NULLs below are bound explicitly.
        sqlite3_reset(ins);
        sqlite3_bind_int(ins, 1, r.id);
        const QByteArray name = r.name.toString().toUtf8();
        // SAAT is a TEXT column, so dates compare as strings; this layout makes string order the
        // same as time order. Midnight is stored as '2024-01-05 00:00:00', which sorts after its
        // own prefix '2024-01-05' and so still meets >= '2024-01-05'.
        const QByteArray moment = r.moment.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        // The length -1 reads up to the terminating zero, and SQLITE_TRANSIENT makes SQLite take
        // its own copy of the bytes.
        r.name.isNull() ? sqlite3_bind_null(ins, 2) : sqlite3_bind_text(ins, 2, name.constData(), -1, SQLITE_TRANSIENT);
        r.nights.isNull() ? sqlite3_bind_null(ins, 3) : sqlite3_bind_int(ins, 3, r.nights.toInt());
        r.amount.isNull() ? sqlite3_bind_null(ins, 4) : sqlite3_bind_double(ins, 4, r.amount.toDouble());
        r.moment.isNull() ? sqlite3_bind_null(ins, 5) : sqlite3_bind_text(ins, 5, moment.constData(), -1, SQLITE_TRANSIENT);
        // Stored as 1 or 0, which fits the "<> 0" and "= 0" that Boolean conditions are written
        // as.
        r.master.isNull() ? sqlite3_bind_null(ins, 6) : sqlite3_bind_int(ins, 6, r.master.toBool() ? 1 : 0);
        sqlite3_step(ins);
    }
    sqlite3_finalize(ins);
    std::set<int> ids;
    // An empty filter has no SQL text, and WHERE with nothing after it would be a syntax error;
    // without the clause all rows are kept.
    const QByteArray sql = ("SELECT ID FROM T" + (where.isEmpty() ? QString() : " WHERE " + where)).toUtf8();
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sql.constData() << ": " << sqlite3_errmsg(db);
    // If preparing failed, `st` is null: the failure is already recorded above, the loop is
    // skipped and finalizing null does nothing.
    while (st && sqlite3_step(st) == SQLITE_ROW)
        ids.insert(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    // Comes after both statements are finalized, as sqlite3_close refuses to close a connection
    // that still has open ones.
    sqlite3_close(db);
    return ids;
}

// Filters the same rows in memory and returns the ids in the same form, so the two results can be
// compared directly.
std::set<int> clientIds(const std::vector<Row> &rows, const FilterNode &f)
{
    // The order must match the `values` array below: the position found here is the index the
    // matcher later asks for.
    const QStringList fields = {"ADI", "GECE", "TUTAR", "SAAT", "MASTER"};
    FilterMatcher m(f, [&](const QString &field) { return int(fields.indexOf(field)); });
    std::set<int> ids;
    for (const Row &r : rows) {
        const QVariant values[] = {r.name, r.nights, r.amount, r.moment, r.master};
        if (m.matches([&](int c) { return values[c]; }))
            ids.insert(r.id);
    }
    return ids;
}

} // namespace

TEST(FilterSql, ClientFilteringKeepsTheRowsTheDatabaseKeeps)
{
    const auto T = ValueType::Text, I = ValueType::Integer, F = ValueType::Float, D = ValueType::DateTime, B = ValueType::Boolean;
    const QDate jan5(2024, 1, 5);
    // NULL decides many of these. GECE <> 3 must drop row 3, whose GECE is NULL, and keep 1, 4, 5,
    // 6 and 7. In NOT (GECE < 2 OR TUTAR > 100), row 4 gives false OR unknown, which is unknown,
    // and negating that is still unknown, so it is dropped; only 2 and 6 remain. A matcher that
    // treated a comparison with null as plain false would keep row 4 here. The ranges include both
    // ends: 0 to "99,0" keeps the amounts 0.0 and 99.0.
    const FilterNode cases[] = {
        cond("ADI", FilterOp::Like, {"al%"}, T),
        cond("ADI", FilterOp::Like, {"al_%"}, T), // '_' is one character on both sides
        cond("ADI", FilterOp::NotLike, {"%li%"}, T),
        cond("ADI", FilterOp::Equal, {"o'brien"}, T),
        cond("GECE", FilterOp::Greater, {2}, I),
        cond("GECE", FilterOp::NotEqual, {3}, I),
        cond("TUTAR", FilterOp::Between, {0, "99,0"}, F),
        cond("SAAT", FilterOp::Equal, {jan5}, D),
        cond("SAAT", FilterOp::NotEqual, {jan5}, D),
        cond("SAAT", FilterOp::Between, {QDate(2024, 1, 1), jan5}, D),
        cond("SAAT", FilterOp::Greater, {jan5}, D),
        cond("SAAT", FilterOp::In, {jan5, QDate(2024, 1, 31)}, D),
        cond("MASTER", FilterOp::Equal, {true}, B),
        cond("MASTER", FilterOp::Equal, {"False"}, B),
        cond("GECE", FilterOp::In, {1, 2, 7}, I),
        cond("GECE", FilterOp::NotIn, {1, 2}, I),
        cond("ADI", FilterOp::IsNull),
        all({cond("GECE", FilterOp::Greater, {0}, I), any({cond("ADI", FilterOp::Like, {"a%"}, T), cond("MASTER", FilterOp::Equal, {true}, B)})}),
        all({any({cond("GECE", FilterOp::Equal, {1}, I), cond("GECE", FilterOp::Equal, {3}, I)}, true)}),
        any({cond("GECE", FilterOp::Less, {2}, I), cond("TUTAR", FilterOp::Greater, {100}, F)}, true),
        all({cond("ADI", FilterOp::Like, {"%"}, T), all({cond("MASTER", FilterOp::Equal, {false}, B)}, true)}, true),
    };
    const std::vector<Row> rows = sampleRows();
    for (const FilterNode &f : cases) {
        const QString sql = filterToSql(f);
        // Compares the sets of ids, so the order in which the database returns its rows does not
        // matter.
        EXPECT_EQ(clientIds(rows, f), sqliteIds(rows, sql)) << sql.toStdString();
    }
}
