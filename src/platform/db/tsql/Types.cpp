// Expression types, and T-SQL's '+' told apart as addition or joining of texts.
#include "platform/db/tsql/Translator.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace tov::db::tsql {

bool Translator::isTextFunction(std::uint16_t k)
{
    switch (k) {
    case kLEFT: case kRIGHT: case kSUBSTRING: case kUPPER: case kLOWER: case kLTRIM: case kRTRIM: case kTRIM:
    case kREPLACE: case kSPACE: case kREPLICATE: case kCHAR: case kNCHAR: case kNEWID: case kCONCAT: case kSTUFF: case kFORMAT:
    case kSTRING_AGG: case kSTR:
        return true;
    default: return false;
    }
}

bool Translator::isNumberFunction(std::uint16_t k)
{
    switch (k) {
    case kCOUNT: case kCOUNT_BIG: case kSUM: case kAVG: case kLEN: case kCHARINDEX: case kDATEDIFF: case kDATEPART:
    case kYEAR: case kMONTH: case kDAY: case kABS: case kROUND: case kFLOOR: case kCEILING: case kPOWER: case kSQRT:
    case kSIGN: case kLOG: case kASCII: case kUNICODE: case kSCOPE_IDENTITY:
        return true;
    default: return false;
    }
}

Type Translator::typeOfTypeKw(std::uint16_t k)
{
    switch (k) {
    case kVARCHAR: case kNVARCHAR: case kCHAR: case kNCHAR: case kTEXT: case kNTEXT: case kSYSNAME:
    case kUNIQUEIDENTIFIER:
        return Type::Text;
    case kINT: case kINTEGER: case kBIGINT: case kSMALLINT: case kTINYINT: case kBIT: case kFLOAT: case kREAL:
    case kDECIMAL: case kNUMERIC: case kMONEY: case kSMALLMONEY:
        return Type::Number;
    case kDATETIME: case kSMALLDATETIME: case kDATETIME2: case kDATE: case kTIME:
        return Type::DateTime;
    default: return Type::Unknown;
    }
}

Type Translator::atomType(int b, int e)
{
    const Tok &k = tk(b);
    switch (k.kind) {
    case K::String:
    case K::NString: return Type::Text;
    case K::Number:
    case K::HexNumber: return Type::Number;
    case K::SysVar: return Type::Number;
    case K::Variable: {
        const auto var = vars_.find(lowerName(text(b)));
        return var == vars_.end() ? Type::Unknown : typeOfTypeKw(var->second.kw);
    }
    case K::LParen: {
        const int close = match_[size_t(b)];
        if (close + 1 != e)
            return Type::Unknown;
        if (isKw(b + 1, close, kSELECT))
            return Type::Unknown;
        return rangeType(b + 1, close);
    }
    case K::Word: {
        if (k.kw == kCASE) {
            // A CASE whose results are texts is a text.
            int depthCase = 0;
            for (int i = b; i < e; i = after(i)) {
                if (isKw(i, e, kCASE))
                    ++depthCase;
                else if (isKw(i, e, kEND))
                    --depthCase;
                else if (depthCase == 1 && (isKw(i, e, kTHEN) || isKw(i, e, kELSE)) && i + 1 < e &&
                         (tk(i + 1).kind == K::String || tk(i + 1).kind == K::NString))
                    return Type::Text;
            }
            return Type::Unknown;
        }
        if (k.kw == kGETDATE || k.kw == kSYSDATETIME || k.kw == kGETUTCDATE || k.kw == kSYSUTCDATETIME ||
            k.kw == kCURRENT_TIMESTAMP || k.kw == kDATEADD || k.kw == kEOMONTH || k.kw == kDATEFROMPARTS ||
            k.kw == kDATETIMEFROMPARTS || k.kw == kTIMEFROMPARTS)
            return Type::DateTime;
        if (b + 1 < e && tk(b + 1).kind == K::LParen && match_[size_t(b + 1)] + 1 == e) {
            if (isTextFunction(k.kw))
                return Type::Text;
            if (isNumberFunction(k.kw))
                return Type::Number;
            const auto list = args(b + 1);
            if ((k.kw == kCONVERT || k.kw == kTRY_CONVERT) && !list.empty())
                return typeOfTypeKw(kw(list[0].first, list[0].second));
            if ((k.kw == kCAST || k.kw == kTRY_CAST) && list.size() == 1) {
                for (int i = list[0].first; i < list[0].second; i = after(i))
                    if (isKw(i, list[0].second, kAS))
                        return typeOfTypeKw(kw(i + 1, list[0].second));
            }
            if (k.kw == kISNULL || k.kw == kCOALESCE || k.kw == kNULLIF || k.kw == kIIF || k.kw == kMIN ||
                k.kw == kMAX) {
                Type best = Type::Unknown;
                for (size_t a = (k.kw == kIIF ? 1 : 0); a < list.size(); ++a) {
                    const Type t = rangeType(list[a].first, list[a].second);
                    if (t == Type::Text)
                        return Type::Text;
                    if (t != Type::Unknown)
                        best = t;
                }
                return best;
            }
        }
        return Type::Unknown;
    }
    default: return Type::Unknown;
    }
}

