// The translator's errors, token helpers, output and names.
#include "platform/db/tsql/Translator.h"
#include "platform/db/TSqlTranslator.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <QVarLengthArray>

namespace tov::db::tsql {

// Appends in place: the digits go through a stack buffer, so no temporary QString is built. A
// qint64 needs at most 20 characters with its sign, so 24 bytes always hold it and the to_chars
// error code needs no check.
void appendNumber(QString &out, qint64 v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out += QLatin1StringView(buf, r.ptr - buf);
}

// Wraps v in quote and doubles each quote inside it. The first pass counts the final length so
// that the string is resized once: a"b has 4 inner units after doubling, giving 6 in all, "a""b".
void appendEnclosed(QString &out, QStringView v, char16_t quote)
{
    qsizetype inside = 0;
    for (const QChar c : v)
        inside += c.unicode() == quote ? 2 : 1;
    const qsizetype at = out.size();
    out.resize(at + inside + 2);
    QChar *d = out.data() + at;
    *d++ = QChar(quote);
    for (const QChar c : v) {
        *d++ = c;
        if (c.unicode() == quote)
            *d++ = c;
    }
    *d = QChar(quote);
}

NumberType formulaTypeOf(QStringView formula, FormulaColumns columns)
{
    // The formula parser reads 8-bit text. Each UTF-16 unit becomes exactly one byte, so lengths
    // and offsets stay the same; units above 0xFF turn into '?'.
    QVarLengthArray<char, 256> latin1(formula.size());
    for (qsizetype k = 0; k < formula.size(); ++k) {
        const char16_t c = formula[k].unicode();
        latin1[k] = c < 0x100 ? char(c) : '?';
    }
    const std::string_view f(latin1.constData(), size_t(latin1.size()));
    // The callback supplies the type of each column the formula refers to: an integer for all of
    // them, or a default NumberType.
    if (columns == FormulaColumns::AsInts)
        return formulaType(f, [](int) { return NumberType{NumberType::Integer, 10}; });
    return formulaType(f, [](int) { return NumberType{}; });
}

namespace {

template <bool Upper>
QString asciiCase(QStringView v)
{
    QString r(v.size(), Qt::Uninitialized);
    QChar *d = r.data();
    for (qsizetype k = 0; k < v.size(); ++k) {
        const char16_t c = v[k].unicode();
        // The first non-ASCII character discards the partial result and lets Qt convert the whole
        // string, because full Unicode mapping can change the length, which the in-place loop
        // can't handle.
        if (c >= 0x80)
            return Upper ? v.toString().toUpper() : v.toString().toLower();
        if (Upper)
            d[k] = QChar(c >= 'a' && c <= 'z' ? char16_t(c - 32) : c);
        else
            d[k] = QChar(c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c);
    }
    return r;
}

} // namespace

QString upperName(QStringView v)
{
    return asciiCase<true>(v);
}

QString lowerName(QStringView v)
{
    return asciiCase<false>(v);
}

// The vectors a Translator works with, parked here between two translations so that their memory
// is reused.
struct Translator::Scratch {
    std::vector<Tok> tokens;
    std::vector<int> match;
    std::vector<bool> skip;
    std::vector<ScaledItem> scaled;
};

Translator::Scratch &Translator::scratch()
{
    // One set per thread, so borrowing needs no lock.
    thread_local Scratch s;
    return s;
}

Translator::Translator(QStringView text, Engine engine) : s_(text), pg_(engine == Engine::PostgreSQL), engine_(engine)
{
    // Swapping takes the vectors out of the scratch. A second Translator alive on the same thread
    // therefore finds the ones left behind and doesn't share tables with the first.
    Scratch &s = scratch();
    t_.swap(s.tokens);
    match_.swap(s.match);
    skip_.swap(s.skip);
    scaledAt_.swap(s.scaled);
}

Translator::~Translator()
{
    // A huge text's tables are not kept.
    if (t_.capacity() > 65536)
        return;
    Scratch &s = scratch();
    t_.swap(s.tokens);
    match_.swap(s.match);
    skip_.swap(s.skip);
    scaledAt_.swap(s.scaled);
}

// Throws by way of failAt. An index outside the token table, such as the one after the last token,
// reports the end of the text.
void Translator::fail(int tokenIndex, const QString &construct) const
{
    int pos = s_.size();
    if (tokenIndex >= 0 && tokenIndex < int(t_.size()))
        pos = t_[size_t(tokenIndex)].pos;
    failAt(pos, construct);
}

// Computes line and column, both from 1, by scanning from the start, a cost paid just on failure.
// The thrown error also carries the full text.
void Translator::failAt(int pos, const QString &construct) const
{
    int line = 1, col = 1;
    for (int i = 0; i < pos && i < s_.size(); ++i) {
        const QChar c = s_[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 >= s_.size() || s_[i + 1] != u'\n'))) {
            ++line;
            col = 1;
        } else if (c != u'\r') {
            ++col;
        }
    }
    QString near = s_.mid(pos, 40).toString().simplified();
    throw DbError(ErrorKind::Untranslatable,
                  QStringLiteral("T-SQL %1 için çevrilemedi: %2 (satır %3, sütun %4: \"%5\")")
                      .arg(engineName(engine_), construct, QString::number(line), QString::number(col), near),
                  QString(), s_.toString());
}

