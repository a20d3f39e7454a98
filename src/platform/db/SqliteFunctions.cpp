#include "platform/db/SqliteFunctions.h"
#include "platform/db/DbError.h"
#include "platform/db/Cultures.h"
#include "platform/db/NumberTypes.h"
#include "platform/text/SqlLike.h"
#include "platform/text/TurkishCase.h"

// Built twice: into the program, calling SQLite directly, and as the loadable extension
// (TOV_SQLITE_EXTENSION) that gives the sqlite3 shell and other SQLite tools the same
// functions and collations, calling SQLite through the table the host hands over.
#ifdef TOV_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1
#else
#include <sqlite3.h>
#endif

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// T-SQL semantics the translator leans on, implemented where SQLite's own functions differ:
// Turkish case-insensitive text (collation, LIKE, UPPER/LOWER, CHARINDEX, REPLACE), T-SQL's
// date arithmetic on the text date-times the embedded database stores ('YYYY-MM-DD HH:MM:SS',
// local time), CONVERT's date styles, and a '+' that adds numbers and joins texts.

namespace tov::db {

namespace {

using tov::text::decodeUtf8;
using tov::text::turkishFold;
using tov::text::turkishWeight;

// ---------------------------------------------------------------- small helpers

struct Utf8 {
    const unsigned char *p = nullptr;
    int n = 0;
};

inline Utf8 textOf(sqlite3_value *v)
{
    Utf8 t;
    t.p = sqlite3_value_text(v);
    t.n = sqlite3_value_bytes(v);
    return t;
}

inline bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

void resultText(sqlite3_context *ctx, const std::string &s)
{
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const std::string &message) { sqlite3_result_error(ctx, message.c_str(), -1); }

// Code points of a UTF-8 text, optionally folded.
void decodeAll(const Utf8 &t, std::u32string &out, bool fold)
{
    out.clear();
    out.reserve(size_t(t.n));
    const unsigned char *p = t.p, *end = t.p + t.n;
    while (p < end) {
        const char32_t c = decodeUtf8(p, end);
        out.push_back(fold ? turkishFold(c) : c);
    }
}

// Byte offsets of each code point start, plus the end.
void codePointOffsets(const Utf8 &t, std::vector<int> &offsets)
{
    offsets.clear();
    const unsigned char *p = t.p, *end = t.p + t.n;
    while (p < end) {
        offsets.push_back(int(p - t.p));
        decodeUtf8(p, end);
    }
    offsets.push_back(t.n);
}

// ---------------------------------------------------------------- collation, case

// Trailing blanks do not count, as in SQL Server's comparison of texts ('ab ' = 'ab').
int collateTrNoCase(void *, int n1, const void *a, int n2, const void *b)
{
    const char *ca = static_cast<const char *>(a), *cb = static_cast<const char *>(b);
    while (n1 > 0 && ca[n1 - 1] == ' ')
        --n1;
    while (n2 > 0 && cb[n2 - 1] == ' ')
        --n2;
    return tov::text::turkishCompareUtf8(ca, n1, cb, n2);
}

template <char32_t (*Map)(char32_t)>
void mapCase(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Utf8 t = textOf(argv[0]);
    std::string out;
    out.reserve(size_t(t.n) + 4);
    const unsigned char *p = t.p, *end = t.p + t.n;
    while (p < end) {
        const unsigned char *start = p;
        const char32_t c = decodeUtf8(p, end);
        if (c >= 0xDC80 && c <= 0xDCFF && p - start == 1)
            out.push_back(char(*start)); // keep a malformed byte as it was
        else
            tov::text::appendUtf8(out, Map(c));
    }
    resultText(ctx, out);
}

// ---------------------------------------------------------------- LIKE

// A compiled T-SQL LIKE pattern: '%' any run, '_' one character, [abc], [a-f], [^a] classes;
// an optional escape character makes the next character literal. Letters compare folded.
struct LikePattern {
    enum Kind : unsigned char { Literal, One, Any, Class };
    struct Item {
        Kind kind;
        bool negate = false;
        char32_t ch = 0;     // Literal: folded code point
        int classBegin = 0;  // Class: index into ranges
        int classEnd = 0;
    };
    std::vector<Item> items;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges; // weights, inclusive
    std::string source;
    char32_t escape = 0;
    bool hasEscape = false;
};

void compileLike(LikePattern &lp, const std::u32string &pat)
{
    lp.items.clear();
    lp.ranges.clear();
    const size_t n = pat.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = pat[i];
        if (lp.hasEscape && c == lp.escape) {
            if (i + 1 < n) {
                lp.items.push_back({LikePattern::Literal, false, turkishFold(pat[++i])});
                continue;
            }
            lp.items.push_back({LikePattern::Literal, false, turkishFold(c)});
            continue;
        }
        if (c == U'%') {
            if (lp.items.empty() || lp.items.back().kind != LikePattern::Any)
                lp.items.push_back({LikePattern::Any});
            continue;
        }
        if (c == U'_') {
            lp.items.push_back({LikePattern::One});
            continue;
        }
        if (c == U'[') {
            size_t j = i + 1;
            bool negate = false;
            if (j < n && pat[j] == U'^') {
                negate = true;
                ++j;
            }
            size_t close = j;
            while (close < n && pat[close] != U']')
                ++close;
            if (close < n) {
                LikePattern::Item item{LikePattern::Class, negate};
                item.classBegin = int(lp.ranges.size());
                for (size_t k = j; k < close; ++k) {
                    const std::uint32_t lo = turkishWeight(turkishFold(pat[k]));
                    if (k + 2 < close && pat[k + 1] == U'-') {
                        const std::uint32_t hi = turkishWeight(turkishFold(pat[k + 2]));
                        lp.ranges.emplace_back(lo, hi);
                        k += 2;
                    } else {
                        lp.ranges.emplace_back(lo, lo);
                    }
                }
                item.classEnd = int(lp.ranges.size());
                lp.items.push_back(item);
                i = close;
                continue;
            }
            // An unclosed bracket is an ordinary character.
        }
        lp.items.push_back({LikePattern::Literal, false, turkishFold(c)});
    }
}

inline bool itemMatches(const LikePattern &lp, const LikePattern::Item &it, char32_t folded)
{
    switch (it.kind) {
    case LikePattern::Literal: return it.ch == folded;
    case LikePattern::One: return true;
    case LikePattern::Class: {
        const std::uint32_t w = turkishWeight(folded);
        bool in = false;
        for (int k = it.classBegin; k < it.classEnd && !in; ++k)
            in = w >= lp.ranges[size_t(k)].first && w <= lp.ranges[size_t(k)].second;
        return in != it.negate;
    }
    case LikePattern::Any: break;
    }
    return false;
}

bool likeMatch(const LikePattern &lp, const std::u32string &text)
{
    return tov::text::wildcardMatch(
        text.size(), lp.items.size(), [&](size_t p) { return lp.items[p].kind == LikePattern::Any; },
        [&](size_t p, size_t t) { return itemMatches(lp, lp.items[p], text[t]); });
}

void destroyLike(void *p) { delete static_cast<LikePattern *>(p); }

// like(pattern, text [, escape]) -- SQLite calls it for "text LIKE pattern [ESCAPE e]".
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    bool hasEscape = false;
    if (argc == 3) {
        std::u32string e;
        decodeAll(textOf(argv[2]), e, false);
        if (e.size() != 1) {
            resultError(ctx, "LIKE: ESCAPE tek bir karakter olmalı");
            return;
        }
        escape = e[0];
        hasEscape = true;
    }
    const Utf8 pat = textOf(argv[0]);
    auto *lp = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!lp || lp->hasEscape != hasEscape || lp->escape != escape || lp->source.size() != size_t(pat.n) ||
        std::memcmp(lp->source.data(), pat.p, size_t(pat.n)) != 0) {
        lp = new LikePattern;
        lp->source.assign(reinterpret_cast<const char *>(pat.p), size_t(pat.n));
        lp->escape = escape;
        lp->hasEscape = hasEscape;
        std::u32string p32;
        decodeAll(pat, p32, false);
        compileLike(*lp, p32);
        sqlite3_set_auxdata(ctx, 0, lp, destroyLike);
        lp = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!lp) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    thread_local std::u32string text;
    decodeAll(textOf(argv[1]), text, true);
    sqlite3_result_int(ctx, likeMatch(*lp, text) ? 1 : 0);
}

// ---------------------------------------------------------------- GUID

void newId(sqlite3_context *ctx, int, sqlite3_value **)
{
    unsigned char b[16];
    sqlite3_randomness(16, b);
    b[6] = (b[6] & 0x0F) | 0x40; // version 4
    b[8] = (b[8] & 0x3F) | 0x80; // RFC 4122 variant
    char out[37];
    static const char hex[] = "0123456789ABCDEF";
    int o = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[o++] = '-';
        out[o++] = hex[b[i] >> 4];
        out[o++] = hex[b[i] & 15];
    }
    sqlite3_result_text(ctx, out, 36, SQLITE_TRANSIENT);
}

// ---------------------------------------------------------------- dates

constexpr std::int64_t kMsPerDay = 86400000;

std::int64_t daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468; // days since 1970-01-01
}

void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = int(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = int(yoe + era * 400 + (m <= 2));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m)
{
    static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : dm[m - 1];
}

const std::int64_t kDay1900 = daysFromCivil(1900, 1, 1);

struct Moment {
    std::int64_t days = 0; // since 1970-01-01
    std::int64_t ms = 0;   // within the day
    bool hasDate = true;
    bool hasTime = true;
};

struct Cursor {
    const char *p;
    const char *e;
    bool done() const { return p >= e; }
    char peek() const { return p < e ? *p : '\0'; }
};

// Exactly `digits` digits (or, when digits is negative, 1 to -digits of them).
bool readNumber(Cursor &c, int digits, int &value)
{
    const int want = digits < 0 ? -digits : digits;
    int got = 0;
    value = 0;
    while (got < want && c.p < c.e && *c.p >= '0' && *c.p <= '9') {
        value = value * 10 + (*c.p - '0');
        ++c.p;
        ++got;
    }
    return digits < 0 ? got > 0 : got == want;
}

void skipBlanks(Cursor &c)
{
    while (c.p < c.e && (*c.p == ' ' || *c.p == '\t'))
        ++c.p;
}

bool validDate(int y, int m, int d) { return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m); }

// hh:mi[:ss[.fff]] with optional AM/PM; the cursor stands on the hour.
bool readTime(Cursor &c, std::int64_t &ms)
{
    int h = 0, mi = 0, s = 0, frac = 0;
    if (!readNumber(c, -2, h) || c.peek() != ':')
        return false;
    ++c.p;
    if (!readNumber(c, 2, mi))
        return false;
    if (c.peek() == ':') {
        ++c.p;
        if (!readNumber(c, 2, s))
            return false;
        if (c.peek() == '.' || c.peek() == ':') {
            ++c.p;
            int digits = 0;
            int scale = 100;
            while (c.p < c.e && *c.p >= '0' && *c.p <= '9') {
                if (digits < 3)
                    frac += (*c.p - '0') * scale;
                scale /= 10;
                ++digits;
                ++c.p;
            }
            if (digits == 0)
                return false;
        }
    }
    skipBlanks(c);
    if (c.e - c.p >= 2 && (c.p[1] == 'M' || c.p[1] == 'm') && (c.p[0] == 'A' || c.p[0] == 'a' || c.p[0] == 'P' || c.p[0] == 'p')) {
        if (h < 1 || h > 12)
            return false;
        const bool pm = c.p[0] == 'P' || c.p[0] == 'p';
        h = (h % 12) + (pm ? 12 : 0);
        c.p += 2;
    }
    if (h > 23 || mi > 59 || s > 59)
        return false;
    ms = ((std::int64_t(h) * 60 + mi) * 60 + s) * 1000 + frac;
    return true;
}

int fullYear(int yy) { return yy < 50 ? 2000 + yy : 1900 + yy; } // T-SQL's two-digit year cut-off

enum class Order { Ymd, Dmy, Mdy, Time };

// Reads a date in the given field order (any of - / . between fields, or none for yyyymmdd),
// then an optional time after a blank or 'T'.
bool parseMoment(const char *text, int length, Order order, bool twoDigitYear, Moment &out)
{
    Cursor c{text, text + length};
    skipBlanks(c);
    while (c.e > c.p && (c.e[-1] == ' ' || c.e[-1] == '\t'))
        --c.e;
    out = Moment{};
    if (c.done()) { // T-SQL reads an empty text as 1900-01-01
        out.days = kDay1900;
        return true;
    }
    if (order == Order::Time) {
        out.days = kDay1900;
        out.hasDate = false;
        return readTime(c, out.ms) && c.done();
    }
    int y = 0, m = 0, d = 0;
    // A time alone (hh:mi...) is a time on 1900-01-01.
    {
        const char *q = c.p;
        while (q < c.e && *q >= '0' && *q <= '9')
            ++q;
        if (q < c.e && *q == ':' && q - c.p <= 2) {
            out.days = kDay1900;
            out.hasDate = false;
            return readTime(c, out.ms) && c.done();
        }
    }
    const int yDigits = twoDigitYear ? 2 : 4;
    auto sep = [&](char &used) {
        const char s = c.peek();
        if (s == '-' || s == '/' || s == '.') {
            ++c.p;
            used = s;
            return true;
        }
        return false;
    };
    char s1 = 0, s2 = 0;
    switch (order) {
    case Order::Ymd: {
        if (!readNumber(c, yDigits, y))
            return false;
        if (sep(s1)) {
            if (!readNumber(c, -2, m) || !sep(s2) || !readNumber(c, -2, d))
                return false;
        } else if (!readNumber(c, 2, m) || !readNumber(c, 2, d)) {
            return false;
        }
        break;
    }
    case Order::Dmy:
        if (!readNumber(c, -2, d) || !sep(s1) || !readNumber(c, -2, m) || !sep(s2) || !readNumber(c, yDigits, y))
            return false;
        break;
    case Order::Mdy:
        if (!readNumber(c, -2, m) || !sep(s1) || !readNumber(c, -2, d) || !sep(s2) || !readNumber(c, yDigits, y))
            return false;
        break;
    case Order::Time: break;
    }
    if (twoDigitYear)
        y = fullYear(y);
    if (!validDate(y, m, d))
        return false;
    out.days = daysFromCivil(y, m, d);
    out.hasTime = false;
    if (c.done())
        return true;
    if (*c.p == 'T' || *c.p == ' ' || *c.p == '\t') {
        ++c.p;
        skipBlanks(c);
        if (!readTime(c, out.ms))
            return false;
        out.hasTime = true;
        skipBlanks(c);
        if (c.peek() == 'Z')
            ++c.p;
        return c.done();
    }
    return false;
}

// A number of days since 1900-01-01 as T-SQL counts them, the fraction being the time of day.
bool momentFromSerial(double serial, Moment &out)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return false;
    const double whole = std::floor(serial);
    out = Moment{};
    out.days = kDay1900 + std::int64_t(whole);
    out.ms = std::int64_t(std::llround((serial - whole) * double(kMsPerDay)));
    if (out.ms >= kMsPerDay) {
        out.days += 1;
        out.ms -= kMsPerDay;
    }
    return true;
}

// The value of a date argument: stored text, or a number of days since 1900-01-01 as T-SQL
// counts them. Returns false (and sets an error) for anything else.
bool momentOf(sqlite3_context *ctx, sqlite3_value *v, const char *fn, Moment &out, int style = 0)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        if (!momentFromSerial(sqlite3_value_double(v), out)) {
            resultError(ctx, std::string(fn) + ": geçersiz tarih sayısı");
            return false;
        }
        return true;
    }
    const Utf8 t = textOf(v);
    const char *s = reinterpret_cast<const char *>(t.p);
    bool ok = false;
    switch (style) {
    case 1: ok = parseMoment(s, t.n, Order::Mdy, true, out); break;
    case 101: case 110: ok = parseMoment(s, t.n, Order::Mdy, false, out); break;
    case 10: ok = parseMoment(s, t.n, Order::Mdy, true, out); break;
    case 3: case 4: case 5: ok = parseMoment(s, t.n, Order::Dmy, true, out); break;
    case 103: case 104: case 105: ok = parseMoment(s, t.n, Order::Dmy, false, out); break;
    case 2: case 11: case 12: ok = parseMoment(s, t.n, Order::Ymd, true, out); break;
    case 8: case 14: case 24: case 108: case 114: ok = parseMoment(s, t.n, Order::Time, false, out); break;
    default: ok = parseMoment(s, t.n, Order::Ymd, false, out); break;
    }
    if (!ok) {
        std::string shown(s, size_t(t.n > 60 ? 60 : t.n));
        resultError(ctx, std::string(fn) + ": tarih/saat değil: '" + shown + "'");
    }
    return ok;
}

