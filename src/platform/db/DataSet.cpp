#include "platform/db/DataSet.h"
#include "platform/db/tsql/Lexer.h"
#include "platform/text/TurkishCase.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstring>
#include <sqlite3.h>

namespace tov::db {

namespace {

const QString kNoRowMatched = QStringLiteral("Kayıt başka bir kullanıcı tarafından değiştirilmiş ya da silinmiş.");

// ---------------------------------------------------------------- row encoding
//
// A row is one run of bytes: per column a tag and its payload. Integers are zigzag varints,
// texts UTF-8 with their byte length, date-times a day number and milliseconds. A 20-column
// guest row takes about what its text form takes, where a vector of QVariants takes five times
// as much.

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
    if (dt.timeSpec() == Qt::OffsetFromUTC)
        putVarint(out, zig(dt.offsetFromUtc()));
}

void encodeValue(std::string &out, const QVariant &v)
{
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
        const QByteArray u = v.toString().toUtf8();
        putBytes(out, TText, u.constData(), u.size());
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
        if (s.status() != QDataStream::Ok) {
            const QByteArray u = v.toString().toUtf8();
            putBytes(out, TText, u.constData(), u.size());
            return;
        }
    }
    putBytes(out, TVariant, blob.constData(), blob.size());
}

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
        const QTime t = QTime::fromMSecsSinceStartOfDay(int(getVarint(p)));
        if (tag == TDateTime)
            return QDateTime(d, t);
        if (tag == TDateTimeUtc)
            return QDateTime(d, t, Qt::UTC);
        return QDateTime(d, t, Qt::OffsetFromUTC, int(unzig(getVarint(p))));
    }
    case TVariant: {
        const qsizetype n = qsizetype(getVarint(p));
        QByteArray b = QByteArray::fromRawData(reinterpret_cast<const char *>(p), n);
        p += n;
        QDataStream s(b);
        QVariant v;
        s >> v;
        return v;
    }
    default: return {};
    }
}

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

// ---------------------------------------------------------------- date texts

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

template <typename Ch>
bool parseIsoParts(const Ch *s, int n, QDate *date, QTime *time)
{
    // YYYY-MM-DD[( |T)HH:MM[:SS[.fff]]], the stored form of the embedded database.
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

QDateTime parseDateTimeText(const QString &text)
{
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
    if (s.size() >= 8) {
        const QTime t = QTime::fromString(s.right(8), QStringLiteral("HH:mm:ss"));
        if (t.isValid())
            return t;
    }
    return {};
}

// How a text of the embedded database becomes a date value for a column declared as a date.
enum TextKind : unsigned char { PlainText, DateTimeText, DateText, TimeText };

TextKind textKindFor(FieldType type)
{
    switch (type) {
    case FieldType::DateTime: return DateTimeText;
    case FieldType::Date: return DateText;
    case FieldType::Time: return TimeText;
    default: return PlainText;
    }
}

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
            if (kind == DateText) {
                out.push_back(char(TDate));
                putVarint(out, zig(d.toJulianDay()));
            } else {
                out.push_back(char(TDateTime));
                putVarint(out, zig(d.toJulianDay()));
                putVarint(out, quint64(t.msecsSinceStartOfDay()));
            }
            return;
        }
    }
    putBytes(out, TText, reinterpret_cast<const char *>(text), n);
}

// ---------------------------------------------------------------- comparisons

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

// Orders two non-null values: numbers as numbers, dates as dates, everything else as text
// (Turkish, case-insensitive unless caseSensitive).
int compareValues(const QVariant &a, const QVariant &b, bool caseSensitive = false)
{
    if (isNumber(a) || isNumber(b)) {
        double x, y;
        if (toNumber(a, &x) && toNumber(b, &y)) {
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

bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// SQL LIKE on folded texts: % any run, _ one character.
bool likeMatch(const QString &text, const QString &pattern)
{
    const QString s = tov::text::turkishFold(text);
    const QString p = tov::text::turkishFold(pattern);
    qsizetype i = 0, j = 0, star = -1, mark = 0;
    while (i < s.size()) {
        if (j < p.size() && (p[j] == u'_' || (p[j] != u'%' && p[j] == s[i]))) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == u'%') {
            star = j++;
            mark = i;
        } else if (star >= 0) {
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == u'%')
        ++j;
    return j == p.size();
}

// ---------------------------------------------------------------- SQL text scanning

struct SqlToken {
    enum Kind { Word, Quoted, String, Number, Param, Question, Symbol };
    Kind kind;
    int pos;
    int len;
    QString text; // Word/Symbol: as written; Quoted: inside the quotes; Param: the name
};


// The translator's lexer cuts the text, so a parameter is never found inside a text, a name or
// a comment that the translator reads otherwise.
QVector<SqlToken> scanSql(const QString &sql)
{
    using tsql::K;
    const std::vector<tsql::Tok> tokens = tsql::lex(sql, tsql::LexMode::Lenient);
    QVector<SqlToken> out;
    out.reserve(qsizetype(tokens.size()));
    for (const tsql::Tok &t : tokens) {
        switch (t.kind) {
        case K::Word:
        case K::Variable:
        case K::SysVar: out.push_back({SqlToken::Word, t.pos, t.len, sql.mid(t.pos, t.len)}); break;
        case K::QIdent: {
            const QChar close = sql[t.pos] == u'[' ? u']' : u'"';
            const bool closed = t.len >= 2 && sql[t.pos + t.len - 1] == close;
            QString inner = sql.mid(t.pos + 1, t.len - (closed ? 2 : 1));
            inner.replace(QString(2, close), QString(close));
            out.push_back({SqlToken::Quoted, t.pos, t.len, inner});
            break;
        }
        case K::String:
        case K::NString: out.push_back({SqlToken::String, t.pos, t.len, {}}); break;
        case K::Number:
        case K::HexNumber: out.push_back({SqlToken::Number, t.pos, t.len, sql.mid(t.pos, t.len)}); break;
        case K::Param: out.push_back({SqlToken::Param, t.pos, t.len, sql.mid(t.pos + 1, t.len - 1)}); break;
        case K::Placeholder: out.push_back({SqlToken::Question, t.pos, t.len, {}}); break;
        default:
            // Symbols one character each, as the filter and statement readers expect them; '::' whole.
            if (t.len == 2 && sql[t.pos] == u':' && sql[t.pos + 1] == u':') {
                out.push_back({SqlToken::Symbol, t.pos, 2, QStringLiteral("::")});
                break;
            }
            for (int k = 0; k < t.len; ++k)
                out.push_back({SqlToken::Symbol, t.pos + k, 1, QString(sql[t.pos + k])});
            break;
        }
    }
    return out;
}

bool isWord(const SqlToken &t, const char *word)
{
    return t.kind == SqlToken::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The one table of "SELECT ... FROM <table> [alias] [WITH (hints)] [WHERE ...] [ORDER BY ...]";
// empty for anything else (joins, several tables, grouping, unions, DISTINCT).
QString detectTable(const QString &sql)
{
    const QVector<SqlToken> t = scanSql(sql);
    if (t.isEmpty() || !isWord(t[0], "SELECT"))
        return {};
    int depth = 0;
    int from = -1;
    for (int i = 1; i < t.size(); ++i) {
        const SqlToken &k = t[i];
        if (k.kind == SqlToken::Symbol && k.text == u"(")
            ++depth;
        else if (k.kind == SqlToken::Symbol && k.text == u")")
            --depth;
        if (depth != 0)
            continue;
        if ((i == 1 && isWord(k, "DISTINCT")) || isWord(k, "GROUP") || isWord(k, "HAVING") || isWord(k, "UNION") ||
            isWord(k, "JOIN") || isWord(k, "INTERSECT") || isWord(k, "EXCEPT") || isWord(k, "INTO"))
            return {};
        if (isWord(k, "FROM") && from < 0)
            from = i;
    }
    if (from < 0 || from + 1 >= t.size())
        return {};
    // The name: adjacent words, bracketed parts and dots.
    QString name;
    int i = from + 1;
    int end = t[i].pos;
    while (i < t.size() && t[i].pos == end &&
           (t[i].kind == SqlToken::Word || t[i].kind == SqlToken::Quoted || (t[i].kind == SqlToken::Symbol && t[i].text == u"."))) {
        if (t[i].kind == SqlToken::Word && !name.isEmpty() && !name.endsWith(u'.'))
            break;
        name += t[i].text;
        end = t[i].pos + t[i].len;
        ++i;
    }
    if (name.isEmpty() || name.startsWith(u'.') || name.endsWith(u'.'))
        return {};
    // An alias, a hint, then the end or a WHERE / ORDER BY.
    if (i < t.size() && isWord(t[i], "AS"))
        ++i;
    if (i < t.size() && (t[i].kind == SqlToken::Word || t[i].kind == SqlToken::Quoted) && !isWord(t[i], "WHERE") &&
        !isWord(t[i], "ORDER") && !isWord(t[i], "WITH"))
        ++i;
    if (i < t.size() && isWord(t[i], "WITH") && i + 1 < t.size() && t[i + 1].text == u"(") {
        int d = 0;
        for (++i; i < t.size(); ++i) {
            if (t[i].text == u"(" && t[i].kind == SqlToken::Symbol)
                ++d;
            else if (t[i].text == u")" && t[i].kind == SqlToken::Symbol && --d == 0) {
                ++i;
                break;
            }
        }
    }
    if (i >= t.size() || isWord(t[i], "WHERE") || isWord(t[i], "ORDER") || (t[i].kind == SqlToken::Symbol && t[i].text == u";"))
        return name;
    return {};
}

// Every open splits its sort text: by hand, as a regular expression would be compiled each time.
QStringList splitNames(const QString &names)
{
    QStringList out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= names.size(); ++i) {
        if (i < names.size() && names[i] != u';' && names[i] != u',')
            continue;
        const QString part = names.mid(from, i - from).trimmed();
        if (!part.isEmpty())
            out << part;
        from = i + 1;
    }
    return out;
}

} // namespace

// ====================================================================== private structures

struct DataSet::Change {
    enum Kind { Insert, Update, Delete };
    Kind kind = Insert;
    quint32 id = 0;
    Row original;         // Update, Delete: the row as the database holds it
    int naturalIndex = 0; // Delete: where the row stood
};

struct DataSet::TableInfo {
    QString table;
    Connection *connection = nullptr;
    QString problem; // why rows cannot be written; empty when they can
    QVector<ColumnInfo> columns;
    QStringList key;
    QVector<int> column;    // per field: its column in `columns`, -1 for none
    QVector<int> keyFields; // fields of the key; empty: rows are addressed by all their values
    int identityField = -1;
    // Built once per table for the rows a post writes: quoted field names, and the INSERT text
    // per set of columns the row fills.
    QVector<QString> quotedFields;
    QString quotedTable;
    QHash<QByteArray, QString> insertTexts;
};

struct DataSet::Fetcher {
    Query query;
    const QSqlDriver *driver = nullptr; // the connection the result belongs to
    sqlite3_stmt *stmt = nullptr; // the embedded database's statement, stepped directly
    bool ready = false;           // a row waits to be read
    QVector<unsigned char> kinds; // per column: TextKind
    int columns = 0;

    void advance()
    {
        if (!stmt) {
            ready = query.next();
            return;
        }
        ready = false;
        query.beforeStep();
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            ready = true;
        } else if (rc != SQLITE_DONE) {
            const int ext = sqlite3_extended_errcode(sqlite3_db_handle(stmt));
            const QString text = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
            throw DbError(Connection::errorKindFor(Engine::SQLite, QString::number(ext), text, false), text, QString::number(ext));
        }
    }

    void encode(std::string &out)
    {
        out.clear();
        if (stmt) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL: out.push_back(char(TNull)); break;
                case SQLITE_INTEGER:
                    out.push_back(char(TLong));
                    putVarint(out, zig(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT: {
                    const double d = sqlite3_column_double(stmt, c);
                    out.push_back(char(TDouble));
                    out.append(reinterpret_cast<const char *>(&d), sizeof d);
                    break;
                }
                case SQLITE_TEXT: {
                    const unsigned char *text = sqlite3_column_text(stmt, c);
                    const int n = sqlite3_column_bytes(stmt, c);
                    encodeSqliteText(out, text, n, TextKind(kinds[c]));
                    break;
                }
                default: {
                    const void *blob = sqlite3_column_blob(stmt, c);
                    const int n = sqlite3_column_bytes(stmt, c);
                    putBytes(out, TBytes, static_cast<const char *>(blob), n);
                    break;
                }
                }
            }
            return;
        }
        for (int c = 0; c < columns; ++c)
            encodeValue(out, query.value(c));
    }
};

