#pragma once
// Field names of a report's result as they are written into the conditions around its SQL.
#include <QString>

namespace tov::reporttool {

// A plain name (letters, digits, '_', not starting with a digit) as it is; any other name in
// T-SQL brackets with inner ']' doubled, so a result column such as "Oda No" still names itself.
QString SqlFieldName(const QString &fieldName);

} // namespace tov::reporttool