std::string formatMoment(const Moment &m, bool withDate, bool withTime)
{
    char buf[40];
    int y = 0, mo = 0, d = 0;
    civilFromDays(m.days, y, mo, d);
    const std::int64_t ms = m.ms;
    const int h = int(ms / 3600000), mi = int(ms / 60000 % 60), s = int(ms / 1000 % 60), f = int(ms % 1000);
    int n = 0;
    if (withDate)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), "%04d-%02d-%02d", y, mo, d);
    if (withTime) {
        if (withDate)
            buf[n++] = ' ';
        n += std::snprintf(buf + n, sizeof buf - size_t(n), "%02d:%02d:%02d", h, mi, s);
        if (f)
            n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%03d", f);
    }
    return std::string(buf, size_t(n));
}

enum class Part { Year, Quarter, Month, DayOfYear, Day, Week, WeekDay, Hour, Minute, Second, Millisecond, IsoWeek, Bad };

Part partOf(sqlite3_value *v)
{
    const Utf8 t = textOf(v);
    char b[16];
    if (t.n <= 0 || t.n >= int(sizeof b))
        return Part::Bad;
    for (int i = 0; i < t.n; ++i)
        b[i] = char(std::tolower(t.p[i]));
    b[t.n] = 0;
    struct Name {
        const char *n;
        Part p;
    };
    static const Name names[] = {
        {"year", Part::Year},       {"yy", Part::Year},          {"yyyy", Part::Year},     {"quarter", Part::Quarter},
        {"qq", Part::Quarter},      {"q", Part::Quarter},        {"month", Part::Month},   {"mm", Part::Month},
        {"m", Part::Month},         {"dayofyear", Part::DayOfYear}, {"dy", Part::DayOfYear}, {"y", Part::DayOfYear},
        {"day", Part::Day},         {"dd", Part::Day},           {"d", Part::Day},         {"week", Part::Week},
        {"wk", Part::Week},         {"ww", Part::Week},          {"weekday", Part::WeekDay}, {"dw", Part::WeekDay},
        {"w", Part::WeekDay},       {"hour", Part::Hour},        {"hh", Part::Hour},       {"minute", Part::Minute},
        {"mi", Part::Minute},       {"n", Part::Minute},         {"second", Part::Second}, {"ss", Part::Second},
        {"s", Part::Second},        {"millisecond", Part::Millisecond}, {"ms", Part::Millisecond},
        {"iso_week", Part::IsoWeek}, {"isowk", Part::IsoWeek},   {"isoww", Part::IsoWeek},
    };
    for (const Name &n : names)
        if (std::strcmp(n.n, b) == 0)
            return n.p;
    return Part::Bad;
}

bool isTimePart(Part p) { return p == Part::Hour || p == Part::Minute || p == Part::Second || p == Part::Millisecond; }

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void addMonths(Moment &m, std::int64_t months)
{
    int y = 0, mo = 0, d = 0;
    civilFromDays(m.days, y, mo, d);
    std::int64_t total = std::int64_t(y) * 12 + (mo - 1) + months;
    std::int64_t ny = floorDiv(total, 12);
    int nm = int(total - ny * 12) + 1;
    if (ny < 1 || ny > 9999) {
        m.days = -1LL << 40; // flagged out of range below
        return;
    }
    const int nd = d > daysInMonth(int(ny), nm) ? daysInMonth(int(ny), nm) : d;
    m.days = daysFromCivil(int(ny), nm, nd);
}

// DATEADD(part, number, date)
void dateAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Part part = partOf(argv[0]);
    if (part == Part::Bad) {
        resultError(ctx, "DATEADD: bilinmeyen tarih bölümü");
        return;
    }
    const double nd = sqlite3_value_double(argv[1]);
    if (!std::isfinite(nd) || std::fabs(nd) > 1e12) {
        resultError(ctx, "DATEADD: geçersiz sayı");
        return;
    }
    const std::int64_t n = std::int64_t(std::trunc(nd)); // T-SQL drops the fraction
    Moment m;
    if (!momentOf(ctx, argv[2], "DATEADD", m))
        return;
    const bool dateOnly = !m.hasTime && m.hasDate;
    const bool timeOnly = !m.hasDate;
    auto addMs = [&](std::int64_t delta) {
        std::int64_t total = m.ms + delta;
        const std::int64_t dd = floorDiv(total, kMsPerDay);
        m.days += dd;
        m.ms = total - dd * kMsPerDay;
    };
    switch (part) {
    case Part::Year: addMonths(m, n * 12); break;
    case Part::Quarter: addMonths(m, n * 3); break;
    case Part::Month: addMonths(m, n); break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::WeekDay: m.days += n; break;
    case Part::Week:
    case Part::IsoWeek: m.days += n * 7; break;
    case Part::Hour: addMs(n * 3600000); break;
    case Part::Minute: addMs(n * 60000); break;
    case Part::Second: addMs(n * 1000); break;
    case Part::Millisecond: addMs(n); break;
    case Part::Bad: break;
    }
    if (m.days < daysFromCivil(1, 1, 1) || m.days > daysFromCivil(9999, 12, 31)) {
        resultError(ctx, "DATEADD: sonuç tarih aralığının dışında");
        return;
    }
    const bool timePart = isTimePart(part);
    if (dateOnly && !timePart)
        resultText(ctx, formatMoment(m, true, false));
    else if (timeOnly && timePart)
        resultText(ctx, formatMoment(m, false, true));
    else
        resultText(ctx, formatMoment(m, true, true));
}

// Week boundaries fall on Sundays for DATEDIFF, whatever the first day of the week is.
std::int64_t sundayWeek(std::int64_t days)
{
    // 1970-01-04 was a Sunday.
    return floorDiv(days - 3, 7);
}

// DATEDIFF(part, start, end): the number of part boundaries crossed, as T-SQL counts them.
void dateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Part part = partOf(argv[0]);
    if (part == Part::Bad) {
        resultError(ctx, "DATEDIFF: bilinmeyen tarih bölümü");
        return;
    }
    Moment a, b;
    if (!momentOf(ctx, argv[1], "DATEDIFF", a) || !momentOf(ctx, argv[2], "DATEDIFF", b))
        return;
    int ya, ma, da, yb, mb, db;
    civilFromDays(a.days, ya, ma, da);
    civilFromDays(b.days, yb, mb, db);
    const std::int64_t ta = a.days * kMsPerDay + a.ms, tb = b.days * kMsPerDay + b.ms;
    std::int64_t r = 0;
    switch (part) {
    case Part::Year: r = yb - ya; break;
    case Part::Quarter: r = (std::int64_t(yb) * 4 + (mb - 1) / 3) - (std::int64_t(ya) * 4 + (ma - 1) / 3); break;
    case Part::Month: r = (std::int64_t(yb) * 12 + mb) - (std::int64_t(ya) * 12 + ma); break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::WeekDay: r = b.days - a.days; break;
    case Part::Week: r = sundayWeek(b.days) - sundayWeek(a.days); break;
    case Part::IsoWeek: r = floorDiv(b.days - 4, 7) - floorDiv(a.days - 4, 7); break; // Monday boundaries
    case Part::Hour: r = floorDiv(tb, 3600000) - floorDiv(ta, 3600000); break;
    case Part::Minute: r = floorDiv(tb, 60000) - floorDiv(ta, 60000); break;
    case Part::Second: r = floorDiv(tb, 1000) - floorDiv(ta, 1000); break;
    case Part::Millisecond: r = tb - ta; break;
    case Part::Bad: break;
    }
    sqlite3_result_int64(ctx, r);
}

// ISO 8601 week: weeks start on Monday, and week 1 holds the year's first Thursday.
std::int64_t isoWeek(std::int64_t days)
{
    const std::int64_t fromMonday = (days + 3) - floorDiv(days + 3, 7) * 7; // 1970-01-01 was a Thursday
    const std::int64_t thursday = days - fromMonday + 3;
    int y = 0, m = 0, d = 0;
    civilFromDays(thursday, y, m, d);
    return (thursday - daysFromCivil(y, 1, 1)) / 7 + 1;
}

bool isEnglish(sqlite3_value *language);

// DATEPART(weekday): the day's place in the week, which starts on the language's first day
// (SQL Server's DATEFIRST: Sunday for English, Monday for Turkish).
std::int64_t weekDay(std::int64_t days, bool english)
{
    const std::int64_t fromSunday = (days + 4) - floorDiv(days + 4, 7) * 7; // 1970-01-01 was a Thursday
    const int first = english ? 0 : 1;
    return (fromSunday - first + 7) % 7 + 1;
}

// DATEPART(part, date[, language]); week and weekday need the language, whose first day of the
// week they count from.
void datePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Part part = partOf(argv[0]);
    Moment m;
    if (part == Part::Bad || ((part == Part::Week || part == Part::WeekDay) && argc < 3)) {
        resultError(ctx, "DATEPART: desteklenmeyen tarih bölümü");
        return;
    }
    if (!momentOf(ctx, argv[1], "DATEPART", m))
        return;
    int y, mo, d;
    civilFromDays(m.days, y, mo, d);
    std::int64_t r = 0;
    switch (part) {
    case Part::Year: r = y; break;
    case Part::Quarter: r = (mo - 1) / 3 + 1; break;
    case Part::Month: r = mo; break;
    case Part::DayOfYear: r = m.days - daysFromCivil(y, 1, 1) + 1; break;
    case Part::Day: r = d; break;
    case Part::Hour: r = m.ms / 3600000; break;
    case Part::Minute: r = m.ms / 60000 % 60; break;
    case Part::Second: r = m.ms / 1000 % 60; break;
    case Part::Millisecond: r = m.ms % 1000; break;
    case Part::IsoWeek: r = isoWeek(m.days); break;
    case Part::WeekDay: r = weekDay(m.days, isEnglish(argv[2])); break;
    case Part::Week: {
        // Week 1 holds January 1st; each week starts on the language's first day.
        const std::int64_t jan1 = daysFromCivil(y, 1, 1);
        r = (m.days - jan1 + weekDay(jan1, isEnglish(argv[2])) - 1) / 7 + 1;
        break;
    }
    default: break;
    }
    sqlite3_result_int64(ctx, r);
}

// CONVERT(char type, date, style): the date in the style's text form. A text that is not a
// date passes unchanged, as T-SQL ignores the style for character input; numbers become text.
void formatDateStyle(sqlite3_context *ctx, sqlite3_value *value, int style)
{
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        const Utf8 t = textOf(value);
        sqlite3_result_text(ctx, reinterpret_cast<const char *>(t.p), t.n, SQLITE_TRANSIENT);
        return;
    }
    const Utf8 t = textOf(value);
    Moment m;
    if (!parseMoment(reinterpret_cast<const char *>(t.p), t.n, Order::Ymd, false, m)) {
        sqlite3_result_text(ctx, reinterpret_cast<const char *>(t.p), t.n, SQLITE_TRANSIENT);
        return;
    }
    int y, mo, d;
    civilFromDays(m.days, y, mo, d);
    const int h = int(m.ms / 3600000), mi = int(m.ms / 60000 % 60), s = int(m.ms / 1000 % 60), f = int(m.ms % 1000);
    const int yy = y % 100;
    char b[48];
    int n = -1;
    switch (style) {
    case 0: case 100: {
        // SQL Server's default text of a date-time: "Mar  5 2024  2:30PM".
        static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        n = std::snprintf(b, sizeof b, "%s %2d %04d %2d:%02d%s", months[mo - 1], d, y, h % 12 == 0 ? 12 : h % 12, mi, h < 12 ? "AM" : "PM");
        break;
    }
    case 1: n = std::snprintf(b, sizeof b, "%02d/%02d/%02d", mo, d, yy); break;
    case 101: n = std::snprintf(b, sizeof b, "%02d/%02d/%04d", mo, d, y); break;
    case 2: n = std::snprintf(b, sizeof b, "%02d.%02d.%02d", yy, mo, d); break;
    case 102: n = std::snprintf(b, sizeof b, "%04d.%02d.%02d", y, mo, d); break;
    case 3: n = std::snprintf(b, sizeof b, "%02d/%02d/%02d", d, mo, yy); break;
    case 103: n = std::snprintf(b, sizeof b, "%02d/%02d/%04d", d, mo, y); break;
    case 4: n = std::snprintf(b, sizeof b, "%02d.%02d.%02d", d, mo, yy); break;
    case 104: n = std::snprintf(b, sizeof b, "%02d.%02d.%04d", d, mo, y); break;
    case 5: n = std::snprintf(b, sizeof b, "%02d-%02d-%02d", d, mo, yy); break;
    case 105: n = std::snprintf(b, sizeof b, "%02d-%02d-%04d", d, mo, y); break;
    case 8: case 24: case 108: n = std::snprintf(b, sizeof b, "%02d:%02d:%02d", h, mi, s); break;
    case 10: n = std::snprintf(b, sizeof b, "%02d-%02d-%02d", mo, d, yy); break;
    case 110: n = std::snprintf(b, sizeof b, "%02d-%02d-%04d", mo, d, y); break;
    case 11: n = std::snprintf(b, sizeof b, "%02d/%02d/%02d", yy, mo, d); break;
    case 111: n = std::snprintf(b, sizeof b, "%04d/%02d/%02d", y, mo, d); break;
    case 12: n = std::snprintf(b, sizeof b, "%02d%02d%02d", yy, mo, d); break;
    case 112: n = std::snprintf(b, sizeof b, "%04d%02d%02d", y, mo, d); break;
    case 14: case 114: n = std::snprintf(b, sizeof b, "%02d:%02d:%02d:%03d", h, mi, s, f); break;
    case 20: case 120: n = std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s); break;
    case 21: case 25: case 121:
        n = std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, f);
        break;
    case 23: n = std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, mo, d); break;
    case 126: case 127:
        n = f ? std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", y, mo, d, h, mi, s, f)
              : std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
        break;
    default: break;
    }
    if (n < 0) {
        resultError(ctx, "CONVERT: desteklenmeyen tarih biçimi " + std::to_string(style));
        return;
    }
    sqlite3_result_text(ctx, b, n, SQLITE_TRANSIENT);
}

void formatDate(sqlite3_context *ctx, int, sqlite3_value **argv) { formatDateStyle(ctx, argv[0], sqlite3_value_int(argv[1])); }

// CAST/CONVERT to DATETIME, DATE or TIME, with an optional input style.
template <int Kind> // 0 date-time, 1 date, 2 time
void toDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int style = argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL ? sqlite3_value_int(argv[1]) : 0;
    Moment m;
    if (!momentOf(ctx, argv[0], Kind == 0 ? "CONVERT(DATETIME)" : Kind == 1 ? "CONVERT(DATE)" : "CONVERT(TIME)", m, style))
        return;
    resultText(ctx, formatMoment(m, Kind != 2, Kind != 1));
}

// ---------------------------------------------------------------- texts

// CHARINDEX(needle, haystack [, start]): 1-based character position, 0 when absent.
void charIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    thread_local std::u32string needle, hay;
    decodeAll(textOf(argv[0]), needle, true);
    decodeAll(textOf(argv[1]), hay, true);
    std::int64_t start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    if (start < 1)
        start = 1;
    if (needle.empty() || std::int64_t(hay.size()) < start) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const size_t pos = hay.find(needle, size_t(start - 1));
    sqlite3_result_int64(ctx, pos == std::u32string::npos ? 0 : std::int64_t(pos) + 1);
}