struct DataSet::Written {
    quint32 id = 0;
    QVector<QVariant> values;
};

// Fetches the rest of a pending result before any other statement runs on the connection: an
// engine may not run two statements on one connection at once, or may drop the unread rows.
class DataSet::Watch : public ConnectionObserver {
public:
    explicit Watch(DataSet &owner) : owner_(owner) {}
    void beforeStatement(Connection &, const QString &) override { owner_.drainForStatement(); }
    void beforeTransaction(Connection &, TransactionStep) override { owner_.drainForStatement(); }
    Connection *on = nullptr;

private:
    DataSet &owner_;
};

// ---------------------------------------------------------------- filter expressions

struct DataSet::FilterNode {
    enum Kind { And, Or, Not, Compare, Like, IsNull };
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };
    struct Operand {
        bool isField = false;
        QString name;
        int field = -1;
        QVariant literal;
    };
    Kind kind = Compare;
    Op op = Eq;
    bool negate = false;
    std::shared_ptr<FilterNode> a, b;
    Operand left, right;

    void bind(DataSet &ds)
    {
        if (a)
            a->bind(ds);
        if (b)
            b->bind(ds);
        for (Operand *o : {&left, &right}) {
            if (!o->isField)
                continue;
            Field *f = ds.findField(o->name);
            if (!f)
                throw DbError(ErrorKind::MissingObject, QStringLiteral("Süzgeçte bilinmeyen alan: %1").arg(o->name));
            o->field = f->index();
        }
    }
};

namespace {

class FilterParser {
public:
    explicit FilterParser(const QString &text) : text_(text), tokens_(scanSql(text)) {}

    template <typename NodeT>
    std::shared_ptr<NodeT> parse()
    {
        auto node = parseOr<NodeT>();
        if (pos_ < tokens_.size())
            fail(QStringLiteral("beklenmeyen '%1'").arg(tokenText(tokens_[pos_])));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw DbError(ErrorKind::Syntax, QStringLiteral("Süzgeç ifadesi hatalı (%1): %2").arg(what, text_));
    }
    QString tokenText(const SqlToken &t) const { return text_.mid(t.pos, t.len); }
    bool atWord(const char *w) const { return pos_ < tokens_.size() && isWord(tokens_[pos_], w); }
    bool atSymbol(const char *s) const
    {
        return pos_ < tokens_.size() && tokens_[pos_].kind == SqlToken::Symbol && tokens_[pos_].text == QLatin1String(s);
    }

    template <typename NodeT>
    std::shared_ptr<NodeT> parseOr()
    {
        return parseChain<NodeT>("OR", NodeT::Or, &FilterParser::parseAnd<NodeT>);
    }
    template <typename NodeT>
    std::shared_ptr<NodeT> parseAnd()
    {
        return parseChain<NodeT>("AND", NodeT::And, &FilterParser::parseNot<NodeT>);
    }
    // operand (word operand)*, grouped from the left.
    template <typename NodeT, typename Kind>
    std::shared_ptr<NodeT> parseChain(const char *word, Kind kind, std::shared_ptr<NodeT> (FilterParser::*operand)())
    {
        auto left = (this->*operand)();
        while (atWord(word)) {
            ++pos_;
            auto n = std::make_shared<NodeT>();
            n->kind = kind;
            n->a = left;
            n->b = (this->*operand)();
            left = n;
        }
        return left;
    }
    template <typename NodeT>
    std::shared_ptr<NodeT> parseNot()
    {
        if (atWord("NOT")) {
            ++pos_;
            auto n = std::make_shared<NodeT>();
            n->kind = NodeT::Not;
            n->a = parseNot<NodeT>();
            return n;
        }
        return parsePrimary<NodeT>();
    }
    template <typename NodeT>
    std::shared_ptr<NodeT> parsePrimary()
    {
        if (pos_ >= tokens_.size())
            fail(QStringLiteral("ifade eksik"));
        if (atSymbol("(")) {
            ++pos_;
            auto inner = parseOr<NodeT>();
            if (!atSymbol(")"))
                fail(QStringLiteral("')' eksik"));
            ++pos_;
            return inner;
        }
        auto n = std::make_shared<NodeT>();
        n->left = operand<NodeT>();
        if (atWord("IS")) {
            ++pos_;
            n->kind = NodeT::IsNull;
            if (atWord("NOT")) {
                ++pos_;
                n->negate = true;
            }
            if (!atWord("NULL"))
                fail(QStringLiteral("IS sonrası NULL bekleniyor"));
            ++pos_;
            return n;
        }
        if (atWord("NOT")) {
            ++pos_;
            n->negate = true;
            if (!atWord("LIKE"))
                fail(QStringLiteral("NOT sonrası LIKE bekleniyor"));
        }
        if (atWord("LIKE")) {
            ++pos_;
            n->kind = NodeT::Like;
            n->right = operand<NodeT>();
            return n;
        }
        n->kind = NodeT::Compare;
        if (pos_ >= tokens_.size() || tokens_[pos_].kind != SqlToken::Symbol)
            fail(QStringLiteral("karşılaştırma işleci bekleniyor"));
        QString op = tokens_[pos_++].text;
        if ((op == u"<" || op == u">" || op == u"!") && atSymbol("=")) {
            op += u'=';
            ++pos_;
        } else if (op == u"<" && atSymbol(">")) {
            op = QStringLiteral("<>");
            ++pos_;
        }
        if (op == u"=")
            n->op = NodeT::Eq;
        else if (op == u"<>" || op == u"!=")
            n->op = NodeT::Ne;
        else if (op == u"<")
            n->op = NodeT::Lt;
        else if (op == u">")
            n->op = NodeT::Gt;
        else if (op == u"<=")
            n->op = NodeT::Le;
        else if (op == u">=")
            n->op = NodeT::Ge;
        else
            fail(QStringLiteral("bilinmeyen işleç '%1'").arg(op));
        n->right = operand<NodeT>();
        return n;
    }
    template <typename NodeT>
    typename NodeT::Operand operand()
    {
        typename NodeT::Operand o;
        if (pos_ >= tokens_.size())
            fail(QStringLiteral("değer eksik"));
        const SqlToken &t = tokens_[pos_];
        bool negative = false;
        if (t.kind == SqlToken::Symbol && (t.text == u"-" || t.text == u"+") && pos_ + 1 < tokens_.size() &&
            tokens_[pos_ + 1].kind == SqlToken::Number) {
            negative = t.text == u"-";
            ++pos_;
        }
        const SqlToken &v = tokens_[pos_];
        switch (v.kind) {
        case SqlToken::String: {
            QString s = tokenText(v);
            if (s.startsWith(u'N') || s.startsWith(u'n'))
                s = s.mid(1);
            s = s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            o.literal = s;
            break;
        }
        case SqlToken::Number: {
            const QString s = (negative ? QStringLiteral("-") : QString()) + v.text;
            bool ok = false;
            const qlonglong i = s.toLongLong(&ok);
            if (ok) {
                o.literal = i;
            } else {
                const double d = s.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("sayı değil: %1").arg(s));
                o.literal = d;
            }
            break;
        }
        case SqlToken::Word:
            if (isWord(v, "NULL")) {
                o.literal = QVariant();
            } else if (isWord(v, "TRUE") || isWord(v, "FALSE")) {
                o.literal = isWord(v, "TRUE") ? 1 : 0;
            } else {
                o.isField = true;
                o.name = v.text;
            }
            break;
        case SqlToken::Quoted:
            o.isField = true;
            o.name = v.text;
            break;
        default: fail(QStringLiteral("beklenmeyen '%1'").arg(tokenText(v)));
        }
        ++pos_;
        return o;
    }