bool Translator::splitChain(int b, int e, std::vector<Operand> &ops, std::vector<char> &signs)
{
    ops.clear();
    signs.clear();
    int start = b;
    bool expectOperand = true;
    int pieces = 0;
    bool arithmetic = false;
    bool unary = false;
    auto close = [&](int end) {
        Type t = Type::Unknown;
        if (arithmetic || unary)
            t = Type::Number;
        else if (pieces == 1)
            t = atomType(start, end);
        ops.push_back({start, end, pieces == 1 && !unary, t});
    };
    for (int i = b; i < e;) {
        const Tok &k = tk(i);
        if (k.kind == K::Op && (text(i) == u"+" || text(i) == u"-") && !expectOperand) {
            close(i);
            signs.push_back(char(text(i)[0].unicode()));
            start = i + 1;
            expectOperand = true;
            pieces = 0;
            arithmetic = unary = false;
            ++i;
            continue;
        }
        if (k.kind == K::Op) {
            const TokenText o = text(i);
            if (expectOperand && (o == u"-" || o == u"+" || o == u"~"))
                unary = true;
            else if (o == u"*" || o == u"/" || o == u"%")
                arithmetic = true;
            else
                ++pieces; // & | ^ and the like: not atomic
            expectOperand = true;
            ++pieces;
            ++i;
            continue;
        }
        // An atom.
        int j;
        if (k.kind == K::Word && k.kw == kCASE) {
            int depthCase = 0;
            j = i;
            while (j < e) {
                if (isKw(j, e, kCASE))
                    ++depthCase;
                else if (isKw(j, e, kEND) && --depthCase == 0) {
                    ++j;
                    break;
                }
                j = after(j);
            }
        } else if ((k.kind == K::Word || k.kind == K::QIdent)) {
            j = chainEnd(i, e);
            if (j < e && tk(j).kind == K::LParen)
                j = match_[size_t(j)] + 1;
        } else {
            j = after(i);
        }
        if (k.kind == K::Word && k.kw == kCOLLATE)
            ++pieces;
        ++pieces;
        expectOperand = false;
        i = j;
    }
    if (signs.empty())
        return false;
    close(e);
    // A dangling operator leaves an empty operand: not a chain to rewrite.
    for (const Operand &o : ops)
        if (o.b >= o.e)
            return false;
    return true;
}

Type Translator::rangeType(int b, int e)
{
    if (b >= e || typeDepth_ > kMaxDepth)
        return Type::Unknown;
    const TypeDepth depth(*this);
    std::vector<Operand> ops;
    std::vector<char> signs;
    if (!splitChain(b, e, ops, signs)) {
        // One operand, possibly with * / %.
        int pieces = 0;
        bool arithmetic = false;
        for (int i = b; i < e; i = after(i)) {
            if (tk(i).kind == K::Op && (text(i) == u"*" || text(i) == u"/" || text(i) == u"%"))
                arithmetic = true;
            ++pieces;
        }
        if (arithmetic)
            return Type::Number;
        int end = (tk(b).kind == K::Word || tk(b).kind == K::QIdent) ? chainEnd(b, e) : after(b);
        if (end < e && tk(end).kind == K::LParen)
            end = match_[size_t(end)] + 1;
        if (isKw(b, e, kCASE))
            return atomType(b, e);
        return end == e ? atomType(b, e) : Type::Unknown;
    }
    Type best = Type::Unknown;
    for (const Operand &o : ops) {
        if (o.type == Type::Text)
            return Type::Text;
        if (o.type != Type::Unknown)
            best = o.type;
    }
    return best;
}

bool Translator::specFormula(const TypeSpec &ts, QString &formula)
{
    switch (ts.kw) {
    case kINT: case kINTEGER: formula = QStringLiteral("i10"); return true;
    case kBIGINT: formula = QStringLiteral("i19"); return true;
    case kSMALLINT: formula = QStringLiteral("i5"); return true;
    case kTINYINT: formula = QStringLiteral("i3"); return true;
    case kBIT: formula = QStringLiteral("i1"); return true;
    case kMONEY: formula = QStringLiteral("m"); return true;
    case kSMALLMONEY: formula = QStringLiteral("s"); return true;
    case kFLOAT: case kREAL: formula = QStringLiteral("f"); return true;
    case kDECIMAL: case kNUMERIC: {
        const int p = ts.n1 > 0 ? std::min(ts.n1, 38) : 18;
        formula = QStringLiteral("d%1,%2").arg(p).arg(std::clamp(ts.n2, 0, p));
        return true;
    }
    default: return false;
    }
}

// A column's arguments in a type formula: its name, then how many tables its statement reads
// and their names; empty when the statement reads none.
QString Translator::columnArg(int b, int e) const
{
    // A text names its columns again and again: each name is looked up once.
    const QStringView qualifier = e - b >= 3 ? QStringView(text(e - 3)) : QStringView();
    const QStringView name = text(e - 1);
    for (const ColumnArg &known : columnArgsByName_)
        if (known.name == name && known.qualifier == qualifier)
            return known.arg;
    if (columnArgsByName_.empty())
        columnArgsByName_.reserve(16);
    const QStringList tables = fromTables(e - b >= 3 ? partValue(e - 3) : QString());
    if (tables.isEmpty()) {
        columnArgsByName_.push_back({qualifier, name, QString()});
        return {};
    }
    const QString arg = columnArgOf(e - 1, tables);
    columnArgsByName_.push_back({qualifier, name, arg});
    return arg;
}

