// Columns of derived tables, common table expressions and (VALUES ..) AS t (c), typed by their
// select items, and scalar subqueries typed by their one item.
#include "platform/db/tsql/Translator.h"

#include <algorithm>
#include <tuple>

namespace tov::db::tsql {

// From the SELECT at s to its first item. In "SELECT DISTINCT TOP (5) PERCENT a" it passes
// DISTINCT, steps over the group behind TOP and then over PERCENT, and returns the index of a. The
// order of the checks follows T-SQL's grammar, where DISTINCT stands before TOP.
int Translator::selectListBegin(int s, int e) const
{
    int j = s + 1;
    if (isKw(j, e, kDISTINCT) || isKw(j, e, kALL))
        ++j;
    if (isKw(j, e, kTOP) && j + 1 < e) {
        j = after(j + 1);
        if (isKw(j, e, kPERCENT))
            ++j;
        if (isKw(j, e, kWITH) && isKw(j + 1, e, kTIES))
            j += 2;
    }
    return j;
}

// Fills items with half-open token ranges, one per select item, dropping what they held before. A
// '*' is one item however many columns it stands for, so an item's index is a column's position
// only while no '*' precedes it.
void Translator::selectItems(int s, int e, std::vector<std::pair<int, int>> &items)
{
    items.clear();
    const int b = selectListBegin(s, e);
    const int end = selectListEnd(b, e);
    int item = b;
    // The round with q == end closes the last item. after(q) keeps commas inside a function's
    // arguments from splitting one.
    for (int q = b; q <= end; q = q < end ? after(q) : q + 1) {
        if (q < end && tk(q).kind != K::Comma)
            continue;
        if (q > item)
            items.emplace_back(item, q);
        item = q + 1;
    }
}

// Splits a query at its own UNION, EXCEPT and INTERSECT; those inside parentheses are stepped
// over. There is at least one branch in the result, which callers rely on when they read
// branches[0].
void Translator::queryBranches(int b, int e, std::vector<std::pair<int, int>> &branches) const
{
    branches.clear();
    int start = b;
    auto add = [&](int bb, int be) {
        // A branch in parentheses, perhaps with an ORDER BY after them: the SELECT inside.
        while (bb < be && tk(bb).kind == K::LParen && match_[size_t(bb)] < be) {
            // The end is taken from bb's partner before bb moves on. This also cuts off whatever
            // follows the closing parenthesis.
            be = match_[size_t(bb)];
            ++bb;
        }
        branches.emplace_back(bb, be);
    };
    for (int q = b; q < e; q = after(q)) {
        if (!isKw(q, e, kUNION) && !isKw(q, e, kEXCEPT) && !isKw(q, e, kINTERSECT))
            continue;
        add(start, q);
        start = isKw(q + 1, e, kALL) ? q + 2 : q + 1;
    }
    add(start, e);
}

// Fills derived_ and blocks_ in one pass over the text. derived_ gets an entry for each use of a
// derived table or common table expression; blocks_ gets one per query that has a FROM, JOIN or
// APPLY, listing its derived tables by index and its other tables by name. The flag is set first,
// so a text without any is not scanned again.
void Translator::readDerivedTables()
{
    derivedRead_ = true;
    const int n = int(t_.size());
    auto isName = [&](int j) { return j < n && (tk(j).kind == K::QIdent || (tk(j).kind == K::Word && (tk(j).kw == kNone || !isStructural(tk(j).kw)))); };
    // A group holding a query (also a UNION of groups) or VALUES rows.
    auto queryGroup = [&](int g) {
        int j = g + 1;
        while (j < n && tk(j).kind == K::LParen)
            ++j;
        return isKw(j, n, kSELECT) || (j == g + 1 && isKw(j, n, kVALUES));
    };
    // Most texts have none: asked once, before anything is kept.
    bool any = false;
    // A coarse test: a table hint's WITH passes it too, and then the full pass may still find
    // nothing.
    for (int q = 0; q + 1 < n && !any; ++q)
        any = isKw(q, n, kWITH) || (tk(q + 1).kind == K::LParen && (isKw(q, n, kFROM) || isKw(q, n, kJOIN) || isKw(q, n, kAPPLY) ||
                                                                      tk(q).kind == K::Comma) && queryGroup(q + 1));
    if (!any)
        return;
    struct Cte {
        // Token indexes: name is the expression's name, body and columns are opening parentheses
        // (columns is -1 without a list), and end is where the name stops being visible.
        int name, body, columns, end;
        bool recursive;
    };
    std::vector<Cte> ctes;
    // The common table expression a one-part table name at j names (also inside its own body,
    // where a recursive one reads itself).
    auto cteAt = [&](int j) -> const Cte * {
        // Searched from the latest backwards, so of two visible expressions with one name the
        // later one wins.
        for (auto c = ctes.rbegin(); c != ctes.rend(); ++c)
            if (c->name < j && j < c->end && partValue(c->name).compare(partValue(j), Qt::CaseInsensitive) == 0)
                return &*c;
        return nullptr;
    };
    // The query a FROM or JOIN at q (inside the group `group`, -1 none) belongs to.
    auto blockAt = [&](int q, int group) -> QueryBlock & {
        const int low = group + 1;
        int start = low;
        // Walks back to the nearest SELECT, UPDATE or DELETE on the same level. At a closing
        // parenthesis it jumps to the opening one, so a subquery's SELECT is not mistaken for the
        // query's own.
        for (int j = q - 1; j >= low; --j) {
            if (tk(j).kind == K::RParen) {
                j = match_[size_t(j)];
                continue;
            }
            if (isKw(j, n, kSELECT) || isKw(j, n, kUPDATE) || isKw(j, n, kDELETE)) {
                start = j;
                break;
            }
        }
        // Several joins of one query share its block, which is known by its first token.
        for (QueryBlock &qb : blocks_)
            if (qb.b == start)
                return qb;
        int end = n;
        if (group >= 0)
            end = match_[size_t(group)];
        else if (isKw(start, n, kSELECT) || isKw(start, n, kUPDATE) || isKw(start, n, kDELETE))
            end = findEnd(start, n, isKw(start, n, kSELECT) ? StmtKind::Select : isKw(start, n, kUPDATE) ? StmtKind::Update : StmtKind::Delete);
        // A block ends at the next set operator, so each branch of a UNION has a block and tables
        // of its own.
        for (int j = q; j < end; j = after(j))
            if (isKw(j, end, kUNION) || isKw(j, end, kEXCEPT) || isKw(j, end, kINTERSECT)) {
                end = j;
                break;
            }
        blocks_.push_back(QueryBlock{start, end, {}, {}, {}});
        // The reference holds only until the next block is added, since blocks_ may then move. The
        // caller asks anew at each FROM, JOIN or APPLY.
        return blocks_.back();
    };
    std::vector<int> open; // the groups around q
    for (int q = 0; q < n; ++q) {
        const Tok &t = tk(q);
        if (t.kind == K::LParen) {
            open.push_back(q);
            continue;
        }
        if (t.kind == K::RParen) {
            if (!open.empty())
                open.pop_back();
            continue;
        }
        if (t.kind != K::Word)
            continue;
        if (t.kw == kWITH) {
            // WITH name [(columns)] AS (query), .. : visible to the rest of its statement.
            int end = -1;
            for (int j = q + 1; isName(j);) {
                const int name = j++;
                int columns = -1;
                if (j < n && tk(j).kind == K::LParen) {
                    columns = j;
                    j = match_[size_t(j)] + 1;
                }
                // A WITH that does not go on as name AS ( adds nothing more; a hint such as WITH
                // (NOLOCK) does not even enter the loop.
                if (!isKw(j, n, kAS) || j + 1 >= n || tk(j + 1).kind != K::LParen)
                    break;
                const int body = j + 1, close = match_[size_t(body)];
                bool recursive = false;
                // A body that speaks its own name counts as recursive. Its columns are then typed
                // by the first branch alone, since the others read the very column being typed.
                for (int k = body + 1; k < close && !recursive; ++k)
                    recursive = (tk(k).kind == K::Word || tk(k).kind == K::QIdent) && partValue(k).compare(partValue(name), Qt::CaseInsensitive) == 0;
                if (end < 0)
                    end = findEnd(q, n, StmtKind::With);
                ctes.push_back(Cte{name, body, columns, end, recursive});
                j = close + 1;
                if (j >= n || tk(j).kind != K::Comma)
                    break;
                ++j;
            }
            // q stays at WITH and does not jump over the bodies, so the tables read inside them
            // get their blocks from the same pass.
            continue;
        }
        if (t.kw != kFROM && t.kw != kJOIN && t.kw != kAPPLY)
            continue;
        QueryBlock &block = blockAt(q, open.empty() ? -1 : open.back());
        // Reads one table after another while commas follow, as in "FROM a, (SELECT ..) b". A
        // join's ON ends the loop, and the next JOIN starts it again.
        for (int j = q + 1; j < n;) {
            if (tk(j).kind == K::LParen) {
                if (!queryGroup(j))
                    break;
                int a = match_[size_t(j)] + 1;
                if (isKw(a, n, kAS))
                    ++a;
                if (!isName(a))
                    break;
                const int columns = a + 1 < n && tk(a + 1).kind == K::LParen ? a + 1 : -1;
                block.derived.push_back(int(derived_.size()));
                // The columns field holds the parenthesis of a list as in "AS t (x, y)", or -1
                // where the body's own names count.
                derived_.push_back(DerivedTable{a, j, columns, false});
                j = columns >= 0 ? match_[size_t(columns)] + 1 : a + 1;
            } else if (isName(j) || tableVariable(j)) {
                const int c = tableVariable(j) ? j + 1 : chainEnd(j, n);
                int a = c;
                if (isKw(a, n, kAS))
                    ++a;
                const int alias = isName(a) ? a : -1;
                // Only a one-part name can be a common table expression; dbo.Orders and @rows
                // cannot. Each use gets its own entry with its own alias but the same body.
                if (const Cte *cte = c == j + 1 && tk(j).kind != K::Variable ? cteAt(j) : nullptr) {
                    block.derived.push_back(int(derived_.size()));
                    derived_.push_back(DerivedTable{alias >= 0 ? alias : j, cte->body, cte->columns, cte->recursive});
                } else {
                    // names and tables grow together and are read by the same index. Without an
                    // alias a table is known by the last part of its name: Orders for dbo.Orders.
                    block.names.push_back(alias >= 0 ? alias : c - 1);
                    block.tables << chainTable(j, c);
                }
                j = alias >= 0 ? alias + 1 : a;
                // Hints are stepped over so that the comma behind them is still seen, as in "FROM
                // a WITH (NOLOCK), b".
                if (isKw(j, n, kWITH) && j + 1 < n && tk(j + 1).kind == K::LParen)
                    ++j;
                if (j < n && tk(j).kind == K::LParen && isHintGroup(j))
                    j = match_[size_t(j)] + 1;
            } else {
                break;
            }
            if (j >= n || tk(j).kind != K::Comma)
                break;
            ++j;
        }
    }
    // blocks_ serve only to resolve derived columns and have no use without any.
    if (derived_.empty())
        blocks_.clear();
}

// Returns the index of the select item that makes the column, -1 for none, or -2 where no item has
// the name but a '*' may bring it. For "(SELECT x.*, Qty AS n FROM x) d", n gives 1 and any other
// name gives -2. The names are those of the first branch, as SQL names a UNION's columns.
int Translator::derivedPosition(int table, const QString &name)
{
    const DerivedTable &d = derived_[size_t(table)];
    auto named = [&](int tok) {
        // An alias may be written as a text, AS 'Total'; its quotes are cut off before the names
        // are compared.
        const QString n = tk(tok).kind == K::String ? text(tok).mid(1, text(tok).size() - 2).toString() : partValue(tok);
        return n.compare(name, Qt::CaseInsensitive) == 0;
    };
    const int close = match_[size_t(d.body)];
    std::vector<std::pair<int, int>> branches;
    queryBranches(d.body + 1, close, branches);
    const bool select = isKw(branches[0].first, branches[0].second, kSELECT);
    std::vector<std::pair<int, int>> items;
    if (select)
        selectItems(branches[0].first, branches[0].second, items);
    if (d.columnList >= 0) {
        // Named by position: the items up to it stand for one column each, no '*' among them.
        const RangeList list = args(d.columnList);
        // In "d (x, y)", y is position 1 and needs a second item. A '*' at or before that place
        // makes the count meaningless, so the answer is -1.
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (select && (k >= items.size() || isOp(items[k].second - 1, items[k].second, "*")))
                return -1;
            if (list[k].second == list[k].first + 1 && named(list[k].first))
                return int(k);
        }
        return -1;
    }
    // VALUES rows have no names of their own, so without a column list nothing can match.
    if (!select)
        return -1;
    bool star = false;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const auto [ib, ie] = items[k];
        if (isOp(ie - 1, ie, "*")) {
            star = true;
            continue;
        }
        int nameTok = -1;
        itemExpression(ib, ie, nameTok);
        if (nameTok >= 0 && named(nameTok))
            return int(k);
    }
    return star ? -2 : -1;
}

