#pragma once
// Date arithmetic of the solar (Persian) and the Gregorian calendar for the calendar controls:
// conversion between the two, validity, stepping, and date texts of the form year/month/day
// (year unpadded, month and day with two digits, "/" between). Which calendar a text is in is
// always given beside it as a TDateKind. Year 0 stands for no date.
//
// The solar leap-year rule is the program's own: a year is leap when (31 * (year + 38)) mod 128
// is below 31. Dates convert through one day count from the first solar year, the count the
// solar text of stored dates (SolarText.h) uses, so the two directions are exact inverses and
// agree with the shown text of every stored day.
#include <QColor>
#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace tov::stdforms {

enum TDateKind { dkSolar = 0, dkGregorian = 1 };

// The conversion error of text that is not a number or a date.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPublicUtils {
public:
    TPublicUtils() = delete;

    // ---- calendar core ----
    static bool IsLeapYear(TDateKind kind, int year);
    // 0 for year 0 or a month outside 1-12.
    static int DaysOfMonth(TDateKind kind, int year, int month);
    // The common year's length of the month (the leap day not counted), 0 outside 1-12.
    static int TableDaysOfMonth(TDateKind kind, int month);
    static bool IsDateValid(TDateKind kind, int year, int month, int day);
    // Day of the year, 0 for an invalid date.
    static int DaysToDate(TDateKind kind, int year, int month, int day);
    static bool DateOfDay(TDateKind kind, int dayOfYear, int year, int &month, int &day);
    // In place; false and the numbers unchanged for an invalid date of the source calendar.
    static bool GregorianToSolar(int &year, int &month, int &day);
    static bool SolarToGregorian(int &year, int &month, int &day);

    // ---- text reading and writing ----
    // Solar parts that are not numbers raise EConvertError; the Gregorian reading never raises.
    static void SeparateYMD(const QString &date, TDateKind kind, int &year, int &month, int &day);
    // As SeparateYMD, then all three 0 when the text is blank or any part is 0.
    static void ResetYMD(const QString &date, TDateKind kind, int &year, int &month, int &day);
    // Only for a trimmed text of exactly 10 characters; the outputs are left alone otherwise.
    static void SeparateParts(const QString &date, TDateKind kind, QString &year, QString &month, QString &day);
    static QString ConcatenateDate(int year, int month, int day, TDateKind kind);
    static QString IntGetRawDate(const QString &date);
    static QString IntGetDateWithDiv(const QString &date, const QString &divider);
    // Whether the character at the 1-based index is ch.
    static bool CheckPrevChar(const QString &text, int index, QChar ch);
    static int CountsSeparator(const QString &text);
    // Blank and "0" pass; otherwise 1-12. Text that is not a number raises EConvertError.
    static bool MonthValidityCheck(const QString &month);
    static QString MiladiDate(const QDateTime &value);
    static QString MiladiDate(const QDate &value);
    // The station's short date format, in which typed Gregorian dates are read first.
    static QString MiladiFormat();
    static QString FillDate(TDateKind kind);
    static QString FullDigitConvert(const QString &text);
    static QString ConvertToPersianAlpha(quint64 number);

    // ---- conversion of texts ----
    // Empty when the Gregorian text is not a valid date.
    static QString GregorianToSolar(const QString &date);
    static QString GregorianToSolar(const QDateTime &value);
    static QString GregorianToSolar(const QDate &value);
    // Invalid input is written back unchanged (through ConcatenateDate).
    static QString SolarToGregorian(const QString &date);
    static QString ConvertDate(const QString &date, TDateKind kind);
    static int ConvertYear(const QString &date, TDateKind kind);
    static int ConvertMonth(const QString &date, TDateKind kind);

    // ---- stepping and setting ----
    static QString IncYear(const QString &date, TDateKind kind, int years);
    static QString DecYear(const QString &date, TDateKind kind, int years);
    static QString IncMonth(const QString &date, TDateKind kind, int months);
    static QString DecMonth(const QString &date, TDateKind kind, int months);
    static QString IncDay(const QString &date, TDateKind kind, int days);
    static QString DecDay(const QString &date, TDateKind kind, int days);
    static QString GotoYear(const QString &date, int year, TDateKind kind);
    static QString GotoMonth(const QString &date, int month, TDateKind kind);
    static QString GotoDay(const QString &date, int day, TDateKind kind);

    // ---- questions about a date (an invalid date raises EConvertError) ----
    // Gregorian: Sunday 1 ... Saturday 7; solar: Friday 1 ... Thursday 7.
    static int IntDayOfWeek(const QString &date, TDateKind kind);
    static int IntGetWeekRemainDays(const QString &date, TDateKind kind);
    static int IntGetMonthRemainDay(const QString &date, TDateKind kind);
    static int IntGetYearRemainDays(const QString &date, TDateKind kind);
    static int GetWeekOfTheYear(const QString &date, TDateKind kind);
    static int DaysBetween(const QString &date1, const QString &date2, TDateKind kind);

    // The Gregorian day of a date text of either kind; an invalid date raises EConvertError.
    static QDate ToGregorianDate(const QString &date, TDateKind kind);

    // Pushes two colours apart until their luminances (0-240) differ by at least 80.
    static void ChangeColor(QColor &colour1, QColor &colour2);
};

// Colours on the 0-240 hue/luminance/saturation scale of the Windows colour utilities.
void ColorRGBToHLS(const QColor &colour, int &hue, int &luminance, int &saturation);
QColor ColorHLSToRGB(int hue, int luminance, int saturation);

// The platform's conversion error texts.
QString NotAnIntegerText(const QString &text);
// The number in a text as the platform reads it (blanks around it allowed); raises EConvertError.
int StrToInt(const QString &text);

} // namespace tov::stdforms
