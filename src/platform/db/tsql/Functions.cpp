// T-SQL's functions, CAST and CONVERT in each engine's terms.
#include "platform/db/tsql/Translator.h"

#include <QRegularExpression>

#include <algorithm>

#include <cstring>

namespace tov::db::tsql {

// Tells whether a keyword names a function that emitFunction deals with. emitFunction returns -1
// before its switch for a keyword this rejects, so a new case there has no effect until its
// keyword stands here too. The reverse slip is milder: a keyword listed here without a case
// reaches the switch's default and also gives -1.
bool Translator::isFunctionKeyword(std::uint16_t k)
{
    switch (k) {
    case kISNULL: case kGETDATE: case kSYSDATETIME: case kGETUTCDATE: case kSYSUTCDATETIME: case kDATEADD:
    case kDATEDIFF: case kDATEPART: case kYEAR: case kMONTH: case kDAY: case kCONVERT: case kCAST:
    case kCHARINDEX: case kLEN: case kSUBSTRING: case kLEFT: case kRIGHT: case kUPPER: case kLOWER: case kLTRIM:
    case kRTRIM: case kTRIM: case kREPLACE: case kNEWID: case kROUND: case kCEILING: case kLOG: case kSPACE:
    case kREPLICATE: case kCHAR: case kNCHAR: case kASCII: case kUNICODE: case kIIF: case kCONCAT:
    case kCOUNT_BIG: case kSCOPE_IDENTITY: case kSTUFF: case kAVG: case kFORMAT: case kISDATE: case kCHOOSE: case kTRY_CONVERT: case kTRY_CAST: case kEOMONTH:
    case kDATEFROMPARTS: case kDATETIMEFROMPARTS: case kTIMEFROMPARTS: case kSTRING_AGG: case kDATENAME: case kSUM: case kCOALESCE:
    case kSTR:
        return true;
    // Refused functions answer true as well, so the answer means "a function known by name", not
    // "a function that can be translated". emitFunction raises the refusal before it asks this.
    default: return isRefusedFunction(k);
    }
}

// Reads the first argument of DATEADD, DATEDIFF, DATEPART or DATENAME. It must be a single token,
// a bare word or a quoted text, so an expression or an empty range fails. fail does not return,
// which is why no value follows the last call.
Translator::DatePart Translator::datePart(int b, int e)
{
    if (e != b + 1 || (tk(b).kind != K::Word && tk(b).kind != K::String))
        fail(b, QStringLiteral("tarih bölümü"));
    // The comparison below is on lower-case names, and a quoted part loses its quotes first: 'Day'
    // is lowered to 'day' with its quotes and then cut to day, which matches the same entry as the
    // bare word.
    QString p = lowerName(text(b));
    if (tk(b).kind == K::String)
        p = p.mid(1, p.size() - 2);
    // Every spelling of a part leads to one enumerator, so later code never sees the
    // abbreviations. The short ones are easily confused: m and mm are the month while mi and n are
    // the minute, and y is the day of the year while yy is the year.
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
        {"ms", DatePart::Millisecond},  {"iso_week", DatePart::IsoWeek}, {"isowk", DatePart::IsoWeek},
        {"isoww", DatePart::IsoWeek},
    };
    for (const auto &n : names)
        if (p == QLatin1String(n.n))
            return n.d;
    fail(b, QStringLiteral("tarih bölümü %1").arg(text(b).toString()));
}

// The one spelling handed to the SQLite functions DATEADD, DATEDIFF and DATEPART, whatever the
// script wrote: yy, yyyy and year all arrive there as year. Each name returned here is also a
// spelling that datePart reads.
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
    case DatePart::IsoWeek: return "iso_week";
    }
    return "day";
}

// Accepts one number token with at most one sign before it; anything else, an expression such as 1
// + 1 included, is false. The value may be a null pointer when only the answer matters. It is
// written on success alone, so callers set their own default beforehand and find it untouched
// after a false.
bool Translator::isIntegerLiteral(int b, int e, qint64 *value) const
{
    int i = b;
    bool neg = false;
    if (i < e && tk(i).kind == K::Op && (text(i) == u"-" || text(i) == u"+")) {
        neg = text(i) == u"-";
        ++i;
    }
    // This also turns away an empty range and a sign with nothing after it, before the token is
    // looked at as a number.
    if (i + 1 != e || tk(i).kind != K::Number)
        return false;
    bool ok = false;
    // A literal with a decimal point or too large for 64 bits leaves ok false. The sign is applied
    // to the parsed digits afterwards, and since those are at most 2^63 - 1, the negation cannot
    // overflow.
    const qint64 v = text(i).toLongLong(&ok);
    if (ok && value)
        *value = neg ? -v : v;
    return ok;
}

// Reads a written type such as DECIMAL(12, 2) into its keyword, its name for messages and its
// numbers: n1 is 12 and n2 is 2. Numbers that are not written keep TypeSpec's defaults, which the
// users of the result test with >= 0 or > 0 before applying T-SQL's own defaults.
TypeSpec Translator::typeSpec(int b, int e)
{
    TypeSpec ts;
    if (b >= e || (tk(b).kind != K::Word && tk(b).kind != K::QIdent))
        fail(b, QStringLiteral("veri türü"));
    ts.name = tk(b).kind == K::QIdent ? upperName(identValue(b)) : upperName(text(b));
    // A bracketed or quoted type name is an identifier token and carries no keyword, so the
    // keyword is looked up from its name; [varchar] and varchar then take the same path.
    ts.kw = tk(b).kind == K::Word ? tk(b).kw : lookupKeyword(ts.name);
    int j = b + 1;
    if (j < e && tk(j).kind == K::LParen) {
        const auto list = args(j);
        for (size_t a = 0; a < list.size(); ++a) {
            const int x = list[a].first;
            // MAX counts only as the first argument. Anywhere else it goes on to the number test
            // below and fails there.
            if (list[a].second == x + 1 && isKw(x, list[a].second, kMAX) && a == 0) {
                ts.max = true;
                continue;
            }
            qint64 v = 0;
            // Lengths, precisions and scales have to be whole literals from 0 to 100000, which
            // also makes the narrowing to int lossless.
            if (!isIntegerLiteral(x, list[a].second, &v) || v < 0 || v > 100000)
                fail(x, QStringLiteral("veri türü uzunluğu"));
            (a == 0 ? ts.n1 : ts.n2) = int(v);
        }
        j = match_[size_t(j)] + 1;
    }
    // The type has to fill the whole range. Words left over after the name or its closing
    // parenthesis are an error, not something to skip.
    if (j != e)
        fail(j, QStringLiteral("veri türü %1").arg(ts.name));
    // Because an unknown type stops here, convertTo and tryConvertTo only meet types the
    // translator has a class for; those they have no conversion for fail at their own end.
    if (typeOfTypeKw(ts.kw) == Type::Unknown)
        fail(b, QStringLiteral("veri türü %1").arg(ts.name));
    return ts;
}