// Tells whether a '*' column has to be combined from more than one branch.
bool Translator::severalBranches(int table)
{
    const DerivedTable &d = derived_[size_t(table)];
    if (d.recursive)
        return false; // typed by its anchor
    std::vector<std::pair<int, int>> branches;
    queryBranches(d.body + 1, match_[size_t(d.body)], branches);
    return branches.size() > 1;
}

// Writes the type formula of a column that comes through a '*', branch by branch. Nested derived
// tables call it again one level deeper, and past kMaxDepth it gives up. After false, f and
// columns may already hold a part of the formula.
bool Translator::appendStarFormula(int table, int nameTok, QString &f, QStringList &columns)
{
    if (typeDepth_ > kMaxDepth)
        return false;
    const TypeDepth depth(*this);
    const DerivedTable &d = derived_[size_t(table)];
    std::vector<std::pair<int, int>> branches, first, items;
    queryBranches(d.body + 1, match_[size_t(d.body)], branches);
    if (d.recursive)
        branches.resize(1);
    auto star = [&](const std::pair<int, int> &item) { return isOp(item.second - 1, item.second, "*"); };
    // The formula is in prefix form, with one "u" for each branch beyond the first: three branches
    // give "u u A B C".
    for (std::size_t k = 1; k < branches.size(); ++k)
        f += QLatin1StringView("u ");
    for (std::size_t k = 0; k < branches.size(); ++k) {
        const auto [bb, be] = branches[k];
        if (!isKw(bb, be, kSELECT))
            return false;
        selectItems(bb, be, k == 0 ? first : items);
        // With their '*' at the same places in every branch, the column stands among the
        // columns of the same '*' in each.
        if (k > 0) {
            if (items.size() != first.size())
                return false;
            for (std::size_t j = 0; j < items.size(); ++j)
                if (star(items[j]) != star(first[j]))
                    return false;
            f += u' ';
        }
        if (!appendBranchStarFormula(bb, k == 0 ? first : items, nameTok, f, columns))
            return false;
    }
    return true;
}