// REPLACE(text, find, with) matching letters case-insensitively, as the hotel collation does.
void replaceText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Utf8 t = textOf(argv[0]);
    thread_local std::u32string hay, find;
    thread_local std::vector<int> offs;
    decodeAll(t, hay, true);
    decodeAll(textOf(argv[1]), find, true);
    if (find.empty() || hay.size() < find.size()) {
        sqlite3_result_text(ctx, reinterpret_cast<const char *>(t.p), t.n, SQLITE_TRANSIENT);
        return;
    }
    codePointOffsets(t, offs);
    const Utf8 with = textOf(argv[2]);
    std::string out;
    out.reserve(size_t(t.n));
    size_t i = 0;
    while (i < hay.size()) {
        const size_t pos = hay.find(find, i);
        const size_t stop = pos == std::u32string::npos ? hay.size() : pos;
        out.append(reinterpret_cast<const char *>(t.p) + offs[i], size_t(offs[stop] - offs[i]));
        if (pos == std::u32string::npos)
            break;
        out.append(reinterpret_cast<const char *>(with.p), size_t(with.n));
        i = pos + find.size();
    }
    resultText(ctx, out);
}

// RIGHT(text, n)
void rightText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        resultError(ctx, "RIGHT: uzunluk negatif olamaz");
        return;
    }
    const Utf8 t = textOf(argv[0]);
    thread_local std::vector<int> offs;
    codePointOffsets(t, offs);
    const std::int64_t count = std::int64_t(offs.size()) - 1;
    const std::int64_t from = n >= count ? 0 : count - n;
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(t.p) + offs[size_t(from)], t.n - offs[size_t(from)], SQLITE_TRANSIENT);
}

// SUBSTRING(text, start, length) with T-SQL's reading of a start before the first character.
void substringText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t start = sqlite3_value_int64(argv[1]);
    const std::int64_t len = sqlite3_value_int64(argv[2]);
    if (len < 0) {
        resultError(ctx, "SUBSTRING: uzunluk negatif olamaz");
        return;
    }
    const Utf8 t = textOf(argv[0]);
    thread_local std::vector<int> offs;
    codePointOffsets(t, offs);
    const std::int64_t count = std::int64_t(offs.size()) - 1;
    // [first, last) in 1-based positions; a start and length near the ends of the 64-bit
    // range must not overflow, so the end saturates.
    std::int64_t first = start;
    std::int64_t last = 0;
    if (__builtin_add_overflow(start, len, &last))
        last = INT64_MAX;
    if (first < 1)
        first = 1;
    if (last > count + 1)
        last = count + 1;
    if (last <= first) {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    const int b = offs[size_t(first - 1)], e = offs[size_t(last - 1)];
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(t.p) + b, e - b, SQLITE_TRANSIENT);
}

// REPLICATE(text, n); SPACE(n) is REPLICATE(' ', n).
void replicateText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const Utf8 t = textOf(argv[0]);
    if (t.n == 0 || n == 0) {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    // SQL Server cuts the result of a text that is not varchar(max) at 8000 characters; the
    // copies stop there, however large n is.
    constexpr std::int64_t kLimit = 8000;
    thread_local std::vector<int> offs;
    codePointOffsets(t, offs);
    const std::int64_t chars = std::int64_t(offs.size()) - 1;
    const std::int64_t copies = n < kLimit / chars + 1 ? n : kLimit / chars + 1;
    std::string out;
    out.reserve(size_t(copies) * size_t(t.n));
    for (std::int64_t i = 0; i < copies; ++i)
        out.append(reinterpret_cast<const char *>(t.p), size_t(t.n));
    if (copies * chars > kLimit) {
        const std::int64_t whole = kLimit / chars, rest = kLimit % chars;
        out.resize(size_t(whole * t.n + offs[size_t(rest)]));
    }
    resultText(ctx, out);
}

// ---------------------------------------------------------------- T-SQL '+'

bool numericText(const Utf8 &t, double &value, bool &isInteger, std::int64_t &intValue)
{
    std::string s(reinterpret_cast<const char *>(t.p), size_t(t.n));
    const size_t b = s.find_first_not_of(" \t");
    const size_t e = s.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    s = s.substr(b, e - b + 1);
    char *end = nullptr;
    errno = 0;
    const long long ll = std::strtoll(s.c_str(), &end, 10);
    if (end && *end == '\0' && errno == 0) {
        isInteger = true;
        intValue = ll;
        value = double(ll);
        return true;
    }
    end = nullptr;
    value = std::strtod(s.c_str(), &end);
    if (end && *end == '\0' && std::isfinite(value)) {
        isInteger = false;
        return true;
    }
    return false;
}

// A text as CAST and CONVERT read it for a number type, strictly as SQL Server does: blanks
// around it, a sign, digits; a point for the decimal kinds, an exponent for float only, thousands
// commas for money. A blank text is 0, except for decimal. Kind: 0 int, 1 decimal, 2 float, 3 money.
// A text that reads as a number too large to hold sets `overflow` (and gives false).
bool numberForCast(const Utf8 &t, int kind, double &value, bool &isInteger, std::int64_t &intValue, bool *overflow = nullptr)
{
    if (overflow)
        *overflow = false;
    const char *p = reinterpret_cast<const char *>(t.p);
    int b = 0, e = t.n;
    while (b < e && p[b] == ' ')
        ++b;
    while (e > b && p[e - 1] == ' ')
        --e;
    if (b == e) {
        isInteger = kind == 0;
        intValue = 0;
        value = 0;
        return kind != 1;
    }
    std::string s;
    s.reserve(size_t(e - b));
    int i = b, digits = 0;
    if (p[i] == '+' || p[i] == '-')
        s += p[i++];
    for (; i < e && ((p[i] >= '0' && p[i] <= '9') || (kind == 3 && p[i] == ',' && digits > 0)); ++i)
        if (p[i] != ',') {
            s += p[i];
            ++digits;
        }
    if (kind != 0 && i < e && p[i] == '.') {
        s += p[i++];
        for (; i < e && p[i] >= '0' && p[i] <= '9'; ++i, ++digits)
            s += p[i];
    }
    if (digits == 0)
        return false;
    if (kind == 2 && i < e && (p[i] == 'e' || p[i] == 'E')) {
        s += p[i++];
        if (i < e && (p[i] == '+' || p[i] == '-'))
            s += p[i++];
        int exponent = 0;
        for (; i < e && p[i] >= '0' && p[i] <= '9'; ++i, ++exponent)
            s += p[i];
        if (exponent == 0)
            return false;
    }
    if (i != e)
        return false;
    errno = 0;
    if (kind == 0) {
        intValue = std::strtoll(s.c_str(), nullptr, 10);
        isInteger = true;
        value = double(intValue);
        if (overflow)
            *overflow = errno == ERANGE;
        return errno == 0;
    }
    value = std::strtod(s.c_str(), nullptr);
    isInteger = false;
    if (overflow)
        *overflow = !std::isfinite(value);
    return std::isfinite(value);
}

void conversionFailed(sqlite3_context *ctx, const Utf8 &t)
{
    const std::string shown(reinterpret_cast<const char *>(t.p), size_t(t.n > 60 ? 60 : t.n));
    resultError(ctx, std::string(kConversionFailedText) + ": '" + shown + "'");
}

bool rangeOverflow(sqlite3_context *ctx, int argc, sqlite3_value **argv, int at, bool whole, std::int64_t n, double d);
bool operandOverflow(sqlite3_context *ctx, int argc, sqlite3_value **argv, int at, double a, double b);

// Gives a + b or a - b that SQLite's own arithmetic made, unless SQL Server's would have
// overflowed, converting an operand (see operandOverflow) or at the result (rangeOverflow):
// `whole` tells whether it is n (else d).
void numberResult(sqlite3_context *ctx, int argc, sqlite3_value **argv, int at, bool whole, std::int64_t n, double d, double a, double b)
{
    if (operandOverflow(ctx, argc, argv, at, a, b) || rangeOverflow(ctx, argc, argv, at, whole, n, d))
        return;
    if (whole)
        sqlite3_result_int64(ctx, n);
    else
        sqlite3_result_double(ctx, d);
}

// a + b when the translator could not tell the operand types: texts are joined, numbers added,
// a date-time text plus a number moves by that many days (as T-SQL's datetime + n does), and a
// text that is no number next to a number is T-SQL's conversion error. After a and b the
// translator may write the type formula of a + b and its columns (as TSQL_TYPEDTEXT takes them):
// a sum of whole numbers then overflows where SQL Server's does.
void tsqlAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT, nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb) {
        std::int64_t sum = 0;
        const bool whole =
            ta == SQLITE_INTEGER && tb == SQLITE_INTEGER && !__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &sum);
        const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
        numberResult(ctx, argc, argv, 2, whole, sum, whole ? 0.0 : a + b, a, b);
        return;
    }
    if (!na && !nb) {
        const Utf8 a = textOf(argv[0]);
        std::string out(reinterpret_cast<const char *>(a.p), size_t(a.n));
        const Utf8 b = textOf(argv[1]);
        out.append(reinterpret_cast<const char *>(b.p), size_t(b.n));
        resultText(ctx, out);
        return;
    }
    sqlite3_value *textArg = na ? argv[1] : argv[0];
    sqlite3_value *numArg = na ? argv[0] : argv[1];
    const Utf8 t = textOf(textArg);
    double v = 0;
    bool isInt = false;
    std::int64_t iv = 0;
    if (numericText(t, v, isInt, iv)) {
        std::int64_t sum = 0;
        if (isInt && sqlite3_value_type(numArg) == SQLITE_INTEGER && !__builtin_add_overflow(iv, sqlite3_value_int64(numArg), &sum))
            sqlite3_result_int64(ctx, sum);
        else
            sqlite3_result_double(ctx, v + sqlite3_value_double(numArg));
        return;
    }
    Moment m;
    if (t.n > 0 && parseMoment(reinterpret_cast<const char *>(t.p), t.n, Order::Ymd, false, m)) {
        const double days = sqlite3_value_double(numArg);
        if (std::isfinite(days) && std::fabs(days) < 3.0e6) {
            const std::int64_t delta = std::int64_t(std::llround(days * double(kMsPerDay)));
            std::int64_t total = m.ms + delta;
            const std::int64_t dd = floorDiv(total, kMsPerDay);
            m.days += dd;
            m.ms = total - dd * kMsPerDay;
            resultText(ctx, formatMoment(m, true, true));
            return;
        }
    }
    std::string shown(reinterpret_cast<const char *>(t.p), size_t(t.n > 60 ? 60 : t.n));
    resultError(ctx, "'+': metin sayıya çevrilemedi: '" + shown + "'");
}

// Collation TSQLDATE: date-time texts compare as the moments they name, so '2024-03-05'
// equals '2024-03-05 00:00:00' as the date equals the midnight on SQL Server. Texts that are
// no date-time sort after all that are, byte by byte, which keeps the order total.
int collateTsqlDate(void *, int n1, const void *a, int n2, const void *b)
{
    Moment ma, mb;
    const bool da = n1 > 0 && parseMoment(static_cast<const char *>(a), n1, Order::Ymd, false, ma);
    const bool db = n2 > 0 && parseMoment(static_cast<const char *>(b), n2, Order::Ymd, false, mb);
    if (da && db) {
        if (ma.days != mb.days)
            return ma.days < mb.days ? -1 : 1;
        if (ma.ms != mb.ms)
            return ma.ms < mb.ms ? -1 : 1;
        return 0;
    }
    if (da != db)
        return da ? -1 : 1;
    const int n = n1 < n2 ? n1 : n2;
    const int c = n > 0 ? std::memcmp(a, b, size_t(n)) : 0;
    if (c != 0)
        return c;
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// ---------------------------------------------------------------- more of T-SQL's functions

// a - b when the translator could not tell the operand types: numbers subtract, a date-time
// minus a number moves back by that many days, and a date-time minus a date-time is the
// difference as a date-time counted from 1900-01-01, as T-SQL's datetime arithmetic gives. The
// type formula may follow, as TSQL_ADD takes it.
void tsqlSub(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT, nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    auto number = [](sqlite3_value *v, double &d, bool &isInt, std::int64_t &i) {
        const int t = sqlite3_value_type(v);
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
            isInt = t == SQLITE_INTEGER;
            i = sqlite3_value_int64(v);
            d = sqlite3_value_double(v);
            return true;
        }
        return numericText(textOf(v), d, isInt, i);
    };
    double da = 0, db = 0;
    bool ia = false, ib = false;
    std::int64_t xa = 0, xb = 0;
    const bool numA = number(argv[0], da, ia, xa), numB = number(argv[1], db, ib, xb);
    if (numA && numB) {
        const bool whole = ia && ib && !__builtin_sub_overflow(xa, xb, &xa);
        numberResult(ctx, argc, argv, 2, whole, xa, whole ? 0.0 : da - db, da, db);
        return;
    }
    Moment ma, mb;
    const Utf8 a = textOf(argv[0]);
    if (!na && parseMoment(reinterpret_cast<const char *>(a.p), a.n, Order::Ymd, false, ma)) {
        std::int64_t delta = 0;
        if (numB && std::isfinite(db) && std::fabs(db) < 3.0e6) {
            delta = -std::int64_t(std::llround(db * double(kMsPerDay)));
        } else {
            const Utf8 b = textOf(argv[1]);
            if (nb || !parseMoment(reinterpret_cast<const char *>(b.p), b.n, Order::Ymd, false, mb)) {
                resultError(ctx, "'-': tarihten çıkarılamıyor");
                return;
            }
            const std::int64_t diff = (ma.days - mb.days) * kMsPerDay + (ma.ms - mb.ms);
            ma.days = kDay1900;
            ma.ms = 0;
            delta = diff;
        }
        std::int64_t total = ma.ms + delta;
        const std::int64_t dd = floorDiv(total, kMsPerDay);
        ma.days += dd;
        ma.ms = total - dd * kMsPerDay;
        resultText(ctx, formatMoment(ma, true, true));
        return;
    }
    const Utf8 shownText = textOf(numA ? argv[1] : argv[0]);
    std::string shown(reinterpret_cast<const char *>(shownText.p), size_t(shownText.n > 60 ? 60 : shownText.n));
    resultError(ctx, "'-': metin sayıya çevrilemedi: '" + shown + "'");
}

// EOMONTH(date [, months])
void endOfMonth(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    Moment m;
    if (!momentOf(ctx, argv[0], "EOMONTH", m))
        return;
    const std::int64_t months = argc > 1 ? sqlite3_value_int64(argv[1]) : 0;
    if (months < -120000 || months > 120000) {
        resultError(ctx, "EOMONTH: sonuç tarih aralığının dışında");
        return;
    }
    int y = 0, mo = 0, d = 0;
    civilFromDays(m.days, y, mo, d);
    const std::int64_t total = std::int64_t(y) * 12 + (mo - 1) + months;
    const std::int64_t ny = floorDiv(total, 12);
    const int nm = int(total - ny * 12) + 1;
    if (ny < 1 || ny > 9999) {
        resultError(ctx, "EOMONTH: sonuç tarih aralığının dışında");
        return;
    }
    Moment out;
    out.days = daysFromCivil(int(ny), nm, daysInMonth(int(ny), nm));
    resultText(ctx, formatMoment(out, true, false));
}

// DATEFROMPARTS(y, m, d), DATETIMEFROMPARTS(y, m, d, h, mi, s, ms), TIMEFROMPARTS(h, mi, s, f, p)
template <int Kind> // 0 date, 1 date-time, 2 time
void fromParts(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::int64_t v[7] = {};
    for (int i = 0; i < argc && i < 7; ++i)
        v[i] = sqlite3_value_int64(argv[i]);
    Moment m;
    bool ok = true;
    if (Kind != 2) {
        ok = v[0] >= 1 && v[0] <= 9999 && v[1] >= 1 && v[1] <= 12 && v[2] >= 1 && v[2] <= daysInMonth(int(v[0]), int(v[1]));
        if (ok)
            m.days = daysFromCivil(int(v[0]), int(v[1]), int(v[2]));
    }
    const std::int64_t *t = Kind == 2 ? v : v + 3;
    if (Kind != 0) {
        const std::int64_t ms = Kind == 1 ? t[3] : 0;
        ok = ok && t[0] >= 0 && t[0] <= 23 && t[1] >= 0 && t[1] <= 59 && t[2] >= 0 && t[2] <= 59 && ms >= 0 && ms <= 999;
        m.ms = ((t[0] * 60 + t[1]) * 60 + t[2]) * 1000 + ms;
    }
    if (!ok) {
        resultError(ctx, Kind == 0 ? "DATEFROMPARTS: geçersiz tarih" : Kind == 1 ? "DATETIMEFROMPARTS: geçersiz tarih" : "TIMEFROMPARTS: geçersiz saat");
        return;
    }
    resultText(ctx, formatMoment(m, Kind != 2, Kind != 0));
}

