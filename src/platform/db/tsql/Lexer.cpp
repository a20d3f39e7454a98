/*
 * Turns T-SQL text into a flat vector of tokens and then pairs up the parentheses among them. The
 * lexer walks the UTF-16 text once with a single index; each pass of its loop consumes a blank, a
 * comment or one token, and tokens refer to the text by position and length. Words are folded to
 * upper case and hashed while they are scanned, so a keyword code comes from one table probe, and
 * the predicates and bool tables classify those codes. Malformed text throws LexError in strict
 * mode only, while unbalanced parentheses throw whenever the pairing step runs, which needs a
 * finished token vector.
 */
#include "platform/db/tsql/Lexer.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tov::db::tsql {

namespace {

// The keywords in an open-addressed table of a power of two slots, well above their count: a
// word is upper-cased and hashed in one pass, and most words (column names) end at an empty slot.
constexpr std::uint32_t kKeywordSlots = 1024;

// An empty name marks a free slot, which is what ends a probe.
struct KeywordSlot {
    std::string_view name;
    std::uint16_t kw = kNone;
};

constexpr std::uint32_t kFnvBasis = 2166136261u, kFnvPrime = 16777619u;

// 32-bit FNV-1a, wrapping modulo 2^32. "A" hashes to 0xC40BF6CC, and masking with 1023 puts it at
// slot 716. lookupKeyword and scanWord write the same step inline, so all three must change
// together or lookups miss.
std::uint32_t keywordHash(std::string_view w)
{
    std::uint32_t h = kFnvBasis;
    for (const char c : w)
        h = (h ^ std::uint8_t(c)) * kFnvPrime;
    return h;
}

// Built on the first call and shared from then on; initialization of a local static is
// thread-safe. The names are views of string literals, so they stay valid for the whole run.
const std::array<KeywordSlot, kKeywordSlots> &keywordSlots()
{
    static const std::array<KeywordSlot, kKeywordSlots> table = [] {
        std::array<KeywordSlot, kKeywordSlots> s{};
        auto add = [&s](std::string_view name, std::uint16_t kw) {
            std::uint32_t i = keywordHash(name) & (kKeywordSlots - 1);
            // Linear probing: a taken slot sends the keyword to the next one, and the mask wraps
            // 1023 to 0. lookupUpper must step in the same order.
            while (!s[i].name.empty())
                i = (i + 1) & (kKeywordSlots - 1);
            s[i] = {name, kw};
        };
// One list entry yields both the text and the code: SELECT becomes "SELECT" and kSELECT. Entries
// must be spelled in upper case, because lookups compare against an upper-cased word.
#define TOV_INSERT(n) add(std::string_view(#n), std::uint16_t(k##n));
        TOV_KEYWORDS(TOV_INSERT)
#undef TOV_INSERT
        return s;
    }();
    return table;
}

// The keyword of a word already upper-cased into `upper` and hashed (keywordHash).
std::uint16_t lookupUpper(std::string_view upper, std::uint32_t h)
{
    const auto &table = keywordSlots();
    // There is no bound on this loop: it ends only at a match or a free slot, so the table must
    // never fill up. The hash just picks the starting slot; the name comparison decides.
    for (std::uint32_t i = h & (kKeywordSlots - 1);; i = (i + 1) & (kKeywordSlots - 1)) {
        if (table[i].name.empty())
            return kNone;
        if (table[i].name == upper)
            return table[i].kw;
    }
}

// Sizes the buffers of lookupKeyword and scanWord and caps what they look up. A longer keyword
// added to the list would never be found until this is raised.
constexpr qsizetype kLongestKeyword = 24;

} // namespace

// Ignores case for ASCII letters. An empty word matches no name and ends at a free slot with
// kNone.
std::uint16_t lookupKeyword(QStringView w)
{
    if (w.size() > kLongestKeyword)
        return kNone;
    char buf[kLongestKeyword];
    std::uint32_t h = kFnvBasis;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const char16_t c = w[i].unicode();
        // Must come before the narrowing to char: U+0153 would otherwise become 0x53, which is
        // 'S', and could complete a keyword.
        if (c >= 0x80)
            return kNone;
        buf[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
        h = (h ^ std::uint8_t(buf[i])) * kFnvPrime;
    }
    return lookupUpper(std::string_view(buf, size_t(w.size())), h);
}

