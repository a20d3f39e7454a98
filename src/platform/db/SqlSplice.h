#pragma once
// Adding a condition to a statement's WHERE clauses without breaking what the statement means:
// the clause becomes "WHERE (extra) AND (original)", so an OR in either part keeps its
// precedence. The text is cut by the T-SQL translator's lexer, which knows string literals,
// quoted and bracketed names, nested comments and parentheses, so a "where" inside any of them
// is left alone.
#include <QString>
#include <QStringList>
#include <functional>

namespace tov::db {

// Every WHERE of the statement (subqueries too) receives the condition once. A statement
// without WHERE comes back unchanged, unless addWhenMissing is set: then the outermost query
// gets "WHERE (extra)" in front of its GROUP BY / HAVING / ORDER BY / UNION or at its end.
// An empty condition leaves the statement as it is. `count` receives the number of clauses
// changed.
QString spliceWhereCondition(const QString &sql, const QString &condition, bool addWhenMissing = false,
                             int *count = nullptr);

// The items of the outermost select list, split at its top-level commas and trimmed (inner
// blanks kept); empty when the statement has no SELECT ... FROM at depth 0.
QStringList topLevelSelectList(const QString &sql);

// Where the statement's last ORDER BY at depth 0 starts; -1 when it has none.
qsizetype lastTopLevelOrderBy(const QString &sql);

// True when the text holds no statement separator and no comment outside its literals and
// quoted names, and its brackets balance: one expression that cannot end the statement it is
// put into.
bool isSingleExpression(const QString &text);

// Where the query whose rows a script shows stands in it, [start, end): the last statement at
// depth 0 that is a SELECT (with the WITH of its common table expressions), neither a SELECT
// .. INTO nor an assignment to variables. Statements end at ';', GO or the keyword of the next
// statement, as T-SQL reads them. start is -1 when the text holds no such query.
struct ScriptQuery {
    qsizetype start = -1;
    qsizetype end = -1;
};
ScriptQuery lastResultQuery(const QString &sql);

// The text with its result query replaced by wrap(query): the statements before it (variables,
// temporary tables) stay in front of it and those after it behind it. A text in which no such
// query is found is wrapped whole.
QString wrapResultQuery(const QString &sql, const std::function<QString(const QString &)> &wrap);

} // namespace tov::db
