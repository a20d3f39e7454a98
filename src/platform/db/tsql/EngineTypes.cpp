// The type names of each engine: one table, read by CAST/CONVERT, by variables and by the DDL
// of temporary tables and added columns.
#include "platform/db/tsql/Translator.h"

namespace tov::db::tsql {

namespace {

enum class Family { Int, BigInt, SmallInt, TinyInt, Bit, Float, Real, Decimal, Money, SmallMoney, Text, Memo, DateTime, SmallDateTime, Date, Time, Guid, Binary, None };

Family familyOf(const TypeSpec &ts)
{
    switch (ts.kw) {
    case kINT: case kINTEGER: return Family::Int;
    case kBIGINT: return Family::BigInt;
    case kSMALLINT: return Family::SmallInt;
    case kTINYINT: return Family::TinyInt;
    case kBIT: return Family::Bit;
    case kFLOAT: return Family::Float;
    case kREAL: return Family::Real;
    case kDECIMAL: case kNUMERIC: return Family::Decimal;
    case kMONEY: return Family::Money;
    case kSMALLMONEY: return Family::SmallMoney;
    case kVARCHAR: case kNVARCHAR: case kCHAR: case kNCHAR: case kSYSNAME: return ts.max ? Family::Memo : Family::Text;
    case kTEXT: case kNTEXT: return Family::Memo;
    case kDATETIME: case kDATETIME2: return Family::DateTime;
    case kSMALLDATETIME: return Family::SmallDateTime;
    case kDATE: return Family::Date;
    case kTIME: return Family::Time;
    case kUNIQUEIDENTIFIER: return Family::Guid;
    case kIMAGE: case kVARBINARY: case kBINARY: return Family::Binary;
    default: return Family::None;
    }
}

struct EngineType {
    const char *sqliteCast, *sqliteDdl, *pgCast, *pgDdl;
    const char *pgDomain; // the domain the PostgreSQL DDL type needs, "name|definition"
};

// %1 is a text's length, or a decimal's precision with %2 its scale.
const EngineType &engineType(Family f)
{
    static const EngineType table[] = {
        /* Int */           {"INTEGER", "INT", "integer", "integer", nullptr},
        /* BigInt */        {"INTEGER", "BIGINT", "bigint", "bigint", nullptr},
        /* SmallInt */      {"INTEGER", "SMALLINT", "smallint", "smallint", nullptr},
        // A smallint on PostgreSQL, under the domain of its range (the support functions make
        // it), whose ~ keeps the value within 0 to 255 as T-SQL's does.
        /* TinyInt */       {"INTEGER", "TINYINT", "public.tov_tinyint", "public.tov_tinyint", nullptr},
        /* Bit */           {"INTEGER", "BIT", "smallint", "tov_bit", "tov_bit|smallint"},
        /* Float */         {"REAL", "FLOAT", "double precision", "double precision", nullptr},
        /* Real */          {"REAL", "FLOAT", "real", "double precision", nullptr},
        /* Decimal */       {"REAL", "DECIMAL REAL(%1,%2)", "numeric(%1,%2)", "numeric(%1,%2)", nullptr},
        /* Money */         {"REAL", "MONEY REAL(19,4)", "numeric(19,4)", "tov_money", nullptr},
        // The declared type tells smallmoney's range to TSQL_SCALED on SQLite; PostgreSQL's
        // domain checks it (the support functions make it).
        /* SmallMoney */    {"REAL", "SMALLMONEY REAL(10,4)", "numeric(19,4)", "tov_smallmoney", nullptr},
        /* Text */          {"TEXT", "VARCHAR(%1) COLLATE TRNOCASE", "citext", "tov_vc%1", "tov_vc%1|citext CHECK (char_length(VALUE) <= %1)"},
        /* Memo */          {"TEXT", "TEXT COLLATE TRNOCASE", "citext", "citext", nullptr},
        /* DateTime */      {"TEXT", "DATETIME", "timestamp(3)", "timestamp(3)", nullptr},
        /* SmallDateTime */ {"TEXT", "DATETIME", "timestamp(0)", "timestamp(3)", nullptr},
        /* Date */          {"TEXT", "DATE", "date", "date", nullptr},
        /* Time */          {"TEXT", "TIME", "time(0)", "time(0)", nullptr},
        /* Guid */          {"TEXT", "UNIQUEIDENTIFIER COLLATE TRNOCASE", "citext", "tov_guid", "tov_guid|citext CHECK (char_length(VALUE) <= 38)"},
        /* Binary */        {"BLOB", "BLOB", "bytea", "bytea", nullptr},
    };
    return table[int(f)];
}

QString fill(const char *pattern, const TypeSpec &ts)
{
    QString s = QString::fromLatin1(pattern);
    if (!s.contains(u'%'))
        return s;
    const bool decimal = ts.kw == kDECIMAL || ts.kw == kNUMERIC;
    if (decimal)
        return s.arg(ts.n1 > 0 ? ts.n1 : 18).arg(ts.n2 >= 0 ? ts.n2 : 0);
    return s.arg(ts.n1 > 0 ? ts.n1 : (ts.kw == kSYSNAME ? 128 : 1));
}

} // namespace

QString Translator::castType(const TypeSpec &ts) const
{
    const Family f = familyOf(ts);
    if (f == Family::None)
        fail(-1, QStringLiteral("veri türü %1").arg(ts.name));
    const EngineType &t = engineType(f);
    return fill(pg_ ? t.pgCast : t.sqliteCast, ts);
}

// Column type of a program table, as the dialects create them.
QString Translator::ddlType(const TypeSpec &ts, QStringList &domains, int at)
{
    const Family f = familyOf(ts);
    if (f == Family::None)
        fail(at, QStringLiteral("veri türü %1").arg(ts.name));
    const EngineType &t = engineType(f);
    if (pg_ && t.pgDomain)
        domains << fill(t.pgDomain, ts);
    return fill(pg_ ? t.pgDdl : t.sqliteDdl, ts);
}

} // namespace tov::db::tsql