// Finds how a CONVERT style writes a date-time. The result points into a static table and is null
// for a style that is not listed, which convertTo reports as an error. Styles 0 and 100 are absent
// because convertTo handles them before it asks.
const Translator::StyleFormat *Translator::styleFormat(int style)
{
    // Each entry holds the style, the length of the text it gives, the to_char pattern and whether
    // it is a time alone. The length is that of the result and not of the pattern: HH24:MI:SS
    // prints 8 characters, and the date, a space, the time and .MS make 10 + 1 + 8 + 4 = 23.
    // convertTo compares it with the varchar length.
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

// The T-SQL type of [b, e) when it is written down: a CAST or CONVERT to a type, a declared
// variable, or arithmetic with a float among its operands (then FLOAT).
std::optional<TypeSpec> Translator::sourceSpec(int b, int e)
{
    // No value means that the text does not tell the type, which callers must treat as unknown and
    // not as an error. The forms are tried from the most exact to the loosest: a variable, one
    // whole cast, a parenthesised range, then arithmetic.
    if (b >= e)
        return std::nullopt;
    if (e == b + 1 && tk(b).kind == K::Variable) {
        const auto var = vars_.find(lowerName(text(b)));
        if (var != vars_.end())
            return var->second;
        return std::nullopt;
    }
    // Reads the type of a CAST or CONVERT that starts at i. CONVERT has the type as its first
    // argument and CAST has it after AS. Any other function, or a wrong number of arguments, gives
    // no value here; the error for it is raised when the call itself is translated.
    auto castAt = [&](int i) -> std::optional<TypeSpec> {
        if (!(isKw(i, e, kCAST) || isKw(i, e, kCONVERT)) || i + 1 >= e || tk(i + 1).kind != K::LParen)
            return std::nullopt;
        const auto list = args(i + 1);
        if (tk(i).kw == kCONVERT) {
            if (list.size() < 2)
                return std::nullopt;
            return typeSpec(list[0].first, list[0].second);
        }
        if (list.size() != 1)
            return std::nullopt;
        for (int q = list[0].first; q < list[0].second; q = after(q))
            if (isKw(q, list[0].second, kAS))
                return typeSpec(q + 1, list[0].second);
        return std::nullopt;
    };
    // One call fills the whole range, so its type is the type of the range. A call that is no cast
    // ends here without a value rather than being searched for casts among its arguments.
    if (tk(b).kind == K::Word && b + 1 < e && tk(b + 1).kind == K::LParen && match_[size_t(b + 1)] + 1 == e)
        return castAt(b);
    if (tk(b).kind == K::LParen && match_[size_t(b)] + 1 == e)
        return sourceSpec(b + 1, e - 1);
    bool arithmetic = false, floating = false;
    // Looks for an arithmetic operator and for a cast to float or real that stands as an operand.
    // CAST(A AS FLOAT) * 2 has both and is a FLOAT; CAST(A AS INT) * 2 has only the operator and
    // stays without a type.
    for (int q = b; q < e; q = after(q)) {
        if (tk(q).kind == K::Op && (text(q) == u"*" || text(q) == u"/" || text(q) == u"+" || text(q) == u"-"))
            arithmetic = true;
        if (tk(q).kind == K::Word && q + 1 < e && tk(q + 1).kind == K::LParen) {
            const auto ts = castAt(q);
            floating |= ts && (ts->kw == kFLOAT || ts->kw == kREAL);
        }
    }
    if (arithmetic && floating) {
        TypeSpec f;
        f.kw = kFLOAT;
        f.name = QStringLiteral("FLOAT");
        return f;
    }
    return std::nullopt;
}

// 'hh:mi[:ss]' alone: SQL Server reads it as that time on 1900-01-01.
static bool isTimeLiteral(QStringView lit)
{
    // The literal arrives with its quotes, which are cut off before the shape is tested. Only the
    // shape counts: '99:99' passes too and is left for PostgreSQL's own cast to reject.
    const QStringView v = lit.mid(1, lit.size() - 2).trimmed();
    // The bounds are the shortest and longest texts meant: 9:30 has 4 characters and 12:30:45.123
    // has 12.
    if (v.size() < 4 || v.size() > 12)
        return false;
    // One or two digits of hour must come before the first colon. Together with the character test
    // below this keeps out dates with a time after them and times with AM or PM.
    const qsizetype colon = v.indexOf(u':');
    if (colon < 1 || colon > 2)
        return false;
    for (QChar c : v)
        if (!c.isDigit() && c != u':' && c != u'.')
            return false;
    return true;
}

// A date argument in the engine's moment form. PostgreSQL takes a number as days since
// 1900-01-01 (T-SQL's day 0, used in DATEADD(dd, DATEDIFF(dd, 0, d), 0)), and a time alone as
// that time on 1900-01-01; SQLite's functions do both themselves.
std::optional<QString> Translator::numberOrTimeMoment(int b, int e)
{
    // No value means that the caller should go on with the operand in its own way; it is the
    // answer for SQLite and, on PostgreSQL, for whatever is neither a number nor a lone time. The
    // text '14:30' becomes CAST('1900-01-01 14:30' AS timestamp).
    if (!pg_)
        return std::nullopt;
    if (e == b + 1 && tk(b).kind == K::String && isTimeLiteral(text(b)))
        return QStringLiteral("CAST('1900-01-01 %1' AS timestamp)").arg(text(b).mid(1, text(b).size() - 2).trimmed());
    // A leading sign may keep the range from being typed as a number, so the part after it is
    // tested as well. Without this, the -1 in a date argument would be taken for something else
    // than a day number.
    const bool signedNumber = tk(b).kind == K::Op && (text(b) == u"-" || text(b) == u"+") && rangeType(b + 1, e) == Type::Number;
    if (rangeType(b, e) != Type::Number && !signedNumber)
        return std::nullopt;
    const int first = signedNumber ? b + 1 : b;
    // A lone literal is surely a count of days and needs no look at its type when the query runs:
    // 0 gives 1900-01-01 and -1 gives 1899-12-31.
    if (e == first + 1 && tk(first).kind == K::Number)
        return QStringLiteral("(TIMESTAMP '1900-01-01' + (%1) * INTERVAL '1 day')").arg(sub(b, e));
    // Arithmetic reads as a number, but a date-time moved by days (GIRIS - 1) is one too: the
    // engine tells them apart by the type.
    return QStringLiteral("tsql_moment(%1)").arg(sub(b, e));
}

// Gives [b, e) as something the date functions of the engine can take. On PostgreSQL the forms
// known from the text come first, then the ones left to tsql_moment, and the plain cast last;
// DATEADD, DATEDIFF, DATEPART and FORMAT all build on this result.
QString Translator::moment(int b, int e)
{
    if (!pg_)
        return sub(b, e);
    if (auto special = numberOrTimeMoment(b, e))
        return *special;
    // A value of unknown type may be a date-time minus a date-time (an interval here) or a
    // number of days: tsql_moment reads each as T-SQL does.
    if (rangeType(b, e) == Type::Unknown && !(e == b + 1 && (tk(b).kind == K::Placeholder || tk(b).kind == K::Param)))
        return QStringLiteral("tsql_moment(%1)").arg(sub(b, e));
    // Reached with a value known to be a text or date-time, and with a lone parameter. For the
    // parameter the cast matters most, since PostgreSQL takes the parameter's type from it.
    return QStringLiteral("CAST(%1 AS timestamp)").arg(sub(b, e));
}

// CAST/CONVERT of [b, e) to a T-SQL type, with an input or output style.
QString Translator::convertTo(const TypeSpec &ts, int b, int e, int style, int at)
{
    // The operand is translated once and its source range is kept beside the result: x is what
    // gets written, while b and e are asked again for what the source text tells about the type. A
    // style of -1 means that none was given, and at is the place that errors point to.
    const QString x = sub(b, e);
    const Type from = rangeType(b, e);
    switch (ts.kw) {
    case kVARCHAR: case kNVARCHAR: case kCHAR: case kNCHAR: case kTEXT: case kNTEXT: case kSYSNAME: {
        const bool unlimited = ts.max || ts.kw == kTEXT || ts.kw == kNTEXT;
        // T-SQL's default lengths: a cast to varchar without a length cuts at 30 characters and
        // sysname holds 128. The -1 stands for no limit and is tested as n < 0 by cut and as n >=
        // 0 further down.
        const int n = unlimited ? -1 : (ts.n1 >= 0 ? ts.n1 : (ts.kw == kSYSNAME ? 128 : 30));
        // Cuts the finished text to the type's length. On PostgreSQL the result is a citext as
        // well, so that comparisons with it ignore case as they do for the other texts written
        // here.
        auto cut = [&](const QString &core) {
            if (n < 0)
                return pg_ ? castCitext(core) : core;
            return pg_ ? castCitext(QStringLiteral("left(%1, %2)").arg(core, QString::number(n))) : QString(u"substr(" % core % u", 1, " % QString::number(n) % u')');
        };
        // Numbers of a known type print as SQL Server prints them.
        if (const auto src = sourceSpec(b, e)) {
            // For money, no style and style 0 give 2 decimals, style 1 gives 2 decimals with
            // grouping commas and style 2 gives 4 decimals. The value 1234.5 therefore reads
            // 1234.50, 1,234.50 or 1234.5000. Higher styles are refused, since they would
            // otherwise run on into the date styles below.
            if (src->kw == kMONEY || src->kw == kSMALLMONEY) {
                if (style > 2)
                    fail(at, QStringLiteral("CONVERT biçimi %1 (para)").arg(style));
                const int decimals = style == 2 ? 4 : 2;
                if (!pg_)
                    return cut(u"TSQL_FIXEDTEXT(" % x % u", " % QString::number(decimals) % (style == 1 ? QLatin1StringView(", 1)") : QLatin1StringView(", 0)")));
                // FM drops the padding of unused positions, and the 0 before the point keeps a
                // digit there, so half a unit prints as 0.50 and not as .50.
                if (style == 1)
                    return cut(QStringLiteral("to_char(%1, 'FM999,999,999,999,999,990.00')").arg(x));
                return cut(QStringLiteral("CAST(round(CAST(%1 AS numeric), %2) AS text)").arg(x, QString::number(decimals)));
            }
            // PostgreSQL's numeric keeps its scale and prints it, so a cast to text is enough.
            // SQLite has to be told the scale: 2 for DECIMAL(10, 2), and 0 when none is written.
            if (src->kw == kDECIMAL || src->kw == kNUMERIC) {
                const int scale = src->n2 >= 0 ? src->n2 : 0;
                return cut(pg_ ? QStringLiteral("CAST(%1 AS text)").arg(x) : QString(u"TSQL_FIXEDTEXT(" % x % u", " % QString::number(scale) % u')'));
            }
            if (src->kw == kFLOAT || src->kw == kREAL) {
                if (style > 0)
                    fail(at, QStringLiteral("CONVERT biçimi %1 (float)").arg(style));
                return cut(pg_ ? QStringLiteral("tsql_float_text(%1)").arg(x) : QString(u"TSQL_FLOATTEXT(" % x % u')'));
            }
        }
        // The type formula is tried before any date style. On SQLite the style goes along into the
        // function, as the columns' types decide there whether it applies; on PostgreSQL this is
        // only for conversions without a style, because a style needs the handling below.
        if (!pg_) {
            if (const auto text = columnTextSqlite(x, b, e, style))
                return cut(*text);
        } else if (style < 0 && from != Type::DateTime) {
            if (const auto text = columnTextPostgres(x, b, e))
                return cut(*text);
        }
        // A date-time without a style, or with style 0 or 100, reads "Mar  5 2024  2:30PM".
        const auto src = sourceSpec(b, e);
        const bool dateOrTime = src && (src->kw == kDATE || src->kw == kTIME); // these default to ISO forms
        // A DATE or TIME without a style skips this branch and reaches the plain text forms at the
        // end, while an explicit style 0 or 100 takes it for any source.
        if (style == 0 || style == 100 || (style < 0 && from == Type::DateTime && !dateOrTime))
            return cut(pg_ ? QStringLiteral("tsql_text(%1)").arg(moment(b, e)) : QString(u"TSQL_FORMATDATE(" % x % u", 100)"));
        if (style >= 0) {
            const StyleFormat *f = styleFormat(style);
            if (!f)
                fail(at, QStringLiteral("CONVERT biçimi %1").arg(style));
            if (!pg_) {
                const QString core = u"TSQL_FORMATDATE(" % x % u", " % QString::number(style) % u')';
                return n >= 0 ? QString(u"substr(" % core % u", 1, " % QString::number(n) % u')') : core;
            }
            // A column: PostgreSQL knows its type, and the style applies to a date-time only,
            // as SQL Server ignores it for numbers and texts. The pattern is typed so that a
            // column of a domain (money) finds the function made for it.
            TypedColumn tc;
            if ((from == Type::Unknown || from == Type::Number) && typedLikeColumn(b, e, tc))
                return cut(moneyAware(x, tc, [&](const QString &v) {
                    return QStringLiteral("tsql_style_text(%1, text '%2', %3)").arg(v, QLatin1String(f->pg), f->time ? QStringLiteral("true") : QStringLiteral("false"));
                }));
            // A time-only style formats a value cast to time, so a literal such as '14:30' works
            // without a date. The other styles need a full date-time, which moment supplies from a
            // day number or text too.
            const QString core = f->time ? QStringLiteral("to_char(CAST(%1 AS time), '%2')").arg(numberOrTimeMoment(b, e).value_or(x), QLatin1String(f->pg))
                                         : QStringLiteral("to_char(%1, '%2')").arg(moment(b, e), QLatin1String(f->pg));
            // The text is cut only when the varchar is shorter than the style's result.
            // CONVERT(varchar(7), D, 120) has 7 < 19 and becomes left(.., 7), which leaves the
            // year and month; with varchar(30) the to_char call stands alone.
            return n >= 0 && n < f->length ? QStringLiteral("left(%1, %2)").arg(core, QString::number(n)) : core;
        }
        if (!pg_) {
            const QString core = u"CAST(" % x % u" AS TEXT)";
            return n >= 0 ? QString(u"substr(" % core % u", 1, " % QString::number(n) % u')') : core;
        }
        // PostgreSQL knows the column's type: tsql_text writes each as SQL Server does.
        TypedColumn tc;
        // A text needs no function, and an expression that keeps a column's type goes through
        // moneyAware so that money is still printed as money when a COALESCE or CASE around the
        // column has lost its domain.
        const QString core = from == Type::Text ? x
                             : typedLikeColumn(b, e, tc) ? moneyAware(x, tc, [](const QString &v) { return QStringLiteral("tsql_text(%1)").arg(v); })
                                                         : QStringLiteral("tsql_text(%1)").arg(x);
        // An explicit cast to varchar(n) cuts a longer text without an error in PostgreSQL, which
        // gives T-SQL's truncation. The citext goes outside, as it has no length of its own.
        return n >= 0 ? QStringLiteral("CAST(CAST(%1 AS varchar(%2)) AS citext)").arg(core, QString::number(n))
                      : QStringLiteral("CAST(%1 AS citext)").arg(core);
    }
    // Kept as text on both engines; citext lets two spellings of the same identifier that differ
    // only in case compare equal.
    case kUNIQUEIDENTIFIER:
        return pg_ ? QStringLiteral("CAST(%1 AS citext)").arg(x) : QStringLiteral("CAST(%1 AS TEXT)").arg(x);
    case kINT: case kINTEGER: case kBIGINT: case kSMALLINT: case kTINYINT: {
        // The refusal has to come before any text is chosen, since the conversions below would
        // accept the value in one form or another.
        refuseDateToNumber(ts, b, e, from, at);
        const int kind = integerKind(ts);
        qint64 literal = 0;
        const bool wholeLiteral = isIntegerLiteral(b, e, &literal);
        if (!pg_) {
            // A literal that fits is cast as it stands; anything else may not fit, may be a text
            // or a date-time (a text here).
            if (wholeLiteral && literal >= kIntegerLow[kind] && literal <= kIntegerHigh[kind])
                return u"CAST(" % x % u" AS INTEGER)";
            // The 0 after the kind is the place where tryConvertTo passes 1 for the form that
            // gives NULL instead of an error. castSourceSqlite then adds what is known of the
            // source, so its result must stay the last part of the argument list.
            return u"TSQL_TOINT(" % x % u", " % QString::number(kind) % u", 0" % castSourceSqlite(b, e, from) % u')';
        }
        // PostgreSQL rounds where T-SQL cuts toward zero; its casts raise on overflow, but a
        // tinyint is a smallint there (checked by tsql_tinyint's own text).
        const QString whole = wholeLiteral ? x : QStringLiteral("%1(%2)").arg(surelyNumber(b, e) ? QStringLiteral("trunc") : QStringLiteral("tsql_trunc"), x);
        // CAST(2.7 AS INT) is written with trunc(2.7), which gives 2 where PostgreSQL's bare cast
        // would give 3. A whole literal needs no trunc, and an operand that may be a text or
        // date-time goes through tsql_trunc instead.
        return kind == 3 ? QStringLiteral("CAST(tsql_tinyint(%1) AS %2)").arg(whole, castType(ts)) : QStringLiteral("CAST(%1 AS %2)").arg(whole, castType(ts));
    }
    case kBIT:
        // Any value other than 0 becomes 1, so CAST(5 AS BIT) is 1. PostgreSQL has no cast from
        // boolean to smallint, hence the way back through integer.
        return pg_ ? QStringLiteral("CAST(CAST(CAST(%1 AS integer) <> 0 AS integer) AS smallint)").arg(x)
                   : QString(u"(CAST(" % x % u" AS INTEGER) <> 0)");
    case kFLOAT: case kREAL:
        // A date-time as a number is its days since 1900-01-01 with the time as the fraction.
        refuseDateToNumber(ts, b, e, from, at);
        // Only an operand whose every part is a number is cast directly. The others may hold a
        // text or a date-time when the query runs and go through a function that reads them.
        if (surelyNumber(b, e))
            return QStringLiteral("CAST(%1 AS %2)").arg(x, castType(ts));
        return pg_ ? QStringLiteral("CAST(tsql_float(%1) AS %2)").arg(x, castType(ts))
                   : QString(u"TSQL_FLOAT(" % x % u", 0" % castSourceSqlite(b, e, from) % u')');
    case kDECIMAL: case kNUMERIC: case kMONEY: case kSMALLMONEY: {
        refuseDateToNumber(ts, b, e, from, at);
        const bool money = ts.kw == kMONEY || ts.kw == kSMALLMONEY;
        if (pg_) {
            // A number, or a parameter whose type PostgreSQL then takes from the cast, is cast
            // as it stands: PostgreSQL's numeric reads it and raises on overflow. Anything else
            // may be a text, read as SQL Server reads it.
            const QString cast = (from == Type::Number && surelyNumber(b, e)) || (e == b + 1 && (tk(b).kind == K::Placeholder || tk(b).kind == K::Param))
                                     ? QStringLiteral("CAST(%1 AS %2)").arg(x, castType(ts))
                                     : QStringLiteral("CAST(tsql_decimal(%1, %2) AS %3)").arg(x, money ? QStringLiteral("true") : QStringLiteral("false"), castType(ts));
            // smallmoney is checked against its range here (SQL Server's overflow text) and
            // then carries the domain, whose operators check the range of what is computed.
            return ts.kw == kSMALLMONEY ? QStringLiteral("CAST(public.tsql_smallmoney(%1, false) AS public.tov_smallmoney)").arg(cast) : cast;
        }
        return u"TSQL_TODECIMAL(" % x % u", " % decimalArgs(ts) % u", 0" % castSourceSqlite(b, e, from) % u')';
    }
    case kDATETIME: case kSMALLDATETIME: case kDATETIME2: case kDATE: case kTIME: {
        // The kind picks the SQLite function and, on PostgreSQL, keeps a TIME target away from
        // numberOrTimeMoment: a time text is cast to time as it stands and needs no date put
        // before it.
        const int kind = ts.kw == kDATE ? 1 : ts.kw == kTIME ? 2 : 0;
        if (!pg_) {
            const char *fn = kind == 1 ? "TSQL_DATE" : kind == 2 ? "TSQL_TIME" : "TSQL_DATETIME";
            return style >= 0 ? QStringLiteral("%1(%2, %3)").arg(QLatin1String(fn), x, QString::number(style))
                              : QStringLiteral("%1(%2)").arg(QLatin1String(fn), x);
        }
        const QString target = castType(ts);
        // These styles name forms that PostgreSQL's own cast reads, and so does a conversion
        // without a style. Any other style needs the explicit pattern from the table below.
        if (style < 0 || style == 20 || style == 120 || style == 21 || style == 121 || style == 23 || style == 126 ||
            style == 127 || style == 25 || style == 0 || style == 100) {
            // A value of unknown type may be a number of days (a whole number column): the
            // engine tells by its type.
            const QString unknown = from == Type::Unknown ? QStringLiteral("tsql_moment(%1)").arg(x) : x;
            return QStringLiteral("CAST(%1 AS %2)").arg(kind == 2 ? x : numberOrTimeMoment(b, e).value_or(unknown), target);
        }
        // Reading patterns for to_timestamp, kept apart from styleFormat's table because not every
        // style that can be written can be read here. A style missing from the table is refused
        // rather than guessed at.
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
    // Reached by types that typeSpec knows but that have no case above.
    fail(at, QStringLiteral("veri türü %1").arg(ts.name));
}

// DATEPART(p, [b, e)) as an integer; week and weekday count from the session language's first
// day of the week, as SQL Server's DATEFIRST does.
QString Translator::datePartOf(DatePart p, int b, int e)
{
    // Only these two parts depend on the first day of the week, so only they pass the session
    // language along; the ISO week starts on Monday in any language.
    const bool week = p == DatePart::Week || p == DatePart::WeekDay;
    if (!pg_)
        return u"DATEPART('" % QLatin1StringView(partName(p)) % u"', " % sub(b, e) % (week ? QLatin1StringView(", TSQL_LANGUAGE())") : QLatin1StringView(")"));
    const QString t = moment(b, e);
    QString r;
    switch (p) {
    case DatePart::Week: r = QStringLiteral("tsql_week(%1, tsql_language())").arg(t); break;
    case DatePart::WeekDay: r = QStringLiteral("tsql_weekday(%1, tsql_language())").arg(t); break;
    case DatePart::IsoWeek: r = QStringLiteral("CAST(EXTRACT(WEEK FROM %1) AS integer)").arg(t); break;
    case DatePart::Year: r = QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS integer)").arg(t); break;
    case DatePart::Quarter: r = QStringLiteral("CAST(EXTRACT(QUARTER FROM %1) AS integer)").arg(t); break;
    case DatePart::Month: r = QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS integer)").arg(t); break;
    case DatePart::DayOfYear: r = QStringLiteral("CAST(EXTRACT(DOY FROM %1) AS integer)").arg(t); break;
    case DatePart::Day: r = QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS integer)").arg(t); break;
    case DatePart::Hour: r = QStringLiteral("CAST(EXTRACT(HOUR FROM %1) AS integer)").arg(t); break;
    case DatePart::Minute: r = QStringLiteral("CAST(EXTRACT(MINUTE FROM %1) AS integer)").arg(t); break;
    // EXTRACT gives the seconds with their fraction, and a cast to integer rounds: 45.678 would
    // become 46. The FLOOR keeps 45.
    case DatePart::Second: r = QStringLiteral("CAST(FLOOR(EXTRACT(SECOND FROM %1)) AS integer)").arg(t); break;
    case DatePart::Millisecond:
        // PostgreSQL's MILLISECONDS field includes the whole seconds. For 45.678 seconds it is
        // 45678, and the remainder by 1000 leaves the 678 that T-SQL returns.
        r = QStringLiteral("CAST(FLOOR(EXTRACT(MILLISECONDS FROM %1)) AS integer) % 1000").arg(t);
        break;
    default: break;
    }
    return r;
}