// b is the branch's SELECT, which is how its block is found. Derived tables are asked first, as
// their items show whether they have the column; if none settles it, the remaining tables go on
// together as candidates.
bool Translator::appendBranchStarFormula(int b, const std::vector<std::pair<int, int>> &items, int nameTok, QString &f, QStringList &columns)
{
    const QueryBlock *block = nullptr;
    for (const QueryBlock &qb : blocks_)
        if (qb.b == b)
            block = &qb;
    if (!block)
        return false;
    // The tables its '*' items read: every one for a bare '*', else those named before '.*'.
    bool all = false;
    QStringList qualifiers;
    for (const auto &[ib, ie] : items) {
        if (!isOp(ie - 1, ie, "*"))
            continue;
        // For "t.*" the range ends in t, dot and star, so the qualifier stands three tokens before
        // its end.
        if (ie - ib >= 3)
            qualifiers << partValue(ie - 3);
        else
            all = true;
    }
    auto read = [&](int tok) { return all || qualifiers.contains(partValue(tok), Qt::CaseInsensitive); };
    const QString name = partValue(nameTok);
    for (const int inner : block->derived) {
        if (!read(derived_[size_t(inner)].name))
            continue;
        const int at = derivedPosition(inner, name);
        if (at >= 0) {
            const DerivedTable &d = derived_[size_t(inner)];
            return appendQueryFormula(d.body + 1, match_[size_t(d.body)], at, d.recursive, false, f, columns);
        }
        if (at == -2)
            return appendStarFormula(inner, nameTok, f, columns);
    }
    QStringList tables;
    for (std::size_t t = 0; t < block->names.size(); ++t)
        if (read(block->names[t]))
            tables << block->tables[qsizetype(t)];
    // With no table left to read there is nothing to take a type from.
    if (tables.isEmpty())
        return false;
    appendColumnItem(columnArgOf(nameTok, tables), f, columns);
    return true;
}