// Tells whether the parenthesis at g encloses nothing but hints separated by commas. Empty
// parentheses, two hints without a comma and a trailing comma all give false, so an ordinary list
// isn't mistaken for hints.
bool Translator::isHintGroup(int g) const
{
    if (g >= int(t_.size()) || tk(g).kind != K::LParen)
        return false;
    const int close = match_[size_t(g)];
    if (close == g + 1)
        return false;
    bool expectHint = true;
    for (int i = g + 1; i < close;) {
        if (expectHint) {
            if (tk(i).kind != K::Word || !isHintWord(tk(i).kw))
                return false;
            const bool index = tk(i).kw == kINDEX;
            ++i;
            if (index) {
                // INDEX may bring its own argument, either a parenthesised list, jumped over
                // through match_, or an equals sign and one token.
                if (i < close && tk(i).kind == K::LParen)
                    i = match_[size_t(i)] + 1;
                else if (i < close && isOp(i, close, "=")) {
                    i += 2;
                }
            }
            expectHint = false;
        } else {
            if (tk(i).kind != K::Comma)
                return false;
            ++i;
            expectHint = true;
        }
    }
    return !expectHint;
}

// Returns the index just past the dotted name that starts at i, without writing or checking
// anything. Two dots in a row, as in a..b, stay within the name; a dot with no name or star after
// it is left out.
int Translator::chainEnd(int i, int e) const
{
    int j = i + 1;
    while (j + 1 < e && tk(j).kind == K::Dot) {
        const Tok &n = tk(j + 1);
        if (n.kind == K::Dot) {
            ++j;
            continue;
        }
        if (n.kind == K::Word || n.kind == K::QIdent || (n.kind == K::Op && text(j + 1) == u"*")) {
            j += 2;
            continue;
        }
        break;
    }
    return j;
}

void Translator::sp(int i)
{
    // A dropped token (a hint) leaves its blank for the next one, but not before a comma.
    const bool blank = tk(i).space || (forceSpace_ && tk(i).kind != K::Comma && tk(i).kind != K::Semi);
    // Blanks are never doubled, and none is written at the start of the output.
    if (blank && !out_.isEmpty() && out_.back() != u' ')
        out_ += u' ';
    forceSpace_ = false;
}

void Translator::put(int i)
{
    sp(i);
    out_ += text(i);
}

void Translator::skipped(int i)
{
    if (tk(i).space)
        forceSpace_ = true;
}

// Translates tokens b to e into a string of their own by lending out_ to emitRange. The caller's
// buffer and pending blank are put aside and restored, so calls can nest.
QString Translator::sub(int b, int e)
{
    QString saved;
    saved.swap(out_);
    const bool savedForce = forceSpace_;
    forceSpace_ = false;
    // Reserves twice the source length of the range plus some room, to avoid most regrowth; an
    // empty range reserves 32.
    out_.reserve(2 * (e > b ? tk(e - 1).pos + tk(e - 1).len - tk(b).pos : 0) + 32);
    // The alias of "name = a - b" closes the whole item, after this part (the last operand).
    auto alias = aliasAt_.extract(e);
    emitRange(b, e);
    if (!alias.empty())
        aliasAt_.insert(std::move(alias));
    QString result;
    result.swap(out_);
    out_.swap(saved);
    forceSpace_ = savedForce;
    int start = 0;
    while (start < result.size() && result[start] == u' ')
        ++start;
    if (start)
        result.remove(0, start);
    return result;
}

