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
        const QString name = text(j).toString().toLower();
        ++j;
        if (isKw(j, end, kAS))
            ++j;
        if (isKw(j, end, kTABLE))
            fail(j, QStringLiteral("tablo değişkeni %1 (DECLARE .. TABLE)").arg(text(nameAt).toString()));
        if (j < end && tk(j).kind == K::Word && text(j).compare(u"CURSOR", Qt::CaseInsensitive) == 0)
            fail(j, QStringLiteral("imleç (DECLARE .. CURSOR)"));
        int typeE = j;
        while (typeE < end && tk(typeE).kind != K::Comma && !isOp(typeE, end, "="))
            typeE = after(typeE);
        const TypeSpec ts = typeSpec(j, typeE);
        if (vars_.count(name))
            fail(nameAt, QStringLiteral("T-SQL değişkeni %1 ikinci kez tanımlanıyor").arg(text(nameAt).toString()));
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

// SET @a = value
void Translator::setStatement(int &i, int e, SqlScript &out)
{
    const int end = findEnd(i, e, StmtKind::Other);
    const int at = i + 1;
    const auto var = vars_.find(text(at).toString().toLower());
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
        const auto var = vars_.find(text(item).toString().toLower());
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