// A float as SQL Server's CONVERT styles write it: 0 at most six significant digits, 1 always
// eight and 2 always sixteen in the scientific form; the exponent has three digits.
std::string floatString(double x, int style)
{
    char b[64];
    const int n = style == 1 ? std::snprintf(b, sizeof b, "%.7e", x)
                  : style == 2 ? std::snprintf(b, sizeof b, "%.15e", x)
                               : std::snprintf(b, sizeof b, "%.6g", x);
    std::string s(b, size_t(n > 0 && n < int(sizeof b) ? n : 0));
    const size_t e = s.find('e');
    if (e != std::string::npos && e + 2 < s.size()) {
        std::string digits = s.substr(e + 2);
        while (digits.size() < 3)
            digits.insert(0, "0");
        s = s.substr(0, e + 2) + digits;
    }
    return s;
}

// A number in fixed notation with `decimals` places, rounded half away from zero. A fraction
// number is read to 15 significant digits first, as SQL Server and .NET read a float, so
// 1.005 (held as 1.00499..) rounds to 1.01 as its decimal would. No sign for a zero result.
struct Number {
    bool integer = false;
    std::int64_t n = 0;
    double x = 0;
};

Number numberOf(sqlite3_value *v)
{
    Number r;
    r.integer = sqlite3_value_type(v) == SQLITE_INTEGER;
    if (r.integer)
        r.n = sqlite3_value_int64(v);
    else
        r.x = sqlite3_value_double(v);
    return r;
}

// "whole.fraction" rounded to `decimals` places, half away from zero; no sign for a zero.
std::string roundedDigits(bool negative, std::string whole, std::string fraction, int decimals)
{
    const bool up = int(fraction.size()) > decimals && fraction[size_t(decimals)] >= '5';
    fraction.resize(size_t(decimals), '0');
    std::string all = whole + fraction;
    if (up) {
        int k = int(all.size()) - 1;
        for (; k >= 0 && all[size_t(k)] == '9'; --k)
            all[size_t(k)] = '0';
        if (k >= 0)
            ++all[size_t(k)];
        else
            all.insert(0, 1, '1');
    }
    whole = all.substr(0, all.size() - size_t(decimals));
    fraction = all.substr(all.size() - size_t(decimals));
    const size_t nonZero = whole.find_first_not_of('0');
    whole = nonZero == std::string::npos ? "0" : whole.substr(nonZero);
    const bool zero = all.find_first_not_of('0') == std::string::npos;
    return (negative && !zero ? "-" : "") + whole + (decimals ? "." + fraction : std::string());
}

// The significant digits of a number (a float's 15, as SQL Server and .NET read it) and the
// place of its decimal point (digits before it).
void significantDigits(const Number &v, bool &negative, std::string &digits, int &point)
{
    negative = false;
    digits.clear();
    if (v.integer) {
        negative = v.n < 0;
        digits = std::to_string(v.n);
        if (negative)
            digits.erase(0, 1);
        point = int(digits.size());
        return;
    }
    char b[64];
    const auto written = std::to_chars(b, b + sizeof b - 1, v.x, std::chars_format::scientific, 14);
    *written.ptr = '\0';
    const char *c = b;
    negative = *c == '-';
    if (negative)
        ++c;
    for (; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            digits += *c;
    point = (*c == 'e' ? std::atoi(c + 1) : 0) + 1;
}

std::string decimalDigits(const Number &v, int decimals)
{
    decimals = std::clamp(decimals, 0, 38);
    if (!v.integer && !std::isfinite(v.x))
        return std::isnan(v.x) ? "NaN" : v.x > 0 ? "Infinity" : "-Infinity";
    bool negative = false;
    std::string digits; // significant digits
    int point = 0;      // digits before the decimal point
    significantDigits(v, negative, digits, point);
    std::string whole, fraction;
    if (point <= 0) {
        whole = "0";
        fraction = std::string(size_t(-point), '0') + digits;
    } else if (point >= int(digits.size())) {
        whole = digits + std::string(size_t(point) - digits.size(), '0');
    } else {
        whole = digits.substr(0, size_t(point));
        fraction = digits.substr(size_t(point));
    }
    return roundedDigits(negative, std::move(whole), std::move(fraction), decimals);
}

// Puts `separator` between the thousands of the whole part of a number text.
void groupThousands(std::string &s, std::string_view separator)
{
    const size_t start = s.empty() || s[0] != '-' ? 0 : 1;
    size_t point = s.find('.');
    if (point == std::string::npos)
        point = s.size();
    for (std::int64_t at = std::int64_t(point) - 3; at > std::int64_t(start); at -= 3)
        s.insert(size_t(at), separator);
}

// A decimal or money amount with a fixed number of decimals, optionally a comma between the
// thousands.
std::string fixedString(sqlite3_value *v, int scale, bool groups)
{
    std::string s = decimalDigits(numberOf(v), scale);
    if (groups)
        groupThousands(s, ",");
    return s;
}

// CAST(float AS varchar) as SQL Server writes it: at most six significant digits, and the
// scientific form with a three-digit exponent when the number is large or small.
void floatText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const Utf8 t = textOf(argv[0]);
        sqlite3_result_text(ctx, reinterpret_cast<const char *>(t.p), t.n, SQLITE_TRANSIENT);
        return;
    }
    resultText(ctx, floatString(sqlite3_value_double(argv[0]), 0));
}

// A decimal or money amount written with a fixed number of decimals; money's style 1 puts a
// comma between the thousands.
void fixedText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int scale = int(std::min<std::int64_t>(std::max<std::int64_t>(sqlite3_value_int64(argv[1]), 0), 38));
    resultText(ctx, fixedString(argv[0], scale, argc > 2 && sqlite3_value_int(argv[2]) != 0));
}

// CONVERT(varchar, x[, style]) where x's T-SQL type decides the text, as SQL Server's does:
// TSQL_TYPEDTEXT(value, style or -1, formula, column, table count, table, .., column, ..) with
// the type formula of x (NumberTypes.h) and, for each column it names, the tables (as "table"
// or "database.table") of which the first that has the column gives its declared type. The type
// is worked out once for the statement. The older form TSQL_COLTEXT(value, style, column,
// table, ..) of one column (TSQL_AVGTEXT: its average) stays for views made with it.
NumberType declarationType(const char *decl);

NumberType declaredType(sqlite3 *db, sqlite3_value *columnName, sqlite3_value **tables, int count)
{
    NumberType t;
    const char *column = reinterpret_cast<const char *>(sqlite3_value_text(columnName));
    for (int k = 0; column && k < count; ++k) {
        const char *table = reinterpret_cast<const char *>(sqlite3_value_text(tables[k]));
        if (!table)
            continue;
        std::string schema, name = table;
        if (const size_t dot = name.find('.'); dot != std::string::npos) {
            schema = name.substr(0, dot);
            name = name.substr(dot + 1);
        }
        const char *decl = nullptr;
        if (sqlite3_table_column_metadata(db, schema.empty() ? nullptr : schema.c_str(), name.c_str(), column, &decl, nullptr,
                                          nullptr, nullptr, nullptr) != SQLITE_OK)
            continue;
        t = declarationType(decl);
        break;
    }
    return t;
}

// The T-SQL type of a column declared `decl` (MONEY REAL(19,4), DECIMAL REAL(10,2), INTEGER ..).
NumberType declarationType(const char *decl)
{
    NumberType t;
    {
        std::string d = decl ? decl : "";
        for (char &c : d)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        auto starts = [&](const char *w) { return d.rfind(w, 0) == 0; };
        if (starts("SMALLMONEY")) {
            t = {NumberType::Money, kSmallMoneyPrecision};
        } else if (d.find("MONEY") != std::string::npos) {
            t.kind = NumberType::Money;
        } else if (starts("DECIMAL") || starts("NUMERIC") || starts("DEC(")) {
            t.kind = NumberType::Decimal;
            const size_t open = d.find('('), comma = d.find(',');
            t.precision = open == std::string::npos ? 18 : std::clamp(std::atoi(d.c_str() + open + 1), 1, 38);
            t.scale = comma == std::string::npos ? 0 : std::clamp(std::atoi(d.c_str() + comma + 1), 0, t.precision);
        } else if (starts("FLOAT") || starts("REAL") || starts("DOUBLE")) {
            t.kind = NumberType::Float;
        } else if (starts("DATETIME") || starts("SMALLDATETIME") || starts("TIMESTAMP")) {
            t.kind = NumberType::DateTime;
        } else if (starts("BIGINT")) {
            t = {NumberType::Integer, 19};
        } else if (starts("SMALLINT")) {
            t = {NumberType::Integer, 5};
        } else if (starts("TINYINT")) {
            t = {NumberType::Integer, 3};
        } else if (starts("BIT")) {
            t = {NumberType::Integer, 1};
        } else if (starts("INT")) {
            t = {NumberType::Integer, 10};
        } else if (starts("DATE")) {
            t.kind = NumberType::Date;
        } else if (starts("TIME")) {
            t.kind = NumberType::Time;
        } else if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos || d.find("CLOB") != std::string::npos ||
                   starts("UNIQUEIDENTIFIER")) {
            t.kind = NumberType::Text;
        }
    }
    return t;
}

// The type of a value from its formula at argv[at] and the columns after it (TSQL_TYPEDTEXT's
// from argument 2, the casts' after their own arguments).
NumberType typedTextType(sqlite3 *db, int argc, sqlite3_value **argv, int at = 2)
{
    struct ColumnArgs {
        int name, first, count;
    };
    std::vector<ColumnArgs> columns;
    for (int k = at + 1; k + 1 < argc;) {
        const int count = std::clamp(sqlite3_value_int(argv[k + 1]), 0, argc - k - 2);
        columns.push_back({k, k + 2, count});
        k += 2 + count;
    }
    const unsigned char *f = sqlite3_value_text(argv[at]);
    const std::string_view formula(f ? reinterpret_cast<const char *>(f) : "", size_t(sqlite3_value_bytes(argv[at])));
    return formulaType(formula, [&](int k) {
        if (k < 0 || size_t(k) >= columns.size())
            return NumberType{};
        const ColumnArgs &c = columns[size_t(k)];
        return declaredType(db, argv[c.name], argv + c.first, c.count);
    });
}

// The type a TSQL_TYPEDTEXT or TSQL_COLTEXT call found, kept with its constant argument `at`
// (2; a cast's formula after its own arguments).
template <typename Find>
NumberType statementType(sqlite3_context *ctx, Find find, int at = 2)
{
    if (const auto *known = static_cast<const NumberType *>(sqlite3_get_auxdata(ctx, at)))
        return *known;
    const NumberType found = find();
    sqlite3_set_auxdata(ctx, at, new NumberType(found), [](void *p) { delete static_cast<NumberType *>(p); });
    return found;
}

// a / b and a % b raise as SQL Server's do when b is zero, where SQLite's give NULL:
// a / TSQL_DIVISOR(b), or for a plain column a / CASE WHEN b = 0 THEN TSQL_DIVZERO() ELSE b END.
void divideByZero(sqlite3_context *ctx, int, sqlite3_value **) { resultError(ctx, kDivideByZeroText); }

void divisor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_numeric_type(v); // a text reads as the number it holds, as SQLite's '/' reads it
    if ((type == SQLITE_INTEGER && sqlite3_value_int64(v) == 0) || (type == SQLITE_FLOAT && sqlite3_value_double(v) == 0.0)) {
        divideByZero(ctx, 0, nullptr);
        return;
    }
    sqlite3_result_value(ctx, v);
}

// a % b of T-SQL, where SQLite's '%' takes both as integers (2500.5 % 7 would be 1, not 1.5):
// whole numbers keep their own remainder; otherwise the remainder keeps its fraction, with the
// sign of a, cut to the 15 digits an amount holds on SQLite (10.1 % 3 is 1.1, not
// 1.0999999999999996). A zero divisor raises as a division does. After a and b the translator
// may write the type formula of a % b and its columns: a float operand (a float column, whose
// values do not tell it from a decimal) is refused as SQL Server refuses it, on every row.
void remainder(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc > 2 &&
        statementType(ctx, [&] { return typedTextType(sqlite3_context_db_handle(ctx), argc, argv); }).kind == NumberType::Float) {
        resultError(ctx, kFloatModuloText);
        return;
    }
    const int ta = sqlite3_value_numeric_type(argv[0]), tb = sqlite3_value_numeric_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if ((tb == SQLITE_INTEGER && sqlite3_value_int64(argv[1]) == 0) || (tb != SQLITE_INTEGER && sqlite3_value_double(argv[1]) == 0.0)) {
        divideByZero(ctx, 0, nullptr);
        return;
    }
    if (operandOverflow(ctx, argc, argv, 2, sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])))
        return;
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        const std::int64_t a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        sqlite3_result_int64(ctx, b == -1 ? 0 : a % b);
        return;
    }
    double r = std::fmod(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
    char digits[40];
    const auto written = std::to_chars(digits, digits + sizeof digits, r, std::chars_format::general, 15);
    std::from_chars(digits, written.ptr, r);
    sqlite3_result_double(ctx, r);
}

// A money amount with `decimals` places: SQL Server holds money with 4, so the value is
// rounded to those first.
std::string moneyString(sqlite3_value *v, int decimals, bool groups)
{
    std::string s = decimalDigits(numberOf(v), 4);
    if (decimals != 4 && s.size() > 5 && s[s.size() - 5] == '.') {
        const bool negative = s[0] == '-';
        s = roundedDigits(negative, s.substr(negative ? 1 : 0, s.size() - 5 - (negative ? 1 : 0)), s.substr(s.size() - 4), decimals);
    }
    if (groups)
        groupThousands(s, ",");
    return s;
}

// The text of a value of the given type, in a CONVERT style (-1: none).
void typedText(sqlite3_context *ctx, sqlite3_value *value, int style, const NumberType &type)
{
    const bool number = sqlite3_value_type(value) == SQLITE_INTEGER || sqlite3_value_type(value) == SQLITE_FLOAT;
    switch (type.kind) {
    case NumberType::Float:
        if (!number)
            break;
        if (style > 2) {
            resultError(ctx, "CONVERT: float için desteklenmeyen biçim " + std::to_string(style));
            return;
        }
        resultText(ctx, floatString(sqlite3_value_double(value), style));
        return;
    case NumberType::Money:
        if (!number)
            break;
        if (style > 2 && style != 126) {
            resultError(ctx, "CONVERT: para için desteklenmeyen biçim " + std::to_string(style));
            return;
        }
        resultText(ctx, moneyString(value, style == 2 || style == 126 ? 4 : 2, style == 1));
        return;
    case NumberType::Decimal:
        if (!number)
            break;
        resultText(ctx, fixedString(value, type.scale, false));
        return;
    case NumberType::Integer:
        if (sqlite3_value_type(value) != SQLITE_FLOAT)
            break;
        resultText(ctx, fixedString(value, 0, false));
        return;
    case NumberType::DateTime: formatDateStyle(ctx, value, style < 0 ? 100 : style); return;
    case NumberType::Date: case NumberType::Time: case NumberType::Text: case NumberType::Unknown: break;
    }
    if (style >= 0 && type.kind != NumberType::Integer) {
        formatDateStyle(ctx, value, style);
        return;
    }
    const Utf8 t = textOf(value);
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(t.p), t.n, SQLITE_TRANSIENT);
}

int styleOf(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL ? -1 : sqlite3_value_int(v); }

void typedTextFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const NumberType type = statementType(ctx, [&] { return typedTextType(sqlite3_context_db_handle(ctx), argc, argv); });
    typedText(ctx, argv[0], styleOf(argv[1]), type);
}

