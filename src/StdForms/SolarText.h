#pragma once
// Solar calendar fields of a date-time value and their formatting with a pattern, for showing
// stored dates as solar text. This counts days from the solar epoch on its own (it does not go
// through TPublicUtils), so for some days it gives a solar date one day apart from
// TPublicUtils::GregorianToSolar; both use the same leap-year rule.
//
// A date-time value here is the platform's day number: days since 1899-12-30 with the time of
// day as the fraction (before that day, the whole part counts back and the fraction forward).
#include <QDateTime>
#include <QString>

namespace tov::stdforms {

struct TSolarDateTimeRec {
    quint16 Year = 0, Month = 0, DayOfWeek = 0 /* 0 = Saturday ... 6 = Friday */, Day = 0;
    quint16 Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

struct TSolarFormatSettings {
    QChar DateSeparator, TimeSeparator;
    QString ShortDateFormat, LongDateFormat;
    QString TimeAMString, TimePMString;
    QString ShortTimeFormat, LongTimeFormat;
    QString ShortMonthNames[12], LongMonthNames[12];
    QString ShortDayNames[7], LongDayNames[7]; // Saturday first
};

// The solar settings: Persian month and day names, "yyyy/MM/dd" dates.
const TSolarFormatSettings &SolarFormatSettings();

bool IsSolarLeapYear(int year);
// The platform's day number of a local date-time.
double ToDayNumber(const QDateTime &value);
// Raises EConvertError "'%d.%d' is not a valid timestamp" for a day count below 1.
TSolarDateTimeRec DateTimeToSolar(double value);
TSolarDateTimeRec DateTimeToSolar(const QDateTime &value);
// An empty pattern stands for "c".
QString FormatSolarDateTime(const QString &pattern, const TSolarDateTimeRec &fields, const TSolarFormatSettings &settings);
QString FormatSolarDateTime(const QString &pattern, double value, const TSolarFormatSettings &settings);
// With the settings' short date format as the pattern.
QString FormatSolarDateTime(const TSolarDateTimeRec &fields, const TSolarFormatSettings &settings);
// "yyyy/MM/dd" of the value in the solar calendar, e.g. "1403/01/01".
QString SolarDateToText(double value);
QString SolarDateToText(const QDateTime &value);

} // namespace tov::stdforms
