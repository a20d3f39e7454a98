// The text's T-SQL variables: DECLARE, SET and SELECT @x = .. become Assign steps whose values
// the connection keeps while the script runs; a later statement binds them where they stand.
#include "platform/db/tsql/Translator.h"

namespace tov::db::tsql {

// DECLARE @a type [= value] [, @b type [= value]] ..
void Translator::declareStatement(int &i, int e, SqlScript &out)
{
    const int end = findEnd(i, e, StmtKind::Other);
    int j = i + 1;
    while (true) {
        if (j >= end || tk(j).kind != K::Variable)
            fail(j, QStringLiteral("DECLARE değişken adı"));
        const int nameAt = j;
        const QString name = lowerName(text(j));
        ++j;
        if (isKw(j, end, kAS))
            ++j;
        if (vars_.count(name) || tableVars_.count(name))
            fail(nameAt, QStringLiteral("T-SQL değişkeni %1 ikinci kez tanımlanıyor").arg(text(nameAt).toString()));
        if (isKw(j, end, kTABLE)) {
            // T-SQL declares a table variable alone.
            if (nameAt != i + 1 || j + 1 >= end || tk(j + 1).kind != K::LParen || match_[size_t(j + 1)] + 1 != end)
                fail(nameAt, QStringLiteral("tablo değişkeni %1 başka değişkenlerle aynı DECLARE içinde").arg(text(nameAt).toString()));
            declareTable(nameAt, j, end);
            break;
        }
        if (j < end && tk(j).kind == K::Word && text(j).compare(u"CURSOR", Qt::CaseInsensitive) == 0)
            fail(j, QStringLiteral("imleç (DECLARE .. CURSOR)"));
        int typeE = j;
        while (typeE < end && tk(typeE).kind != K::Comma && !isOp(typeE, end, "="))
            typeE = after(typeE);
        // A type of the database's own (CREATE TYPE), a table type among them, named with its
        // schema; a name alone is refused as an unknown type below.
        if (j + 1 < typeE && (tk(j).kind == K::Word || tk(j).kind == K::QIdent) && tk(j + 1).kind == K::Dot)
            fail(j, QStringLiteral("kullanıcı tanımlı tür %1 (tablo türü değişkeni)").arg(s_.mid(tk(j).pos, tk(typeE - 1).pos + tk(typeE - 1).len - tk(j).pos).toString()));
        const TypeSpec ts = typeSpec(j, typeE);
        j = typeE;
        if (isOp(j, end, "=")) {
            int valueE = j + 1;
            while (valueE < end && tk(valueE).kind != K::Comma)
                valueE = after(valueE);
            if (valueE == j + 1)
                fail(j, QStringLiteral("DECLARE değeri"));
            SqlStep step;
            step.kind = SqlStep::Kind::Assign;
            step.sql = finish(QStringLiteral("SELECT ") + convertTo(ts, j + 1, valueE, -1, j), j + 1, valueE);
            step.binds = takeBinds();
            step.assigns << name;
            out.append(step);
            j = valueE;
        }
        // Declared after its own value is read: DECLARE @a int = @a is an error in T-SQL too.
        vars_.emplace(name, ts);
        if (j >= end)
            break;
        if (tk(j).kind != K::Comma)
            fail(j, QStringLiteral("DECLARE"));
        ++j;
    }
    i = end;
}

// DECLARE @t TABLE (column, .., keys): a temporary table "@t". It is made among the first steps
// of the text (T-SQL declares a variable for the whole text, a branch's too), after dropping
// one an earlier text may have left while its rows were read; the connection drops it when
// the text is done. It takes no part in T-SQL's transactions, which a text cannot begin or end.
void Translator::declareTable(int nameAt, int tableAt, int end)
{
    for (int q = tableAt; q < end; ++q)
        if (tk(q).kind == K::Placeholder || tk(q).kind == K::Variable)
            fail(q, QStringLiteral("tablo değişkeni tanımında parametre ya da değişken"));
    const QString name = lowerName(text(nameAt));
    TableVariable tv;
    // A name declared again after a GO is a table of its own: the earlier batch's lives on
    // until the text ends.
    const int earlier = tableVarBatches_[name]++;
    tv.table = earlier ? name + u'~' + QString::number(earlier + 1) : name;
    QStringList domains;
    ColumnKeys identity;
    const QString what = QStringLiteral("DECLARE %1 TABLE").arg(text(nameAt).toString());
    const QString columns = tableElements(tableAt + 1, domains, what, true, &tv.columns, &identity);
    if (identity.identity)
        tv.identity = int(tv.columns.indexOf(identity.raw));
    if (pg_)
        addDomainSteps(domains, *script_);
    const QString table = quoteName(tv.table);
    SqlStep create = statement(finish(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(table, columns), tableAt, end), false);
    // PostgreSQL tells of a table that IF EXISTS did not find (one a rollback took) on the error
    // output: it is looked for first.
    create.tableVariableDrop =
        pg_ ? QStringLiteral("DO $$BEGIN IF to_regclass('pg_temp.%1') IS NOT NULL THEN DROP TABLE pg_temp.%1; END IF; END$$").arg(table)
            : QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(table);
    script_->append(create);
    // SQLite's row numbers start above the table's count in sqlite_sequence.
    if (identity.identity && !pg_ && identity.seed != 1)
        script_->append(statement(QStringLiteral("INSERT INTO temp.sqlite_sequence (name, seq) VALUES ('%1', %2)")
                                      .arg(QString(tv.table).replace(u'\'', QStringLiteral("''")), QString::number(identity.seed - 1)),
                                  false));
    tableVars_.emplace(name, std::move(tv));
    forgetFromTables(); // the FROM lists name one more table
}

const TableVariable *Translator::tableVariable(int i) const
{
    if (tableVars_.empty() || i < 0 || i >= int(t_.size()) || tk(i).kind != K::Variable)
        return nullptr;
    const auto tv = tableVars_.find(lowerName(text(i)));
    return tv == tableVars_.end() ? nullptr : &tv->second;
}

bool Translator::tablePosition(int i) const
{
    if (i <= 0)
        return false;
    const int n = int(t_.size());
    const int p = i - 1;
    if (tk(p).kind == K::RParen) {
        const int open = match_[size_t(p)];
        return open >= 2 && isKw(open - 1, n, kTOP) && (isKw(open - 2, n, kDELETE) || isKw(open - 2, n, kINSERT));
    }
    if (tk(p).kind == K::Word)
        return tk(p).kw == kFROM || tk(p).kw == kJOIN || tk(p).kw == kINTO || tk(p).kw == kINSERT || tk(p).kw == kUPDATE ||
               tk(p).kw == kDELETE;
    if (tk(p).kind != K::Comma)
        return false;
    // A comma of a FROM list: FROM comes before it, not another clause.
    for (int q = p - 1; q >= 0; --q) {
        const Tok &t = tk(q);
        if (t.kind == K::RParen) {
            q = match_[size_t(q)];
            continue;
        }
        if (t.kind == K::LParen || t.kind == K::Semi)
            return false;
        if (t.kind != K::Word || t.kw == kNone)
            continue;
        if (t.kw == kFROM)
            return true;
        if (t.kw == kSELECT || t.kw == kWHERE || t.kw == kSET || t.kw == kGROUP || t.kw == kORDER || t.kw == kHAVING ||
            t.kw == kVALUES || t.kw == kBY || t.kw == kINTO || isStatementStart(t.kw))
            return false;
    }
    return false;
}

// SET @a = value
void Translator::setStatement(int &i, int e, SqlScript &out)
{
    const int end = findEnd(i, e, StmtKind::Other);
    const int at = i + 1;
    const auto var = vars_.find(lowerName(text(at)));
    if (var == vars_.end())
        fail(at, QStringLiteral("T-SQL değişkeni %1 tanımlanmamış (DECLARE)").arg(text(at).toString()));
    if (at + 1 < end && tk(at + 1).kind == K::Op && text(at + 1).size() == 2 && text(at + 1)[1] == u'=')
        fail(at + 1, QStringLiteral("bileşik atama '%1'").arg(text(at + 1).toString()));
    if (!isOp(at + 1, end, "=") || at + 2 >= end)
        fail(at, QStringLiteral("SET atama"));
    SqlStep step;
    step.kind = SqlStep::Kind::Assign;
    step.sql = finish(QStringLiteral("SELECT ") + convertTo(var->second, at + 2, end, -1, at), at + 2, end);
    step.binds = takeBinds();
    step.assigns << var->first;
    out.append(step);
    i = end;
}

// SELECT @a = x [, @b = y] [FROM ..]: every item of the list assigns a variable.
SqlStep Translator::assignStatement(int b, int e)
{
    SqlStep step;
    step.kind = SqlStep::Kind::Assign;
    int from = e;
    for (int q = b + 1; q < e; q = after(q))
        if (isKw(q, e, kFROM)) {
            from = q;
            break;
        }
    std::vector<int> marked;
    int item = b + 1;
    for (int q = b + 1; q <= from; q = q < from ? after(q) : q + 1) {
        if (q < from && tk(q).kind != K::Comma)
            continue;
        if (tk(item).kind != K::Variable || !isOp(item + 1, from, "=") || item + 2 >= q)
            fail(item, QStringLiteral("SELECT içinde değişkene atama ile sütun bir arada"));
        const auto var = vars_.find(lowerName(text(item)));
        if (var == vars_.end())
            fail(item, QStringLiteral("T-SQL değişkeni %1 tanımlanmamış (DECLARE)").arg(text(item).toString()));
        step.assigns << var->first;
        marked.push_back(item);
        item = q + 1;
    }
    for (int m : marked)
        skip_[size_t(m)] = skip_[size_t(m + 1)] = true;
    step.sql = plain(b, e);
    step.binds = takeBinds();
    for (int m : marked)
        skip_[size_t(m)] = skip_[size_t(m + 1)] = false;
    return step;
}

} // namespace tov::db::tsql