namespace {

// ELSE and END count too, although they continue or close a statement. Being constexpr lets
// keywordTable evaluate it at compile time.
constexpr bool statementStart(std::uint16_t kw)
{
    switch (kw) {
    case kSELECT: case kINSERT: case kUPDATE: case kDELETE: case kIF: case kELSE: case kBEGIN: case kEND:
    case kDECLARE: case kSET: case kEXEC: case kEXECUTE: case kCREATE: case kALTER: case kDROP: case kTRUNCATE:
    case kPRINT: case kWHILE: case kRETURN: case kMERGE: case kGOTO: case kRAISERROR: case kTHROW: case kUSE:
    case kGRANT: case kREVOKE: case kDENY: case kCOMMIT: case kROLLBACK: case kSAVE: case kWAITFOR: case kOPEN:
    case kCLOSE: case kFETCH: case kDEALLOCATE: case kBREAK: case kCONTINUE: case kDBCC: case kBACKUP:
    case kRESTORE:
        return true;
    default: return false;
    }
}

} // namespace

// INDEX is the one code here that structural also accepts, so a caller testing both has to choose
// the order.
bool isHintWord(std::uint16_t kw)
{
    switch (kw) {
    case kNOLOCK: case kREADUNCOMMITTED: case kUPDLOCK: case kROWLOCK: case kHOLDLOCK: case kNOWAIT: case kREADPAST:
    case kXLOCK: case kTABLOCK: case kTABLOCKX: case kPAGLOCK: case kSERIALIZABLE: case kREPEATABLEREAD:
    case kREADCOMMITTED: case kNOEXPAND: case kFORCESEEK: case kINDEX:
        return true;
    default: return false;
    }
}

// Functions SQLite and PostgreSQL have no faithful counterpart for.
bool isRefusedFunction(std::uint16_t kw)
{
    switch (kw) {
    case kOBJECT_ID: case kOBJECTPROPERTY: case kCOLUMNPROPERTY: case kOBJECT_NAME: case kDB_NAME: case kDB_ID:
    case kSCHEMA_NAME: case kHOST_NAME: case kHOST_ID: case kSUSER_SNAME: case kSUSER_NAME: case kUSER_NAME:
    case kUSER_ID: case kAPP_NAME: case kISNUMERIC:
    case kPATINDEX: case kSOUNDEX: case kDIFFERENCE: case kQUOTENAME: case kDATALENGTH: case kCHECKSUM:
    case kBINARY_CHECKSUM: case kNEWSEQUENTIALID: case kIDENT_CURRENT: case kIDENT_SEED: case kIDENT_INCR:
    case kPARSE: case kTRY_PARSE:
        return true;
    default: return false;
    }
}

// Works on the code alone. lex gives codes to plain words only, so a bracketed [sysobjects]
// carries kNone until its inner text is passed to lookupKeyword.
bool isCatalogName(std::uint16_t kw)
{
    switch (kw) {
    case kSYSOBJECTS: case kSYSCOLUMNS: case kSYSDATABASES: case kSYSINDEXES: case kSYSTYPES: case kSYSUSERS:
    case kSYSCOMMENTS:
        return true;
    default: return false;
    }
}

namespace {

// Keywords that give a statement its structure; an expression never runs across one. Other
// keywords (function and type names, hints) may also be names of columns and tables.
constexpr bool structural(std::uint16_t kw)
{
    // Whatever is added to statementStart becomes structural as well, so the two tables below
    // cannot disagree.
    if (statementStart(kw))
        return true;
    switch (kw) {
    case kFROM: case kWHERE: case kAND: case kOR: case kNOT: case kON: case kAS: case kTHEN: case kWHEN: case kIN:
    case kBETWEEN: case kLIKE: case kIS: case kORDER: case kGROUP: case kBY: case kHAVING: case kVALUES: case kJOIN:
    case kINNER: case kLEFT: case kRIGHT: case kFULL: case kOUTER: case kCROSS: case kAPPLY: case kUNION: case kALL:
    case kEXCEPT: case kINTERSECT: case kDISTINCT: case kTOP: case kPERCENT: case kTIES: case kINTO: case kESCAPE:
    case kASC: case kDESC: case kEXISTS: case kWITH: case kTABLE: case kVIEW: case kINDEX: case kADD: case kCOLUMN:
    case kCONSTRAINT: case kPRIMARY: case kFOREIGN: case kREFERENCES: case kDEFAULT: case kOFFSET: case kROWS:
    case kROW: case kOPTION: case kFOR: case kOUTPUT: case kOVER: case kPARTITION: case kNEXT: case kFIRST:
    case kCASE: case kEND:
        return true;
    default: return false;
    }
}

// Turns a predicate into an array indexed by keyword code, filled for 0 to kCount - 1. A code at
// or above kCount must not be used as an index.
template <bool (*F)(std::uint16_t)>
constexpr std::array<bool, kCount> keywordTable()
{
    std::array<bool, kCount> t{};
    for (std::uint16_t k = 0; k < kCount; ++k)
        t[k] = F(k);
    return t;
}

} // namespace

