/*
 * Date arithmetic on texts for the solar and the Gregorian calendar, plus a colour helper. Most
 * text operations follow one path: SeparateYMD reads the text into three numbers, the numbers are
 * changed, and ConcatenateDate writes them as yyyy/mm/dd. The two calendars meet in a plain day
 * count, so a conversion goes from date to day number to date. Solar texts with non-numeric parts
 * throw EConvertError, while unreadable Gregorian parts become zero, so callers must expect both.
 * At the end ChangeColor drives two colours apart by way of hue, luminance and saturation.
 */
#include "StdForms/SolarDates.h"

#include "platform/ui/Clock.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace tov::stdforms {

namespace {

// Per kind (solar, Gregorian): the month that gets the leap day, the common year's month
// lengths and the days before month m (m = 1..13; entry 13 is the common year's length).
constexpr int leapMonth[2] = {12, 2};
// Indexed by TDateKind, so the solar row must stay first as long as dkSolar is 0 and dkGregorian
// is 1; leapMonth and daysBefore rely on the same order.
constexpr int monthLength[2][12] = {{31, 31, 31, 31, 31, 31, 30, 30, 30, 30, 30, 29},
                                    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
// Running sums of monthLength; a change in one table must be made in the other. Entry 0 is
// padding, so a month number indexes the row directly.
constexpr int daysBefore[2][14] = {{0, 0, 31, 62, 93, 124, 155, 186, 216, 246, 276, 306, 336, 365},
                                   {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365}};

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

TDateKind other(TDateKind kind) { return kind == dkSolar ? dkGregorian : dkSolar; }

// Converts the numbers into the other calendar in place; false (numbers unchanged) when invalid.
bool convert(TDateKind from, int &y, int &m, int &d)
{
    return from == dkSolar ? TPublicUtils::SolarToGregorian(y, m, d) : TPublicUtils::GregorianToSolar(y, m, d);
}

// The numbers of a date text, month and day lowered to the month's common-year length.
QString lowered(int y, int m, int d, TDateKind kind)
{
    // The year is not looked at, so 2024/01/31 plus one month becomes 2024/02/28 although 2024 is
    // a leap year.
    const int len = TPublicUtils::TableDaysOfMonth(kind, m);
    return TPublicUtils::ConcatenateDate(y, m, d > len ? len : d, kind);
}

QString notADate(const QString &text) { return QStringLiteral("'%1' is not a valid date").arg(text); }

// Reads a whole text as a number; false when it is not one.
bool readInt(const QString &text, int &value)
{
    // Overflowing numbers also count as unreadable. A failed read sets value to 0, so callers that
    // want to keep an earlier value read into a separate variable.
    bool ok = false;
    const QString t = text.trimmed();
    // The platform reads a leading sign but no blanks inside and no trailing letters.
    value = t.toInt(&ok, 10);
    return ok && !t.isEmpty();
}

} // namespace

QString NotAnIntegerText(const QString &text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }

// Blanks around the number are accepted, but an empty text throws. The message quotes the text as
// it was passed, untrimmed.
int StrToInt(const QString &text)
{
    int value = 0;
    if (!readInt(text, value))
        throw EConvertError(NotAnIntegerText(text).toStdString());
    return value;
}

// ---- calendar core ----

bool TPublicUtils::IsLeapYear(TDateKind kind, int year)
{
    if (kind == dkSolar) {
        // Each year moves the remainder on by 31 modulo 128, and a year is leap when it lands
        // below 31, which happens 31 times in 128 years. Year 1399 gives 31 * 1437 % 128 = 3 and
        // is leap; 1400 gives 34 and is not. The product is 64-bit so that large years do not
        // overflow, and a negative remainder is lifted by 128 first.
        const long long r = (31LL * (year + 38)) % 128;
        return (r < 0 ? r + 128 : r) < 31;
    }
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The length without the leap day, or 0 for a month outside 1..12, which makes range checks
// against it fail instead of reading past the table.
int TPublicUtils::TableDaysOfMonth(TDateKind kind, int month)
{
    return month >= 1 && month <= 12 ? monthLength[kind][month - 1] : 0;
}

// The true length for that year. Month 0 or 13 yields 0, so IsDateValid and ConcatenateDate can
// call this with unchecked numbers.
int TPublicUtils::DaysOfMonth(TDateKind kind, int year, int month)
{
    if (year == 0 || month < 1 || month > 12)
        return 0;
    return monthLength[kind][month - 1] + (month == leapMonth[kind] && IsLeapYear(kind, year) ? 1 : 0);
}

bool TPublicUtils::IsDateValid(TDateKind kind, int year, int month, int day)
{
    return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= DaysOfMonth(kind, year, month);
}

// Ordinal day within the year, starting at 1; 0 marks an invalid date. Gregorian 1 March 2024 is
// 59 + 1 + 1 = 61. In the solar calendar the leap day is the last day of the year, so no month
// comes after it and the correction is never added.
int TPublicUtils::DaysToDate(TDateKind kind, int year, int month, int day)
{
    if (!IsDateValid(kind, year, month, day))
        return 0;
    return daysBefore[kind][month] + day + (month > leapMonth[kind] && IsLeapYear(kind, year) ? 1 : 0);
}

// Reverse of DaysToDate. Returns false for a day number outside the year; month and day are
// overwritten even then.
bool TPublicUtils::DateOfDay(TDateKind kind, int dayOfYear, int year, int &month, int &day)
{
    month = 0;
    day = 0;
    int extra = 0;
    const bool leap = IsLeapYear(kind, year);
    // Entry i is the last day of month i - 1, so the first entry that reaches dayOfYear identifies
    // the month. The leap day counts in that limit from the leap month on.
    for (int i = 2; i <= 13; ++i) {
        if (i > leapMonth[kind] && leap)
            extra = 1;
        if (dayOfYear <= daysBefore[kind][i] + extra) {
            month = i - 1;
            // The limit of the leap month includes the leap day, but the days before that month do
            // not. Day 60 of 2024 passes the limit 59 + 1, gives month 2, and must be 60 - 31 =
            // 29; keeping extra would make it 28.
            if (month <= leapMonth[kind])
                extra = 0;
            day = dayOfYear - daysBefore[kind][month] - extra;
            break;
        }
    }
    return IsDateValid(kind, year, month, day);
}

namespace {

// Days are counted from the first day of solar year 1 (day 1), as DateTimeToSolar counts them;
// the platform's day 0 (1899-12-30) is day 466699.
constexpr qint64 dayZero = 466699;
const QDate platformDayZero(1899, 12, 30);

// Leap years among the solar years 1 .. year - 1: every 128 years hold 31 of them.
qint64 solarLeapsBefore(int year)
{
    const int n = year - 1;
    if (n <= 0)
        return 0;
    // Whole 128-year cycles are counted by formula and only the rest, at most 127 years, is tested
    // one by one. For year 1399 this is 31 * 10 = 310 for the years up to 1280, plus 28 found in
    // 1281..1398, so 338.
    qint64 count = 31LL * (n / 128);
    for (int y = n / 128 * 128 + 1; y <= n; ++y)
        if (TPublicUtils::IsLeapYear(dkSolar, y))
            ++count;
    return count;
}

// Day number of the first day of a solar year. Year 1399 starts at 365 * 1398 + 338 + 1 = 510609,
// which lies 43910 days after the platform's day 0: 20 March 2020.
qint64 solarYearStart(int year) { return 365LL * (year - 1) + solarLeapsBefore(year) + 1; }

} // namespace

// Converts in place through the day count. The arguments are written only at the end, so they keep
// their values whenever false is returned.
bool TPublicUtils::GregorianToSolar(int &year, int &month, int &day)
{
    if (!IsDateValid(dkGregorian, year, month, day))
        return false;
    const qint64 n = platformDayZero.daysTo(QDate(year, month, day)) + dayZero;
    if (n < 1)
        return false; // before the first solar year
    // Only an estimate from the mean year length of 365 + 31/128 days; the two loops below settle
    // the exact year. For 20 March 2020 (n = 510609) it yields 1398, and the second loop moves on
    // to 1399, whose first day is exactly n. 64-bit arithmetic keeps the product from overflowing.
    int y = int((n - 1) * 128 / (128 * 365 + 31)) + 1;
    while (y > 1 && solarYearStart(y) > n)
        --y;
    while (solarYearStart(y + 1) <= n)
        ++y;
    int m = 0, d = 0;
    if (!DateOfDay(dkSolar, int(n - solarYearStart(y) + 1), y, m, d))
        return false;
    year = y;
    month = m;
    day = d;
    return true;
}

bool TPublicUtils::SolarToGregorian(int &year, int &month, int &day)
{
    if (!IsDateValid(dkSolar, year, month, day))
        return false;
    // Both the year's start and DaysToDate count from 1, hence the - 1; subtracting dayZero then
    // gives an offset from the platform's day 0.
    const QDate g = platformDayZero.addDays(solarYearStart(year) + DaysToDate(dkSolar, year, month, day) - 1 - dayZero);
    if (!g.isValid() || g.year() < 1)
        return false;
    year = g.year();
    month = g.month();
    day = g.day();
    return true;
}

// ---- text reading and writing ----

void TPublicUtils::SeparateYMD(const QString &date, TDateKind kind, int &year, int &month, int &day)
{
    // Zero means that a part is missing or was refused. When the solar branch throws, the parts
    // already read stay set.
    year = month = day = 0;
    const QString t = date.trimmed();
    if (t.isEmpty())
        return;
    if (kind == dkGregorian) {
        // The dotted form is tried first, because the fixed positions below would misread it.
        const QDate d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
        if (d.isValid()) {
            year = d.year();
            month = d.month();
            day = d.day();
            return;
        }
        // Fixed positions of yyyy/mm/dd; a part that is not a number ends the reading.
        int v = 0;
        if (!readInt(t.mid(0, 4), v))
            return;
        // Parts read before a failure are kept: in 2024/1/05 the two characters at the month's
        // place are "1/", so the result is year 2024 with month and day 0.
        year = v;
        if (!readInt(t.mid(5, 2), v))
            return;
        month = v;
        if (!readInt(t.mid(8, 2), v))
            return;
        day = v;
        return;
    }
    // The solar text is split at its slashes, so one-digit months and days are accepted here. All
    // three parts must be numbers: a text with fewer than two slashes leaves an empty part, and
    // StrToInt throws on it.
    const qsizetype first = t.indexOf(u'/');
    const qsizetype second = first < 0 ? -1 : t.indexOf(u'/', first + 1);
    const QString yearText = first < 0 ? t : t.left(first);
    const QString monthText = first < 0 ? QString() : second < 0 ? t.mid(first + 1) : t.mid(first + 1, second - first - 1);
    const QString dayText = second < 0 ? QString() : t.mid(second + 1);
    year = StrToInt(yearText);
    // A year below 1000, a month above 12 or a day above 31 is refused by turning it into 0, not
    // by an error. The day is not compared with the month's real length.
    if (year < 1000)
        year = 0;
    month = StrToInt(monthText);
    if (month > 12)
        month = 0;
    day = StrToInt(dayText);
    if (day >= 32)
        day = 0;
}

// All or nothing: one missing part clears all three, where SeparateYMD would hand back a partial
// date. Errors from solar texts still pass through.
void TPublicUtils::ResetYMD(const QString &date, TDateKind kind, int &year, int &month, int &day)
{
    SeparateYMD(date, kind, year, month, day);
    if (date.trimmed().isEmpty() || year == 0 || month == 0 || day == 0)
        year = month = day = 0;
}

void TPublicUtils::SeparateParts(const QString &date, TDateKind kind, QString &year, QString &month, QString &day)
{
    // A text that is not exactly ten characters long after trimming leaves the three results as
    // the caller set them.
    const QString t = date.trimmed();
    if (t.size() != 10)
        return;
    if (kind == dkGregorian) {
        QDate d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
        if (!d.isValid())
            throw EConvertError(notADate(t).toStdString());
        year = QString::number(d.year());
        month = two(d.month());
        day = two(d.day());
        return;
    }
    // Solar parts are handed out as text without any check that they are numbers, unlike in
    // SeparateYMD.
    const qsizetype first = t.indexOf(u'/');
    const qsizetype second = first < 0 ? -1 : t.indexOf(u'/', first + 1);
    year = first < 0 ? t : t.left(first);
    month = first < 0 ? QString() : second < 0 ? t.mid(first + 1) : t.mid(first + 1, second - first - 1);
    day = second < 0 ? QString() : t.mid(second + 1);
}

// Writes the text form that the other methods read back. A Gregorian day is lowered to the month's
// length in that year, so IncYear turns 2024/02/29 into 2025/02/28; a solar day is written as
// given.
QString TPublicUtils::ConcatenateDate(int year, int month, int day, TDateKind kind)
{
    if (kind == dkGregorian) {
        const int len = DaysOfMonth(dkGregorian, year, month);
        if (day > len)
            day = len;
    }
    return QString::number(year) + u'/' + two(month) + u'/' + two(day);
}

QString TPublicUtils::IntGetRawDate(const QString &date)
{
    if (date.trimmed().isEmpty())
        return {};
    QString t = date;
    // Removes at most three slashes, so 1399/01/05 becomes 13990105. Blanks around the date stay.
    for (int i = 0; i < 3; ++i) {
        const qsizetype at = t.indexOf(u'/');
        if (at < 0)
            break;
        t.remove(at, 1);
    }
    return t;
}

QString TPublicUtils::IntGetDateWithDiv(const QString &date, const QString &divider)
{
    if (date.trimmed().isEmpty())
        return {};
    QString t = date;
    return t.replace(u'/', divider);
}

bool TPublicUtils::CheckPrevChar(const QString &text, int index, QChar ch)
{
    // index is a position between characters, as a caret has it: 0 has nothing before it, and the
    // text's size is allowed because the last character precedes it.
    return index >= 1 && index <= text.size() && text.at(index - 1) == ch;
}

int TPublicUtils::CountsSeparator(const QString &text) { return int(text.count(u'/')); }

bool TPublicUtils::MonthValidityCheck(const QString &month)
{
    // Empty and a lone 0 pass, since that is how a month such as 05 looks while it is being typed.
    // Other texts must be a number, otherwise StrToInt throws.
    if (month.isEmpty() || month == u"0")
        return true;
    const int m = StrToInt(month);
    return m >= 1 && m <= 12;
}

QString TPublicUtils::MiladiDate(const QDate &value) { return ConcatenateDate(value.year(), value.month(), value.day(), dkGregorian); }

QString TPublicUtils::MiladiDate(const QDateTime &value) { return MiladiDate(value.date()); }

QString TPublicUtils::MiladiFormat() { return QStringLiteral("dd.MM.yyyy"); }

QString TPublicUtils::FillDate(TDateKind kind)
{
    const QDate today = tov::ui::today();
    return kind == dkGregorian ? MiladiDate(today) : GregorianToSolar(today);
}

QString TPublicUtils::FullDigitConvert(const QString &text) { return text.trimmed() + u' '; }

QString TPublicUtils::ConvertToPersianAlpha(quint64 number)
{
    static const char *const units[] = {"", "يك ", "دو ", "سه ", "چهار ", "پنج ", "شش ", "هفت ", "هشت ", "نه "};
    static const char *const tens[] = {"", "", "بيست ", "سي ", "چهل ", "پنجاه ", "شصت ", "هفتاد ", "هشتاد ", "نود "};
    static const char *const teens[] = {"ده ", "يازده ", "دوازده ", "سيزده ", "چهارده ",
                                        "پانزده ", "شانزده ", "هفده ", "هجده ", "نوزده "};
    static const char *const hundreds[] = {"", "صد ", "دويست ", "سيصد ", "چهارصد ", "پانصد ", "ششصد ", "هفتصد ", "هشتصد ", "نهصد "};
    static const char *const groups[] = {"", "هزار ", "ميليون ", "ميليارد "};
    if (number == 0)
        return QStringLiteral("صفر");
    const QString digits = QString::number(number);
    const QString andWord = QStringLiteral(" و ");
    // The digit at a distance from the right, -1 for a missing one left of the number.
    auto digitAt = [&digits](qsizetype fromRight) {
        const qsizetype i = digits.size() - 1 - fromRight;
        return i >= 0 ? digits.at(i).digitValue() : -1;
    };
    // Built from the last digit to the first by prepending, three digits to a group. joined tells
    // that a number word already stands at the front, so the next word to its left needs the
    // joining word between them.
    QString result;
    bool joined = false;
    for (qsizetype k = 0; k < digits.size(); ++k) {
        const int position = int(k % 3) + 1;
        const int group = int(k / 3);
        const int digit = digitAt(k);
        if (position == 1) {
            const int tensDigit = digitAt(k + 1), hundredsDigit = digitAt(k + 2);
            // A group of three zeros gets no name: in 1000005 the thousands are skipped, and
            // joined stays set from the 5 until the millions need it.
            if (digit != 0 || tensDigit != 0 || hundredsDigit != 0) {
                if (joined)
                    result.prepend(andWord);
                if (group >= 1 && group <= 3) {
                    result.prepend(QString::fromUtf8(groups[group]));
                    // The group name follows its own digits without a joining word, so the flag is
                    // cleared before those digits are added.
                    joined = false;
                }
            }
            // With a tens digit of 1 the unit has no word of its own. The next step picks one word
            // for both digits, so 12 uses teens[2]. A missing digit is -1 and takes the ordinary
            // path.
            if (tensDigit != 1) {
                if (joined && digit != 0)
                    result.prepend(andWord);
                if (digit >= 1) {
                    result.prepend(QString::fromUtf8(units[digit]));
                    joined = true;
                }
            }
        } else if (position == 2) {
            if (digit == 1) {
                if (joined)
                    result.prepend(andWord);
                result.prepend(QString::fromUtf8(teens[digitAt(k - 1)]));
                joined = true;
            } else {
                if (joined && digit != 0)
                    result.prepend(andWord);
                if (digit >= 2) {
                    result.prepend(QString::fromUtf8(tens[digit]));
                    joined = true;
                }
            }
        } else {
            if (joined && digit != 0)
                result.prepend(andWord);
            if (digit >= 1) {
                result.prepend(QString::fromUtf8(hundreds[digit]));
                joined = true;
            }
        }
    }
    return result.trimmed();
}

// ---- conversion of texts ----

QString TPublicUtils::GregorianToSolar(const QString &date)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, dkGregorian, y, m, d);
    // A text that is not a real Gregorian date gives an empty result, so a blank edit stays blank.
    if (!QDate::isValid(y, m, d) || y < 1 || y > 9999)
        return {};
    GregorianToSolar(y, m, d);
    return ConcatenateDate(y, m, d, dkSolar);
}

