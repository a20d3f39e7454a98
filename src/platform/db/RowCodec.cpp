/*
 * Turns single cell values into tagged bytes appended to a row buffer, and reads them back. Values
 * reach the buffer as QVariants through encodeValue or as raw database text through
 * encodeSqliteText, whose TextKind comes from textKindFor; decodeValue reads what either wrote.
 * Nothing marks the end of a value or names its column, so a row is read from its start, each
 * value leaving the pointer on the next one's tag. The payload written under a tag must therefore
 * match byte for byte what decodeValue and skipValue consume for it.
 */
#include "platform/db/RowCodec.h"
#include "platform/db/Values.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <cstring>

namespace tov::db::detail {

namespace {

// Precondition: a local, UTC or fixed-offset time. Any other spec appends nothing, not even a tag,
// which would shift the columns after it, so encodeValue checks the spec before calling.
void putDateTime(std::string &out, const QDateTime &dt)
{
    switch (dt.timeSpec()) {
    case Qt::LocalTime: out.push_back(char(TDateTime)); break;
    case Qt::UTC: out.push_back(char(TDateTimeUtc)); break;
    case Qt::OffsetFromUTC: out.push_back(char(TDateTimeOffset)); break;
    default: return;
    }
    putVarint(out, zig(dt.date().toJulianDay()));
    putVarint(out, quint64(dt.time().msecsSinceStartOfDay()));
    // The offset in seconds is zigzagged because it may be negative: -3600 becomes 7199, 3600
    // becomes 7200.
    if (dt.timeSpec() == Qt::OffsetFromUTC)
        putVarint(out, zig(dt.offsetFromUtc()));
}

} // namespace

// Types sharing a tag come back as one type: a short as int, an unsigned int as qlonglong, a float
// as double. As an example, int 300 zigzags to 600 and takes three bytes: the tag, 0xD8, 0x04.
void encodeValue(std::string &out, const QVariant &v)
{
    // A typed null loses its type here and is read back as an invalid QVariant.
    if (!v.isValid() || v.isNull()) {
        out.push_back(char(TNull));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: out.push_back(char(v.toBool() ? TTrue : TFalse)); return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out.push_back(char(TInt));
        putVarint(out, zig(v.toInt()));
        return;
    case QMetaType::LongLong:
    // An unsigned int can exceed the range of int, so it goes with the 64-bit values.
    case QMetaType::UInt:
        out.push_back(char(TLong));
        putVarint(out, zig(v.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        out.push_back(char(TDouble));
        out.append(reinterpret_cast<const char *>(&d), sizeof d);
        return;
    }
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        // Most texts are plain ASCII: written as they stand, without a UTF-8 copy first.
        const char16_t *u = reinterpret_cast<const char16_t *>(s.constData());
        const qsizetype n = s.size();
        qsizetype i = 0;
        while (i < n && u[i] < 0x80)
            ++i;
        // In pure ASCII one UTF-16 unit is one UTF-8 byte, so n serves as the byte length too.
        if (i == n) {
            out.push_back(char(TText));
            putVarint(out, quint64(n));
            const size_t at = out.size();
            out.resize(at + size_t(n));
            for (qsizetype k = 0; k < n; ++k)
                out[at + size_t(k)] = char(u[k]);
            return;
        }
        const QByteArray utf8 = s.toUtf8();
        putBytes(out, TText, utf8.constData(), utf8.size());
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        putBytes(out, TBytes, b.constData(), b.size());
        return;
    }
    case QMetaType::QDate:
        out.push_back(char(TDate));
        putVarint(out, zig(v.toDate().toJulianDay()));
        return;
    case QMetaType::QTime:
        out.push_back(char(TTime));
        putVarint(out, zig(v.toTime().msecsSinceStartOfDay()));
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Invalid date-times and those of a named time zone leave the switch and are kept as a
        // QVariant blob.
        if (dt.isValid() && (dt.timeSpec() == Qt::LocalTime || dt.timeSpec() == Qt::UTC || dt.timeSpec() == Qt::OffsetFromUTC)) {
            putDateTime(out, dt);
            return;
        }
        break;
    }
    default: break;
    }
    QByteArray blob;
    {
        QDataStream s(&blob, QIODevice::WriteOnly);
        s << v;
        // The blob is still apart from the row at this point, so a failed stream leaves no partial
        // bytes in out; the value's text is kept instead.
        if (s.status() != QDataStream::Ok) {
            const QByteArray u = v.toString().toUtf8();
            putBytes(out, TText, u.constData(), u.size());
            return;
        }
    }
    putBytes(out, TVariant, blob.constData(), blob.size());
}

