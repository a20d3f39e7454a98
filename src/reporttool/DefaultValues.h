#pragma once
// Default values of a report's filter rows: an expression of the report language per column
// (the grid design's DefaultValue1/DefaultValue2), evaluated when the row's field is chosen.
// Dates are day numbers as the report language counts them (day 0 is 30.12.1899, the fraction
// the time of day), so "Date - 30" is thirty days ago and "IncMonth(Date, -1)" a month ago.
// Names: Date, Now, Time; functions: IncDay, IncMonth, IncYear, EncodeDate, StartOfTheMonth,
// EndOfTheMonth, StartOfTheYear, EndOfTheYear, YearOf, MonthOf, DayOf, StrToDate, besides the
// language's own (IIF, Copy, FormatFloat ...).
#include <QDateTime>
#include <QVariant>

namespace tov::reporttool {

// The expression's value; throws tov::report::ReportError with the error's text.
QVariant EvaluateDefaultValue(const QString &expression);

// A day number of the report language and back.
double DayNumber(const QDateTime &moment);
QDateTime MomentOfDayNumber(double days);

} // namespace tov::reporttool