    QString text_;
    QVector<SqlToken> tokens_;
    int pos_ = 0;
};

} // namespace

// ====================================================================== Field

QVariant Field::value() const { return owner_->currentValue(index_); }
QVariant Field::oldValue() const { return owner_->originalValue(index_); }
bool Field::isNull() const { return isNullValue(value()); }
QString Field::asString() const { return textOf(value()); }
QString Field::textOf(const QVariant &v)
{
    if (isNullValue(v))
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}
int Field::asInteger() const { return value().toInt(); }
qint64 Field::asLargeInt() const { return value().toLongLong(); }
double Field::asFloat() const
{
    double d = 0;
    return toNumber(value(), &d) ? d : 0.0;
}
bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s == u"1" || s.compare(u"true", Qt::CaseInsensitive) == 0;
    }
    if (isNumber(v))
        return v.toDouble() != 0;
    return v.toBool();
}
QDateTime Field::asDateTime() const { return momentOf(value()); }
QDateTime Field::momentOf(const QVariant &v)
{
    if (isNullValue(v))
        return {};
    return toMoment(v);
}

void Field::setValue(const QVariant &value)
{
    DataSet &ds = *owner_;
    if (ds.state_ != DataSetState::Edit && ds.state_ != DataSetState::Insert)
        throw DbError(ErrorKind::Other, QStringLiteral("Veri kümesi düzenleme ya da ekleme durumunda değil (%1).").arg(fieldName()));
    if (readOnly_)
        throw DbError(ErrorKind::Other, QStringLiteral("'%1' alanı salt okunur; değiştirilemez.").arg(fieldName()));
    ds.buffer_[index_] = ds.coerce(*this, value);
    ds.modified_ = true;
    if (ds.disabled_ > 0)
        ds.changedWhileDisabled_ = true;
    else if (ds.inReset_ == 0)
        emit ds.rowChanged(ds.cur_);
}

// ====================================================================== DataSet: basics

DataSet::DataSet(QObject *parent) : QObject(parent), watch_(std::make_unique<Watch>(*this)) {}

DataSet::~DataSet()
{
    // Destruction closes quietly: no events (a derived class is already gone).
    if (watch_->on)
        watch_->on->removeObserver(watch_.get());
    watch_->on = nullptr;
    pending_.reset();
    if (master_)
        master_->details_.removeAll(QPointer<DataSet>(this));
    for (const QPointer<DataSet> &d : std::as_const(details_))
        if (d)
            d->master_ = nullptr;
}

void DataSet::setConnection(Connection *connection)
{
    if (connection == connection_)
        return;
    close();
    connection_ = connection;
    table_.reset();
}

void DataSet::setCommandText(const QString &tsql)
{
    commandText_ = tsql;
    parseParameters();
}

void DataSet::setTableName(const QString &table)
{
    tableName_ = table;
    if (table_ && table_->table != updateTableName())
        table_.reset();
}

QString DataSet::updateTableName() const { return tableName_.isEmpty() ? detectTable(commandText_) : tableName_; }

