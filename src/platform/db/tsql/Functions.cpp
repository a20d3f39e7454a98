// T-SQL's functions, CAST and CONVERT in each engine's terms.
#include "platform/db/tsql/Translator.h"

#include <cstring>

namespace tov::db::tsql {

bool Translator::isFunctionKeyword(std::uint16_t k)
{
    switch (k) {
    case kISNULL: case kGETDATE: case kSYSDATETIME: case kGETUTCDATE: case kSYSUTCDATETIME: case kDATEADD:
    case kDATEDIFF: case kDATEPART: case kYEAR: case kMONTH: case kDAY: case kCONVERT: case kCAST:
    case kCHARINDEX: case kLEN: case kSUBSTRING: case kLEFT: case kRIGHT: case kUPPER: case kLOWER: case kLTRIM:
    case kRTRIM: case kTRIM: case kREPLACE: case kNEWID: case kROUND: case kCEILING: case kLOG: case kSPACE:
    case kREPLICATE: case kCHAR: case kNCHAR: case kASCII: case kUNICODE: case kIIF: case kCONCAT:
    case kCOUNT_BIG: case kSCOPE_IDENTITY:
        return true;
    default: return isRefusedFunction(k);
    }
}

Translator::DatePart Translator::datePart(int b, int e)
{
    if (e != b + 1 || (tk(b).kind != K::Word && tk(b).kind != K::String))
        fail(b, QStringLiteral("tarih bölümü"));
    QString p = text(b).toString().toLower();
    if (tk(b).kind == K::String)
        p = p.mid(1, p.size() - 2);
    static const struct {
        const char *n;
        DatePart d;
    } names[] = {
        {"year", DatePart::Year},       {"yy", DatePart::Year},          {"yyyy", DatePart::Year},
        {"quarter", DatePart::Quarter}, {"qq", DatePart::Quarter},       {"q", DatePart::Quarter},
        {"month", DatePart::Month},     {"mm", DatePart::Month},         {"m", DatePart::Month},
        {"dayofyear", DatePart::DayOfYear}, {"dy", DatePart::DayOfYear}, {"y", DatePart::DayOfYear},
        {"day", DatePart::Day},         {"dd", DatePart::Day},           {"d", DatePart::Day},
        {"week", DatePart::Week},       {"wk", DatePart::Week},          {"ww", DatePart::Week},
        {"weekday", DatePart::WeekDay}, {"dw", DatePart::WeekDay},       {"w", DatePart::WeekDay},
        {"hour", DatePart::Hour},       {"hh", DatePart::Hour},          {"minute", DatePart::Minute},
        {"mi", DatePart::Minute},       {"n", DatePart::Minute},         {"second", DatePart::Second},
        {"ss", DatePart::Second},       {"s", DatePart::Second},         {"millisecond", DatePart::Millisecond},
        {"ms", DatePart::Millisecond},
    };
    for (const auto &n : names)
        if (p == QLatin1String(n.n))
            return n.d;
    fail(b, QStringLiteral("tarih bölümü %1").arg(text(b).toString()));
}

const char *Translator::partName(DatePart d)
{
    switch (d) {
    case DatePart::Year: return "year";
    case DatePart::Quarter: return "quarter";
    case DatePart::Month: return "month";
    case DatePart::DayOfYear: return "dayofyear";
    case DatePart::Day: return "day";
    case DatePart::Week: return "week";
    case DatePart::WeekDay: return "weekday";
    case DatePart::Hour: return "hour";
    case DatePart::Minute: return "minute";
    case DatePart::Second: return "second";
    case DatePart::Millisecond: return "millisecond";
    }
    return "day";
}

bool Translator::isIntegerLiteral(int b, int e, qint64 *value) const
{
    int i = b;
    bool neg = false;
    if (i < e && tk(i).kind == K::Op && (text(i) == u"-" || text(i) == u"+")) {
        neg = text(i) == u"-";
        ++i;
    }
    if (i + 1 != e || tk(i).kind != K::Number)
        return false;
    bool ok = false;
    const qint64 v = text(i).toLongLong(&ok);
    if (ok && value)
        *value = neg ? -v : v;
    return ok;
}

TypeSpec Translator::typeSpec(int b, int e)
{
    TypeSpec ts;
    if (b >= e || (tk(b).kind != K::Word && tk(b).kind != K::QIdent))
        fail(b, QStringLiteral("veri türü"));
    ts.name = partValue(b).toUpper();
    ts.kw = tk(b).kind == K::Word ? tk(b).kw : lookupKeyword(ts.name);
    int j = b + 1;
    if (j < e && tk(j).kind == K::LParen) {
        const auto list = args(j);
        for (size_t a = 0; a < list.size(); ++a) {
            const int x = list[a].first;
            if (list[a].second == x + 1 && isKw(x, list[a].second, kMAX) && a == 0) {
                ts.max = true;
                continue;
            }
            qint64 v = 0;
            if (!isIntegerLiteral(x, list[a].second, &v) || v < 0 || v > 100000)
                fail(x, QStringLiteral("veri türü uzunluğu"));
            (a == 0 ? ts.n1 : ts.n2) = int(v);
        }
        j = match_[size_t(j)] + 1;
    }
    if (j != e)
        fail(j, QStringLiteral("veri türü %1").arg(ts.name));
    if (typeOfTypeKw(ts.kw) == Type::Unknown)
        fail(b, QStringLiteral("veri türü %1").arg(ts.name));
    return ts;
}

const Translator::StyleFormat *Translator::styleFormat(int style)
{
    static const StyleFormat table[] = {
        {1, 8, "MM/DD/YY", false},          {101, 10, "MM/DD/YYYY", false},
        {2, 8, "YY.MM.DD", false},          {102, 10, "YYYY.MM.DD", false},
        {3, 8, "DD/MM/YY", false},          {103, 10, "DD/MM/YYYY", false},
        {4, 8, "DD.MM.YY", false},          {104, 10, "DD.MM.YYYY", false},
        {5, 8, "DD-MM-YY", false},          {105, 10, "DD-MM-YYYY", false},
        {8, 8, "HH24:MI:SS", true},         {24, 8, "HH24:MI:SS", true},
        {108, 8, "HH24:MI:SS", true},       {10, 8, "MM-DD-YY", false},
        {110, 10, "MM-DD-YYYY", false},     {11, 8, "YY/MM/DD", false},
        {111, 10, "YYYY/MM/DD", false},     {12, 6, "YYMMDD", false},
        {112, 8, "YYYYMMDD", false},        {14, 12, "HH24:MI:SS:MS", true},
        {114, 12, "HH24:MI:SS:MS", true},   {20, 19, "YYYY-MM-DD HH24:MI:SS", false},
        {120, 19, "YYYY-MM-DD HH24:MI:SS", false}, {21, 23, "YYYY-MM-DD HH24:MI:SS.MS", false},
        {25, 23, "YYYY-MM-DD HH24:MI:SS.MS", false}, {121, 23, "YYYY-MM-DD HH24:MI:SS.MS", false},
        {23, 10, "YYYY-MM-DD", false},      {126, 19, "YYYY-MM-DD\"T\"HH24:MI:SS", false},
        {127, 19, "YYYY-MM-DD\"T\"HH24:MI:SS", false},
    };
    for (const StyleFormat &f : table)
        if (f.style == style)
            return &f;
    return nullptr;
}

QString Translator::convertTo(const TypeSpec &ts, const QString &x, int style, int at)
{
    switch (ts.kw) {
    case kVARCHAR: case kNVARCHAR: case kCHAR: case kNCHAR: case kTEXT: case kNTEXT: case kSYSNAME: {
        const bool unlimited = ts.max || ts.kw == kTEXT || ts.kw == kNTEXT;
        const int n = unlimited ? -1 : (ts.n1 >= 0 ? ts.n1 : (ts.kw == kSYSNAME ? 128 : 30));
        if (style >= 0) {
            const StyleFormat *f = styleFormat(style);
            if (!f)
                fail(at, QStringLiteral("CONVERT biçimi %1").arg(style));
            if (!pg_) {
                const QString core = QStringLiteral("TSQL_FORMATDATE(%1, %2)").arg(x).arg(style);
                return n >= 0 ? QStringLiteral("substr(%1, 1, %2)").arg(core).arg(n) : core;
            }
            const QString core = f->time ? QStringLiteral("to_char(CAST(%1 AS time), '%2')").arg(x, QLatin1String(f->pg))
                                         : QStringLiteral("to_char(CAST(%1 AS timestamp), '%2')").arg(x, QLatin1String(f->pg));
            return n >= 0 && n < f->length ? QStringLiteral("left(%1, %2)").arg(core).arg(n) : core;
        }
        if (!pg_) {
            const QString core = QStringLiteral("CAST(%1 AS TEXT)").arg(x);
            return n >= 0 ? QStringLiteral("substr(%1, 1, %2)").arg(core).arg(n) : core;
        }
        return n >= 0 ? QStringLiteral("CAST(CAST(%1 AS varchar(%2)) AS citext)").arg(x).arg(n)
                      : QStringLiteral("CAST(%1 AS citext)").arg(x);
    }
    case kUNIQUEIDENTIFIER:
        return pg_ ? QStringLiteral("CAST(%1 AS citext)").arg(x) : QStringLiteral("CAST(%1 AS TEXT)").arg(x);
    case kINT: case kINTEGER: case kBIGINT: case kSMALLINT: case kTINYINT:
        if (!pg_)
            return QStringLiteral("CAST(%1 AS INTEGER)").arg(x);
        return QStringLiteral("CAST(%1 AS %2)")
            .arg(x, ts.kw == kBIGINT ? QStringLiteral("bigint")
                    : (ts.kw == kSMALLINT || ts.kw == kTINYINT) ? QStringLiteral("smallint")
                                                                 : QStringLiteral("integer"));
    case kBIT:
        return pg_ ? QStringLiteral("CAST(CAST(CAST(%1 AS integer) <> 0 AS integer) AS smallint)").arg(x)
                   : QStringLiteral("(CAST(%1 AS INTEGER) <> 0)").arg(x);
    case kFLOAT: case kREAL:
        return pg_ ? QStringLiteral("CAST(%1 AS %2)").arg(x, ts.kw == kREAL ? QStringLiteral("real") : QStringLiteral("double precision"))
                   : QStringLiteral("CAST(%1 AS REAL)").arg(x);
    case kDECIMAL: case kNUMERIC: case kMONEY: case kSMALLMONEY: {
        const bool money = ts.kw == kMONEY || ts.kw == kSMALLMONEY;
        const int p = money ? 19 : (ts.n1 > 0 ? ts.n1 : 18);
        const int sc = money ? 4 : (ts.n2 >= 0 ? ts.n2 : 0);
        if (pg_)
            return QStringLiteral("CAST(%1 AS numeric(%2,%3))").arg(x).arg(p).arg(sc);
        return sc == 0 ? QStringLiteral("CAST(ROUND(CAST(%1 AS REAL), 0) AS INTEGER)").arg(x)
                       : QStringLiteral("ROUND(CAST(%1 AS REAL), %2)").arg(x).arg(sc);
    }
    case kDATETIME: case kSMALLDATETIME: case kDATETIME2: case kDATE: case kTIME: {
        const int kind = ts.kw == kDATE ? 1 : ts.kw == kTIME ? 2 : 0;
        if (!pg_) {
            const char *fn = kind == 1 ? "TSQL_DATE" : kind == 2 ? "TSQL_TIME" : "TSQL_DATETIME";
            return style >= 0 ? QStringLiteral("%1(%2, %3)").arg(QLatin1String(fn), x).arg(style)
                              : QStringLiteral("%1(%2)").arg(QLatin1String(fn), x);
        }
        const QString target = kind == 1 ? QStringLiteral("date")
                               : kind == 2 ? QStringLiteral("time(0)")
                               : ts.kw == kSMALLDATETIME ? QStringLiteral("timestamp(0)")
                                                         : QStringLiteral("timestamp(3)");
        if (style < 0 || style == 20 || style == 120 || style == 21 || style == 121 || style == 23 || style == 126 ||
            style == 127 || style == 25 || style == 0 || style == 100)
            return QStringLiteral("CAST(%1 AS %2)").arg(x, target);
        static const struct {
            int style;
            const char *fmt;
        } parse[] = {{101, "MM/DD/YYYY"}, {110, "MM-DD-YYYY"}, {103, "DD/MM/YYYY"}, {104, "DD.MM.YYYY"},
                     {105, "DD-MM-YYYY"}, {102, "YYYY.MM.DD"}, {111, "YYYY/MM/DD"}, {112, "YYYYMMDD"},
                     {108, "HH24:MI:SS"}, {8, "HH24:MI:SS"}};
        for (const auto &p : parse)
            if (p.style == style)
                return QStringLiteral("CAST(to_timestamp(%1, '%2') AS %3)").arg(x, QLatin1String(p.fmt), target);
        fail(at, QStringLiteral("CONVERT biçimi %1").arg(style));
    }
    default: break;
    }
    fail(at, QStringLiteral("veri türü %1").arg(ts.name));
}

QString Translator::castCitext(const QString &expr)
{
    static const QString tail = QStringLiteral(" AS citext)");
    if (expr.startsWith(QStringLiteral("CAST(")) && expr.endsWith(tail)) {
        int depth = 0;
        bool whole = true;
        QChar quote;
        for (int k = 4; k < expr.size(); ++k) {
            const QChar c = expr[k];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'\'' || c == u'"')
                quote = c;
            else if (c == u'(')
                ++depth;
            else if (c == u')' && --depth == 0 && k != expr.size() - 1) {
                whole = false;
                break;
            }
        }
        if (whole)
            return expr;
    }
    return QStringLiteral("CAST(%1 AS citext)").arg(expr);
}

