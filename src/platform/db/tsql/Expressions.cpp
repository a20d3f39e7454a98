// Expressions written out token by token: literals, operators, words, ORDER BY and TOP.
#include "platform/db/tsql/Translator.h"

#include <algorithm>
#include <cstring>
#include <tuple>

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
    if (directionWritten || ob.collate || ob.position)
        return;
    if (at == ob.termBegin + 1 && tk(ob.termBegin).kind == K::Number)
        return; // a column position
    // Expressions carry no collation of their own on SQLite; sort them as the columns sort.
    out_ += QStringLiteral(" COLLATE TRNOCASE");
}

void Translator::emitRange(int b, int e)
{
    DepthGuard guard(*this, b);
    if (emitCompound(b, e))
        return;
    std::vector<Chain> chains;
    findChains(b, e, chains);
    size_t nextChain = 0;
    OrderBy ob;
    QString limit;       // TOP n of this range's SELECT, written at its end
    QString percentBody; // TOP n PERCENT: the SELECT again, to count its rows
    int topAt = -1;
    // Where the written term of operands joined by * / % began (-1: no such term), so that a
    // division or a product can be wrapped whole on SQLite (see emitDivision, emitProduct) and
    // a remainder's operands be typed on both engines.
    qsizetype termOut = -1;
    int termTok = -1; // the term's first item
    bool afterMulOp = false, afterOperand = false;
    bool callName = false, afterKeyword = false; // what the last item was: a name, a keyword
    bool window = false;                         // the last item was the OVER of a call in the term
    // Where the term of each open CASE began (out_, token): its END makes the whole CASE an
    // operand, so CASE .. END / 3 divides and rounds it as any numerator.
    std::vector<std::pair<qsizetype, int>> caseStarts;
    std::vector<std::pair<qsizetype, int>> caseOwn; // where each open CASE itself began (out_, token)
    std::vector<PendingStep> steps;                 // PostgreSQL: decimal steps being written
    int i = b;
    while (i < e) {
        if (!steps.empty())
            closeSteps(steps, i);
        {
            // A select-list item as it reaches the client; the item itself is written inside.
            const ScaledItem it = scaledAt_[size_t(i)];
            if (it.end > 0 && it.end <= e && i != writingItem_) {
                sp(i);
                const int writing = writingItem_;
                writingItem_ = i;
                QString plain;
                QString x = scaledValue(i, it.end, &plain);
                if (it.store >= 0) {
                    const StoreTarget &to = storeTargets_[size_t(it.store)];
                    if (!to.anchor)
                        x = storedValue(x, i, it.end, to);
                    else if (!storedAsIs(i, it.end))
                        x = u"public.tsql_anchor(" % x % u')' % (to.column.isEmpty() ? QString() : u" AS " % to.column);
                }
                writingItem_ = writing;
                appendView(out_, x);
                // A value an INSERT stores needs no name, nor does a long one get its text again
                // (nested items would double it at each level).
                if (it.unnamed && !pg_ && it.store < 0 && x.size() != plain.size() && plain.size() <= 256 &&
                    !plain.contains(QChar(kMarkOpen)))
                    out_ += QStringLiteral(" AS ") + quoteName(plain);
                i = it.end;
                termOut = -1;
                afterMulOp = afterOperand = callName = afterKeyword = false;
                continue;
            }
        }
        if (ob.active && !ob.closed && i == ob.termBegin && !ob.items.empty()) {
            const int r = emitOrderPosition(ob, i, e);
            if (r > i) {
                i = r;
                termOut = -1;
                afterMulOp = afterOperand = callName = afterKeyword = false;
                continue;
            }
        }
        while (nextChain < chains.size() && chains[nextChain].b < i)
            ++nextChain;
        if (nextChain < chains.size() && chains[nextChain].b == i && chains[nextChain].mode == ChainMode::Decimal) {
            // Written as it stands; each checked step is wrapped once its last operand is.
            const Chain &c = chains[nextChain];
            for (size_t k = 1; k < c.ops.size(); ++k)
                if (!c.checks[k - 1].isEmpty())
                    steps.push_back({c.ops[k].e, out_.size(), c.checks[k - 1]});
            ++nextChain;
        } else if (nextChain < chains.size() && chains[nextChain].b == i) {
            emitChain(chains[nextChain]);
            i = chains[nextChain].e;
            ++nextChain;
            termOut = -1;
            afterMulOp = afterOperand = callName = afterKeyword = false;
            continue;
        }
        if (!aliasAt_.empty())
            closeAlias(i);
        if (skip_[size_t(i)]) {
            skipped(i);
            ++i;
            termOut = -1;
            afterMulOp = afterOperand = callName = afterKeyword = false;
            continue;
        }
        const Tok &k = tk(i);
        if (k.kind == K::Word && k.kw == kCASE) {
            caseStarts.emplace_back(afterMulOp ? termOut : out_.size(), afterMulOp ? termTok : i);
            caseOwn.emplace_back(out_.size(), i);
        }
        const bool closesCase = k.kind == K::Word && k.kw == kEND && !caseStarts.empty();
        const int afterEnd = i + 1; // the range of a CASE this END closes ends here
        {
            // Operands are names (also of functions, whose group follows as the next item),
            // literals, parameters and groups; a group after a keyword (IN, OVER, VALUES..)
            // is none, and any other item ends the term.
            const bool name = k.kind == K::QIdent || (k.kind == K::Word && (k.kw == kNone || !isStructural(k.kw)));
            if (k.kind == K::Op) {
                const TokenText o = text(i);
                int r = -1;
                if (o == u"/" || o == u"%")
                    r = emitDivision(i, e, afterOperand ? termOut : -1, termTok);
                else if (o == u"*" && afterOperand) {
                    if (pg_ && termOut >= 0)
                        if (const int end = operandEnd(i + 1, e); end > 0) {
                            QString formula;
                            QStringList columns;
                            if (typeFormula(termTok, end, formula, columns))
                                if (QString check = decimalStepCheck(formula, columns); !check.isEmpty())
                                    steps.push_back({end, termOut, std::move(check)});
                        }
                    r = emitProduct(i, e, termOut, termTok);
                }
                else if ((o == u"-" || o == u"~") && !afterOperand && !pg_ && !(i > b && isKw(i - 1, e, kEND))) {
                    // A sign: the term (if one starts here) begins with it.
                    const qsizetype at = out_.size();
                    r = o == u"-" ? emitNegation(i, e) : emitComplement(i, e);
                    if (r >= 0 && !afterMulOp) {
                        termOut = at;
                        termTok = i;
                    }
                }
                if (r >= 0) {
                    i = r;
                    afterMulOp = callName = false;
                    afterOperand = true;
                    continue;
                }
                afterMulOp = o == u"*" || o == u"/" || o == u"%";
                if (!afterMulOp)
                    termOut = -1;
                afterOperand = false;
            } else if (k.kind == K::Word && k.kw == kOVER && afterOperand && i + 1 < e && tk(i + 1).kind == K::LParen) {
                // A window function's OVER (..) belongs to its call: the term goes on.
                afterOperand = false;
                window = true;
            } else if (k.kind == K::LParen && afterKeyword) {
                if (window) {
                    afterOperand = true;
                } else {
                    termOut = -1;
                    afterOperand = false;
                }
                afterMulOp = false;
            } else if (name || k.kind == K::String || k.kind == K::NString || k.kind == K::Number || k.kind == K::HexNumber ||
                       k.kind == K::Param || k.kind == K::Placeholder || k.kind == K::Variable || k.kind == K::SysVar ||
                       k.kind == K::LParen) {
                if (!afterMulOp && !(k.kind == K::LParen && callName)) {
                    termOut = out_.size();
                    termTok = i;
                }
                afterMulOp = false;
                afterOperand = true;
            } else {
                termOut = -1;
                afterMulOp = afterOperand = false;
            }
            window = window && k.kind == K::Word && k.kw == kOVER;
            callName = name;
            afterKeyword = k.kind == K::Word && (k.kw == kOVER || k.kw == kIN || k.kw == kEXISTS || k.kw == kVALUES || k.kw == kAS ||
                                                 k.kw == kINTO || k.kw == kWITH || k.kw == kTABLE);
        }
        if (pg_ && k.kind != K::Op && k.kind != K::Number) {
            int r = emitTextEquality(i, b, e);
            if (r < 0)
                r = emitTextIn(i, b, e);
            if (r < 0 && k.kind == K::Word && k.kw == kCASE)
                r = emitSimpleCase(i, e);
            if (r >= 0) {
                i = r;
                continue;
            }
        }
        if (pg_ && (k.kind == K::Word || k.kind == K::QIdent || k.kind == K::Variable)) {
            const int r = emitIntOperand(i, b, e);
            if (r >= 0) {
                i = r;
                continue;
            }
        }
        switch (k.kind) {
        case K::Word: i = emitWord(i, b, e, ob, limit, percentBody, topAt); break;
        case K::QIdent: i = emitName(i, e); break;
        case K::String:
        case K::NString: emitString(i, b, e); ++i; break;
        case K::Number:
            if (pg_ && isComparedWithColumn(i, b, e)) {
                // A column compared with a whole number: quoted, PostgreSQL reads the literal
                // as the column's type, so a text column meets 101 as SQL Server's does
                // (PostgreSQL has no citext = integer) and an integer column keeps its index.
                sp(i);
                out_ += QStringLiteral("'%1'").arg(text(i));
            } else {
                put(i);
                if (isWideWholeOperand(i, b, e))
                    out_ += pg_ ? QLatin1StringView("::numeric") : QLatin1StringView(".0");
            }
            ++i;
            break;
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
        case K::Placeholder: {
            sp(i);
            // A whole number beyond int is a bigint parameter, which PostgreSQL would take as
            // the int it infers next to an int.
            const bool wide = pg_ && isWideParameter(i);
            if (wide)
                out_ += QLatin1StringView("CAST(");
            out_ += QChar(kMarkOpen);
            appendNumber(out_, i);
            out_ += QChar(kMarkClose);
            if (wide)
                out_ += QLatin1StringView(" AS bigint)");
            hasPlaceholders_ = true;
            ++i;
            break;
        }
        case K::Variable: {
            if (const TableVariable *tv = tableVariable(i)) {
                // T-SQL takes a table variable only as a table: not as a value, an argument
                // or a column's qualifier (@t.A).
                if (!tablePosition(i) || (i + 1 < int(t_.size()) && tk(i + 1).kind == K::Dot))
                    fail(i, QStringLiteral("tablo değişkeni %1 tablo yerine değer olarak").arg(text(i).toString()));
                sp(i);
                out_ += quoteName(tv->table);
                ++i;
                break;
            }
            const QString name = lowerName(text(i));
            const auto var = vars_.find(name);
            if (var == vars_.end())
                fail(i, QStringLiteral("T-SQL değişkeni %1 tanımlanmamış (DECLARE)").arg(text(i).toString()));
            sp(i);
            // The connection binds the variable's value here. PostgreSQL must be told its type;
            // a smallmoney (in range since its assignment) is the domain, whose operators check
            // the range of what is computed from it.
            QString mark = QChar(kMarkOpen) + u'v' + QString::number(i) + QChar(kMarkClose);
            if (pg_)
                out_ += QStringLiteral("CAST(%1 AS %2)")
                            .arg(mark, var->second.kw == kSMALLMONEY ? QStringLiteral("public.tov_smallmoney") : castType(var->second));
            else
                out_ += mark;
            hasPlaceholders_ = true;
            ++i;
            break;
        }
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
            if (!pg_ && (isKw(i + 1, close, kVALUES) || isKw(i + 1, close, kSELECT))) {
                const int r = emitValuesTable(i, e);
                if (r >= 0) {
                    i = r;
                    break;
                }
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
                ob.position = false;
                ob.termBegin = i + 1;
            }
            put(i);
            ++i;
            break;
        case K::Dot:
        case K::Semi: put(i); ++i; break;
        }
        if (closesCase) {
            std::tie(termOut, termTok) = caseStarts.back();
            caseStarts.pop_back();
            if (pg_) {
                qsizetype at = caseOwn.back().first;
                while (at < out_.size() && out_[at] == u' ')
                    ++at;
                if (const QString sample = keptTypeSample(caseOwn.back().second, afterEnd); !sample.isEmpty()) {
                    out_.insert(at, QLatin1StringView("public.tsql_keeptype("));
                    out_ += u", " % sample % u')';
                }
            }
            caseOwn.pop_back();
            afterOperand = true;
            afterMulOp = callName = afterKeyword = false;
        }
    }
    if (!steps.empty())
        closeSteps(steps, i);
    if (!aliasAt_.empty())
        closeAlias(e);
    closeOrderTerm(ob, e);
    if (topAt >= 0) {
        if (!percentBody.isEmpty())
            out_ += QStringLiteral(" LIMIT (SELECT (COUNT(*) * %1 + 99) / 100 FROM (SELECT %2) AS tov_pct)").arg(limit, percentBody);
        else if (!limit.isEmpty())
            out_ += QStringLiteral(" LIMIT ") + limit;
    }
}