Parameter *DataSet::findParameter(const QString &name)
{
    for (Parameter &p : parameters_)
        if (p.name_.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Parameter &DataSet::parameterByName(const QString &name)
{
    if (Parameter *p = findParameter(name))
        return *p;
    throw DbError(ErrorKind::MissingObject, QStringLiteral("Parametre bulunamadı: %1").arg(name));
}

void DataSet::parseParameters()
{
    QVector<Parameter> next;
    for (const SqlToken &t : scanSql(commandText_)) {
        if (t.kind != SqlToken::Param)
            continue;
        bool seen = false;
        for (const Parameter &p : next)
            seen = seen || p.name_.compare(t.text, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        Parameter p;
        p.name_ = t.text;
        if (Parameter *old = findParameter(t.text))
            p.value_ = old->value_;
        next.push_back(p);
    }
    parameters_ = next;
}

QString DataSet::preparedStatement(QVariantList &binds) const
{
    if (parameters_.isEmpty()) {
        binds = params_;
        return commandText_;
    }
    QString sql;
    int last = 0;
    int positional = 0;
    for (const SqlToken &t : scanSql(commandText_)) {
        if (t.kind == SqlToken::Question) {
            binds << (positional < params_.size() ? params_[positional] : QVariant());
            ++positional;
        } else if (t.kind == SqlToken::Param) {
            sql += QStringView(commandText_).mid(last, t.pos - last);
            sql += u'?';
            last = t.pos + t.len;
            for (const Parameter &p : parameters_)
                if (p.name_.compare(t.text, Qt::CaseInsensitive) == 0)
                    binds << p.value_;
        }
    }
    sql += QStringView(commandText_).mid(last);
    return sql;
}

// ====================================================================== rows

const unsigned char *DataSet::store(const QByteArray &bytes)
{
    const size_t n = size_t(bytes.size());
    if (n == 0)
        return nullptr;
    if (size_t(chunkEnd_ - chunkPos_) < n) {
        const size_t size = std::max<size_t>(n, 256 * 1024);
        chunks_.push_back(std::make_unique<unsigned char[]>(size));
        chunkPos_ = chunks_.back().get();
        chunkEnd_ = chunkPos_ + size;
    }
    unsigned char *p = chunkPos_;
    std::memcpy(p, bytes.constData(), n);
    chunkPos_ += n;
    return p;
}

DataSet::Row DataSet::makeRow(const QVector<QVariant> &values, quint32 id)
{
    std::string buf;
    for (const QVariant &v : values)
        encodeValue(buf, v);
    Row r;
    r.id = id;
    r.size = quint32(buf.size());
    r.data = store(QByteArray::fromRawData(buf.data(), qsizetype(buf.size())));
    return r;
}

QVariant DataSet::rowValue(const Row &row, int column) const
{
    if (!row.data || column < 0 || column >= int(fields_.size()))
        return {};
    const unsigned char *p = row.data;
    for (int i = 0; i < column; ++i)
        skipValue(p);
    return decodeValue(p);
}

QVector<QVariant> DataSet::rowValues(const Row &row) const
{
    QVector<QVariant> out(int(fields_.size()));
    if (!row.data)
        return out;
    const unsigned char *p = row.data;
    for (int i = 0; i < out.size(); ++i)
        out[i] = decodeValue(p);
    return out;
}

// Row ids are found through an index that repairs itself: an entry is trusted only when the row
// at its position still carries the id, so inserts, deletes and sorting need no bookkeeping.
int DataSet::naturalIndexOf(quint32 id) const
{
    const auto it = idIndex_.find(id);
    if (it != idIndex_.end()) {
        if (it->second < int(rows_.size()) && rows_[size_t(it->second)].id == id)
            return it->second;
        idIndex_.clear();
        for (int i = 0; i < int(rows_.size()); ++i)
            idIndex_[rows_[size_t(i)].id] = i;
        const auto again = idIndex_.find(id);
        return again == idIndex_.end() ? -1 : again->second;
    }
    // New rows usually stand at the end.
    for (int i = int(rows_.size()) - 1; i >= 0; --i)
        if (rows_[size_t(i)].id == id) {
            idIndex_[id] = i;
            return i;
        }
    return -1;
}

int DataSet::positionOfNatural(int natural) const
{
    if (natural < 0)
        return -1;
    if (!viewActive_)
        return natural < int(rows_.size()) ? natural : -1;
    for (int i = 0; i < int(view_.size()); ++i)
        if (int(view_[i]) == natural)
            return i;
    return -1;
}

DataSet::Change *DataSet::changeFor(quint32 id)
{
    for (Change &c : changes_)
        if (c.id == id)
            return &c;
    return nullptr;
}

QVariant DataSet::currentValue(int column) const
{
    if (!isActive() || column < 0 || column >= int(fields_.size()))
        return {};
    if (probe_)
        return rowValue(*probe_, column);
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return buffer_.value(column);
    if (visibleCount() == 0)
        return {};
    return rowValue(rowAt(cur_), column);
}

QVariant DataSet::originalValue(int column) const
{
    if (!isActive() || column < 0 || column >= int(fields_.size()) || visibleCount() == 0)
        return {};
    const Row &row = probe_ ? *probe_ : rowAt(cur_);
    for (const Change &c : changes_) {
        if (c.id != row.id)
            continue;
        if (c.kind == Change::Insert)
            return {};
        return rowValue(c.original, column);
    }
    if (state_ == DataSetState::Insert && !probe_)
        return {};
    return rowValue(row, column);
}

QVariant DataSet::valueAt(int row, int column) const
{
    if (!isActive() || row < 0 || column < 0 || column >= int(fields_.size()))
        return {};
    ensureVisible(row + 1);
    if (row >= visibleCount())
        return {};
    if ((state_ == DataSetState::Edit || state_ == DataSetState::Insert) && row == cur_)
        return buffer_.value(column);
    return rowValue(rowAt(row), column);
}

// ====================================================================== fetching

bool DataSet::ensureVisible(int count) const
{
    auto *self = const_cast<DataSet *>(this);
    while (visibleCount() < count && self->pending_ && self->changing_ == 0) {
        const int want = std::max(self->batchSize_ > 0 ? self->batchSize_ : INT_MAX, count - visibleCount());
        self->fetchBatch(want);
    }
    if (visibleCount() < count && fetchFailure_)
        throw *fetchFailure_;
    return visibleCount() >= count;
}

bool DataSet::fetchMore()
{
    if (!pending_ && fetchFailure_)
        throw *fetchFailure_;
    if (!pending_)
        return false;
    fetchBatch(batchSize_ > 0 ? batchSize_ : INT_MAX);
    return true;
}

void DataSet::fetchAll()
{
    while (pending_ && changing_ == 0)
        fetchBatch(INT_MAX);
    if (fetchFailure_)
        throw *fetchFailure_;
}

bool DataSet::fetchBatch(int maxRows)
{
    // Views react to a change while it is announced; rows fetched then would land inside it.
    if (!pending_ || changing_ > 0)
        return false;
    Fetcher &f = *pending_;
    // Closing or reconnecting the connection ends its results; reading on would read freed memory.
    bool alive = connection_ && connection_->isOpen() && f.query.qtQuery() && f.query.qtQuery()->driver() == f.driver &&
                 connection_->qtDatabase().driver() == f.driver;
    if (alive && f.stmt) {
        const QVariant h = f.query.qtQuery() ? f.query.qtQuery()->result()->handle() : QVariant();
        alive = h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0 && *static_cast<sqlite3_stmt *const *>(h.data()) == f.stmt;
    }
    if (!alive) {
        // The rows read so far stay; every later attempt to read past them reports the loss.
        fetchFailure_ = std::make_unique<DbError>(
            ErrorKind::LostConnection,
            QStringLiteral("Veritabanı bağlantısı kapandı; kayıtların kalanı okunamadı (%1 kayıt okunmuştu).").arg(rows_.size()));
        releaseFetcher();
        if (draining_)
            return false;
        throw *fetchFailure_;
    }
    std::vector<Row> batch;
    batch.reserve(size_t(std::min(maxRows, 4096)));
    std::string buf;
    bool failed = false;
    DbError error(ErrorKind::Other, QString());
    try {
        while (int(batch.size()) < maxRows && f.ready) {
            f.encode(buf);
            Row r;
            r.id = nextRowId_++;
            r.size = quint32(buf.size());
            r.data = store(QByteArray::fromRawData(buf.data(), qsizetype(buf.size())));
            batch.push_back(r);
            f.advance();
        }
    } catch (const DbError &e) {
        failed = true;
        error = e;
    }
    if (failed) {
        fetchFailure_ = std::make_unique<DbError>(error);
        releaseFetcher();
    } else if (!f.ready) {
        releaseFetcher();
    }

    // Which of them the filter lets through.
    std::vector<quint32> accepted;
    const bool filtering = viewActive_;
    if (filtering) {
        const quint32 base = quint32(rows_.size());
        for (size_t i = 0; i < batch.size(); ++i)
            if (accepts(batch[i]))
                accepted.push_back(base + quint32(i));
    }
    const int first = visibleCount();
    const int added = filtering ? int(accepted.size()) : int(batch.size());
    const bool live = added > 0 && disabled_ == 0 && inReset_ == 0;
    if (added > 0 && disabled_ > 0)
        changedWhileDisabled_ = true;
    ++changing_;
    if (live)
        emit rowsAboutToBeInserted(first, first + added - 1);
    rows_.insert(rows_.end(), batch.begin(), batch.end());
    if (filtering)
        view_.insert(view_.end(), accepted.begin(), accepted.end());
    if (live)
        emit rowsInserted(first, first + added - 1);
    --changing_;
    // Inside another statement's start the failure waits for the dataset's own next read.
    if (failed && !draining_)
        throw error;
    return !batch.empty();
}

void DataSet::releaseFetcher()
{
    pending_.reset();
    // Inside the observer's own call the connection is walking its observer list.
    if (watch_->on && !draining_) {
        watch_->on->removeObserver(watch_.get());
        watch_->on = nullptr;
    }
}

void DataSet::drainForStatement()
{
    if (!pending_ || draining_)
        return;
    draining_ = true;
    try {
        fetchAll();
    } catch (const DbError &) {
        // Kept in fetchFailure_ for the dataset's own next read; the other statement goes on.
    } catch (...) {
        draining_ = false;
        throw;
    }
    draining_ = false;
}

// ====================================================================== open and close

void DataSet::open()
{
    if (isActive())
        close();
    doBeforeOpen();
    if (!connection_)
        throw DbError(ErrorKind::Other, QStringLiteral("Veri kümesinin bağlantısı yok."));

    // The master fills the parameters named like its fields.
    if (master_ && master_->isActive()) {
        for (Parameter &p : parameters_)
            if (Field *mf = master_->findField(p.name_))
                p.value_ = mf->value();
    }
    masterValuesUsed_ = masterValues();

    // The catalog is asked before the statement runs, so its questions do not meet a pending result.
    // A table that could not be read is asked again (it may exist now, the connection may be back).
    const QString table = updateTableName();
    if (!table_ || table_->table != table || table_->connection != connection_ || !table_->problem.isEmpty())
        loadTableInfo();

    QVariantList binds;
    const QString sql = preparedStatement(binds);
    const int previousTimeout = connection_->commandTimeout();
    const bool ownTimeout = commandTimeout_ > 0 && commandTimeout_ != previousTimeout;
    auto restoreTimeout = [&] {
        if (ownTimeout) {
            try {
                connection_->setCommandTimeout(previousTimeout);
            } catch (const DbError &) {
            }
        }
    };
    if (ownTimeout)
        connection_->setCommandTimeout(commandTimeout_);
    Query q;
    try {
        q = connection_->query(sql, binds);
    } catch (...) {
        restoreTimeout();
        throw;
    }

    // Fields: the objects of the previous opening stay when the columns are the same.
    const QVector<ColumnInfo> &cols = q.columns();
    bool same = spareFields_.size() == size_t(cols.size());
    for (int i = 0; same && i < cols.size(); ++i)
        same = spareFields_[size_t(i)]->info_.name == cols[i].name;
    if (same) {
        fields_ = std::move(spareFields_);
    } else {
        fields_.clear();
        for (int i = 0; i < cols.size(); ++i) {
            auto f = std::make_unique<Field>();
            f->owner_ = this;
            f->index_ = i;
            fields_.push_back(std::move(f));
        }
    }
    spareFields_.clear();
    for (int i = 0; i < cols.size(); ++i)
        fields_[size_t(i)]->info_ = cols[i];

    // The catalog refines what the result tells about each column.
    TableInfo &t = *table_;
    t.column.fill(-1, cols.size());
    t.keyFields.clear();
    t.identityField = -1;
    if (t.problem.isEmpty()) {
        for (int i = 0; i < cols.size(); ++i) {
            for (int c = 0; c < t.columns.size(); ++c) {
                if (t.columns[c].name.compare(cols[i].name, Qt::CaseInsensitive) != 0)
                    continue;
                t.column[i] = c;
                Field &f = *fields_[size_t(i)];
                const ColumnInfo &cat = t.columns[c];
                if (cat.type != FieldType::Unknown)
                    f.info_.type = cat.type;
                f.info_.size = cat.size;
                f.info_.precision = cat.precision;
                f.info_.scale = cat.scale;
                f.info_.nullable = cat.nullable;
                f.info_.defaultText = cat.defaultText;
                f.info_.autoIncrement = cat.autoIncrement;
                f.info_.primaryKey = cat.primaryKey;
                f.info_.nativeType = cat.nativeType;
                if (!same)
                    f.required_ = !cat.nullable && cat.defaultText.isEmpty() && !cat.autoIncrement;
                if (cat.autoIncrement && t.identityField < 0)
                    t.identityField = i;
                break;
            }
        }
        for (const QString &k : std::as_const(t.key)) {
            int found = -1;
            for (int i = 0; i < cols.size(); ++i)
                if (t.column[i] >= 0 && cols[i].name.compare(k, Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0) {
                // The statement leaves out part of the key: rows are found by all their values.
                t.keyFields.clear();
                break;
            }
            t.keyFields << found;
        }
    }

    auto fetcher = std::make_unique<Fetcher>();
    fetcher->columns = int(cols.size());
    fetcher->kinds.resize(cols.size());
    for (int i = 0; i < cols.size(); ++i)
        fetcher->kinds[i] = textKindFor(cols[i].type);
    if (connection_->engine() == Engine::SQLite && q.qtQuery()) {
        const QVariant h = q.qtQuery()->result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            fetcher->stmt = *static_cast<sqlite3_stmt *const *>(h.data());
    }
    fetcher->driver = q.qtQuery() ? q.qtQuery()->driver() : nullptr;
    fetcher->query = std::move(q);

    ++generation_;
    nextRowId_ = 1;
    fetchFailure_.reset();
    beginReset();
    state_ = DataSetState::Browse;
    modified_ = false;
    buffer_.clear();
    try {
        if (filter_)
            filter_->bind(*this);
        sortKeys_.clear();
        for (const QString &part : splitNames(sortText_)) {
            const QStringList words = part.split(u' ', Qt::SkipEmptyParts);
            sortKeys_.emplace_back(fieldByName(words.value(0)).index(),
                                   words.size() > 1 && words[1].compare(u"DESC", Qt::CaseInsensitive) == 0);
        }
        // The engine has stepped to the first row already (or found none).
        if (fetcher->stmt) {
            fetcher->query.beforeStep();
            fetcher->ready = sqlite3_data_count(fetcher->stmt) > 0;
        } else
            fetcher->ready = fetcher->query.next();
        pending_ = std::move(fetcher);
        viewActive_ = (filtered_ && (filter_ || filterCallback_)) || !sortKeys_.empty();
        // Restoring a timeout of its own is a statement, which must not meet the pending result.
        if (batchSize_ == 0 || !sortKeys_.empty() || ownTimeout)
            fetchAll();
        else
            fetchBatch(batchSize_);
        resetView(true);
    } catch (...) {
        pending_.reset();
        restoreTimeout();
        state_ = DataSetState::Inactive;
        clearRows();
        spareFields_ = std::move(fields_);
        fields_.clear();
        endReset();
        throw;
    }
    restoreTimeout();
    if (pending_ && !watch_->on) {
        connection_->addObserver(watch_.get());
        watch_->on = connection_;
    }
    endReset();
    notifyDetails();
    doAfterOpen();
    if (!isEmpty())
        doAfterScroll();
}

void DataSet::close()
{
    if (!isActive())
        return;
    doBeforeClose();
    beginReset();
    pending_.reset();
    if (watch_->on && !draining_) {
        watch_->on->removeObserver(watch_.get());
        watch_->on = nullptr;
    }
    state_ = DataSetState::Inactive;
    modified_ = false;
    buffer_.clear();
    clearRows();
    spareFields_ = std::move(fields_);
    fields_.clear();
    endReset();
    doAfterClose();
}

void DataSet::clearRows()
{
    fetchFailure_.reset();
    rows_.clear();
    rows_.shrink_to_fit();
    view_.clear();
    view_.shrink_to_fit();
    viewActive_ = false;
    chunks_.clear();
    chunkPos_ = chunkEnd_ = nullptr;
    changes_.clear();
    written_.reset();
    ++changeVersion_;
    cur_ = 0;
    bof_ = eof_ = true;
}

void DataSet::loadTableInfo()
{
    table_ = std::make_unique<TableInfo>();
    TableInfo &t = *table_;
    t.table = updateTableName();
    t.connection = connection_;
    if (t.table.isEmpty()) {
        t.problem = QStringLiteral("komutun tek bir tablosu yok; yazılacak tablo belirtilmeli");
        return;
    }
    if (readsOnly_) {
        t.problem = QStringLiteral("veri kümesi yalnız okumak için açıldı");
        return;
    }
    try {
        Dialect &d = connection_->dialect();
        t.columns = d.columns(t.table);
        if (t.columns.isEmpty()) {
            t.problem = QStringLiteral("'%1' tablosu bulunamadı").arg(t.table);
            return;
        }
        t.key = d.primaryKey(t.table);
    } catch (const DbError &e) {
        t.problem = e.message();
        t.columns.clear();
    }
}

DataSet::TableInfo &DataSet::tableInfo()
{
    if (!table_)
        loadTableInfo();
    if (!table_->problem.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("Kayıt veritabanına yazılamaz: %1.").arg(table_->problem));
    return *table_;
}

void DataSet::beginReset()
{
    if (disabled_ > 0) {
        changedWhileDisabled_ = true;
    } else if (inReset_ == 0) {
        ++changing_;
        emit aboutToReset();
        --changing_;
    }
    ++inReset_;
}

void DataSet::endReset()
{
    if (--inReset_ == 0 && disabled_ == 0) {
        ++changing_;
        emit resetDone();
        --changing_;
    }
}

bool DataSet::accepts(const Row &row)
{
    if (!filtered_ || (!filter_ && !filterCallback_))
        return true;
    struct Probe {
        DataSet &ds;
        const Row *old;
        ~Probe() { ds.probe_ = old; }
    } guard{*this, probe_};
    probe_ = &row;
    if (filter_) {
        std::function<bool(const FilterNode &)> eval = [&](const FilterNode &n) -> bool {
            auto value = [&](const FilterNode::Operand &o) { return o.isField ? rowValue(row, o.field) : o.literal; };
            switch (n.kind) {
            case FilterNode::And: return eval(*n.a) && eval(*n.b);
            case FilterNode::Or: return eval(*n.a) || eval(*n.b);
            case FilterNode::Not: return !eval(*n.a);
            case FilterNode::IsNull: return isNullValue(value(n.left)) != n.negate;
            case FilterNode::Like: {
                const QVariant l = value(n.left), r = value(n.right);
                if (isNullValue(l) || isNullValue(r))
                    return false;
                return likeMatch(l.toString(), r.toString()) != n.negate;
            }
            case FilterNode::Compare: {
                const QVariant l = value(n.left), r = value(n.right);
                if (isNullValue(l) || isNullValue(r))
                    return false;
                const int c = compareValues(l, r);
                switch (n.op) {
                case FilterNode::Eq: return c == 0;
                case FilterNode::Ne: return c != 0;
                case FilterNode::Lt: return c < 0;
                case FilterNode::Gt: return c > 0;
                case FilterNode::Le: return c <= 0;
                case FilterNode::Ge: return c >= 0;
                }
            }
            }
            return false;
        };
        if (!eval(*filter_))
            return false;
    }
    return !filterCallback_ || filterCallback_(*this);
}

void DataSet::resetView(bool toFirst)
{
    const quint32 keep = (!toFirst && visibleCount() > 0) ? rowAt(cur_).id : 0;
    view_.clear();
    viewActive_ = (filtered_ && (filter_ || filterCallback_)) || !sortKeys_.empty();
    if (viewActive_) {
        if (!sortKeys_.empty())
            fetchAll();
        for (size_t i = 0; i < rows_.size(); ++i)
            if (accepts(rows_[i]))
                view_.push_back(quint32(i));
        if (!sortKeys_.empty()) {
            std::stable_sort(view_.begin(), view_.end(), [&](quint32 x, quint32 y) {
                for (const auto &[field, desc] : sortKeys_) {
                    const QVariant a = rowValue(rows_[x], field), b = rowValue(rows_[y], field);
                    const bool an = isNullValue(a), bn = isNullValue(b);
                    int c = an || bn ? (an == bn ? 0 : (an ? -1 : 1)) : compareValues(a, b);
                    if (desc)
                        c = -c;
                    if (c != 0)
                        return c < 0;
                }
                return false;
            });
        }
    }
    int pos = keep ? positionOfNatural(naturalIndexOf(keep)) : -1;
    if (pos < 0) {
        cur_ = 0;
        bof_ = true;
    } else {
        cur_ = pos;
        bof_ = false;
    }
    ensureVisible(1);
    eof_ = visibleCount() == 0;
    if (eof_)
        bof_ = true;
}

// ====================================================================== cursor

void DataSet::checkActive() const
{
    if (!isActive())
        throw DbError(ErrorKind::Other, QStringLiteral("Veri kümesi kapalıyken bu işlem yapılamaz."));
}

void DataSet::checkBrowseMode()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

bool DataSet::eof() const
{
    if (!isActive())
        return true;
    return eof_;
}

bool DataSet::isEmpty() const { return !isActive() || !ensureVisible(1); }

template <class Move>
void DataSet::scroll(Move &&move, bool afterScrollOnlyIfMoved)
{
    checkBrowseMode();
    doBeforeScroll();
    const bool moved = move();
    if (afterScrollOnlyIfMoved && !moved)
        return;
    notifyDetails();
    doAfterScroll();
}

void DataSet::first()
{
    scroll(
        [&] {
            cur_ = 0;
            bof_ = true;
            eof_ = !ensureVisible(1);
            return true;
        },
        false);
}

void DataSet::next()
{
    scroll(
        [&] {
            if (eof_)
                return false;
            bof_ = false;
            if (ensureVisible(cur_ + 2))
                ++cur_;
            else
                eof_ = true;
            return true;
        },
        true);
}

void DataSet::prior()
{
    scroll(
        [&] {
            if (bof_)
                return false;
            eof_ = false;
            if (cur_ > 0)
                --cur_;
            else
                bof_ = true;
            return true;
        },
        true);
}

void DataSet::last()
{
    scroll(
        [&] {
            fetchAll();
            const int n = visibleCount();
            cur_ = n > 0 ? n - 1 : 0;
            eof_ = true;
            bof_ = n == 0;
            return true;
        },
        false);
}

int DataSet::moveBy(int distance)
{
    int moved = 0;
    scroll(
        [&] {
            if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_))
                return false;
            const int from = cur_;
            if (distance > 0) {
                bof_ = false;
                const int target = cur_ + distance;
                if (ensureVisible(target + 1)) {
                    cur_ = target;
                } else {
                    cur_ = std::max(0, visibleCount() - 1);
                    eof_ = true;
                }
            } else {
                eof_ = false;
                const int target = cur_ + distance;
                if (target >= 0) {
                    cur_ = target;
                } else {
                    cur_ = 0;
                    bof_ = true;
                }
            }
            moved = cur_ - from;
            return true;
        },
        true);
    return moved;
}

int DataSet::recordCount() const
{
    if (!isActive())
        return 0;
    const_cast<DataSet *>(this)->fetchAll();
    return visibleCount();
}

int DataSet::recNo() const
{
    if (!isActive() || visibleCount() == 0)
        return 0;
    return cur_ + 1;
}

void DataSet::setRecNo(int recNo)
{
    checkActive();
    ensureVisible(recNo);
    const int n = visibleCount();
    if (n == 0)
        return;
    const int target = std::clamp(recNo, 1, n) - 1;
    if (target == cur_ && state_ == DataSetState::Browse)
        return;
    scroll(
        [&] {
            cur_ = std::clamp(target, 0, std::max(0, visibleCount() - 1));
            bof_ = eof_ = false;
            return true;
        },
        false);
}

Bookmark DataSet::bookmark() const
{
    if (!isActive() || visibleCount() == 0)
        return {};
    const quint32 id = rowAt(cur_).id;
    Bookmark b(8, Qt::Uninitialized);
    std::memcpy(b.data(), &generation_, 4);
    std::memcpy(b.data() + 4, &id, 4);
    return b;
}

bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    if (!isActive() || bookmark.size() != 8)
        return false;
    quint32 gen, id;
    std::memcpy(&gen, bookmark.constData(), 4);
    std::memcpy(&id, bookmark.constData() + 4, 4);
    return gen == generation_ && positionOfNatural(naturalIndexOf(id)) >= 0;
}

void DataSet::gotoBookmark(const Bookmark &bookmark)
{
    checkActive();
    if (!bookmarkValid(bookmark))
        throw DbError(ErrorKind::Other, QStringLiteral("Kayıt bulunamadı: yer imi artık geçerli değil."));
    quint32 id;
    std::memcpy(&id, bookmark.constData() + 4, 4);
    scroll(
        [&] {
            // A pending edit was posted or cancelled meanwhile; the row may have moved.
            const int pos = positionOfNatural(naturalIndexOf(id));
            if (pos < 0)
                throw DbError(ErrorKind::Other, QStringLiteral("Kayıt bulunamadı: yer imi artık geçerli değil."));
            cur_ = pos;
            bof_ = eof_ = false;
            return true;
        },
        false);
}

bool DataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    checkActive();
    const QStringList names = splitNames(fieldNames);
    if (names.isEmpty() || names.size() != values.size())
        throw DbError(ErrorKind::Other, QStringLiteral("Aranacak alanlar ile değerlerin sayısı uyuşmuyor: %1").arg(fieldNames));
    QVector<int> cols;
    for (const QString &n : names)
        cols << fieldByName(n).index();
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);
    int found = -1;
    scroll(
        [&] {
            for (int pos = 0; ensureVisible(pos + 1); ++pos) {
                const Row &row = rowAt(pos);
                bool match = true;
                for (int k = 0; match && k < cols.size(); ++k) {
                    const QVariant v = rowValue(row, cols[k]);
                    const QVariant &want = values[k];
                    if (isNullValue(want) || isNullValue(v)) {
                        match = isNullValue(want) && isNullValue(v);
                    } else if (v.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString) {
                        if (isNumber(v) || isTemporal(v)) {
                            match = compareValues(v, want, !ci) == 0;
                        } else {
                            const QString a = v.toString(), b = want.toString();
                            if (partial)
                                match = ci ? tov::text::turkishFold(a).startsWith(tov::text::turkishFold(b)) : a.startsWith(b);
                            else
                                match = ci ? tov::text::turkishCompare(a, b) == 0 : a == b;
                        }
                    } else {
                        match = compareValues(v, want, !ci) == 0;
                    }
                }
                if (match) {
                    found = pos;
                    break;
                }
            }
            if (found < 0)
                return false;
            cur_ = found;
            bof_ = eof_ = false;
            return true;
        },
        true);
    return found >= 0;
}

