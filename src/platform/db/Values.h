#pragma once
// Values as a dataset reads and orders them: date texts in the forms the engines and users
// write them, and the order of two values (numbers as numbers, dates as dates, anything else as
// Turkish text), used by the client-side filter, the sort and locate.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tov::db::detail {

// YYYY-MM-DD[( |T)HH:MM[:SS[.fff]]], the stored form of the embedded database; false when the
// text is not of that form.
bool parseIsoParts(const char16_t *s, int n, QDate *date, QTime *time);
bool parseIsoParts(const unsigned char *s, int n, QDate *date, QTime *time);
QDateTime parseDateTimeText(const QString &text);
QTime parseTimeText(const QString &text);

bool isNumber(const QVariant &v);
bool isTemporal(const QVariant &v);
bool toNumber(const QVariant &v, double *out);
QDateTime toMoment(const QVariant &v);

// Orders two non-null values: numbers as numbers, dates as dates, everything else as text
// (Turkish, case-insensitive unless caseSensitive).
int compareValues(const QVariant &a, const QVariant &b, bool caseSensitive = false);
bool sameValue(const QVariant &a, const QVariant &b);
inline bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }
} // namespace tov::db::detail