// True for a column name with or without qualifiers, such as T.FIYAT, that fills the range
// exactly. Once chainEnd has confirmed the chain, names stand at every second token with dots
// between, which is why the loop steps by 2. A structural keyword as a part makes it something
// else than a column.
bool Translator::isColumnRange(int b, int e) const
{
    if (b >= e || chainEnd(b, e) != e)
        return false;
    for (int j = b; j < e; j += 2)
        if (tk(j).kind != K::QIdent && !(tk(j).kind == K::Word && (tk(j).kw == kNone || !isStructural(tk(j).kw))))
            return false;
    return true;
}

// Tells whether the expression keeps the type of one single column and records in tc which one. It
// walks down through parentheses, aggregates, ISNULL, COALESCE, IIF, CASE and arithmetic; a
// second, different column or any other operand ends in false. After a false, tc may be partly
// filled and must not be used.
bool Translator::typedLikeColumn(int b, int e, TypedColumn &tc, bool aggregated)
{
    // The depth limit makes a deeply nested expression answer false instead of using up the stack.
    // A false only means that the type is not kept for sure.
    if (b >= e || typeDepth_ > kMaxDepth)
        return false;
    const TypeDepth depth(*this);
    if (tk(b).kind == K::LParen && match_[size_t(b)] == e - 1)
        return typedLikeColumn(b + 1, e - 1, tc, aggregated);
    if (isColumnRange(b, e)) {
        // A negative tc.b marks that no column has been met yet, so callers must pass a fresh
        // TypedColumn. Whether the column stands inside an aggregate is recorded too, because a
        // sample of it has to be written differently then.
        if (tc.b < 0) {
            tc.b = b;
            tc.e = e;
            tc.aggregated = aggregated;
            return true;
        }
        // The same column again (FIYAT * 2 - FIYAT).
        if (e - b != tc.e - tc.b || aggregated != tc.aggregated)
            return false;
        for (int j = 0; j < e - b; ++j)
            if (text(b + j).compare(text(tc.b + j), Qt::CaseInsensitive) != 0)
                return false;
        return true;
    }
    // A whole number or NULL next to the column leaves its type.
    auto plainNumber = [&](int ob, int oe) {
        return isIntegerLiteral(ob, oe) || (oe == ob + 1 && isKw(ob, oe, kNULL));
    };
    const std::uint16_t k = kw(b, e);
    const bool call = b + 1 < e && tk(b + 1).kind == K::LParen && match_[size_t(b + 1)] == e - 1;
    // An aggregate over a window (`SUM(x) OVER (..)`) is typed as the aggregate.
    const int close = b + 1 < e && tk(b + 1).kind == K::LParen ? match_[size_t(b + 1)] : -1;
    const bool window = close > 0 && isKw(close + 1, e, kOVER) && close + 2 < e && tk(close + 2).kind == K::LParen &&
                        match_[size_t(close + 2)] == e - 1;
    // MIN and MAX return the column's own type, while SUM and AVG may widen it; summed records
    // that, and keptTypeSample then offers no sample. DISTINCT or ALL is stepped over so that the
    // column itself is looked at.
    if ((call || window) && (k == kSUM || k == kMIN || k == kMAX || k == kAVG)) {
        tc.summed = tc.summed || k == kSUM || k == kAVG;
        int ib = b + 2;
        if (isKw(ib, close, kDISTINCT) || isKw(ib, close, kALL))
            ++ib;
        return typedLikeColumn(ib, close, tc, true);
    }
    // The first argument has to be typed by the column, while the later ones may also be whole
    // numbers or NULL. merged records that the value passes through a construct that can drop a
    // domain type, and literal that a plain number takes part.
    if (call && (k == kISNULL || k == kCOALESCE)) {
        const auto list = args(b + 1);
        if (list.size() < 2 || !typedLikeColumn(list[0].first, list[0].second, tc, aggregated))
            return false;
        for (size_t a = 1; a < list.size(); ++a) {
            if (plainNumber(list[a].first, list[a].second))
                tc.literal = true;
            else if (!typedLikeColumn(list[a].first, list[a].second, tc, aggregated))
                return false;
        }
        tc.merged = true;
        return true;
    }
    if (call && k == kIIF) {
        const auto list = args(b + 1);
        if (list.size() != 3)
            return false;
        // At least one of the two results must carry the column; IIF(X, 0, 1) has only numbers and
        // stays untyped. The condition in the first argument has no influence on the type and is
        // not looked at.
        bool typed = false;
        for (size_t a = 1; a < 3; ++a) {
            if (plainNumber(list[a].first, list[a].second))
                tc.literal = true;
            else if (typedLikeColumn(list[a].first, list[a].second, tc, aggregated))
                typed = true;
            else
                return false;
        }
        tc.merged = true;
        return typed;
    }
    if (k == kCASE && caseEnd(b, e) == e - 1) {
        // CASE [x] WHEN .. THEN r .. [ELSE r] END: every result r the column or a whole number.
        bool typed = false;
        for (const auto &[rb, re] : caseResults(b, e)) {
            if (plainNumber(rb, re))
                tc.literal = true;
            else if (typedLikeColumn(rb, re, tc, aggregated))
                typed = true;
            else
                return false;
        }
        tc.merged = true;
        return typed;
    }
    // Operands joined by + - * /.
    bool typed = false, expectOperand = true, any = false;
    int start = b;
    // Checks one operand of the chain. A whole number is accepted without setting literal, which
    // is reserved for numbers that stand as alternatives to the column in ISNULL, IIF or CASE.
    auto operand = [&](int ob, int oe) {
        if (ob >= oe)
            return false;
        if (plainNumber(ob, oe))
            return true;
        if (!typedLikeColumn(ob, oe, tc, aggregated))
            return false;
        typed = true;
        return true;
    };
    // Splits the range at its top-level operators without regard to precedence, since only the set
    // of operands matters for the type. expectOperand tells a sign from an operator: in FIYAT * -2
    // the minus follows the star and is stepped over.
    for (int j = b; j < e;) {
        if (tk(j).kind == K::Op) {
            const TokenText o = text(j);
            const bool arithmetic = o == u"+" || o == u"-" || o == u"*" || o == u"/";
            if (!arithmetic)
                return false;
            if (expectOperand) {
                if (o != u"-" && o != u"+")
                    return false;
                if (start == j)
                    ++start; // a sign keeps the type
                ++j;
                continue;
            }
            if (!operand(start, j))
                return false;
            any = true;
            start = j + 1;
            expectOperand = true;
            ++j;
            continue;
        }
        // A comma or a structural keyword at this level means that the range is no plain
        // arithmetic. CASE is let through because the next step jumps over it whole, up to its
        // END.
        if (tk(j).kind == K::Comma || (tk(j).kind == K::Word && isStructural(tk(j).kw) && tk(j).kw != kCASE))
            return false;
        expectOperand = false;
        j = isKw(j, e, kCASE) ? caseEnd(j, e) + 1 : after(j);
    }
    // Without an operator there was nothing to split, and checking the whole range as an operand
    // would call this function on the same range again. The test for any operator stops that
    // recursion.
    if (!any || !operand(start, e))
        return false;
    return typed;
}

// The column to name as a type sample for an expression whose own type PostgreSQL loses, or an
// empty string when nothing has to be restored. ISNULL(FIYAT, 0) gives FIYAT, while
// ISNULL(SUM(FIYAT), 0) gives nothing because of summed.
QString Translator::keptTypeSample(int b, int e)
{
    TypedColumn tc;
    if (!pg_ || !typedLikeColumn(b, e, tc) || !tc.merged || !tc.literal || tc.summed)
        return {};
    const QString column = sub(tc.b, tc.e);
    // An aggregated column is sampled through MIN, which keeps its type. The bare column would not
    // be allowed beside an aggregate unless the query grouped by it.
    return tc.aggregated ? QString(u"MIN(" % column % u')') : column;
}

// Wraps x only when a sample exists, so callers can pass each result through here. b and e must
// span the whole source expression, the function's name and parentheses included, as the sample is
// found from its shape.
QString Translator::keptType(const QString &x, int b, int e)
{
    const QString sample = keptTypeSample(b, e);
    return sample.isEmpty() ? x : QString(u"public.tsql_keeptype(" % x % u", " % sample % u')');
}

// Writes x as text through the given callback. When the column went through a merge, x itself may
// be a plain numeric, so the query asks pg_typeof of the original column and takes x back to money
// first if that is what the column was. The callback runs twice in that case and x stands in both
// branches.
QString Translator::moneyAware(const QString &x, const TypedColumn &tc, const std::function<QString(const QString &)> &text)
{
    if (!tc.merged)
        return text(x);
    const QString column = sub(tc.b, tc.e);
    const QString probe = tc.aggregated ? QStringLiteral("MIN(%1)").arg(column) : column;
    return QStringLiteral("CASE WHEN pg_typeof(%1) IN ('public.tov_money'::regtype, 'public.tov_smallmoney'::regtype) THEN %2 ELSE %3 END")
        .arg(probe, text(QStringLiteral("CAST(CAST(%1 AS text) AS public.tov_money)").arg(x)), text(x));
}

// Prints a value by the type formula of its source. No value means that no formula can be made,
// and convertTo then falls back to its other forms. A style of -1 is passed on as it is, for none
// given.
std::optional<QString> Translator::columnTextSqlite(const QString &x, int b, int e, int style)
{
    QString formula;
    QStringList columns;
    if (!typeFormula(b, e, formula, columns))
        return std::nullopt;
    return u"TSQL_TYPEDTEXT(" % x % u", " % QString::number(style) % formulaArgs(formula, columns) % u')';
}

std::optional<QString> Translator::columnTextPostgres(const QString &x, int b, int e)
{
    QString formula;
    QStringList columns;
    // A lone column, literal or cast prints right from its own type; a derived table's column
    // may have lost it (UNION and CASE drop the money domain).
    int table = -1, position = -1;
    // A formula with a space has more than one item, which means a computed value whose scale has
    // to be worked out. A single item is accepted only for a column of a derived table.
    if (!typeFormula(b, e, formula, columns) || (!formula.contains(u' ') && !(isColumnRange(b, e) && derivedColumn(b, e, table, position))))
        return std::nullopt;
    return QStringLiteral("public.tsql_typedtext(%1, (SELECT public.tsql_textscale('%2'%3)))").arg(x, formula, formulaColumns(columns));
}

// Appends each column description after a comma. On SQLite it goes unchanged; on PostgreSQL only
// the number after the name is put in quotes, so 'FIYAT', 2, 'STOK' becomes 'FIYAT', '2', 'STOK'.
void Translator::appendFormulaColumns(QString &out, const QStringList &columns) const
{
    // 'COL', n, 'table', ..: on PostgreSQL the count goes as a text too, the functions taking
    // texts only.
    for (const QString &c : columns) {
        out += QLatin1StringView(", ");
        if (!pg_) {
            out += c;
            continue;
        }
        // After the quoted name (a doubled quote inside it stands for one): ", n".
        qsizetype k = 1;
        // Finds the quote that ends the name, stepping over doubled quotes in pairs. For 'FIYAT',
        // 2 it stops at index 6, and the digits start three places on, at index 9, behind the
        // quote, the comma and the space.
        while (k < c.size() && !(c[k] == u'\'' && (k + 1 == c.size() || c[k + 1] != u'\'')))
            k += c[k] == u'\'' ? 2 : 1;
        qsizetype digits = k + 3;
        while (digits < c.size() && c[digits].isDigit() && c[digits].unicode() < 0x80)
            ++digits;
        // A description that does not have the expected shape, such as one with no digits at that
        // place, is copied unchanged instead of being cut at wrong positions.
        if (!c.startsWith(u'\'') || k >= c.size() || !QStringView(c).mid(k + 1).startsWith(u", ") || digits == k + 3) {
            out += c;
            continue;
        }
        const QStringView v(c);
        out += v.left(k + 3);
        out += u'\'';
        out += v.mid(k + 3, digits - k - 3);
        out += u'\'';
        out += v.mid(digits);
    }
}

QString Translator::formulaColumns(const QStringList &columns) const
{
    QString args;
    appendFormulaColumns(args, columns);
    return args;
}

// The formula and its columns as the tail of an argument list. The text starts with a comma, so it
// can only follow another argument; the reserved size is an estimate and has no effect on the
// result.
QString Translator::formulaArgs(const QString &formula, const QStringList &columns) const
{
    qsizetype size = formula.size() + 4;
    for (const QString &c : columns)
        size += c.size() + 8;
    QString args;
    args.reserve(size);
    args += QLatin1StringView(", '");
    args += formula;
    args += u'\'';
    appendFormulaColumns(args, columns);
    return args;
}

// A quick look at the tokens that saves building a type formula where no rounding can be needed.
// On PostgreSQL only a division counts; on SQLite every arithmetic operator does, as do SUM and
// AVG. Nested parentheses are included because the loop goes token by token.
bool Translator::computes(int b, int e) const
{
    auto isPlus = [&](int j) { return tk(j).kind == K::Op && tk(j).len == 1 && s_[tk(j).pos] == u'+'; };
    bool arithmetic = false;
    for (int j = b; j < e; ++j) {
        const Tok &t = tk(j);
        if (t.kind == K::Op) {
            // Comparison operators of two characters, such as <=, are no arithmetic and are
            // skipped before the single character is read from the source text.
            if (t.len != 1)
                continue;
            const char16_t c = s_[t.pos].unicode();
            // The '*' of COUNT(*) and t.* is no product.
            if (c == u'*' && j > b && (tk(j - 1).kind == K::LParen || tk(j - 1).kind == K::Dot))
                continue;
            arithmetic = arithmetic || (pg_ ? c == u'/' : (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'%'));
        } else if (t.kind == K::String || t.kind == K::NString) {
            // A text literal joined by '+' makes it a text: the common '+' of names.
            if ((j > b && isPlus(j - 1)) || (j + 1 < e && isPlus(j + 1)))
                return false;
        } else if (!pg_ && t.kind == K::Word && (t.kw == kSUM || t.kw == kAVG)) {
            arithmetic = true;
        }
    }
    return arithmetic;
}

