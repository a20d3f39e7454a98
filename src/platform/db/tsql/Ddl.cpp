// Table and view definitions: ALTER TABLE, CREATE VIEW and INDEX, DROP.
#include "platform/db/tsql/Translator.h"

#include <algorithm>
#include <cstring>

namespace tov::db::tsql {

// For the three binary types only the keyword and the upper-case name are set; a length such as
// the 50 in VARBINARY(50) is not read here. Other types go to typeSpec, the reader CAST uses.
TypeSpec Translator::ddlTypeSpec(int b, int e)
{
    // DDL also knows binary types that CAST does not.
    if (b < e && tk(b).kind == K::Word && (tk(b).kw == kIMAGE || tk(b).kw == kVARBINARY || tk(b).kw == kBINARY)) {
        TypeSpec ts;
        ts.kw = tk(b).kw;
        ts.name = upperName(text(b));
        return ts;
    }
    return typeSpec(b, e);
}

// Each entry is "name|definition". The steps must run before the statement whose columns use the
// domains. PostgreSQL has no CREATE DOMAIN IF NOT EXISTS, so each domain becomes an If step: its
// query gives 1 where the type is missing, and the CREATE stands in thenSteps.
void Translator::addDomainSteps(const QStringList &domains, SqlScript &out)
{
    QStringList seen;
    for (const QString &d : domains) {
        const QString name = d.section(u'|', 0, 0);
        // Two columns of one domain bring the same entry twice; the first is enough.
        if (seen.contains(name))
            continue;
        seen << name;
        SqlStep step;
        step.kind = SqlStep::Kind::If;
        step.sql = QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_type WHERE typname = '%1') THEN 0 ELSE 1 END").arg(name);
        SqlStep create;
        // section(u'|', 1) takes everything behind the first bar, so a definition that has a bar
        // of its own stays whole.
        create.sql = QStringLiteral("CREATE DOMAIN %1 AS %2").arg(name, d.section(u'|', 1));
        step.thenSteps.append(create);
        out.append(step);
    }
}

// Expects i at ALTER and moves it to the statement's end on success. One T-SQL statement may add
// or drop several columns; each becomes an ALTER TABLE of its own, since SQLite takes one column
// per statement.
void Translator::alterStatement(int &i, int e, SqlScript &out)
{
    const int end = findEnd(i, e, StmtKind::AlterTable);
    if (!isKw(i + 1, end, kTABLE))
        fail(i, QStringLiteral("ALTER %1").arg(i + 1 < end ? text(i + 1).toString().toUpper() : QString()));
    int j = i + 2;
    if (j >= end || (tk(j).kind != K::Word && tk(j).kind != K::QIdent))
        fail(j, QStringLiteral("ALTER TABLE adı"));
    const int nameE = chainEnd(j, end);
    const QString table = sub(j, nameE);
    j = nameE;
    // WITH CHECK or NOCHECK stands before ADD and says whether existing rows are tested. It is
    // refused rather than skipped, as skipping would lose that choice.
    if (isKw(j, end, kWITH))
        fail(j, QStringLiteral("ALTER TABLE .. WITH CHECK/NOCHECK"));
    if (isKw(j, end, kADD)) {
        ++j;
        if (isKw(j, end, kCOLUMN))
            ++j;
        const std::uint16_t what = kw(j, end);
        // Only columns can be added here. Asked before the split at commas, so that a constraint
        // is refused under its own name instead of as a bad column.
        if (what == kCONSTRAINT || what == kPRIMARY || what == kUNIQUE || what == kFOREIGN || what == kCHECK ||
            what == kINDEX)
            fail(j, QStringLiteral("ALTER TABLE .. ADD %1").arg(text(j).toString().toUpper()));
        QStringList domains;
        QStringList sqls;
        int start = j;
        // The last round has q == end, which closes the final column as a comma would. after(q)
        // steps over a group in parentheses, so the comma in DECIMAL(10, 2) does not split a
        // column: "a DECIMAL(10, 2), b INT" gives two ranges.
        for (int q = j; q <= end; q = q < end ? after(q) : q + 1) {
            if (q < end && tk(q).kind != K::Comma)
                continue;
            sqls << addColumnSql(table, start, q, domains);
            start = q + 1;
        }
        // The domains are known only once every column has been translated, yet must exist before
        // the first ALTER runs. That is why the SQL is gathered in sqls first and appended after
        // these steps.
        if (pg_)
            addDomainSteps(domains, out);
        for (const QString &s : sqls)
            out.append(statement(s, false));
        i = end;
        return;
    }
    if (isKw(j, end, kDROP) && isKw(j + 1, end, kCOLUMN)) {
        j += 2;
        // The one-name check below would stop IF EXISTS as well; this one tells the reader why.
        if (isKw(j, end, kIF))
            fail(j, QStringLiteral("DROP COLUMN IF EXISTS"));
        int start = j;
        for (int q = j; q <= end; q = q < end ? after(q) : q + 1) {
            if (q < end && tk(q).kind != K::Comma)
                continue;
            // A dropped column is exactly one token. This also stops an empty place, as in "a, ,
            // b" or a DROP COLUMN without a name, where q equals start.
            if (q != start + 1 || (tk(start).kind != K::Word && tk(start).kind != K::QIdent))
                fail(start, QStringLiteral("DROP COLUMN"));
            out.append(statement(finish(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, nameText(start)), start, q), false));
            start = q + 1;
        }
        i = end;
        return;
    }
    if (isKw(j, end, kALTER))
        fail(j, QStringLiteral("ALTER TABLE .. ALTER COLUMN (sütun genişletme dialect üzerinden yapılır)"));
    fail(j, QStringLiteral("ALTER TABLE"));
}

