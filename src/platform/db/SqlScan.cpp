#include "platform/db/SqlScan.h"
#include "platform/db/tsql/Lexer.h"

namespace tov::db::detail {

// The translator's lexer cuts the text, so a parameter is never found inside a text, a name or
// a comment that the translator reads otherwise.
QVector<SqlToken> scanSql(const QString &sql)
{
    using tsql::K;
    const std::vector<tsql::Tok> tokens = tsql::lex(sql, tsql::LexMode::Lenient);
    QVector<SqlToken> out;
    out.reserve(qsizetype(tokens.size()));
    for (const tsql::Tok &t : tokens) {
        switch (t.kind) {
        case K::Word:
        case K::Variable:
        case K::SysVar: out.push_back({SqlToken::Word, t.pos, t.len, sql.mid(t.pos, t.len)}); break;
        case K::QIdent: {
            const QChar close = sql[t.pos] == u'[' ? u']' : u'"';
            const bool closed = t.len >= 2 && sql[t.pos + t.len - 1] == close;
            QString inner = sql.mid(t.pos + 1, t.len - (closed ? 2 : 1));
            inner.replace(QString(2, close), QString(close));
            out.push_back({SqlToken::Quoted, t.pos, t.len, inner});
            break;
        }
        case K::String:
        case K::NString: out.push_back({SqlToken::String, t.pos, t.len, {}}); break;
        case K::Number:
        case K::HexNumber: out.push_back({SqlToken::Number, t.pos, t.len, sql.mid(t.pos, t.len)}); break;
        case K::Param: out.push_back({SqlToken::Param, t.pos, t.len, sql.mid(t.pos + 1, t.len - 1)}); break;
        case K::Placeholder: out.push_back({SqlToken::Question, t.pos, t.len, {}}); break;
        default:
            // Symbols one character each, as the filter and statement readers expect them; '::' whole.
            if (t.len == 2 && sql[t.pos] == u':' && sql[t.pos + 1] == u':') {
                out.push_back({SqlToken::Symbol, t.pos, 2, QStringLiteral("::")});
                break;
            }
            for (int k = 0; k < t.len; ++k)
                out.push_back({SqlToken::Symbol, t.pos + k, 1, QString(sql[t.pos + k])});
            break;
        }
    }
    return out;
}

bool isWord(const SqlToken &t, const char *word)
{
    return t.kind == SqlToken::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The one table of "SELECT ... FROM <table> [alias] [WITH (hints)] [WHERE ...] [ORDER BY ...]";
// empty for anything else (joins, several tables, grouping, unions, DISTINCT).
QString detectTable(const QString &sql)
{
    const QVector<SqlToken> t = scanSql(sql);
    if (t.isEmpty() || !isWord(t[0], "SELECT"))
        return {};
    int depth = 0;
    int from = -1;
    for (int i = 1; i < t.size(); ++i) {
        const SqlToken &k = t[i];
        if (k.kind == SqlToken::Symbol && k.text == u"(")
            ++depth;
        else if (k.kind == SqlToken::Symbol && k.text == u")")
            --depth;
        if (depth != 0)
            continue;
        if ((i == 1 && isWord(k, "DISTINCT")) || isWord(k, "GROUP") || isWord(k, "HAVING") || isWord(k, "UNION") ||
            isWord(k, "JOIN") || isWord(k, "INTERSECT") || isWord(k, "EXCEPT") || isWord(k, "INTO"))
            return {};
        if (isWord(k, "FROM") && from < 0)
            from = i;
    }
    if (from < 0 || from + 1 >= t.size())
        return {};
    // The name: adjacent words, bracketed parts and dots.
    QString name;
    int i = from + 1;
    int end = t[i].pos;
    while (i < t.size() && t[i].pos == end &&
           (t[i].kind == SqlToken::Word || t[i].kind == SqlToken::Quoted || (t[i].kind == SqlToken::Symbol && t[i].text == u"."))) {
        if (t[i].kind == SqlToken::Word && !name.isEmpty() && !name.endsWith(u'.'))
            break;
        name += t[i].text;
        end = t[i].pos + t[i].len;
        ++i;
    }
    if (name.isEmpty() || name.startsWith(u'.') || name.endsWith(u'.'))
        return {};
    // An alias, a hint, then the end or a WHERE / ORDER BY.
    if (i < t.size() && isWord(t[i], "AS"))
        ++i;
    if (i < t.size() && (t[i].kind == SqlToken::Word || t[i].kind == SqlToken::Quoted) && !isWord(t[i], "WHERE") &&
        !isWord(t[i], "ORDER") && !isWord(t[i], "WITH"))
        ++i;
    if (i < t.size() && isWord(t[i], "WITH") && i + 1 < t.size() && t[i + 1].text == u"(") {
        int d = 0;
        for (++i; i < t.size(); ++i) {
            if (t[i].text == u"(" && t[i].kind == SqlToken::Symbol)
                ++d;
            else if (t[i].text == u")" && t[i].kind == SqlToken::Symbol && --d == 0) {
                ++i;
                break;
            }
        }
    }
    if (i >= t.size() || isWord(t[i], "WHERE") || isWord(t[i], "ORDER") || (t[i].kind == SqlToken::Symbol && t[i].text == u";"))
        return name;
    return {};
}

// Every open splits its sort text: by hand, as a regular expression would be compiled each time.
QStringList splitNames(const QString &names)
{
    QStringList out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= names.size(); ++i) {
        if (i < names.size() && names[i] != u';' && names[i] != u',')
            continue;
        const QString part = names.mid(from, i - from).trimmed();
        if (!part.isEmpty())
            out << part;
        from = i + 1;
    }
    return out;
}

} // namespace tov::db::detail
