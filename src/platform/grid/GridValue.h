#pragma once
// Values as the grid filters, sorts, groups, sums and shows them. A column has one value type;
// the model hands raw values (Qt::EditRole) that may still come as text (dates from a text
// column of the embedded database), so every reading goes through these conversions.
// Texts compare case-insensitively with the Turkish letter rules and in Turkish alphabetical
// order, as the databases' collation does.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

namespace tov::grid {

// Auto: take the type from the model (header data or the first values).
enum class ValueType { Auto, Text, Integer, Float, Boolean, Date, DateTime, Time };

ValueType valueTypeOfMetaType(int metaTypeId);
// The type a value of unknown column type suggests (Text for anything unrecognised).
ValueType valueTypeOf(const QVariant &value);
bool isNumericType(ValueType type);

bool isNullValue(const QVariant &value);

// Raw values read as a type; nullopt when the value cannot be read so (or is null).
// Numbers from text are read with a '.' decimal point.
std::optional<double> toNumber(const QVariant &value);
std::optional<bool> toBoolean(const QVariant &value);
// QDate gives its midnight; texts "yyyy-MM-dd[ HH:mm[:ss]]", ISO with 'T', "dd.MM.yyyy[ HH:mm[:ss]]".
std::optional<QDateTime> toDateTime(const QVariant &value);
std::optional<QTime> toTime(const QVariant &value);

// Order of two raw values of a column: nulls first; -1, 0 or 1.
int compareValues(const QVariant &a, const QVariant &b, ValueType type);

// Text typed by a user (filter row, filter builder) as a value of the type: numbers in the
// locale's form or with '.', dates "dd.MM.yyyy" or "yyyy-MM-dd" (a DateTime column takes a
// bare date as a QDate, meaning the whole day), times "HH:mm[:ss]", Booleans 1/0, true/false,
// evet/hayır. nullopt when the text does not read as the type.
std::optional<QVariant> parseValue(const QString &text, ValueType type, const QLocale &locale);
// The reverse of parseValue, for showing a value in an editor or a filter text.
QString valueToText(const QVariant &value, ValueType type, const QLocale &locale);

// Number pictures as the layouts store them: '0' digit, '#' optional digit, '.' decimal point,
// ',' anywhere turns on thousands separators, "pos;neg;zero" sections, text in quotes and any
// other character copied ("Toplam: #,##0.00"). The locale gives the separators.
QString formatNumber(const QString &picture, double value, const QLocale &locale);

// A cell's text with the column's display format: a number picture for numbers, a date-time
// picture (dd.mm.yyyy hh:nn) for dates and times; without a format the locale's short form.
QString formatValue(const QVariant &value, ValueType type, const QString &displayFormat, const QLocale &locale);

} // namespace tov::grid
