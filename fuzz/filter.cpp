// The two filter languages: a dataset's filter text over fetched rows (refused by name or
// applied), and the grid's filter row, whose shown text must type back into its condition.
#include "FuzzInput.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/grid/FilterNode.h"

#include <QCoreApplication>
#include <memory>

using namespace tov::db;
using namespace tov::grid;

namespace {

struct Rows {
    Connection connection;
    DataSet set;
    Rows()
    {
        connection.open(QStringLiteral("Engine=SQLite;Data Source=:memory:"));
        connection.execNative(QStringLiteral("CREATE TABLE T (ID INTEGER, ADI VARCHAR(40) COLLATE TRNOCASE, TUTAR FLOAT, GELIS DATETIME, AKTIF BIT)"));
        connection.execNative(QStringLiteral("INSERT INTO T VALUES (1, 'Şükrü', 12.5, '2024-01-05 14:30:00', 1), (2, 'ısık', NULL, NULL, 0), "
                                       "(3, NULL, -3, '2024-02-29 00:00:00', NULL), (4, '%_''x', 0, '1900-01-01 00:00:00', 1)"));
        set.setConnection(&connection);
        set.setCommandText(QStringLiteral("SELECT * FROM T"));
        set.open();
        set.setFiltered(true);
    }
};

Rows &rows()
{
    static Rows r;
    return r;
}

void dataSetFilter(const QString &text)
{
    DataSet &set = rows().set;
    try {
        set.setFilterText(text);
        (void)set.recordCount();
    } catch (const DbError &) {
    } catch (const std::invalid_argument &) {
    }
    set.setFilterText({});
}

void filterRow(tov::fuzz::Input &in)
{
    static const ValueType types[] = {ValueType::Text, ValueType::Integer, ValueType::Float, ValueType::Boolean,
                                      ValueType::Date, ValueType::DateTime, ValueType::Time, ValueType::Auto};
    static const FilterRowMode modes[] = {FilterRowMode::Auto, FilterRowMode::StartsWith, FilterRowMode::Contains, FilterRowMode::Equals};
    static const QLocale locales[] = {QLocale(QLocale::Turkish, QLocale::Turkey), QLocale::c()};
    const ValueType type = types[in.pick(8)];
    const FilterRowMode mode = modes[in.pick(4)];
    const QLocale &locale = locales[in.pick(2)];
    const QString typed = in.rest();
    std::optional<FilterNode> node;
    try {
        node = filterRowCondition(QStringLiteral("F"), type, mode, typed, locale);
    } catch (const FilterError &) {
        return;
    }
    if (!node)
        return;
    const QString shown = filterRowText(*node, mode, locale);
    if (shown.isEmpty())
        return;
    std::optional<FilterNode> again;
    try {
        again = filterRowCondition(QStringLiteral("F"), type, mode, shown, locale);
    } catch (const FilterError &) {
        tov::fuzz::broken("shown text refused", typed + QStringLiteral(" shown as ") + shown);
    }
    if (!again || again->compare != node->compare || again->values.size() != node->values.size())
        tov::fuzz::broken("shown text types another condition", typed + QStringLiteral(" shown as ") + shown);
    // Shown texts are what a clerk reads: they also make SQL that the server accepts or a refusal.
    try {
        (void)filterToSql(*node);
    } catch (const FilterError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tov::fuzz::Input in(data, size);
    if (in.pick(2) == 0)
        dataSetFilter(in.rest());
    else
        filterRow(in);
    return 0;
}
