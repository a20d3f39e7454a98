#pragma once
// The record history table LOG and the builders of comma-list conditions.
#include <QString>

namespace tov::core {

// One LOG row on the main connection; a failure is shown and the caller goes on.
void WriteLogRow(const QString &table, const QString &recordNo, const QString &operation, const QString &change);

// SQL condition on SUBEID for a comma list of branch codes (" 1=1 " when empty).
QString BranchCodeFilter(const QString &branchCodes);
// Rows whose comma-list column shares a code with the list, or that are not restricted.
QString CommaListLikeFilter(const QString &commaList, const QString &field);

} // namespace tov::core
