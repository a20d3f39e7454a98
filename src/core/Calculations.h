#pragma once
// Balances, exchange rates and period dates for lists and reports.
#include "platform/db/DataSet.h"

#include <QDate>
#include <QString>

namespace tov::core {

// Sums over every row of a dataset (opened when closed, closed again; the position is kept).
// B minus A; A may be empty. 0 / empty while detail rows are being deleted.
double BakiyeHesapla(tov::db::DataSet &t, const QString &b, const QString &a);
double BorcHesapla(tov::db::DataSet &t, const QString &borc, const QString &alacak);
QString BorcHesapla2(tov::db::DataSet &t, const QString &b, const QString &a);
QString BABHesapla(tov::db::DataSet &t, const QString &b, const QString &a);

// Sums over a table. tableName, the field names and whereStr are the caller's SQL texts.
double SQLBakiyeHesapla(const QString &tableName, const QString &borcField, const QString &alacakField, const QString &whereStr);
QString SQLBakiyeHesaplaBA(const QString &tableName, const QString &borcField, const QString &alacakField, const QString &whereStr);
QString SignedBalanceText(int decimals, double value);

// The rate of a currency on a date from DOVIZISL (1 when there is none).
double ExchangeRate(const QString &currency, const QString &rateKind, const QDate &date);

QDate FirstOfMonth(const QDate &d);
QDate LastOfMonth(const QDate &d);
QDate FirstOfYear(const QDate &d);
QDate LastOfYear(const QDate &d);

// Money and number texts in the session's format.
QString CurrencyText(double value);
QString NumberText(double value, int decimals);

} // namespace tov::core
