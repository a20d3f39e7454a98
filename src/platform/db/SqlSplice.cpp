#include "platform/db/SqlSplice.h"

#include <QVector>

namespace tov::db {

namespace {

struct Token {
    enum Kind { Word, Open, Close, Semicolon, Other } kind;
    qsizetype start, end; // [start, end)
};

bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

// The significant tokens of a statement; strings, quoted names and comments never become words.
QVector<Token> scan(const QString &sql)
{
    QVector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto skipQuoted = [&](QChar close) {
        ++i;
        while (i < n) {
            if (sql[i] == close) {
                if (i + 1 < n && sql[i + 1] == close && close != u']') {
                    i += 2;
                    continue;
                }
                if (close == u']' && i + 1 < n && sql[i + 1] == u']') {
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'[') {
            const qsizetype start = i;
            skipQuoted(c == u'[' ? QChar(u']') : c);
            tokens.push_back({Token::Other, start, i});
        } else if (wordChar(c)) {
            const qsizetype start = i;
            while (i < n && wordChar(sql[i]))
                ++i;
            tokens.push_back({Token::Word, start, i});
        } else {
            const Token::Kind kind = c == u'(' ? Token::Open : c == u')' ? Token::Close : c == u';' ? Token::Semicolon : Token::Other;
            tokens.push_back({kind, i, i + 1});
            ++i;
        }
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
    const qsizetype n = text.size();
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (text[j] == close) {
                    if (j + 1 < n && text[j + 1] == close) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            if (j >= n)
                return false; // an open literal would swallow what follows it
            i = j;
        } else if (c == u';') {
            return false;
        } else if ((c == u'-' && i + 1 < n && text[i + 1] == u'-') || (c == u'/' && i + 1 < n && text[i + 1] == u'*')) {
            return false;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                return false;
        }
    }
    return depth == 0;
}

bool isSingleQuery(const QString &sql)
{
    const QVector<Token> tokens = scan(sql);
    if (tokens.isEmpty() || !isWord(sql, tokens.front(), "SELECT"))
        return false;
    int depth = 0;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        if (t.kind == Token::Open)
            ++depth;
        else if (t.kind == Token::Close && --depth < 0)
            return false;
        else if (t.kind == Token::Semicolon) {
            for (qsizetype j = k + 1; j < tokens.size(); ++j)
                if (tokens[j].kind != Token::Semicolon)
                    return false;
            break;
        } else if (isWord(sql, t, "INTO")) {
            return false; // at any depth: a select list's INTO writes a table wherever it stands
        }
    }
    return depth == 0;
}

} // namespace tov::db