QString TPublicUtils::GregorianToSolar(const QDate &value)
{
    int y = value.year(), m = value.month(), d = value.day();
    GregorianToSolar(y, m, d);
    return ConcatenateDate(y, m, d, dkSolar);
}

QString TPublicUtils::GregorianToSolar(const QDateTime &value) { return GregorianToSolar(value.date()); }

QString TPublicUtils::SolarToGregorian(const QString &date)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, dkSolar, y, m, d);
    SolarToGregorian(y, m, d);
    return ConcatenateDate(y, m, d, dkGregorian);
}

QString TPublicUtils::ConvertDate(const QString &date, TDateKind kind)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    convert(kind, y, m, d);
    return ConcatenateDate(y, m, d, other(kind));
}

int TPublicUtils::ConvertYear(const QString &date, TDateKind kind)
{
    int y = 0, m = 0, d = 0;
    // Converts to text and reads the year back from it: solar 1399/01/01 becomes 2020/03/20,
    // giving 2020. ConvertMonth works the same way.
    SeparateYMD(ConvertDate(date, kind), other(kind), y, m, d);
    return y;
}

int TPublicUtils::ConvertMonth(const QString &date, TDateKind kind)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(ConvertDate(date, kind), other(kind), y, m, d);
    return m;
}

// ---- stepping and setting ----