template <bool Average>
void columnText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const NumberType type = statementType(ctx, [&] {
        const NumberType t = declaredType(sqlite3_context_db_handle(ctx), argv[2], argv + 3, argc - 3);
        return Average ? averageType(t) : t;
    });
    typedText(ctx, argv[0], styleOf(argv[1]), type);
}

// STUFF(text, start, length, insert): NULL for a start outside the text or a negative length.
void stuffText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Utf8 t = textOf(argv[0]);
    const std::int64_t start = sqlite3_value_int64(argv[1]);
    const std::int64_t len = sqlite3_value_int64(argv[2]);
    thread_local std::vector<int> offs;
    codePointOffsets(t, offs);
    const std::int64_t count = std::int64_t(offs.size()) - 1;
    if (start < 1 || start > count || len < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t stop = len >= count - start + 1 ? count : start - 1 + len;
    const Utf8 with = textOf(argv[3]);
    std::string out(reinterpret_cast<const char *>(t.p), size_t(offs[size_t(start - 1)]));
    out.append(reinterpret_cast<const char *>(with.p), size_t(with.n));
    out.append(reinterpret_cast<const char *>(t.p) + offs[size_t(stop)], size_t(t.n - offs[size_t(stop)]));
    resultText(ctx, out);
}

// ---------------------------------------------------------------- CAST and CONVERT to numbers

// What a cast to a number reads, told by the translator after the cast's own arguments: nothing
// (a value of unknown type: a text is read as a number), 1 (a date-time), 2 (a text), or the
// type formula of the value and its columns as TSQL_TYPEDTEXT takes them, whose declared types
// the catalog gives (date-times are texts here).
enum class CastSource { Unknown, DateTime, Date, Time, Text };

CastSource castSource(sqlite3_context *ctx, int argc, sqlite3_value **argv, int first)
{
    if (argc <= first)
        return CastSource::Unknown;
    if (sqlite3_value_type(argv[first]) == SQLITE_INTEGER) {
        const int code = sqlite3_value_int(argv[first]);
        return code == 1 ? CastSource::DateTime : code == 2 ? CastSource::Text : CastSource::Unknown;
    }
    const NumberType type = statementType(ctx, [&] { return typedTextType(sqlite3_context_db_handle(ctx), argc, argv, first); }, first);
    switch (type.kind) {
    case NumberType::DateTime: return CastSource::DateTime;
    case NumberType::Date: return CastSource::Date;
    case NumberType::Time: return CastSource::Time;
    case NumberType::Text: return CastSource::Text;
    default: return CastSource::Unknown;
    }
}

void overflowed(sqlite3_context *ctx, const char *type)
{
    resultError(ctx, std::string(kArithmeticOverflowText) + " (" + type + ").");
}

// smallmoney's range, as SQL Server's 4-byte money holds it.
constexpr double kSmallMoneyLow = -214748.3648, kSmallMoneyHigh = 214748.3647;

// SQL Server reckons each step in its result's type: whole numbers in theirs (tinyint and
// smallint in int), where an int result outside -2^31 .. 2^31-1, or a bigint one past 64
// bits, is the overflow error and SQLite goes on to 64 bits and then to a float; smallmoney
// with smallmoney or a whole number in smallmoney, whose range is checked at each step too.
// The negative of a smallint stays a smallint (of a tinyint, a smallint), so -(-32768)
// overflows there. The type is the formula's at argv[at] (with its columns after it), worked
// out once for the statement; without one nothing is checked. A value inside smallmoney's
// range fits every type that is checked here but a smallint (for 32768), so its type is not
// looked at. True when it raised.
bool rangeOverflow(sqlite3_context *ctx, int argc, sqlite3_value **argv, int at, bool whole, std::int64_t n, double d)
{
    if (argc <= at || (whole ? n >= -214748 && n <= 214748 && n != 32768 : d >= kSmallMoneyLow && d <= kSmallMoneyHigh))
        return false;
    const NumberType type = statementType(ctx, [&] { return typedTextType(sqlite3_context_db_handle(ctx), argc, argv, at); }, at);
    if (type.kind == NumberType::Money) {
        // The float's own last digits (a product of a fraction) do not overflow.
        const double x = whole ? double(n) : d;
        if (type.precision != kSmallMoneyPrecision || (x >= kSmallMoneyLow - 1e-9 && x <= kSmallMoneyHigh + 1e-9))
            return false;
        overflowed(ctx, "smallmoney");
        return true;
    }
    if (type.kind == NumberType::Decimal) {
        // A decimal whose digits would pass 38 is a decimal(38, s) (NumberTypes.h): beyond its
        // 38 - s whole digits it overflows. Of fewer digits it holds every value of the step.
        const double x = std::fabs(whole ? double(n) : d);
        if (type.precision < 38 || x < std::pow(10.0, type.precision - type.scale) - 0.5 * std::pow(10.0, -type.scale))
            return false;
        overflowed(ctx, "decimal");
        return true;
    }
    if (type.kind != NumberType::Integer ||
        (whole ? n >= INT32_MIN && n <= INT32_MAX && n != 32768 : !(d < double(INT32_MIN) || d > double(INT32_MAX))))
        return false;
    if (type.precision < 10) {
        if (whole && n >= -32768 && n <= 32767)
            return false;
        overflowed(ctx, "smallint");
        return true;
    }
    if (whole && n == 32768)
        return false;
    const bool bigint = type.precision > 10;
    // A float here is a sum or product that left 64 bits.
    if (bigint && (whole || (d >= -9223372036854775808.0 && d < 9223372036854775808.0)))
        return false;
    overflowed(ctx, bigint ? "bigint" : "int");
    return true;
}

// SQL Server converts the operand of lower type precedence to the other's type before the
// step: a whole number meeting smallmoney becomes smallmoney, and one beyond its range is the
// overflow error though the step's result fits (S - 400000 of S = 200000). A smallmoney operand
// lies inside the range already, so operands inside it pass without the type being looked at.
bool operandOverflow(sqlite3_context *ctx, int argc, sqlite3_value **argv, int at, double a, double b)
{
    auto inside = [](double x) { return x >= kSmallMoneyLow - 1e-9 && x <= kSmallMoneyHigh + 1e-9; };
    if (argc <= at || (inside(a) && inside(b)))
        return false;
    const NumberType type = statementType(ctx, [&] { return typedTextType(sqlite3_context_db_handle(ctx), argc, argv, at); }, at);
    if (type.kind != NumberType::Money || type.precision != kSmallMoneyPrecision)
        return false;
    overflowed(ctx, "smallmoney");
    return true;
}

// TSQL_SMALLMONEYOPERAND(x, formula, column, table count, table, .., ..): a whole number x
// that is an operand of '*', '/' or '%' (whose other operand the step's own check does not
// see), overflowing as SQL Server's conversion to smallmoney does where the step's type (the
// formula) is smallmoney.
void smallMoneyOperand(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int t = sqlite3_value_type(v);
    if ((t == SQLITE_INTEGER || t == SQLITE_FLOAT) && operandOverflow(ctx, argc, argv, 1, sqlite3_value_double(v), 0))
        return;
    sqlite3_result_value(ctx, v);
}

// TSQL_INT(x, formula, column, table count, table, .., ..): x, the result of SQLite's own '*',
// '+', '-' or unary '-' of whole numbers or smallmoney, or SUM of whole numbers, unless SQL
// Server's would have overflowed (see rangeOverflow).
void wholeChecked(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int t = sqlite3_value_type(v);
    if ((t == SQLITE_INTEGER || t == SQLITE_FLOAT) &&
        rangeOverflow(ctx, argc, argv, 1, t == SQLITE_INTEGER, sqlite3_value_int64(v), sqlite3_value_double(v)))
        return;
    sqlite3_result_value(ctx, v);
}

void notAllowed(sqlite3_context *ctx, const char *from, const char *to)
{
    resultError(ctx, std::string(kConversionNotAllowedText) + ": " + from + " türü " + to + " türüne çevrilemez.");
}

// A date or a time stored as text is no number: SQL Server does not convert it (not even in
// TRY_CAST). Gives true when it raised that.
bool refusedDateSource(sqlite3_context *ctx, CastSource source, const char *to)
{
    if (source != CastSource::Date && source != CastSource::Time)
        return false;
    notAllowed(ctx, source == CastSource::Date ? "date" : "time", to);
    return true;
}

// A date-time text as a whole number: its days since 1900-01-01, the next day from noon on.
bool dayCount(const Utf8 &t, std::int64_t &days)
{
    Moment m;
    if (t.n == 0 || !parseMoment(reinterpret_cast<const char *>(t.p), t.n, Order::Ymd, false, m))
        return false;
    days = m.days - kDay1900 + (m.ms >= kMsPerDay / 2 ? 1 : 0);
    return true;
}

// TSQL_TOINT(x, kind, try[, source]): CAST(x AS int) as SQL Server makes it. A number is cut
// toward zero, a text read as a whole number, a date-time (or a text of unknown type holding
// one) is its day count; a value outside the
// type (kind 0 int, 1 bigint, 2 smallint, 3 tinyint) is the overflow error. With try (TRY_CAST)
// what does not convert or does not fit is NULL.
// A text that is only a whole number of up to 18 digits, with blanks and a sign: the quick way
// of numberForCast for int.
bool wholeNumberText(const Utf8 &t, std::int64_t &n)
{
    int i = 0, e = t.n;
    while (i < e && t.p[i] == ' ')
        ++i;
    while (e > i && t.p[e - 1] == ' ')
        --e;
    const bool negative = i < e && t.p[i] == '-';
    if (i < e && (t.p[i] == '-' || t.p[i] == '+'))
        ++i;
    if (i == e || e - i > 18)
        return false;
    std::int64_t v = 0;
    for (; i < e; ++i) {
        if (t.p[i] < '0' || t.p[i] > '9')
            return false;
        v = v * 10 + (t.p[i] - '0');
    }
    n = negative ? -v : v;
    return true;
}

// The source, when told, is argv[sourceAt..].
void castToInt(sqlite3_context *ctx, sqlite3_value *v, int kind, bool tryOnly, int argc, sqlite3_value **argv, int sourceAt)
{
    static const char *const names[] = {"int", "bigint", "smallint", "tinyint"};
    static const std::int64_t low[] = {INT32_MIN, INT64_MIN, INT16_MIN, 0};
    static const std::int64_t high[] = {INT32_MAX, INT64_MAX, INT16_MAX, 255};
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    kind = std::clamp(kind, 0, 3);
    std::int64_t n = 0;
    bool fits = true;
    if (type == SQLITE_INTEGER) {
        n = sqlite3_value_int64(v);
    } else if (type == SQLITE_FLOAT) {
        const double d = std::trunc(sqlite3_value_double(v));
        fits = std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        n = fits ? std::int64_t(d) : 0;
    } else if (!wholeNumberText(textOf(v), n)) {
        const CastSource source = castSource(ctx, argc, argv, sourceAt);
        if (refusedDateSource(ctx, source, names[kind]))
            return;
        const Utf8 t = textOf(v);
        double d = 0;
        bool isInt = false, overflow = false;
        // A text of unknown type holding a date-time is read as one, as CAST to float reads it:
        // GIRIS - 0.5 and CIKIS - GIRIS are date-times written as texts.
        if ((source == CastSource::DateTime || source == CastSource::Unknown) && dayCount(t, n)) {
        } else if (!numberForCast(t, 0, d, isInt, n, &overflow)) {
            if (tryOnly)
                sqlite3_result_null(ctx);
            else if (overflow)
                overflowed(ctx, names[kind]);
            else
                conversionFailed(ctx, t);
            return;
        }
    }
    if (!fits || n < low[kind] || n > high[kind]) {
        if (tryOnly)
            sqlite3_result_null(ctx);
        else
            overflowed(ctx, names[kind]);
        return;
    }
    sqlite3_result_int64(ctx, n);
}

void toInt(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        resultError(ctx, "TSQL_TOINT: eksik bağımsız değişken");
        return;
    }
    castToInt(ctx, argv[0], sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2]) != 0, argc, argv, 3);
}

// The number as a decimal(p, s) (smallmoney: decimal(10, 4) within its range): rounded half
// away from zero to the scale, more whole digits than p - s the overflow error naming `name`
// (NULL with try).
void fitDecimal(sqlite3_context *ctx, const Number &number, int precision, int scale, const char *name, bool smallMoney, bool tryOnly)
{
    auto overflow = [&] {
        if (tryOnly)
            sqlite3_result_null(ctx);
        else
            overflowed(ctx, name);
    };
    auto deliver = [&](bool whole, std::int64_t n, double x) {
        if (smallMoney && (whole ? double(n) : x) < kSmallMoneyLow - 1e-9)
            return overflow();
        if (smallMoney && (whole ? double(n) : x) > kSmallMoneyHigh + 1e-9)
            return overflow();
        if (whole)
            sqlite3_result_int64(ctx, n);
        else
            sqlite3_result_double(ctx, x);
    };
    // Whole numbers that fit need no rounding and keep all their digits.
    std::int64_t limit = 1;
    for (int k = 0; k < precision - scale && limit <= INT64_MAX / 10; ++k)
        limit *= 10;
    const bool limitHolds = precision - scale <= 18;
    if (number.integer) {
        if (limitHolds && (number.n >= limit || number.n <= -limit))
            return overflow();
        return deliver(scale == 0, number.n, double(number.n));
    }
    if (!std::isfinite(number.x))
        return overflow();
    // The value is read to 15 digits and then rounded, as SQL Server reads a float. Where the
    // scaled value lies far enough from a half that the 15-digit reading cannot move it across
    // one (and its error stays far below that), rounding it at once gives the same number.
    static const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (scale < 16) {
        const double scaled = number.x * powers[scale];
        const double fraction = std::fabs(scaled - std::trunc(scaled));
        // The scaled value's own error is below 2.3e-16 of it: 2.3e-4 at 1e12, 0.023 at 1e14.
        const double size = std::fabs(scaled);
        const double margin = size < 1e9 ? 1e-6 : size < 1e12 ? 1e-3 : 0.05;
        if (size < 1e14 && std::fabs(fraction - 0.5) > margin) {
            const double rounded = std::round(scaled);
            // Below 1e14 a precision beyond 15 digits always holds the number.
            if (precision <= 15 && std::fabs(rounded) >= powers[precision])
                return overflow();
            return deliver(scale == 0, std::int64_t(rounded), rounded / powers[scale]);
        }
    }
    const std::string digits = decimalDigits(number, scale);
    const size_t start = digits[0] == '-' ? 1 : 0;
    const size_t point = std::min(digits.find('.'), digits.size());
    const size_t whole = digits.compare(start, point - start, "0") == 0 ? 0 : point - start;
    if (int(whole) > precision - scale)
        return overflow();
    if (scale == 0 && whole <= 18)
        return deliver(true, std::strtoll(digits.c_str(), nullptr, 10), 0);
    deliver(false, 0, std::strtod(digits.c_str(), nullptr));
}

// A date-time as a number: its days since 1900-01-01 with the time of day as the fraction.
double dayNumber(const Moment &m) { return double(m.days - kDay1900) + double(m.ms) / double(kMsPerDay); }

