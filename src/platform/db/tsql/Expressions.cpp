// Expressions written out token by token: literals, operators, words, ORDER BY and TOP.
#include "platform/db/tsql/Translator.h"

#include <cstring>

namespace tov::db::tsql {

void Translator::closeOrderTerm(OrderBy &ob, int at, bool directionWritten, bool descending)
{
    if (!ob.active || ob.closed)
        return;
    ob.closed = true;
    if (at <= ob.termBegin)
        return;
    if (pg_) {
        // T-SQL sorts NULL below every value; PostgreSQL above.
        out_ += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        return;
    }
    if (directionWritten || ob.collate)
        return;
    if (at == ob.termBegin + 1 && tk(ob.termBegin).kind == K::Number)
        return; // a column position
    // Expressions carry no collation of their own on SQLite; sort them as the columns sort.
    out_ += QStringLiteral(" COLLATE TRNOCASE");
}

void Translator::emitRange(int b, int e)
{
    DepthGuard guard(*this, b);
    std::vector<Chain> chains;
    findChains(b, e, chains);
    size_t nextChain = 0;
    OrderBy ob;
    QString limit;       // TOP n of this range's SELECT, written at its end
    QString percentBody; // TOP n PERCENT: the SELECT again, to count its rows
    int topAt = -1;
    int i = b;
    while (i < e) {
        while (nextChain < chains.size() && chains[nextChain].b < i)
            ++nextChain;
        if (nextChain < chains.size() && chains[nextChain].b == i) {
            emitChain(chains[nextChain]);
            i = chains[nextChain].e;
            ++nextChain;
            continue;
        }
        if (skip_[size_t(i)]) {
            skipped(i);
            ++i;
            continue;
        }
        const Tok &k = tk(i);
        switch (k.kind) {
        case K::Word: i = emitWord(i, b, e, ob, limit, percentBody, topAt); break;
        case K::QIdent: i = emitName(i, e); break;
        case K::String:
        case K::NString: emitString(i, b, e); ++i; break;
        case K::Number: put(i); ++i; break;
        case K::HexNumber: {
            sp(i);
            const QStringView hex = text(i).mid(2);
            if (hex.size() % 2)
                fail(i, QStringLiteral("tek sayıda onaltılık basamak"));
            out_ += pg_ ? QStringLiteral("decode('%1', 'hex')").arg(hex) : QStringLiteral("X'%1'").arg(hex);
            ++i;
            break;
        }
        case K::Param: put(i); ++i; break;
        case K::Placeholder:
            sp(i);
            out_ += QChar(kMarkOpen);
            out_ += QString::number(i);
            out_ += QChar(kMarkClose);
            hasPlaceholders_ = true;
            ++i;
            break;
        case K::Variable: fail(i, QStringLiteral("T-SQL değişkeni %1").arg(text(i).toString()));
        case K::SysVar:
            if (text(i).compare(u"@@IDENTITY", Qt::CaseInsensitive) == 0) {
                sp(i);
                out_ += identityExpr();
            } else if (text(i).compare(u"@@ROWCOUNT", Qt::CaseInsensitive) == 0 && !pg_) {
                sp(i);
                out_ += QStringLiteral("changes()");
            } else {
                fail(i, QStringLiteral("sistem değişkeni %1").arg(text(i).toString()));
            }
            ++i;
            break;
        case K::Op: emitOp(i); ++i; break;
        case K::LParen: {
            const int close = match_[size_t(i)];
            if (isHintGroup(i)) {
                skipped(i);
                i = close + 1;
                break;
            }
            sp(i);
            out_ += u'(';
            if (close > i + 1)
                emitRange(i + 1, close);
            if (tk(close).space && !out_.endsWith(u'(') && !out_.endsWith(u' '))
                out_ += u' ';
            out_ += u')';
            i = close + 1;
            break;
        }
        case K::RParen: fail(i, QStringLiteral("')'"));
        case K::Comma:
            if (ob.active) {
                closeOrderTerm(ob, i);
                ob.closed = false;
                ob.collate = false;
                ob.termBegin = i + 1;
            }
            put(i);
            ++i;
            break;
        case K::Dot:
        case K::Semi: put(i); ++i; break;
        }
    }
    closeOrderTerm(ob, e);
    if (topAt >= 0) {
        if (!percentBody.isEmpty())
            out_ += QStringLiteral(" LIMIT (SELECT (COUNT(*) * %1 + 99) / 100 FROM (SELECT %2) AS tov_pct)").arg(limit, percentBody);
        else if (!limit.isEmpty())
            out_ += QStringLiteral(" LIMIT ") + limit;
    }
}

void Translator::emitString(int i, int b, int e)
{
    sp(i);
    const QStringView lit = tk(i).kind == K::NString ? text(i).mid(1) : text(i);
    out_ += lit;
    if (pg_) {
        if (i > b && isKw(i - 1, e, kLIKE)) {
            if (lit.contains(u'['))
                fail(i, QStringLiteral("LIKE içinde [..] karakter sınıfı"));
            if (lit.contains(u'\\') && !isKw(i + 1, e, kESCAPE))
                out_ += QStringLiteral(" ESCAPE ''"); // T-SQL has no escape character by default
        }
        return;
    }
    // A date-time literal compared with a date-time: SQLite holds them as texts, so
    // '2024-03-05' would miss the stored '2024-03-05 00:00:00' that SQL Server finds.
    if (isDateLiteral(lit)) {
        const bool between = (i > b && isKw(i - 1, e, kBETWEEN)) ||
                             (i - 3 >= b && isKw(i - 1, e, kAND) && isKw(i - 3, e, kBETWEEN) && tk(i - 2).kind == K::String);
        const bool compared = (i > b && isComparison(i - 1, e)) || (i + 1 < e && isComparison(i + 1, e));
        const bool whole = (i + 1 >= e || tk(i + 1).kind != K::Op || isComparison(i + 1, e)) &&
                           (i <= b || tk(i - 1).kind != K::Op || isComparison(i - 1, e));
        if ((between || compared) && whole && !isKw(i + 1, e, kCOLLATE))
            out_ += QStringLiteral(" COLLATE TSQLDATE");
        return;
    }
    // SQLite compares an expression with a literal in binary; a literal that holds letters
    // takes the Turkish case-insensitive collation, as the text columns have it.
    bool letters = false;
    for (QChar c : lit.mid(1, lit.size() - 2))
        if (c.unicode() >= 0x41) {
            letters = true;
            break;
        }
    if (!letters)
        return;
    auto isBreak = [&](int j, bool atEdge) {
        if (atEdge)
            return true;
        const Tok &n = tk(j);
        if (n.kind == K::Comma || n.kind == K::Semi || n.kind == K::LParen || n.kind == K::RParen)
            return true;
        return n.kind == K::Word && isStructural(n.kw);
    };
    const bool before = i > b && isComparison(i - 1, e) && isBreak(i + 1, i + 1 >= e);
    const bool afterCmp = i + 1 < e && isComparison(i + 1, e) && isBreak(i - 1, i <= b);
    if (before || afterCmp)
        out_ += QStringLiteral(" COLLATE TRNOCASE");
}

bool Translator::isDateLiteral(QStringView lit)
{
    const QStringView v = lit.mid(1, lit.size() - 2);
    auto digits = [&](int from, int n) {
        if (from + n > v.size())
            return false;
        for (int k = from; k < from + n; ++k)
            if (!v[k].isDigit() || v[k].unicode() > 0x7F)
                return false;
        return true;
    };
    if (v.size() < 10 || !digits(0, 4) || v[4] != u'-' || !digits(5, 2) || v[7] != u'-' || !digits(8, 2))
        return false;
    if (v.size() == 10)
        return true;
    if ((v[10] != u' ' && v[10] != u'T') || !digits(11, 2) || v.size() < 16 || v[13] != u':' || !digits(14, 2))
        return false;
    if (v.size() == 16)
        return true;
    if (v[16] != u':' || !digits(17, 2))
        return false;
    if (v.size() == 19)
        return true;
    return v[19] == u'.' && v.size() > 20 && digits(20, int(v.size()) - 20);
}

void Translator::emitOp(int i)
{
    const QStringView o = text(i);
    if (o == u"!<") {
        sp(i);
        out_ += QStringLiteral(">=");
    } else if (o == u"!>") {
        sp(i);
        out_ += QStringLiteral("<=");
    } else if (o == u"^") {
        fail(i, QStringLiteral("'^' (bit düzeyinde XOR)"));
    } else if (o == u"::" || o == u"||") {
        fail(i, QStringLiteral("'%1'").arg(o.toString()));
    } else if (o.size() == 2 && o[1] == u'=' && o != u"<=" && o != u">=" && o != u"!=") {
        fail(i, QStringLiteral("bileşik atama '%1'").arg(o.toString()));
    } else if (o == u"{" || o == u"}" || o == u"`" || o == u"$" || o == u"\\") {
        fail(i, QStringLiteral("'%1'").arg(o.toString()));
    } else {
        put(i);
    }
}

int Translator::emitWord(int i, int b, int e, OrderBy &ob, QString &limit, QString &percentBody, int &topAt)
{
    const Tok &k = tk(i);
    const bool call = i + 1 < e && tk(i + 1).kind == K::LParen;
    switch (k.kw) {
    case kSELECT: {
        put(i);
        int j = i + 1;
        if (isKw(j, e, kDISTINCT) || isKw(j, e, kALL)) {
            put(j);
            ++j;
        }
        if (isKw(j, e, kTOP)) {
            if (topAt >= 0)
                fail(j, QStringLiteral("TOP"));
            topAt = j;
            skipped(j);
            ++j;
            if (j < e && tk(j).kind == K::LParen) {
                limit = sub(j + 1, match_[size_t(j)]);
                j = match_[size_t(j)] + 1;
            } else if (j < e && tk(j).kind == K::Number) {
                limit = text(j).toString();
                ++j;
            } else {
                fail(j, QStringLiteral("TOP"));
            }
            if (isKw(j, e, kPERCENT)) {
                bool ok = false;
                const int p = limit.toInt(&ok);
                if (!ok || p < 0)
                    fail(j, QStringLiteral("TOP .. PERCENT (tam sayı olmayan oran)"));
                ++j;
                if (p >= 100) {
                    limit.clear();
                } else {
                    int orderAt = e;
                    for (int q = j; q < e; q = after(q))
                        if (isKw(q, e, kORDER) && isKw(q + 1, e, kBY)) {
                            orderAt = q;
                            break;
                        }
                    percentBody = sub(j, orderAt);
                    if (percentBody.isEmpty())
                        fail(j, QStringLiteral("TOP .. PERCENT"));
                }
            }
            if (isKw(j, e, kWITH) && isKw(j + 1, e, kTIES))
                fail(j, QStringLiteral("TOP .. WITH TIES"));
            forceSpace_ = true;
        }
        return j;
    }
    case kTOP: fail(i, QStringLiteral("TOP"));
    case kORDER:
        if (isKw(i + 1, e, kBY)) {
            closeOrderTerm(ob, i);
            put(i);
            put(i + 1);
            ob = OrderBy{};
            ob.active = true;
            ob.termBegin = i + 2;
            return i + 2;
        }
        break;
    case kASC:
    case kDESC:
        if (!pg_)
            closeOrderTerm(ob, i);
        put(i);
        if (pg_)
            closeOrderTerm(ob, i, true, k.kw == kDESC);
        return i + 1;
    case kUNION:
    case kEXCEPT:
    case kINTERSECT:
        if (topAt >= 0)
            fail(i, QStringLiteral("TOP ile birleşik SELECT (UNION)"));
        closeOrderTerm(ob, i);
        ob = OrderBy{};
        put(i);
        return i + 1;
    case kOFFSET:
        if (!pg_)
            fail(i, QStringLiteral("OFFSET .. FETCH"));
        closeOrderTerm(ob, i);
        ob = OrderBy{};
        break;
    case kFOR: fail(i, QStringLiteral("FOR XML/BROWSE"));
    case kOPTION: fail(i, QStringLiteral("OPTION (..) sorgu ipucu"));
    case kOUTPUT: fail(i, QStringLiteral("OUTPUT"));
    case kWITH:
        if (call) {
            if (isHintGroup(i + 1)) {
                skipped(i);
                return match_[size_t(i + 1)] + 1;
            }
            fail(i, QStringLiteral("WITH (..) seçenekleri"));
        }
        break;
    case kCOLLATE: {
        ob.collate = true;
        if (i + 1 >= e || (tk(i + 1).kind != K::Word && tk(i + 1).kind != K::QIdent))
            fail(i, QStringLiteral("COLLATE"));
        const QString name = partValue(i + 1);
        if (!name.contains(QStringLiteral("_CI"), Qt::CaseInsensitive))
            fail(i, QStringLiteral("COLLATE %1").arg(name));
        if (!pg_) {
            sp(i);
            out_ += QStringLiteral("COLLATE TRNOCASE");
        }
        return i + 2;
    }
    case kCURRENT_TIMESTAMP:
        sp(i);
        out_ += nowExpr();
        return i + 1;
    default: break;
    }
    // After INTO, FROM, JOIN, UPDATE and TABLE a word is a table, even one named like a
    // function (the program's LOG table).
    const std::uint16_t prev = i > b ? kw(i - 1, e) : std::uint16_t(kNone);
    const bool tableContext = prev == kINTO || prev == kFROM || prev == kJOIN || prev == kUPDATE || prev == kTABLE;
    if (call && k.kw != kNone && !tableContext) {
        const int r = emitFunction(i, e);
        if (r >= 0)
            return r;
    }
    if (k.kw == kNone || k.kw == kDBO || tableContext || (i + 1 < e && tk(i + 1).kind == K::Dot))
        return emitName(i, e);
    put(i);
    return i + 1;
}

} // namespace tov::db::tsql
