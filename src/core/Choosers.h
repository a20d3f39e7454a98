#pragma once
// Codes ticked in a check list become a comma list (",A,B,"), and back.
#include "platform/db/DataSet.h"

#include <QString>

namespace tov::core {

QString SelectFromList(const QString &sql, const QString &current);
QString SelectCodesFromList(const QString &sql, const QString &current);
// The same check list over whole item texts (names that hold blanks, such as hotel names):
// the ticked items joined by "," with a final ","; current unchanged when cancelled.
QString SelectNamesFromList(const QString &sql, const QString &current);
QString SelectBranches(const QString &current);

// Master/detail routines of the data module.
bool DetailVar(tov::db::DataSet &detail);
void DeleteDetails(tov::db::DataSet &detail);
void DeleteDetailsSQL(tov::db::DataSet &detail, const QString &unused);

// The number-entry dialog ("Sayı Girişi"); 0 when cancelled or not a number.
double GirilenRakamiGetir();

} // namespace tov::core