void Translator::appendColumnItem(const QString &arg, QString &f, QStringList &columns)
{
    qsizetype k = columns.indexOf(arg);
    if (k < 0) {
        k = columns.size();
        columns << arg;
    }
    f += u'c';
    appendNumber(f, k);
}

QString Translator::columnArgOf(int name, const QStringList &tables) const
{
    QString arg;
    qsizetype size = tk(name).len + 16;
    for (const QString &t : tables)
        size += t.size() + 4;
    arg.reserve(size);
    if (tk(name).kind == K::QIdent)
        appendEnclosed(arg, identValue(name), u'\'');
    else
        appendEnclosed(arg, text(name), u'\'');
    arg += QLatin1StringView(", ");
    appendNumber(arg, tables.size());
    for (const QString &t : tables) {
        arg += QLatin1StringView(", ");
        appendEnclosed(arg, t, u'\'');
    }
    return arg;
}

bool Translator::typeFormula(int b, int e, QString &formula, QStringList &columns)
{
    // The same range is asked about by several writers (the value's rounding, its range check,
    // the '+' chains): a whole range's answer is kept for the translation.
    if (typeDepth_ > 0 || !columns.isEmpty() || !formulaColumnsWanted_)
        return typeFormulaOf(b, e, formula, columns);
    const std::uint64_t key = rangeKey(b, e) | (paramsWhole_ ? 1ULL << 63 : 0);
    if (const auto known = formulas_.find(key); known != formulas_.end()) {
        formula = known->second.formula;
        columns = known->second.columns;
        return known->second.ok;
    }
    const bool ok = typeFormulaOf(b, e, formula, columns);
    formulas_.emplace(key, KnownFormula{ok, formula, columns});
    return ok;
}

bool Translator::typeFormulaOf(int b, int e, QString &formula, QStringList &columns)
{
    formula.clear();
    formula.reserve(32);
    if (appendFormula(b, e, formula, columns))
        return true;
    formula.clear();
    return false;
}