QString TPublicUtils::IncYear(const QString &date, TDateKind kind, int years)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    return ConcatenateDate(y + years, m, d, kind);
}

QString TPublicUtils::DecYear(const QString &date, TDateKind kind, int years) { return IncYear(date, kind, -years); }

QString TPublicUtils::IncMonth(const QString &date, TDateKind kind, int months)
{
    // A negative count goes to DecMonth with its sign turned, and DecMonth does likewise, so the
    // code below sees only counts from 0 up and one carry is enough.
    if (months < 0)
        return DecMonth(date, kind, -months);
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    // Whole years are split off first, so the month passes 12 at most once. Solar 1399/11/10 plus
    // 14 months: year 1400, month 13, then 1401/01/10.
    y += months / 12;
    m += months % 12;
    if (m > 12) {
        ++y;
        m -= 12;
    }
    // The target month may be shorter: solar 1399/06/31 plus one month becomes 1399/07/30.
    return lowered(y, m, d, kind);
}

QString TPublicUtils::DecMonth(const QString &date, TDateKind kind, int months)
{
    if (months < 0)
        return IncMonth(date, kind, -months);
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    y -= months / 12;
    m -= months % 12;
    if (m < 1) {
        --y;
        m += 12;
    }
    return lowered(y, m, d, kind);
}

