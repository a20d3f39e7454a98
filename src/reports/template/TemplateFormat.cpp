#include "reports/template/TemplateFormat.h"

#include <QDateTime>
#include <QTime>
#include <cmath>

namespace tov::reports {

QString formatNumber(double value, int decimals, const TemplateLocale &locale)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = qBound(0, decimals, 15);
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(std::fabs(value) * scale) / scale;
    QString digits = QString::number(rounded, 'f', decimals);
    QString whole = digits, fraction;
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
        whole = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    QString out;
    out.reserve(whole.size() + whole.size() / 3 + fraction.size() + 2);
    const qsizetype lead = whole.size() % 3;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            out += locale.groupSeparator;
        out += whole[i];
    }
    if (decimals > 0) {
        out += locale.decimalSeparator;
        out += fraction;
    }
    if (value < 0 && rounded != 0)
        out.prepend(u'-');
    return out;
}

static QString plainNumber(double v, const TemplateLocale &locale)
{
    QString s = QString::number(v, 'g', 15);
    s.replace(u'.', locale.decimalSeparator);
    return s;
}

QString fieldText(FieldKind kind, const QVariant &value, const TemplateLocale &locale)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case FieldKind::Date:
        if (value.canConvert<QDate>() && value.toDate().isValid())
            return value.toDate().toString(locale.dateFormat);
        break;
    case FieldKind::DateTime: {
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            break;
        if (moment.time() == QTime(0, 0))
            return moment.date().toString(locale.dateFormat);
        return moment.date().toString(locale.dateFormat) + u' ' + moment.time().toString(locale.timeFormat);
    }
    case FieldKind::Time:
        if (value.toTime().isValid())
            return value.toTime().toString(locale.timeFormat);
        break;
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Float:
    case FieldKind::Currency: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok)
            return plainNumber(v, locale);
        break;
    }
    default:
        break;
    }
    return value.toString();
}

QString hourMinuteText(FieldKind kind, const QVariant &value, const TemplateLocale &locale)
{
    if (value.isNull())
        return {};
    if (kind == FieldKind::DateTime || kind == FieldKind::Time || kind == FieldKind::Date) {
        const QDateTime moment = value.toDateTime();
        if (moment.isValid())
            return moment.time().toString(QStringLiteral("hh:mm"));
        if (value.toTime().isValid())
            return value.toTime().toString(QStringLiteral("hh:mm"));
    }
    const QString text = fieldText(kind, value, locale);
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 2 && colon + 2 < text.size() + 0 && colon + 3 <= text.size())
        return text.mid(colon - 2, 5);
    // A text that reads as a date-time in the usual forms.
    for (const char *form : {"yyyy-MM-dd HH:mm:ss", "dd.MM.yyyy HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime moment = QDateTime::fromString(text, QString::fromLatin1(form));
        if (moment.isValid())
            return moment.time().toString(QStringLiteral("hh:mm"));
    }
    return text;
}

QString fitToWidth(const QString &value, int width, Alignment alignment)
{
    if (width <= 0)
        return {};
    const QString cut = value.size() > width ? value.left(width) : value;
    const qsizetype d = width - cut.size();
    if (d == 0)
        return cut;
    switch (alignment) {
    case Alignment::Right:
        return QString(d, u' ') + cut;
    case Alignment::Centre: {
        const qsizetype left = (d + 1) / 2;
        return QString(left, u' ') + cut + QString(d - left, u' ');
    }
    case Alignment::Left:
        break;
    }
    return cut + QString(d, u' ');
}

// Decodes the inside of one code; false when a group is not a number.
static bool decodeGroups(QString inside, QString &chars)
{
    inside.remove(u' ');
    for (qsizetype at = 0; at < inside.size(); at += 3) {
        const QString group = inside.mid(at, 3);
        bool ok = false;
        const int code = group.toInt(&ok);
        bool digitsOnly = true;
        for (QChar c : group)
            digitsOnly = digitsOnly && c.isDigit();
        if (!ok || !digitsOnly || code > 255)
            return false;
        chars += QChar(code);
    }
    return true;
}

QString expandPrinterCodes(const QString &line, bool *badCode)
{
    if (badCode)
        *badCode = false;
    QString out = line;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = out.indexOf(u'<', from);
        if (open < 0)
            break;
        const qsizetype close = out.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        QString chars;
        if (!decodeGroups(out.mid(open + 1, close - open - 1), chars) && badCode)
            *badCode = true;
        const qsizetype width = close - open + 1;
        out.replace(open, width, chars + QString(width, u' '));
        // The decoded characters are never read as code brackets again.
        from = open + chars.size() + width;
    }
    return out;
}

QString printerCodeChars(const QString &code)
{
    QString chars;
    if (!decodeGroups(code, chars))
        return {};
    return chars;
}

} // namespace tov::reports
