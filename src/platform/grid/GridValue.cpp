#include "platform/grid/GridValue.h"

#include "platform/text/FormatPicture.h"
#include "platform/text/TurkishCase.h"

#include <cmath>

namespace tov::grid {

ValueType valueTypeOfMetaType(int id)
{
    switch (id) {
    case QMetaType::Bool:
        return ValueType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ValueType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueType::Float;
    case QMetaType::QDate:
        return ValueType::Date;
    case QMetaType::QDateTime:
        return ValueType::DateTime;
    case QMetaType::QTime:
        return ValueType::Time;
    default:
        return ValueType::Text;
    }
}

ValueType valueTypeOf(const QVariant &value) { return valueTypeOfMetaType(value.metaType().id()); }

bool isNumericType(ValueType type) { return type == ValueType::Integer || type == ValueType::Float; }

bool isNullValue(const QVariant &value) { return !value.isValid() || value.isNull(); }

std::optional<double> toNumber(const QVariant &value)
{
    if (isNullValue(value))
        return std::nullopt;
    const int id = value.metaType().id();
    if (id == QMetaType::QString) {
        bool ok = false;
        const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            return std::nullopt;
        return d;
    }
    if (id == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

std::optional<bool> toBoolean(const QVariant &value)
{
    if (isNullValue(value))
        return std::nullopt;
    if (value.metaType().id() == QMetaType::QString) {
        const QString s = tov::text::turkishFold(value.toString().trimmed());
        if (s == u"1" || s == u"true" || s == u"evet" || s == u"e")
            return true;
        if (s == u"0" || s == u"false" || s == u"hayır" || s == u"h")
            return false;
        return std::nullopt;
    }
    if (const auto d = toNumber(value))
        return *d != 0;
    return std::nullopt;
}

namespace {

std::optional<QDateTime> dateTimeFromText(const QString &raw)
{
    const QString s = raw.trimmed();
    static const char *const formats[] = {
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss.zzz",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm", "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm",
        "d.M.yyyy HH:mm:ss", "d.M.yyyy HH:mm",
    };
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    static const char *const dateFormats[] = {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"};
    for (const char *f : dateFormats) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid())
            return d.startOfDay();
    }
    return std::nullopt;
}

std::optional<QDate> dateFromText(const QString &raw)
{
    const QString s = raw.trimmed();
    static const char *const dateFormats[] = {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"};
    for (const char *f : dateFormats) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

std::optional<QTime> timeFromText(const QString &raw)
{
    const QString s = raw.trimmed();
    static const char *const formats[] = {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm"};
    for (const char *f : formats) {
        const QTime t = QTime::fromString(s, QString::fromLatin1(f));
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> toDateTime(const QVariant &value)
{
    if (isNullValue(value))
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? std::optional<QDateTime>(d.startOfDay()) : std::nullopt;
    }
    case QMetaType::QString:
        return dateTimeFromText(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<QTime> toTime(const QVariant &value)
{
    if (isNullValue(value))
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::QTime:
        return value.toTime().isValid() ? std::optional<QTime>(value.toTime()) : std::nullopt;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? std::optional<QTime>(value.toDateTime().time()) : std::nullopt;
    case QMetaType::QString: {
        if (const auto t = timeFromText(value.toString()))
            return t;
        if (const auto dt = dateTimeFromText(value.toString()))
            return dt->time();
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

namespace {
template <typename T>
int cmp(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }
} // namespace

int compareValues(const QVariant &a, const QVariant &b, ValueType type)
{
    const bool na = isNullValue(a), nb = isNullValue(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (type == ValueType::Auto)
        type = valueTypeOf(a);
    switch (type) {
    case ValueType::Integer:
    case ValueType::Float:
    case ValueType::Boolean: {
        const auto x = toNumber(a), y = toNumber(b);
        if (x && y)
            return cmp(*x, *y);
        break;
    }
    case ValueType::Date:
    case ValueType::DateTime: {
        const auto x = toDateTime(a), y = toDateTime(b);
        if (x && y)
            return cmp(*x, *y);
        break;
    }
    case ValueType::Time: {
        const auto x = toTime(a), y = toTime(b);
        if (x && y)
            return cmp(*x, *y);
        break;
    }
    default:
        break;
    }
    return tov::text::turkishCompareFolded(tov::text::turkishFold(a.toString()), tov::text::turkishFold(b.toString()));
}

namespace {

// Numbers with a '.' decimal point and no thousands separators: a ',' taken for one would read
// a decimal comma ("0,008") as a whole number (8).
const QLocale &plainNumbers()
{
    static const QLocale plain = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    return plain;
}

} // namespace

std::optional<QVariant> parseValue(const QString &raw, ValueType type, const QLocale &locale)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    switch (type) {
    case ValueType::Integer: {
        bool ok = false;
        const qlonglong v = locale.toLongLong(text, &ok);
        if (ok)
            return QVariant(v);
        const qlonglong c = plainNumbers().toLongLong(text, &ok);
        if (ok)
            return QVariant(c);
        [[fallthrough]];
    }
    case ValueType::Float: {
        bool ok = false;
        double v = locale.toDouble(text, &ok);
        if (!ok)
            v = plainNumbers().toDouble(text, &ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return QVariant(v);
    }
    case ValueType::Boolean: {
        const auto b = toBoolean(QVariant(text));
        return b ? std::optional<QVariant>(QVariant(*b)) : std::nullopt;
    }
    case ValueType::Date: {
        const auto d = dateFromText(text);
        return d ? std::optional<QVariant>(QVariant(*d)) : std::nullopt;
    }
    case ValueType::DateTime: {
        if (const auto d = dateFromText(text))
            return QVariant(*d); // a bare date on a date-time column means the whole day
        const auto dt = dateTimeFromText(text);
        return dt ? std::optional<QVariant>(QVariant(*dt)) : std::nullopt;
    }
    case ValueType::Time: {
        const auto t = timeFromText(text);
        return t ? std::optional<QVariant>(QVariant(*t)) : std::nullopt;
    }
    case ValueType::Auto:
    case ValueType::Text:
        return QVariant(raw);
    }
    return std::nullopt;
}

QString valueToText(const QVariant &value, ValueType type, const QLocale &locale)
{
    if (isNullValue(value))
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(dt.time().second() ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.toString(t.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        break;
    }
    Q_UNUSED(type);
    return value.toString();
}

namespace {

struct Picture {
    QString prefix, suffix;
    int minInt = 0;      // '0' before the decimal point
    int minFrac = 0;     // '0' after it
    int maxFrac = 0;     // '0' and '#' after it
    bool thousands = false;
    bool hasDigits = false;
};

// Splits the picture into sections at ';' outside quotes.
QStringList sections(const QString &picture)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

Picture parsePicture(const QString &section)
{
    Picture p;
    bool inDigits = false, afterPoint = false, done = false;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (done || inDigits ? p.suffix : p.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (inDigits)
                done = true, inDigits = false;
            continue;
        }
        const bool digit = c == u'0' || c == u'#';
        const bool digitPart = digit || ((c == u'.' || c == u',') && !done);
        if (!done && digitPart) {
            inDigits = true;
            p.hasDigits = p.hasDigits || digit;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                p.thousands = true;
            } else if (afterPoint) {
                ++p.maxFrac;
                if (c == u'0')
                    p.minFrac = p.maxFrac;
            } else if (c == u'0') {
                ++p.minInt;
            }
            continue;
        }
        if (inDigits) {
            done = true;
            inDigits = false;
        }
        (done ? p.suffix : p.prefix) += c;
    }
    return p;
}

QString formatWith(const Picture &p, double value, const QLocale &locale, bool withSign)
{
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    QString digits = QString::number(std::fabs(value), 'f', p.maxFrac);
    QString intPart = digits.section(u'.', 0, 0);
    QString frac = digits.section(u'.', 1, 1);
    while (frac.size() > p.minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    if (intPart == u"0" && p.minInt == 0)
        intPart.clear();
    while (intPart.size() < p.minInt)
        intPart.prepend(u'0');
    if (p.thousands && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const int n = int(intPart.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    QString number = intPart;
    if (!frac.isEmpty())
        number += locale.decimalPoint() + frac;
    if (number.isEmpty())
        number = QStringLiteral("0");
    bool nonZero = false;
    for (QChar c : number)
        nonZero = nonZero || (c >= u'1' && c <= u'9');
    const bool negative = withSign && value < 0 && nonZero;
    return p.prefix + (negative ? locale.negativeSign() : QString()) + number + p.suffix;
}

} // namespace

QString formatNumber(const QString &picture, double value, const QLocale &locale)
{
    const QStringList secs = sections(picture);
    if (value == 0 && secs.size() >= 3 && !secs[2].isEmpty())
        return formatWith(parsePicture(secs[2]), value, locale, false);
    if (value < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return formatWith(parsePicture(secs[1]), value, locale, false);
    return formatWith(parsePicture(secs[0]), value, locale, true);
}

QString formatValue(const QVariant &value, ValueType type, const QString &displayFormat, const QLocale &locale)
{
    if (isNullValue(value))
        return {};
    if (type == ValueType::Auto)
        type = valueTypeOf(value);
    if (!displayFormat.isEmpty()) {
        if (isNumericType(type)) {
            if (const auto d = toNumber(value))
                return formatNumber(displayFormat, *d, locale);
        } else if (type == ValueType::Date || type == ValueType::DateTime) {
            if (const auto dt = toDateTime(value))
                return tov::text::formatDateTime(displayFormat, *dt);
        } else if (type == ValueType::Time) {
            if (const auto t = toTime(value))
                return tov::text::formatDateTime(displayFormat, QDateTime(QDate(1899, 12, 30), *t));
        }
    }
    switch (type) {
    case ValueType::Float:
        if (const auto d = toNumber(value))
            return locale.toString(*d, 'f', 2);
        break;
    case ValueType::Integer:
        if (const auto d = toNumber(value))
            return QString::number(qlonglong(std::llround(*d)));
        break;
    case ValueType::Date:
        if (const auto dt = toDateTime(value))
            return dt->date().toString(QStringLiteral("dd.MM.yyyy"));
        break;
    case ValueType::DateTime:
        if (const auto dt = toDateTime(value)) {
            // A time of day alone is stored on the zero day of the date-time type: it is a time.
            if (dt->date() == QDate(1899, 12, 30))
                return dt->time().toString(dt->time().second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
            return dt->time() == QTime(0, 0) ? dt->date().toString(QStringLiteral("dd.MM.yyyy"))
                                             : dt->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        }
        break;
    case ValueType::Time:
        if (const auto t = toTime(value))
            return t->toString(QStringLiteral("HH:mm"));
        break;
    default:
        break;
    }
    return value.toString();
}

} // namespace tov::grid