QString TPublicUtils::IncDay(const QString &date, TDateKind kind, int days)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    int gy = y, gm = m, gd = d;
    // Day steps are done by QDate, so a solar date takes the way through the Gregorian calendar
    // and back: 1399/12/30 plus one day becomes 1400/01/01. A date that cannot be converted or
    // moved is written back with the numbers that were read.
    if (kind == dkSolar && !SolarToGregorian(gy, gm, gd))
        return ConcatenateDate(y, m, d, kind);
    const QDate moved = QDate(gy, gm, gd).addDays(days);
    if (!moved.isValid())
        return ConcatenateDate(y, m, d, kind);
    gy = moved.year();
    gm = moved.month();
    gd = moved.day();
    if (kind == dkSolar)
        GregorianToSolar(gy, gm, gd);
    return ConcatenateDate(gy, gm, gd, kind);
}

QString TPublicUtils::DecDay(const QString &date, TDateKind kind, int days) { return IncDay(date, kind, -days); }

QString TPublicUtils::GotoYear(const QString &date, int year, TDateKind kind)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    return ConcatenateDate(year, m, d, kind);
}

QString TPublicUtils::GotoMonth(const QString &date, int month, TDateKind kind)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    // A month outside 1..12 is ignored and the text's own month stays.
    return ConcatenateDate(y, month >= 1 && month <= 12 ? month : m, d, kind);
}