void Translator::closeSteps(std::vector<PendingStep> &steps, int i)
{
    for (;;) {
        auto inner = steps.end();
        for (auto it = steps.begin(); it != steps.end(); ++it)
            if (it->end == i && (inner == steps.end() || it->start > inner->start))
                inner = it;
        if (inner == steps.end())
            break;
        qsizetype start = inner->start;
        while (start < out_.size() && out_[start] == u' ')
            ++start;
        if (start < out_.size()) {
            const QString x = out_.mid(start);
            out_.truncate(start);
            out_ += u"public.tsql_decstep(" % x % inner->check % u')';
        }
        steps.erase(inner);
    }
    // A rewrite that wrote past a step's end (or out_ shorter than its start) leaves it as it was.
    steps.erase(std::remove_if(steps.begin(), steps.end(), [&](const PendingStep &p) { return p.end < i || p.start > out_.size(); }),
                steps.end());
}

void Translator::emitString(int i, int b, int e)
{
    sp(i);
    const QStringView lit = tk(i).kind == K::NString ? text(i).mid(1) : text(i);
    const bool comparedBefore = i > b && isComparison(i - 1, e);
    const bool comparedAfter = i + 1 < e && isComparison(i + 1, e);
    auto isString = [&](int j) { return j >= b && j < e && (tk(j).kind == K::String || tk(j).kind == K::NString); };
    // A text holding a number compared with a number: SQL Server compares them as numbers
    // ('10' > 9), where SQLite would put every text above every number.
    if (((comparedBefore && i - 2 >= b && tk(i - 2).kind == K::Number) || (comparedAfter && i + 2 < e && tk(i + 2).kind == K::Number)) &&
        isNumberText(lit)) {
        out_ += lit.mid(1, lit.size() - 2).trimmed();
        return;
    }
    if (pg_) {
        if (std::find(trimLiterals_.begin(), trimLiterals_.end(), i) != trimLiterals_.end()) {
            out_ += trimmedLiteral(i);
            return;
        }
        if (i > b && isKw(i - 1, e, kLIKE)) {
            if (lit.contains(u'[')) {
                emitLikeRegex(i, e, lit);
                return;
            }
            out_ += lit;
            if (lit.contains(u'\\') && !isKw(i + 1, e, kESCAPE))
                out_ += QStringLiteral(" ESCAPE ''"); // T-SQL has no escape character by default
            return;
        }
        // Two literals compare case-insensitively, as the columns do.
        if ((comparedBefore && isString(i - 2)) || (comparedAfter && isString(i + 2))) {
            // The shorter is padded with blanks, so trailing blanks never count.
            out_ += QStringLiteral("CAST(%1 AS citext)").arg(trimmedLiteral(i));
        } else
            out_ += lit;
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
        if ((between || compared) && whole && !isKw(i + 1, e, kCOLLATE)) {
            // 'yyyymmdd' is written with dashes: a date-time column's numeric affinity would
            // otherwise turn the literal into the number 20240305.
            if (lit.size() >= 10 && lit[5] != u'-')
                out_ += QStringLiteral("'%1-%2-%3").arg(lit.mid(1, 4), lit.mid(5, 2), lit.mid(7));
            else
                out_ += lit;
            out_ += QStringLiteral(" COLLATE TSQLDATE");
        } else {
            out_ += lit;
        }
        return;
    }
    out_ += lit;
    // SQLite compares an expression with a literal in binary; a literal that holds letters
    // takes the Turkish case-insensitive collation, as the text columns have it.
    // So does one that ends in a blank: the collation does not count trailing blanks.
    bool letters = lit.size() > 2 && lit[lit.size() - 2] == u' ';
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

// SQL Server pads the shorter text with blanks before comparing, so 'abc' = 'abc  '; citext
// counts them. public.tsql_eq (see the PostgreSQL support functions) compares texts without
// their trailing blanks and keeps a column's index usable: the values equal to 'abc' but for
// their blanks lie between 'abc' and 'abc!', a range the index reads before the exact test.
// For a column of another type it is that type's '=', the literal read as that type, as
// SQL Server converts it.
int Translator::emitTextEquality(int i, int b, int e)
{
    auto isLiteral = [&](int j) { return j >= b && j < e && (tk(j).kind == K::String || tk(j).kind == K::NString); };
    auto equality = [&](int j) { return j < e && !skip_[size_t(j)] && (isOp(j, e, "=") || isOp(j, e, "<>") || isOp(j, e, "!=")); };
    // A column (name chain), a variable or a literal starting at j: the token after it, else -1.
    auto operandEnd = [&](int j) {
        if (j >= e || skip_[size_t(j)])
            return -1;
        const Tok &t = tk(j);
        if (t.kind == K::Variable || t.kind == K::Placeholder || isLiteral(j))
            return j + 1;
        if (t.kind != K::QIdent && !(t.kind == K::Word && (t.kw == kNone || !isStructural(t.kw))))
            return -1;
        const int c = chainEnd(j, e);
        return c < e && (tk(c).kind == K::LParen || tk(c).kind == K::Dot) ? -1 : c;
    };
    // A literal, or a variable declared as text.
    auto isText = [&](int j) {
        if (isLiteral(j))
            return true;
        if (tk(j).kind != K::Variable)
            return false;
        const auto var = vars_.find(lowerName(text(j)));
        return var != vars_.end() && typeOfTypeKw(var->second.kw) == Type::Text;
    };
    // Nothing on that side binds tighter than the comparison.
    auto loose = [&](int j) {
        if (j < b || j >= e)
            return true;
        const Tok &t = tk(j);
        return t.kind != K::Op && t.kind != K::Dot && t.kind != K::LParen && !(t.kind == K::Word && t.kw == kCOLLATE);
    };
    if (!loose(i - 1))
        return -1;
    const int leftEnd = operandEnd(i);
    if (leftEnd < 0 || !equality(leftEnd))
        return -1;
    const int op = leftEnd, right = op + 1, end = operandEnd(right);
    if (end < 0)
        return -1; // nothing (or not an operand) after the comparison
    // Two literals are the literals' own affair; one side must be a text, or a '?' meets a
    // column (PostgreSQL gives the '?' the column's type, which picks the function's form).
    // (A bigint parameter is a number: its own '=' with the column's.)
    auto isColumn = [&](int j) { return tk(j).kind == K::QIdent || tk(j).kind == K::Word; };
    auto isParameter = [&](int j) { return tk(j).kind == K::Placeholder && !isWideParameter(j); };
    const bool parameter = (isParameter(i) && isColumn(right)) || (isParameter(right) && isColumn(i));
    if (!loose(end) || (isLiteral(i) && isLiteral(right)) || !(isText(i) || isText(right) || parameter))
        return -1;
    sp(i);
    if (!isOp(op, e, "="))
        out_ += QStringLiteral("NOT ");
    auto operand = [&](int j, int stop) {
        if (!isLiteral(j))
            return sub(j, stop);
        return (tk(j).kind == K::NString ? text(j).mid(1) : text(j)).toString();
    };
    out_ += QStringLiteral("public.tsql_eq(") + operand(i, leftEnd) + QStringLiteral(", ") + operand(right, end) + u')';
    return end;
}

QString Translator::trimmedLiteral(int i) const
{
    const QStringView lit = tk(i).kind == K::NString ? text(i).mid(1) : text(i);
    qsizetype n = lit.size() - 1;
    while (n > 1 && lit[n - 1] == u' ')
        --n;
    return lit.left(n).toString() + u'\'';
}

// The list's values each compared as '=' compares them, so a column's index still serves
// every value of the list.
int Translator::emitTextIn(int i, int b, int e)
{
    const Tok &t = tk(i);
    if (t.kind != K::QIdent && !(t.kind == K::Word && (t.kw == kNone || !isStructural(t.kw))))
        return -1;
    if (i > b && (tk(i - 1).kind == K::Op || tk(i - 1).kind == K::Dot || isKw(i - 1, e, kCOLLATE)))
        return -1;
    const int c = chainEnd(i, e);
    if (c >= e || tk(c).kind == K::LParen || tk(c).kind == K::Dot)
        return -1;
    const bool negated = isKw(c, e, kNOT);
    const int in = negated ? c + 1 : c;
    if (!isKw(in, e, kIN) || in + 1 >= e || tk(in + 1).kind != K::LParen)
        return -1;
    const int g = in + 1;
    const auto list = args(g);
    if (list.empty())
        return -1;
    for (const auto &[ab, ae] : list)
        if (ae != ab + 1 || (tk(ab).kind != K::String && tk(ab).kind != K::NString) || skip_[size_t(ab)])
            return -1;
    const QString column = sub(i, c);
    sp(i);
    if (negated)
        out_ += QStringLiteral("NOT ");
    out_ += u'(';
    for (size_t n = 0; n < list.size(); ++n) {
        if (n)
            out_ += QStringLiteral(" OR ");
        const QStringView lit = tk(list[n].first).kind == K::NString ? text(list[n].first).mid(1) : text(list[n].first);
        out_ += QStringLiteral("public.tsql_eq(") + column + QStringLiteral(", ") + lit.toString() + u')';
    }
    out_ += u')';
    return match_[size_t(g)] + 1;
}

// The value is compared without its trailing blanks (public.tsql_rtrim, the value itself for a
// type other than text) and so are the literals, so it stays one expression read once.
int Translator::emitSimpleCase(int i, int e)
{
    if (i + 1 >= e || isKw(i + 1, e, kWHEN) || tk(i + 1).kind == K::Placeholder)
        return -1;
    const int end = caseEnd(i, e);
    int firstWhen = -1;
    std::vector<int> literals;
    for (int j = i + 1; j < end; j = isKw(j, e, kCASE) ? caseEnd(j, e) + 1 : after(j)) {
        if (!isKw(j, e, kWHEN))
            continue;
        if (firstWhen < 0)
            firstWhen = j;
        if (j + 2 < end && (tk(j + 1).kind == K::String || tk(j + 1).kind == K::NString) && isKw(j + 2, e, kTHEN))
            literals.push_back(j + 1);
    }
    if (firstWhen < 0 || literals.empty())
        return -1;
    const QString value = sub(i + 1, firstWhen);
    sp(i);
    out_ += QStringLiteral("CASE public.tsql_rtrim(") + value + u')';
    trimLiterals_.insert(trimLiterals_.end(), literals.begin(), literals.end());
    return firstWhen;
}

bool Translator::isDateLiteral(QStringView lit)
{
    QStringView v = lit.mid(1, lit.size() - 2);
    auto digits = [&](int from, int n) {
        if (from + n > v.size())
            return false;
        for (int k = from; k < from + n; ++k)
            if (!v[k].isDigit() || v[k].unicode() > 0x7F)
                return false;
        return true;
    };
    // 'yyyymmdd', the form SQL Server reads the same under every language setting.
    QString dashed;
    if (digits(0, 8) && (v.size() == 8 || v[8] == u' ' || v[8] == u'T')) {
        const int month = v.mid(4, 2).toInt(), day = v.mid(6, 2).toInt();
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return false;
        dashed = v.left(4).toString() + u'-' + v.mid(4, 2).toString() + u'-' + v.mid(6).toString();
        v = dashed;
    }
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

NumberType::Kind Translator::staticKind(int b, int e)
{
    QString formula;
    QStringList columns;
    // Columns count as unknown here: their names and tables are not needed.
    const bool wanted = formulaColumnsWanted_;
    formulaColumnsWanted_ = false;
    const bool known = b >= 0 && b < e && typeFormula(b, e, formula, columns);
    formulaColumnsWanted_ = wanted;
    if (!known)
        return NumberType::Unknown;
    return formulaTypeOf(formula, FormulaColumns::Unknown).kind;
}

void Translator::emitOp(int i)
{
    const TokenText o = text(i);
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

int Translator::operandEnd(int j, int e)
{
    while (j < e && tk(j).kind == K::Op && (text(j) == u"-" || text(j) == u"+"))
        ++j;
    if (j >= e)
        return -1;
    if (isKw(j, e, kCASE)) {
        const int end = caseEnd(j, e) + 1;
        return end > e ? -1 : end;
    }
    if (tk(j).kind == K::Word || tk(j).kind == K::QIdent) {
        int end = chainEnd(j, e);
        if (end < e && tk(end).kind == K::LParen) {
            end = match_[size_t(end)] + 1;
            // A window function's OVER (..) belongs to its call.
            if (isKw(end, e, kOVER) && end + 1 < e && tk(end + 1).kind == K::LParen)
                end = match_[size_t(end + 1)] + 1;
        }
        return end;
    }
    return after(j);
}

int Translator::emitProduct(int i, int e, qsizetype termOut, int termTok)
{
    const int end = operandEnd(i + 1, e);
    if (end < 0 || termOut < 0)
        return -1;
    // Two amounts multiplied (money times money, decimals past 38 digits) may carry more decimals
    // than the product's type keeps: rounded where it stands, which checks a whole number's range
    // too. A literal factor keeps the scale exact.
    auto literal = [&](int b, int e) {
        while (b < e && tk(b).kind == K::Op && (text(b) == u"-" || text(b) == u"+"))
            ++b;
        return e == b + 1 && tk(b).kind == K::Number;
    };
    const bool amounts = !literal(termTok, i) && !literal(i + 1, end);
    if (pg_) {
        // PostgreSQL's numeric products carry their exact scale, and its money operators round
        // a money column's: only a product the text types alone (casts to money) is rounded.
        if (!amounts || staticKind(termTok, end) != NumberType::Money)
            return -1;
        emitStep(i, end, termOut, termTok, true);
        return end;
    }
    const QString check = wholeCheckArgs(termTok, end);
    if (check.isEmpty() && !amounts)
        return -1;
    convertLeftOperand(i, end, termOut, termTok);
    qsizetype start = termOut;
    while (start < out_.size() && out_[start] == u' ')
        ++start;
    if (emitStep(i, end, start, termTok, amounts)) {
        passStepOperands(start, termTok, i, end);
        return end;
    }
    if (check.isEmpty())
        return end;
    const QString product = out_.mid(start);
    out_.truncate(start);
    out_ += u"TSQL_INT(" % product % check % u')';
    return end;
}

bool Translator::emitStep(int i, int end, qsizetype termOut, int termTok, bool round)
{
    put(i);
    sp(i + 1);
    out_ += smallMoneyOperand(sub(i + 1, end), i + 1, end, termTok, end);
    return round && roundStep(termOut, termTok, end);
}

void Translator::passStepOperands(qsizetype start, int termTok, int op, int end)
{
    if (pg_)
        return;
    const bool left = isColumnRange(termTok, op), right = isColumnRange(op + 1, end);
    const auto step = roundedSteps_.find(rangeKey(termTok, end));
    if ((!left && !right) || smallMoneyLiteral(termTok, op) || smallMoneyLiteral(op + 1, end) || step == roundedSteps_.end())
        return;
    while (start < out_.size() && out_[start] == u' ')
        ++start;
    static constexpr QLatin1StringView scaled("TSQL_SCALED(");
    const QString &x = step->second;
    const QStringView written = QStringView(out_).mid(start);
    if (!written.startsWith(scaled) || !written.mid(scaled.size()).startsWith(x))
        return;
    QString formula;
    QStringList columns;
    if (!typeFormula(termTok, end, formula, columns) || !maySmallMoney(formula, columns))
        return;
    const QString a = left ? sub(termTok, op) : QStringLiteral("NULL"), b = right ? sub(op + 1, end) : QStringLiteral("NULL");
    if (left && a == b)
        return; // one column with itself: one type
    const QString args = written.mid(scaled.size() + x.size()).toString();
    out_.truncate(start);
    out_ += u"TSQL_SCALEDSTEP(" % x % u", " % a % u", " % b % args;
}

void Translator::convertLeftOperand(int i, int end, qsizetype termOut, int termTok)
{
    if (pg_ || termOut < 0 || termTok < 0)
        return;
    qsizetype start = termOut;
    while (start < out_.size() && out_[start] == u' ')
        ++start;
    const QString left = out_.mid(start);
    const QString converted = smallMoneyOperand(left, termTok, i, termTok, end);
    if (converted.size() == left.size())
        return;
    out_.truncate(start);
    out_ += converted;
}

bool Translator::isWideWholeOperand(int i, int b, int e) const
{
    // T-SQL reads a whole literal past int as a decimal of its digits (2147483649 / 2 is
    // 1073741824.5, -2147483648 / -1 is 2147483648); the engines read a 64-bit integer, which
    // divides as one and, on SQLite, overflows past 64 bits. In arithmetic they are given a
    // decimal; elsewhere (a CAST's argument, a comparison) the integer keeps its exact value
    // and an index's type.
    QStringView n = text(i);
    if (holdsAny(n, u".eE"))
        return false;
    while (n.size() > 1 && n.front() == u'0')
        n = n.mid(1);
    if (n.size() < 10 || (n.size() == 10 && n.compare(u"2147483647") <= 0))
        return false;
    auto arithmetic = [&](int at) {
        if (at < b || at >= e || tk(at).kind != K::Op)
            return false;
        const TokenText o = text(at);
        return o == u"+" || o == u"-" || o == u"*" || o == u"/" || o == u"%";
    };
    if (arithmetic(i + 1))
        return true;
    for (int j = i - 1; arithmetic(j); --j) {
        const TokenText o = text(j);
        if (o != u"+" && o != u"-")
            return true;
        // A sign after an operand is a binary + or -, else it is the literal's own sign.
        if (j > b) {
            const K before = tk(j - 1).kind;
            if (before == K::Number || before == K::QIdent || before == K::RParen || before == K::Variable ||
                before == K::Param || before == K::Placeholder || (before == K::Word && (tk(j - 1).kw == kNone || tk(j - 1).kw == kEND)))
                return true;
        }
    }
    return false;
}

int Translator::emitNegation(int i, int e)
{
    const int end = operandEnd(i + 1, e);
    // A literal's negative is one, and fits.
    if (end < 0 || (end == i + 2 && tk(i + 1).kind == K::Number))
        return -1;
    const QString check = wholeCheckArgs(i, end);
    if (check.isEmpty())
        return -1;
    sp(i);
    // A blank after the sign: "--" would start a comment.
    out_ += u"TSQL_INT(- " % sub(i + 1, end) % check % u')';
    return end;
}

int Translator::emitComplement(int i, int e)
{
    const int end = operandEnd(i + 1, e);
    if (end < 0)
        return -1;
    QString formula;
    QStringList columns;
    if (!typeFormula(i + 1, end, formula, columns))
        return -1;
    sp(i);
    out_ += u"TSQL_COMPLEMENT(" % sub(i + 1, end) % formulaArgs(formula, columns) % u')';
    return end;
}

int Translator::emitIntOperand(int i, int b, int e)
{
    auto arithmetic = [&](int at) {
        if (at < b || at >= e || tk(at).kind != K::Op)
            return false;
        const TokenText o = text(at);
        return o == u"+" || o == u"-" || o == u"*" || o == u"/" || o == u"%";
    };
    // [ob, oe) may be a smallint: a plain name chain (no keyword standing for a value, as NULL
    // does), or a CAST, CONVERT or variable the text makes a smallint or tinyint.
    auto maySmall = [&](int ob, int oe) {
        if (ob < b || ob >= oe || oe > e)
            return false;
        if (isColumnRange(ob, oe)) {
            for (int j = ob; j < oe; j += 2)
                if (tk(j).kind != K::QIdent && !(tk(j).kind == K::Word && tk(j).kw == kNone))
                    return false;
            return true;
        }
        const std::uint16_t f = tk(ob).kw;
        const bool cast = tk(ob).kind == K::Word && (f == kCAST || f == kCONVERT || f == kTRY_CAST || f == kTRY_CONVERT) &&
                          ob + 1 < oe && tk(ob + 1).kind == K::LParen && match_[size_t(ob + 1)] == oe - 1;
        if (!cast && !(tk(ob).kind == K::Variable && oe == ob + 1))
            return false;
        QString formula;
        QStringList columns;
        return typeFormula(ob, oe, formula, columns) && (formula == u"i5" || formula == u"i3" || formula == u"i1");
    };
    int end = i + 1;
    if (tk(i).kind != K::Variable) {
        end = chainEnd(i, e);
        if (end < e && tk(end).kind == K::LParen)
            end = match_[size_t(end)] + 1;
    }
    if ((!arithmetic(i - 1) && !arithmetic(end)) || !maySmall(i, end))
        return -1;
    // The operand across an operator: after it, or before it (a name chain or a call ending there).
    auto smallAfter = [&](int op) {
        if (!arithmetic(op))
            return false;
        const int ob = op + 1;
        if (ob >= e)
            return false;
        int oe = ob + 1;
        if (tk(ob).kind != K::Variable) {
            oe = chainEnd(ob, e);
            if (oe < e && tk(oe).kind == K::LParen)
                oe = match_[size_t(oe)] + 1;
        }
        return maySmall(ob, oe);
    };
    auto smallBefore = [&](int op) {
        if (!arithmetic(op) || op - 1 < b)
            return false;
        // A sign is no operator between two operands.
        const int oe = op;
        int ob = oe - 1;
        if (tk(ob).kind == K::RParen) {
            for (int g = ob - 1; g >= b; --g)
                if (tk(g).kind == K::LParen && match_[size_t(g)] == ob) {
                    ob = g - 1;
                    break;
                }
            if (ob < b || tk(ob).kind == K::RParen)
                return false;
        } else {
            while (ob - 2 >= b && tk(ob - 1).kind == K::Dot)
                ob -= 2;
        }
        return maySmall(ob, oe);
    };
    if (!smallAfter(end) && !smallBefore(i - 1))
        return -1;
    const QString x = sub(i, end);
    sp(i);
    out_ += QStringLiteral("public.tsql_int(%1)").arg(x);
    return end;
}

int Translator::emitDivision(int i, int e, qsizetype termOut, int termTok)
{
    const int end = operandEnd(i + 1, e);
    if (end < 0)
        return -1;
    int j = i + 1; // the divisor's first item after its signs
    while (j < end && tk(j).kind == K::Op && (text(j) == u"-" || text(j) == u"+"))
        ++j;
    if (text(i) == u"%" && termOut >= 0) {
        // SQL Server refuses a float in '%' (float and int are incompatible there).
        const NumberType::Kind left = staticKind(termTok, i), right = staticKind(i + 1, end);
        if (left == NumberType::Float || right == NumberType::Float)
            fail(i, QStringLiteral("float ile kalan işleci '%'"));
        // PostgreSQL refuses a float column in its support functions' '%'.
        if (pg_)
            return -1;
        // SQLite's '%' makes integers of both sides: unless both are surely whole numbers, the
        // remainder is TSQL_MOD's, which keeps a decimal's fraction and raises on a zero divisor,
        // and, told the type formula, refuses a float column as SQL Server does.
        if (left != NumberType::Integer || right != NumberType::Integer) {
            QString formula;
            QStringList columns;
            QString typed;
            if (typeFormula(termTok, end, formula, columns) && !columns.isEmpty())
                typed = formulaArgs(formula, columns);
            qsizetype start = termOut;
            while (start < out_.size() && out_[start] == u' ')
                ++start;
            const QString numerator = out_.mid(start);
            out_.truncate(start);
            out_ += u"TSQL_MOD(" % numerator % u", " % sub(i + 1, end) % typed % u')';
            return end;
        }
    }
    const bool remainder = text(i) == u"%";
    if (pg_ && remainder)
        return -1;
    convertLeftOperand(i, end, termOut, termTok);
    // The quotient is rounded to its type's scale where it stands (see roundStep); a numerator
    // whose start is not known (a window function before the '/') leaves it to the whole value. A
    // remainder keeps the scale of its operands.
    const bool roundable = termOut >= 0 && termTok >= 0 && !remainder;
    // The only whole quotient past its type is the smallest int (or bigint) by -1, which SQL
    // Server's int / int refuses and SQLite gives. A quotient rounded where it stands is
    // checked there (TSQL_SCALED); one that is not (typed by the text alone, or holding a
    // parameter) and may be a whole number is checked as TSQL_INT checks. A whole number
    // literal above the smallest int divides by -1 within int.
    QString check = !pg_ && roundable ? wholeCheckArgs(termTok, end) : QString();
    if (qint64 v = 0; !check.isEmpty() && isIntegerLiteral(termTok, i, &v) && v > INT32_MIN)
        check.clear();
    auto stepDone = [&](qsizetype start) {
        if (roundStep(start, termTok, end)) {
            passStepOperands(start, termTok, i, end);
            return end;
        }
        if (check.isEmpty())
            return end;
        while (start < out_.size() && out_[start] == u' ')
            ++start;
        const QString q = out_.mid(start);
        out_.truncate(start);
        out_ += u"TSQL_INT(" % q % check % u')';
        return end;
    };
    auto plainQuotient = [&] {
        if (!roundable) {
            unroundedQuotients_ += pg_;
            return -1;
        }
        emitStep(i, end, termOut, termTok, false);
        return stepDone(termOut);
    };
    if (pg_)
        return plainQuotient();
    // A number other than zero never divides by zero, nor does NULLIF(x, 0), which gives NULL;
    // only -1 may take a whole number past its type.
    if (end == j + 1 && tk(j).kind == K::Number) {
        int minus = 0;
        for (int k = i + 1; k < j; ++k)
            minus += text(k) == u"-";
        if (minus % 2 == 0 || text(j) != u"1")
            check.clear();
        for (const QChar c : text(j))
            if (c.isDigit() && c != u'0')
                return plainQuotient();
    }
    if (isKw(j, e, kNULLIF) && j + 1 < e && tk(j + 1).kind == K::LParen && end == match_[size_t(j + 1)] + 1) {
        const auto list = args(j + 1);
        qint64 v = 1;
        if (list.size() == 2 && isIntegerLiteral(list[1].first, list[1].second, &v) && v == 0)
            return plainQuotient();
    }
    const QString op = text(i).toString();
    const QString d = sub(i + 1, end);
    // A parameter or variable may be bound once only; a long divisor is not written twice.
    const bool once = d.contains(QChar(kMarkOpen)) || d.size() > 2000;
    if (termOut >= 0 && !once) {
        // The quotient is checked only where it is NULL, which costs nothing on the rows that
        // divide: COALESCE(n / d, CASE WHEN d = 0 AND n IS NOT NULL THEN TSQL_DIVZERO() END).
        // SQL Server gives NULL / 0 as NULL too.
        qsizetype start = termOut;
        while (start < out_.size() && out_[start] == u' ')
            ++start;
        const QString numerator = out_.mid(start);
        out_.truncate(start);
        const bool plainNumerator = !numerator.contains(QChar(kMarkOpen)) && !numerator.contains(QStringLiteral("TSQL_DIVZERO")) &&
                                    numerator.size() <= 2000;
        const QString nonNull = plainNumerator ? u" AND " % numerator % u" IS NOT NULL" : QString();
        out_ += u"COALESCE(" % numerator % u' ' % op % u' ' % d % u", CASE WHEN " % d % u" = 0" % nonNull % u" THEN TSQL_DIVZERO() END)";
        return roundable ? stepDone(start) : end;
    }
    const qsizetype start = termOut;
    put(i);
    sp(i + 1);
    out_ += u"TSQL_DIVISOR(" % d % u')';
    return roundable ? stepDone(start) : end;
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
                    markSelectAliases(j, e, nullptr, i); // the body counted for PERCENT reads them too
                    percentBody = sub(j, orderAt);
                    if (percentBody.isEmpty())
                        fail(j, QStringLiteral("TOP .. PERCENT"));
                }
            }
            if (isKw(j, e, kWITH) && isKw(j + 1, e, kTIES))
                fail(j, QStringLiteral("TOP .. WITH TIES"));
            // A '?' in the LIMIT would bind after those of the WHERE: the count goes ahead in a
            // WITH of the statement, which its subqueries see too. Where a '?' written before
            // this TOP would then come after it, the statement's check of the order refuses it.
            if (topSelect_ >= 0 && percentBody.isEmpty() && limit.contains(QChar(kMarkOpen))) {
                const QString count = limit;
                limit = QStringLiteral("(SELECT n FROM %1)").arg(topCountName(int(topCounts_.size())));
                topCounts_ << count;
            }
            forceSpace_ = true;
        }
        markSelectAliases(j, e, ob.itemsRead ? nullptr : &ob.items, i);
        ob.itemsRead = true;
        return j;
    }
    case kTOP: fail(i, QStringLiteral("TOP"));
    case kORDER:
        if (isKw(i + 1, e, kBY)) {
            closeOrderTerm(ob, i);
            put(i);
            put(i + 1);
            ob.restart();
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
        ob.restart();
        put(i);
        return i + 1;
    case kOFFSET:
        closeOrderTerm(ob, i);
        ob.restart();
        if (!pg_)
            return emitOffset(i, e);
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
        if (isRecursiveWith(i, e)) {
            // T-SQL tells a recursive common table expression by its body alone.
            if (pg_)
                markRecursiveWith(i, e);
            sp(i);
            out_ += QStringLiteral("WITH RECURSIVE");
            return i + 1;
        }
        break;
    case kCROSS:
    case kOUTER:
        if (isKw(i + 1, e, kAPPLY))
            return emitApply(i, e);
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
    case kROWS:
        // A window's frame (ROWS BETWEEN ..) follows the ORDER BY term it ends.
        closeOrderTerm(ob, i);
        ob.restart();
        break;
    default: break;
    }
    if (k.kw == kNone && ob.active && i > ob.termBegin && text(i).compare(u"RANGE", Qt::CaseInsensitive) == 0) {
        closeOrderTerm(ob, i);
        ob.restart();
        put(i);
        return i + 1;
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

// SELECT name = expression: the other spelling of "expression AS name".
int Translator::selectListEnd(int b, int e)
{
    int end = b;
    while (end < e) {
        const std::uint16_t k = kw(end, e);
        if (k == kFROM || k == kINTO || k == kWHERE || k == kGROUP || k == kHAVING || k == kORDER || k == kUNION ||
            k == kEXCEPT || k == kINTERSECT || k == kOPTION || k == kFOR || (k != kNone && isStatementStart(k) && k != kEND && k != kSELECT))
            break;
        if (isKw(end, e, kCASE))
            end = caseEnd(end, e);
        if (end < e)
            end = after(end);
    }
    return end;
}

// An ORDER BY term written as a computed select item is sorted by that item's position: the
// item reaches the engine rewritten (its scale, its whole-number check), so a compound SELECT
// would find no result column like the term, and the sort follows the value the client reads.
int Translator::emitOrderPosition(OrderBy &ob, int i, int e)
{
    int end = i;
    while (end < e && tk(end).kind != K::Comma) {
        const std::uint16_t k = kw(end, e);
        if (k == kASC || k == kDESC || k == kCOLLATE || k == kOFFSET || k == kUNION || k == kEXCEPT || k == kINTERSECT ||
            k == kFOR || k == kOPTION || (k != kNone && isStatementStart(k) && k != kEND))
            break;
        end = after(end);
    }
    for (size_t n = 0; n < ob.items.size(); ++n) {
        const auto [xb, xe] = ob.items[n];
        if (xb < 0 || xe - xb != end - i)
            continue;
        bool same = true;
        for (int q = 0; q < end - i && same; ++q) {
            const Tok &a = tk(xb + q), &o = tk(i + q);
            same = a.kind == o.kind &&
                   text(xb + q).compare(text(i + q), a.kind == K::String || a.kind == K::NString ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
        }
        if (!same)
            continue;
        sp(i);
        out_ += QString::number(n + 1);
        ob.position = true;
        return end;
    }
    return i;
}

void Translator::markSelectAliases(int b, int e, std::vector<std::pair<int, int>> *computedItems, int select)
{
    const int end = selectListEnd(b, e);
    // The columns an INSERT stores the items into, unless a '*' stands for some of them.
    const StoreSelect *store = nullptr;
    if (const auto found = select >= 0 ? storeSelects_.find(select) : storeSelects_.end(); found != storeSelects_.end()) {
        store = &found->second;
        for (int q = b; q < end && store; q = after(q))
            if (isOp(q, end, "*") && (q == b || tk(q - 1).kind == K::Comma || tk(q - 1).kind == K::Dot))
                store = nullptr;
    }
    const auto recursive = store || select < 0 ? recursiveSelects_.end() : recursiveSelects_.find(select);
    RecursiveCte *cte = recursive != recursiveSelects_.end() ? &recursiveCtes_[size_t(recursive->second.cte)] : nullptr;
    int position = 0;
    const bool into = select >= 0 && select == intoSelect_ && intoItems_.empty();
    int item = b;
    for (int q = b; q <= end; q = q < end ? after(q) : q + 1) {
        if (q < end && tk(q).kind != K::Comma)
            continue;
        const bool named = item + 2 < q && (tk(item).kind == K::QIdent || (tk(item).kind == K::Word && !isStructural(tk(item).kw))) &&
                           isOp(item + 1, q, "=");
        if (named) {
            skip_[size_t(item)] = skip_[size_t(item + 1)] = true;
            aliasAt_.emplace(q, nameText(item)); // kept: a text may be written twice (TOP .. PERCENT)
        }
        // A computed value reaches the client (or the table of INSERT .. SELECT and SELECT ..
        // INTO) with its type's scale.
        if (q > item) {
            int name = -1;
            const auto [xb, xe] = itemExpression(item, q, name);
            const bool computed = xe - xb >= 2 && computes(xb, xe);
            if (into)
                intoItems_.push_back(isOp(xe - 1, xe, "*") ? std::pair{-1, -1} : std::pair{xb, xe});
            int target = -1;
            if (store && (store->columns.isEmpty() || position < store->columns.size()) && !storedAsIs(xb, xe)) {
                storeTargets_.push_back(storeTargetOf(*store, position));
                target = int(storeTargets_.size()) - 1;
            } else if (cte && !isOp(xe - 1, xe, "*")) {
                const QString &ref = recursive->second.ref;
                if (ref.isEmpty()) {
                    // The anchor names the columns where the expression has no list; a bare
                    // column keeps its name inside the call.
                    const QString own = name >= 0 ? nameText(name) : QString();
                    if (!cte->listed && position == cte->columns.size()) // the first anchor's
                        cte->columns << own;
                    const bool bare = name >= xb && name < xe;
                    storeTargets_.push_back(StoreTarget{bare && !cte->listed ? own : QString(), -1, {}, {}, true});
                    target = int(storeTargets_.size()) - 1;
                } else if (position < cte->columns.size() && !cte->columns[position].isEmpty() && !storedAsIs(xb, xe)) {
                    storeTargets_.push_back(StoreTarget{{}, -1, {}, u'(' % ref % u'.' % cte->columns[position] % u')', false});
                    target = int(storeTargets_.size()) - 1;
                }
            }
            ++position;
            if (computed || target >= 0)
                scaledAt_[size_t(xb)] = ScaledItem{xe, name < 0, target};
            if (computedItems)
                computedItems->push_back(computed ? std::pair{xb, xe} : std::pair{-1, -1});
        }
        item = q + 1;
    }
}

// SQLite's amounts are floats: a money or decimal value computed by '+', '-' or a product with a
// fractional literal keeps the float's last digits (1200.50 * 1.1 is 1320.5500000000002, 0.1 + 0.2
// is 0.30000000000000004), so where it is compared or grouped it would miss the rows (or split
// the groups) SQL Server's exact value finds. Such an operand is rounded to its type's scale as a
// select item is; a column, a literal or a value that computes nothing is written as it is.
void Translator::markComparedValues()
{
    const int n = int(t_.size());
    auto mark = [&](int ob, int oe) {
        if (ob >= 0 && oe - ob >= 2 && scaledAt_[size_t(ob)].end == 0 && computes(ob, oe))
            scaledAt_[size_t(ob)] = ScaledItem{oe, false, -1};
    };
    // The first item of the operand that ends before j, or -1 when it does not start where a
    // condition may (an assignment of SET or DECLARE, a select item's name, after a window ..).
    auto leftOperand = [&](int j) {
        int k = j - 1;
        for (; k >= 0; --k) {
            const Tok &t = tk(k);
            if (t.kind == K::RParen) {
                k = match_[size_t(k)];
                continue;
            }
            if (t.kind == K::LParen)
                break;
            if (t.kind == K::Word && t.kw == kEND) {
                // CASE .. END is one operand (CASE .. END * 1.1 = 1320.55).
                int depth = 0, c = k;
                for (; c >= 0; --c) {
                    if (tk(c).kind == K::RParen)
                        c = match_[size_t(c)];
                    else if (isKw(c, n, kEND))
                        ++depth;
                    else if (isKw(c, n, kCASE) && --depth == 0)
                        break;
                }
                if (c < 0)
                    return -1;
                k = c;
                continue;
            }
            if (t.kind == K::Word && isStructural(t.kw)) {
                switch (t.kw) {
                case kAND: case kOR: case kNOT: case kWHERE: case kON: case kHAVING: case kWHEN: case kIF: case kWHILE: break;
                default: return -1;
                }
                break;
            }
            if (t.kind == K::Comma || t.kind == K::Semi || isComparison(k, n))
                return -1;
        }
        return k + 1;
    };
    // The end of the operand that starts at j, or -1 when it runs into a CASE or a window.
    auto rightOperand = [&](int j) {
        int k = j;
        for (; k < n; ++k) {
            const Tok &t = tk(k);
            if (t.kind == K::LParen) {
                k = match_[size_t(k)];
                continue;
            }
            if (t.kind == K::RParen || t.kind == K::Comma || t.kind == K::Semi || isComparison(k, n))
                break;
            if (t.kind == K::Word && t.kw == kCASE) {
                k = caseEnd(k, n);
                continue;
            }
            if (t.kind == K::Word && isStructural(t.kw)) {
                if (t.kw == kOVER)
                    return -1;
                break;
            }
        }
        // A CASE without its END runs to the end of the text (the statement is refused later).
        return std::min(k, n);
    };
    auto markRight = [&](int j) {
        const int end = rightOperand(j);
        if (end >= 0)
            mark(j, end);
        return end;
    };
    for (int i = 0; i < n; ++i) {
        const Tok &t = tk(i);
        if (isComparison(i, n)) {
            // A text literal on either side makes it a comparison of texts.
            auto text = [&](int j) { return j >= 0 && j < n && (tk(j).kind == K::String || tk(j).kind == K::NString); };
            const int left = leftOperand(i);
            if (left < 0 || text(i - 1) || text(i + 1))
                continue;
            mark(left, i);
            markRight(i + 1);
        } else if (t.kind == K::Word && (t.kw == kBETWEEN || t.kw == kIN)) {
            const int op = i > 0 && isKw(i - 1, n, kNOT) ? i - 1 : i;
            if (leftOperand(op) < 0)
                continue;
            mark(leftOperand(op), op);
            if (t.kw == kBETWEEN) {
                const int low = markRight(i + 1);
                if (low >= 0 && isKw(low, n, kAND))
                    markRight(low + 1);
            } else if (i + 1 < n && tk(i + 1).kind == K::LParen && !isKw(i + 2, n, kSELECT)) {
                for (int k = i + 2, close = match_[size_t(i + 1)]; k < close;) {
                    const int end = markRight(k);
                    if (end < 0 || end >= close || tk(end).kind != K::Comma)
                        break;
                    k = end + 1;
                }
            }
        } else if (t.kind == K::Word && t.kw == kCASE && !isKw(i + 1, n, kWHEN)) {
            // CASE x WHEN v THEN ..: x is compared with each v.
            const int end = caseEnd(i, n);
            int start = i + 1;
            for (int k = start; k < end; k = isKw(k, end, kCASE) ? caseEnd(k, end) + 1 : after(k)) {
                const bool when = isKw(k, end, kWHEN), then = isKw(k, end, kTHEN);
                if ((when || then) && start >= 0)
                    mark(start, k);
                if (when || then || isKw(k, end, kELSE))
                    start = when ? k + 1 : -1;
            }
        } else if (t.kind == K::Word && t.kw == kGROUP && isKw(i + 1, n, kBY)) {
            for (int k = i + 2; k < n;) {
                const int end = markRight(k);
                if (end < 0 || end >= n || tk(end).kind != K::Comma)
                    break;
                k = end + 1;
            }
        }
    }
}

void Translator::closeAlias(int at)
{
    const auto it = aliasAt_.find(at);
    if (it == aliasAt_.end())
        return;
    out_ += QStringLiteral(" AS ") + it->second;
}

// OFFSET n ROWS [FETCH NEXT m ROWS ONLY] on SQLite: LIMIT m OFFSET n.
int Translator::emitOffset(int i, int e)
{
    int rows = i + 1;
    while (rows < e && !isKw(rows, e, kROWS) && !isKw(rows, e, kROW))
        rows = after(rows);
    if (rows == i + 1 || rows >= e)
        fail(i, QStringLiteral("OFFSET .. ROWS"));
    const QString offset = sub(i + 1, rows);
    int j = rows + 1;
    QString count = QStringLiteral("-1");
    if (isKw(j, e, kFETCH)) {
        if (!isKw(j + 1, e, kNEXT) && !isKw(j + 1, e, kFIRST))
            fail(j, QStringLiteral("FETCH NEXT"));
        int stop = j + 2;
        while (stop < e && !isKw(stop, e, kROWS) && !isKw(stop, e, kROW))
            stop = after(stop);
        if (stop == j + 2 || stop + 1 >= e || text(stop + 1).compare(u"ONLY", Qt::CaseInsensitive) != 0)
            fail(j, QStringLiteral("FETCH NEXT .. ROWS ONLY"));
        count = sub(j + 2, stop);
        j = stop + 2;
    }
    out_ += QStringLiteral(" LIMIT %1 OFFSET %2").arg(count, offset);
    return j;
}

// WITH name [(columns)] AS (body) [, ..]: whether a body names its own expression.
bool Translator::isRecursiveWith(int i, int e) const
{
    int j = i + 1;
    while (j < e && (tk(j).kind == K::Word || tk(j).kind == K::QIdent)) {
        const QString name = partValue(j);
        ++j;
        if (j < e && tk(j).kind == K::LParen)
            j = match_[size_t(j)] + 1;
        if (!isKw(j, e, kAS) || j + 1 >= e || tk(j + 1).kind != K::LParen)
            return false;
        const int close = match_[size_t(j + 1)];
        for (int q = j + 2; q < close; ++q)
            if ((tk(q).kind == K::Word || tk(q).kind == K::QIdent) && partValue(q).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        j = close + 1;
        if (j >= e || tk(j).kind != K::Comma)
            return false;
        ++j;
    }
    return false;
}

void Translator::markRecursiveWith(int i, int e)
{
    auto isName = [&](int q) { return tk(q).kind == K::QIdent || (tk(q).kind == K::Word && !isStructural(tk(q).kw)); };
    int j = i + 1;
    while (j < e && (tk(j).kind == K::Word || tk(j).kind == K::QIdent)) {
        const QString name = partValue(j);
        ++j;
        RecursiveCte cte;
        if (j < e && tk(j).kind == K::LParen) {
            for (const auto &[cb, ce] : args(j))
                cte.columns << (ce > cb ? nameText(ce - 1) : QString());
            cte.listed = true;
            j = match_[size_t(j)] + 1;
        }
        if (!isKw(j, e, kAS) || j + 1 >= e || tk(j + 1).kind != K::LParen)
            return;
        const int open = j + 1, close = match_[size_t(open)];
        // The branches of the body's UNION: those that read the expression itself are its
        // recursive part, the others its anchor.
        std::vector<int> selects{open + 1};
        for (int q = open + 1; q < close; q = after(q))
            if (isKw(q, close, kUNION))
                selects.push_back(isKw(q + 1, close, kALL) ? q + 2 : q + 1);
        const int index = int(recursiveCtes_.size());
        bool recursive = false;
        for (size_t k = 0; k < selects.size(); ++k) {
            const int sb = selects[k], se = k + 1 < selects.size() ? selects[k + 1] : close;
            if (!isKw(sb, se, kSELECT))
                continue;
            RecursiveSelect rs{index, {}};
            for (int q = sb + 1; q < se && rs.ref.isEmpty(); ++q) {
                if (!isName(q) || partValue(q).compare(name, Qt::CaseInsensitive) != 0 || (q + 1 < se && tk(q + 1).kind == K::Dot))
                    continue;
                if (!isKw(q - 1, se, kFROM) && !isKw(q - 1, se, kJOIN) && tk(q - 1).kind != K::Comma)
                    continue;
                int alias = q + 1;
                if (isKw(alias, se, kAS))
                    ++alias;
                rs.ref = nameText(alias < se && isName(alias) ? alias : q);
            }
            recursive = recursive || !rs.ref.isEmpty();
            recursiveSelects_.insert_or_assign(sb, rs);
        }
        if (recursive)
            recursiveCtes_.push_back(std::move(cte));
        else
            for (const int sb : selects)
                recursiveSelects_.erase(sb);
        j = close + 1;
        if (j >= e || tk(j).kind != K::Comma)
            return;
        ++j;
    }
}

// CROSS APPLY (..) x and OUTER APPLY (..) x: a lateral join on PostgreSQL. SQLite has no
// lateral joins, so the statement is refused there rather than changed in meaning.
int Translator::emitApply(int i, int e)
{
    const bool outer = tk(i).kw == kOUTER;
    if (!pg_)
        fail(i, outer ? QStringLiteral("OUTER APPLY (SQLite'ta yanal birleştirme yok)") : QStringLiteral("CROSS APPLY (SQLite'ta yanal birleştirme yok)"));
    int j = i + 2;
    if (j >= e || tk(j).kind != K::LParen)
        fail(j, outer ? QStringLiteral("OUTER APPLY tablo işlevi") : QStringLiteral("CROSS APPLY tablo işlevi"));
    sp(i);
    out_ += outer ? QStringLiteral("LEFT JOIN LATERAL (") : QStringLiteral("CROSS JOIN LATERAL (");
    const int close = match_[size_t(j)];
    out_ += sub(j + 1, close) + u')';
    j = close + 1;
    if (isKw(j, e, kAS))
        ++j;
    if (j < e && (tk(j).kind == K::QIdent || (tk(j).kind == K::Word && !isStructural(tk(j).kw)))) {
        out_ += QStringLiteral(" AS ") + nameText(j);
        ++j;
        if (j < e && tk(j).kind == K::LParen) {
            out_ += QStringLiteral(" (") + sub(j + 1, match_[size_t(j)]) + u')';
            j = match_[size_t(j)] + 1;
        }
    } else {
        fail(j, QStringLiteral("APPLY takma adı"));
    }
    if (outer)
        out_ += QStringLiteral(" ON TRUE");
    return j;
}

// A SELECT whose branches carry their own TOP, or (on SQLite) stand in parentheses: each such
// branch becomes a derived table, so its TOP stays its own and the final ORDER BY sorts the
// whole result. Returns false for any other range.
bool Translator::emitCompound(int b, int e)
{
    if (b >= e || !(isKw(b, e, kSELECT) || tk(b).kind == K::LParen))
        return false;
    std::vector<int> ops;
    for (int q = b; q < e; q = after(q))
        if (isKw(q, e, kUNION) || isKw(q, e, kEXCEPT) || isKw(q, e, kINTERSECT))
            ops.push_back(q);
    if (ops.empty())
        return false;
    auto topOf = [&](int s, int stop) {
        int j = s + 1;
        if (isKw(j, stop, kDISTINCT) || isKw(j, stop, kALL))
            ++j;
        return isKw(s, stop, kSELECT) && isKw(j, stop, kTOP);
    };
    // The branches, and the ORDER BY that closes the last one and sorts them all.
    std::vector<std::pair<int, int>> branches;
    int start = b;
    for (int op : ops) {
        branches.emplace_back(start, op);
        start = op + 1 + (isKw(op + 1, e, kALL) ? 1 : 0);
    }
    int orderAt = e;
    for (int q = start; q < e; q = after(q))
        if (isKw(q, e, kORDER) && isKw(q + 1, e, kBY)) {
            orderAt = q;
            break;
        }
    branches.emplace_back(start, orderAt);
    bool needed = false;
    for (const auto &[s, stop] : branches) {
        const bool group = tk(s).kind == K::LParen && match_[size_t(s)] + 1 == stop;
        if (topOf(s, stop) || (group && !pg_))
            needed = true;
        if (s >= stop)
            fail(s, QStringLiteral("UNION"));
    }
    if (!needed)
        return false;
    QString sql;
    for (size_t k = 0; k < branches.size(); ++k) {
        const auto [s, stop] = branches[k];
        if (k > 0) {
            const int op = ops[k - 1];
            sql += u' ' + text(op).toString().toUpper() + (isKw(op + 1, e, kALL) ? QStringLiteral(" ALL ") : QStringLiteral(" "));
        }
        const bool group = tk(s).kind == K::LParen && match_[size_t(s)] + 1 == stop;
        const int inB = group ? s + 1 : s, inE = group ? stop - 1 : stop;
        const QString inner = sub(inB, inE);
        if (group && pg_)
            sql += u'(' + inner + u')';
        else if (group || topOf(inB, inE))
            sql += QStringLiteral("SELECT * FROM (%1) AS tov_u%2").arg(inner, QString::number(k + 1));
        else
            sql += inner;
    }
    if (orderAt < e)
        sql += u' ' + sub(orderAt, e);
    sp(b);
    out_ += sql;
    return true;
}

// (VALUES (..), (..)) [AS] t (a, b) on SQLite, which names the columns of VALUES column1,
// column2 ..: a SELECT gives them their names. A derived table's column list, which SQLite
// does not take, names them in a common table expression of its own. -1 when no column names
// follow.
int Translator::emitValuesTable(int g, int e)
{
    const int close = match_[size_t(g)];
    int j = close + 1;
    if (isKw(j, e, kAS))
        ++j;
    if (j >= e || !(tk(j).kind == K::QIdent || (tk(j).kind == K::Word && !isStructural(tk(j).kw))) || j + 1 >= e ||
        tk(j + 1).kind != K::LParen)
        return -1;
    const int alias = j, cols = j + 1;
    const bool values = isKw(g + 1, close, kVALUES);
    QStringList names;
    for (const auto &[cb, ce] : args(cols)) {
        if (ce != cb + 1 || (tk(cb).kind != K::Word && tk(cb).kind != K::QIdent))
            fail(cb, values ? QStringLiteral("VALUES sütun adı") : QStringLiteral("türetilmiş tablo sütun adı"));
        names << (values ? QStringLiteral("column%1 AS %2").arg(names.size() + 1).arg(nameText(cb)) : nameText(cb));
    }
    sp(g);
    if (values)
        out_ += QStringLiteral("(SELECT %1 FROM (%2)) AS %3").arg(names.join(QStringLiteral(", ")), sub(g + 1, close), nameText(alias));
    else
        out_ += QStringLiteral("(WITH tov_d (%1) AS (%2) SELECT * FROM tov_d) AS %3").arg(names.join(QStringLiteral(", ")), sub(g + 1, close), nameText(alias));
    return match_[size_t(cols)] + 1;
}

// '12', ' -3.5': a text SQL Server would read as a number.
bool Translator::isNumberText(QStringView lit)
{
    const QStringView v = lit.mid(1, lit.size() - 2).trimmed();
    if (v.isEmpty() || v.size() > 30)
        return false;
    int k = v[0] == u'-' || v[0] == u'+' ? 1 : 0;
    bool digits = false, point = false;
    for (; k < v.size(); ++k) {
        if (v[k].unicode() >= '0' && v[k].unicode() <= '9')
            digits = true;
        else if (v[k] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// x [NOT] LIKE '..[..]..' on PostgreSQL, whose LIKE has no character classes: the same
// pattern as a case-insensitive regular expression.
void Translator::emitLikeRegex(int i, int e, QStringView lit)
{
    if (isKw(i + 1, e, kESCAPE))
        fail(i, QStringLiteral("LIKE içinde [..] karakter sınıfı ile ESCAPE"));
    // Take back the LIKE (and NOT) already written.
    while (out_.endsWith(u' '))
        out_.chop(1);
    if (!out_.endsWith(QStringLiteral("LIKE"), Qt::CaseInsensitive))
        fail(i, QStringLiteral("LIKE içinde [..] karakter sınıfı"));
    out_.chop(4);
    while (out_.endsWith(u' '))
        out_.chop(1);
    bool negated = false;
    if (out_.endsWith(QStringLiteral("NOT"), Qt::CaseInsensitive) && (out_.size() == 3 || !out_[out_.size() - 4].isLetterOrNumber())) {
        out_.chop(3);
        negated = true;
    }
    QString pattern = lit.mid(1, lit.size() - 2).toString();
    pattern.replace(QStringLiteral("''"), QStringLiteral("'"));
    QString re = QStringLiteral("^");
    for (int k = 0; k < pattern.size(); ++k) {
        const QChar c = pattern[k];
        if (c == u'%') {
            re += QStringLiteral(".*");
        } else if (c == u'_') {
            re += u'.';
        } else if (c == u'[') {
            const int close = int(pattern.indexOf(u']', k + 2 <= pattern.size() ? k + 2 : k + 1));
            if (close < 0) {
                re += QStringLiteral("\\[");
                continue;
            }
            QString cls = pattern.mid(k + 1, close - k - 1);
            cls.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
            re += u'[' + cls + u']';
            k = close;
        } else if (QStringLiteral(".^$*+?(){}|\\]").contains(c)) {
            re += u'\\';
            re += c;
        } else {
            re += c;
        }
    }
    re += u'$';
    re.replace(QStringLiteral("'"), QStringLiteral("''"));
    out_ += negated ? QStringLiteral(" !~* '") : QStringLiteral(" ~* '");
    out_ += re + u'\'';
}

// COL = 5, COL <> 5, 5 = T.COL: a whole number and a lone column on the two sides of '=' or
// '<>', neither side part of a larger expression.
bool Translator::isComparedWithColumn(int i, int b, int e) const
{
    for (QChar c : text(i))
        if (!c.isDigit())
            return false;
    auto equality = [&](int j) { return j >= b && j < e && !skip_[size_t(j)] && (isOp(j, e, "=") || isOp(j, e, "<>") || isOp(j, e, "!=")); };
    auto loose = [&](int j) { // a token that may follow or precede a whole operand
        if (j < b || j >= e)
            return true;
        const Tok &t = tk(j);
        if (t.kind == K::Op)
            return isComparison(j, e);
        return t.kind != K::Dot && t.kind != K::LParen;
    };
    auto column = [&](int j) {
        if (j < b || j >= e)
            return false;
        const Tok &t = tk(j);
        return t.kind == K::QIdent || (t.kind == K::Word && (t.kw == kNone || !isStructural(t.kw)) && !(j + 1 < e && tk(j + 1).kind == K::LParen));
    };
    if (!loose(i + 1) && !equality(i - 1))
        return false;
    if (equality(i - 1) && loose(i + 1)) {
        int j = i - 2;
        if (!column(j))
            return false;
        while (j - 2 >= b && tk(j - 1).kind == K::Dot && (tk(j - 2).kind == K::Word || tk(j - 2).kind == K::QIdent))
            j -= 2;
        return loose(j - 1);
    }
    if (equality(i + 1) && (i - 1 < b || (tk(i - 1).kind != K::Op || isComparison(i - 1, e)))) {
        int j = i + 2;
        if (!column(j))
            return false;
        while (j + 2 < e && tk(j + 1).kind == K::Dot && (tk(j + 2).kind == K::Word || tk(j + 2).kind == K::QIdent))
            j += 2;
        return column(j) && loose(j + 1);
    }
    return false;
}

} // namespace tov::db::tsql