// Translates [b, e) and rounds it to the scale SQL Server would give, at most once. If plain is
// given, it receives the same value without the outermost rounding. Which way applies depends on
// what the translation of the inner parts has already recorded, so the order of the steps matters.
QString Translator::scaledValue(int b, int e, QString *plain)
{
    // The counter is read before the operand is translated; a change afterwards tells that a
    // quotient inside was left unrounded. Read later, it would always look unchanged.
    const int unrounded = unroundedQuotients_;
    QString x = sub(b, e);
    if (plain)
        *plain = x;
    if (!computes(b, e))
        return x;
    // The outermost step was rounded where it was written; on PostgreSQL, whose numeric sums,
    // differences and products carry SQL Server's scale already (and whose money operators
    // round to 4 decimals), so was every quotient inside.
    stripGroups(b, e);
    // A step that roundStep or the AVG case has rounded is found by its token range, with
    // surrounding parentheses stripped. x already holds the rounded form then, and the map has the
    // unrounded one for plain.
    if (const auto step = roundedSteps_.find(rangeKey(b, e)); step != roundedSteps_.end()) {
        if (plain)
            *plain = step->second;
        return x;
    }
    if (pg_ && unroundedQuotients_ == unrounded)
        return x;
    return roundedValue(x, b, e, plain);
}

// Wraps x in the rounding function its type formula calls for, or returns it unchanged when there
// is no formula or nothing to round. roundStep and the AVG case compare the result with x to see
// whether a rounding took place, so an unchanged x has to come back exactly as it was.
QString Translator::roundedValue(QString x, int b, int e, QString *plain)
{
    QString formula;
    QStringList columns;
    if (!typeFormula(b, e, formula, columns))
        return x;
    // An operator of the formula: an item of its own character.
    auto hasItem = [&formula](const char *ops) {
        for (qsizetype k = 0; k < formula.size(); ++k)
            if ((k == 0 || formula[k - 1] == u' ') && (k + 1 == formula.size() || formula[k + 1] == u' ') &&
                std::strchr(ops, formula[k].toLatin1()))
                return true;
        return false;
    };
    // PostgreSQL's money operators round a money column's product; a product of casts to money
    // (numeric there) is rounded here.
    if (!hasItem(pg_ ? (columns.isEmpty() ? "/*" : "/") : "+-*/%SA"))
        return x;
    // Without columns the type is known here: an integer or a float needs nothing.
    if (columns.isEmpty()) {
        // With no columns the type is settled now and not when the query runs. Money is rounded to
        // 4 decimals and a decimal to its computed scale, while other kinds return unchanged. On
        // SQLite the two fall through to TSQL_SCALED.
        const NumberType type = formulaTypeOf(formula, FormulaColumns::Unknown);
        if (type.kind != NumberType::Money && type.kind != NumberType::Decimal)
            return x;
        // PostgreSQL is told the scale itself.
        if (pg_)
            return QStringLiteral("public.tsql_scaled(%1, %2)").arg(x).arg(type.kind == NumberType::Money ? 4 : type.scale);
    }
    // TSQL_SCALED checks a whole number's range too: the same check of the whole value, written
    // inside (a TSQL_INT around it, or the type formula of TSQL_ADD/TSQL_SUB), goes.
    // TSQL_ADD/TSQL_SUB that convert an operand to smallmoney keep theirs.
    const bool checked = !pg_ && (x.startsWith(QStringLiteral("TSQL_INT(")) ||
                                  ((x.startsWith(QStringLiteral("TSQL_ADD(")) || x.startsWith(QStringLiteral("TSQL_SUB("))) &&
                                   std::find(convertingChains_.begin(), convertingChains_.end(), rangeKey(b, e)) == convertingChains_.end()));
    if (const QString check = checked ? wholeCheck(formula, columns) : QString(); !check.isEmpty() && x.endsWith(check + u')')) {
        // Removes the check and the closing parenthesis together. TSQL_INT( is 9 characters long,
        // so TSQL_INT(SUM(A), ..) ends as SUM(A); TSQL_ADD and TSQL_SUB remain calls and get their
        // parenthesis back. plain has to follow, or it would still hold the check.
        x.chop(check.size() + 1);
        if (x.startsWith(QStringLiteral("TSQL_INT(")))
            x = x.mid(9);
        else
            x += u')';
        if (plain)
            *plain = x;
    }
    if (!pg_)
        return u"TSQL_SCALED(" % x % formulaArgs(formula, columns) % u')';
    return QStringLiteral("public.tsql_scaled(%1, (SELECT public.tsql_valuescale('%2'%3)))").arg(x, formula, formulaColumns(columns));
}

// True for single values that need no conversion before they are stored. The range is a copy, so
// stripping the parentheses here does not change the caller's. Anything longer than one token, a
// signed number included, goes through the storing function.
bool Translator::storedAsIs(int b, int e) const
{
    stripGroups(b, e);
    if (e != b + 1)
        return false;
    // (A bigint parameter is checked against the column's range, as SQL Server converts it; a
    // float one is cut toward zero for a whole number column.)
    const Tok &t = tk(b);
    switch (t.kind) {
    // A blank text is excluded because storedValue has to convert it by the column's type; other
    // texts are left to the engine.
    case K::String: case K::NString: return !isBlankText(b);
    case K::Placeholder: return !isWideParameter(b) && !isFloatParameter(b) && !isBlankParameter(b);
    case K::Param: return true;
    case K::Number: return text(b) == u"0" || text(b) == u"1"; // any number else may be no bit
    default: return isKw(b, e, kNULL) || isKw(b, e, kDEFAULT);
    }
}

// True for a text literal that is empty or holds only spaces. Searching for the first quote makes
// N'..' work like '..', and the loop stops before the closing quote. Tokens that are not texts are
// false.
bool Translator::isBlankText(int i) const
{
    const Tok &t = tk(i);
    if (t.kind != K::String && t.kind != K::NString)
        return false;
    const QStringView s = text(i);
    const qsizetype open = s.indexOf(u'\'');
    for (qsizetype k = open + 1; k + 1 < s.size(); ++k)
        if (s[k] != u' ')
            return false;
    return true;
}

// Writes a value for INSERT or UPDATE so that it takes the column's type by SQL Server's rules.
// PostgreSQL gets a sample of the column and chooses by types; SQLite gets the target description
// together with the value's type formula.
QString Translator::storedValue(const QString &x, int b, int e, const StoreTarget &to)
{
    if (storedAsIs(b, e))
        return x;
    int vb = b, ve = e;
    stripGroups(vb, ve);
    // PostgreSQL picks tsql_storeas's overload by the value's type, which it knows even where
    // the translator does not (a column of a subquery, a function's result), and by the
    // column's (the sample). A text or a date-time by the text alone is stored by PostgreSQL's
    // own assignment cast; a scalar subquery (SELECT MAX(ADI) FROM ..) has the type of its one
    // item.
    if (pg_) {
        auto storedAs = [&](const QString &value) -> QString { return u"public.tsql_storeas(" % value % u", " % to.sample % u')'; };
        // A bare literal or parameter has no type of its own for PostgreSQL to choose an overload
        // by. The explicit cast names one: text for a blank value and double precision for a float
        // parameter.
        if (ve == vb + 1 && (isBlankText(vb) || (tk(vb).kind == K::Placeholder && isBlankParameter(vb))))
            return storedAs(u"CAST(" % x % u" AS text)");
        if (ve == vb + 1 && tk(vb).kind == K::Placeholder && isFloatParameter(vb))
            return storedAs(u"CAST(" % x % u" AS double precision)");
        // Narrows the range to the single item of a scalar subquery, so that the type test below
        // looks at that item. Only the range used for the test changes; the stored text stays the
        // whole of x. With TOP or DISTINCT the subquery is not taken apart.
        if (isKw(vb, ve, kSELECT) && !isKw(vb + 1, ve, kTOP) && !isKw(vb + 1, ve, kDISTINCT)) {
            const int end = selectListEnd(vb + 1, ve);
            int item = vb + 1;
            for (int q = item; q < end && item < end; q = after(q))
                if (tk(q).kind == K::Comma)
                    item = end; // several items: a row, not a value
            int name = -1;
            if (item < end)
                std::tie(vb, ve) = itemExpression(item, end, name);
        }
        if (vb < ve && (rangeType(vb, ve) == Type::Text || rangeType(vb, ve) == Type::DateTime))
            return x;
        return storedAs(x);
    }
    const QString target = storeTarget(to.column, to.position, to.tables);
    QString formula;
    QStringList columns;
    // TSQL_STORE still needs its formula argument when the type is not known, so it gets an empty
    // one. Clearing both discards whatever typeFormula left behind before it gave up.
    if (!typeFormula(b, e, formula, columns)) {
        formula.clear();
        columns.clear();
    }
    return u"TSQL_STORE(" % x % u", " % target % formulaArgs(formula, columns) % u')';
}

// Rounds an expression that already stands at the end of out_, from start on, and tells whether it
// did. Leading spaces stay outside the wrapper, so the spacing of the output is kept. Nothing may
// have been written after the expression when this runs.
bool Translator::roundStep(qsizetype start, int b, int e)
{
    while (start < out_.size() && out_[start] == u' ')
        ++start;
    const QString x = out_.mid(start);
    const QString rounded = roundedValue(x, b, e);
    if (rounded == x)
        return false;
    out_.truncate(start);
    out_ += rounded;
    // The unrounded text is kept under the token range. scaledValue finds it there, which prevents
    // a second rounding and gives callers the plain form.
    roundedSteps_.insert_or_assign(rangeKey(b, e), x);
    return true;
}

// The last arguments of SQLite's number conversions: 1 for a date-time, 2 for a text, and the type
// formula for a number or an unknown value. When no formula can be made the arguments are left out
// entirely.
QString Translator::castSourceSqlite(int b, int e, Type from)
{
    if (from == Type::DateTime)
        return QStringLiteral(", 1");
    if (from == Type::Text)
        return QStringLiteral(", 2");
    if (from != Type::Unknown && from != Type::Number)
        return {};
    QString formula;
    QStringList columns;
    if (!typeFormula(b, e, formula, columns))
        return {};
    return formulaArgs(formula, columns);
}

// The exact date type of an expression where the text shows it, or kNone, which means not known
// rather than not a date. Parentheses are peeled off first, then written types are tried, then the
// functions with a fixed result.
std::uint16_t Translator::dateTypeOf(int b, int e)
{
    if (b >= e)
        return kNone;
    if (tk(b).kind == K::LParen && match_[size_t(b)] + 1 == e)
        return dateTypeOf(b + 1, e - 1);
    if (const auto src = sourceSpec(b, e); src && typeOfTypeKw(src->kw) == Type::DateTime)
        return src->kw;
    const std::uint16_t k = kw(b, e);
    if (e == b + 1 && k == kCURRENT_TIMESTAMP)
        return kDATETIME;
    // From here on the range has to be one single call. GETDATE() - 1 is not, and its type stays
    // unknown.
    if (!(b + 1 < e && tk(b + 1).kind == K::LParen && match_[size_t(b + 1)] + 1 == e))
        return kNone;
    switch (k) {
    case kGETDATE: case kGETUTCDATE: case kDATETIMEFROMPARTS: return kDATETIME;
    case kSYSDATETIME: case kSYSUTCDATETIME: return kDATETIME2;
    case kDATEFROMPARTS: case kEOMONTH: return kDATE;
    case kTIMEFROMPARTS: return kTIME;
    case kDATEADD: {
        // The type of the date it moves; a text literal reads as a datetime.
        const auto list = args(b + 1);
        if (list.size() != 3)
            return kNone;
        const auto [db, de] = list[2];
        if (de == db + 1 && (tk(db).kind == K::String || tk(db).kind == K::NString))
            return kDATETIME;
        return dateTypeOf(db, de);
    }
    default: return kNone;
    }
}

// Raises SQL Server's refusal to turn a date, time or datetime2 into a number. datetime and
// smalldatetime do convert and pass, and so does a date-time whose exact type cannot be told, such
// as one that dateTypeOf answers with kNone.
void Translator::refuseDateToNumber(const TypeSpec &ts, int b, int e, Type from, int at)
{
    if (from != Type::DateTime)
        return;
    const std::uint16_t k = dateTypeOf(b, e);
    if (k != kDATE && k != kTIME && k != kDATETIME2)
        return;
    const char *source = k == kDATE ? "date" : k == kTIME ? "time" : "datetime2";
    fail(at, QStringLiteral("%1 türünden %2 türüne dönüştürme").arg(QLatin1String(source), ts.name.toLower()));
}

// Stricter than rangeType, which calls arithmetic a number even when a date-time takes part. GIRIS
// - 1 is a number for rangeType, but the operand GIRIS is not surely one, so this is false and the
// caller uses the function that looks at the value.
bool Translator::surelyNumber(int b, int e)
{
    if (rangeType(b, e) != Type::Number)
        return false;
    std::vector<Operand> ops;
    std::vector<char> signs;
    if (!splitChain(b, e, ops, signs) || ops.size() < 2)
        return true;
    for (const Operand &o : ops) {
        // A parenthesised operand is opened and tested again, since its own type would hide a
        // date-time inside in the same way.
        const bool group = o.atomic && tk(o.b).kind == K::LParen && match_[size_t(o.b)] + 1 == o.e;
        if (group ? !surelyNumber(o.b + 1, o.e - 1) : o.type != Type::Number)
            return false;
    }
    return true;
}

// The number does two jobs: it is the index into kIntegerLow and kIntegerHigh and the kind
// argument of TSQL_TOINT. 0 is for INT and INTEGER, so the order here, in the tables and in that
// function has to agree.
int Translator::integerKind(const TypeSpec &ts)
{
    return ts.kw == kBIGINT ? 1 : ts.kw == kSMALLINT ? 2 : ts.kw == kTINYINT ? 3 : 0;
}

// Precision, scale and kind as arguments. DECIMAL(12, 2) gives 12, 2, 1 on SQLite and 12, 2, false
// on PostgreSQL; MONEY gives 19, 4, 3 and SMALLMONEY 10, 4, 4 on SQLite. A decimal without numbers
// is T-SQL's 18, 0.
QString Translator::decimalArgs(const TypeSpec &ts, bool postgres)
{
    const bool money = ts.kw == kMONEY || ts.kw == kSMALLMONEY, small = ts.kw == kSMALLMONEY;
    const QString kind = postgres ? (money ? QStringLiteral("true") : QStringLiteral("false"))
                                  : (small ? QStringLiteral("4") : money ? QStringLiteral("3") : QStringLiteral("1"));
    return QString::number(small ? 10 : money ? 19 : ts.n1 > 0 ? ts.n1 : 18) % u", " % QString::number(money ? 4 : ts.n2 >= 0 ? ts.n2 : 0) % u", " % kind;
}

