#pragma once
// Rights per user or group and form caption: table USERD holds nine Boolean columns per row,
// read into a process-wide cache as a string of digits ("1" list, "2" insert, "3" edit,
// "4" delete, "5" select, "6" copy, "7" print, "8" report, "9" detail). A form without a row
// gets the defaults of the user's authority level. The caption is always the form's own
// (Turkish) caption; the menu rights of a form are those of its caption + " MENU".
#include <QString>

namespace tov::core {

// Level defaults: above 0 "1"; above 1 adds "256789"; above 2 adds "3"; above 3 adds "4".
QString DefaultFormRights(int level);
// Menu rights without a row: all nine for a level above 0, else none.
QString DefaultMenuRights(int level);

// Reads the rights of the form and of its menu into the cache (replacing what was there).
// A failed query is reported (ReportError) and grants nothing; nothing is cached then, so the
// next check asks the database again.
void LoadFormRights(const QString &owner, const QString &caption);
// The digits of owner's rights on caption, loaded on a miss. A caption ending in " Menu" (any
// letter case) names the menu rights of the form before it.
QString FormRights(const QString &owner, const QString &caption);
bool HasFormRight(const QString &owner, const QString &caption, QChar digit);
bool HasListRight(const QString &owner, const QString &caption);
bool HasEditRight(const QString &owner, const QString &caption);
bool HasSelectRight(const QString &owner, const QString &caption);

// Empties the cache (ClearRightsCache of the parameter routines calls it); false when there
// was no cache yet.
bool ClearFormRightsCache();

} // namespace tov::core