// Translates one column of ADD. No ColumnKeys are passed, so columnDefinition refuses PRIMARY KEY,
// UNIQUE, CHECK and IDENTITY on this path.
QString Translator::addColumnSql(const QString &table, int b, int e, QStringList &domains)
{
    if (b >= e || (tk(b).kind != K::Word && tk(b).kind != K::QIdent) || (tk(b).kind == K::Word && isStructural(tk(b).kw)))
        fail(b, QStringLiteral("ALTER TABLE .. ADD sütun"));
    const QString sql = finish(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnDefinition(b, e, domains)), b, e);
    // Only the SQL text goes back to the caller, so a value bound to a variable would have no way
    // to travel with it.
    if (!takeBinds().isEmpty())
        fail(b, QStringLiteral("sütun tanımında T-SQL değişkeni"));
    return sql;
}

// "NAME type [NULL | NOT NULL] [DEFAULT ..]" in the engine's terms; with `keys` also
// [CONSTRAINT name] PRIMARY KEY, UNIQUE, CHECK (..) and IDENTITY [(seed, increment)].
QString Translator::columnDefinition(int b, int e, QStringList &domains, ColumnKeys *keys)
{
    // A bare structural keyword cannot name a column, but a quoted identifier may spell anything:
    // [ORDER] passes where ORDER does not.
    if (b >= e || (tk(b).kind != K::Word && tk(b).kind != K::QIdent) || (tk(b).kind == K::Word && isStructural(tk(b).kw)))
        fail(b, QStringLiteral("sütun tanımı"));
    const QString column = nameText(b);
    int j = b + 1;
    // The type is one token and, if a group follows directly, that group: for "Price DECIMAL(10,
    // 2) NOT NULL" typeE stands at NOT.
    int typeE = j + 1;
    if (typeE < e && tk(typeE).kind == K::LParen)
        typeE = match_[size_t(typeE)] + 1;
    if (j >= e)
        fail(b, QStringLiteral("sütun türü"));
    const TypeSpec ts = ddlTypeSpec(j, typeE);
    QString type = ddlType(ts, domains, j);
    QString sql;
    j = typeE;
    // A key's CLUSTERED or NONCLUSTERED is SQL Server's storage: both engines keep a key as an index.
    auto storage = [&] {
        if (isKw(j, e, kCLUSTERED) || isKw(j, e, kNONCLUSTERED))
            ++j;
    };
    // The options may come in any order. Each branch has to move j forward or fail, or the loop
    // would not end.
    while (j < e) {
        const std::uint16_t k = kw(j, e);
        // The keyword behind "CONSTRAINT name". In "CONSTRAINT DF_Qty DEFAULT 0" it is DEFAULT:
        // the first two tokens are skipped and the next round reads DEFAULT as if it had no name.
        // Where it is not one accepted here, the CONSTRAINT itself ends in the error below.
        const std::uint16_t named = k == kCONSTRAINT && j + 2 < e ? kw(j + 2, e) : std::uint16_t(kNone);
        // Nothing is written for NULL: a column takes NULL by default in both engines.
        if (k == kNULL) {
            ++j;
        } else if (k == kNOT && isKw(j + 1, e, kNULL)) {
            sql += QStringLiteral(" NOT NULL");
            // Remembered so that tableElements does not write NOT NULL a second time on a key
            // column.
            if (keys)
                keys->notNull = true;
            j += 2;
        } else if (named == kDEFAULT || (keys && (named == kPRIMARY || named == kUNIQUE || named == kCHECK))) {
            j += 2; // the constraint's own name is SQL Server's
        } else if (k == kDEFAULT) {
            ++j;
            // Finds where the default ends, as further options may follow it: a group, a sign with
            // its operand, a function call with its arguments, or one token.
            int q = j;
            if (q < e && tk(q).kind == K::LParen)
                q = match_[size_t(q)] + 1;
            else if (q < e && tk(q).kind == K::Op && (text(q) == u"-" || text(q) == u"+"))
                q += 2;
            else if (q < e && tk(q).kind == K::Word && q + 1 < e && tk(q + 1).kind == K::LParen)
                q = match_[size_t(q + 1)] + 1;
            else
                ++q;
            // Catches a DEFAULT with nothing behind it and a sign without an operand; in both q
            // has run past e.
            if (q > e)
                fail(j, QStringLiteral("DEFAULT"));
            QString v = sub(j, q);
            while (v.startsWith(u'(') && v.endsWith(u')') && v.size() >= 2)
                v = v.mid(1, v.size() - 2).trimmed();
            const bool simple = !v.isEmpty() && (v.front() == u'\'' || v.front().isDigit() || v.front() == u'-' ||
                                                 v.compare(u"NULL", Qt::CaseInsensitive) == 0);
            // A function call such as a current time goes in parentheses, because SQLite takes an
            // expression as a default only in that form. A quoted text, a number or NULL is
            // written bare.
            sql += QStringLiteral(" DEFAULT ") + (simple ? v : u'(' + v + u')');
            j = q;
        } else if (k == kCOLLATE) {
            j += 2; // text columns take the engine's Turkish case-insensitive comparison
        } else if (keys && k == kPRIMARY && isKw(j + 1, e, kKEY)) {
            // PRIMARY KEY and UNIQUE are only noted in keys, not written. Which words they become
            // depends on the other columns, which tableElements alone can see.
            keys->primary = true;
            j += 2;
            storage();
        } else if (keys && k == kUNIQUE) {
            keys->unique = true;
            ++j;
            storage();
        } else if (keys && k == kCHECK && j + 1 < e && tk(j + 1).kind == K::LParen) {
            sql += QStringLiteral(" CHECK (") + sub(j + 2, match_[size_t(j + 1)]) + u')';
            j = match_[size_t(j + 1)] + 1;
        } else if (keys && k == kIDENTITY && !keys->identity) {
            // Fails for a type such as DECIMAL: the numbers made are whole ones, and on SQLite the
            // column's type is replaced by INTEGER altogether.
            if (ts.kw != kINT && ts.kw != kINTEGER && ts.kw != kBIGINT && ts.kw != kSMALLINT && ts.kw != kTINYINT)
                fail(j, QStringLiteral("IDENTITY sütun türü %1").arg(ts.name));
            keys->identity = true;
            const int at = j++;
            // The list is optional; without it seed and increment keep the values ColumnKeys
            // starts with. IDENTITY (5, 2) sets seed 5 and increment 2. An increment of 0 would
            // repeat the same number and is refused.
            if (j < e && tk(j).kind == K::LParen) {
                const auto list = args(j);
                if (list.size() != 2 || !isIntegerLiteral(list[0].first, list[0].second, &keys->seed) ||
                    !isIntegerLiteral(list[1].first, list[1].second, &keys->increment) || keys->increment == 0)
                    fail(at, QStringLiteral("IDENTITY (başlangıç, artış)"));
                j = match_[size_t(j)] + 1;
            }
            // SQLite counts a table's own row numbers from 1 up by one.
            if (!pg_ && keys->increment != 1)
                fail(at, QStringLiteral("IDENTITY artışı %1 (SQLite yalnız 1 artırır)").arg(keys->increment));
            // A seed above 1 passes, though the column text written for SQLite has no place for
            // it; it remains in keys->seed.
            if (!pg_ && keys->seed < 1)
                fail(at, QStringLiteral("IDENTITY başlangıcı %1 (SQLite 1'den başlar)").arg(keys->seed));
        } else {
            fail(j, QStringLiteral("sütun tanımı %1").arg(text(j).toString()));
        }
    }
    // smallmoney holds -214,748.3648 .. 214,748.3647: PostgreSQL's domain checks it, SQLite's
    // column a check of this name, whose failure reads as the overflow error.
    if (!pg_ && ts.kw == kSMALLMONEY)
        sql += QStringLiteral(" CONSTRAINT tov_smallmoney CHECK (%1 BETWEEN -214748.3648 AND 214748.3647)").arg(column);
    if (keys) {
        // name is the column in the engine's spelling, raw the plain name from the source. SQLite
        // accepts AUTOINCREMENT only after exactly INTEGER PRIMARY KEY, so there the translated
        // type is dropped. On PostgreSQL, IDENTITY (5, 2) adds START WITH 5 INCREMENT BY 2 behind
        // the type.
        keys->name = column;
        keys->raw = partValue(b);
        if (keys->identity)
            type = pg_ ? type + QStringLiteral(" GENERATED ALWAYS AS IDENTITY (START WITH %1 INCREMENT BY %2)")
                                    .arg(QString::number(keys->seed), QString::number(keys->increment))
                       : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return column + u' ' + type + sql;
}

// Translates the list whose opening parenthesis is g, in two passes: the first reads columns and
// table constraints, the second writes the keys, which need to know whether some column is
// SQLite's row number. Columns come before constraints in the result whatever their order in the
// source. domains is filled for the caller, who has to create them ahead of the table; names gets
// the columns' source names in order.
QString Translator::tableElements(int g, QStringList &domains, const QString &what, bool identity, QStringList *names,
                                  ColumnKeys *identityColumn)
{
    struct Column {
        QString sql;
        ColumnKeys keys;
    };
    std::vector<Column> columns;
    QStringList constraints;
    QStringList keyColumns; // of a table-level PRIMARY KEY
    const auto list = args(g);
    if (list.empty())
        fail(g, what + QStringLiteral(" (sütunlar)"));
    for (const auto &[cb, ce] : list) {
        int j = cb;
        // A table constraint's name is dropped, as a column constraint's is; j then stands on the
        // keyword that tells its kind.
        if (isKw(j, ce, kCONSTRAINT) && j + 2 < ce)
            j += 2;
        const std::uint16_t k = kw(j, ce);
        if (k == kFOREIGN || k == kINDEX || (k == kCONSTRAINT && j == cb))
            fail(j, QStringLiteral("%1 .. %2").arg(what, text(j).toString().toUpper()));
        if (k == kPRIMARY || k == kUNIQUE) {
            const bool primary = k == kPRIMARY;
            j += primary ? 1 : 0;
            if (primary && !isKw(j, ce, kKEY))
                fail(j, QStringLiteral("%1 .. PRIMARY KEY").arg(what));
            ++j;
            if (isKw(j, ce, kCLUSTERED) || isKw(j, ce, kNONCLUSTERED))
                ++j;
            // The column list must close the element, so index options or a file group behind it
            // are refused.
            if (j >= ce || tk(j).kind != K::LParen || match_[size_t(j)] + 1 != ce)
                fail(j, QStringLiteral("%1 .. %2 (sütunlar)").arg(what, primary ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE")));
            QStringList keyNames;
            for (const auto &[kb, ke] : args(j)) {
                // ASC and DESC order SQL Server's index; the key is the same either way.
                const int last = isKw(ke - 1, ce, kASC) || isKw(ke - 1, ce, kDESC) ? ke - 1 : ke;
                // A key column is one name: "Id DESC" passes with DESC cut off, while an
                // expression or an empty place fails.
                if (last != kb + 1 || (tk(kb).kind != K::Word && tk(kb).kind != K::QIdent))
                    fail(kb, QStringLiteral("%1 .. anahtar sütunu").arg(what));
                keyNames << nameText(kb);
            }
            if (primary)
                keyColumns = keyNames;
            constraints << QStringLiteral("%1 (%2)").arg(primary ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE"), keyNames.join(QStringLiteral(", ")));
            continue;
        }
        // Taken as a table constraint only where the group fills the whole element; ce - 1 is its
        // closing parenthesis.
        if (k == kCHECK && j + 1 < ce && tk(j + 1).kind == K::LParen && match_[size_t(j + 1)] + 1 == ce) {
            constraints << QStringLiteral("CHECK (") + sub(j + 2, ce - 1) + u')';
            continue;
        }
        Column c;
        c.sql = columnDefinition(cb, ce, domains, &c.keys);
        if (c.keys.identity && !identity)
            fail(cb, QStringLiteral("%1 .. IDENTITY").arg(what));
        if (c.keys.identity && identityColumn) {
            // Compared with what an earlier column stored there, so the caller must hand in a
            // ColumnKeys whose identity is still false.
            if (identityColumn->identity)
                fail(cb, QStringLiteral("%1 .. ikinci IDENTITY sütunu").arg(what));
            *identityColumn = c.keys;
        }
        columns.push_back(std::move(c));
    }
    // A key's columns are NOT NULL, as SQL Server makes them (SQLite would take NULL in a key).
    // SQLite's IDENTITY is the table's row number, its own primary key: another key of the table
    // is a unique one there.
    const auto rowNumber = std::find_if(columns.begin(), columns.end(), [&](const Column &c) { return c.keys.identity && !pg_; });
    // Names in a key list match their columns without regard to case: PRIMARY KEY (ID) makes the
    // column Id NOT NULL.
    auto isKey = [&](const QString &name) {
        return std::any_of(keyColumns.begin(), keyColumns.end(), [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    };
    QStringList out;
    for (Column &c : columns) {
        // rowNumber points into columns, so columns must not grow or shrink from here on. On
        // PostgreSQL it is always end().
        const bool rowid = rowNumber != columns.end() && &c == &*rowNumber;
        // The row number's type already says PRIMARY KEY and needs nothing added.
        if (!rowid && (c.keys.primary || isKey(c.keys.name)) && !c.keys.notNull)
            c.sql += QStringLiteral(" NOT NULL");
        // A table has one primary key. With "Id INT IDENTITY, Code INT PRIMARY KEY" on SQLite, Id
        // holds it and Code ends in NOT NULL UNIQUE. A column marked both primary and unique gets
        // one of the words.
        if (!rowid && c.keys.primary)
            c.sql += rowNumber != columns.end() ? QStringLiteral(" UNIQUE") : QStringLiteral(" PRIMARY KEY");
        else if (!rowid && c.keys.unique)
            c.sql += QStringLiteral(" UNIQUE");
        out << c.sql;
        if (names)
            *names << c.keys.raw;
    }
    for (QString &k : constraints) {
        if (rowNumber != columns.end() && k.startsWith(QStringLiteral("PRIMARY KEY"))) {
            if (keyColumns.size() == 1 && keyColumns.front().compare(rowNumber->keys.name, Qt::CaseInsensitive) == 0)
                continue; // the row number is the key already
            // 11 is the length of "PRIMARY KEY": "PRIMARY KEY (A, B)" becomes "UNIQUE (A, B)".
            k = QStringLiteral("UNIQUE") + k.mid(11);
        }
        out << k;
    }
    return out.join(QStringLiteral(", "));
}

// CREATE TABLE #name (column, ..): a temporary table of this connection. The program's own
// tables are made by the dialect from their specifications.
void Translator::createTempTable(int &i, int e, SqlScript &out)
{
    const int end = findEnd(i, e, StmtKind::Other);
    const int name = i + 2;
    // The list must end the statement, so a file group or a table option behind it is refused.
    if (name + 1 >= end || tk(name + 1).kind != K::LParen || match_[size_t(name + 1)] + 1 != end)
        fail(name, QStringLiteral("CREATE TABLE #tablo (sütunlar)"));
    QStringList domains;
    // The false refuses an IDENTITY column on this path.
    const QString columns = tableElements(name + 1, domains, QStringLiteral("CREATE TABLE"), false);
    if (pg_)
        addDomainSteps(domains, out);
    const QString sql = QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(quoteName(text(name)), columns);
    out.append(statement(finish(sql, i, end), false));
    i = end;
}

// Handles a view, an index or a # table and fails for the rest. Expects i at CREATE and moves it
// behind the statement it has translated.
void Translator::createStatement(int &i, int e, SqlScript &out)
{
    int j = i + 1;
    if (isKw(j, e, kVIEW)) {
        const int end = findEnd(i, e, StmtKind::CreateView);
        ++j;
        if (j >= end || (tk(j).kind != K::Word && tk(j).kind != K::QIdent))
            fail(j, QStringLiteral("CREATE VIEW adı"));
        const int nameE = chainEnd(j, end);
        QString head = QStringLiteral("CREATE VIEW ") + sub(j, nameE);
        j = nameE;
        if (j < end && tk(j).kind == K::LParen) {
            head += QStringLiteral(" (") + sub(j + 1, match_[size_t(j)]) + u')';
            j = match_[size_t(j)] + 1;
        }
        // Options such as SCHEMABINDING are refused; a body that opens with a common table
        // expression is refused by the next check, which wants SELECT right behind AS.
        if (isKw(j, end, kWITH))
            fail(j, QStringLiteral("CREATE VIEW .. WITH"));
        if (!isKw(j, end, kAS) || !isKw(j + 1, end, kSELECT))
            fail(j, QStringLiteral("CREATE VIEW .. AS SELECT"));
        // emitRange writes into out_, which the translator's methods share. What earlier work left
        // there must go first, or it would land in the view's text.
        out_.clear();
        forceSpace_ = false;
        emitRange(j + 1, end);
        out.append(statement(finish(head + QStringLiteral(" AS ") + out_.trimmed(), i, end), false));
        i = end;
        return;
    }
    bool unique = false;
    if (isKw(j, e, kUNIQUE)) {
        unique = true;
        ++j;
    }
    if (isKw(j, e, kCLUSTERED) || isKw(j, e, kNONCLUSTERED))
        ++j;
    if (isKw(j, e, kINDEX)) {
        const int end = findEnd(i, e, StmtKind::Other);
        ++j;
        if (j >= end || (tk(j).kind != K::Word && tk(j).kind != K::QIdent))
            fail(j, QStringLiteral("CREATE INDEX adı"));
        const QString name = nameText(j);
        ++j;
        if (!isKw(j, end, kON))
            fail(j, QStringLiteral("CREATE INDEX .. ON"));
        ++j;
        if (j >= end || (tk(j).kind != K::Word && tk(j).kind != K::QIdent))
            fail(j, QStringLiteral("CREATE INDEX tablosu"));
        const int tableE = chainEnd(j, end);
        const QString table = sub(j, tableE);
        j = tableE;
        if (j >= end || tk(j).kind != K::LParen)
            fail(j, QStringLiteral("CREATE INDEX sütunları"));
        const QString cols = sub(j + 1, match_[size_t(j)]);
        j = match_[size_t(j)] + 1;
        if (isKw(j, end, kWITH))
            fail(j, QStringLiteral("CREATE INDEX .. WITH (%1)").arg(j + 2 < end ? text(j + 2).toString() : QString()));
        // Leaving these out would change what the index does: a unique index without its WHERE
        // would also reject duplicates among rows the filter exempts.
        if (isKw(j, end, kINCLUDE) || isKw(j, end, kWHERE))
            fail(j, QStringLiteral("CREATE INDEX .. %1").arg(text(j).toString().toUpper()));
        // Only a file group of one token, as in ON [PRIMARY], is dropped. A partition scheme with
        // its column is longer and fails at the next check.
        if (isKw(j, end, kON) && j + 2 == end)
            j = end; // file group
        if (j != end)
            fail(j, QStringLiteral("CREATE INDEX"));
        out.append(statement(finish(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table, cols),
                                    i, end),
                             false));
        i = end;
        return;
    }
    // A single # is a table of the connection. ## is one that other connections see, which a TEMP
    // table cannot be, so it goes on to the error.
    if (isKw(i + 1, e, kTABLE) && i + 2 < e && tk(i + 2).kind == K::Word && text(i + 2).startsWith(u'#') &&
        !text(i + 2).startsWith(QStringLiteral("##"))) {
        createTempTable(i, e, out);
        return;
    }
    fail(i, QStringLiteral("CREATE %1 (tablolar ve yordamlar dialect ile oluşturulur)").arg(i + 1 < e ? text(i + 1).toString().toUpper() : QString()));
}

// Takes the range of one whole DROP and one object: in "DROP TABLE a, b" the name ends at the
// comma, short of e, and the statement is refused.
void Translator::dropStatement(int b, int e, SqlScript &out)
{
    const std::uint16_t what = kw(b + 1, e);
    if (what != kTABLE && what != kVIEW && what != kINDEX)
        fail(b, QStringLiteral("DROP %1").arg(b + 1 < e ? text(b + 1).toString().toUpper() : QString()));
    int j = b + 2;
    bool ifExists = false;
    if (isKw(j, e, kIF) && isKw(j + 1, e, kEXISTS)) {
        ifExists = true;
        j += 2;
    }
    if (j >= e || (tk(j).kind != K::Word && tk(j).kind != K::QIdent))
        fail(j, QStringLiteral("DROP adı"));
    int nameE = chainEnd(j, e);
    QString name;
    if (what == kINDEX) {
        // DROP INDEX T.IX and DROP INDEX IX ON T both name the index alone on these engines.
        name = nameText(nameE - 1);
        // The table behind ON is read only to find where the statement ends; it is not written.
        if (isKw(nameE, e, kON))
            nameE = chainEnd(nameE + 1, e);
    } else {
        name = sub(j, nameE);
    }
    if (nameE != e)
        fail(nameE, QStringLiteral("DROP"));
    out.append(statement(finish(QStringLiteral("DROP %1 %2%3")
                                    .arg(what == kTABLE ? QStringLiteral("TABLE") : what == kVIEW ? QStringLiteral("VIEW") : QStringLiteral("INDEX"),
                                         ifExists ? QStringLiteral("IF EXISTS ") : QString(), name),
                                b, e),
                         false));
}

} // namespace tov::db::tsql