Field *DataSet::findField(const QString &name)
{
    for (const auto &f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &DataSet::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DbError(ErrorKind::MissingObject, QStringLiteral("Alan bulunamadı: %1").arg(name));
}

// ====================================================================== editing

void DataSet::edit()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    doBeforeEdit();
    buffer_ = rowValues(rowAt(cur_));
    modified_ = false;
    state_ = DataSetState::Edit;
    doAfterEdit();
}

void DataSet::insert()
{
    checkBrowseMode();
    doBeforeInsert();
    doBeforeScroll();
    const int pos = visibleCount() == 0 ? 0 : cur_;
    insertRowAt(pos, visibleCount() == 0 ? int(rows_.size()) : naturalAt(pos));
}

void DataSet::append()
{
    checkBrowseMode();
    // The new row goes after the last one.
    fetchAll();
    if (visibleCount() == 0) {
        insert();
        return;
    }
    doBeforeInsert();
    doBeforeScroll();
    insertRowAt(visibleCount(), int(rows_.size()));
}

bool DataSet::rowChangeIsLive()
{
    if (disabled_ > 0)
        changedWhileDisabled_ = true;
    return disabled_ == 0 && inReset_ == 0;
}

void DataSet::removeRowAt(int pos, int natural, bool live)
{
    ++changing_;
    if (live)
        emit rowsAboutToBeRemoved(pos, pos);
    rows_.erase(rows_.begin() + natural);
    if (viewActive_) {
        view_.erase(view_.begin() + pos);
        for (quint32 &v : view_)
            if (int(v) > natural)
                --v;
    }
    if (live)
        emit rowsRemoved(pos, pos);
    --changing_;
}