// Follows a '*' through nested derived tables to the one that names the column. For "(SELECT *
// FROM (SELECT 1 AS n) a) b", asking b for n finds a with position 0. Only the first branch is
// followed; tables that are not derived give no answer here.
bool Translator::starColumn(int table, const QString &name, int &found, int &position)
{
    const DerivedTable &d = derived_[size_t(table)];
    std::vector<std::pair<int, int>> branches;
    queryBranches(d.body + 1, match_[size_t(d.body)], branches);
    for (const QueryBlock &block : blocks_) {
        if (block.b != branches[0].first)
            continue;
        for (const int inner : block.derived) {
            const int at = derivedPosition(inner, name);
            if (at >= 0) {
                found = inner;
                position = at;
                return true;
            }
            if (at == -2 && starColumn(inner, name, found, position))
                return true;
        }
    }
    return false;
}

// Finds the derived table and item behind the column reference b..e. table and position mean
// something only after true.
bool Translator::derivedColumn(int b, int e, int &table, int &position)
{
    if (!derivedRead_)
        readDerivedTables();
    if (derived_.empty())
        return false;
    // Asked again for each range that holds the column.
    const std::uint64_t key = rangeKey(b, e);
    if (const auto known = derivedColumns_.find(key); known != derivedColumns_.end()) {
        std::tie(table, position) = known->second;
        return table >= 0;
    }
    table = position = -1;
    const bool found = findDerivedColumn(b, e, table, position);
    // A miss is kept too, as table -1, so the search is not repeated for it.
    if (!found)
        table = -1;
    derivedColumns_.emplace(key, std::pair{table, position});
    return found;
}