QString TPublicUtils::GotoDay(const QString &date, int day, TDateKind kind)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    // The limit comes from the common-year table for the month in the text; a day beyond it leaves
    // the old day in place.
    return ConcatenateDate(y, m, day >= 1 && day <= TableDaysOfMonth(kind, m) ? day : d, kind);
}

// ---- questions about a date ----

QDate TPublicUtils::ToGregorianDate(const QString &date, TDateKind kind)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    if (kind == dkSolar && !SolarToGregorian(y, m, d))
        throw EConvertError(notADate(date).toStdString());
    const QDate g(y, m, d);
    if (!g.isValid())
        throw EConvertError(notADate(date).toStdString());
    return g;
}

int TPublicUtils::IntDayOfWeek(const QString &date, TDateKind kind)
{
    // Qt numbers Monday 1 ... Sunday 7; the platform Sunday 1 ... Saturday 7.
    const int weekday = ToGregorianDate(date, kind).dayOfWeek() % 7 + 1;
    return kind == dkGregorian ? weekday : (weekday + 1) % 7 + 1;
}

int TPublicUtils::IntGetWeekRemainDays(const QString &date, TDateKind kind)
{
    if (kind == dkGregorian)
        return 7 - (ToGregorianDate(date, kind).dayOfWeek() % 7 + 1);
    return 7 - IntDayOfWeek(date, kind);
}