bool Translator::appendFormula(int b, int e, QString &f, QStringList &columns)
{
    if (b >= e || typeDepth_ > kMaxDepth)
        return false;
    const TypeDepth depth(*this);
    if (tk(b).kind == K::LParen && match_[size_t(b)] == e - 1) {
        // A subquery's value is its one item's.
        if (isKw(b + 1, e, kSELECT))
            return appendQueryFormula(b + 1, e - 1, 0, false, true, f, columns);
        return appendFormula(b + 1, e - 1, f, columns);
    }
    // The last top-level '+' or '-' between operands splits the range, else the last '*', '/'
    // or '%': T-SQL reads both from the left.
    int additive = -1, multiplicative = -1;
    bool expectOperand = true;
    for (int j = b; j < e;) {
        if (tk(j).kind == K::Op) {
            const TokenText o = text(j);
            if (expectOperand) {
                if (o != u"-" && o != u"+" && o != u"~")
                    return false;
            } else if (o == u"+" || o == u"-") {
                additive = j;
            } else if (o == u"*" || o == u"/" || o == u"%") {
                multiplicative = j;
            } else {
                return false;
            }
            expectOperand = true;
            ++j;
            continue;
        }
        if (!expectOperand || tk(j).kind == K::Comma || (tk(j).kind == K::Word && isStructural(tk(j).kw) && tk(j).kw != kCASE))
            return false;
        expectOperand = false;
        const int first = j;
        if (isKw(j, e, kCASE))
            j = caseEnd(j, e) + 1;
        else if (tk(j).kind == K::Word || tk(j).kind == K::QIdent) {
            j = chainEnd(j, e);
            if (j < e && tk(j).kind == K::LParen) {
                j = match_[size_t(j)] + 1;
                // A window function's OVER (..) belongs to its call, whose type it keeps.
                if (isKw(j, e, kOVER) && j + 1 < e && tk(j + 1).kind == K::LParen) {
                    if (b == first && match_[size_t(j + 1)] == e - 1)
                        return appendFormula(b, j, f, columns);
                    j = match_[size_t(j + 1)] + 1;
                }
            }
        } else {
            j = after(j);
        }
    }
    if (expectOperand)
        return false;
    if (const int op = additive >= 0 ? additive : multiplicative; op >= 0) {
        // Written before its operands: "op left right".
        f += text(op);
        f += u' ';
        if (!appendFormula(b, op, f, columns))
            return false;
        f += u' ';
        return appendFormula(op + 1, e, f, columns);
    }
    if (tk(b).kind == K::Op) // a sign keeps the type
        return appendFormula(b + 1, e, f, columns);
    if (e == b + 1 && tk(b).kind == K::Number) {
        const QStringView n = text(b);
        if (n.contains(u'e') || n.contains(u'E')) {
            f += u'f';
            return true;
        }
        // A literal's precision is its digits (without leading zeros), its scale those after
        // the point; a whole number beyond int is a decimal.
        const qsizetype point = n.indexOf(u'.');
        QStringView whole = point < 0 ? n : n.left(point);
        while (!whole.isEmpty() && whole.front() == u'0')
            whole = whole.mid(1);
        const int scale = point < 0 ? 0 : int(n.size() - point - 1);
        const int precision = std::max(int(whole.size()) + scale, 1);
        if (precision > 38)
            return false;
        if (point < 0 && (whole.size() < 10 || (whole.size() == 10 && whole.compare(u"2147483647") <= 0))) {
            f += u'k';
            appendNumber(f, precision);
        } else {
            f += u'd';
            appendNumber(f, precision);
            f += u',';
            appendNumber(f, scale);
        }
        return true;
    }
    if (e == b + 1 && isKw(b, e, kNULL)) {
        f += u'n';
        return true;
    }
    if (e == b + 1 && paramsWhole_ && (tk(b).kind == K::Placeholder || tk(b).kind == K::Param)) {
        if (isWideParameter(b))
            f += QLatin1StringView("i19"); // a value beyond int: a bigint, as SQL Server types it
        else
            f += u'p';
        return true;
    }
    // CURRENT_TIMESTAMP and the like are no columns.
    if (e == b + 1 && tk(b).kind == K::Word && atomType(b, e) != Type::Unknown)
        return false;
    if (isColumnRange(b, e)) {
        // A derived table's column is typed by its select item; one a '*' stands for as the
        // same name unqualified.
        int cb = b;
        if (int table = -1, position = -1; derivedColumn(b, e, table, position)) {
            if (position >= 0) {
                const DerivedTable &d = derived_[size_t(table)];
                return appendQueryFormula(d.body + 1, match_[size_t(d.body)], position, d.recursive, false, f, columns);
            }
            // Over several branches, the column of each branch's own tables.
            if (severalBranches(table))
                return appendStarFormula(table, e - 1, f, columns);
            cb = e - 1;
        }
        if (!formulaColumnsWanted_) {
            f += QLatin1StringView("c0");
            return true;
        }
        // The same column is read again for each range that holds it: its text is written once.
        const std::uint64_t key = rangeKey(cb, e);
        auto known = columnArgs_.find(key);
        if (known == columnArgs_.end())
            known = columnArgs_.emplace(key, columnArg(cb, e)).first;
        const QString &arg = known->second;
        if (arg.isEmpty())
            return false;
        appendColumnItem(arg, f, columns);
        return true;
    }
    // The results of a CASE or COALESCE merge pairwise: "u u r1 r2 r3".
    auto merge = [&](const RangeList &list, std::size_t from) {
        if (list.size() <= from)
            return false;
        for (std::size_t a = from + 1; a < list.size(); ++a)
            f += QLatin1StringView("u ");
        for (std::size_t a = from; a < list.size(); ++a) {
            if (a > from)
                f += u' ';
            if (!appendFormula(list[a].first, list[a].second, f, columns))
                return false;
        }
        return true;
    };
    if (isKw(b, e, kCASE))
        return caseEnd(b, e) == e - 1 && merge(caseResults(b, e), 0);
    if (!(b + 1 < e && tk(b + 1).kind == K::LParen && match_[size_t(b + 1)] == e - 1) && tk(b).kind != K::Variable)
        return false;
    const std::uint16_t k = kw(b, e);
    // The ranking functions of a window count rows in a bigint.
    if (k == kNone && tk(b).kind == K::Word) {
        const TokenText name = text(b);
        for (const char16_t *ranking : {u"ROW_NUMBER", u"RANK", u"DENSE_RANK", u"NTILE"})
            if (name.compare(QStringView(ranking), Qt::CaseInsensitive) == 0) {
                f += QLatin1StringView("i19");
                return true;
            }
    }
    if (tk(b).kind == K::Variable || k == kCAST || k == kCONVERT || k == kTRY_CAST || k == kTRY_CONVERT) {
        const auto ts = sourceSpec(b, e);
        QString spec;
        if (!ts || !specFormula(*ts, spec))
            return false;
        f += spec;
        return true;
    }
    const auto list = args(b + 1);
    if (list.empty())
        return false;
    // The type of the first argument, under `head` (none: as it is).
    auto first = [&](const char *head, bool alone) {
        int ib = list[0].first;
        if (alone && list.size() != 1)
            return false;
        if (isKw(ib, list[0].second, kDISTINCT) || isKw(ib, list[0].second, kALL))
            ++ib;
        if (head) {
            f += QLatin1StringView(head);
            f += u' ';
        }
        return appendFormula(ib, list[0].second, f, columns);
    };
    switch (k) {
    case kSUM: return first("S", true);
    case kAVG: return first("A", true);
    case kCEILING: case kFLOOR: return first("W", true);
    case kMIN: case kMAX: case kABS: return first(nullptr, true);
    case kROUND: case kISNULL: case kNULLIF: return first(nullptr, false);
    case kCOUNT: f += QLatin1StringView("i10"); return true;
    case kCOUNT_BIG: f += QLatin1StringView("i19"); return true;
    case kCOALESCE: case kIIF: return merge(list, k == kIIF ? 1 : 0);
    default: return false;
    }
}