constexpr std::array<bool, kCount> kStatementStartKeywords = keywordTable<statementStart>();
constexpr std::array<bool, kCount> kStructuralKeywords = keywordTable<structural>();

namespace {

// Character classes of the ASCII range, looked up; beyond it Unicode decides.
enum : std::uint8_t { kWordStart = 1, kWordPart = 2 };

// Characters that may start a word also carry the part bit, so scanWord accepts the first
// character it is given. Indexes must be below 128.
constexpr std::array<std::uint8_t, 128> kAsciiClass = [] {
    std::array<std::uint8_t, 128> c{};
    for (int k = 'a'; k <= 'z'; ++k)
        c[size_t(k)] = c[size_t(k - 32)] = kWordStart | kWordPart;
    for (int k = '0'; k <= '9'; ++k)
        c[size_t(k)] = kWordPart;
    c['_'] = c['#'] = kWordStart | kWordPart;
    // These continue a word but do not start one: a@b is a single word, while a leading @ is left
    // for the variable branch of lex.
    c['$'] = c['@'] = kWordPart;
    return c;
}();

Q_ALWAYS_INLINE bool isWordStart(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? (kAsciiClass[u] & kWordStart) != 0 : c.isLetter();
}

Q_ALWAYS_INLINE bool isWordPart(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? (kAsciiClass[u] & kWordPart) != 0 : c.isLetterOrNumber();
}

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// From just inside a quoted text or name to just after its closing quote (a doubled quote
// stands for itself); false when the text ends first.
bool skipQuoted(QStringView s, int &i, QChar close)
{
    const int n = int(s.size());
    while (i < n) {
        if (s[i] == close) {
            // In 'a''b' the scan starts at 1, meets the doubled quote at 2, jumps to 4 and stops
            // at 6, just past the last quote. When the text ends first, i is left at its end.
            if (i + 1 < n && s[i + 1] == close) {
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        ++i;
    }
    return false;
}

// From a word's first character to just after its last; gives the word's keyword code,
// upper-cased and hashed on the way (only ASCII words up to the longest keyword can be one).
Q_ALWAYS_INLINE std::uint16_t scanWord(const char16_t *p, int n, int &i)
{
    // Callers have already seen a word start at i, so at least one character is consumed and lex
    // moves forward.
    const int start = i;
    char upper[kLongestKeyword];
    std::uint32_t h = kFnvBasis;
    bool ascii = true;
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 128) {
            if (!QChar(c).isLetterOrNumber())
                break;
            // The letter stays in the word but is not stored, which leaves a gap in the buffer;
            // the flag keeps the lookup from reading it.
            ascii = false;
            continue;
        }
        if (!(kAsciiClass[c] & kWordPart))
            break;
        // Longer words are still scanned to their end but no longer stored. A word of 25
        // characters fills the buffer with 24, and the length test below then rejects it.
        if (i - start < kLongestKeyword) {
            const char up = (c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
            upper[i - start] = up;
            h = (h ^ std::uint8_t(up)) * kFnvPrime;
        }
    }
    const int len = i - start;
    return ascii && len <= kLongestKeyword ? lookupUpper(std::string_view(upper, size_t(len)), h) : std::uint16_t(kNone);
}

} // namespace

std::vector<Tok> lex(QStringView s, LexMode mode)
{
    std::vector<Tok> out;
    lex(s, out, mode);
    return out;
}

// Clears the vector but keeps its capacity, so a caller lexing many texts can reuse one. If it
// throws, the tokens before the error remain in it.
void lex(QStringView s, std::vector<Tok> &out, LexMode mode)
{
    const bool strict = mode == LexMode::Strict;
    out.clear();

    const int n = int(s.size());
    const char16_t *p = s.utf16();
    // A guess of one token per three characters: 300 characters reserve 108. Denser text just
    // makes the vector grow.
    out.reserve(size_t(n / 3 + 8));
    // What came before the next token: any blank or comment, and a line break. They pile up across
    // several blanks until push copies them into a token and resets them.
    bool space = false, line = false;
    int i = 0;
    // The code is kNone here; the two word branches set it on the token just pushed.
    auto push = [&](K kind, int pos, int len) __attribute__((always_inline)) {
        out.push_back(Tok{kind, kNone, space, line, pos, len});
        space = line = false;
    };
    while (i < n) {
        const char16_t u = p[i];
        // Most characters are the letters of words and the blanks between them.
        if (u < 128) {
            if (kAsciiClass[u] & kWordStart) {
                // N directly before a quote is the prefix of a national string, so it is left to
                // the string branch instead of becoming a word.
                if (!((u == 'N' || u == 'n') && i + 1 < n && p[i + 1] == u'\'')) {
                    const int start = i;
                    const std::uint16_t kw = scanWord(p, n, i);
                    push(K::Word, start, i - start);
                    out.back().kw = kw;
                    continue;
                }
            } else if (u == ' ' || u == '\t') {
                space = true;
                ++i;
                continue;
            }
        }
        const QChar c(u);
        if ((u == kMarkOpen || u == kMarkClose) && strict)
            throw LexError{i, QStringLiteral("metinde özel kullanım karakteri")};
        if (u == '\n' || u == '\r') {
            space = line = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        if (u == '-' && i + 1 < n && s[i + 1] == u'-') {
            // Stops before the line break, so the next pass sees it and sets the line flag.
            while (i < n && s[i] != u'\n' && s[i] != u'\r')
                ++i;
            space = true;
            continue;
        }
        if (u == '/' && i + 1 < n && s[i + 1] == u'*') {
            const int start = i;
            int depth = 0;
            while (i < n) {
                if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    if (s[i] == u'\n' || s[i] == u'\r')
                        line = true;
                    ++i;
                }
            }
            // A depth other than 0 means the text ran out. Outside strict mode the rest of the
            // text counts as comment.
            if (depth != 0 && strict)
                throw LexError{start, QStringLiteral("kapanmamış /* açıklama")};
            space = true;
            continue;
        }
        if (u == '\'' || ((u == 'N' || u == 'n') && i + 1 < n && s[i + 1] == u'\'')) {
            const int start = i;
            const bool national = u != '\'';
            i += national ? 2 : 1;
            // Outside strict mode an unclosed text becomes a token reaching to the end. The token
            // keeps its prefix, its quotes and any doubled quotes as written.
            if (!skipQuoted(s, i, u'\'') && strict)
                throw LexError{start, QStringLiteral("kapanmamış metin ('...')")};
            push(national ? K::NString : K::String, start, i - start);
            continue;
        }
        if (u == '[' || u == '"') {
            const int start = i;
            const QChar close = u == '[' ? u']' : u'"';
            ++i;
            if (!skipQuoted(s, i, close) && strict)
                throw LexError{start, u == '[' ? QStringLiteral("kapanmamış [ad]") : QStringLiteral("kapanmamış \"ad\"")};
            // The length includes both delimiters, so [] is 2 and [a] is 3. Strict mode has
            // already thrown on an unclosed name.
            if (i - start <= 2 && strict)
                throw LexError{start, QStringLiteral("boş ad")};
            push(K::QIdent, start, i - start);
            continue;
        }
        if (c.isDigit() || (u == '.' && i + 1 < n && s[i + 1].isDigit())) {
            const int start = i;
            // The digits are optional: a bare 0x is a HexNumber of length 2.
            if (u == '0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
                i += 2;
                while (i < n && isHex(s[i]))
                    ++i;
                push(K::HexNumber, start, i - start);
                continue;
            }
            while (i < n && s[i].isDigit())
                ++i;
            if (i < n && s[i] == u'.') {
                ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                // Looks ahead with j and moves i only once a digit is found. 1e+5 is taken whole;
                // in 1e+x, i stays on the e, which the check below then meets.
                int j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            // A number may not run straight into a word. For 12abc strict mode throws; otherwise
            // all five characters become one Number.
            if (i < n && isWordPart(s[i])) {
                if (strict)
                    throw LexError{start, QStringLiteral("geçersiz sayı")};
                while (i < n && isWordPart(s[i]))
                    ++i;
            }
            push(K::Number, start, i - start);
            continue;
        }
        // Only letters beyond ASCII get here, since the branch at the top of the loop and the
        // string branch take the others.
        if (isWordStart(c)) {
            const int start = i;
            const std::uint16_t kw = scanWord(p, n, i);
            push(K::Word, start, i - start);
            out.back().kw = kw;
            continue;
        }
        if (u == '@') {
            const int start = i;
            const bool sys = i + 1 < n && s[i + 1] == u'@';
            i += sys ? 2 : 1;
            while (i < n && isWordPart(s[i]))
                ++i;
            // Nothing followed the one or two @ signs, so there is no name; outside strict mode
            // they become an operator.
            if (i - start <= (sys ? 2 : 1)) {
                if (strict)
                    throw LexError{start, QStringLiteral("'@'")};
                push(K::Op, start, i - start);
                continue;
            }
            push(sys ? K::SysVar : K::Variable, start, i - start);
            continue;
        }
        // In a::b the first colon is followed by another, so both go to the operator code. The
        // look back matters for :::b, whose third colon becomes an operator rather than the start
        // of a parameter.
        if (u == ':' && i + 1 < n && (s[i + 1].isLetter() || s[i + 1] == u'_') && !(i > 0 && s[i - 1] == u':')) {
            const int start = i;
            ++i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_'))
                ++i;
            push(K::Param, start, i - start);
            continue;
        }
        // A dot arrives here only when no digit follows it, because .5 was already read as a
        // number.
        switch (u) {
        case '?': push(K::Placeholder, i, 1); ++i; continue;
        case '(': push(K::LParen, i, 1); ++i; continue;
        case ')': push(K::RParen, i, 1); ++i; continue;
        case ',': push(K::Comma, i, 1); ++i; continue;
        case '.': push(K::Dot, i, 1); ++i; continue;
        case ';': push(K::Semi, i, 1); ++i; continue;
        default: break;
        }
        // Operators: two-character forms first.
        if (i + 1 < n) {
            const char16_t v = s[i + 1].unicode();
            // The two characters must touch: <= is one operator, while < = gives two. Comment
            // openers never reach this point.
            const bool two = (u == '<' && (v == '=' || v == '>')) || (u == '>' && v == '=') ||
                             (u == '!' && (v == '=' || v == '<' || v == '>')) || (u == '|' && v == '|') ||
                             (u == ':' && v == ':') ||
                             (v == '=' && (u == '+' || u == '-' || u == '*' || u == '/' || u == '%' || u == '&' ||
                                           u == '|' || u == '^'));
            if (two) {
                push(K::Op, i, 2);
                i += 2;
                continue;
            }
        }
        // Any character not claimed above becomes an operator of length 1 in either mode, so every
        // pass advances. A surrogate pair yields two such tokens.
        push(K::Op, i, 1);
        ++i;
    }
}

std::vector<int> matchParens(const std::vector<Tok> &t)
{
    std::vector<int> match;
    matchParens(t, match);
    return match;
}

// Each parenthesis gets the index of its partner, every other token -1. The tokens of (a(b)) give
// 5, -1, 4, -1, 2, 0. After a throw the contents are unusable, since open groups may still hold
// links to outer ones.
void matchParens(const std::vector<Tok> &t, std::vector<int> &match)
{
    match.assign(t.size(), -1);
    // The innermost open group; until it closes, each open group holds the one around it.
    int open = -1;
    for (int i = 0; i < int(t.size()); ++i) {
        if (t[size_t(i)].kind == K::LParen) {
            match[size_t(i)] = open;
            open = i;
        } else if (t[size_t(i)].kind == K::RParen) {
            if (open < 0)
                throw LexError{t[size_t(i)].pos, QStringLiteral("fazladan ')'")};
            const int o = open;
            // The link to the outer group must be read before the next line overwrites it with the
            // partner.
            open = match[size_t(o)];
            match[size_t(o)] = i;
            match[size_t(i)] = o;
        }
    }
    // Reports the innermost group still open: for (( that is the second one, for ((a) the first.
    if (open >= 0)
        throw LexError{t[size_t(open)].pos, QStringLiteral("kapanmamış '('")};
}

} // namespace tov::db::tsql