// TSQL_TODECIMAL(x, precision, scale, kind, try[, source]): CAST(x AS decimal(p, s)), (kind 3)
// money or (kind 4) smallmoney: rounded half away from zero to the scale, a text read as SQL
// Server reads it, a date-time (or a text of unknown type holding one) as its day number,
// more whole digits than p - s or a smallmoney beyond its range the overflow error (NULL with
// try). A date or a time does not convert.
void toDecimal(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc < 5) {
        resultError(ctx, "TSQL_TODECIMAL: eksik bağımsız değişken");
        return;
    }
    const int precision = std::clamp(sqlite3_value_int(argv[1]), 1, 38);
    const int scale = std::clamp(sqlite3_value_int(argv[2]), 0, precision);
    const int kind = sqlite3_value_int(argv[3]);
    const bool money = kind == 3 || kind == 4;
    const bool tryOnly = sqlite3_value_int(argv[4]) != 0;
    const char *name = kind == 4 ? "smallmoney" : money ? "money" : "decimal";
    Number number;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        number = numberOf(v);
    } else {
        const CastSource source = castSource(ctx, argc, argv, 5);
        if (refusedDateSource(ctx, source, name))
            return;
        const Utf8 t = textOf(v);
        bool isInt = false, overflow = false;
        Moment m;
        const auto moment = [&] {
            return source != CastSource::Text && t.n > 0 && parseMoment(reinterpret_cast<const char *>(t.p), t.n, Order::Ymd, false, m);
        };
        if (source == CastSource::DateTime && moment()) {
            number.x = dayNumber(m);
        } else if (numberForCast(t, money ? 3 : 1, number.x, isInt, number.n, &overflow)) {
        } else if (!overflow && moment()) {
            number.x = dayNumber(m);
        } else {
            if (tryOnly)
                sqlite3_result_null(ctx);
            else if (overflow)
                overflowed(ctx, name);
            else
                conversionFailed(ctx, t);
            return;
        }
        number.integer = false;
    }
    fitDecimal(ctx, number, precision, scale, name, kind == 4, tryOnly);
}

// TSQL_SCALED(value, formula, column, table count, table, .., column, ..): a computed value as
// SQL Server delivers it to the client or a table, by its type (formula and columns as
// TSQL_TYPEDTEXT takes them): money rounded to 4 decimals, a decimal to its scale, the overflow
// error beyond the type (smallmoney's range, a decimal's precision). Other values pass as they
// are.
// `at` is where the formula stands (1; TSQL_SCALEDSTEP's operands come before it).
void scaledValueAt(sqlite3_context *ctx, int argc, sqlite3_value **argv, int at)
{
    sqlite3_value *v = argv[0];
    const int t = sqlite3_value_type(v);
    if ((t != SQLITE_FLOAT && t != SQLITE_INTEGER) || argc <= at) {
        sqlite3_result_value(ctx, v);
        return;
    }
    const NumberType type = statementType(ctx, [&] { return typedTextType(sqlite3_context_db_handle(ctx), argc, argv, at); }, at);
    switch (type.kind) {
    case NumberType::Money: {
        const bool small = type.precision == kSmallMoneyPrecision;
        fitDecimal(ctx, numberOf(v), small ? 10 : 19, 4, small ? "smallmoney" : "money", small, false);
        return;
    }
    case NumberType::Decimal: {
        // A float holds 15 digits: where the scale lies beyond them (a quotient's scale of 13 on
        // an amount), the value is read to 15 significant digits, as fitDecimal reads it, at
        // once, and only its whole digits are checked.
        static const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        const double x = sqlite3_value_double(v);
        const double size = std::fabs(x);
        const int whole = type.precision - type.scale;
        if (t == SQLITE_FLOAT && size >= 1e-3 && size < 1e15 && (whole > 18 || size < powers[whole] * 0.999)) {
            // The decimals that 15 significant digits leave; at the scale or before it, rounding
            // there is the whole of what fitDecimal would do.
            int kept = 15;
            if (size >= 1) {
                for (int digits = 1; digits < 15 && size >= powers[digits]; ++digits)
                    --kept;
                --kept;
            } else {
                for (double edge = 0.1; size < edge; edge /= 10)
                    ++kept;
            }
            if (kept <= type.scale) {
                sqlite3_result_double(ctx, std::round(x * powers[kept]) / powers[kept]);
                return;
            }
        }
        fitDecimal(ctx, numberOf(v), type.precision, type.scale, "decimal", false, false);
        return;
    }
    case NumberType::Integer:
        if (rangeOverflow(ctx, argc, argv, at, t == SQLITE_INTEGER, sqlite3_value_int64(v), sqlite3_value_double(v)))
            return;
        sqlite3_result_value(ctx, v);
        return;
    default: sqlite3_result_value(ctx, v); return;
    }
}

void scaledValue(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    scaledValueAt(ctx, argc, argv, 1);
}

// TSQL_SCALEDSTEP(value, a, b, formula, column, ..): TSQL_SCALED of a product or quotient
// value = a * b (a / b) whose operands are columns, which SQL Server converts to smallmoney
// first where the step is smallmoney: a whole number beyond its range overflows there, though
// the result fits (0.5 * 300000, S / 400000). A NULL operand stands for one not given.
void scaledStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto operand = [&](int k) {
        const int t = sqlite3_value_type(argv[k]);
        return t == SQLITE_INTEGER || t == SQLITE_FLOAT ? sqlite3_value_double(argv[k]) : 0.0;
    };
    if (argc > 3 && operandOverflow(ctx, argc, argv, 3, operand(1), operand(2)))
        return;
    scaledValueAt(ctx, argc, argv, 3);
}

// The column a value is stored into: its name (in the first of the tables that has it), or its
// position (from 0) in the first table where the INSERT names no columns. A table is "table"
// or "database.table".
NumberType storedColumnType(sqlite3 *db, sqlite3_value *column, sqlite3_value **tables, int count)
{
    if (sqlite3_value_type(column) != SQLITE_INTEGER)
        return declaredType(db, column, tables, count);
    const char *name = count > 0 ? reinterpret_cast<const char *>(sqlite3_value_text(tables[0])) : nullptr;
    if (!name)
        return {};
    std::string sql = "SELECT * FROM ";
    const std::string full = name;
    const size_t dot = full.find('.');
    auto quoted = [&sql](const std::string &part) {
        sql += '"';
        for (const char c : part)
            sql += c == '"' ? std::string("\"\"") : std::string(1, c);
        sql += '"';
    };
    if (dot != std::string::npos) {
        quoted(full.substr(0, dot));
        sql += '.';
    }
    quoted(dot == std::string::npos ? full : full.substr(dot + 1));
    sqlite3_stmt *st = nullptr;
    NumberType t;
    const int at = sqlite3_value_int(column);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && at >= 0 && at < sqlite3_column_count(st))
        t = declarationType(sqlite3_column_decltype(st, at));
    sqlite3_finalize(st);
    return t;
}

// TSQL_STORE(value, column, table count, table, .., formula, column, table count, table, .., ..): a value as
// the column it is stored into (INSERT, UPDATE .. SET) holds it, SQL Server converting it to
// the column's type: a decimal rounded to its scale, money to 4 decimals (beyond the type the
// overflow error), a whole number column taking a decimal or a float cut toward zero and money
// rounded (the value's type from its formula, as TSQL_TYPEDTEXT takes it), its range checked,
// a bit 1 for any other number than 0; a blank text (spaces only) is 0 in a number column but
// a decimal (the conversion error there) and 1900-01-01 in a date-time one. The type is found
// once per statement; other columns and values take the value as it is.
void storedValue(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int t = sqlite3_value_type(v);
    const int tables = argc > 2 ? std::clamp(sqlite3_value_int(argv[2]), 0, argc - 3) : 0;
    const int formulaAt = 3 + tables;
    const bool blank = t == SQLITE_TEXT && [&] {
        const Utf8 text = textOf(v);
        return std::all_of(text.p, text.p + text.n, [](unsigned char c) { return c == ' '; });
    }();
    if ((t != SQLITE_FLOAT && t != SQLITE_INTEGER && !blank) || formulaAt >= argc) {
        sqlite3_result_value(ctx, v);
        return;
    }
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    const NumberType column = statementType(ctx, [&] { return storedColumnType(db, argv[1], argv + 3, tables); }, 1);
    if (blank) {
        switch (column.kind) {
        case NumberType::Integer: sqlite3_result_int(ctx, 0); return;
        case NumberType::Money: case NumberType::Float: sqlite3_result_double(ctx, 0); return;
        case NumberType::Decimal: conversionFailed(ctx, textOf(v)); return;
        case NumberType::DateTime: sqlite3_result_text(ctx, "1900-01-01 00:00:00", -1, SQLITE_STATIC); return;
        case NumberType::Date: sqlite3_result_text(ctx, "1900-01-01", -1, SQLITE_STATIC); return;
        case NumberType::Time: sqlite3_result_text(ctx, "00:00:00", -1, SQLITE_STATIC); return;
        default: sqlite3_result_value(ctx, v); return;
        }
    }
    switch (column.kind) {
    case NumberType::Money: {
        const bool small = column.precision == kSmallMoneyPrecision;
        fitDecimal(ctx, numberOf(v), small ? 10 : 19, 4, small ? "smallmoney" : "money", small, false);
        return;
    }
    case NumberType::Decimal: fitDecimal(ctx, numberOf(v), column.precision, column.scale, "decimal", false, false); return;
    case NumberType::Integer: {
        static constexpr struct {
            int precision;
            std::int64_t low, high;
            const char *name;
        } kinds[] = {{3, 0, 255, "tinyint"}, {5, -32768, 32767, "smallint"}, {10, INT32_MIN, INT32_MAX, "int"}, {19, INT64_MIN, INT64_MAX, "bigint"}};
        std::int64_t n = sqlite3_value_int64(v);
        if (t == SQLITE_FLOAT) {
            const NumberType source = statementType(ctx, [&] { return typedTextType(db, argc, argv, formulaAt); }, formulaAt);
            const double x = sqlite3_value_double(v);
            const double whole = source.kind == NumberType::Money ? std::round(x) : std::trunc(x);
            if (!std::isfinite(whole) || whole < -9223372036854775808.0 || whole >= 9223372036854775808.0) {
                overflowed(ctx, column.precision > 10 ? "bigint" : "int");
                return;
            }
            n = std::int64_t(whole);
        }
        if (column.precision == 1) {
            sqlite3_result_int64(ctx, t == SQLITE_FLOAT ? sqlite3_value_double(v) != 0 : n != 0);
            return;
        }
        for (const auto &k : kinds)
            if (column.precision <= k.precision) {
                if (n < k.low || n > k.high)
                    overflowed(ctx, k.name);
                else
                    sqlite3_result_int64(ctx, n);
                return;
            }
        sqlite3_result_int64(ctx, n);
        return;
    }
    default: sqlite3_result_value(ctx, v); return;
    }
}

// TSQL_COMPLEMENT(x, formula, column, table count, table, .., ..): ~x, of a tinyint (by its
// type formula, as TSQL_TYPEDTEXT takes it) within 0 to 255 as T-SQL keeps it (~200 is 55).
void complementValue(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t n = ~sqlite3_value_int64(argv[0]);
    const NumberType type = statementType(ctx, [&] { return typedTextType(sqlite3_context_db_handle(ctx), argc, argv, 1); }, 1);
    sqlite3_result_int64(ctx, type.kind == NumberType::Integer && type.precision == 3 ? n & 255 : n);
}

// TSQL_AVGKIND(formula, column, table count, table, ..): what TSQL_AVG adds whole numbers up
// in, 1 int, 2 bigint, 0 none.
void averageKind(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const NumberType t = typedTextType(sqlite3_context_db_handle(ctx), argc, argv, 0);
    sqlite3_result_int(ctx, t.kind != NumberType::Integer ? 0 : t.precision > 10 ? 2 : 1);
}

// TSQL_DECLTYPE(formula, column, table count, table, .., ..): the SQLite column declaration of
// the T-SQL type of a value with that formula (as TSQL_TYPEDTEXT takes it), as the dialect
// declares such a column (MONEY REAL(19,4), DECIMAL REAL(p,s), INT ..); NULL when it is none
// of the number or date-time types. SELECT .. INTO declares its computed columns so.
void declTypeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const NumberType t = typedTextType(sqlite3_context_db_handle(ctx), argc, argv, 0);
    std::string decl;
    switch (t.kind) {
    case NumberType::Integer: decl = t.precision <= 1 ? "BIT" : t.precision <= 5 ? "SMALLINT" : t.precision <= 10 ? "INT" : "BIGINT"; break;
    case NumberType::Money: decl = t.precision == kSmallMoneyPrecision ? "SMALLMONEY REAL(10,4)" : "MONEY REAL(19,4)"; break;
    case NumberType::Decimal: decl = "DECIMAL REAL(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")"; break;
    case NumberType::Float: decl = "FLOAT"; break;
    case NumberType::DateTime: decl = "DATETIME"; break;
    default: sqlite3_result_null(ctx); return;
    }
    sqlite3_result_text(ctx, decl.c_str(), int(decl.size()), SQLITE_TRANSIENT);
}

// TSQL_FLOAT(x, try[, source]): CAST(x AS float). A number as it is, a text holding a number as
// that number, and a date-time as its days since 1900-01-01 with the time of day as the
// fraction; a text of unknown type that holds a date-time is read as one too. A date or a time
// does not convert, and a text column holding a date-time is a text. With try (TRY_CAST) what
// does not convert is NULL.
void castToFloat(sqlite3_context *ctx, bool tryOnly, int argc, sqlite3_value **argv, int sourceAt)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    const CastSource source = castSource(ctx, argc, argv, sourceAt);
    if (refusedDateSource(ctx, source, "float"))
        return;
    double d = 0;
    bool isInt = false, overflow = false;
    std::int64_t i = 0;
    const Utf8 t = textOf(argv[0]);
    if (numberForCast(t, 2, d, isInt, i, &overflow)) {
        sqlite3_result_double(ctx, d);
        return;
    }
    Moment m;
    if (overflow || source == CastSource::Text || !parseMoment(reinterpret_cast<const char *>(t.p), t.n, Order::Ymd, false, m)) {
        if (tryOnly)
            sqlite3_result_null(ctx);
        else if (overflow)
            overflowed(ctx, "float");
        else
            conversionFailed(ctx, t);
        return;
    }
    sqlite3_result_double(ctx, dayNumber(m));
}

// TSQL_FLOAT(x) alone is the form of views made before the try flag.
void toFloat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    castToFloat(ctx, argc > 1 && sqlite3_value_int(argv[1]) != 0, argc, argv, 2);
}

// The casts of views made before TSQL_TOINT and TSQL_TODECIMAL: TSQL_TRY_INT(x),
// TSQL_TRY_FLOAT(x), and TSQL_TONUMBER(x, kind), which passes numbers through and reads a
// text by numberForCast or raises the conversion error.
void tryIntOfOlderViews(sqlite3_context *ctx, int argc, sqlite3_value **argv) { castToInt(ctx, argv[0], 0, true, argc, argv, argc); }
void tryFloatOfOlderViews(sqlite3_context *ctx, int argc, sqlite3_value **argv) { castToFloat(ctx, true, argc, argv, argc); }
void numberOfOlderViews(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const Utf8 t = textOf(argv[0]);
    double d = 0;
    bool isInt = false;
    std::int64_t i = 0;
    if (!numberForCast(t, sqlite3_value_int(argv[1]), d, isInt, i)) {
        conversionFailed(ctx, t);
        return;
    }
    if (isInt)
        sqlite3_result_int64(ctx, i);
    else
        sqlite3_result_double(ctx, d);
}

// TRY_CONVERT / TRY_CAST to a date or time: the value in the type, or NULL when it does not
// convert. Kind: 2 date-time, 3 date, 4 time.
template <int Kind>
void tryConvert(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Moment m;
    bool ok = false;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        ok = Kind == 2 && momentFromSerial(sqlite3_value_double(v), m);
    } else {
        const Utf8 t = textOf(v);
        ok = parseMoment(reinterpret_cast<const char *>(t.p), t.n, Order::Ymd, false, m);
    }
    if (!ok) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, formatMoment(m, Kind != 4, Kind != 3));
}

// ---------------------------------------------------------------- the session's language

// The culture a function is told ('tr', 'en' .. as TSQL_LANGUAGE() gives them; see Cultures.h).
const tov::db::CultureFacts &cultureOf(sqlite3_value *key)
{
    const unsigned char *t = key ? sqlite3_value_text(key) : nullptr;
    return tov::db::cultureFacts(t ? std::string_view(reinterpret_cast<const char *>(t)) : std::string_view());
}

bool isEnglish(sqlite3_value *language)
{
    const unsigned char *t = sqlite3_value_text(language);
    return t && t[0] == 'e' && t[1] == 'n' && t[2] == 0;
}

// TSQL_LANGUAGE(): the connection's language, 'tr' or 'en' (see setSqliteLanguage).
void sessionLanguage(sqlite3_context *ctx, int, sqlite3_value **)
{
    const char *language = static_cast<const char *>(sqlite3_user_data(ctx));
    sqlite3_result_text(ctx, language ? language : "tr", -1, SQLITE_STATIC);
}