qint64 Translator::constantValue(int &at, int e, int level, bool &ok)
{
    // level 0: term {(+|-) term}; 1: factor {(*|/|%) factor}; 2: {+|-} (number | (expr))
    auto op = [&](char o) { return at < e && tk(at).kind == K::Op && text(at).size() == 1 && text(at)[0] == QLatin1Char(o); };
    auto inInt = [&](qint64 v) {
        ok = ok && v >= INT32_MIN && v <= INT32_MAX;
        return v;
    };
    if (!ok || at >= e || typeDepth_ > kMaxDepth) {
        ok = false;
        return 0;
    }
    const TypeDepth depth(*this);
    if (level < 2) {
        qint64 v = constantValue(at, e, level + 1, ok);
        while (ok && (level == 0 ? op('+') || op('-') : op('*') || op('/') || op('%'))) {
            const char o = char(text(at++)[0].unicode());
            const qint64 w = constantValue(at, e, level + 1, ok);
            if (!ok || ((o == '/' || o == '%') && w == 0))
                ok = false;
            else
                v = inInt(o == '+' ? v + w : o == '-' ? v - w : o == '*' ? v * w : o == '/' ? v / w : v % w);
        }
        return v;
    }
    if (op('-') || op('+')) {
        const bool minus = op('-');
        ++at;
        const qint64 v = constantValue(at, e, 2, ok);
        return minus ? inInt(-v) : v;
    }
    if (tk(at).kind == K::LParen) {
        const int close = match_[size_t(at)];
        ++at;
        const qint64 v = constantValue(at, close, 0, ok);
        ok = ok && at == close;
        at = close + 1;
        return v;
    }
    qint64 v = 0;
    if (!isIntegerLiteral(at, at + 1, &v)) {
        ok = false;
        return 0;
    }
    ++at;
    return inInt(v);
}

bool Translator::fitsIntConstant(int b, int e)
{
    for (int j = b; j < e; ++j)
        if (tk(j).kind != K::Number && tk(j).kind != K::Op && tk(j).kind != K::LParen && tk(j).kind != K::RParen)
            return false;
    int at = b;
    bool ok = true;
    constantValue(at, e, 0, ok);
    return ok && at == e;
}

namespace {

// Parameters are typed as ints while it lives (see wholeCheckArgs), when the text has any.
struct ParamsWhole {
    bool &flag;
    const bool was;
    ParamsWhole(bool &f, bool any) : flag(f), was(f) { flag = f || any; }
    ~ParamsWhole() { flag = was; }
};

} // namespace

QString Translator::wholeCheckArgs(int b, int e)
{
    QString formula;
    QStringList columns;
    const ParamsWhole params(paramsWhole_, textHasParams_);
    if (pg_ || fitsIntConstant(b, e) || !typeFormula(b, e, formula, columns))
        return {};
    return wholeCheck(formula, columns);
}

bool Translator::isDecimalTyped(int b, int e)
{
    // Columns only raise the type: with every column an int, a decimal stays one.
    QString formula;
    QStringList columns;
    const ParamsWhole params(paramsWhole_, textHasParams_);
    if (!typeFormula(b, e, formula, columns))
        return false;
    return formulaTypeOf(formula, FormulaColumns::AsInts).kind == NumberType::Decimal;
}

QString Translator::wholeCheck(const QString &formula, const QStringList &columns) const
{
    // Columns only raise the type above the integers: with every column an int, a result that
    // is no whole number is none whatever they hold. Smallmoney, whose range is checked at each
    // step as SQL Server's is, comes of smallmoney columns with whole numbers (an int with every
    // column an int) or of a cast or variable the text makes smallmoney.
    if (pg_)
        return {};
    const NumberType asInts = formulaTypeOf(formula, FormulaColumns::AsInts);
    if ((asInts.kind != NumberType::Integer && !(asInts.kind == NumberType::Money && asInts.precision == kSmallMoneyPrecision)))
        return {};
    const QString args = formulaArgs(formula, columns);
    // A long chain repeats its columns at every step; past this it goes unchecked.
    return args.size() > 4000 ? QString() : args;
}

QString Translator::decimalStepCheck(const QString &formula, const QStringList &columns) const
{
    if (columns.isEmpty()) {
        const NumberType t = formulaTypeOf(formula, FormulaColumns::Unknown);
        if (t.kind != NumberType::Decimal || t.precision < 38)
            return {};
        // numeric's typmod of (38, s)
        return u", " % QString::number(((38 << 16) | t.scale) + 4);
    }
    // Columns only raise the type: with every column an int, a float or a date-time stays one.
    const NumberType asInts = formulaTypeOf(formula, FormulaColumns::AsInts);
    if (asInts.kind != NumberType::Integer && asInts.kind != NumberType::Money && asInts.kind != NumberType::Decimal)
        return {};
    QString check;
    check.reserve(formula.size() + 48);
    check += QLatin1StringView(", (SELECT public.tsql_typmod('");
    check += formula;
    check += u'\'';
    appendFormulaColumns(check, columns);
    check += QLatin1StringView("))");
    return check;
}

bool Translator::maySmallMoney(const QString &formula, const QStringList &columns) const
{
    // With every column an int the type is smallmoney only by a cast or variable; a column may
    // be smallmoney itself.
    const NumberType asInts = formulaTypeOf(formula, FormulaColumns::AsInts);
    return (asInts.kind == NumberType::Money && asInts.precision == kSmallMoneyPrecision) ||
           (asInts.kind == NumberType::Integer && !columns.isEmpty());
}

