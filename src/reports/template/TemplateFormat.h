#pragma once
// The value formatting every text template shares: numbers in one configured locale, field
// texts, fitting a value into a placeholder's width, and printer codes written as decimal
// character codes ("<027015>").
#include <QDate>
#include <QString>
#include <QVariant>

namespace tov::reports {

// How numbers and dates print. The default is the Turkish one of the hotels: "1.234,56",
// "dd.MM.yyyy", "hh:mm:ss".
struct TemplateLocale {
    QChar decimalSeparator = u',';
    QChar groupSeparator = u'.';
    QString dateFormat = QStringLiteral("dd.MM.yyyy");
    QString timeFormat = QStringLiteral("hh:mm:ss");
};

// What a dataset field is, as far as a template cares.
enum class FieldKind { Text, Integer, BigInt, Float, Currency, Date, DateTime, Time, Boolean, Other };

// Thousands separators, the given decimals, rounded half away from zero; never "-0".
QString formatNumber(double value, int decimals, const TemplateLocale &locale = {});

// The field's own text: dates in the locale's short form (a date-time with a time of day adds
// it), booleans as "True"/"False", numbers as plain digits with the locale's decimal separator.
// Null is empty.
QString fieldText(FieldKind kind, const QVariant &value, const TemplateLocale &locale = {});

// "HH:MM" of a date-time, or the five characters around the first ':' of a text ("12:34" of
// "12:34:56"); the text itself when neither reads.
QString hourMinuteText(FieldKind kind, const QVariant &value, const TemplateLocale &locale = {});

enum class Alignment { Left, Right, Centre };

// Cut to the first `width` characters, then padded with blanks by the alignment; centring puts
// the odd blank on the left.
QString fitToWidth(const QString &value, int width, Alignment alignment);
// The same, appended to a line; gives where the value's characters start.
qsizetype appendFitted(QString &line, QStringView value, int width, Alignment alignment);

// Expands every "<...>" of a line: the code is replaced by as many blanks, and the characters
// whose three-digit decimal codes stand inside (blanks ignored, a shorter last group allowed)
// are put in front of them. A group that is not a number ends that code: what was decoded is
// kept and `badCode` is set.
QString expandPrinterCodes(const QString &line, bool *badCode = nullptr);

// The characters of a printer code setting such as "027015" (groups of three decimal digits);
// nothing for a text that does not read.
QString printerCodeChars(const QString &code);

} // namespace tov::reports