int weekdayOf(std::int64_t days) { return int(((days % 7) + 11) % 7); } // 1970-01-01 was a Thursday

// TSQL_DATENAME('month' | 'weekday', date, language).
void dateName(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    Moment m;
    if (!momentOf(ctx, argv[1], "DATENAME", m))
        return;
    const tov::db::CultureFacts &c = cultureOf(argv[2]);
    int y = 0, mo = 0, d = 0;
    civilFromDays(m.days, y, mo, d);
    const unsigned char *part = sqlite3_value_text(argv[0]);
    const bool month = part && part[0] == 'm';
    sqlite3_result_text(ctx, month ? c.months[mo - 1] : c.days[weekdayOf(m.days)], -1, SQLITE_STATIC);
}

// FORMAT's number patterns (N, F, D, P, C and 0 # , .), rounded half away from zero as .NET
// rounds; kind 1 is a percent, 2 an amount of the culture's currency. False where .NET refuses
// the value (D of a fraction), for which SQL Server's FORMAT gives NULL.
struct NumberPattern {
    bool grouping = false;
    int minWhole = 1, minDecimals = 0, maxDecimals = 0, kind = 0;
    bool wholeOnly = false;
};

bool numberText(Number v, const NumberPattern &f, const tov::db::CultureFacts &c, std::string &out)
{
    if (f.wholeOnly && !v.integer && v.x != std::trunc(v.x))
        return false;
    if (f.kind == 1) {
        if (v.integer && !__builtin_mul_overflow(v.n, std::int64_t(100), &v.n)) {
        } else {
            v.x = (v.integer ? double(v.n) : v.x) * 100;
            v.integer = false;
        }
    }
    std::string s = decimalDigits(v, f.maxDecimals);
    const bool negative = !s.empty() && s[0] == '-';
    if (negative)
        s.erase(0, 1);
    std::string whole = s, fraction;
    if (const size_t point = s.find('.'); point != std::string::npos) {
        whole = s.substr(0, point);
        fraction = s.substr(point + 1);
    }
    while (int(fraction.size()) > f.minDecimals && fraction.back() == '0')
        fraction.pop_back();
    if (whole == "0" && f.minWhole == 0)
        whole.clear();
    if (int(whole.size()) < f.minWhole)
        whole.insert(0, size_t(f.minWhole) - whole.size(), '0');
    if (f.grouping)
        groupThousands(whole, c.group);
    out = whole;
    if (!fraction.empty())
        out += c.decimal + fraction;
    if (f.kind == 0) {
        if (negative)
            out.insert(0, 1, '-');
        return true;
    }
    const char *pattern = f.kind == 1 ? (negative ? c.percentNegative : c.percentPositive) : (negative ? c.currencyNegative : c.currencyPositive);
    out = tov::db::placeInPattern(pattern, out, c.currency);
    return true;
}

// TSQL_FORMATNUMBER(x, grouping, minimum whole digits, minimum decimals, maximum decimals,
// kind, whole numbers only, culture): see numberText.
void formatNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 8 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER && sqlite3_value_type(argv[0]) != SQLITE_FLOAT) {
        resultError(ctx, "FORMAT: sayı değil");
        return;
    }
    NumberPattern f;
    f.grouping = sqlite3_value_int(argv[1]) != 0;
    f.minWhole = std::clamp(sqlite3_value_int(argv[2]), 0, 99);
    f.minDecimals = std::clamp(sqlite3_value_int(argv[3]), 0, 99);
    f.maxDecimals = std::clamp(sqlite3_value_int(argv[4]), f.minDecimals, 99);
    f.kind = sqlite3_value_int(argv[5]);
    f.wholeOnly = sqlite3_value_int(argv[6]) != 0;
    std::string out;
    if (numberText(numberOf(argv[0]), f, cultureOf(argv[7]), out))
        resultText(ctx, out);
    else
        sqlite3_result_null(ctx);
}

// TSQL_FORMATEXP(x, decimals, exponent letter, culture): FORMAT's E pattern, d.ddddddE+ddd with
// the culture's decimal separator, the mantissa rounded half away from zero from the value's
// significant digits (a float's 15).
void formatExponent(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER && sqlite3_value_type(argv[0]) != SQLITE_FLOAT) {
        resultError(ctx, "FORMAT: sayı değil");
        return;
    }
    const Number v = numberOf(argv[0]);
    const int decimals = std::clamp(sqlite3_value_int(argv[1]), 0, 99);
    const Utf8 letter = textOf(argv[2]);
    const tov::db::CultureFacts &c = cultureOf(argv[3]);
    bool negative = false;
    std::string digits;
    int point = 0;
    significantDigits(v, negative, digits, point);
    const size_t first = digits.find_first_not_of('0');
    int exponent = 0;
    if (first == std::string::npos) {
        digits = std::string(size_t(decimals) + 1, '0');
        negative = false;
    } else {
        digits.erase(0, first);
        exponent = point - int(first) - 1;
        // Rounded to 1 + decimals digits; 9.99..95 becomes 1.00..0 with the next exponent.
        const std::string rounded = roundedDigits(false, digits.substr(0, 1), digits.substr(1), decimals);
        digits.clear();
        for (char ch : rounded)
            if (ch != '.')
                digits += ch;
        if (digits.size() > size_t(decimals) + 1) {
            digits.pop_back();
            ++exponent;
        }
    }
    std::string out = negative ? "-" : "";
    out += digits[0];
    if (decimals > 0)
        out += c.decimal + digits.substr(1);
    char b[16];
    std::snprintf(b, sizeof b, "%c%c%03d", letter.n > 0 ? char(letter.p[0]) : 'E', exponent < 0 ? '-' : '+', std::abs(exponent));
    resultText(ctx, out + b);
}

// FORMAT's G of a number of the type t: without a precision a decimal's or money's digits to its
// scale, a whole number's digits, a float's 15 significant digits; with one, that many
// significant digits. Trailing zeros go (but a decimal's own scale stays), and the exponent form
// (1.5E+20, at least two exponent digits) stands where the point lies past the precision or the
// number is below 0.0001.
std::string generalText(const Number &v, const NumberType &t, int precision, char exponentLetter, const tov::db::CultureFacts &c)
{
    auto withSeparator = [&c](std::string s) {
        if (const size_t point = s.find('.'); point != std::string::npos)
            s.replace(point, 1, c.decimal);
        return s;
    };
    if (precision <= 0 && (t.kind == NumberType::Decimal || t.kind == NumberType::Money))
        return withSeparator(decimalDigits(v, t.kind == NumberType::Money ? 4 : t.scale));
    const bool floating = t.kind == NumberType::Float || (t.kind != NumberType::Integer && !v.integer);
    const int digitsKept = precision > 0 ? precision : floating ? 15 : 19;
    bool negative = false;
    std::string digits;
    int point = 0;
    significantDigits(v, negative, digits, point);
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return "0";
    digits.erase(0, first);
    point -= int(first);
    if (int(digits.size()) > digitsKept) {
        const std::string rounded = roundedDigits(false, digits.substr(0, size_t(digitsKept)), digits.substr(size_t(digitsKept)), 0);
        if (rounded.size() > size_t(digitsKept))
            ++point;
        digits = rounded.substr(0, size_t(digitsKept));
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    if (point > digitsKept || point < -3) {
        out += digits[0];
        if (digits.size() > 1)
            out += c.decimal + digits.substr(1);
        char b[16];
        std::snprintf(b, sizeof b, "%c%c%02d", exponentLetter, point - 1 < 0 ? '-' : '+', std::abs(point - 1));
        return out + b;
    }
    if (point <= 0)
        return out + "0" + c.decimal + std::string(size_t(-point), '0') + digits;
    if (int(digits.size()) <= point)
        return out + digits + std::string(size_t(point) - digits.size(), '0');
    return out + digits.substr(0, size_t(point)) + c.decimal + digits.substr(size_t(point));
}

// FORMAT's X of a whole number: its digits in hexadecimal, a negative one in the two's
// complement of its type's width, at least `precision` digits. NULL for other numbers, as .NET
// refuses them.
bool hexText(const Number &v, const NumberType &t, int precision, bool upper, std::string &out)
{
    if (!v.integer)
        return false;
    if (t.kind != NumberType::Integer && t.kind != NumberType::Unknown)
        return false;
    // A constant is an int, or a bigint beyond.
    const int bits = t.kind == NumberType::Integer && !t.constant ? (t.precision <= 3 ? 8 : t.precision <= 5 ? 16 : t.precision <= 10 ? 32 : 64)
                     : v.n >= INT32_MIN && v.n <= INT32_MAX ? 32 : 64;
    const std::uint64_t mask = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
    char b[32];
    std::snprintf(b, sizeof b, upper ? "%llX" : "%llx", static_cast<unsigned long long>(std::uint64_t(v.n) & mask));
    out = b;
    if (int(out.size()) < precision)
        out.insert(0, size_t(precision - int(out.size())), '0');
    return true;
}

void formatPattern(sqlite3_context *ctx, int argc, sqlite3_value **argv);

// TSQL_FORMATTYPED(x, pattern, culture, formula, columns..): FORMAT's G and X, which depend on
// the value's type (worked out from the formula once for the statement). A date-time given G
// alone is written in the culture's general date pattern.
void formatTyped(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 4 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const Utf8 p = textOf(argv[1]);
    const std::string pattern(reinterpret_cast<const char *>(p.p), size_t(p.n));
    const bool hex = !pattern.empty() && (pattern[0] == 'X' || pattern[0] == 'x');
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER && sqlite3_value_type(argv[0]) != SQLITE_FLOAT) {
        if (!hex && pattern.size() == 1) {
            formatPattern(ctx, 3, argv);
            return;
        }
        resultError(ctx, "FORMAT: sayı değil");
        return;
    }
    const NumberType type = statementType(ctx, [&] { return typedTextType(sqlite3_context_db_handle(ctx), argc, argv, 3); }, 3);
    const int precision = pattern.size() > 1 ? std::atoi(pattern.c_str() + 1) : -1;
    const Number v = numberOf(argv[0]);
    if (!hex) {
        resultText(ctx, generalText(v, type, precision, pattern[0] == 'G' ? 'E' : 'e', cultureOf(argv[2])));
        return;
    }
    std::string out;
    if (hexText(v, type, precision, pattern[0] == 'X', out))
        resultText(ctx, out);
    else
        sqlite3_result_null(ctx);
}

// TSQL_STR(x, length, decimals): STR's text of a float, right-aligned in `length` characters with
// `decimals` places (at most 16), rounded half away from zero; fewer places where the number
// does not fit, '*' times the length where its whole part does not. NULL for a length below 1
// or past 8000, or negative places.
void strNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t length = sqlite3_value_int64(argv[1]), places = sqlite3_value_int64(argv[2]);
    if (length < 1 || length > 8000 || places < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const Number v = numberOf(argv[0]);
    const int n = int(length);
    std::string s = decimalDigits(v, int(std::min<std::int64_t>(places, 16)));
    if (int(s.size()) > n) {
        const std::string whole = decimalDigits(v, 0);
        if (int(whole.size()) > n)
            s = std::string(size_t(n), '*');
        else
            s = decimalDigits(v, std::max(n - int(whole.size()) - 1, 0));
        if (int(s.size()) > n) // the rounding carried into another whole digit
            s = decimalDigits(v, 0);
    }
    resultText(ctx, std::string(size_t(std::max(n - int(s.size()), 0)), ' ') + s);
}

// FORMAT(date, 'dd.MM.yyyy HH:mm', culture): the date and time fields of a .NET pattern, month
// and day names, the AM/PM designator and the date separator ('/') of the culture, quoted and
// escaped text as it stands; a one-letter pattern is the culture's standard one (d: short date,
// D: long date, t, T, f, F, g, G, M, Y, and the invariant s, u, o, r). The translator lets no
// other pattern through.
void formatPattern(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const tov::db::CultureFacts *culture = &cultureOf(argc > 2 ? argv[2] : nullptr);
    const Utf8 p = textOf(argv[1]);
    std::string pattern(reinterpret_cast<const char *>(p.p), size_t(p.n));
    // D and F are number patterns too, where the translator could not tell the value's type: a
    // number takes them as numbers (D: whole digits, F: two decimals).
    if (pattern.size() == 1 && std::strchr("DdFf", pattern[0]) &&
        (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || sqlite3_value_type(argv[0]) == SQLITE_FLOAT)) {
        NumberPattern f;
        if (pattern[0] == 'D' || pattern[0] == 'd')
            f.wholeOnly = true;
        else
            f.minDecimals = f.maxDecimals = 2;
        std::string out;
        if (numberText(numberOf(argv[0]), f, *culture, out))
            resultText(ctx, out);
        else
            sqlite3_result_null(ctx);
        return;
    }
    Moment m;
    if (!momentOf(ctx, argv[0], "FORMAT", m))
        return;
    int y = 0, mo = 0, d = 0;
    civilFromDays(m.days, y, mo, d);
    const int h = int(m.ms / 3600000), mi = int(m.ms / 60000 % 60), sec = int(m.ms / 1000 % 60), ms = int(m.ms % 1000);
    if (pattern.size() == 1) {
        const tov::db::CultureFacts *names = culture;
        if (const char *standard = tov::db::standardDatePattern(*culture, pattern[0], &names)) {
            pattern = standard;
            culture = names;
        }
    }
    std::string out;
    char b[16];
    for (size_t k = 0; k < pattern.size();) {
        const char c = pattern[k];
        if (c == '\'' || c == '"') {
            const size_t close = pattern.find(c, k + 1);
            out += pattern.substr(k + 1, close == std::string::npos ? std::string::npos : close - k - 1);
            k = close == std::string::npos ? pattern.size() : close + 1;
            continue;
        }
        if (c == '\\' && k + 1 < pattern.size()) {
            out += pattern[k + 1];
            k += 2;
            continue;
        }
        if (c == '/') {
            out += culture->dateSeparator;
            ++k;
            continue;
        }
        size_t run = 1;
        while (k + run < pattern.size() && pattern[k + run] == c)
            ++run;
        int value = -1, width = int(run);
        switch (c) {
        case 'y': value = run >= 4 ? y : y % 100; width = run >= 4 ? 4 : 2; break;
        case 'M':
            if (run >= 3) {
                out += run >= 4 ? culture->months[mo - 1] : culture->shortMonths[mo - 1];
                k += run;
                continue;
            }
            value = mo;
            break;
        case 'd':
            if (run >= 3) {
                out += run >= 4 ? culture->days[weekdayOf(m.days)] : culture->shortDays[weekdayOf(m.days)];
                k += run;
                continue;
            }
            value = d;
            break;
        case 'H': value = h; break;
        case 'h': value = h % 12 == 0 ? 12 : h % 12; break;
        case 'm': value = mi; break;
        case 's': value = sec; break;
        case 'f': {
            // Fractions of a second, cut to the run's digits (seven at most, as .NET's ticks).
            std::snprintf(b, sizeof b, "%03d0000", ms);
            out.append(b, std::min<size_t>(run, 7));
            k += run;
            continue;
        }
        case 't': {
            const char *designator = h < 12 ? culture->am : culture->pm;
            out += run >= 2 ? std::string(designator) : tov::db::firstCharacter(designator);
            k += run;
            continue;
        }
        default: out.append(run, c); k += run; continue;
        }
        std::snprintf(b, sizeof b, "%0*d", run == 1 ? 1 : width, value);
        out += b;
        k += run;
    }
    resultText(ctx, out);
}

// ROUND(x, n, 1): cut after n decimals instead of rounding. The product is first rounded to
// 12 significant digits, so 1.15 (held as 1.149999..) keeps its last decimal as SQL Server's
// exact decimals do.
void truncateNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = int(std::min<std::int64_t>(std::max<std::int64_t>(sqlite3_value_int64(argv[1]), -20), 20));
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && n >= 0) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    const double x = sqlite3_value_double(argv[0]);
    const double scale = std::pow(10.0, n);
    double scaled = x * scale;
    if (scaled != 0 && std::isfinite(scaled)) {
        const double magnitude = std::pow(10.0, 11 - std::floor(std::log10(std::fabs(scaled))));
        scaled = std::round(scaled * magnitude) / magnitude;
    }
    sqlite3_result_double(ctx, std::trunc(scaled) / scale);
}