// A new row at position pos (natural index `natural`) in insert state; OnNewRecord may refuse
// it, and then the dataset is as it was.
void DataSet::insertRowAt(int pos, int natural)
{
    Row placeholder;
    placeholder.id = nextRowId_++;
    const bool live = rowChangeIsLive();
    const bool atEnd = natural == int(rows_.size());
    ++changing_;
    if (live)
        emit rowsAboutToBeInserted(pos, pos);
    rows_.insert(rows_.begin() + natural, placeholder);
    if (viewActive_) {
        if (!atEnd)
            for (quint32 &v : view_)
                if (int(v) >= natural)
                    ++v;
        view_.insert(view_.begin() + pos, quint32(natural));
    }
    if (live)
        emit rowsInserted(pos, pos);
    --changing_;
    const int oldCur = cur_;
    const bool oldBof = bof_, oldEof = eof_;
    cur_ = pos;
    bof_ = eof_ = false;
    state_ = DataSetState::Insert;
    buffer_ = QVector<QVariant>(int(fields_.size()));
    modified_ = false;
    try {
        doOnNewRecord();
    } catch (...) {
        state_ = DataSetState::Browse;
        buffer_.clear();
        removeRowAt(pos, natural, live);
        cur_ = oldCur;
        bof_ = oldBof;
        eof_ = oldEof;
        throw;
    }
    modified_ = false;
    notifyDetails();
    doAfterInsert();
    doAfterScroll();
}

QVariant DataSet::coerce(const Field &field, const QVariant &value) const
{
    if (isNullValue(value))
        return {};
    auto bad = [&](const char *what) {
        return DbError(ErrorKind::Other,
                       QStringLiteral("'%1' alanına %2 girilmeli: %3").arg(field.fieldName(), QString::fromUtf8(what), value.toString()));
    };
    switch (field.dataType()) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::BigInt: {
        if (value.typeId() == QMetaType::QString) {
            bool ok = false;
            const qlonglong v = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                throw bad("bir tamsayı");
            return v;
        }
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            if (d != double(qlonglong(d)))
                throw bad("bir tamsayı");
            return qlonglong(d);
        }
        if (isNumber(value))
            return value.toLongLong();
        throw bad("bir tamsayı");
    }
    case FieldType::Boolean: {
        if (isNumber(value))
            return qlonglong(value.toDouble() != 0 ? 1 : 0);
        const QString s = value.toString().trimmed();
        if (s == u"1" || s.compare(u"true", Qt::CaseInsensitive) == 0)
            return qlonglong(1);
        if (s == u"0" || s.compare(u"false", Qt::CaseInsensitive) == 0)
            return qlonglong(0);
        throw bad("0 ya da 1");
    }
    case FieldType::Float:
    case FieldType::Decimal: {
        double d = 0;
        if (!toNumber(value, &d))
            throw bad("bir sayı");
        return d;
    }
    case FieldType::DateTime:
    case FieldType::Date: {
        QDateTime dt = toMoment(value);
        if (!dt.isValid())
            throw bad("bir tarih");
        if (field.dataType() == FieldType::Date)
            return dt.date();
        return dt;
    }
    case FieldType::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        const QTime t = parseTimeText(value.toString());
        if (!t.isValid())
            throw bad("bir saat");
        return t;
    }
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Guid: return value.toString();
    case FieldType::Blob: return value.toByteArray();
    case FieldType::Unknown: return value;
    }
    return value;
}

void DataSet::checkRequired()
{
    for (const auto &f : fields_)
        if (f->required_ && isNullValue(buffer_.value(f->index_)))
            throw DbError(ErrorKind::Other, QStringLiteral("'%1' alanına bir değer girilmelidir.").arg(f->fieldName()));
}

void DataSet::post()
{
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    doBeforePost();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    checkRequired();
    const bool inserting = state_ == DataSetState::Insert;
    const quint32 id = rowAt(cur_).id;
    QVector<QVariant> values = buffer_;
    for (;;) {
        try {
            if (cached_) {
                const int natural = naturalIndexOf(id);
                const Row before = rows_[size_t(natural)];
                if (!inserting && !changeFor(id)) {
                    Change c;
                    c.kind = Change::Update;
                    c.id = id;
                    c.original = before;
                    changes_.push_back(c);
                } else if (inserting) {
                    Change c;
                    c.kind = Change::Insert;
                    c.id = id;
                    changes_.push_back(c);
                }
                ++changeVersion_;
            } else {
                fetchAll();
                values = buffer_;
                if (inserting) {
                    writeRow(Change::Insert, nullptr, &values);
                } else {
                    const QVector<QVariant> original = rowValues(rows_[size_t(naturalIndexOf(id))]);
                    writeRow(Change::Update, &original, &values);
                }
            }
            break;
        } catch (const DbError &e) {
            PostErrorAction action = PostErrorAction::Fail;
            doOnPostError(e, action);
            if (action == PostErrorAction::Retry)
                continue;
            throw;
        }
    }
    const int natural = naturalIndexOf(id);
    rows_[size_t(natural)] = makeRow(values, id);
    state_ = DataSetState::Browse;
    buffer_.clear();
    modified_ = false;
    const int pos = positionOfNatural(natural);
    if (pos >= 0)
        cur_ = pos;
    if (disabled_ > 0)
        changedWhileDisabled_ = true;
    else if (inReset_ == 0 && pos >= 0)
        emit rowChanged(pos);
    notifyDetails();
    doAfterPost();
}

void DataSet::cancel()
{
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    doBeforeCancel();
    const bool inserting = state_ == DataSetState::Insert;
    state_ = DataSetState::Browse;
    buffer_.clear();
    modified_ = false;
    const bool live = rowChangeIsLive();
    if (inserting) {
        const int pos = cur_;
        removeRowAt(pos, naturalAt(pos), live);
        const int n = visibleCount();
        if (n == 0) {
            cur_ = 0;
            bof_ = eof_ = true;
        } else if (cur_ >= n) {
            cur_ = n - 1;
            eof_ = true;
        }
    } else if (live) {
        emit rowChanged(cur_);
    }
    notifyDetails();
    doAfterCancel();
}

void DataSet::deleteRecord()
{
    checkActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("Boş veri kümesinde kayıt silinemez."));
    doBeforeDelete();
    doBeforeScroll();
    const quint32 id = rowAt(cur_).id;
    if (cached_) {
        const int natural = naturalIndexOf(id);
        Change *existing = changeFor(id);
        Row original = rows_[size_t(natural)];
        bool write = true;
        if (existing) {
            write = existing->kind != Change::Insert;
            if (existing->kind == Change::Update)
                original = existing->original;
            changes_.erase(changes_.begin() + (existing - changes_.data()));
        }
        if (write) {
            Change c;
            c.kind = Change::Delete;
            c.id = id;
            c.original = original;
            c.naturalIndex = natural;
            changes_.push_back(c);
        }
        ++changeVersion_;
    } else {
        fetchAll();
        const QVector<QVariant> original = rowValues(rows_[size_t(naturalIndexOf(id))]);
        writeRow(Change::Delete, &original, nullptr);
    }
    // The row goes; the cursor stands on the next one, or on the new last one at the end.
    state_ = DataSetState::Browse;
    buffer_.clear();
    modified_ = false;
    const int natural = naturalIndexOf(id);
    const int pos = positionOfNatural(natural);
    removeRowAt(pos, natural, rowChangeIsLive());
    ensureVisible(pos + 1);
    const int n = visibleCount();
    if (n == 0) {
        cur_ = 0;
        bof_ = eof_ = true;
    } else if (pos >= n) {
        cur_ = n - 1;
        bof_ = false;
        eof_ = true;
    } else {
        cur_ = pos;
        bof_ = eof_ = false;
    }
    notifyDetails();
    doAfterDelete();
    doAfterScroll();
}

