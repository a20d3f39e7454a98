/*
 * Turns a date and time into solar calendar text in three steps: a QDateTime becomes a fractional
 * day number, the day number is split into solar fields, and a formatter writes those fields by a
 * pattern. Callers may enter at any step, since the overloads feed each other. The separators,
 * names and default patterns come from one shared settings object unless the caller passes its
 * own. A day before the first solar day raises EConvertError during the split, so no text is
 * produced for it.
 */
#include "StdForms/SolarText.h"

#include "StdForms/SolarDates.h"

#include <cmath>

namespace tov::stdforms {

namespace {

constexpr qint64 msPerDay = 86400000;

TSolarFormatSettings makeSettings()
{
    TSolarFormatSettings s;
    s.DateSeparator = u'/';
    s.TimeSeparator = u':';
    s.ShortDateFormat = s.LongDateFormat = QStringLiteral("yyyy/MM/dd");
    s.TimeAMString = QStringLiteral("ق.ظ");
    s.TimePMString = QStringLiteral("ب.ظ");
    s.ShortTimeFormat = QStringLiteral("hh:mm AMPM");
    s.LongTimeFormat = QStringLiteral("hh:mm:ss AMPM");
    // These are narrow literals decoded with fromUtf8, so the compiler must keep them as UTF-8.
    // The order matters: the formatter indexes the names with month - 1.
    static const char *const months[12] = {"فروردين", "ارديبهشت", "خرداد", "تير", "مرداد", "شهريور",
                                           "مهر",     "آبان",     "آذر",   "دي",  "بهمن",  "اسفند"};
    for (int i = 0; i < 12; ++i) {
        s.LongMonthNames[i] = QString::fromUtf8(months[i]);
        s.ShortMonthNames[i] = s.LongMonthNames[i].left(3);
    }
    // Zero-width non-joiners stop the last letter of the first word from joining the next one. The
    // names whose first word ends in a letter that never joins forward go without them.
    const QString zwnj2 = QString(2, QChar(0x200C));
    const QString shanbe = QStringLiteral("شنبه");
    // Saturday comes first, matching DayOfWeek 0 from DateTimeToSolar.
    const QString days[7] = {shanbe,
                             QStringLiteral("يك") + zwnj2 + shanbe,
                             QStringLiteral("دوشنبه"),
                             QStringLiteral("سه") + zwnj2 + shanbe,
                             QStringLiteral("چهارشنبه"),
                             QStringLiteral("پنج") + zwnj2 + shanbe,
                             QStringLiteral("جمعه")};
    for (int i = 0; i < 7; ++i) {
        s.LongDayNames[i] = days[i];
        s.ShortDayNames[i] = days[i].left(1);
    }
    return s;
}

// The width is a minimum: a longer number is written whole, not cut.
QString padded(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Reads a pattern left to right into one output; hour positions are remembered so that a
// later AM/PM token can turn the hour into its 12-hour form in place.
class Formatter {
public:
    Formatter(const TSolarDateTimeRec &f, const TSolarFormatSettings &s) : f_(f), s_(s) {}

    // Level is the nesting depth of patterns that expand to other patterns. Expansion happens at
    // levels 0 and 1 only, so settings whose formats refer to themselves still end.
    void append(const QString &pattern, int level)
    {
        const qsizetype n = pattern.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = pattern.at(i);
            // Quoted text is copied without its quotes and never read as tokens. If the closing
            // quote is missing, the rest of the pattern is taken as literal.
            if (c == u'\'' || c == u'"') {
                qsizetype end = pattern.indexOf(c, i + 1);
                if (end < 0)
                    end = n;
                out += pattern.mid(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            const QChar u = c.toUpper();
            if (u == u'A') {
                i += amPm(pattern, i);
                continue;
            }
            if (c == u'/') {
                out += s_.DateSeparator;
                ++i;
                continue;
            }
            if (c == u':') {
                out += s_.TimeSeparator;
                ++i;
                continue;
            }
            if (!QStringLiteral("YMDHNSZTC").contains(u) || u.unicode() > 'Z') {
                out += c;
                ++i;
                continue;
            }
            // A run of the same letter in either case is one token, and its length selects the
            // form. Upper and lower case m therefore mean the same; only the position tells month
            // from minute.
            int count = 0;
            while (i < n && pattern.at(i).toUpper() == u) {
                ++count;
                ++i;
            }
            token(u.toLatin1(), count, level);
        }
    }

    QString out;

private:
    void token(char t, int count, int level)
    {
        // The flag lasts for exactly one token. Separators and literals do not pass through here,
        // so in "hh:mm" the m still follows the hour and gives minutes, while in "hh:nn:mm" it
        // gives the month.
        const bool afterHour = afterHour_;
        afterHour_ = false;
        switch (t) {
        case 'Y':
            out += count <= 2 ? padded(f_.Year % 100, 2) : padded(f_.Year, 4);
            break;
        case 'M':
            if (afterHour)
                out += count == 1 ? QString::number(f_.Minute) : padded(f_.Minute, 2);
            else if (count <= 2)
                out += count == 1 ? QString::number(f_.Month) : padded(f_.Month, 2);
            else if (f_.Month >= 1 && f_.Month <= 12)
                out += count == 3 ? s_.ShortMonthNames[f_.Month - 1] : s_.LongMonthNames[f_.Month - 1];
            break;
        case 'D':
            if (count <= 2)
                out += count == 1 ? QString::number(f_.Day) : padded(f_.Day, 2);
            else if (count <= 4 && f_.DayOfWeek < 7)
                out += count == 3 ? s_.ShortDayNames[f_.DayOfWeek] : s_.LongDayNames[f_.DayOfWeek];
            else if (count >= 5 && level < 2)
                append(count == 5 ? s_.ShortDateFormat : s_.LongDateFormat, level + 1);
            break;
        case 'H':
            // The hour is first written in 24-hour form, with its place in the output kept for
            // amPm. With several hour tokens only the latest one can be rewritten.
            hourPos_ = out.size();
            hourTwoDigits_ = count >= 2;
            out += hourTwoDigits_ ? padded(f_.Hour, 2) : QString::number(f_.Hour);
            hourLength_ = out.size() - hourPos_;
            afterHour_ = true;
            break;
        case 'N':
            out += count == 1 ? QString::number(f_.Minute) : padded(f_.Minute, 2);
            break;
        case 'S':
            out += count == 1 ? QString::number(f_.Second) : padded(f_.Second, 2);
            break;
        case 'Z':
            out += count <= 2 ? QString::number(f_.MilliSecond) : padded(f_.MilliSecond, 3);
            break;
        case 'T':
            if (level < 2)
                append(count == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat, level + 1);
            break;
        case 'C':
            if (level < 2) {
                append(s_.ShortDateFormat, level + 1);
                // Midnight counts as a date without a time, so the time part is left out.
                // Milliseconds are not looked at here.
                if (f_.Hour != 0 || f_.Minute != 0 || f_.Second != 0) {
                    out += u' ';
                    append(s_.LongTimeFormat, level + 1);
                }
            }
            break;
        default:
            break;
        }
    }

    // One of the AM/PM forms at position i; the number of pattern characters used.
    qsizetype amPm(const QString &pattern, qsizetype i)
    {
        const bool am = f_.Hour < 12;
        // Matching ignores case, but the slash forms copy their letters from the pattern, so
        // "AM/PM" and "am/pm" print as typed. An A that starts none of the forms is copied as a
        // plain character.
        auto at = [&](const char *form) { return pattern.mid(i, qsizetype(qstrlen(form))).compare(QLatin1String(form), Qt::CaseInsensitive) == 0; };
        qsizetype used = 0;
        if (at("am/pm")) {
            out += am ? pattern.mid(i, 2) : pattern.mid(i + 3, 2);
            used = 5;
        } else if (at("a/p")) {
            out += am ? pattern.mid(i, 1) : pattern.mid(i + 2, 1);
            used = 3;
        } else if (at("ampm")) {
            out += am ? s_.TimeAMString : s_.TimePMString;
            used = 4;
        } else {
            out += pattern.at(i);
            return 1;
        }
        // Hour 14 under "h:mm ampm" was written as "14" and now becomes "2"; hour 0 becomes 12.
        // The stored length must follow the new text, or a second marker would overwrite the wrong
        // characters. An hour placed after the marker stays in 24-hour form.
        if (hourPos_ >= 0) {
            const int h = f_.Hour % 12 == 0 ? 12 : f_.Hour % 12;
            const QString twelve = hourTwoDigits_ ? padded(h, 2) : QString::number(h);
            out.replace(hourPos_, hourLength_, twelve);
            hourLength_ = twelve.size();
        }
        return used;
    }

    const TSolarDateTimeRec &f_;
    const TSolarFormatSettings &s_;
    qsizetype hourPos_ = -1, hourLength_ = 0;
    bool hourTwoDigits_ = false;
    bool afterHour_ = false;
};

} // namespace

// Built on the first call and kept until the program ends, so the reference may be held.
const TSolarFormatSettings &SolarFormatSettings()
{
    static const TSolarFormatSettings settings = makeSettings();
    return settings;
}

bool IsSolarLeapYear(int year)
{
    // 1178 is 31 * 38, the year offset multiplied out. Year 1399 leaves 3 and is leap; 1400 leaves
    // 34 and is not. C++ remainders keep the sign, so year -39 gives -31, which must become 97
    // before the comparison.
    const long long r = (31LL * year + 1178) % 128;
    return (r < 0 ? r + 128 : r) < 31;
}

double ToDayNumber(const QDateTime &value)
{
    // Day 0 is 30 December 1899. An invalid date also yields 0 here, because daysTo returns 0 for
    // it.
    const qint64 days = QDate(1899, 12, 30).daysTo(value.date());
    const double time = double(value.time().msecsSinceStartOfDay()) / double(msPerDay);
    // Before day 0 the time is subtracted, so the fraction's size is always the time of day: 06:00
    // on 29 December 1899 is -1.25. DateTimeToSolar relies on this when it truncates and drops the
    // sign.
    return days >= 0 ? double(days) + time : double(days) - time;
}

TSolarDateTimeRec DateTimeToSolar(double value)
{
    const double whole = std::trunc(value);
    // Shifts the count so that 1 is the first day of solar year 1. The lowest whole day accepted
    // is therefore -466698.
    const qint64 d = qint64(whole) + 466699;
    qint64 t = qint64(std::fabs(std::nearbyint((value - whole) * double(msPerDay))));
    while (t > msPerDay - 1)
        t -= msPerDay;
    if (d < 1)
        throw EConvertError(QStringLiteral("'%1.%2' is not a valid timestamp").arg(d).arg(t).toStdString());
    TSolarDateTimeRec r;
    int year = 1;
    qint64 rest = d;
    // Takes off whole years until at most 365 days remain. With 366 left, a common year leaves 1,
    // the first day of the next year, while a leap year leaves 0.
    while (rest >= 366) {
        rest -= 365 + (IsSolarLeapYear(year) ? 1 : 0);
        ++year;
    }
    // Zero is left only by the last day of a leap year, when the loop has already stepped one year
    // too far.
    if (rest == 0) {
        --year;
        r.Month = 12;
        r.Day = IsSolarLeapYear(year) ? 30 : 29;
    } else {
        // The first six months have 31 days, 186 together, and the later ones 30. Day 200 gives r0
        // = 199, then 13 / 30 + 7 = month 7 and 13 + 1 = day 14. At r0 = 186 both branches would
        // give day 1 of month 7.
        const qint64 r0 = rest - 1;
        if (r0 > 186) {
            r.Month = quint16((r0 - 186) / 30 + 7);
            r.Day = quint16((r0 - 186) % 30 + 1);
        } else {
            r.Month = quint16(r0 / 31 + 1);
            r.Day = quint16(r0 % 31 + 1);
        }
    }
    r.Year = quint16(year);
    // 0 is Saturday: day number 0 gives d = 466699, and 466704 divides evenly by 7.
    r.DayOfWeek = quint16((d + 5) % 7);
    r.Hour = quint16(t / 3600000);
    r.Minute = quint16(t % 3600000 / 60000);
    r.Second = quint16(t % 60000 / 1000);
    r.MilliSecond = quint16(t % 1000);
    return r;
}

TSolarDateTimeRec DateTimeToSolar(const QDateTime &value) { return DateTimeToSolar(ToDayNumber(value)); }

// An empty pattern acts as "c": the short date, then the long time unless it is midnight. Each
// call needs a new Formatter, because output and hour position carry over between appends.
QString FormatSolarDateTime(const QString &pattern, const TSolarDateTimeRec &fields, const TSolarFormatSettings &settings)
{
    Formatter f(fields, settings);
    f.append(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
    return f.out;
}

QString FormatSolarDateTime(const QString &pattern, double value, const TSolarFormatSettings &settings)
{
    return FormatSolarDateTime(pattern, DateTimeToSolar(value), settings);
}

QString FormatSolarDateTime(const TSolarDateTimeRec &fields, const TSolarFormatSettings &settings)
{
    return FormatSolarDateTime(settings.ShortDateFormat, fields, settings);
}

QString SolarDateToText(double value) { return FormatSolarDateTime(SolarFormatSettings().ShortDateFormat, value, SolarFormatSettings()); }

QString SolarDateToText(const QDateTime &value) { return SolarDateToText(ToDayNumber(value)); }

} // namespace tov::stdforms
