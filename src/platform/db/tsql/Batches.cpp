/*
 * Walks the lexer's tokens once and cuts the source text at its GO lines, copying each batch as
 * written instead of rebuilding it from tokens. goLineEnd decides from token kinds and line starts
 * alone; splitBatches remembers where the open batch begins and whether it holds a token yet.
 * lineOf serves the error message for a bad count.
 */
#include "platform/db/tsql/Batches.h"

#include "platform/db/DbError.h"

namespace tov::db::tsql {

namespace {

int lineOf(const QString &text, int pos)
{
    // Lines count from 1. In "\r\n" just the "\n" counts; a "\r" without one counts by itself.
    int line = 1;
    for (int i = 0; i < pos && i < text.size(); ++i)
        line += text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'));
    return line;
}

} // namespace

int goLineEnd(const std::vector<Tok> &t, int i, int e)
{
    if (i >= e || t[size_t(i)].kind != K::Word || t[size_t(i)].kw != kGO || (i > 0 && !t[size_t(i)].line))
        return -1;
    auto endsLine = [&](int k) { return k >= e || t[size_t(k)].line; };
    if (endsLine(i + 1))
        return i;
    return t[size_t(i + 1)].kind == K::Number && endsLine(i + 2) ? i + 1 : -1;
}

QVector<Batch> splitBatches(const QString &text)
{
    const std::vector<Tok> t = lex(text, LexMode::Lenient);
    const int n = int(t.size());
    QVector<Batch> out;
    int from = 0;       // where the batch's text starts
    bool words = false; // whether it has a token
    for (int i = 0; i < n; ++i) {
        const int last = goLineEnd(t, i, n); // the GO line's last token
        if (last < 0) {
            words = true; // a GO beside other words is part of the batch too
            continue;
        }
        int repeat = 1;
        if (last > i) {
            bool ok = false;
            const Tok &c = t[size_t(last)];
            repeat = QStringView(text).mid(c.pos, c.len).toInt(&ok);
            if (!ok || repeat <= 0)
                throw DbError(ErrorKind::Untranslatable,
                              QStringLiteral("GO satırının sayısı pozitif bir tam sayı olmalı (satır %1: \"GO %2\")")
                                  .arg(lineOf(text, c.pos))
                                  .arg(QStringView(text).mid(c.pos, c.len)),
                              QString(), text);
        }
        if (words)
            out.append(Batch{text.mid(from, t[size_t(i)].pos - from), repeat});
        // The next batch starts right behind the GO line's last token: "SELECT 1\nGO 3\nSELECT 2"
        // gives "SELECT 1\n" with repeat 3, then "\nSELECT 2" with 1.
        from = t[size_t(last)].pos + t[size_t(last)].len;
        words = false;
        i = last;
    }
    if (words)
        out.append(Batch{text.mid(from), 1});
    return out;
}

} // namespace tov::db::tsql
