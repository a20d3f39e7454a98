#pragma once
// The conditions of the standard list form as SQL: the grid's filter tree, the date bar's
// range, the tab strip's value and the initial and chosen periods of the date bar. Every value
// reaches the text through the literal routines of the connected engine.
#include "platform/db/DataSet.h"
#include "platform/grid/FilterNode.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace tov::stdforms {

struct DateRange {
    QDate from, to;
};

// The range an initial range number gives (1 today, 2 this month, 3 this year, 4 today to the
// month's end; any other number the program's default range).
DateRange InitialDateRange(int rangeNo, const QDate &today);
// The periods of the date bar: "Bugün", "Bu Hafta", "Bu Ay", "Geçen Ay", "Bu Yıl". An unknown
// name gives an invalid range.
DateRange PeriodDateRange(const QString &period, const QDate &today);
// The rows of the field from the start of `from` up to, not including, the day after `to`, so a
// date-time column keeps the whole last day.
QString DateRangeCondition(const QString &field, const QDate &from, const QDate &to);
// The condition of a tab caption ("&3 2016:: açıklama", "&2 Ankara", "&0 HEPSI") on the field;
// empty for the all-rows tab. A caption with "::" names a number (written unquoted when it is
// one); "TARIH" reads the caption as a date. Throws std::runtime_error for a field name that is
// not a plain identifier or a TARIH caption that is not a date.
QString TabCondition(const QString &field, const QString &caption);
// The grid's filter as a condition of the connected engine (filterToSql with the engine's
// literals); empty for an empty filter. Throws tov::grid::FilterError. With the list's dataset,
// a condition on a lookup field becomes its key IN (SELECT lookup key FROM lookup table WHERE
// the condition on the result field) (LookupKeyIn); a blank test on it tests the key. A field
// its column list takes from a table of a join, or renames, is named as the list takes it.
QString GridFilterSql(const tov::grid::FilterNode &root, tov::db::DataSet *fields = nullptr);
// A condition on a lookup field's result as a condition on the list: "KEY IN (SELECT LOOKUPKEY
// FROM lookup table WHERE condition)"; for a lookup bound by several keys "EXISTS (SELECT 1 FROM
// (SELECT LOOKUPKEY1 AS LK_K1, ... FROM lookup table WHERE condition) LK WHERE LK.LK_K1 = KEY1
// AND ...)". The list's keys are named by their field names, or as listColumns (upper-case
// field name to the column the list's statement takes) gives them, so the list may read a
// table, a derived table or a join. Throws tov::grid::FilterError for a name that is no plain
// identifier or key lists of different lengths. A lookup whose dataset reads another database
// than listConnection (the report rights' user groups live beside the hotel's data, the rights
// in the setup database) cannot be a subquery of the list's statement: its matching keys are
// read from its own database and the condition names them as values ("KEY IN ('A', 'B')",
// "1 = 0" when none match).
QString LookupKeyIn(const tov::db::FieldDef &lookup, const QString &condition, const QHash<QString, QString> &listColumns = {},
                    const tov::db::Connection *listConnection = nullptr);
// The value a lookup field of the list shows, as an ORDER BY item of the list's statement: a
// subquery of the lookup table for the row's keys (named as the list takes them, see
// LookupKeyIn), or, for a lookup on another database than the list's, the
// position of the row's keys among the lookup's rows in the order of their shown values
// ("CASE WHEN KEY = 'B' THEN 0 WHEN KEY = 'A' THEN 1 END"; keys the lookup does not have come
// last). Empty when it cannot be written (a name that is no plain identifier, key lists of
// different lengths, a lookup of more than 2000 rows on another database).
QString LookupOrderBy(const tov::db::FieldDef &lookup, tov::db::DataSet *list);
// The parts joined with " AND ", empty ones left out.
QString JoinConditions(const QStringList &parts);
// The referencing table named by a foreign-key refusal's message, when the engine names it.
QString ReferencingTable(const QString &message);

} // namespace tov::stdforms