int Translator::emitFunction(int i, int e)
{
    const std::uint16_t f = tk(i).kw;
    const int g = i + 1;
    const int close = match_[size_t(g)];
    if (isRefusedFunction(f))
        fail(i, QStringLiteral("%1()").arg(text(i).toString().toUpper()));
    if (!isFunctionKeyword(f))
        return -1;
    const auto list = args(g);
    const int n = int(list.size());
    auto need = [&](int lo, int hi) {
        if (n < lo || n > hi)
            fail(i, QStringLiteral("%1() bağımsız değişken sayısı").arg(text(i).toString().toUpper()));
    };
    auto A = [&](int a) { return sub(list[size_t(a)].first, list[size_t(a)].second); };
    auto citext = [&](const QString &expr) { return castCitext(expr); };
    QString r;
    switch (f) {
    case kISNULL:
        need(2, 2);
        r = QStringLiteral("%1(%2, %3)").arg(pg_ ? QStringLiteral("COALESCE") : QStringLiteral("IFNULL"), A(0), A(1));
        break;
    case kGETDATE:
    case kSYSDATETIME:
        need(0, 0);
        r = nowExpr();
        break;
    case kGETUTCDATE:
    case kSYSUTCDATETIME:
        need(0, 0);
        r = pg_ ? QStringLiteral("CAST(now() AT TIME ZONE 'UTC' AS timestamp(0))") : QStringLiteral("datetime('now')");
        break;
    case kDATEADD: {
        need(3, 3);
        const DatePart p = datePart(list[0].first, list[0].second);
        const QString num = A(1), date = A(2);
        if (!pg_) {
            r = QStringLiteral("DATEADD('%1', %2, %3)").arg(QLatin1String(partName(p)), num, date);
            break;
        }
        const char *unit = "1 day";
        switch (p) {
        case DatePart::Year: unit = "1 year"; break;
        case DatePart::Quarter: unit = "3 months"; break;
        case DatePart::Month: unit = "1 month"; break;
        case DatePart::Week: unit = "7 days"; break;
        case DatePart::Hour: unit = "1 hour"; break;
        case DatePart::Minute: unit = "1 minute"; break;
        case DatePart::Second: unit = "1 second"; break;
        case DatePart::Millisecond: unit = "1 millisecond"; break;
        default: break;
        }
        const bool literal = isIntegerLiteral(list[1].first, list[1].second);
        r = QStringLiteral("(CAST(%1 AS timestamp) + %2 * INTERVAL '%3')")
                .arg(date, literal ? u'(' + num + u')' : QStringLiteral("TRUNC(%1)").arg(num), QLatin1String(unit));
        break;
    }
    case kDATEDIFF: {
        need(3, 3);
        const DatePart p = datePart(list[0].first, list[0].second);
        const QString a = A(1), b = A(2);
        if (!pg_) {
            r = QStringLiteral("DATEDIFF('%1', %2, %3)").arg(QLatin1String(partName(p)), a, b);
            break;
        }
        const QString ta = QStringLiteral("CAST(%1 AS timestamp)").arg(a), tb = QStringLiteral("CAST(%1 AS timestamp)").arg(b);
        auto ex = [](const char *field, const QString &t) { return QStringLiteral("EXTRACT(%1 FROM %2)").arg(QLatin1String(field), t); };
        auto trunc = [&](const char *unit, int divisor) {
            return QStringLiteral("CAST(EXTRACT(EPOCH FROM date_trunc('%1', %2) - date_trunc('%1', %3)) / %4 AS bigint)")
                .arg(QLatin1String(unit), tb, ta)
                .arg(divisor);
        };
        switch (p) {
        case DatePart::Year: r = QStringLiteral("CAST(%1 - %2 AS integer)").arg(ex("YEAR", tb), ex("YEAR", ta)); break;
        case DatePart::Quarter:
            r = QStringLiteral("CAST((%1 - %2) * 4 + %3 - %4 AS integer)")
                    .arg(ex("YEAR", tb), ex("YEAR", ta), ex("QUARTER", tb), ex("QUARTER", ta));
            break;
        case DatePart::Month:
            r = QStringLiteral("CAST((%1 - %2) * 12 + %3 - %4 AS integer)")
                    .arg(ex("YEAR", tb), ex("YEAR", ta), ex("MONTH", tb), ex("MONTH", ta));
            break;
        case DatePart::DayOfYear:
        case DatePart::Day:
        case DatePart::WeekDay:
            r = QStringLiteral("(CAST(%1 AS date) - CAST(%2 AS date))").arg(tb, ta);
            break;
        case DatePart::Week:
            // Weeks start on Sunday for DATEDIFF; 1899-12-31 was one.
            r = QStringLiteral("CAST(FLOOR((CAST(%1 AS date) - DATE '1899-12-31') / 7.0) - FLOOR((CAST(%2 AS date) - DATE '1899-12-31') / 7.0) AS integer)")
                    .arg(tb, ta);
            break;
        case DatePart::Hour: r = trunc("hour", 3600); break;
        case DatePart::Minute: r = trunc("minute", 60); break;
        case DatePart::Second: r = trunc("second", 1); break;
        case DatePart::Millisecond:
            r = QStringLiteral("CAST(EXTRACT(EPOCH FROM date_trunc('milliseconds', %1) - date_trunc('milliseconds', %2)) * 1000 AS bigint)")
                    .arg(tb, ta);
            break;
        }
        break;
    }
    case kDATEPART:
    case kYEAR:
    case kMONTH:
    case kDAY: {
        DatePart p;
        QString d;
        if (f == kDATEPART) {
            need(2, 2);
            p = datePart(list[0].first, list[0].second);
            d = A(1);
        } else {
            need(1, 1);
            p = f == kYEAR ? DatePart::Year : f == kMONTH ? DatePart::Month : DatePart::Day;
            d = A(0);
        }
        if (p == DatePart::Week || p == DatePart::WeekDay)
            fail(i, QStringLiteral("DATEPART(%1) (haftanın ilk günü sunucu ayarına bağlı)").arg(QLatin1String(partName(p))));
        if (!pg_) {
            r = QStringLiteral("DATEPART('%1', %2)").arg(QLatin1String(partName(p)), d);
            break;
        }
        const QString t = QStringLiteral("CAST(%1 AS timestamp)").arg(d);
        switch (p) {
        case DatePart::Year: r = QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS integer)").arg(t); break;
        case DatePart::Quarter: r = QStringLiteral("CAST(EXTRACT(QUARTER FROM %1) AS integer)").arg(t); break;
        case DatePart::Month: r = QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS integer)").arg(t); break;
        case DatePart::DayOfYear: r = QStringLiteral("CAST(EXTRACT(DOY FROM %1) AS integer)").arg(t); break;
        case DatePart::Day: r = QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS integer)").arg(t); break;
        case DatePart::Hour: r = QStringLiteral("CAST(EXTRACT(HOUR FROM %1) AS integer)").arg(t); break;
        case DatePart::Minute: r = QStringLiteral("CAST(EXTRACT(MINUTE FROM %1) AS integer)").arg(t); break;
        case DatePart::Second: r = QStringLiteral("CAST(FLOOR(EXTRACT(SECOND FROM %1)) AS integer)").arg(t); break;
        case DatePart::Millisecond:
            r = QStringLiteral("CAST(FLOOR(EXTRACT(MILLISECONDS FROM %1)) AS integer) % 1000").arg(t);
            break;
        default: break;
        }
        break;
    }
    case kCONVERT: {
        need(2, 3);
        const TypeSpec ts = typeSpec(list[0].first, list[0].second);
        int style = -1;
        if (n == 3) {
            qint64 v = 0;
            if (!isIntegerLiteral(list[2].first, list[2].second, &v))
                fail(list[2].first, QStringLiteral("CONVERT biçimi (sabit sayı olmalı)"));
            style = int(v);
        }
        r = convertTo(ts, A(1), style, i);
        break;
    }
    case kCAST: {
        need(1, 1);
        int as = -1;
        for (int q = list[0].first; q < list[0].second; q = after(q))
            if (isKw(q, list[0].second, kAS))
                as = q;
        if (as < 0)
            fail(i, QStringLiteral("CAST .. AS"));
        const TypeSpec ts = typeSpec(as + 1, list[0].second);
        if (as == list[0].first)
            fail(i, QStringLiteral("CAST"));
        r = convertTo(ts, sub(list[0].first, as), -1, i);
        break;
    }
    case kCHARINDEX: {
        need(2, 3);
        if (!pg_) {
            r = n == 2 ? QStringLiteral("CHARINDEX(%1, %2)").arg(A(0), A(1))
                       : QStringLiteral("CHARINDEX(%1, %2, %3)").arg(A(0), A(1), A(2));
            break;
        }
        if (n == 2) {
            r = QStringLiteral("strpos(%1, %2)").arg(citext(A(1)), citext(A(0)));
        } else {
            const QString st = QStringLiteral("GREATEST(%1, 1)").arg(A(2));
            const QString found = QStringLiteral("strpos(CAST(substr(CAST(%1 AS text), %2) AS citext), %3)").arg(A(1), st, citext(A(0)));
            r = QStringLiteral("(CASE WHEN %1 = 0 THEN 0 ELSE %1 + %2 - 1 END)").arg(found, st);
        }
        break;
    }
    case kLEN:
        need(1, 1);
        r = pg_ ? QStringLiteral("length(rtrim(CAST(%1 AS text), ' '))").arg(A(0)) : QStringLiteral("length(rtrim(%1, ' '))").arg(A(0));
        break;
    case kSUBSTRING: {
        need(3, 3);
        if (pg_) {
            r = citext(QStringLiteral("substr(CAST(%1 AS text), %2, %3)").arg(A(0), A(1), A(2)));
            break;
        }
        qint64 st = 0;
        const bool simple = isIntegerLiteral(list[1].first, list[1].second, &st) && st >= 1;
        r = QStringLiteral("%1(%2, %3, %4)").arg(simple ? QStringLiteral("substr") : QStringLiteral("TSQL_SUBSTRING"), A(0), A(1), A(2));
        break;
    }
    case kLEFT:
        need(2, 2);
        r = pg_ ? citext(QStringLiteral("left(CAST(%1 AS text), %2)").arg(A(0), A(1))) : QStringLiteral("substr(%1, 1, %2)").arg(A(0), A(1));
        break;
    case kRIGHT:
        need(2, 2);
        r = pg_ ? citext(QStringLiteral("right(CAST(%1 AS text), %2)").arg(A(0), A(1))) : QStringLiteral("TSQL_RIGHT(%1, %2)").arg(A(0), A(1));
        break;
    case kUPPER:
    case kLOWER:
    case kLTRIM:
    case kRTRIM:
    case kTRIM: {
        need(1, 1);
        for (int q = list[0].first; q < list[0].second; q = after(q))
            if (isKw(q, list[0].second, kFROM))
                fail(i, QStringLiteral("TRIM(.. FROM ..)"));
        const QString name = f == kUPPER ? QStringLiteral("upper") : f == kLOWER ? QStringLiteral("lower")
                             : f == kLTRIM ? QStringLiteral("ltrim") : f == kRTRIM ? QStringLiteral("rtrim") : QStringLiteral("trim");
        r = pg_ ? citext(QStringLiteral("%1(CAST(%2 AS text))").arg(name, A(0))) : QStringLiteral("%1(%2)").arg(name, A(0));
        break;
    }
    case kREPLACE:
        need(3, 3);
        r = pg_ ? citext(QStringLiteral("replace(%1, %2, %3)").arg(citext(A(0)), citext(A(1)), citext(A(2))))
                : QStringLiteral("TSQL_REPLACE(%1, %2, %3)").arg(A(0), A(1), A(2));
        break;
    case kNEWID:
        need(0, 0);
        r = pg_ ? QStringLiteral("upper(CAST(gen_random_uuid() AS text))") : QStringLiteral("NEWID()");
        break;
    case kROUND: {
        need(2, 3);
        if (n == 3) {
            qint64 v = 1;
            if (!isIntegerLiteral(list[2].first, list[2].second, &v) || v != 0)
                fail(i, QStringLiteral("ROUND(.., .., kırpma)"));
        }
        r = pg_ ? QStringLiteral("round(CAST(%1 AS numeric), %2)").arg(A(0), A(1)) : QStringLiteral("round(%1, %2)").arg(A(0), A(1));
        break;
    }
    case kCEILING:
        need(1, 1);
        r = pg_ ? QStringLiteral("ceiling(%1)").arg(A(0)) : QStringLiteral("ceil(%1)").arg(A(0));
        break;
    case kLOG:
        need(1, 2);
        // T-SQL's LOG is the natural logarithm; LOG(x, base) takes the base second.
        r = n == 1 ? QStringLiteral("ln(%1)").arg(A(0)) : QStringLiteral("log(%1, %2)").arg(A(1), A(0));
        break;
    case kSPACE:
        need(1, 1);
        r = pg_ ? QStringLiteral("repeat(' ', %1)").arg(A(0)) : QStringLiteral("TSQL_REPLICATE(' ', %1)").arg(A(0));
        break;
    case kREPLICATE:
        need(2, 2);
        r = pg_ ? citext(QStringLiteral("repeat(CAST(%1 AS text), %2)").arg(A(0), A(1))) : QStringLiteral("TSQL_REPLICATE(%1, %2)").arg(A(0), A(1));
        break;
    case kCHAR:
    case kNCHAR:
        need(1, 1);
        r = pg_ ? QStringLiteral("chr(%1)").arg(A(0)) : QStringLiteral("char(%1)").arg(A(0));
        break;
    case kASCII:
    case kUNICODE:
        need(1, 1);
        r = pg_ ? QStringLiteral("ascii(%1)").arg(A(0)) : QStringLiteral("unicode(%1)").arg(A(0));
        break;
    case kIIF:
        need(3, 3);
        r = QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(A(0), A(1), A(2));
        break;
    case kCONCAT: {
        need(2, 254);
        QStringList parts;
        for (int a = 0; a < n; ++a)
            parts << (pg_ ? A(a) : QStringLiteral("COALESCE(CAST(%1 AS TEXT), '')").arg(A(a)));
        r = pg_ ? citext(QStringLiteral("concat(%1)").arg(parts.join(QStringLiteral(", ")))) : u'(' + parts.join(QStringLiteral(" || ")) + u')';
        break;
    }
    case kCOUNT_BIG:
        sp(i);
        out_ += QStringLiteral("COUNT(");
        if (close > g + 1)
            emitRange(g + 1, close);
        out_ += u')';
        return close + 1;
    case kSCOPE_IDENTITY:
        need(0, 0);
        r = identityExpr();
        break;
    default: return -1;
    }
    sp(i);
    out_ += r;
    return close + 1;
}

} // namespace tov::db::tsql