UpdateStatus DataSet::updateStatus() const
{
    if (!isActive() || visibleCount() == 0)
        return UpdateStatus::Unmodified;
    if (state_ == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const quint32 id = rowAt(cur_).id;
    for (const Change &c : changes_)
        if (c.id == id)
            return c.kind == Change::Insert ? UpdateStatus::Inserted : UpdateStatus::Modified;
    return UpdateStatus::Unmodified;
}

// ====================================================================== statements

QString DataSet::whereFor(const QVector<QVariant> &original, QVariantList &binds, const QVector<int> &changed)
{
    TableInfo &t = *table_;
    Dialect &d = connection_->dialect();
    QStringList parts;
    auto add = [&](int field) {
        const QString name = d.quoteIdentifier(fields_[size_t(field)]->fieldName());
        if (isNullValue(original.value(field))) {
            parts << name + QStringLiteral(" IS NULL");
        } else {
            parts << name + QStringLiteral(" = ?");
            binds << original.value(field);
        }
    };
    if (!t.keyFields.isEmpty()) {
        for (int f : std::as_const(t.keyFields))
            add(f);
        // The changed columns must still hold what this desk read: a row another desk changed
        // meanwhile matches nothing, and its change is not overwritten. Values the engine cannot
        // compare exactly (blobs, floating point, SQL Server's old text types) are left out.
        for (int f : changed) {
            if (t.keyFields.contains(f))
                continue;
            const int c = t.column.value(f, -1);
            const FieldType type = fields_[size_t(f)]->dataType();
            if (c < 0 || type == FieldType::Blob || type == FieldType::Float)
                continue;
            const QString native = t.columns[c].nativeType.toLower();
            if (connection_->engine() == Engine::SqlServer && (native == u"text" || native == u"ntext" || native == u"image"))
                continue;
            add(f);
        }
    } else {
        for (int f = 0; f < int(fields_.size()); ++f) {
            const FieldType type = fields_[size_t(f)]->dataType();
            if (t.column.value(f, -1) >= 0 && type != FieldType::Blob && type != FieldType::Memo)
                add(f);
        }
    }
    if (parts.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("Kayıt veritabanına yazılamaz: satırı belirleyen alan yok."));
    return parts.join(QStringLiteral(" AND "));
}

QVector<QVariant> DataSet::reselect(const QVector<QVariant> &keyValues, bool *found)
{
    TableInfo &t = *table_;
    Dialect &d = connection_->dialect();
    *found = false;
    QStringList cols;
    QVector<int> fieldsRead;
    for (int f = 0; f < int(fields_.size()); ++f) {
        if (t.column.value(f, -1) < 0)
            continue;
        cols << d.quoteIdentifier(fields_[size_t(f)]->fieldName());
        fieldsRead << f;
    }
    QVector<QVariant> out(int(fields_.size()));
    if (cols.isEmpty())
        return out;
    QVariantList binds;
    const QString where = whereFor(keyValues, binds);
    Query q = connection_->queryNative(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(QStringLiteral(", ")), d.quoteIdentifier(t.table), where), binds);
    if (!q.next())
        return out;
    for (int i = 0; i < fieldsRead.size(); ++i) {
        const Field &f = *fields_[size_t(fieldsRead[i])];
        QVariant v = q.value(i);
        // Catalog reads come back as the engine stores them: dates of the embedded database as text.
        if (!isNullValue(v) && v.typeId() == QMetaType::QString) {
            if (f.dataType() == FieldType::DateTime || f.dataType() == FieldType::Date) {
                const QDateTime dt = parseDateTimeText(v.toString());
                if (dt.isValid())
                    v = f.dataType() == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
            } else if (f.dataType() == FieldType::Time) {
                const QTime tm = parseTimeText(v.toString());
                if (tm.isValid())
                    v = tm;
            }
        }
        out[fieldsRead[i]] = v;
    }
    *found = !q.next();
    return out;
}

// Runs the statement of one change. Insert: *values is the row, and gets the key and defaults
// the server gave. Update: *original as the database holds it, *values as it is to be.
// Delete: *original.
void DataSet::writeRow(int kind, const QVector<QVariant> *original, QVector<QVariant> *values)
{
    TableInfo &t = tableInfo();
    Dialect &d = connection_->dialect();
    if (t.quotedFields.size() != int(fields_.size())) {
        t.quotedFields.clear();
        t.insertTexts.clear();
        for (const auto &f : fields_)
            t.quotedFields.append(d.quoteIdentifier(f->fieldName()));
        t.quotedTable = d.quoteIdentifier(t.table);
    }
    const QString &table = t.quotedTable;
    auto quoted = [&](int f) { return t.quotedFields[f]; };
    auto exactlyOne = [&](const QString &where, const QVariantList &binds) {
        // Without a key a statement could meet several equal rows; it runs only when it meets one.
        if (!t.keyFields.isEmpty())
            return;
        Query q = connection_->queryNative(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), binds);
        const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
        if (n == 0)
            throw DbError(ErrorKind::NoRowMatched, kNoRowMatched);
        if (n > 1)
            throw DbError(ErrorKind::Other,
                          QStringLiteral("Kayıt tek olarak belirlenemiyor: '%1' tablosunun birincil anahtarı yok ve aynı değerlerde %2 kayıt var.")
                              .arg(t.table)
                              .arg(n));
    };

    switch (kind) {
    case Change::Insert: {
        QVector<QVariant> &row = *values;
        QByteArray mask(int(fields_.size()), '0');
        QVariantList binds;
        binds.reserve(int(fields_.size()));
        for (int f = 0; f < int(fields_.size()); ++f) {
            if (t.column.value(f, -1) < 0 || isNullValue(row.value(f)))
                continue;
            mask[f] = '1';
            binds << row[f];
        }
        QString &sql = t.insertTexts[mask];
        if (sql.isEmpty()) {
            QStringList cols, marks;
            for (int f = 0; f < int(fields_.size()); ++f)
                if (mask[f] == '1') {
                    cols << quoted(f);
                    marks << QStringLiteral("?");
                }
            sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        const int n = connection_->execNative(sql, binds);
        if (n != 1)
            throw DbError(ErrorKind::Other, QStringLiteral("Kayıt eklenemedi: '%1' tablosuna satır yazılmadı.").arg(t.table), {}, sql);
        if (t.identityField >= 0 && isNullValue(row.value(t.identityField))) {
            const QVariant id = connection_->lastInsertId();
            if (!isNullValue(id))
                row[t.identityField] = coerce(*fields_[size_t(t.identityField)], id);
        }
        // Read back what the server filled in: the defaults of the columns the row left empty.
        bool keyKnown = !t.keyFields.isEmpty();
        for (int f : std::as_const(t.keyFields))
            keyKnown = keyKnown && !isNullValue(row.value(f));
        bool serverFilled = false;
        for (int f = 0; f < int(fields_.size()) && !serverFilled; ++f) {
            const int c = t.column.value(f, -1);
            serverFilled = c >= 0 && f != t.identityField && isNullValue(row.value(f)) && !t.columns[c].defaultText.isEmpty();
        }
        if (keyKnown && serverFilled) {
            bool found = false;
            const QVector<QVariant> back = reselect(row, &found);
            if (found)
                for (int f = 0; f < int(fields_.size()); ++f)
                    if (t.column.value(f, -1) >= 0)
                        row[f] = back[f];
        }
        return;
    }
    case Change::Update: {
        QStringList sets;
        QVariantList binds;
        QVector<int> changed;
        for (int f = 0; f < int(fields_.size()); ++f) {
            if (t.column.value(f, -1) < 0 || sameValue(original->value(f), values->value(f)))
                continue;
            sets << quoted(f) + QStringLiteral(" = ?");
            binds << values->value(f);
            changed << f;
        }
        if (sets.isEmpty())
            return;
        QVariantList whereBinds;
        const QString where = whereFor(*original, whereBinds, changed);
        exactlyOne(where, whereBinds);
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where);
        const int n = connection_->execNative(sql, binds + whereBinds);
        if (n != 1)
            throw DbError(ErrorKind::NoRowMatched, kNoRowMatched, {}, sql);
        return;
    }
    case Change::Delete: {
        QVariantList binds;
        const QString where = whereFor(*original, binds);
        exactlyOne(where, binds);
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where);
        const int n = connection_->execNative(sql, binds);
        if (n != 1)
            throw DbError(ErrorKind::NoRowMatched, kNoRowMatched, {}, sql);
        return;
    }
    }
}

void DataSet::resync()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        throw DbError(ErrorKind::Other, QStringLiteral("Kayıt düzenlenirken veritabanından yenilenemez."));
    if (isEmpty())
        return;
    fetchAll();
    TableInfo &t = tableInfo();
    const quint32 id = rowAt(cur_).id;
    Change *c = changeFor(id);
    if (c && c->kind == Change::Insert)
        throw DbError(ErrorKind::Other, QStringLiteral("Kayıt henüz veritabanına yazılmadı; yenilenemez."));
    const int natural = naturalIndexOf(id);
    const QVector<QVariant> original = rowValues(c ? c->original : rows_[size_t(natural)]);
    bool found = false;
    const QVector<QVariant> back = reselect(original, &found);
    if (!found)
        throw DbError(ErrorKind::NoRowMatched, kNoRowMatched);
    QVector<QVariant> values = rowValues(rows_[size_t(naturalIndexOf(id))]);
    for (int f = 0; f < values.size(); ++f)
        if (t.column.value(f, -1) >= 0)
            values[f] = back[f];
    if ((c = changeFor(id)))
        changes_.erase(changes_.begin() + (c - changes_.data()));
    ++changeVersion_;
    const int nat = naturalIndexOf(id);
    rows_[size_t(nat)] = makeRow(values, id);
    const int pos = positionOfNatural(nat);
    if (disabled_ > 0)
        changedWhileDisabled_ = true;
    else if (inReset_ == 0 && pos >= 0)
        emit rowChanged(pos);
    notifyDetails();
}