// Precondition: p stands on a tag, not inside a payload.
QVariant decodeValue(const unsigned char *&p)
{
    const unsigned char tag = *p++;
    switch (tag) {
    case TNull: return {};
    case TFalse: return false;
    case TTrue: return true;
    case TInt: return int(unzig(getVarint(p)));
    case TLong: return qlonglong(unzig(getVarint(p)));
    case TDouble: {
        double d;
        // Payloads follow one another without padding, so the double may be unaligned and is
        // copied out rather than read through a cast pointer.
        std::memcpy(&d, p, sizeof d);
        p += sizeof d;
        return d;
    }
    case TText: {
        const qsizetype n = qsizetype(getVarint(p));
        QString s = QString::fromUtf8(reinterpret_cast<const char *>(p), n);
        p += n;
        return s;
    }
    case TBytes: {
        const qsizetype n = qsizetype(getVarint(p));
        QByteArray b(reinterpret_cast<const char *>(p), n);
        p += n;
        return b;
    }
    case TDate: return QDate::fromJulianDay(unzig(getVarint(p)));
    case TTime: return QTime::fromMSecsSinceStartOfDay(int(unzig(getVarint(p))));
    case TDateTime:
    case TDateTimeUtc:
    case TDateTimeOffset: {
        const QDate d = QDate::fromJulianDay(unzig(getVarint(p)));
        // Milliseconds are a plain varint here but zigzagged under TTime: 01:00 is 3600000 here
        // and 7200000 there.
        const QTime t = QTime::fromMSecsSinceStartOfDay(int(getVarint(p)));
        if (tag == TDateTime)
            return QDateTime(d, t);
        if (tag == TDateTimeUtc)
            return QDateTime(d, t, Qt::UTC);
        return QDateTime(d, t, Qt::OffsetFromUTC, int(unzig(getVarint(p))));
    }
    case TVariant: {
        const qsizetype n = qsizetype(getVarint(p));
        // Borrows the row's bytes without copying; the array is used only within this block, while
        // they are still there.
        QByteArray b = QByteArray::fromRawData(reinterpret_cast<const char *>(p), n);
        // Moves by the stored length, so the next value is found however much the stream reads.
        p += n;
        QDataStream s(b);
        QVariant v;
        s >> v;
        return v;
    }
    default: return {};
    }
}


TextKind textKindFor(FieldType type)
{
    switch (type) {
    case FieldType::DateTime: return DateTimeText;
    case FieldType::Date: return DateText;
    case FieldType::Time: return TimeText;
    default: return PlainText;
    }
}

// A text that does not parse as its declared kind falls through and is stored unchanged, so a
// column declared as a date can still yield a QString.
void encodeSqliteText(std::string &out, const unsigned char *text, int n, TextKind kind)
{
    if (kind != PlainText) {
        QDate d;
        QTime t;
        if (kind == TimeText) {
            const QTime tm = parseTimeText(QString::fromUtf8(reinterpret_cast<const char *>(text), n));
            if (tm.isValid()) {
                out.push_back(char(TTime));
                putVarint(out, zig(tm.msecsSinceStartOfDay()));
                return;
            }
        } else if (parseIsoParts(text, n, &d, &t)) {
            // A date column keeps only the day, even when the text also holds a time.
            if (kind == DateText) {
                out.push_back(char(TDate));
                putVarint(out, zig(d.toJulianDay()));
            } else {
                // A date-time read from text is always tagged as local time.
                out.push_back(char(TDateTime));
                putVarint(out, zig(d.toJulianDay()));
                putVarint(out, quint64(t.msecsSinceStartOfDay()));
            }
            return;
        }
    }
    putBytes(out, TText, reinterpret_cast<const char *>(text), n);
}

} // namespace tov::db::detail