bool Translator::smallMoneyLiteral(int b, int e) const
{
    qint64 v = 0;
    return isIntegerLiteral(b, e, &v) && v >= -214748 && v <= 214748;
}

QString Translator::smallMoneyOperand(const QString &x, int ob, int oe, int b, int e)
{
    // An int literal inside smallmoney's range converts; one past int is a decimal, which takes
    // the step.
    qint64 v = 0;
    if (pg_ || smallMoneyLiteral(ob, oe) || !isIntegerLiteral(ob, oe, &v) || v < INT32_MIN || v > INT32_MAX)
        return x;
    QString formula;
    QStringList columns;
    if (!typeFormula(b, e, formula, columns) || !maySmallMoney(formula, columns))
        return x;
    return u"TSQL_SMALLMONEYOPERAND(" % x % formulaArgs(formula, columns) % u')';
}

inline bool Translator::isSegmentBreak(int i, int e) const
{
    const Tok &k = tk(i);
    switch (k.kind) {
    case K::Comma:
    case K::Semi: return true;
    case K::Op: {
        if (isComparison(i, e))
            return true;
        if (k.len != 2)
            return false;
        // += -= *= /= %= ::
        const char16_t c0 = s_[k.pos].unicode(), c1 = s_[k.pos + 1].unicode();
        return (c1 == u'=' && (c0 == u'+' || c0 == u'-' || c0 == u'*' || c0 == u'/' || c0 == u'%')) || (c0 == u':' && c1 == u':');
    }
    case K::Word:
        if (!isStructural(k.kw))
            return false;
        // LEFT( and RIGHT( are calls, not joins.
        if ((k.kw == kLEFT || k.kw == kRIGHT) && i + 1 < e && tk(i + 1).kind == K::LParen)
            return false;
        if (k.kw == kCASE || k.kw == kEND)
            return false; // CASE..END is taken as a whole below
        return true;
    default: return false;
    }
}

void Translator::findChains(int b, int e, std::vector<Chain> &chains, bool inCase)
{
    std::optional<DepthGuard> guard; // each nested CASE counts towards the depth limit
    if (inCase)
        guard.emplace(*this, b);
    int segStart = b;
    for (int i = b; i <= e;) {
        if (!inCase && isKw(i, e, kTOP)) {
            // TOP n [PERCENT] stands apart from the select list that follows it.
            if (i > segStart)
                considerSegment(segStart, i, chains);
            i = i + 1 < e ? after(i + 1) : e;
            if (isKw(i, e, kPERCENT))
                ++i;
            segStart = i;
            continue;
        }
        if (i == e || isSegmentBreak(i, e) || (inCase && isKw(i, e, kEND))) {
            if (i > segStart)
                considerSegment(segStart, i, chains);
            if (i == e)
                break;
            segStart = i + 1;
            ++i;
            continue;
        }
        if (isKw(i, e, kCASE)) {
            // The inside of a CASE has its own segments; the whole stays one operand here.
            const int j = caseEnd(i, e);
            findChains(i + 1, j, chains, true);
            i = j < e ? j + 1 : e;
            continue;
        }
        i = after(i);
    }
}

RangeList Translator::caseResults(int b, int e)
{
    RangeList results;
    for (int j = b + 1; j < e - 1;) {
        if (!isKw(j, e, kTHEN) && !isKw(j, e, kELSE)) {
            j = isKw(j, e, kCASE) ? caseEnd(j, e) + 1 : after(j);
            continue;
        }
        const int rb = j + 1;
        int re = rb;
        while (re < e - 1 && !isKw(re, e, kWHEN) && !isKw(re, e, kELSE))
            re = isKw(re, e, kCASE) ? caseEnd(re, e) + 1 : after(re);
        results.emplace_back(rb, re);
        j = re;
    }
    return results;
}

int Translator::caseEnd(int i, int e)
{
    int depth = 0;
    int j = i;
    while (j < e) {
        if (isKw(j, e, kCASE))
            ++depth;
        else if (isKw(j, e, kEND) && --depth == 0)
            break;
        j = after(j);
    }
    return j;
}

QVector<ResultColumnType> Translator::resultColumnTypes(int b, int e)
{
    QVector<ResultColumnType> found;
    QStringList conflicting;
    for (int s = b; s < e; ++s) {
        if (!isKw(s, e, kSELECT))
            continue;
        const int j = selectListBegin(s, e);
        // The list ends with its group when the SELECT stands in parentheses.
        int limit = e;
        for (int g = s - 1; g >= b; --g)
            if (tk(g).kind == K::LParen && match_[size_t(g)] > s) {
                limit = std::min(limit, match_[size_t(g)]);
                break;
            }
        const int end = selectListEnd(j, limit);
        int item = j;
        for (int q = j; q <= end; q = q < end ? after(q) : q + 1) {
            if (q < end && tk(q).kind != K::Comma)
                continue;
            if (q > item) {
                std::optional<ResultColumnType> t;
                try {
                    t = resultColumnType(item, q);
                } catch (const DbError &) {
                    // A hint only; the statement's own translation tells what is wrong.
                }
                if (t && !conflicting.contains(t->name)) {
                    auto same = std::find_if(found.begin(), found.end(), [&](const ResultColumnType &f) { return f.name == t->name; });
                    if (same == found.end()) {
                        found << *t;
                    } else if (same->declared != t->declared || same->column != t->column || same->typeArgs != t->typeArgs) {
                        // One name, two meanings in the text: no hint for it.
                        conflicting << t->name;
                        found.erase(same);
                    }
                }
            }
            item = q + 1;
        }
    }
    return found;
}