// Looks from the innermost query outwards, as SQL resolves names, and stops at the first query
// that settles the question.
bool Translator::findDerivedColumn(int b, int e, int &table, int &position)
{
    // The queries around the column, the innermost first.
    std::vector<int> around;
    for (std::size_t k = 0; k < blocks_.size(); ++k)
        if (blocks_[k].b <= b && b < blocks_[k].e)
            around.push_back(int(k));
    // Of the blocks holding one token, the one that starts later lies further inside.
    std::sort(around.begin(), around.end(), [&](int x, int y) { return blocks_[size_t(x)].b > blocks_[size_t(y)].b; });
    const std::size_t count = around.size();
    const QString name = partValue(e - 1);
    // In "d.total" the name is the last token and the qualifier stands two before it, in front of
    // the dot.
    const QString qualifier = e - b >= 3 ? partValue(e - 3) : QString();
    for (std::size_t k = 0; k < count; ++k) {
        const QueryBlock &block = blocks_[size_t(around[k])];
        for (const int d : block.derived) {
            const DerivedTable &dt = derived_[size_t(d)];
            if (dt.body <= b && b <= match_[size_t(dt.body)])
                continue; // its own query reads other tables
            if (!qualifier.isEmpty() && partValue(dt.name).compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            const int at = derivedPosition(d, name);
            // A '*' over several branches takes the column from each (see appendStarFormula).
            const bool branches = at == -2 && severalBranches(d);
            // With a single branch the '*' can be followed to the item itself, and table then
            // becomes the inner derived table.
            if (at == -2 && !branches && starColumn(d, name, table, position))
                return true;
            // An unqualified name is the derived table's where its query reads nothing else.
            const bool alone = block.names.empty() && block.derived.size() == 1;
            if (at >= 0 || (at == -2 && (!qualifier.isEmpty() || (branches && alone)))) {
                table = d;
                // Position -1 together with true means that the column comes through a '*' and has
                // no item to point to.
                position = at >= 0 ? at : -1;
                return true;
            }
            // The qualifier named this table and the column was not found in it, so no outer query
            // is asked.
            if (!qualifier.isEmpty())
                return false;
        }
        // An unqualified name is one of its own query's tables; a qualified one may be an
        // outer query's.
        if (qualifier.isEmpty())
            return false;
        // Another table of this query with that name hides an outer derived table of the same
        // name.
        for (const int nameTok : block.names)
            if (partValue(nameTok).compare(qualifier, Qt::CaseInsensitive) == 0)
                return false;
    }
    return false;
}

// Writes the type formula of the item at position in the query b..e, joining the branches' or
// rows' types. anchorOnly stops after the first branch, for a recursive expression; scalar wants
// exactly one item per branch. As in appendStarFormula, f may hold a part after false.
bool Translator::appendQueryFormula(int b, int e, int position, bool anchorOnly, bool scalar, QString &f, QStringList &columns)
{
    // The value ranges that make the column: one per branch (or row of VALUES).
    std::vector<std::pair<int, int>> values;
    if (isKw(b, e, kVALUES)) {
        // g is a row's opening parenthesis; two past its partner skips the comma to the next row.
        // For VALUES (1, 'a'), (2, 'b') and position 1 the values are 'a' and 'b'.
        for (int g = b + 1; g < e && tk(g).kind == K::LParen; g = match_[size_t(g)] + 2) {
            const RangeList row = args(g);
            if (position >= int(row.size()))
                return false;
            values.push_back(row[size_t(position)]);
            if (match_[size_t(g)] + 1 < e && tk(match_[size_t(g)] + 1).kind != K::Comma)
                break;
        }
    } else {
        std::vector<std::pair<int, int>> branches, items;
        queryBranches(b, e, branches);
        // Where a '*' stands before the column in the first branch, the column is counted from
        // the end in the others (none may follow it); otherwise from the start (none may
        // precede it). The branches' '*' stand for as many columns, as SQL Server wants.
        int fromEnd = -1;
        auto star = [&](std::size_t k) { return isOp(items[k].second - 1, items[k].second, "*"); };
        for (std::size_t branch = 0; branch < branches.size(); ++branch) {
            const auto [bb, be] = branches[branch];
            if (!isKw(bb, be, kSELECT))
                return false;
            selectItems(bb, be, items);
            if (scalar && items.size() != 1)
                return false;
            int at = position;
            if (branch == 0) {
                if (position >= int(items.size()))
                    return false;
                // With "SELECT t.*, x" first and position 1, fromEnd is 2 - 1 = 1. In a branch
                // "SELECT a, b, y" the item is then 3 - 1 = 2, which is y.
                for (int k = 0; k < position && fromEnd < 0; ++k)
                    if (star(size_t(k)))
                        fromEnd = int(items.size()) - position;
            } else if (fromEnd >= 0) {
                at = int(items.size()) - fromEnd;
            }
            if (at < 0 || at >= int(items.size()))
                return false;
            const bool alone = branches.size() == 1 || anchorOnly;
            // The items that must not be a '*': the column itself where no other branch is
            // compared, everything up to it when counting from the start, everything from it on
            // when counting from the end.
            const std::size_t lo = alone || fromEnd >= 0 ? size_t(at) : 0, hi = alone || fromEnd < 0 ? size_t(at) + 1 : items.size();
            for (std::size_t k = lo; k < hi; ++k)
                if (star(k))
                    return false;
            const auto [ib, ie] = items[size_t(at)];
            int name = -1;
            values.push_back(itemExpression(ib, ie, name));
            if (anchorOnly)
                break;
        }
    }
    if (values.empty())
        return false;
    // One "u" fewer than there are values, then the values' formulas parted by blanks; a single
    // value gets none.
    for (std::size_t k = 1; k < values.size(); ++k)
        f += QLatin1StringView("u ");
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k > 0)
            f += u' ';
        if (!appendFormula(values[k].first, values[k].second, f, columns))
            return false;
    }
    return true;
}

} // namespace tov::db::tsql