// The tables a column qualifier can stand for, or all tables when the qualifier is empty. Keys are
// case-folded, in line with the comparison in tablesOfFromLists, so S and s share an entry.
QStringList Translator::fromTables(const QString &qualifier) const
{
    // Asked for every column of every type formula: the lists do not change while the text
    // is translated.
    const QString key = qualifier.toCaseFolded();
    if (const auto known = fromTablesMemo_.find(key); known != fromTablesMemo_.end())
        return known->second;
    QStringList found = tablesOfFromLists(qualifier);
    fromTablesMemo_.emplace(key, found);
    return found;
}

// The name of a table without its schema: dbo.STOK gives STOK, and DB.dbo.STOK and DB..STOK both
// give DB.STOK, since dots and dbo parts are passed over. A table variable gives the table that
// stands for it. The result is empty when no name is left.
QString Translator::chainTable(int b, int e) const
{
    if (const TableVariable *tv = tableVariable(b))
        return tv->table;
    int first = -1, last = -1;
    for (int p = b; p < e; ++p)
        if (tk(p).kind != K::Dot && !partIs(p, "dbo")) {
            if (first < 0)
                first = p;
            last = p;
        }
    if (first < 0)
        return {};
    return first != last ? partValue(first) + u'.' + partValue(last) : partValue(last);
}

// On first use this collects the tables named after each FROM, JOIN and UPDATE in the whole text,
// subqueries included; later calls only filter that list. Scopes are not told apart, so one alias
// used in two subqueries yields both tables.
QStringList Translator::tablesOfFromLists(const QString &qualifier) const
{
    if (!fromNamesRead_) {
        const int n = int(t_.size());
        auto isName = [&](int j) { return j < n && (tk(j).kind == K::QIdent || (tk(j).kind == K::Word && (tk(j).kw == kNone || !isStructural(tk(j).kw)))); };
        for (int q = 0; q < n; ++q) {
            if (tk(q).kind != K::Word || (tk(q).kw != kFROM && tk(q).kw != kJOIN && tk(q).kw != kUPDATE))
                continue;
            int j = q + 1;
            // Walks a comma-separated list: the name, an optional AS, an optional alias and an
            // optional hint group such as (NOLOCK). A derived table in parentheses is no name and
            // ends the walk; the FROM inside it is found by the outer loop.
            while (isName(j) || tableVariable(j)) {
                const int c = tableVariable(j) ? j + 1 : chainEnd(j, n);
                FromName name;
                name.table = chainTable(j, c);
                if (name.table.isEmpty())
                    break;
                name.last = partValue(c - 1);
                j = c;
                if (isKw(j, n, kAS))
                    ++j;
                if (isName(j)) {
                    name.alias = partValue(j);
                    ++j;
                }
                fromNames_.push_back(std::move(name));
                if (j < n && tk(j).kind == K::LParen && isHintGroup(j))
                    j = match_[size_t(j)] + 1;
                if (j >= n || tk(j).kind != K::Comma)
                    break;
                ++j;
            }
        }
        fromNamesRead_ = true;
    }
    QStringList named, all;
    for (const FromName &name : fromNames_) {
        if (!all.contains(name.table))
            all << name.table;
        // A table with an alias answers only to the alias, as in T-SQL. For FROM STOK S the
        // qualifier S matches and STOK does not.
        if (!qualifier.isEmpty() && (name.alias.compare(qualifier, Qt::CaseInsensitive) == 0 ||
                                     (name.alias.isEmpty() && name.last.compare(qualifier, Qt::CaseInsensitive) == 0)))
            named << name.table;
    }
    return qualifier.isEmpty() ? all : named;
}

// TRY_CONVERT / TRY_CAST: NULL where CONVERT would fail.
QString Translator::tryConvertTo(const TypeSpec &ts, int b, int e, int at)
{
    // Mirrors convertTo's cases with functions that give NULL for a value they cannot convert.
    // Conversions that the types alone forbid still raise an error here.
    const QString x = sub(b, e);
    const Type from = rangeType(b, e);
    switch (ts.kw) {
    // The conversions to text are convertTo's own, always without a style, as TRY_CONVERT is
    // accepted with two arguments only.
    case kVARCHAR: case kNVARCHAR: case kCHAR: case kNCHAR: case kTEXT: case kNTEXT: case kSYSNAME: case kUNIQUEIDENTIFIER:
        return convertTo(ts, b, e, -1, at);
    case kINT: case kINTEGER: case kBIGINT: case kSMALLINT: case kTINYINT: {
        // A conversion SQL Server never makes fails in TRY_CAST too.
        refuseDateToNumber(ts, b, e, from, at);
        const int kind = integerKind(ts);
        if (!pg_)
            return u"TSQL_TOINT(" % x % u", " % QString::number(kind) % u", 1" % castSourceSqlite(b, e, from) % u')';
        // The limits are passed as bigints and tested inside the function, before the outer cast
        // narrows the value. Were the range left to the cast, a value too large would raise an
        // error instead of giving NULL.
        return QStringLiteral("CAST(tsql_try_int(%1, CAST(%2 AS bigint), CAST(%3 AS bigint)) AS %4)")
            .arg(x, QString::number(kIntegerLow[kind]), QString::number(kIntegerHigh[kind]), castType(ts));
    }
    case kFLOAT: case kREAL:
        refuseDateToNumber(ts, b, e, from, at);
        return pg_ ? QStringLiteral("CAST(tsql_try_float(%1) AS %2)").arg(x, castType(ts))
                   : QString(u"TSQL_FLOAT(" % x % u", 1" % castSourceSqlite(b, e, from) % u')');
    case kDECIMAL: case kNUMERIC: case kMONEY: case kSMALLMONEY:
        refuseDateToNumber(ts, b, e, from, at);
        if (pg_) {
            const QString cast = QStringLiteral("CAST(tsql_try_decimal(%1, %2) AS %3)").arg(x, decimalArgs(ts, true), castType(ts));
            // The second argument is true here and false in convertTo: it separates the conversion
            // that yields NULL from the one that raises.
            return ts.kw == kSMALLMONEY ? QStringLiteral("CAST(public.tsql_smallmoney(%1, true) AS public.tov_smallmoney)").arg(cast) : cast;
        }
        return u"TSQL_TODECIMAL(" % x % u", " % decimalArgs(ts) % u", 1" % castSourceSqlite(b, e, from) % u')';
    case kDATETIME: case kSMALLDATETIME: case kDATETIME2:
        return pg_ ? QStringLiteral("CAST(tsql_try_timestamp(CAST(%1 AS text)) AS %2)").arg(x, castType(ts)) : QStringLiteral("TSQL_TRY_DATETIME(%1)").arg(x);
    case kDATE:
        return pg_ ? QStringLiteral("tsql_try_date(CAST(%1 AS text))").arg(x) : QStringLiteral("TSQL_TRY_DATE(%1)").arg(x);
    case kTIME:
        return pg_ ? QStringLiteral("tsql_try_time(CAST(%1 AS text))").arg(x) : QStringLiteral("TSQL_TRY_TIME(%1)").arg(x);
    default: break;
    }
    // Types without a case, BIT among them, are refused by name.
    fail(at, QStringLiteral("TRY_CONVERT veri türü %1").arg(ts.name));
}