int TPublicUtils::IntGetMonthRemainDay(const QString &date, TDateKind kind)
{
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    return TableDaysOfMonth(kind, m) - d;
}

int TPublicUtils::IntGetYearRemainDays(const QString &date, TDateKind kind)
{
    if (kind == dkGregorian) {
        const QDate g = ToGregorianDate(date, kind);
        return (QDate::isLeapYear(g.year()) ? 366 : 365) - g.dayOfYear();
    }
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    // The rest of the current month plus the full months after it: solar 1400/11/20 gives 30 - 20
    // = 10, plus 29 for month 12, so 39.
    int remain = TableDaysOfMonth(kind, m) - d;
    for (int later = m + 1; later <= 12; ++later)
        remain += TableDaysOfMonth(kind, later);
    return remain;
}

int TPublicUtils::GetWeekOfTheYear(const QString &date, TDateKind kind)
{
    // Qt's ISO week number: the first days of January can belong to the last week of the year
    // before.
    if (kind == dkGregorian)
        return ToGregorianDate(date, kind).weekNumber();
    int y = 0, m = 0, d = 0;
    SeparateYMD(date, kind, y, m, d);
    const int dayOfYear = (m >= 1 && m <= 12 ? daysBefore[dkSolar][m] : 0) + d;
    // Solar weeks are blocks of seven days from the first day of the year, whatever weekday that
    // is: day 7 is in week 1, day 8 in week 2.
    return (dayOfYear + 6) / 7;
}