std::pair<int, int> Translator::itemExpression(int b, int e, int &name)
{
    auto isNameToken = [&](int i) { return tk(i).kind == K::QIdent || (tk(i).kind == K::Word && !isStructural(tk(i).kw)); };
    name = -1;
    if (e - b >= 3 && isKw(e - 2, e, kAS) && (isNameToken(e - 1) || tk(e - 1).kind == K::String)) {
        name = e - 1;
        return {b, e - 2};
    }
    if (e - b >= 3 && isNameToken(b) && isOp(b + 1, e, "=")) {
        name = b;
        return {b + 2, e};
    }
    if (isColumnRange(b, e)) {
        name = e - 1;
        return {b, e};
    }
    if (e - b >= 2 && isNameToken(e - 1) && tk(e - 2).kind != K::Dot && tk(e - 2).kind != K::Op && !isKw(e - 2, e, kCOLLATE)) {
        name = e - 1;
        return {b, e - 1};
    }
    return {b, e};
}

std::optional<ResultColumnType> Translator::resultColumnType(int b, int e)
{
    ResultColumnType r;
    int nameTok = -1;
    const auto [xb, xe] = itemExpression(b, e, nameTok);
    if (nameTok < 0)
        return std::nullopt; // the engine names it after its text
    if (isColumnRange(xb, xe))
        return std::nullopt; // a plain column: the engine gives its declared type
    r.name = tk(nameTok).kind == K::String ? upperName(text(nameTok).mid(1, text(nameTok).size() - 2))
             : tk(nameTok).kind == K::QIdent ? upperName(identValue(nameTok))
                                              : upperName(text(nameTok));
    // The item's T-SQL type: money or not, whatever the engine makes of it.
    QString formula;
    QStringList columns;
    if (typeFormula(xb, xe, formula, columns))
        r.typeArgs = formulaArgs(formula, columns).mid(2);
    if (pg_)
        return r.typeArgs.isEmpty() ? std::nullopt : std::optional(r); // its dates it types itself
    auto fromColumn = [&](int cb, int ce) {
        TypedColumn tc;
        if (!typedLikeColumn(cb, ce, tc) || kw(cb, ce) == kAVG)
            return false;
        r.column = partValue(tc.e - 1);
        r.tables = fromTables(tc.e - tc.b >= 3 ? partValue(tc.e - 3) : QString());
        return !r.tables.isEmpty();
    };
    const bool call = xb + 1 < xe && tk(xb + 1).kind == K::LParen && match_[size_t(xb + 1)] == xe - 1;
    const std::uint16_t k = kw(xb, xe);
    if (call && k == kDATEADD) {
        // A date moved by DATEADD keeps the type of the date it moved.
        const auto list = args(xb + 1);
        if (list.size() == 3)
            fromColumn(list[2].first, list[2].second);
        r.declared = QStringLiteral("DATETIME"); // when the column is not found
        return r;
    }
    if (call && (k == kCAST || k == kCONVERT)) {
        const auto list = args(xb + 1);
        int tb = -1;
        if (k == kCONVERT && !list.empty())
            tb = list[0].first;
        if (k == kCAST && list.size() == 1)
            for (int q = list[0].first; q < list[0].second; q = after(q))
                if (isKw(q, list[0].second, kAS))
                    tb = q + 1;
        const std::uint16_t target = tb >= 0 ? kw(tb, xe) : std::uint16_t(kNone);
        if (target == kDATE || target == kTIME || target == kDATETIME || target == kSMALLDATETIME || target == kDATETIME2) {
            r.declared = target == kDATE ? QStringLiteral("DATE") : target == kTIME ? QStringLiteral("TIME") : QStringLiteral("DATETIME");
            return r;
        }
        return r.typeArgs.isEmpty() ? std::nullopt : std::optional(r);
    }
    if (rangeType(xb, xe) == Type::DateTime) {
        r.declared = QStringLiteral("DATETIME");
        return r;
    }
    // GIRIS + 1, MAX(GIRIS), ISNULL(GIRIS, NULL): the column's own type.
    if (fromColumn(xb, xe) || !r.typeArgs.isEmpty())
        return r;
    return std::nullopt;
}

