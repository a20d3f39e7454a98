#pragma once
// The statements of the report preview: the report SQL after its macros, and the data query of
// the preview's dataset grid around it.
#include <QString>

namespace tov::reporttool {

// The report macros: "BUGUN" (today) after "=", ">", "<", "<=", ">=", "(" or before ")", and in double quotes,
// becomes the latest business date of PTARIH; the word with a blank between it and the operator
// stays as it is.
QString ReplaceBugunMacro(const QString &sql);

// The dataset grid's query: the final SQL with the grid's filter condition and order.
QString PreviewDataSql(const QString &finalSql, const QString &gridFilter, const QString &gridOrder);

} // namespace tov::reporttool