// Adds a cast to citext unless the whole expression already is one, so functions nested in each
// other do not pile up casts.
QString Translator::castCitext(const QString &expr)
{
    static const QString tail = QStringLiteral(" AS citext)");
    // Looking at both ends is not enough: CAST(A AS citext) || CAST(B AS citext) starts and ends
    // like a single cast. The loop checks that the parenthesis at index 4, the one after CAST,
    // closes at the very last character.
    if (expr.startsWith(QStringLiteral("CAST(")) && expr.endsWith(tail)) {
        int depth = 0;
        bool whole = true;
        QChar quote;
        for (int k = 4; k < expr.size(); ++k) {
            const QChar c = expr[k];
            // Parentheses inside quoted text or a quoted name are not counted. A doubled quote
            // closes and at once reopens the quoted part, so it needs no case of its own.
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

// Returns the index after the call's closing parenthesis, or -1 with nothing written, after which
// emitFunction goes on to its refusal test. The IS [NOT] NULL is only checked for and stays in the
// source to be translated after the call.
int Translator::emitTempTableExists(int i, int e)
{
    // OBJECT_ID('tempdb..#name') IS [NOT] NULL, the idiom that drops a script's temporary table
    // before the script makes it again: the engine's own catalog of temporary tables answers.
    // OBJECT_ID of anything else, or asked for its number, stays refused.
    const int g = i + 1;
    const int close = match_[size_t(g)];
    const auto list = args(g);
    if (list.empty() || list.size() > 2 || !isKw(close + 1, e, kIS))
        return -1;
    auto literal = [&](size_t a) -> QString {
        const int t = list[a].first;
        if (list[a].second != t + 1 || tk(t).kind != K::String)
            return {};
        const QStringView quoted = text(t);
        return quoted.mid(1, quoted.size() - 2).toString();
    };
    // A second argument is allowed only as 'U', the type for user tables. A second argument that
    // is no text literal comes back empty from the lambda and fails the comparison too.
    if (list.size() == 2 && literal(1).compare(u"U", Qt::CaseInsensitive) != 0)
        return -1;
    // Both tempdb..#name and tempdb.dbo.#name are accepted. The name may hold no quotes, brackets
    // or dots, which is what allows it to be put between quotes below without escaping.
    static const QRegularExpression tempName(QStringLiteral("^tempdb\\.(?:dbo)?\\.(#[^#.'\"\\[\\]]+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tempName.match(literal(0));
    if (!m.hasMatch())
        return -1;
    sp(i);
    // Both forms give NULL when the table is missing, so the following IS NULL works unchanged:
    // to_regclass returns NULL for an unknown name, and the SQLite subquery has no row.
    if (pg_)
        out_ += QStringLiteral("to_regclass('pg_temp.\"%1\"')").arg(m.captured(1));
    else
        out_ += QStringLiteral("(SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE)").arg(m.captured(1));
    return close + 1;
}

// Translates the function call at i, whose opening parenthesis must be the next token. The result
// is the index after what was consumed, which includes OVER or WITHIN GROUP for some aggregates,
// and the text is then in out_. With -1 nothing was written and the caller emits the call its own
// way.
int Translator::emitFunction(int i, int e)
{
    const std::uint16_t f = tk(i).kw;
    const int g = i + 1;
    const int close = match_[size_t(g)];
    // This has to precede the refusal below, because OBJECT_ID is accepted in this one idiom only.
    if (f == kOBJECT_ID) {
        const int r = emitTempTableExists(i, e);
        if (r >= 0)
            return r;
    }
    if (isRefusedFunction(f))
        fail(i, QStringLiteral("%1()").arg(text(i).toString().toUpper()));
    // SQL Server refuses an aggregate of distinct values over a window.
    if (isKw(g + 1, close, kDISTINCT) && isKw(close + 1, e, kOVER))
        fail(g + 1, QStringLiteral("%1(DISTINCT ..) OVER").arg(text(i).toString().toUpper()));
    if (!isFunctionKeyword(f))
        return -1;
    const auto list = args(g);
    const int n = int(list.size());
    auto need = [&](int lo, int hi) {
        if (n < lo || n > hi)
            fail(i, QStringLiteral("%1() bağımsız değişken sayısı").arg(text(i).toString().toUpper()));
    };
    // Translates argument a anew on each use. Cases that need an argument several times keep the
    // result in a string, and some forbid parameters there, since a repeated placeholder would be
    // bound more than once.
    auto A = [&](int a) { return sub(list[size_t(a)].first, list[size_t(a)].second); };
    auto citext = [&](const QString &expr) { return castCitext(expr); };
    QString r;
    switch (f) {
    case kISNULL: {
        need(2, 2);
        const QString value = A(0), otherwise = A(1);
        r = (pg_ ? QLatin1StringView("COALESCE(") : QLatin1StringView("IFNULL(")) % value % u", " % otherwise % u')';
        // The range runs from the function's name to its closing parenthesis, so that keptType
        // sees the ISNULL itself and not only its arguments.
        r = keptType(r, i, close + 1);
        break;
    }
    case kCOALESCE: {
        // The engine's own, but for a type PostgreSQL's drops.
        const QString sample = keptTypeSample(i, close + 1);
        // No type to restore: the call is handed back, as both engines have a COALESCE of their
        // own.
        if (sample.isEmpty())
            return -1;
        QString all;
        for (int a = 0; a < n; ++a)
            all += (a ? QLatin1StringView(", ") : QLatin1StringView()) % A(a);
        r = u"public.tsql_keeptype(COALESCE(" % all % u"), " % sample % u')';
        break;
    }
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
        // ISO weeks are refused for adding and, below, for differences; DATEPART does take them.
        if (p == DatePart::IsoWeek)
            fail(list[0].first, QStringLiteral("DATEADD(iso_week)"));
        const QString num = A(1), date = pg_ ? moment(list[2].first, list[2].second) : A(2);
        if (!pg_) {
            r = u"DATEADD('" % QLatin1StringView(partName(p)) % u"', " % num % u", " % date % u')';
            break;
        }
        // The default of one day serves Day, DayOfYear and WeekDay alike, which all move a date by
        // whole days. Quarters and weeks are written in smaller units: DATEADD(qq, 2, D) adds 2
        // times 3 months.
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
        // T-SQL cuts a fractional count to a whole number before adding. A whole literal needs no
        // TRUNC, which keeps the usual case short.
        const bool literal = isIntegerLiteral(list[1].first, list[1].second);
        // timestamp(3) as T-SQL's datetime, also where a recursive WITH needs one type.
        r = QStringLiteral("CAST(%1 + %2 * INTERVAL '%3' AS timestamp(3))")
                .arg(date, literal ? u'(' + num + u')' : QStringLiteral("TRUNC(%1)").arg(num), QLatin1String(unit));
        break;
    }
    case kDATEDIFF: {
        need(3, 3);
        const DatePart p = datePart(list[0].first, list[0].second);
        if (p == DatePart::IsoWeek)
            fail(list[0].first, QStringLiteral("DATEDIFF(iso_week)"));
        if (!pg_) {
            r = QStringLiteral("DATEDIFF('%1', %2, %3)").arg(QLatin1String(partName(p)), A(1), A(2));
            break;
        }
        const QString ta = moment(list[1].first, list[1].second), tb = moment(list[2].first, list[2].second);
        auto ex = [](const char *field, const QString &t) { return QStringLiteral("EXTRACT(%1 FROM %2)").arg(QLatin1String(field), t); };
        // DATEDIFF counts the boundaries crossed and not the time passed. Cutting both moments to
        // the unit first does that: from 10:59 to 11:01 the hours are 10:00 and 11:00, 3600
        // seconds apart, so the result is 1 although two minutes went by.
        auto trunc = [&](const char *unit, int divisor) {
            return QStringLiteral("CAST(EXTRACT(EPOCH FROM date_trunc('%1', %2) - date_trunc('%1', %3)) / %4 AS bigint)")
                .arg(QLatin1String(unit), tb, ta, QString::number(divisor));
        };
        switch (p) {
        case DatePart::Year: r = QStringLiteral("CAST(%1 - %2 AS integer)").arg(ex("YEAR", tb), ex("YEAR", ta)); break;
        // The quarters count on across years: from the last quarter of one year to the first of
        // the next it is 1 * 4 + 1 - 4 = 1. The month case works the same way with 12.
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
        // Dividing the days since a Sunday by 7 numbers the weeks. 1900-01-06, a Saturday, is day
        // 6 and in week 0, while 1900-01-07 is day 7 and in week 1, so the difference is 1. FLOOR
        // keeps the numbering even for dates before the base, where plain division would cut
        // toward zero.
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
        int arg = 0;
        if (f == kDATEPART) {
            need(2, 2);
            p = datePart(list[0].first, list[0].second);
            arg = 1;
        } else {
            need(1, 1);
            p = f == kYEAR ? DatePart::Year : f == kMONTH ? DatePart::Month : DatePart::Day;
        }
        r = datePartOf(p, list[size_t(arg)].first, list[size_t(arg)].second);
        break;
    }
    case kDATENAME: {
        need(2, 2);
        const DatePart p = datePart(list[0].first, list[0].second);
        if (p == DatePart::Month || p == DatePart::WeekDay) {
            // The names of the session's language, as SQL Server's DATENAME writes them.
            const char *part = p == DatePart::Month ? "month" : "weekday";
            r = pg_ ? citext(QStringLiteral("tsql_name('%1', %2, tsql_language())").arg(QLatin1String(part), moment(list[1].first, list[1].second)))
                    : QStringLiteral("TSQL_DATENAME('%1', %2, TSQL_LANGUAGE())").arg(QLatin1String(part), A(1));
            break;
        }
        // Every other part is DATEPART's number, written as text.
        const QString number = datePartOf(p, list[1].first, list[1].second);
        r = pg_ ? citext(QStringLiteral("CAST(%1 AS text)").arg(number)) : QStringLiteral("CAST(%1 AS TEXT)").arg(number);
        break;
    }
    case kCONVERT: {
        need(2, 3);
        const TypeSpec ts = typeSpec(list[0].first, list[0].second);
        // The style chooses the pattern while the text is being translated, so it has to be a
        // literal. An omitted style stays -1, which convertTo tells apart from an explicit 0.
        int style = -1;
        if (n == 3) {
            qint64 v = 0;
            if (!isIntegerLiteral(list[2].first, list[2].second, &v))
                fail(list[2].first, QStringLiteral("CONVERT biçimi (sabit sayı olmalı)"));
            style = int(v);
        }
        r = convertTo(ts, list[1].first, list[1].second, style, i);
        break;
    }
    case kCAST: {
        need(1, 1);
        int as = -1;
        // The steps go over the argument at its top level, so the AS of a CAST nested in
        // parentheses is not mistaken for this one.
        for (int q = list[0].first; q < list[0].second; q = after(q))
            if (isKw(q, list[0].second, kAS))
                as = q;
        if (as < 0)
            fail(i, QStringLiteral("CAST .. AS"));
        const TypeSpec ts = typeSpec(as + 1, list[0].second);
        if (as == list[0].first)
            fail(i, QStringLiteral("CAST"));
        r = convertTo(ts, list[0].first, as, -1, i);
        break;
    }
    case kCHARINDEX: {
        need(2, 3);
        if (!pg_) {
            r = n == 2 ? QStringLiteral("CHARINDEX(%1, %2)").arg(A(0), A(1))
                       : QStringLiteral("CHARINDEX(%1, %2, %3)").arg(A(0), A(1), A(2));
            break;
        }
        // strpos takes the text first and the part sought second, the reverse of CHARINDEX. Both
        // are citext so that the search ignores case.
        if (n == 2) {
            r = QStringLiteral("strpos(%1, %2)").arg(citext(A(1)), citext(A(0)));
        } else {
            // strpos has no start, so the search runs on the rest of the text and the offset is
            // added back. For CHARINDEX('a', 'banana', 3) the rest is 'nana', the hit is at 2, and
            // 2 + 3 - 1 = 4. A miss must stay 0, hence the CASE, and a start below 1 counts as 1.
            const QString st = QStringLiteral("GREATEST(%1, 1)").arg(A(2));
            const QString found = QStringLiteral("strpos(CAST(substr(CAST(%1 AS text), %2) AS citext), %3)").arg(A(1), st, citext(A(0)));
            r = QStringLiteral("(CASE WHEN %1 = 0 THEN 0 ELSE %1 + %2 - 1 END)").arg(found, st);
        }
        break;
    }
    case kLEN:
        // LEN ignores trailing spaces, so 'ab  ' has length 2. The space is named in rtrim to
        // leave other white space counted.
        need(1, 1);
        r = pg_ ? QStringLiteral("length(rtrim(CAST(%1 AS text), ' '))").arg(A(0)) : QStringLiteral("length(rtrim(%1, ' '))").arg(A(0));
        break;
    case kSUBSTRING: {
        need(3, 3);
        if (pg_) {
            r = citext(QStringLiteral("substr(CAST(%1 AS text), %2, %3)").arg(A(0), A(1), A(2)));
            break;
        }
        // SQLite's substr counts a negative start from the end of the text, unlike T-SQL. Its own
        // function is used only when the start is a literal of at least 1; any other start goes to
        // TSQL_SUBSTRING.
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
        // These functions are taken with one plain argument only; TRIM with characters to remove
        // is recognised by its FROM and refused.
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
        // All three arguments are citext because PostgreSQL then picks citext's replace, which
        // ignores case in the search.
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
            // Whether to cut or to round is decided during translation, so the third argument must
            // be a literal. A 0 asks for normal rounding and goes on to the code below.
            qint64 v = 1;
            if (!isIntegerLiteral(list[2].first, list[2].second, &v))
                fail(i, QStringLiteral("ROUND(.., .., kırpma) (sabit sayı olmalı)"));
            if (v != 0) {
                // A third argument other than 0 cuts instead of rounding.
                r = pg_ ? QStringLiteral("trunc(CAST(%1 AS numeric), %2)").arg(A(0), A(1)) : QStringLiteral("TSQL_TRUNCATE(%1, %2)").arg(A(0), A(1));
                break;
            }
        }
        // SQLite's round takes a negative length as 0, where T-SQL rounds to tens, hundreds..
        qint64 digits = -1;
        if (pg_)
            r = QStringLiteral("tsql_round(%1, %2)").arg(A(0), A(1));
        else if (isIntegerLiteral(list[1].first, list[1].second, &digits) && digits >= 0)
            r = QStringLiteral("round(%1, %2)").arg(A(0), A(1));
        else
            r = QStringLiteral("TSQL_ROUND(%1, %2)").arg(A(0), A(1));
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
        r = pg_ ? replicatePg(QStringLiteral("' '"), list[0].first, list[0].second) : QStringLiteral("TSQL_REPLICATE(' ', %1)").arg(A(0));
        break;
    case kREPLICATE:
        need(2, 2);
        r = pg_ ? citext(replicatePg(QStringLiteral("CAST(%1 AS text)").arg(A(0)), list[1].first, list[1].second))
                : QStringLiteral("TSQL_REPLICATE(%1, %2)").arg(A(0), A(1));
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
        r = keptType(QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(A(0), A(1), A(2)), i, close + 1);
        break;
    case kCONCAT: {
        need(2, 254);
        // Each value is written as CONVERT(varchar(max), value) writes it: money with 2
        // decimals, a date-time in the default style.
        TypeSpec text;
        text.kw = kVARCHAR;
        text.name = QStringLiteral("VARCHAR");
        text.max = true;
        QStringList parts;
        for (int a = 0; a < n; ++a) {
            const auto [ab, ae] = list[size_t(a)];
            // A text is joined as it is, and so is a lone parameter. The other values go through
            // the conversion to varchar(max) set up above.
            const bool asIs = rangeType(ab, ae) == Type::Text || (ae == ab + 1 && (tk(ab).kind == K::Placeholder || tk(ab).kind == K::Param));
            const QString v = asIs ? A(a) : convertTo(text, ab, ae, -1, ab);
            // PostgreSQL's concat skips NULLs as T-SQL does. On SQLite the parts are joined with
            // ||, where one NULL would make the whole result NULL, so each part falls back to an
            // empty text.
            parts << (pg_ ? v : QStringLiteral("COALESCE(%1, '')").arg(asIs ? QStringLiteral("CAST(%1 AS TEXT)").arg(v) : v));
        }
        r = pg_ ? citext(QStringLiteral("concat(%1)").arg(parts.join(QStringLiteral(", ")))) : u'(' + parts.join(QStringLiteral(" || ")) + u')';
        break;
    }
    case kCOUNT_BIG:
        // Written straight into the output, since the argument may be the * of COUNT(*) or start
        // with DISTINCT; the early return keeps the common ending from writing a second result.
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
    case kSUM: {
        // A sum of int, smallint or tinyint is an int on SQL Server, which overflows past 2^31,
        // checked once per group: PostgreSQL's sum of them is a bigint that public.tsql_sum
        // reads back as an int (an inlined identity for the other sums), SQLite's is told the
        // type formula (a sum of bigints past 64 bits it refuses itself).
        const int next = isKw(close + 1, e, kOVER) && close + 2 < e && tk(close + 2).kind == K::LParen ? match_[size_t(close + 2)] + 1 : close + 1;
        // The type formula as a ready argument tail, empty when the sum needs no range check. On
        // PostgreSQL it is not used, as tsql_sum tells by the type of the sum.
        const QString check = pg_ ? QString() : wholeCheckArgs(i, close + 1);
        int value = g + 1;
        if (isKw(value, close, kDISTINCT) || isKw(value, close, kALL))
            ++value;
        if (!pg_ && check.isEmpty()) {
            // A decimal of whole values (a cast, a literal) is an SQLite integer, whose SUM
            // refuses a total past 64 bits where SQL Server's decimal goes on: added as floats,
            // the program's number type.
            if (value >= close || !isDecimalTyped(value, close))
                return -1;
            // The DISTINCT or ALL is written back in front of the cast, because value has been
            // moved past it. The OVER clause, if present, is consumed here and follows the
            // aggregate directly.
            sp(i);
            out_ += text(i).toString() % u'(' % (value > g + 1 ? text(g + 1).toString().toUpper() + u' ' : QString()) % u"CAST(" %
                    sub(value, close) % u" AS REAL))";
            if (next > close + 1)
                out_ += u' ' + sub(close + 1, next);
            return next;
        }
        // PostgreSQL's sum of bigints is a numeric: read through tsql_summand, it is a bigint
        // again, past 64 bits the overflow error (an identity for the other types).
        const QString summed = pg_ && value < close ? QStringLiteral("%1public.tsql_summand(%2)")
                                                          .arg(value > g + 1 ? text(g + 1).toString().toUpper() + u' ' : QString(), sub(value, close))
                                                    : sub(g + 1, close);
        // The OVER clause belongs to the aggregate and has to stand inside the wrapper, which is
        // an ordinary function applied to the window's result.
        const QString sum = QStringLiteral("%1(%2)").arg(text(i).toString(), summed) +
                            (next > close + 1 ? u' ' + sub(close + 1, next) : QString());
        sp(i);
        if (pg_)
            out_ += QStringLiteral("public.tsql_sum(%1)").arg(sum);
        else
            out_ += u"TSQL_INT(" % sum % check % u')';
        return next;
    }
    case kAVG: {
        need(1, 1);
        // A window average: its OVER (..) goes with each aggregate it is written with.
        const int next = isKw(close + 1, e, kOVER) && close + 2 < e && tk(close + 2).kind == K::LParen ? match_[size_t(close + 2)] + 1 : close + 1;
        const QString over = next > close + 1 ? u' ' + sub(close + 1, next) : QString();
        const bool distinct = isKw(g + 1, close, kDISTINCT);
        const QString all = sub(g + 1, close);
        // Whole numbers are added up in their type, which the sum may overflow (told by the
        // count on PostgreSQL, by the type formula on SQLite, where DISTINCT takes one argument).
        if (pg_) {
            // The value, its sample and its count each read the argument (and the window): a
            // '?' there would be bound more than once.
            for (int q = g + 1; q < next; ++q)
                if (tk(q).kind == K::Placeholder || tk(q).kind == K::Param)
                    fail(q, next > close + 1 ? QStringLiteral("AVG(?) OVER") : QStringLiteral("AVG(?)"));
            // Over a window: the frame's sum by its count, both moving with a sliding frame; the
            // value tells the type.
            if (!over.isEmpty()) {
                const QString value = sub(isKw(g + 1, close, kALL) ? g + 2 : g + 1, close);
                r = u"public.tsql_window_avg(SUM(public.tsql_avg_summand(" % value % u"))" % over % u", COUNT(" % value % u')' % over % u", " %
                    value % u')';
            } else {
                // Three readings of the argument: the average, MIN as a sample that carries the
                // type, and the count for the overflow check. MIN is written without DISTINCT,
                // which would make no difference to it.
                r = u"tsql_avg_as(CAST(AVG(" % all % u") AS numeric), MIN(" % (distinct ? sub(g + 2, close) : all) % u"), COUNT(" % all % u"))";
            }
            sp(i);
            out_ += r;
            return next;
        }
        // An average is a quotient: its type's scale (money's 4 decimals, a decimal's at least 6)
        // where it stands, in HAVING and ORDER BY too.
        const QString check = wholeCheckArgs(i, close + 1);
        QString average;
        // The distinct form writes the value twice, once in the sum and once in the count. A value
        // that holds a parameter mark cannot be repeated and takes the TSQL_AVG form instead.
        if (const QString value = distinct ? sub(g + 2, close) : QString(); distinct && !value.contains(QChar(kMarkOpen))) {
            // SQLite's DISTINCT takes one argument: the sum of the distinct values, checked in
            // their type as TSQL_AVG checks it, by their count (whole numbers give a whole one).
            const QString sum = u"SUM(DISTINCT " % value % u')';
            average = u'(' % (check.isEmpty() ? sum : u"TSQL_INT(" % sum % check % u')') % u" / COUNT(DISTINCT " % value % u"))";
        } else {
            // The mid(2) drops the comma and space at the start of the check, as the formula
            // becomes the first argument of TSQL_AVGKIND here.
            average = u"TSQL_AVG(" % all % (distinct || check.isEmpty() ? QString() : u", TSQL_AVGKIND(" % QStringView(check).mid(2) % u')') % u')' % over;
        }
        r = roundedValue(average, i, next);
        // Recorded under the call and its window together, so that scaledValue recognises an
        // average already rounded and can still give out the plain one.
        if (r != average)
            roundedSteps_.insert_or_assign(rangeKey(i, next), average);
        sp(i);
        out_ += r;
        return next;
    }
    case kFORMAT: {
        // .NET patterns of numbers (N, F, D, P, C, E with a precision; 0 # , .) and of dates
        // (the one-letter standard ones; day, month, year, hour, minute, second fields, month
        // and day names, AM/PM, quoted text) in the cultures of Cultures.h; without a culture,
        // the session's language decides, as on SQL Server. Other patterns and cultures are
        // refused.
        need(2, 3);
        // The pattern and the culture must be text literals, as both are interpreted during
        // translation. The N prefix and the outer quotes are removed and doubled quotes inside
        // become single ones.
        auto literalAt = [&](int a, const char *what) {
            if (list[size_t(a)].second != list[size_t(a)].first + 1 ||
                (tk(list[size_t(a)].first).kind != K::String && tk(list[size_t(a)].first).kind != K::NString))
                fail(list[size_t(a)].first, QStringLiteral("FORMAT() %1 (sabit metin olmalı)").arg(QString::fromUtf8(what)));
            const QStringView quoted = tk(list[size_t(a)].first).kind == K::NString ? text(list[size_t(a)].first).mid(1) : text(list[size_t(a)].first);
            return quoted.mid(1, quoted.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
        };
        const QString pattern = literalAt(1, "biçimi");
        QString language = pg_ ? QStringLiteral("tsql_language()") : QStringLiteral("TSQL_LANGUAGE()");
        const CultureFacts *culture = nullptr;
        if (n == 3) {
            const QString name = literalAt(2, "kültürü");
            culture = cultureNamed(name.toStdString());
            // The error for an unknown culture lists the names that would work.
            if (!culture) {
                int count = 0;
                const CultureFacts *all = cultureList(count);
                QStringList names;
                for (int c = 0; c < count; ++c)
                    names << QString::fromLatin1(all[c].name);
                fail(list[2].first, QStringLiteral("FORMAT() kültürü '%1' (yalnız %2)").arg(name.toLower(), names.join(QStringLiteral(", "))));
            }
            language = u'\'' % QLatin1StringView(culture->key) % u'\'';
        }
        const Type valueType = rangeType(list[0].first, list[0].second);
        // A number pattern on PostgreSQL: to_char's pattern with ',' and '.', which the support
        // functions give the culture's separators and signs.
        auto numberPg = [&](const NumberFormat &nf, const QString &value) {
            // Builds the 28 whole positions of a to_char pattern from the left. The last minWhole
            // of them, at least one, are 0 and always print a digit; the rest are 9 and print only
            // when needed. With grouping a comma follows each position whose index is a multiple
            // of 3, except the last.
            QString whole;
            for (int k = 27; k >= 0; --k) {
                whole += k < std::max(nf.minWhole, 1) ? u'0' : u'9';
                if (nf.grouping && k > 0 && k % 3 == 0)
                    whole += u',';
            }
            QString fraction;
            // Required decimals are zeros and optional ones nines: 1 required of at most 3 gives
            // .099.
            if (nf.maxDecimals > 0)
                fraction = u'.' + QString(nf.minDecimals, u'0') + QString(nf.maxDecimals - nf.minDecimals, u'9');
            if (nf.currency)
                return QString(u"tsql_format_currency(CAST(" % value % u" AS numeric), 'FM" % whole % fraction % u"', " % language % u')');
            return QString(u"tsql_format_number(CAST(" % value % u" AS numeric), 'FM" % whole % fraction % u"', " %
                           (nf.percent ? u"true" : u"false") % u", " % (nf.wholeOnly ? u"true" : u"false") % u", " % language % u')');
        };
        NumberFormat nf;
        // numberFormat decides first whether the pattern is one for numbers, taking the value's
        // type into account. On false nothing has been fixed yet and the remaining kinds of
        // pattern are tried in turn.
        if (numberFormat(pattern, valueType, nf, list[1].first)) {
            const int kind = nf.percent ? 1 : nf.currency ? 2 : 0;
            if (!pg_)
                r = u"TSQL_FORMATNUMBER(" % A(0) % u", " % QString::number(nf.grouping ? 1 : 0) % u", " % QString::number(nf.minWhole) %
                    u", " % QString::number(nf.minDecimals) % u", " % QString::number(nf.maxDecimals) % u", " % QString::number(kind) %
                    u", " % QString::number(nf.wholeOnly ? 1 : 0) % u", " % language % u')';
            else
                r = citext(numberPg(nf, A(0)));
            break;
        }
        // E: one digit, a point and the precision's digits (6 unless given), the exponent's
        // sign and at least three digits.
        if (!pattern.isEmpty() && (pattern[0] == u'E' || pattern[0] == u'e') && valueType != Type::DateTime &&
            (pattern.size() == 1 || (pattern.size() <= 3 && pattern[1].isDigit() && (pattern.size() == 2 || pattern[2].isDigit())))) {
            // E alone means 6 decimals, while E2 and E02 both mean 2. The letter itself is passed
            // on, since its case is kept in the result.
            const QString decimals = pattern.size() == 1 ? QStringLiteral("6") : QString::number(pattern.mid(1).toInt());
            if (!pg_)
                r = u"TSQL_FORMATEXP(" % A(0) % u", " % decimals % u", '" % pattern[0] % u"', " % language % u')';
            else
                r = citext(u"tsql_format_exp(CAST(" % A(0) % u" AS numeric), " % decimals % u", '" % pattern[0] % u"', " % language % u')');
            break;
        }
        // G (general: the value's own digits, or the precision's significant ones) and X
        // (hexadecimal, of whole numbers) depend on the value's exact type: SQLite works it out
        // from the type formula, PostgreSQL has a function per type. G alone is a date pattern
        // too: of a value whose type cannot be told, PostgreSQL asks for the type below, SQLite's
        // function writes a date-time as a date.
        const QChar head = pattern.isEmpty() ? QChar() : pattern[0];
        const bool general = head == u'G' || head == u'g', hex = head == u'X' || head == u'x';
        const QString precisionDigits = pattern.mid(1);
        const bool digitsOnly = precisionDigits.size() <= 2 && std::all_of(precisionDigits.begin(), precisionDigits.end(), [](QChar c) { return c.isDigit(); });
        if (digitsOnly && (hex || (general && (pattern.size() > 1 || valueType == Type::Number || (!pg_ && valueType != Type::DateTime))))) {
            // The value's type is known and has no such format, so the error comes now and not
            // when the query runs.
            if (valueType == Type::DateTime || valueType == Type::Text)
                fail(list[1].first, QStringLiteral("FORMAT() biçimi '%1'").arg(pattern));
            // A -1 tells the functions that no precision was written; 0 is a precision of its own.
            const QString precision = precisionDigits.isEmpty() ? QStringLiteral("-1") : QString::number(precisionDigits.toInt());
            if (!pg_) {
                QString formula;
                QStringList columns;
                // SQLite's function needs the exact type, so a value without a type formula is
                // refused here instead of being printed by guesswork.
                if (!typeFormula(list[0].first, list[0].second, formula, columns))
                    fail(list[1].first, QStringLiteral("FORMAT() biçimi '%1' (değerin türü belli değil)").arg(pattern));
                r = u"TSQL_FORMATTYPED(" % A(0) % u", '" % pattern % u"', " % language % formulaArgs(formula, columns) % u')';
            } else if (hex) {
                r = citext(u"tsql_format_hex(" % A(0) % u", " % precision % u", " % (head == u'X' ? u"true" : u"false") % u')');
            } else {
                r = citext(u"tsql_format_general(" % A(0) % u", " % precision % u", '" % (head == u'G' ? u'E' : u'e') % u"', " % language % u')');
            }
            break;
        }
        // A one-letter pattern is a standard date format. D and F (numberFormat takes them where
        // the value is a number) and G stand for a number too: where the value's type cannot be
        // told, the engine looks at it.
        QString datePattern = pattern;
        const CultureFacts *names = culture;
        // Without a named culture the pattern is checked with the Turkish facts; the session's
        // actual language is settled below, in the query itself. names may later point to another
        // culture than the one whose pattern is used.
        const CultureFacts &checked = culture ? *culture : cultureFacts("tr");
        bool either = false;
        if (pattern.size() == 1 && pattern[0].unicode() < 0x80) {
            const char letter = char(pattern[0].unicode());
            if (std::strchr("GgDdFf", letter) && valueType != Type::DateTime) {
                // Choosing between number and date when the query runs means writing the value
                // several times, which a parameter does not allow. A value known to be a number is
                // refused here, because the number formats have had their turn above.
                if (valueType == Type::Number || sub(list[0].first, list[0].second).contains(QChar(kMarkOpen)))
                    fail(list[1].first, valueType == Type::Number ? QStringLiteral("FORMAT() biçimi '%1'").arg(pattern)
                                                                  : QStringLiteral("FORMAT() biçimi '%1' (sayı mı tarih mi belli değil)").arg(pattern));
                either = true;
            }
            const char *standard = standardDatePattern(checked, letter, &names);
            if (!standard)
                fail(list[1].first, QStringLiteral("FORMAT() biçimi '%1'").arg(pattern));
            datePattern = QString::fromUtf8(standard);
        }
        // This check runs for both engines, before the SQLite text is written, so a pattern is
        // accepted or refused alike on both. An empty result is formatPattern's sign for something
        // it cannot express.
        if (formatPattern(datePattern, checked).isEmpty())
            fail(list[1].first, QStringLiteral("FORMAT() biçimi '%1' (yalnız sayı biçimleri N, F, D, P, C, E, 0 # , . ile tarih biçimleri)").arg(pattern));
        if (!pg_) {
            // SQLite's function receives the pattern as it was written, not the expanded one, with
            // its quotes doubled again for the SQL literal.
            r = u"TSQL_FORMAT(" % A(0) % u", '" % QString(pattern).replace(u'\'', QStringLiteral("''")) % u"', " % language % u')';
            break;
        }
        const QString value = moment(list[0].first, list[0].second);
        // The value stands in every piece: a '?' is read once, in a subquery, and bound once.
        const bool once = value.contains(QChar(kMarkOpen));
        const QString t = once ? QStringLiteral("tov_f.d") : value;
        if (culture) {
            r = formatDatePg(datePattern, *culture, t, names == culture ? language : u'\'' % QLatin1StringView(names->key) % u'\'');
        } else {
            // The session's language decides the culture: Turkish or English.
            auto as = [&](const char *key) {
                const CultureFacts &c = cultureFacts(key);
                const CultureFacts *own = &c;
                const QString p = pattern.size() == 1 ? QString::fromUtf8(standardDatePattern(c, char(pattern[0].unicode()), &own)) : pattern;
                return formatDatePg(p, c, t, own == &c ? language : u'\'' % QLatin1StringView(own->key) % u'\'');
            };
            // Both languages are written out and the query picks one by the session. Where the two
            // texts are the same, as for a pattern of digits and separators only, the CASE is left
            // out.
            const QString turkish = as("tr"), english = as("en");
            r = turkish == english ? turkish : u"CASE WHEN " % language % u" = 'en' THEN " % english % u" ELSE " % turkish % u" END";
        }
        if (once)
            r = QStringLiteral("(SELECT %1 FROM (SELECT %2 AS d) AS tov_f)").arg(r, value);
        if (either) {
            const QString raw = A(0);
            NumberFormat whole;
            whole.wholeOnly = true;
            NumberFormat fixed;
            fixed.minDecimals = fixed.maxDecimals = 2;
            const QChar letter = pattern[0].toUpper();
            // For D and F the raw value goes through text before it is cast to numeric. PostgreSQL
            // checks both branches of the CASE for types, and a direct cast from timestamp to
            // numeric would be an error even in a branch that is not taken.
            const QString number = letter == u'G' ? QString(u"tsql_format_general(" % raw % u", -1, '" % (pattern[0] == u'G' ? u'E' : u'e') % u"', " % language % u')')
                                                  : numberPg(letter == u'D' ? whole : fixed, u"CAST(" % raw % u" AS text)");
            r = u"CASE WHEN pg_typeof(" % raw % u") IN ('timestamp'::regtype, 'date'::regtype, 'timestamptz'::regtype) THEN " % r %
                u" ELSE " % number % u" END";
        }
        r = citext(r);
        break;
    }
    case kSTR: {
        // STR(x[, length[, decimals]]): x as a float, right-aligned in 10 characters with no
        // decimals unless told.
        need(1, 3);
        TypeSpec ts;
        ts.kw = kFLOAT;
        ts.name = QStringLiteral("FLOAT");
        // The value is converted to FLOAT by the same code as a written CAST, so a text is read
        // and a date type refused in the same way.
        const QString x = convertTo(ts, list[0].first, list[0].second, -1, i);
        const QString length = n > 1 ? A(1) : QStringLiteral("10"), decimals = n > 2 ? A(2) : QStringLiteral("0");
        if (pg_)
            r = citext(u"tsql_str(" % x % u", CAST(" % length % u" AS bigint), CAST(" % decimals % u" AS bigint))");
        else
            r = u"TSQL_STR(" % x % u", " % length % u", " % decimals % u')';
        break;
    }
    case kISDATE: {
        need(1, 1);
        TypeSpec ts;
        ts.kw = kDATETIME;
        ts.name = QStringLiteral("DATETIME");
        // A conversion that yields NULL means no date, so a NULL value gives 0 too.
        r = QStringLiteral("(CASE WHEN %1 IS NULL THEN 0 ELSE 1 END)").arg(tryConvertTo(ts, list[0].first, list[0].second, i));
        break;
    }
    case kCHOOSE: {
        need(2, 255);
        QString cases;
        // The index is compared with 1, 2 and so on: CHOOSE(2, 'a', 'b') gives 'b'. There is no
        // ELSE, so an index outside the list gives NULL, as in T-SQL.
        for (int a = 1; a < n; ++a)
            cases += QStringLiteral(" WHEN %1 THEN %2").arg(QString::number(a), A(a));
        r = QStringLiteral("(CASE %1%2 END)").arg(A(0), cases);
        break;
    }
    case kSTUFF: {
        need(4, 4);
        if (!pg_) {
            r = QStringLiteral("TSQL_STUFF(%1, %2, %3, %4)").arg(A(0), A(1), A(2), A(3));
            break;
        }
        const QString x = QStringLiteral("CAST(%1 AS text)").arg(A(0)), st = A(1), len = A(2);
        // T-SQL returns NULL for a start outside the text or a negative length, where overlay
        // would go on or raise, so these are tested first. STUFF('abcdef', 2, 3, 'X') gives
        // 'aXef'.
        r = citext(QStringLiteral("CASE WHEN %2 < 1 OR %2 > length(%1) OR %3 < 0 THEN NULL ELSE overlay(%1 placing CAST(%4 AS text) from %2 for %3) END")
                       .arg(x, st, len, A(3)));
        break;
    }
    case kTRY_CONVERT:
    case kTRY_CAST: {
        TypeSpec ts;
        int vb = 0, ve = 0;
        if (f == kTRY_CONVERT) {
            need(2, 2);
            ts = typeSpec(list[0].first, list[0].second);
            vb = list[1].first;
            ve = list[1].second;
        } else {
            need(1, 1);
            int as = -1;
            for (int q = list[0].first; q < list[0].second; q = after(q))
                if (isKw(q, list[0].second, kAS))
                    as = q;
            // One comparison covers both a missing AS, where as is still -1, and an AS with no
            // value before it.
            if (as <= list[0].first)
                fail(i, QStringLiteral("TRY_CAST .. AS"));
            ts = typeSpec(as + 1, list[0].second);
            vb = list[0].first;
            ve = as;
        }
        r = tryConvertTo(ts, vb, ve, i);
        break;
    }
    case kEOMONTH: {
        need(1, 2);
        if (!pg_) {
            r = n == 1 ? QStringLiteral("TSQL_EOMONTH(%1)").arg(A(0)) : QStringLiteral("TSQL_EOMONTH(%1, %2)").arg(A(0), A(1));
            break;
        }
        // Goes to the first of the month, moves one month further than asked and steps back a day.
        // EOMONTH('2024-01-31', 1) goes from 2024-01-01 by 2 months to 2024-03-01 and then back to
        // 2024-02-29.
        r = QStringLiteral("CAST(date_trunc('month', %1) + (%2) * INTERVAL '1 month' - INTERVAL '1 day' AS date)")
                .arg(moment(list[0].first, list[0].second), n == 1 ? QStringLiteral("1") : A(1) + QStringLiteral(" + 1"));
        break;
    }
    case kDATEFROMPARTS:
        need(3, 3);
        r = pg_ ? QStringLiteral("make_date(%1, %2, %3)").arg(A(0), A(1), A(2)) : QStringLiteral("TSQL_DATEFROMPARTS(%1, %2, %3)").arg(A(0), A(1), A(2));
        break;
    case kDATETIMEFROMPARTS: {
        need(7, 7);
        QStringList a;
        for (int k = 0; k < 7; ++k)
            a << A(k);
        // make_timestamp takes the seconds with their fraction. Dividing by 1000.0 rather than
        // 1000 keeps the milliseconds: 45 and 500 give 45.5, where a whole division would lose the
        // half.
        r = pg_ ? QStringLiteral("CAST(make_timestamp(%1, %2, %3, %4, %5, (%6) + (%7) / 1000.0) AS timestamp(3))").arg(a[0], a[1], a[2], a[3], a[4], a[5], a[6])
                : QStringLiteral("TSQL_DATETIMEFROMPARTS(%1)").arg(a.join(QStringLiteral(", ")));
        break;
    }
    case kTIMEFROMPARTS: {
        need(5, 5);
        qint64 precision = 0, fractions = -1;
        // The precision decides the type and must be a literal from 0 to 7; fractions are accepted
        // only as a literal 0, so the result has whole seconds on both engines.
        if (!isIntegerLiteral(list[4].first, list[4].second, &precision) || precision < 0 || precision > 7)
            fail(list[4].first, QStringLiteral("TIMEFROMPARTS duyarlığı (sabit sayı olmalı)"));
        if (!isIntegerLiteral(list[3].first, list[3].second, &fractions) || fractions != 0)
            fail(list[3].first, QStringLiteral("TIMEFROMPARTS saniye kesirleri"));
        r = pg_ ? QStringLiteral("CAST(make_time(%1, %2, %3) AS time(0))").arg(A(0), A(1), A(2))
                : QStringLiteral("TSQL_TIMEFROMPARTS(%1, %2, %3, 0, 0)").arg(A(0), A(1), A(2));
        break;
    }
    case kSTRING_AGG: {
        need(2, 2);
        const int w = close + 1;
        QString order;
        int next = close + 1;
        if (isKw(w, e, kWITHIN) && isKw(w + 1, e, kGROUP) && w + 2 < e && tk(w + 2).kind == K::LParen) {
            const int g2 = w + 2, c2 = match_[size_t(g2)];
            next = c2 + 1;
            if (pg_) {
                // The ORDER BY moves from the WITHIN GROUP clause into the call, where string_agg
                // expects it.
                order = u' ' + sub(w + 3, c2);
            } else {
                // SQLite's group_concat takes no order: the aggregate sorts its rows itself.
                if (!isKw(g2 + 1, c2, kORDER) || !isKw(g2 + 2, c2, kBY))
                    fail(w, QStringLiteral("STRING_AGG .. WITHIN GROUP (ORDER BY ..)"));
                QString directions, keys;
                int start = g2 + 3;
                // Splits the sort keys at the commas, with the closing parenthesis at c2 serving
                // as the last separator. ORDER BY A DESC, B gives the directions da and the keys A
                // and B, one letter for each key.
                for (int q = start; q <= c2; q = q < c2 ? after(q) : q + 1) {
                    if (q < c2 && tk(q).kind != K::Comma)
                        continue;
                    int stop = q;
                    char direction = 'a';
                    if (isKw(stop - 1, c2, kDESC) || isKw(stop - 1, c2, kASC)) {
                        direction = isKw(stop - 1, c2, kDESC) ? 'd' : 'a';
                        --stop;
                    }
                    // Catches an empty key, which a stray comma or a direction without an
                    // expression would leave.
                    if (stop <= start)
                        fail(start, QStringLiteral("STRING_AGG .. WITHIN GROUP (ORDER BY ..)"));
                    directions += QLatin1Char(direction);
                    keys += QStringLiteral(", ") + sub(start, stop);
                    start = q + 1;
                }
                sp(i);
                out_ += QStringLiteral("TSQL_STRING_AGG(CAST(%1 AS TEXT), %2, '%3'%4)").arg(A(0), A(1), directions, keys);
                return next;
            }
        }
        r = pg_ ? citext(QStringLiteral("string_agg(CAST(%1 AS text), %2%3)").arg(A(0), A(1), order))
                : QStringLiteral("group_concat(CAST(%1 AS TEXT), %2)").arg(A(0), A(1));
        sp(i);
        out_ += r;
        return next;
    }
    default: return -1;
    }
    // The common ending for cases that set r and break. Those that consume more than the call, or
    // write the output themselves, return before this.
    sp(i);
    out_ += r;
    return close + 1;
}

// A .NET number pattern: N, F, D, P or C with an optional precision, or a custom pattern of 0 # ,
// and '.'. D and F alone are number formats only when the value is a number (they are date
// formats too). False for anything that is not a number pattern.
bool Translator::numberFormat(const QString &pattern, Type valueType, NumberFormat &nf, int at) const
{
    // There are two ways to say no: false leaves the pattern to FORMAT's other kinds, while fail
    // ends the translation for a pattern that is clearly meant for numbers but cannot be
    // expressed. nf is filled only when the result is true.
    if (pattern.isEmpty())
        return false;
    const QChar letter = pattern[0].toUpper();
    if (QStringLiteral("NFDPC").contains(letter) && pattern[0].unicode() < 0x80) {
        const QString digits = pattern.mid(1);
        bool ok = digits.isEmpty();
        const int precision = digits.isEmpty() ? -1 : digits.toInt(&ok);
        // A precision is one or two digits. The test of the first character keeps out a sign,
        // which toInt would accept.
        if (!ok || digits.size() > 2 || (!digits.isEmpty() && !digits[0].isDigit()))
            return false;
        if (valueType == Type::DateTime)
            return false;
        // For a value that is not known to be a number, D and F without a precision go to the date
        // formats. With one, as in F2, they can only be number formats and go on.
        if (digits.isEmpty() && (letter == u'D' || letter == u'F') && valueType != Type::Number)
            return false;
        nf = NumberFormat{};
        // The precision of D is the least number of digits, filled up with zeros: D5 writes 42 as
        // 00042. Without a precision it is -1 and max makes it 1.
        if (letter == u'D') {
            nf.minWhole = std::max(precision, 1);
            nf.wholeOnly = true;
            return true;
        }
        nf.grouping = letter != u'F';
        nf.percent = letter == u'P';
        nf.currency = letter == u'C';
        nf.minDecimals = nf.maxDecimals = precision < 0 ? 2 : precision;
        return true;
    }
    for (QChar c : pattern)
        if (c != u'0' && c != u'#' && c != u',' && c != u'.')
            return false;
    const qsizetype point = pattern.indexOf(u'.');
    const QString whole = point < 0 ? pattern : pattern.left(point), fraction = point < 0 ? QString() : pattern.mid(point + 1);
    if (!whole.contains(u'0') && !whole.contains(u'#') && fraction.isEmpty())
        return false;
    // A comma at the end of the whole part scales the number in .NET, and a comma or a second
    // point among the decimals has no counterpart here, so these are refused.
    if (fraction.contains(u'.') || fraction.contains(u',') || whole.endsWith(u','))
        fail(at, QStringLiteral("FORMAT() biçimi '%1'").arg(pattern));
    nf = NumberFormat{};
    // In #,##0.00# the whole part has a comma and one 0, so it is grouped with at least 1 digit.
    // The fraction 00# allows 3 decimals, and its last 0 at index 1 makes 2 of them required.
    nf.grouping = whole.contains(u',');
    nf.minWhole = int(whole.count(u'0'));
    nf.maxDecimals = int(fraction.size());
    nf.minDecimals = int(fraction.lastIndexOf(u'0')) + 1;
    return true;
}

// REPLICATE on PostgreSQL through tsql_replicate: SQL Server stops at 8000 characters, and so
// do the copies there, however large n is (repeat() would copy even an empty text n times).
QString Translator::replicatePg(const QString &text, int b, int e)
{
    return QStringLiteral("tsql_replicate(%1, %2)").arg(text, sub(b, e));
}

// A .NET date pattern (dd.MM.yyyy HH:mm) as PostgreSQL's to_char pattern, with month and day
// names and AM/PM as a kMarkOpen mark and a digit (see formatDatePg), the culture's date
// separator for '/' and quoted text as to_char's; empty when it holds anything but date and time
// fields, separators and quoted text.
QString Translator::formatPattern(const QString &pattern, const CultureFacts &culture)
{
    // The lookup compares a whole run of one letter, so the order of the entries does not matter.
    // FM drops the leading zero for the one-letter fields. PostgreSQL's times end at microseconds,
    // so a seventh decimal is written as a fixed 0.
    static const struct {
        const char *net;
        const char *pg;
    } fields[] = {
        {"yyyy", "YYYY"}, {"yy", "YY"}, {"MM", "MM"}, {"M", "FMMM"}, {"dd", "DD"}, {"d", "FMDD"}, {"HH", "HH24"},
        {"H", "FMHH24"}, {"hh", "HH12"}, {"h", "FMHH12"}, {"mm", "MI"}, {"m", "FMMI"}, {"ss", "SS"}, {"s", "FMSS"},
        {"fff", "MS"}, {"f", "FF1"}, {"ff", "FF2"}, {"ffff", "FF4"}, {"fffff", "FF5"}, {"ffffff", "FF6"}, {"fffffff", "FF6\"0\""},
    };
    // One letter alone is a standard format, which the caller reads as its pattern.
    if (pattern.size() < 2)
        return {};
    QString out;
    // Puts text between double quotes, where to_char copies it unchanged. A double quote and a
    // backslash need a backslash there, and a single quote is doubled because the pattern ends up
    // inside an SQL text literal.
    auto literal = [&out](QStringView t) {
        if (t.isEmpty())
            return;
        out += u'"';
        for (QChar c : t) {
            if (c == u'"' || c == u'\\')
                out += u'\\';
            out += c == u'\'' ? QStringLiteral("''") : QString(c);
        }
        out += u'"';
    };
    for (int k = 0; k < pattern.size();) {
        const QChar c = pattern[k];
        if (c == u'\'' || c == u'"') {
            // Quoted text runs to the next quote of the same kind. Without one the pattern cannot
            // be read, and the empty result makes the caller refuse it.
            const qsizetype close = pattern.indexOf(c, k + 1);
            if (close < 0)
                return {};
            literal(QStringView(pattern).mid(k + 1, close - k - 1));
            k = int(close) + 1;
            continue;
        }
        if (c == u'\\' && k + 1 < pattern.size()) {
            literal(QStringView(pattern).mid(k + 1, 1));
            k += 2;
            continue;
        }
        if (c == u'/') {
            literal(QString::fromUtf8(culture.dateSeparator));
            ++k;
            continue;
        }
        if (c == u'.' || c == u'-' || c == u':' || c == u' ' || c == u',' || c == u'(' || c == u')') {
            out += c;
            ++k;
            continue;
        }
        int run = 1;
        while (k + run < pattern.size() && pattern[k + run] == c)
            ++run;
        // Month and day names and AM/PM: marks for the culture's names.
        const int name = c == u'M' && run >= 4 ? 0 : c == u'M' && run == 3 ? 1 : c == u'd' && run >= 4 ? 2 : c == u'd' && run == 3 ? 3
                       : c == u't' && run >= 2 ? 4 : c == u't' ? 5 : -1;
        if (name >= 0) {
            // The digit after the mark is the index into the names array of formatDatePg, so a
            // change to the numbering has to be made in both places.
            out += QChar(kMarkOpen);
            out += QChar(u'0' + name);
            k += run;
            continue;
        }
        bool found = false;
        for (const auto &f : fields) {
            if (QLatin1String(f.net) == QStringView(pattern).mid(k, run)) {
                out += QLatin1String(f.pg);
                found = true;
                break;
            }
        }
        // An unknown letter, or a known one repeated a number of times that the table does not
        // have, rejects the whole pattern.
        if (!found)
            return {};
        k += run;
    }
    return out;
}

// FORMAT of a date-time on PostgreSQL: to_char pieces of the fields joined with tsql_name's
// names of the culture (`language`: its key, or the session's language).
QString Translator::formatDatePg(const QString &pattern, const CultureFacts &culture, const QString &value, const QString &language)
{
    // Plain fields collect in run until a mark for a name interrupts them. With the value V, d
    // MMMM yyyy becomes to_char(V, 'FMDD ') || tsql_name('month', V, ..) || to_char(V, ' YYYY'),
    // so V is repeated in every piece.
    const QString pgPattern = formatPattern(pattern, culture);
    QStringList pieces;
    QString run;
    for (int k = 0; k < pgPattern.size(); ++k) {
        if (pgPattern[k] != QChar(kMarkOpen)) {
            run += pgPattern[k];
            continue;
        }
        if (!run.isEmpty())
            pieces << QStringLiteral("to_char(%1, '%2')").arg(value, run);
        run.clear();
        // In the order of formatPattern's digits 0 to 5: long and short month, long and short
        // weekday, and the long and one-letter AM/PM.
        static const char *const names[] = {"month", "mon", "weekday", "wd", "ampm", "ampm1"};
        pieces << QStringLiteral("tsql_name('%1', %2, %3)").arg(QLatin1String(names[pgPattern[k + 1].unicode() - u'0']), value, language);
        // Steps over the digit that belongs to the mark, which would otherwise be taken into the
        // next to_char pattern.
        ++k;
    }
    if (!run.isEmpty())
        pieces << QStringLiteral("to_char(%1, '%2')").arg(value, run);
    // Several pieces are put in parentheses so that the || inside cannot mix with operators around
    // the result.
    return pieces.size() == 1 ? pieces.front() : u'(' + pieces.join(QStringLiteral(" || ")) + u')';
}

} // namespace tov::db::tsql
