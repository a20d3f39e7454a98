// Statements and scripts: where each statement ends, SELECT, UPDATE, DELETE, IF and BEGIN blocks.
#include "platform/db/tsql/Translator.h"

#include <algorithm>

#include <cstring>

namespace tov::db::tsql {

int Translator::findEnd(int start, int e, StmtKind kind) const
{
    int depthCase = 0;
    bool seenSelect = kind == StmtKind::Select, seenValues = false, seenSet = false, seenAction = false;
    for (int j = start + 1; j < e; j = after(j)) {
        const Tok &k = tk(j);
        if (k.kind == K::Semi)
            return j;
        if (k.kind != K::Word)
            continue;
        if (isGo(j, e))
            return j;
        if (k.kw == kCASE) {
            ++depthCase;
            continue;
        }
        if (k.kw == kEND) {
            if (depthCase > 0) {
                --depthCase;
                continue;
            }
            return j;
        }
        if (depthCase > 0)
            continue;
        if (k.kw == kVALUES)
            seenValues = true;
        if (!isStatementStart(k.kw))
            continue;
        const std::uint16_t prev = tk(j - 1).kind == K::Word ? tk(j - 1).kw : std::uint16_t(kNone);
        if ((k.kw == kDELETE || k.kw == kUPDATE) && prev == kON)
            continue;
        if (k.kw == kFETCH && (prev == kROWS || prev == kROW))
            continue;
        if (k.kw == kSELECT) {
            if (prev == kUNION || prev == kALL || prev == kEXCEPT || prev == kINTERSECT)
                continue;
            if ((kind == StmtKind::Insert || kind == StmtKind::CreateView || kind == StmtKind::With) && !seenSelect &&
                !seenValues) {
                seenSelect = true;
                continue;
            }
            return j;
        }
        // ALTER TABLE T ALTER COLUMN / DROP COLUMN: the action keyword is part of it.
        if ((k.kw == kALTER || k.kw == kDROP) && kind == StmtKind::AlterTable && !seenAction) {
            seenAction = true;
            continue;
        }
        if (k.kw == kSET && kind == StmtKind::Update && !seenSet) {
            seenSet = true;
            continue;
        }
        if ((k.kw == kEXEC || k.kw == kEXECUTE) && kind == StmtKind::Insert && !seenSelect && !seenValues)
            continue;
        if (k.kw == kIF && kind == StmtKind::Other && (prev == kTABLE || prev == kVIEW || prev == kINDEX))
            continue;
        return j;
    }
    return e;
}

void Translator::parseStatements(int &i, int e, SqlScript &out, bool block)
{
    while (true) {
        while (i < e && (tk(i).kind == K::Semi || isGo(i, e))) {
            if (tk(i).kind != K::Semi) {
                endBatch(i, out, block);
                // A batch sent again is a script of its own each time (its variables anew), which
                // the connection does not run; once is a plain GO.
                const int last = goLineEnd(t_, i, e);
                if (last > i && text(last) != u"1")
                    fail(i, QStringLiteral("GO ile tekrar sayısı"));
                i = last;
            }
            ++i;
        }
        if (i >= e) {
            if (block)
                fail(i, QStringLiteral("BEGIN için END eksik"));
            return;
        }
        if (isKw(i, e, kEND)) {
            if (!block)
                fail(i, QStringLiteral("BEGIN olmadan END"));
            ++i;
            return;
        }
        parseOne(i, e, out);
    }
}

QString Translator::finish(QString sql, int b, int e)
{
    int expected = 0;
    for (int q = b; q < e; ++q)
        if (tk(q).kind == K::Placeholder)
            ++expected;
    binds_.clear();
    if (hasPlaceholders_ || expected) {
        QString done;
        done.reserve(sql.size());
        QStringList binds;
        std::vector<int> written;  // the source token of each caller's '?', as the text has them
        std::vector<int> bindAt;   // and its entry in binds
        bool variables = false;
        for (int p = 0; p < sql.size(); ++p) {
            if (sql[p] != QChar(kMarkOpen)) {
                // The text up to the next mark as it stands.
                qsizetype next = sql.indexOf(QChar(kMarkOpen), p);
                if (next < 0)
                    next = sql.size();
                done += QStringView(sql).mid(p, next - p);
                p = int(next) - 1;
                continue;
            }
            const int end = int(sql.indexOf(QChar(kMarkClose), p));
            if (sql[p + 1] == u'v') {
                // A variable: bound by the connection, as often as it is used.
                binds << lowerName(text(QStringView(sql).mid(p + 2, end - p - 2).toInt()));
                variables = true;
                done += u'?';
                p = end;
                continue;
            }
            const int idx = QStringView(sql).mid(p + 1, end - p - 1).toInt();
            if (idx < b || idx >= e || std::find(written.begin(), written.end(), idx) != written.end())
                fail(idx, QStringLiteral("'?' parametresi tekrarlanıyor"));
            written.push_back(idx);
            bindAt.push_back(int(binds.size()));
            binds << QString();
            done += u'?';
            p = end;
        }
        if (int(written.size()) != expected)
            fail(b, QStringLiteral("'?' parametresi kayboluyor"));
        sql = done;
        hasPlaceholders_ = false;
        if (!std::is_sorted(written.begin(), written.end())) {
            // The text moved a '?' (a TOP (?) read at the end of a subquery, arguments in
            // another order): each binds the caller's parameter of its place in the T-SQL text.
            std::vector<int> sorted = written;
            std::sort(sorted.begin(), sorted.end());
            for (size_t k = 0; k < written.size(); ++k)
                binds[bindAt[k]] = u'#' + QString::number(std::lower_bound(sorted.begin(), sorted.end(), written[k]) - sorted.begin());
            variables = true;
        }
        if (variables)
            binds_ = binds;
    }
    return sql.trimmed();
}

SqlStep Translator::statement(const QString &sql, bool rows)
{
    SqlStep s;
    s.kind = SqlStep::Kind::Statement;
    s.sql = sql;
    s.returnsRows = rows;
    s.binds = takeBinds();
    return s;
}

QStringList Translator::takeBinds()
{
    QStringList b;
    b.swap(binds_);
    return b;
}

void Translator::startText(int b, int e)
{
    out_.clear();
    forceSpace_ = false;
    // Room for the text as it usually grows, taken at once.
    out_.reserve(e > b ? 2 * (tk(e - 1).pos + tk(e - 1).len - tk(b).pos) + 64 : 0);
}

QString Translator::plain(int b, int e)
{
    startText(b, e);
    emitRange(b, e);
    return finish(out_, b, e);
}

void Translator::parseOne(int &i, int e, SqlScript &out)
{
    ParseGuard guard(*this, i);
    const Tok &k = tk(i);
    if (k.kind != K::Word) {
        if (k.kind == K::LParen && isKw(i + 1, e, kSELECT)) {
            const int end = findEnd(match_[size_t(i)], e, StmtKind::Select);
            out.append(statement(plain(i, end), true));
            out.back().resultTypes = resultColumnTypes(i, end);
            i = end;
            return;
        }
        fail(i, QStringLiteral("komut başı"));
    }
    switch (k.kw) {
    case kSELECT:
    case kWITH: {
        const int end = findEnd(i, e, k.kw == kWITH ? StmtKind::With : StmtKind::Select);
        out.append(selectStatement(i, end));
        if (out.back().kind == SqlStep::Kind::Statement && out.back().returnsRows && out.back().intoTable.isEmpty())
            out.back().resultTypes = resultColumnTypes(i, end);
        i = end;
        return;
    }
    case kINSERT: {
        const int end = findEnd(i, e, StmtKind::Insert);
        for (int q = i; q < end; q = after(q))
            if (isKw(q, end, kEXEC) || isKw(q, end, kEXECUTE))
                fail(q, QStringLiteral("INSERT .. EXEC"));
        markInsertTargets(i, end);
        out.append(statement(insertStatement(i, end), false));
        i = end;
        return;
    }
    case kUPDATE: {
        const int end = findEnd(i, e, StmtKind::Update);
        out.append(statement(updateStatement(i, end), false));
        i = end;
        return;
    }
    case kDELETE: {
        const int end = findEnd(i, e, StmtKind::Delete);
        out.append(statement(deleteStatement(i, end), false));
        i = end;
        return;
    }
    case kIF: ifStatement(i, e, out); return;
    case kWHILE: whileStatement(i, e, out); return;
    case kBREAK:
    case kCONTINUE:
        // SQL Server refuses both outside a loop when it compiles the batch.
        if (loopDepth_ == 0)
            fail(i, QStringLiteral("WHILE dışında %1").arg(text(i).toString().toUpper()));
        out.append(SqlStep());
        out.back().kind = k.kw == kBREAK ? SqlStep::Kind::Break : SqlStep::Kind::Continue;
        ++i;
        return;
    case kBEGIN: {
        const std::uint16_t next = kw(i + 1, e);
        if (next == kTRAN || next == kTRANSACTION || next == kTRY || next == kCATCH || next == kDISTRIBUTED)
            fail(i, QStringLiteral("BEGIN %1").arg(text(i + 1).toString().toUpper()));
        ++i;
        parseStatements(i, e, out, true);
        return;
    }
    case kCREATE: createStatement(i, e, out); return;
    case kALTER: alterStatement(i, e, out); return;
    case kDROP: {
        const int end = findEnd(i, e, StmtKind::Other);
        dropStatement(i, end, out);
        i = end;
        return;
    }
    case kSET:
        if (isKw(i + 1, e, kNOCOUNT) && (isKw(i + 2, e, kON) || isKw(i + 2, e, kOFF))) {
            i += 3; // row counts are not reported by these engines anyway
            return;
        }
        if (i + 1 < e && tk(i + 1).kind == K::Variable) {
            setStatement(i, e, out);
            return;
        }
        fail(i, QStringLiteral("SET %1").arg(i + 1 < e ? text(i + 1).toString().toUpper() : QString()));
    case kDECLARE: declareStatement(i, e, out); return;
    case kELSE: fail(i, QStringLiteral("IF olmadan ELSE"));
    default: break;
    }
    if (isStatementStart(k.kw) || k.kw == kTRUNCATE)
        fail(i, text(i).toString().toUpper());
    fail(i, QStringLiteral("komut başı %1").arg(text(i).toString()));
}

SqlStep Translator::selectStatement(int b, int e)
{
    if (isKw(b, e, kSELECT) && b + 1 < e && tk(b + 1).kind == K::Variable && isOp(b + 2, e, "="))
        return assignStatement(b, e);
    // SELECT .. INTO T FROM .. makes the table from the result.
    int into = -1;
    for (int q = b; q < e; q = after(q)) {
        if (isKw(q, e, kFROM) || isKw(q, e, kUNION))
            break;
        if (isKw(q, e, kINTO)) {
            into = q;
            break;
        }
    }
    if (into < 0 && isKw(b, e, kSELECT)) {
        startText(b, e);
        topSelect_ = b;
        topCounts_.clear();
        emitRange(b, e);
        topSelect_ = -1;
        QString sql = out_;
        if (!topCounts_.isEmpty())
            sql = topCountWith(topCounts_) + sql.trimmed();
        return statement(finish(sql, b, e), true);
    }
    if (into < 0)
        return statement(plain(b, e), true);
    if (into + 1 < e && tk(into + 1).kind == K::Variable)
        fail(into + 1, QStringLiteral("SELECT .. INTO %1 (tablo değişkenine INSERT INTO %1 SELECT ile yazılır)").arg(text(into + 1).toString()));
    if (into + 1 >= e || (tk(into + 1).kind != K::Word && tk(into + 1).kind != K::QIdent))
        fail(into, QStringLiteral("SELECT .. INTO"));
    const int nameEnd = chainEnd(into + 1, e);
    const bool temp = tk(into + 1).kind == K::Word && text(into + 1).startsWith(u'#');
    out_.clear();
    forceSpace_ = false;
    emitName(into + 1, nameEnd);
    const QString table = out_.trimmed();
    for (int q = into; q < nameEnd; ++q)
        skip_[size_t(q)] = true;
    out_.clear();
    intoSelect_ = pg_ ? -1 : b;
    intoItems_.clear();
    emitRange(b, e);
    intoSelect_ = -1;
    for (int q = into; q < nameEnd; ++q)
        skip_[size_t(q)] = false;
    const QString body = out_.trimmed();
    if (!pg_) {
        // The connection makes the table from the declared types of the SELECT's columns, and
        // a computed one from the type of its item.
        SqlStep s = statement(finish(body, b, e), false);
        s.intoTable = table;
        s.intoTemp = temp;
        for (const auto &[xb, xe] : intoItems_) {
            QString formula;
            QStringList columns;
            if (xb < 0) {
                s.intoTypes.clear(); // a '*' stands for columns of its own
                break;
            }
            s.intoTypes << (typeFormula(xb, xe, formula, columns) ? formulaArgs(formula, columns).mid(2) : QString());
        }
        return s;
    }
    return statement(finish(QStringLiteral("%1 %2 AS %3").arg(temp ? QStringLiteral("CREATE TEMP TABLE") : QStringLiteral("CREATE TABLE"), table, body), b, e), false);
}

std::vector<Translator::FromItem> Translator::fromItems(int b, int e)
{
    std::vector<FromItem> items;
    FromItem::Join join = FromItem::First;
    int i = b;
    while (i < e) {
        FromItem it;
        it.join = join;
        it.srcB = i;
        if (tk(i).kind == K::LParen)
            i = match_[size_t(i)] + 1;
        else if (tk(i).kind == K::Word || tk(i).kind == K::QIdent)
            i = chainEnd(i, e);
        else if (tableVariable(i))
            ++i;
        else
            fail(i, QStringLiteral("FROM"));
        it.srcE = i;
        auto skipHints = [&] {
            if (isKw(i, e, kWITH) && i + 1 < e && isHintGroup(i + 1))
                i = match_[size_t(i + 1)] + 1;
            else if (i < e && isHintGroup(i))
                i = match_[size_t(i)] + 1;
        };
        skipHints();
        if (isKw(i, e, kAS))
            ++i;
        if (i < e && ((tk(i).kind == K::Word && tk(i).kw == kNone) || tk(i).kind == K::QIdent)) {
            it.alias = i;
            ++i;
        }
        skipHints();
        if (it.join == FromItem::Inner || it.join == FromItem::Other) {
            if (!isKw(i, e, kON)) {
                if (it.join == FromItem::Inner)
                    fail(i, QStringLiteral("JOIN .. ON"));
            } else {
                it.onB = i + 1;
                int q = i + 1;
                while (q < e && tk(q).kind != K::Comma && !isKw(q, e, kJOIN) && !isKw(q, e, kINNER) &&
                       !isKw(q, e, kLEFT) && !isKw(q, e, kRIGHT) && !isKw(q, e, kFULL) && !isKw(q, e, kCROSS))
                    q = after(q);
                it.onE = q;
                i = q;
            }
        }
        items.push_back(it);
        if (i >= e)
            break;
        if (tk(i).kind == K::Comma) {
            join = FromItem::Comma;
            ++i;
        } else if (isKw(i, e, kJOIN)) {
            join = FromItem::Inner;
            ++i;
        } else if (isKw(i, e, kINNER) && isKw(i + 1, e, kJOIN)) {
            join = FromItem::Inner;
            i += 2;
        } else if (isKw(i, e, kLEFT) || isKw(i, e, kRIGHT) || isKw(i, e, kFULL) || isKw(i, e, kCROSS)) {
            join = FromItem::Other;
            ++i;
            if (isKw(i, e, kOUTER))
                ++i;
            if (!isKw(i, e, kJOIN) && !isKw(i, e, kAPPLY))
                fail(i, QStringLiteral("JOIN"));
            ++i;
        } else {
            fail(i, QStringLiteral("FROM listesi"));
        }
    }
    return items;
}

QString Translator::lastPart(int b, int e) const
{
    int last = b;
    for (int q = b; q < e; ++q)
        if (tk(q).kind == K::Word || tk(q).kind == K::QIdent)
            last = q;
    return partValue(last);
}

int Translator::matchTarget(const std::vector<FromItem> &items, const QString &target) const
{
    int found = -1;
    for (int k = 0; k < int(items.size()); ++k) {
        const FromItem &it = items[size_t(k)];
        const bool named = tk(it.srcB).kind != K::LParen;
        const bool hit = it.alias >= 0 ? partValue(it.alias).compare(target, Qt::CaseInsensitive) == 0
                                       : named && lastPart(it.srcB, it.srcE).compare(target, Qt::CaseInsensitive) == 0;
        if (hit) {
            if (found >= 0)
                fail(it.srcB, QStringLiteral("UPDATE/DELETE hedefi FROM içinde birden çok kez"));
            found = k;
        }
    }
    if (found >= 0)
        return found;
    // A table named once in the list is the target under its alias too (UPDATE @t SET ..
    // FROM @t t JOIN ..), as T-SQL binds it.
    for (int k = 0; k < int(items.size()); ++k) {
        const FromItem &it = items[size_t(k)];
        if (tk(it.srcB).kind == K::LParen || lastPart(it.srcB, it.srcE).compare(target, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            return -1;
        found = k;
    }
    return found;
}

QString Translator::itemText(const FromItem &it)
{
    QString s = sub(it.srcB, it.srcE);
    if (it.alias >= 0)
        s += QStringLiteral(" AS ") + nameText(it.alias);
    return s;
}

std::pair<int, int> Translator::dmlTarget(int &i, int e, const QString &what)
{
    if (tableVariable(i)) {
        const int at = i++;
        return {at, at + 1};
    }
    if (i >= e || (tk(i).kind != K::Word && tk(i).kind != K::QIdent))
        fail(i, what);
    const int targetB = i;
    i = chainEnd(i, e);
    const int targetE = i;
    if (isKw(i, e, kWITH) && i + 1 < e && isHintGroup(i + 1))
        i = match_[size_t(i + 1)] + 1;
    else if (i < e && isHintGroup(i))
        i = match_[size_t(i)] + 1;
    return {targetB, targetE};
}

QString Translator::updateStatement(int b, int e)
{
    int i = b + 1;
    if (isKw(i, e, kTOP))
        fail(i, QStringLiteral("UPDATE TOP"));
    const auto [targetB, targetE] = dmlTarget(i, e, QStringLiteral("UPDATE hedefi"));
    if (!isKw(i, e, kSET))
        fail(i, QStringLiteral("UPDATE .. SET"));
    const int setB = i + 1;
    int from = -1, where = -1;
    int depthCase = 0;
    for (int q = setB; q < e; q = after(q)) {
        if (isKw(q, e, kCASE))
            ++depthCase;
        else if (isKw(q, e, kEND))
            --depthCase;
        else if (depthCase == 0 && isKw(q, e, kFROM) && from < 0 && where < 0)
            from = q;
        else if (depthCase == 0 && isKw(q, e, kWHERE) && where < 0)
            where = q;
        else if (depthCase == 0 && (isKw(q, e, kOUTPUT) || isKw(q, e, kOPTION)))
            fail(q, text(q).toString().toUpper());
    }
    const int setE = from >= 0 ? from : where >= 0 ? where : e;
    const QString target = lastPart(targetB, targetE);
    const int fromE = where >= 0 ? where : e;
    const std::vector<FromItem> items = from >= 0 ? fromItems(from + 1, fromE) : std::vector<FromItem>{};
    const int t = from >= 0 ? matchTarget(items, target) : -1;
    // The table the SET columns belong to (the target's, under its alias too).
    const QString table = !pg_ ? QString() : t >= 0 ? sub(items[size_t(t)].srcB, items[size_t(t)].srcE) : sub(targetB, targetE);
    const QString assignments = assignmentList(setB, setE, fromTables(target), table);
    const QString whereText = where >= 0 ? sub(where + 1, e) : QString();
    QString sql = QStringLiteral("UPDATE ");
    if (from < 0) {
        sql += sub(targetB, targetE) + QStringLiteral(" SET ") + assignments;
    } else {
        if (t < 0) {
            // The target is not in the list: a separate instance, as both engines read it.
            sql += sub(targetB, targetE) + QStringLiteral(" SET ") + assignments + QStringLiteral(" FROM ") + sub(from + 1, fromE);
        } else {
            sql += itemText(items[size_t(t)]) + QStringLiteral(" SET ") + assignments;
            QStringList others, conditions;
            for (int k = 0; k < int(items.size()); ++k) {
                const FromItem &it = items[size_t(k)];
                if (it.join == FromItem::Other)
                    fail(it.srcB, QStringLiteral("UPDATE .. FROM içinde dış birleştirme"));
                if (it.onB >= 0)
                    conditions << u'(' + sub(it.onB, it.onE) + u')';
                if (k != t)
                    others << itemText(it);
            }
            if (!others.isEmpty())
                sql += QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
            if (!whereText.isEmpty())
                conditions << (conditions.isEmpty() ? whereText : u'(' + whereText + u')');
            if (!conditions.isEmpty()) {
                sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
                return finish(sql, b, e);
            }
            return finish(sql, b, e);
        }
    }
    if (!whereText.isEmpty())
        sql += QStringLiteral(" WHERE ") + whereText;
    return finish(sql, b, e);
}

QString Translator::insertStatement(int b, int e)
{
    int j = b + 1;
    const bool into = isKw(j, e, kINTO);
    if (into)
        ++j;
    const TableVariable *tv = tableVariable(j);
    const bool identity = tv && tv->identity >= 0;
    if (into && !identity)
        return plain(b, e);
    QString table;
    int rest = j + 1;
    if (tv) {
        table = quoteName(tv->table);
    } else if (j < e && (tk(j).kind == K::Word || tk(j).kind == K::QIdent) && !(tk(j).kind == K::Word && isStructural(tk(j).kw))) {
        rest = chainEnd(j, e);
        table = sub(j, rest);
    } else {
        return plain(b, e); // INSERT TOP and the like: as written
    }
    QString sql = QStringLiteral("INSERT INTO ") + table;
    if (identity) {
        // T-SQL's values skip the IDENTITY column: a list without it names the other columns.
        const QString &column = tv->columns[tv->identity];
        if (rest < e && tk(rest).kind == K::LParen && !isKw(rest + 1, e, kSELECT)) {
            for (const auto &[cb, ce] : args(rest))
                if (ce == cb + 1 && (tk(cb).kind == K::Word || tk(cb).kind == K::QIdent) && partValue(cb).compare(column, Qt::CaseInsensitive) == 0)
                    fail(cb, QStringLiteral("IDENTITY sütunu %1 için değer (IDENTITY_INSERT)").arg(text(cb).toString()));
        } else if (!isKw(rest, e, kDEFAULT)) {
            QStringList others;
            for (int k = 0; k < tv->columns.size(); ++k)
                if (k != tv->identity)
                    others << quoteName(tv->columns[k]);
            sql += QStringLiteral(" (") + others.join(QStringLiteral(", ")) + u')';
        }
    }
    if (rest < e)
        sql += u' ' + sub(rest, e);
    return finish(sql, b, e);
}

QString Translator::assignmentList(int b, int e, const QStringList &tables, const QString &table)
{
    QStringList list;
    int start = b;
    for (int q = b; q <= e; q = q < e ? after(q) : q + 1) {
        if (q < e && tk(q).kind != K::Comma)
            continue;
        if (q == start)
            fail(q, QStringLiteral("SET listesi"));
        int eq = -1;
        for (int r = start; r < q; r = after(r)) {
            if (tk(r).kind == K::Op && text(r).size() == 2 && text(r)[1] == u'=' && text(r) != u"<=" && text(r) != u">=" && text(r) != u"!=")
                fail(r, QStringLiteral("bileşik atama '%1'").arg(text(r).toString()));
            if (isOp(r, q, "=")) {
                eq = r;
                break;
            }
        }
        if (eq < 0)
            fail(start, QStringLiteral("SET atama"));
        if (tk(start).kind == K::Variable)
            fail(start, QStringLiteral("T-SQL değişkenine atama"));
        if (chainEnd(start, eq) != eq || (tk(start).kind != K::Word && tk(start).kind != K::QIdent))
            fail(start, QStringLiteral("SET atama"));
        // Neither engine takes a qualified column on the left: keep the column name.
        int last = start;
        for (int r = start; r < eq; ++r)
            if (tk(r).kind == K::Word || tk(r).kind == K::QIdent)
                last = r;
        QString value = scaledValue(eq + 1, q);
        if (!tables.isEmpty())
            value = storedValue(value, eq + 1, q, StoreTarget{partValue(last), -1, tables, pg_ ? storeSample(table, nameText(last), -1) : QString()});
        list << nameText(last) + QStringLiteral(" = ") + value;
        start = q + 1;
    }
    return list.join(QStringLiteral(", "));
}

void Translator::markInsertTargets(int b, int e)
{
    int q = b + 1;
    if (isKw(q, e, kINTO))
        ++q;
    const TableVariable *tv = tableVariable(q);
    if (!tv && (q >= e || (tk(q).kind != K::Word && tk(q).kind != K::QIdent)))
        return;
    const int nameEnd = tv ? q + 1 : chainEnd(q, e);
    const QString table = chainTable(q, nameEnd);
    if (table.isEmpty())
        return;
    StoreSelect store{{}, {table}, pg_ ? (tv ? quoteName(tv->table) : sub(q, nameEnd)) : QString(), {}};
    q = nameEnd;
    if (q < e && tk(q).kind == K::LParen && !isKw(q + 1, e, kSELECT) && !isKw(q + 1, e, kWITH)) {
        for (const auto &[cb, ce] : args(q)) {
            store.columns << (ce > cb ? partValue(ce - 1) : QString());
            if (pg_)
                store.names << (ce > cb ? nameText(ce - 1) : QString());
        }
        q = match_[size_t(q)] + 1;
    } else if (tv && tv->identity >= 0) {
        store.columns = tv->columns; // the values skip the IDENTITY column
        store.columns.removeAt(tv->identity);
        if (pg_)
            for (const QString &c : store.columns)
                store.names << quoteName(c);
    }
    if (isKw(q, e, kVALUES)) {
        for (int g = q + 1; g < e && tk(g).kind == K::LParen;) {
            const auto values = args(g);
            for (int k = 0; k < int(values.size()); ++k) {
                const auto [vb, ve] = values[size_t(k)];
                if (ve <= vb || (!store.columns.isEmpty() && k >= store.columns.size()) || storedAsIs(vb, ve))
                    continue;
                storeTargets_.push_back(storeTargetOf(store, k));
                scaledAt_[size_t(vb)] = ScaledItem{ve, false, int(storeTargets_.size()) - 1};
            }
            g = match_[size_t(g)] + 1;
            if (g >= e || tk(g).kind != K::Comma)
                break;
            ++g;
        }
        return;
    }
    // INSERT .. SELECT: every SELECT of the top level (the branches of a UNION, the one after a
    // WITH list) gives its items in the columns' order.
    for (int p = q; p < e; p = after(p))
        if (isKw(p, e, kSELECT))
            storeSelects_.emplace(p, store);
}

Translator::StoreTarget Translator::storeTargetOf(const StoreSelect &store, int position) const
{
    if (store.columns.isEmpty())
        return {{}, position, store.tables, pg_ ? storeSample(store.table, {}, position) : QString()};
    return {store.columns[position], -1, store.tables, pg_ ? storeSample(store.table, store.names[position], -1) : QString()};
}

QString Translator::storeSample(const QString &table, const QString &column, int position)
{
    QString s = QStringLiteral("(SELECT ");
    if (position < 0) {
        s += column % u" FROM " % table;
    } else {
        // The table's columns renamed in order, up to the one at the position.
        s += u'c' % QString::number(position) % u" FROM " % table % u" AS tov_s (";
        for (int k = 0; k <= position; ++k) {
            if (k)
                s += QLatin1StringView(", ");
            s += u'c' % QString::number(k);
        }
        s += u')';
    }
    s += QLatin1StringView(" WHERE false)");
    return s;
}

QString Translator::storeTarget(const QString &column, int position, const QStringList &tables) const
{
    // Each table once, in the order named.
    std::vector<qsizetype> distinct;
    for (qsizetype k = 0; k < tables.size(); ++k)
        if (std::find(tables.begin(), tables.begin() + k, tables[k]) == tables.begin() + k)
            distinct.push_back(k);
    QString names;
    for (const qsizetype k : distinct) {
        if (!names.isEmpty())
            names += QLatin1StringView(", ");
        appendEnclosed(names, tables[k], u'\'');
    }
    QString target;
    target.reserve(column.size() + names.size() + 16);
    if (position >= 0)
        appendNumber(target, position);
    else
        appendEnclosed(target, column, u'\'');
    target += QLatin1StringView(", ");
    appendNumber(target, qint64(distinct.size()));
    target += QLatin1StringView(", ");
    target += names;
    return target;
}

QString Translator::topCountWith(const QStringList &counts) const
{
    QStringList ctes;
    for (int k = 0; k < counts.size(); ++k)
        ctes << QStringLiteral("%1 (n) AS (SELECT %2)").arg(topCountName(k), pg_ ? QStringLiteral("CAST(%1 AS bigint)").arg(counts[k]) : counts[k]);
    return QStringLiteral("WITH %1 ").arg(ctes.join(QStringLiteral(", ")));
}

QString Translator::topCountName(int k)
{
    return k == 0 ? QStringLiteral("tov_top") : QStringLiteral("tov_top%1").arg(k + 1);
}

QString Translator::deleteStatement(int b, int e)
{
    int i = b + 1;
    QString top;
    if (isKw(i, e, kTOP)) {
        // DELETE TOP (n): n rows of those the statement names, whichever the engine finds first.
        ++i;
        if (i < e && tk(i).kind == K::LParen) {
            top = sub(i + 1, match_[size_t(i)]);
            i = match_[size_t(i)] + 1;
        } else if (i < e && tk(i).kind == K::Number) {
            top = text(i).toString();
            ++i;
        } else {
            fail(i, QStringLiteral("DELETE TOP"));
        }
        if (isKw(i, e, kPERCENT))
            fail(i, QStringLiteral("DELETE TOP .. PERCENT"));
    }
    // TOP (?) binds before the parameters of the statement's WHERE.
    QString with;
    if (top.contains(QChar(kMarkOpen))) {
        with = topCountWith({top});
        top = QStringLiteral("(SELECT n FROM tov_top)");
    }
    if (isKw(i, e, kFROM))
        ++i;
    const auto [targetB, targetE] = dmlTarget(i, e, QStringLiteral("DELETE hedefi"));
    int where = -1;
    for (int q = i; q < e; q = after(q))
        if (isKw(q, e, kWHERE)) {
            where = q;
            break;
        }
    const int restE = where >= 0 ? where : e;
    const QString whereText = where >= 0 ? sub(where + 1, e) : QString();
    // The rows to delete, chosen by the engine's row address, when the statement joins other
    // tables or takes only the first n.
    const QString rowid = pg_ ? QStringLiteral("ctid") : QStringLiteral("rowid");
    QString sql;
    if (isKw(i, e, kFROM)) {
        const std::vector<FromItem> items = fromItems(i + 1, restE);
        const int t = matchTarget(items, lastPart(targetB, targetE));
        if (t < 0)
            fail(i, QStringLiteral("DELETE hedefi FROM listesinde yok"));
        const FromItem &target = items[size_t(t)];
        if (tk(target.srcB).kind == K::LParen)
            fail(target.srcB, QStringLiteral("DELETE hedefi alt sorgu"));
        if (items.size() == 1 && top.isEmpty()) {
            sql = QStringLiteral("DELETE FROM ") + itemText(target);
            if (!whereText.isEmpty())
                sql += QStringLiteral(" WHERE ") + whereText;
            return finish(sql, b, e);
        }
        const QString ref = target.alias >= 0 ? nameText(target.alias) : sub(target.srcB, target.srcE);
        sql = with + QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %3.%2 FROM %4%5%6)")
                  .arg(sub(target.srcB, target.srcE), rowid, ref, sub(i + 1, restE),
                       whereText.isEmpty() ? QString() : QStringLiteral(" WHERE ") + whereText,
                       top.isEmpty() ? QString() : QStringLiteral(" LIMIT ") + top);
    } else if (i != restE) {
        if (isKw(i, e, kOUTPUT) || isKw(i, e, kOPTION))
            fail(i, text(i).toString().toUpper());
        fail(i, QStringLiteral("DELETE"));
    } else if (!top.isEmpty()) {
        const QString table = sub(targetB, targetE);
        sql = with + QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %1%3 LIMIT %4)")
                  .arg(table, rowid, whereText.isEmpty() ? QString() : QStringLiteral(" WHERE ") + whereText, top);
    } else {
        sql = QStringLiteral("DELETE FROM ") + sub(targetB, targetE);
        if (!whereText.isEmpty())
            sql += QStringLiteral(" WHERE ") + whereText;
    }
    return finish(sql, b, e);
}

void Translator::endBatch(int at, SqlScript &out, bool block)
{
    // The batch would end inside the block: SQL Server reads the part before GO on its own.
    if (block || loopDepth_ > 0)
        fail(at, QStringLiteral("BEGIN .. END içinde GO"));
    // A GO line ends the batch, and with it the variables declared in it: a later batch that
    // names them is refused as SQL Server refuses an undeclared variable. A table variable's
    // table stays until the text ends (another batch cannot name it).
    if (!vars_.empty()) {
        out.append(SqlStep());
        out.back().kind = SqlStep::Kind::EndBatch;
    }
    vars_.clear();
    if (!tableVars_.empty()) {
        tableVars_.clear();
        forgetFromTables();
    }
}

void Translator::conditionStep(int &i, int e, SqlStep &step, const char *what)
{
    const int condB = i + 1;
    int depthCase = 0;
    int condE = condB;
    for (; condE < e; condE = after(condE)) {
        if (isKw(condE, e, kCASE))
            ++depthCase;
        else if (isKw(condE, e, kEND) && depthCase > 0)
            --depthCase;
        else if (depthCase == 0 && tk(condE).kind == K::Word && isStatementStart(tk(condE).kw))
            break;
        else if (tk(condE).kind == K::Semi)
            break;
    }
    if (condE == condB || condE >= e || tk(condE).kind == K::Semi)
        fail(i, QStringLiteral("%1 koşulu ya da komutu eksik").arg(QLatin1StringView(what)));
    out_.clear();
    forceSpace_ = false;
    emitRange(condB, condE);
    step.sql = finish(QStringLiteral("SELECT CASE WHEN ") + out_.trimmed() + QStringLiteral(" THEN 1 ELSE 0 END"), condB, condE);
    step.binds = takeBinds();
    i = condE;
    if (isKw(i, e, kELSE) || isKw(i, e, kEND))
        fail(i, QStringLiteral("%1 komutu eksik").arg(QLatin1StringView(what)));
}

void Translator::ifStatement(int &i, int e, SqlScript &out)
{
    SqlStep step;
    step.kind = SqlStep::Kind::If;
    conditionStep(i, e, step, "IF");
    parseOne(i, e, step.thenSteps);
    int j = i;
    while (j < e && tk(j).kind == K::Semi)
        ++j;
    if (isKw(j, e, kELSE)) {
        i = j + 1;
        if (i >= e)
            fail(j, QStringLiteral("ELSE komutu eksik"));
        parseOne(i, e, step.elseSteps);
    }
    out.append(step);
}

// WHILE cond stmt: the connection evaluates the condition before each round of the body.
void Translator::whileStatement(int &i, int e, SqlScript &out)
{
    SqlStep step;
    step.kind = SqlStep::Kind::While;
    conditionStep(i, e, step, "WHILE");
    ++loopDepth_;
    parseOne(i, e, step.thenSteps);
    --loopDepth_;
    out.append(step);
}

} // namespace tov::db::tsql
