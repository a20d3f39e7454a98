#include "platform/db/SqlSplice.h"
#include "platform/db/tsql/Lexer.h"

#include <QVector>

namespace tov::db {

namespace {

struct Token {
    enum Kind { Word, Open, Close, Semicolon, Other } kind;
    qsizetype start, end; // [start, end)
};

// The significant tokens of a statement, cut by the translator's lexer, so a "where" inside a
// text, a quoted name or a (nested) comment is never taken for the clause the translator reads.
QVector<Token> scan(const QString &sql)
{
    using tsql::K;
    const std::vector<tsql::Tok> lexed = tsql::lex(sql, tsql::LexMode::Lenient);
    QVector<Token> tokens;
    tokens.reserve(qsizetype(lexed.size()));
    for (const tsql::Tok &t : lexed) {
        Token::Kind kind = Token::Other;
        switch (t.kind) {
        case K::Word: case K::Variable: case K::SysVar: case K::Number: case K::HexNumber: kind = Token::Word; break;
        case K::LParen: kind = Token::Open; break;
        case K::RParen: kind = Token::Close; break;
        case K::Semi: kind = Token::Semicolon; break;
        default: break;
        }
        tokens.push_back({kind, t.pos, qsizetype(t.pos) + t.len});
    }
    return tokens;
}

bool isWord(const QString &sql, const Token &t, const char *word)
{
    return t.kind == Token::Word && QStringView(sql).mid(t.start, t.end - t.start).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Words that end a WHERE clause at its own depth.
bool endsClause(const QString &sql, const Token &t)
{
    for (const char *w : {"GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "LIMIT", "OFFSET",
                          "FOR", "OPTION", "RETURNING"})
        if (isWord(sql, t, w))
            return true;
    return false;
}

struct Edit {
    qsizetype at;
    QString text;
};

} // namespace

namespace {
QVector<int> depths(const QVector<Token> &tokens)
{
    QVector<int> depthAt(tokens.size());
    int depth = 0;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind == Token::Close)
            --depth;
        depthAt[k] = depth;
        if (tokens[k].kind == Token::Open)
            ++depth;
    }
    return depthAt;
}
} // namespace

QString spliceWhereCondition(const QString &sql, const QString &condition, bool addWhenMissing, int *count)
{
    if (count)
        *count = 0;
    const QString extra = condition.trimmed();
    if (extra.isEmpty())
        return sql;
    const QVector<Token> tokens = scan(sql);
    QVector<Edit> edits;
    int changed = 0;
    const QVector<int> depthAt = depths(tokens);
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (!isWord(sql, tokens[k], "WHERE"))
            continue;
        const int d = depthAt[k];
        qsizetype last = -1; // last token of the condition
        qsizetype j = k + 1;
        for (; j < tokens.size(); ++j) {
            const Token &t = tokens[j];
            if (depthAt[j] < d || (depthAt[j] == d && (t.kind == Token::Semicolon || endsClause(sql, t))))
                break;
            last = j;
        }
        ++changed;
        if (last < 0) {
            edits.push_back({tokens[k].end, QStringLiteral(" (") + extra + u')'});
            continue;
        }
        edits.push_back({tokens[k + 1].start, u'(' + extra + QStringLiteral(") AND (")});
        edits.push_back({tokens[last].end, QStringLiteral(")")});
    }
    if (changed == 0 && addWhenMissing) {
        // The outermost SELECT: before its first clause word at depth 0 that follows FROM, or at the end.
        qsizetype insertAt = -1;
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            if (depthAt[k] == 0 && (tokens[k].kind == Token::Semicolon || endsClause(sql, tokens[k]))) {
                insertAt = k;
                break;
            }
        }
        qsizetype at = sql.size();
        if (insertAt > 0)
            at = tokens[insertAt - 1].end;
        else if (!tokens.isEmpty())
            at = tokens.last().end;
        edits.push_back({at, QStringLiteral(" WHERE (") + extra + u')'});
        changed = 1;
    }
    QString out = sql;
    // From the back, so earlier positions stay valid.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at > b.at; });
    for (const Edit &e : edits)
        out.insert(e.at, e.text);
    if (count)
        *count = changed;
    return out;
}

QStringList topLevelSelectList(const QString &sql)
{
    const QVector<Token> tokens = scan(sql);
    const QVector<int> depthAt = depths(tokens);
    qsizetype k = 0;
    while (k < tokens.size() && !(depthAt[k] == 0 && isWord(sql, tokens[k], "SELECT")))
        ++k;
    if (k >= tokens.size())
        return {};
    ++k;
    // Leading modifiers are no part of the first item.
    while (k < tokens.size() && (isWord(sql, tokens[k], "DISTINCT") || isWord(sql, tokens[k], "ALL")))
        ++k;
    if (k + 1 < tokens.size() && isWord(sql, tokens[k], "TOP") && tokens[k + 1].kind == Token::Word)
        k += 2;
    QStringList items;
    qsizetype itemStart = k < tokens.size() ? tokens[k].start : sql.size();
    for (; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        if (depthAt[k] != 0)
            continue;
        const bool from = isWord(sql, t, "FROM");
        if (from || (t.kind == Token::Other && sql[t.start] == u',' && t.end == t.start + 1)) {
            items << sql.mid(itemStart, t.start - itemStart).trimmed();
            if (from)
                return items;
            itemStart = t.end;
        }
    }
    return {};
}

qsizetype lastTopLevelOrderBy(const QString &sql)
{
    const QVector<Token> tokens = scan(sql);
    const QVector<int> depthAt = depths(tokens);
    for (qsizetype k = tokens.size() - 2; k >= 0; --k)
        if (depthAt[k] == 0 && isWord(sql, tokens[k], "ORDER") && isWord(sql, tokens[k + 1], "BY"))
            return tokens[k].start;
    return -1;
}

bool isSingleExpression(const QString &text)
{
    // Strict: an open text, name or comment would swallow what follows the expression.
    std::vector<tsql::Tok> tokens;
    try {
        tokens = tsql::lex(text, tsql::LexMode::Strict);
        tsql::matchParens(tokens);
    } catch (const tsql::LexError &) {
        return false;
    }
    qsizetype from = 0;
    for (const tsql::Tok &t : tokens) {
        if (t.kind == tsql::K::Semi)
            return false;
        // Only blanks and comments stand between tokens: anything but a blank is a comment.
        for (qsizetype k = from; k < t.pos; ++k)
            if (!text[k].isSpace())
                return false;
        from = qsizetype(t.pos) + t.len;
    }
    for (qsizetype k = from; k < text.size(); ++k)
        if (!text[k].isSpace())
            return false;
    return true;
}

} // namespace tov::db
