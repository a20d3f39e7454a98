#pragma once
// The record history table LOG and the builders of comma-list conditions.
#include <QString>

namespace tov::db {
class DataSet;
}

namespace tov::core {

// One LOG row on the main connection; a failure is shown and the caller goes on.
void WriteLogRow(const QString &table, const QString &recordNo, const QString &operation, const QString &change);

// The INSERT that puts a deleted record of table back from its logged content (one
// "NAME: value" line per field): lines without a value, for a field the table (structure, an
// opened dataset of it) lacks, or for its identity are left out. Numbers take either decimal
// mark, booleans TRUE/FALSE, dates day-first with or without a time of day, times as they stand.
// Empty when no line gives a value. Throws std::invalid_argument for a date that does not read.
QString DeletedRecordInsert(const QString &table, const QString &content, tov::db::DataSet &structure);

// SQL condition on SUBEID for a comma list of branch codes (" 1=1 " when empty).
QString BranchCodeFilter(const QString &branchCodes);
// Rows whose comma-list column shares a code with the list, or that are not restricted.
QString CommaListLikeFilter(const QString &commaList, const QString &field);

} // namespace tov::core