// ROUND(x, n) for a length that is negative or not a constant: T-SQL rounds half away from
// zero to n decimals, or to tens, hundreds.. for a negative n; an integer stays an integer.
void roundNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = int(std::min<std::int64_t>(std::max<std::int64_t>(sqlite3_value_int64(argv[1]), -20), 20));
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const std::int64_t v = sqlite3_value_int64(argv[0]);
        if (n >= 0) {
            sqlite3_result_int64(ctx, v);
            return;
        }
        std::int64_t unit = 1;
        for (int k = 0; k < -n && unit <= INT64_MAX / 10; ++k)
            unit *= 10;
        const std::int64_t rest = v % unit, half = unit / 2 + unit % 2;
        std::int64_t r = v - rest;
        if (rest >= half && r <= INT64_MAX - unit)
            r += unit;
        else if (rest <= -half && r >= INT64_MIN + unit)
            r -= unit;
        sqlite3_result_int64(ctx, -n > 18 ? 0 : r);
        return;
    }
    // Whole powers of ten only, so that tens come back exact.
    const double unit = std::pow(10.0, std::abs(n));
    const double x = sqlite3_value_double(argv[0]);
    double scaled = n >= 0 ? x * unit : x / unit;
    if (scaled != 0 && std::isfinite(scaled)) {
        // Read to 15 digits first, as the amount's decimal would be: 2.675 rounds to 2.68.
        const double magnitude = std::pow(10.0, 14 - std::floor(std::log10(std::fabs(scaled))));
        scaled = std::round(scaled * magnitude) / magnitude;
    }
    sqlite3_result_double(ctx, n >= 0 ? std::round(scaled) / unit : std::round(scaled) * unit);
}

// AVG as T-SQL computes it: the average of integers is an integer (cut toward zero), of
// anything else a fraction number. TSQL_AVG(x, TSQL_AVGKIND(formula, column, table count,
// table, ..)): the type formula of the average, whose kind (0 no whole number, 1 int, 2 bigint)
// is worked out once per statement, as a constant: whole numbers are added up in their type
// as SQL Server's are, an int sum past int (a bigint one past 64 bits) the overflow error. A
// window keeps each row's arguments, so one number costs less there than the formula's texts;
// TSQL_AVG(x, formula, ..) stays for views made with it. It is a window function
// too (`TSQL_AVG(x) OVER (..)`): a value that leaves a sliding frame is taken out again, so
// the whole values' sum is kept exactly (in 128 bits, which a sum of 64-bit values cannot
// pass) and the fractions' sum with its rounding error carried (Neumaier), and the type's
// range is looked at where the average is given, the frame's sum alone deciding.
// SQLite hands out the state zero-filled, without running a constructor, 8-byte aligned: the
// 128-bit sum is kept as two words.
struct Average {
    std::int64_t count;     // values that are not NULL
    std::int64_t fractions; // of them, values that are no integer
    std::uint64_t wholeWords[2];
    double sum, error; // the fractions' sum and what its additions lost
    bool typed;        // limit holds the type's
    char limit;        // 0 none, 'i' int, 'b' bigint

    __int128 whole() const
    {
        __int128 v;
        std::memcpy(&v, wholeWords, sizeof v);
        return v;
    }
    void addWhole(std::int64_t x)
    {
        const __int128 v = whole() + x;
        std::memcpy(wholeWords, &v, sizeof v);
    }
    void addFraction(double x)
    {
        const double t = sum + x;
        error += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
};

void averageStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    auto *a = static_cast<Average *>(sqlite3_aggregate_context(ctx, sizeof(Average)));
    if (!a)
        return;
    if (!a->typed) {
        a->typed = true;
        if (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const int kind = sqlite3_value_int(argv[1]);
            a->limit = kind == 1 ? 'i' : kind == 2 ? 'b' : 0;
        } else if (argc > 1) {
            const NumberType t = statementType(ctx, [&] { return typedTextType(sqlite3_context_db_handle(ctx), argc, argv, 1); }, 1);
            a->limit = t.kind != NumberType::Integer ? 0 : t.precision > 10 ? 'b' : 'i';
        }
    }
    ++a->count;
    if (type == SQLITE_INTEGER) {
        a->addWhole(sqlite3_value_int64(argv[0]));
    } else {
        ++a->fractions;
        a->addFraction(sqlite3_value_double(argv[0]));
    }
}

// A value that left the window's frame.
void averageInverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    auto *a = static_cast<Average *>(sqlite3_aggregate_context(ctx, sizeof(Average)));
    if (type == SQLITE_NULL || !a || a->count == 0)
        return;
    --a->count;
    if (type == SQLITE_INTEGER) {
        a->addWhole(-sqlite3_value_int64(argv[0]));
    } else if (--a->fractions == 0) {
        a->sum = a->error = 0; // nothing of the rounding stays behind
    } else {
        a->addFraction(-sqlite3_value_double(argv[0]));
    }
}

void averageValue(sqlite3_context *ctx)
{
    const auto *a = static_cast<const Average *>(sqlite3_aggregate_context(ctx, 0));
    if (!a || a->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const __int128 whole = a->whole();
    const bool inBigint = whole >= INT64_MIN && whole <= INT64_MAX;
    if (a->fractions == 0 && a->limit == 'i' && (whole < INT32_MIN || whole > INT32_MAX)) {
        overflowed(ctx, "int");
        return;
    }
    if (a->fractions == 0 && a->limit == 'b' && !inBigint) {
        overflowed(ctx, "bigint");
        return;
    }
    if (a->fractions == 0 && inBigint)
        sqlite3_result_int64(ctx, std::int64_t(whole / a->count)); // cut toward zero, as T-SQL's
    else
        sqlite3_result_double(ctx, (double(whole) + (a->sum + a->error)) / double(a->count));
}

// STRING_AGG(value, separator) WITHIN GROUP (ORDER BY ..): TSQL_STRING_AGG(value, separator,
// directions, key, ..), where directions holds 'a' or 'd' for each key. The rows are kept and
// sorted at the end as T-SQL sorts: NULL first, numbers by value, texts in Turkish without case.
struct SortKey {
    int type = SQLITE_NULL;
    double number = 0;
    std::string text;
};

struct OrderedRow {
    std::vector<SortKey> keys;
    std::string value;
};

struct OrderedAgg {
    std::vector<OrderedRow> rows;
    std::string separator, directions;
    bool separatorSet = false;
};

int compareKeys(const SortKey &a, const SortKey &b)
{
    auto rank = [](int t) { return t == SQLITE_NULL ? 0 : (t == SQLITE_INTEGER || t == SQLITE_FLOAT) ? 1 : 2; };
    if (rank(a.type) != rank(b.type))
        return rank(a.type) < rank(b.type) ? -1 : 1;
    if (rank(a.type) == 0)
        return 0;
    if (rank(a.type) == 1)
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    return collateTrNoCase(nullptr, int(a.text.size()), a.text.data(), int(b.text.size()), b.text.data());
}

void orderedAggStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto **slot = static_cast<OrderedAgg **>(sqlite3_aggregate_context(ctx, sizeof(OrderedAgg *)));
    if (!slot)
        return;
    if (!*slot) {
        *slot = new OrderedAgg;
        const Utf8 d = textOf(argv[2]);
        (*slot)->directions.assign(reinterpret_cast<const char *>(d.p), size_t(d.n));
    }
    OrderedAgg &agg = **slot;
    if (!agg.separatorSet && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        const Utf8 sep = textOf(argv[1]);
        agg.separator.assign(reinterpret_cast<const char *>(sep.p), size_t(sep.n));
        agg.separatorSet = true;
    }
    OrderedRow row;
    const Utf8 v = textOf(argv[0]);
    row.value.assign(reinterpret_cast<const char *>(v.p), size_t(v.n));
    for (int k = 3; k < argc; ++k) {
        SortKey key;
        key.type = sqlite3_value_type(argv[k]);
        if (key.type == SQLITE_INTEGER || key.type == SQLITE_FLOAT) {
            key.number = sqlite3_value_double(argv[k]);
        } else if (key.type != SQLITE_NULL) {
            const Utf8 t = textOf(argv[k]);
            key.text.assign(reinterpret_cast<const char *>(t.p), size_t(t.n));
        }
        row.keys.push_back(std::move(key));
    }
    agg.rows.push_back(std::move(row));
}

void orderedAggFinal(sqlite3_context *ctx)
{
    auto **slot = static_cast<OrderedAgg **>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot) {
        sqlite3_result_null(ctx);
        return;
    }
    OrderedAgg *agg = *slot;
    std::stable_sort(agg->rows.begin(), agg->rows.end(), [&](const OrderedRow &a, const OrderedRow &b) {
        for (size_t k = 0; k < a.keys.size() && k < b.keys.size(); ++k) {
            const int c = compareKeys(a.keys[k], b.keys[k]);
            if (c != 0)
                return k < agg->directions.size() && agg->directions[k] == 'd' ? c > 0 : c < 0;
        }
        return false;
    });
    std::string out;
    for (size_t k = 0; k < agg->rows.size(); ++k) {
        if (k)
            out += agg->separator;
        out += agg->rows[k].value;
    }
    delete agg;
    *slot = nullptr;
    resultText(ctx, out);
}

struct Function {
    const char *name;
    int args;
    bool deterministic;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

} // namespace

bool registerSqliteFunctions(sqlite3 *handle)
{
    if (!handle)
        return false;
    if (sqlite3_create_collation_v2(handle, "TRNOCASE", SQLITE_UTF8, nullptr, collateTrNoCase, nullptr) != SQLITE_OK ||
        sqlite3_create_collation_v2(handle, "TSQLDATE", SQLITE_UTF8, nullptr, collateTsqlDate, nullptr) != SQLITE_OK)
        return false;
    static const Function functions[] = {
        {"like", 2, true, likeFunction},
        {"like", 3, true, likeFunction},
        {"upper", 1, true, mapCase<tov::text::turkishToUpper>},
        {"lower", 1, true, mapCase<tov::text::turkishToLower>},
        {"NEWID", 0, false, newId},
        {"DATEADD", 3, true, dateAdd},
        {"DATEDIFF", 3, true, dateDiff},
        {"DATEPART", 2, true, datePart},
        {"DATEPART", 3, true, datePart},
        {"CHARINDEX", 2, true, charIndex},
        {"CHARINDEX", 3, true, charIndex},
        {"TSQL_REPLACE", 3, true, replaceText},
        {"TSQL_RIGHT", 2, true, rightText},
        {"TSQL_SUBSTRING", 3, true, substringText},
        {"TSQL_REPLICATE", 2, true, replicateText},
        {"TSQL_FORMATDATE", 2, true, formatDate},
        {"TSQL_DATETIME", 1, true, toDate<0>},
        {"TSQL_DATETIME", 2, true, toDate<0>},
        {"TSQL_DATE", 1, true, toDate<1>},
        {"TSQL_DATE", 2, true, toDate<1>},
        {"TSQL_TIME", 1, true, toDate<2>},
        {"TSQL_TIME", 2, true, toDate<2>},
        {"TSQL_ADD", 2, true, tsqlAdd},
        {"TSQL_SUB", 2, true, tsqlSub},
        {"TSQL_EOMONTH", 1, true, endOfMonth},
        {"TSQL_EOMONTH", 2, true, endOfMonth},
        {"TSQL_DATEFROMPARTS", 3, true, fromParts<0>},
        {"TSQL_DATETIMEFROMPARTS", 7, true, fromParts<1>},
        {"TSQL_TIMEFROMPARTS", 5, true, fromParts<2>},
        {"TSQL_FLOATTEXT", 1, true, floatText},
        {"TSQL_FIXEDTEXT", 2, true, fixedText},
        {"TSQL_FIXEDTEXT", 3, true, fixedText},
        // Not deterministic: SQLite would reckon a constant one once ahead, also where a CASE
        // never reaches it.
        {"TSQL_DIVZERO", 0, false, divideByZero},
        {"TSQL_DIVISOR", 1, false, divisor},
        {"TSQL_MOD", -1, false, remainder},
        // With a type formula: they raise where SQL Server's whole-number arithmetic overflows.
        {"TSQL_ADD", -1, false, tsqlAdd},
        {"TSQL_SUB", -1, false, tsqlSub},
        {"TSQL_INT", -1, false, wholeChecked},
        {"TSQL_SMALLMONEYOPERAND", -1, false, smallMoneyOperand},
        // The casts raise for what does not convert or fit, which SQL Server does only where
        // the value is reached.
        {"TSQL_TOINT", -1, false, toInt},
        {"TSQL_TODECIMAL", -1, false, toDecimal},
        {"TSQL_SCALED", -1, false, scaledValue},
        {"TSQL_SCALEDSTEP", -1, false, scaledStep},
        {"TSQL_STORE", -1, false, storedValue},
        {"TSQL_COMPLEMENT", -1, false, complementValue},
        {"TSQL_DECLTYPE", -1, false, declTypeFunction},
        {"TSQL_FLOAT", -1, false, toFloat},
        {"TSQL_TRY_INT", 1, false, tryIntOfOlderViews},
        {"TSQL_TRY_FLOAT", 1, false, tryFloatOfOlderViews},
        {"TSQL_TONUMBER", 2, false, numberOfOlderViews},
        {"TSQL_COLTEXT", -1, true, columnText<false>},
        {"TSQL_AVGTEXT", -1, true, columnText<true>},
        {"TSQL_TYPEDTEXT", -1, true, typedTextFunction},
        {"TSQL_AVGKIND", -1, true, averageKind},
        {"TSQL_STUFF", 4, true, stuffText},
        {"TSQL_TRY_DATETIME", 1, true, tryConvert<2>},
        {"TSQL_TRY_DATE", 1, true, tryConvert<3>},
        {"TSQL_TRY_TIME", 1, true, tryConvert<4>},
        {"TSQL_TRUNCATE", 2, true, truncateNumber},
        {"TSQL_ROUND", 2, true, roundNumber},
        {"TSQL_FORMAT", 2, true, formatPattern},
        {"TSQL_FORMAT", 3, true, formatPattern},
        {"TSQL_FORMATNUMBER", 8, true, formatNumber},
        {"TSQL_FORMATEXP", 4, true, formatExponent},
        {"TSQL_FORMATTYPED", -1, true, formatTyped},
        {"TSQL_STR", 3, true, strNumber},
        {"TSQL_DATENAME", 3, true, dateName},
    };
    if (sqlite3_create_window_function(handle, "TSQL_AVG", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, averageStep, averageValue,
                                       averageValue, averageInverse, nullptr) != SQLITE_OK ||
        sqlite3_create_window_function(handle, "TSQL_AVG", -1, SQLITE_UTF8, nullptr, averageStep, averageValue, averageValue,
                                       averageInverse, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(handle, "TSQL_STRING_AGG", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, orderedAggStep,
                                   orderedAggFinal, nullptr) != SQLITE_OK)
        return false;
    for (const Function &f : functions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(handle, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return setSqliteLanguage(handle, false);
}

bool setSqliteLanguage(sqlite3 *handle, bool english)
{
    static const char turkish[] = "tr", englishCode[] = "en";
    // Not deterministic: a statement prepared before the language changed reads the new one.
    return sqlite3_create_function_v2(handle, "TSQL_LANGUAGE", 0, SQLITE_UTF8, const_cast<char *>(english ? englishCode : turkish),
                                      sessionLanguage, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace tov::db

#ifdef TOV_SQLITE_EXTENSION
// The entry point SQLite derives from the file name "tovarin-sqlite"; ".load" finds it alone.
extern "C" __attribute__((visibility("default"))) int sqlite3_tovarinsqlite_init(sqlite3 *db, char **errorMessage,
                                                                                 const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    if (tov::db::registerSqliteFunctions(db))
        return SQLITE_OK;
    if (errorMessage)
        *errorMessage = sqlite3_mprintf("the Tovarin functions and collations could not be registered");
    return SQLITE_ERROR;
}
#endif
