#pragma once
// The compact form a dataset keeps its rows in. A row is one run of bytes: per column a tag and
// its payload. Integers are zigzag varints, texts UTF-8 with their byte length, date-times a day
// number and milliseconds. A 20-column guest row takes about what its text form takes, where a
// vector of QVariants takes five times as much.
#include "platform/db/Schema.h"

#include <QVariant>
#include <string>

namespace tov::db::detail {

enum Tag : unsigned char {
    TNull,
    TFalse,
    TTrue,
    TInt,
    TLong,
    TDouble,
    TText,
    TBytes,
    TDate,
    TTime,
    TDateTime,
    TDateTimeUtc,
    TDateTimeOffset,
    TVariant,
};

inline quint64 zig(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
inline qint64 unzig(quint64 u) { return qint64(u >> 1) ^ -qint64(u & 1); }

inline void putVarint(std::string &out, quint64 v)
{
    while (v >= 0x80) {
        out.push_back(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

inline quint64 getVarint(const unsigned char *&p)
{
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const unsigned char b = *p++;
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

inline void putBytes(std::string &out, unsigned char tag, const char *data, qsizetype n)
{
    out.push_back(char(tag));
    putVarint(out, quint64(n));
    out.append(data, size_t(n));
}

// Appends one value: its tag and payload (values of no tag of their own as a QDataStream blob).
void encodeValue(std::string &out, const QVariant &v);
// Reads the value at p and advances p past it.
QVariant decodeValue(const unsigned char *&p);

inline void skipValue(const unsigned char *&p)
{
    const unsigned char tag = *p++;
    switch (tag) {
    case TNull:
    case TFalse:
    case TTrue: return;
    case TInt:
    case TLong:
    case TDate:
    case TTime: getVarint(p); return;
    case TDouble: p += sizeof(double); return;
    case TText:
    case TBytes:
    case TVariant: {
        const quint64 n = getVarint(p);
        p += n;
        return;
    }
    case TDateTime:
    case TDateTimeUtc:
        getVarint(p);
        getVarint(p);
        return;
    case TDateTimeOffset:
        getVarint(p);
        getVarint(p);
        getVarint(p);
        return;
    default: return;
    }
}

// How a text of the embedded database becomes a date value for a column declared as a date.
enum TextKind : unsigned char { PlainText, DateTimeText, DateText, TimeText };

TextKind textKindFor(FieldType type);
// Appends a text cell of the embedded database, read as a date, a time or a date-time when the
// column is declared so and the text holds one; as text otherwise.
void encodeSqliteText(std::string &out, const unsigned char *text, int n, TextKind kind);

} // namespace tov::db::detail