// ====================================================================== cached changes

int DataSet::pendingCount() const { return int(changes_.size()); }

void DataSet::setCachedUpdates(bool on)
{
    if (on == cached_)
        return;
    if (!on && !changes_.empty())
        throw DbError(ErrorKind::Other,
                      QStringLiteral("Bekleyen değişiklikler varken önbellekli güncelleme kapatılamaz; önce uygulanmalı ya da vazgeçilmeli."));
    cached_ = on;
}

void DataSet::writeUpdates()
{
    checkBrowseMode();
    written_.reset();
    fetchAll();
    auto results = std::make_unique<std::vector<Written>>();
    for (size_t i = 0; i < changes_.size(); ++i) {
        const Change c = changes_[i];
        switch (c.kind) {
        case Change::Insert: {
            QVector<QVariant> values = rowValues(rows_[size_t(naturalIndexOf(c.id))]);
            writeRow(Change::Insert, nullptr, &values);
            results->push_back({c.id, values});
            break;
        }
        case Change::Update: {
            const QVector<QVariant> original = rowValues(c.original);
            QVector<QVariant> values = rowValues(rows_[size_t(naturalIndexOf(c.id))]);
            writeRow(Change::Update, &original, &values);
            break;
        }
        case Change::Delete: {
            const QVector<QVariant> original = rowValues(c.original);
            writeRow(Change::Delete, &original, nullptr);
            break;
        }
        }
    }
    written_ = std::move(results);
    writtenVersion_ = changeVersion_;
}

void DataSet::commitUpdates()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        throw DbError(ErrorKind::Other, QStringLiteral("Kayıt düzenlenirken değişiklikler kaydedilmiş sayılamaz."));
    if (written_ && writtenVersion_ != changeVersion_)
        throw DbError(ErrorKind::Other, QStringLiteral("Değişiklikler yazıldıktan sonra yeni değişiklik yapıldı; önce yeniden yazılmalı."));
    if (written_) {
        for (const Written &w : *written_) {
            const int natural = naturalIndexOf(w.id);
            if (natural < 0)
                continue;
            rows_[size_t(natural)] = makeRow(w.values, w.id);
            const int pos = positionOfNatural(natural);
            if (disabled_ > 0)
                changedWhileDisabled_ = true;
            else if (inReset_ == 0 && pos >= 0)
                emit rowChanged(pos);
        }
    }
    written_.reset();
    changes_.clear();
    ++changeVersion_;
}

void DataSet::applyUpdates()
{
    checkBrowseMode();
    if (changes_.empty())
        return;
    const bool own = !connection_->inTransaction();
    if (own)
        connection_->begin();
    try {
        writeUpdates();
        if (own)
            connection_->commit();
    } catch (...) {
        written_.reset();
        if (own) {
            try {
                connection_->rollback();
            } catch (const DbError &) {
            }
        }
        throw;
    }
    commitUpdates();
}

void DataSet::cancelUpdates()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    if (changes_.empty())
        return;
    beginReset();
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        switch (it->kind) {
        case Change::Insert: {
            const int natural = naturalIndexOf(it->id);
            if (natural >= 0)
                rows_.erase(rows_.begin() + natural);
            break;
        }
        case Change::Update: {
            const int natural = naturalIndexOf(it->id);
            if (natural >= 0)
                rows_[size_t(natural)] = it->original;
            break;
        }
        case Change::Delete: {
            Row r = it->original;
            r.id = it->id;
            rows_.insert(rows_.begin() + std::min<size_t>(size_t(it->naturalIndex), rows_.size()), r);
            break;
        }
        }
    }
    changes_.clear();
    written_.reset();
    ++changeVersion_;
    view_.clear();
    viewActive_ = false;
    resetView(true);
    endReset();
    notifyDetails();
}

// ====================================================================== filter and sort

void DataSet::setFilterText(const QString &filter)
{
    std::shared_ptr<FilterNode> node;
    if (!filter.trimmed().isEmpty()) {
        FilterParser parser(filter);
        node = parser.parse<FilterNode>();
        if (isActive())
            node->bind(*this);
    }
    if (isActive())
        checkBrowseMode();
    filterText_ = filter;
    filter_ = node;
    if (isActive() && filtered_) {
        scroll(
            [&] {
                beginReset();
                resetView(true);
                endReset();
                return true;
            },
            false);
    }
}

void DataSet::setFiltered(bool on)
{
    if (on == filtered_)
        return;
    if (isActive())
        checkBrowseMode();
    filtered_ = on;
    if (isActive()) {
        scroll(
            [&] {
                beginReset();
                resetView(true);
                endReset();
                return true;
            },
            false);
    }
}

void DataSet::setFilterCallback(std::function<bool(DataSet &)> accept)
{
    if (isActive())
        checkBrowseMode();
    filterCallback_ = std::move(accept);
    if (isActive() && filtered_) {
        scroll(
            [&] {
                beginReset();
                resetView(true);
                endReset();
                return true;
            },
            false);
    }
}

void DataSet::setSort(const QString &sort)
{
    std::vector<std::pair<int, bool>> keys;
    for (const QString &part : splitNames(sort)) {
        const QStringList words = part.split(u' ', Qt::SkipEmptyParts);
        const bool desc = words.size() > 1 && words[1].compare(u"DESC", Qt::CaseInsensitive) == 0;
        if (words.size() > 2 || (words.size() == 2 && !desc && words[1].compare(u"ASC", Qt::CaseInsensitive) != 0))
            throw DbError(ErrorKind::Syntax, QStringLiteral("Sıralama hatalı: %1").arg(sort));
        if (isActive())
            keys.emplace_back(fieldByName(words[0]).index(), desc);
    }
    if (isActive())
        checkBrowseMode();
    sortText_ = sort;
    if (!isActive())
        return;
    sortKeys_ = keys;
    beginReset();
    resetView(false);
    endReset();
}

// ====================================================================== master/detail

void DataSet::setMasterSource(DataSet *master)
{
    if (master == master_)
        return;
    for (DataSet *m = master; m; m = m->master_)
        if (m == this)
            throw DbError(ErrorKind::Other, QStringLiteral("Bir veri kümesi kendi ana veri kümesi olamaz."));
    if (master_)
        master_->details_.removeAll(QPointer<DataSet>(this));
    master_ = master;
    if (master_)
        master_->details_.append(QPointer<DataSet>(this));
}

QVariantList DataSet::masterValues() const
{
    QVariantList out;
    if (!master_ || !master_->isActive())
        return out;
    for (const Parameter &p : parameters_)
        if (Field *mf = master_->findField(p.name_))
            out << mf->value();
    return out;
}

void DataSet::notifyDetails()
{
    if (details_.isEmpty())
        return;
    if (disabled_ > 0) {
        masterMovedWhileDisabled_ = true;
        return;
    }
    details_.removeAll(QPointer<DataSet>());
    const QVector<QPointer<DataSet>> details = details_;
    for (const QPointer<DataSet> &d : details)
        if (d)
            d->masterChanged();
}

void DataSet::masterChanged()
{
    if (!isActive() || !master_ || !master_->isActive())
        return;
    const QVariantList values = masterValues();
    if (values.size() == masterValuesUsed_.size()) {
        bool same = true;
        for (int i = 0; same && i < values.size(); ++i)
            same = sameValue(values[i], masterValuesUsed_[i]);
        if (same)
            return;
    }
    checkBrowseMode();
    close();
    open();
}

void DataSet::disableControls() { ++disabled_; }

void DataSet::enableControls()
{
    if (disabled_ == 0 || --disabled_ > 0)
        return;
    if (changedWhileDisabled_) {
        changedWhileDisabled_ = false;
        if (inReset_ == 0) {
            ++changing_;
            emit aboutToReset();
            emit resetDone();
            --changing_;
        }
    }
    if (masterMovedWhileDisabled_) {
        masterMovedWhileDisabled_ = false;
        notifyDetails();
    }
}

// ====================================================================== hooks

void DataSet::doBeforeOpen()
{
    if (events_.beforeOpen)
        events_.beforeOpen(*this);
}
void DataSet::doAfterOpen()
{
    if (events_.afterOpen)
        events_.afterOpen(*this);
}
void DataSet::doBeforeClose()
{
    if (events_.beforeClose)
        events_.beforeClose(*this);
}
void DataSet::doAfterClose()
{
    if (events_.afterClose)
        events_.afterClose(*this);
}
void DataSet::doBeforeInsert()
{
    if (events_.beforeInsert)
        events_.beforeInsert(*this);
}
void DataSet::doOnNewRecord()
{
    if (events_.onNewRecord)
        events_.onNewRecord(*this);
}
void DataSet::doAfterInsert()
{
    if (events_.afterInsert)
        events_.afterInsert(*this);
}
void DataSet::doBeforeEdit()
{
    if (events_.beforeEdit)
        events_.beforeEdit(*this);
}
void DataSet::doAfterEdit()
{
    if (events_.afterEdit)
        events_.afterEdit(*this);
}
void DataSet::doBeforePost()
{
    if (events_.beforePost)
        events_.beforePost(*this);
}
void DataSet::doAfterPost()
{
    if (events_.afterPost)
        events_.afterPost(*this);
}
void DataSet::doBeforeCancel()
{
    if (events_.beforeCancel)
        events_.beforeCancel(*this);
}
void DataSet::doAfterCancel()
{
    if (events_.afterCancel)
        events_.afterCancel(*this);
}
void DataSet::doBeforeDelete()
{
    if (events_.beforeDelete)
        events_.beforeDelete(*this);
}
void DataSet::doAfterDelete()
{
    if (events_.afterDelete)
        events_.afterDelete(*this);
}
void DataSet::doBeforeScroll()
{
    if (events_.beforeScroll)
        events_.beforeScroll(*this);
}
void DataSet::doAfterScroll()
{
    if (events_.afterScroll)
        events_.afterScroll(*this);
}
void DataSet::doOnPostError(const DbError &error, PostErrorAction &action)
{
    if (events_.onPostError)
        events_.onPostError(*this, error, action);
}

} // namespace tov::db
