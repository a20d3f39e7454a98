/*
 * Reads dates, times and numbers out of variants and texts, and compares two values by the kind
 * they share. compareValues tries numbers, then moments, then raw bytes, and falls back to Turkish
 * text, using toNumber and toMoment to bring mixed types to a common form. sameValue is a separate
 * and stricter test that does not go through compareValues. The text parsers try the fixed ISO
 * form first and the slower format strings after it.
 */
#include "platform/db/Values.h"
#include "platform/text/TurkishCase.h"

#include <QLocale>

namespace tov::db::detail {

namespace {

inline int digits(const char16_t *s, int n, bool *ok)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < u'0' || c > u'9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c - u'0');
    }
    return v;
}

// One body serves UTF-16 text and raw bytes; it works from the length n and needs no terminating
// zero. Accepted lengths are 10 (date), 16 (to the minute), 19 (to the second), and more when a
// '.' follows the seconds. The outputs may already hold the date when a bad time part makes it
// return false, so use them only on true.
template <typename Ch>
bool isoParts(const Ch *s, int n, QDate *date, QTime *time)
{
    // Clears ok on a non-digit and never sets it again, so several fields can be read before a
    // single check.
    auto num = [&](int at, int len, bool *ok) {
        int v = 0;
        for (int i = at; i < at + len; ++i) {
            const auto c = s[i];
            if (c < '0' || c > '9') {
                *ok = false;
                return 0;
            }
            v = v * 10 + int(c - '0');
        }
        return v;
    };
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return false;
    bool ok = true;
    const int y = num(0, 4, &ok), m = num(5, 2, &ok), d = num(8, 2, &ok);
    if (!ok || !QDate::isValid(y, m, d))
        return false;
    *date = QDate(y, m, d);
    *time = QTime(0, 0);
    if (n == 10)
        return true;
    if (n < 16 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':')
        return false;
    const int hh = num(11, 2, &ok), mi = num(14, 2, &ok);
    int ss = 0;
    if (n >= 19) {
        if (s[16] != ':')
            return false;
        ss = num(17, 2, &ok);
        // A fraction of a second is dropped, as the connection's own reading does.
        if (n > 19 && s[19] != '.')
            return false;
    } else if (n != 16) {
        return false;
    }
    if (!ok || !QTime::isValid(hh, mi, ss))
        return false;
    *time = QTime(hh, mi, ss);
    return true;
}

} // namespace

bool parseIsoParts(const char16_t *s, int n, QDate *date, QTime *time) { return isoParts(s, n, date, time); }
bool parseIsoParts(const unsigned char *s, int n, QDate *date, QTime *time) { return isoParts(s, n, date, time); }

QDateTime parseDateTimeText(const QString &text)
{
    // A text such as "05.03.2024" fails the ISO test at its fifth character, which is not '-', and
    // goes on to the format strings, where the day comes first. What none of them reads gets a
    // last try as ISO, and the result is an invalid QDateTime if that fails too.
    const QString s = text.trimmed();
    QDate d;
    QTime t;
    if (parseIsoParts(reinterpret_cast<const char16_t *>(s.utf16()), int(s.size()), &d, &t))
        return QDateTime(d, t);
    for (const char *format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "yyyy-MM-ddTHH:mm:ss.zzz"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return QDateTime::fromString(s, Qt::ISODate);
}

QTime parseTimeText(const QString &text)
{
    const QString s = text.trimmed();
    for (const char *format : {"HH:mm:ss", "HH:mm", "HH:mm:ss.zzz"}) {
        const QTime t = QTime::fromString(s, QString::fromLatin1(format));
        if (t.isValid())
            return t;
    }
    // Takes the time off the end of a longer text: "30.12.1899 08:15:00" gives 08:15:00. This
    // comes last, so a text that is a time as a whole is read whole, milliseconds included.
    if (s.size() >= 8) {
        const QTime t = QTime::fromString(s.right(8), QStringLiteral("HH:mm:ss"));
        if (t.isValid())
            return t;
    }
    return {};
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

bool isTemporal(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::QTime;
}

// Returns false for dates, bytes and other types, leaving *out untouched; for a text that is no
// number, *out has been written but means nothing.
bool toNumber(const QVariant &v, double *out)
{
    if (isNumber(v)) {
        *out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString s = v.toString().trimmed();
        *out = s.toDouble(&ok);
        // The plain form with a decimal point is tried first, so "1.5" means the same under every
        // locale. "1,5" fails there and is read as 1.5 where the default locale has a decimal
        // comma.
        if (!ok)
            *out = QLocale().toDouble(s, &ok);
        return ok;
    }
    return false;
}

QDateTime toMoment(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    // A bare time is placed on 30 December 1899, here and for time texts below, so that two times,
    // or a time and a text like "08:30", differ by the clock alone.
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: {
        const QDateTime dt = parseDateTimeText(v.toString());
        if (dt.isValid())
            return dt;
        const QTime t = parseTimeText(v.toString());
        return t.isValid() ? QDateTime(QDate(1899, 12, 30), t) : QDateTime();
    }
    default: return {};
    }
}

template <typename T>
int cmp3(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// One typed side is enough to choose the kind: the number 9 against the text "10" compares as 9
// and 10 and gives -1, while the texts "9" and "10" compare as text. If either side cannot be
// converted, the pair falls through to the next kind. Nulls must be dealt with by the caller.
int compareValues(const QVariant &a, const QVariant &b, bool caseSensitive)
{
    if (isNumber(a) || isNumber(b)) {
        double x, y;
        if (toNumber(a, &x) && toNumber(b, &y)) {
            // Whole numbers are compared as 64-bit integers because a double cannot tell
            // 9007199254740993 from 9007199254740992.
            const bool integral = a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double &&
                                  a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString &&
                                  a.typeId() != QMetaType::Float && b.typeId() != QMetaType::Float;
            if (integral)
                return cmp3(a.toLongLong(), b.toLongLong());
            return cmp3(x, y);
        }
    }
    if (isTemporal(a) || isTemporal(b)) {
        const QDateTime x = toMoment(a), y = toMoment(b);
        if (x.isValid() && y.isValid())
            return cmp3(x, y);
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return cmp3(a.toByteArray(), b.toByteArray());
    const QString x = a.toString(), y = b.toString();
    if (caseSensitive) {
        const int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return tov::text::turkishCompare(x, y);
}

// Two nulls are the same, and a null differs from any value. Values of one type use their own
// equality, so texts differ by case here. Across types, numbers and moments are converted, and
// anything else must match as text: the number 5 equals "5" but not "5.0", although compareValues
// gives 0 for both.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    if (a.typeId() == b.typeId())
        return a == b;
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    if (isTemporal(a) && isTemporal(b))
        return toMoment(a) == toMoment(b);
    return a.toString() == b.toString();
}

} // namespace tov::db::detail