int TPublicUtils::DaysBetween(const QString &date1, const QString &date2, TDateKind kind)
{
    // The order of the dates does not matter, as the distance is made positive. A text that is not
    // a date throws.
    return int(std::llabs(ToGregorianDate(date1, kind).daysTo(ToGregorianDate(date2, kind))));
}

// ---- colours ----

namespace {
// Hue, luminance and saturation all run from 0 to 240, so a sixth of the colour circle is 40 and a
// third is 80.
constexpr int hlsMax = 240, rgbMax = 255;

int hueToRgb(int n1, int n2, int hue)
{
    // Callers shift the hue by a third for red and blue, so it can leave the circle by less than
    // one turn: 200 + 80 = 280 wraps to 40.
    if (hue < 0)
        hue += hlsMax;
    if (hue > hlsMax)
        hue -= hlsMax;
    // One colour channel around the circle: it climbs from n1 to n2 over the first sixth, holds n2
    // to the half, falls back by two thirds and stays at n1. Adding hlsMax / 12, half the divisor,
    // rounds to nearest.
    if (hue < hlsMax / 6)
        return n1 + (((n2 - n1) * hue + hlsMax / 12) / (hlsMax / 6));
    if (hue < hlsMax / 2)
        return n2;
    if (hue < hlsMax * 2 / 3)
        return n1 + (((n2 - n1) * (hlsMax * 2 / 3 - hue) + hlsMax / 12) / (hlsMax / 6));
    return n1;
}
} // namespace