void Translator::considerSegment(int b, int e, std::vector<Chain> &chains)
{
    bool hasPlus = false, hasMinus = false;
    for (int i = b; i < e; i = after(i)) {
        if (tk(i).kind == K::Op && text(i) == u"+")
            hasPlus = true;
        if (tk(i).kind == K::Op && text(i) == u"-")
            hasMinus = true;
    }
    if (!hasPlus && !hasMinus)
        return;
    Chain c;
    if (!splitChain(b, e, c.ops, c.signs))
        return;
    c.b = b;
    c.e = e;
    bool text = false, unknown = false, date = false;
    for (const Operand &o : c.ops) {
        text |= o.type == Type::Text;
        unknown |= o.type == Type::Unknown;
        date |= o.type == Type::DateTime;
    }
    if (text && hasPlus) {
        c.mode = ChainMode::Concat;
    } else if (pg_) {
        // PostgreSQL knows its column types: a date-time plus days needs nothing here, a
        // decimal past 38 digits the check of its step.
        if (text)
            return;
        c.checks = stepChecks(c);
        if (std::all_of(c.checks.begin(), c.checks.end(), [](const QString &check) { return check.isEmpty(); }))
            return;
        c.mode = ChainMode::Decimal;
    } else if (!text && (date || unknown || !wholeCheckArgs(b, e).isEmpty() || hasStepCheck(c))) {
        // SQLite holds date-times as texts: "GIRIS + 1" and "GETDATE() - 3" would count with
        // the year. The engine's TSQL_ADD/TSQL_SUB decide by the values; they and TSQL_INT
        // raise where whole numbers or smallmoney overflow, at the step that does.
        c.mode = ChainMode::Add;
    } else {
        return;
    }
    chains.push_back(std::move(c));
}

std::vector<QString> Translator::stepChecks(const Chain &c, std::vector<bool> *converting)
{
    // Each step of the chain is typed on its own, as SQL Server overflows at the step: the
    // formula of the steps so far grows by one operand at a time.
    std::vector<QString> checks(c.ops.size() - 1);
    if (converting)
        converting->assign(checks.size(), false);
    QString formula;
    QStringList columns;
    // On PostgreSQL a parameter is typed by PostgreSQL, not as an int.
    const ParamsWhole params(paramsWhole_, textHasParams_ && !pg_);
    bool typed = typeFormula(c.ops[0].b, c.ops[0].e, formula, columns);
    bool numbers = c.ops[0].type == Type::Number;
    for (size_t k = 1; typed && k < c.ops.size(); ++k) {
        numbers = numbers && c.ops[k].type == Type::Number;
        QString right;
        typed = typeFormula(c.ops[k].b, c.ops[k].e, right, columns);
        if (!typed)
            break;
        formula = QChar::fromLatin1(c.signs[k - 1]) % u' ' % formula % u' ' % right;
        if (pg_) {
            checks[k - 1] = decimalStepCheck(formula, columns);
            continue;
        }
        if (!(numbers && fitsIntConstant(c.b, c.ops[k].e)))
            checks[k - 1] = wholeCheck(formula, columns);
        if (converting && !checks[k - 1].isEmpty())
            (*converting)[k - 1] = !smallMoneyLiteral(c.ops[k].b, c.ops[k].e) && !(k == 1 && smallMoneyLiteral(c.ops[0].b, c.ops[0].e)) &&
                                   maySmallMoney(formula, columns);
    }
    return checks;
}

bool Translator::hasStepCheck(const Chain &c)
{
    // One step is the whole, which wholeCheckArgs has asked about.
    if (c.ops.size() < 3)
        return false;
    for (const QString &check : stepChecks(c))
        if (!check.isEmpty())
            return true;
    return false;
}

void Translator::emitChain(const Chain &c)
{
    sp(c.b);
    std::vector<QString> texts;
    texts.reserve(c.ops.size());
    for (const Operand &o : c.ops) {
        QString t = sub(o.b, o.e);
        if (!o.atomic)
            t = u'(' + t + u')';
        texts.push_back(std::move(t));
    }
    if (c.mode == ChainMode::Concat) {
        QString joined = texts[0];
        for (size_t k = 1; k < texts.size(); ++k) {
            joined += c.signs[k - 1] == '+' ? QStringLiteral(" || ") : QStringLiteral(" - ");
            joined += texts[k];
        }
        // PostgreSQL: the joined text compares case-insensitively like the columns.
        out_ += pg_ ? castCitext(joined) : joined;
        return;
    }
    QString acc = texts[0];
    bool accNumber = c.ops[0].type == Type::Number;
    std::vector<bool> converting;
    const std::vector<QString> checks = stepChecks(c, &converting);
    for (size_t k = 1; k < texts.size(); ++k) {
        // Where the step may be smallmoney, TSQL_ADD and TSQL_SUB see its operands, which SQL
        // Server converts to smallmoney first.
        const bool numbers = accNumber && c.ops[k].type == Type::Number && !converting[k - 1];
        const QString &check = checks[k - 1];
        if (numbers) {
            acc += c.signs[k - 1] == '+' ? QLatin1StringView(" + ") : QLatin1StringView(" - ");
            acc += texts[k];
            if (!check.isEmpty())
                acc = u"TSQL_INT(" % acc % check % u')';
        } else {
            acc = (c.signs[k - 1] == '+' ? QLatin1StringView("TSQL_ADD(") : QLatin1StringView("TSQL_SUB(")) % acc % u", " % texts[k] % check % u')';
        }
        accNumber = numbers;
    }
    if (!converting.empty() && converting.back())
        convertingChains_.push_back(rangeKey(c.b, c.e));
    out_ += acc;
}

} // namespace tov::db::tsql