// Splits the parenthesis at g into token ranges, end exclusive. With g at 4, commas at 6 and the
// close at 8, the result is 5 to 6 and 7 to 8. Empty parentheses give an empty list.
RangeList Translator::args(int g) const
{
    RangeList list;
    const int close = match_[size_t(g)];
    int start = g + 1;
    for (int i = g + 1; i < close; i = after(i)) {
        if (tk(i).kind == K::Comma) {
            list.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (close > g + 1)
        list.emplace_back(start, close);
    return list;
}

void Translator::appendQuoted(QString &out, QStringView name) const
{
    // PostgreSQL folds unquoted names to lower case, so a quoted name must be lowered too, or the
    // two spellings would name different objects. Other engines get the name's case unchanged.
    if (pg_)
        appendEnclosed(out, lowerName(name), u'"');
    else
        appendEnclosed(out, name, u'"');
}

QString Translator::quoteName(QStringView name) const
{
    QString n;
    n.reserve(name.size() + 2);
    appendQuoted(n, name);
    return n;
}

// Expects a quoted token: strips the delimiters and undoes the doubling, so [a]]b] yields a]b.
QString Translator::identValue(int i) const
{
    const QStringView raw = text(i);
    const QChar close = raw[0] == u'[' ? u']' : u'"';
    QString v = raw.mid(1, raw.size() - 2).toString();
    v.replace(QString(2, close), QString(close));
    return v;
}

void Translator::appendName(QString &out, int i) const
{
    const QStringView w = text(i);
    if (tk(i).kind == K::QIdent) {
        const QStringView inner = w.mid(1, w.size() - 2);
        const QChar close = w[0] == u'[' ? u']' : u'"';
        if (inner.contains(close))
            appendQuoted(out, identValue(i)); // a doubled quote stands for one
        else
            appendQuoted(out, inner);
        return;
    }
    if (w.startsWith(u'#')) {
        appendQuoted(out, w); // a temporary table: the name as it stands, quoted
        return;
    }
    if (pg_) {
        for (QChar c : w)
            if (c.unicode() >= 0x80) {
                appendQuoted(out, w); // PostgreSQL folds only ASCII letters of unquoted names
                return;
            }
    }
    out += w;
}

QString Translator::nameText(int i) const
{
    QString n;
    appendName(n, i);
    return n;
}

// Compares without regard to case and after unquoting, so [DBO] matches dbo. An index of -1, an
// omitted name part, matches nothing.
bool Translator::partIs(int i, const char *name) const
{
    if (i < 0)
        return false;
    if (tk(i).kind != K::QIdent)
        return text(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    return identValue(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool Translator::knownDatabase(const QString &name)
{
    return TSqlTranslator::isDatabaseName(name);
}

// Collects the parts of a dotted name, drops the dbo schema, rejects what can't be carried over,
// then writes the rest. dbo.t becomes t, while shop.dbo.t and shop..t both become shop.t if shop
// is a known database. Returns the index after the name.
int Translator::emitName(int i, int e)
{
    std::array<int, 6> parts{};
    int np = 0;
    int j = i;
    parts[size_t(np++)] = j;
    ++j;
    while (j + 1 < e && tk(j).kind == K::Dot) {
        const Tok &n = tk(j + 1);
        if (np >= 5)
            fail(i, QStringLiteral("çok parçalı ad"));
        if (n.kind == K::Dot) {
            // -1 marks a part left out between two dots.
            parts[size_t(np++)] = -1;
            ++j;
            continue;
        }
        if (n.kind == K::Word || n.kind == K::QIdent || (n.kind == K::Op && text(j + 1) == u"*")) {
            parts[size_t(np++)] = j + 1;
            j += 2;
            continue;
        }
        break;
    }
    if (np >= 1 && parts[size_t(np - 1)] == -1)
        fail(i, QStringLiteral("eksik ad"));
    int first = 0;
    QString db;
    int dbTok = -1;
    // A leading part counts as a database when the schema after it is dbo or omitted. Output then
    // resumes at part 2, with the database written separately.
    if (np >= 3 && parts[0] >= 0 && !partIs(parts[0], "dbo") && (parts[1] == -1 || partIs(parts[1], "dbo"))) {
        dbTok = parts[0];
        db = partValue(dbTok);
        first = 2;
    } else if (np >= 2 && partIs(parts[0], "dbo")) {
        first = 1;
    } else if (np >= 3 && parts[1] == -1) {
        fail(i, QStringLiteral("ad"));
    }
    if (np - first > 3)
        fail(i, QStringLiteral("sunucu belirten ad"));
    for (int k = first; k < np; ++k) {
        if (parts[size_t(k)] == -1 || (k > first && partIs(parts[size_t(k)], "dbo")))
            fail(i, QStringLiteral("şema belirten ad"));
    }
    if (np - first >= 3 && !db.isEmpty())
        fail(i, QStringLiteral("şema belirten ad"));
    // SQL Server's own catalog has no counterpart; the dialect answers catalog questions.
    for (int k = first; k < np; ++k) {
        const int p = parts[size_t(k)];
        // Quoted names skip this check, and sys or INFORMATION_SCHEMA is refused just as a
        // qualifier, so a column called sys still passes.
        if (tk(p).kind == K::Word && (isCatalogName(tk(p).kw) ||
                                      ((tk(p).kw == kSYS || tk(p).kw == kINFORMATION_SCHEMA) && k + 1 < np)))
            fail(i, QStringLiteral("SQL Server katalog nesnesi %1").arg(partValue(p)));
        if (tk(p).kind == K::Word && text(p).startsWith(u'#') && (k > first || text(p).startsWith(QStringLiteral("##"))))
            fail(i, QStringLiteral("genel ya da nitelenmiş geçici tablo %1").arg(text(p).toString()));
    }
    if (!db.isEmpty() && !knownDatabase(db))
        fail(i, QStringLiteral("başka veritabanındaki nesne (%1..)").arg(db));
    // All checks come before this point, so a refused name leaves no partial output. The blank is
    // that of the first token, even when that token is a dropped dbo.
    sp(i);
    if (dbTok >= 0) {
        if (tk(dbTok).kind == K::QIdent)
            out_ += quoteName(db);
        else
            out_ += pg_ ? db.toLower() : db;
        out_ += u'.';
    }
    for (int k = first; k < np; ++k) {
        if (k > first)
            out_ += u'.';
        const int p = parts[size_t(k)];
        if (tk(p).kind == K::Op)
            out_ += u'*';
        else
            appendName(out_, p);
    }
    return j;
}

bool Translator::isWideParameter(int i) const
{
    // Binary search relies on the indexes being in ascending order, which runAll ensures by adding
    // them in token order.
    return !wideTokens_.empty() && std::binary_search(wideTokens_.begin(), wideTokens_.end(), i);
}

bool Translator::isFloatParameter(int i) const
{
    return !floatTokens_.empty() && std::binary_search(floatTokens_.begin(), floatTokens_.end(), i);
}

bool Translator::isBlankParameter(int i) const
{
    return !blankTokens_.empty() && std::binary_search(blankTokens_.begin(), blankTokens_.end(), i);
}

SqlScript Translator::runAll(const ParameterTypes &types)
{
    try {
        lex(s_, t_);
        matchParens(t_, match_);
    } catch (const LexError &e) {
        // The lexer's errors carry a text position, not a token index, so they bypass fail().
        failAt(e.pos, e.construct);
    }
    if (!types.bigints.isEmpty() || !types.floats.isEmpty() || !types.blanks.isEmpty()) {
        // Ordinals count placeholders from 0 and skip named parameters. One listed in several sets
        // is taken as bigint first, then float, then blank.
        int ordinal = 0;
        for (int i = 0; i < int(t_.size()); ++i)
            if (t_[size_t(i)].kind == K::Placeholder) {
                if (types.bigints.contains(ordinal))
                    wideTokens_.push_back(i);
                else if (types.floats.contains(ordinal))
                    floatTokens_.push_back(i);
                else if (types.blanks.contains(ordinal))
                    blankTokens_.push_back(i);
                ++ordinal;
            }
    }
    textHasParams_ = std::any_of(t_.begin(), t_.end(), [](const Tok &k) { return k.kind == K::Placeholder || k.kind == K::Param; });
    prepareSkip();
    if (!pg_)
        markComparedValues();
    SqlScript script;
    // The other methods reach the script through this pointer while parseStatements runs, so it
    // must be set before that call.
    script_ = &script;
    int i = 0;
    parseStatements(i, int(t_.size()), script, false);
    return script;
}

} // namespace tov::db::tsql