void ColorRGBToHLS(const QColor &colour, int &hue, int &luminance, int &saturation)
{
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
    luminance = ((cMax + cMin) * hlsMax + rgbMax) / (2 * rgbMax);
    // Greys must leave here, since span would be 0 and is divided by below. Their hue is only a
    // filler: with saturation 0, ColorHLSToRGB ignores it.
    if (cMax == cMin) {
        saturation = 0;
        hue = hlsMax * 2 / 3;
        return;
    }
    if (luminance <= hlsMax / 2)
        saturation = ((cMax - cMin) * hlsMax + (cMax + cMin) / 2) / (cMax + cMin);
    else
        saturation = ((cMax - cMin) * hlsMax + (2 * rgbMax - cMax - cMin) / 2) / (2 * rgbMax - cMax - cMin);
    const int span = cMax - cMin;
    const int rDelta = ((cMax - r) * (hlsMax / 6) + span / 2) / span;
    const int gDelta = ((cMax - g) * (hlsMax / 6) + span / 2) / span;
    const int bDelta = ((cMax - b) * (hlsMax / 6) + span / 2) / span;
    // The strongest channel selects the third of the circle, centred on 0 for red, 80 for green
    // and 160 for blue; the other two shift the hue within it. Pure red has gDelta = bDelta = 40,
    // so its hue is 0.
    if (r == cMax)
        hue = bDelta - gDelta;
    else if (g == cMax)
        hue = hlsMax / 3 + rDelta - bDelta;
    else
        hue = 2 * hlsMax / 3 + gDelta - rDelta;
    if (hue < 0)
        hue += hlsMax;
    if (hue > hlsMax)
        hue -= hlsMax;
}

QColor ColorHLSToRGB(int hue, int luminance, int saturation)
{
    auto clamp = [](int v) { return std::clamp(v, 0, rgbMax); };
    if (saturation == 0) {
        const int v = clamp(luminance * rgbMax / hlsMax);
        return QColor(v, v, v);
    }
    // magic2 is the strongest channel's level and magic1 the weakest's, placed evenly around the
    // luminance. For pure red (0, 120, 240) they are 240 and 0, which brings back 255, 0, 0.
    const int magic2 = luminance <= hlsMax / 2 ? (luminance * (hlsMax + saturation) + hlsMax / 2) / hlsMax
                                               : luminance + saturation - (luminance * saturation + hlsMax / 2) / hlsMax;
    const int magic1 = 2 * luminance - magic2;
    return QColor(clamp((hueToRgb(magic1, magic2, hue + hlsMax / 3) * rgbMax + hlsMax / 2) / hlsMax),
                  clamp((hueToRgb(magic1, magic2, hue) * rgbMax + hlsMax / 2) / hlsMax),
                  clamp((hueToRgb(magic1, magic2, hue - hlsMax / 3) * rgbMax + hlsMax / 2) / hlsMax));
}

void TPublicUtils::ChangeColor(QColor &colour1, QColor &colour2)
{
    int h1 = 0, l1 = 0, s1 = 0, h2 = 0, l2 = 0, s2 = 0;
    ColorRGBToHLS(colour1, h1, l1, s1);
    ColorRGBToHLS(colour2, h2, l2, s2);
    // Widens the luminance gap to at least 80 of 240, one step a turn, first by raising the
    // brighter colour and, once that is at 240, by lowering the darker. From 200 and 190 it ends
    // at 240 and 160. With equal luminance colour1 counts as the brighter.
    while (std::abs(l1 - l2) < 80) {
        int &brighter = l1 >= l2 ? l1 : l2;
        int &darker = l1 >= l2 ? l2 : l1;
        if (brighter < hlsMax)
            ++brighter;
        else
            --darker;
    }
    // Both colours are rebuilt even if the gap was wide enough, so integer rounding can shift a
    // channel slightly, and any transparency is lost.
    colour1 = ColorHLSToRGB(h1, l1, s1);
    colour2 = ColorHLSToRGB(h2, l2, s2);
}

} // namespace tov::stdforms
