#include "platform/db/TSqlTranslator.h"
#include "platform/db/DbError.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

// How the translator works
// ------------------------
// The text is cut into tokens (strings, bracketed and quoted names, comments, :NAME and ?
// parameters, numbers, operators). Parentheses are matched up front, so every construct can
// jump over a whole group. Statements are found by their first keyword and end where the next
// statement keyword stands at the top level (or at ';' or a GO line). Each statement is then
// written out again token by token, with a table of cases for the constructs that differ.
//
// String '+': in a chain of operands joined by '+' (between commas, comparisons and keywords),
// when any operand is a text -- a string literal, a function giving text (LEFT, SUBSTRING,
// UPPER, CONVERT/CAST to a character type, ISNULL/COALESCE with a text argument...) or a
// parenthesised text expression -- every '+' of the chain becomes '||'. When no operand's
// type can be told (plain columns, parameters, subqueries), SQLite gets TSQL_ADD(a, b), which
// decides by the values at run time as T-SQL does by the column types; PostgreSQL keeps '+'
// and refuses text + text itself, loudly. A chain with a number literal or a numeric function
// stays '+'. Limits: a numeric literal next to text columns ('1' + X where X is text) is read
// as arithmetic, as it would be on a server whose column is numeric.
//
// Placeholders '?' are bound by position, so a rewrite that moves or repeats one (TOP (?) to
// LIMIT, DATEDIFF on PostgreSQL, CHARINDEX's argument order) is refused rather than bound wrong.

namespace tov::db {

namespace {

// ---------------------------------------------------------------- keywords

#define TOV_KEYWORDS(X)                                                                                                \
    X(SELECT) X(FROM) X(WHERE) X(AND) X(OR) X(NOT) X(ON) X(AS) X(THEN) X(WHEN) X(ELSE) X(END) X(CASE) X(IN)            \
    X(BETWEEN) X(LIKE) X(IS) X(NULL) X(ORDER) X(GROUP) X(BY) X(HAVING) X(SET) X(VALUES) X(JOIN) X(INNER) X(LEFT)       \
    X(RIGHT) X(FULL) X(OUTER) X(CROSS) X(APPLY) X(UNION) X(ALL) X(EXCEPT) X(INTERSECT) X(DISTINCT) X(TOP) X(PERCENT)   \
    X(TIES) X(INTO) X(ESCAPE) X(COLLATE) X(ASC) X(DESC) X(EXISTS) X(WITH) X(INSERT) X(UPDATE) X(DELETE) X(IF)         \
    X(BEGIN) X(DECLARE) X(EXEC) X(EXECUTE) X(CREATE) X(ALTER) X(DROP) X(TRUNCATE) X(PRINT) X(WHILE) X(RETURN)         \
    X(MERGE) X(GOTO) X(RAISERROR) X(THROW) X(USE) X(GRANT) X(REVOKE) X(DENY) X(COMMIT) X(ROLLBACK) X(SAVE)            \
    X(WAITFOR) X(OPEN) X(CLOSE) X(FETCH) X(DEALLOCATE) X(BREAK) X(CONTINUE) X(DBCC) X(BACKUP) X(RESTORE) X(GO)        \
    X(TABLE) X(VIEW) X(INDEX) X(UNIQUE) X(CLUSTERED) X(NONCLUSTERED) X(ADD) X(COLUMN) X(CONSTRAINT) X(PRIMARY)        \
    X(KEY) X(FOREIGN) X(REFERENCES) X(DEFAULT) X(IDENTITY) X(OFFSET) X(ROWS) X(ROW) X(OPTION) X(FOR) X(OUTPUT)       \
    X(TRAN) X(TRANSACTION) X(TRY) X(CATCH) X(DISTRIBUTED) X(NOCOUNT) X(NOCHECK) X(CHECK) X(DBO) X(OVER)               \
    X(PARTITION) X(CURRENT_TIMESTAMP) X(PROCEDURE) X(PROC) X(FUNCTION) X(TRIGGER) X(INCLUDE) X(NEXT) X(FIRST)        \
    X(ISNULL) X(GETDATE) X(SYSDATETIME) X(GETUTCDATE) X(SYSUTCDATETIME) X(DATEADD) X(DATEDIFF) X(DATEPART) X(YEAR)   \
    X(MONTH) X(DAY) X(CONVERT) X(CAST) X(CHARINDEX) X(LEN) X(SUBSTRING) X(UPPER) X(LOWER) X(LTRIM) X(RTRIM) X(TRIM)  \
    X(REPLACE) X(NEWID) X(ROUND) X(CEILING) X(LOG) X(SPACE) X(REPLICATE) X(CHAR) X(NCHAR) X(ASCII) X(UNICODE) X(IIF) \
    X(CONCAT) X(COUNT_BIG) X(SCOPE_IDENTITY) X(COALESCE) X(NULLIF) X(COUNT) X(SUM) X(AVG) X(MIN) X(MAX) X(ABS)        \
    X(FLOOR) X(POWER) X(SQRT) X(SIGN) X(OBJECT_ID) X(OBJECTPROPERTY) X(COLUMNPROPERTY) X(OBJECT_NAME) X(DB_NAME)       \
    X(DB_ID) X(SCHEMA_NAME) X(HOST_NAME) X(HOST_ID) X(SUSER_SNAME) X(SUSER_NAME) X(USER_NAME) X(USER_ID) X(APP_NAME) \
    X(DATENAME) X(ISNUMERIC) X(ISDATE) X(STUFF) X(FORMAT) X(PATINDEX) X(SOUNDEX) X(DIFFERENCE) X(QUOTENAME) X(STR)   \
    X(DATALENGTH) X(CHECKSUM) X(BINARY_CHECKSUM) X(NEWSEQUENTIALID) X(IDENT_CURRENT) X(IDENT_SEED) X(IDENT_INCR)      \
    X(EOMONTH) X(DATEFROMPARTS) X(TRY_CONVERT) X(TRY_CAST) X(PARSE) X(TRY_PARSE) X(CHOOSE) X(NOLOCK)                 \
    X(READUNCOMMITTED) X(UPDLOCK) X(ROWLOCK) X(HOLDLOCK) X(NOWAIT) X(READPAST) X(XLOCK) X(TABLOCK) X(TABLOCKX)        \
    X(PAGLOCK) X(SERIALIZABLE) X(REPEATABLEREAD) X(READCOMMITTED) X(NOEXPAND) X(FORCESEEK) X(INT) X(INTEGER)         \
    X(BIGINT) X(SMALLINT) X(TINYINT) X(BIT) X(FLOAT) X(REAL) X(DECIMAL) X(NUMERIC) X(MONEY) X(SMALLMONEY) X(VARCHAR) \
    X(NVARCHAR) X(TEXT) X(NTEXT) X(DATETIME) X(SMALLDATETIME) X(DATETIME2) X(DATE) X(TIME) X(UNIQUEIDENTIFIER)       \
    X(IMAGE) X(VARBINARY) X(BINARY) X(SYSNAME) X(SYSOBJECTS) X(SYSCOLUMNS) X(SYSDATABASES) X(SYSINDEXES)             \
    X(SYSTYPES) X(SYSUSERS) X(SYSCOMMENTS) X(SYS) X(INFORMATION_SCHEMA) X(ON_OFF_DUMMY) X(OFF)

enum Kw : std::uint16_t {
    kNone = 0,
#define TOV_ENUM(n) k##n,
    TOV_KEYWORDS(TOV_ENUM)
#undef TOV_ENUM
        kCount
};

const std::unordered_map<std::string_view, std::uint16_t> &keywordTable()
{
    static const std::unordered_map<std::string_view, std::uint16_t> table = [] {
        std::unordered_map<std::string_view, std::uint16_t> m;
#define TOV_INSERT(n) m.emplace(std::string_view(#n), std::uint16_t(k##n));
        TOV_KEYWORDS(TOV_INSERT)
#undef TOV_INSERT
        m.reserve(m.size() * 2);
        return m;
    }();
    return table;
}

std::uint16_t lookupKeyword(QStringView w)
{
    if (w.size() > 24)
        return kNone;
    char buf[24];
    for (qsizetype i = 0; i < w.size(); ++i) {
        const char16_t c = w[i].unicode();
        if (c >= 0x80)
            return kNone;
        buf[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
    }
    const auto &table = keywordTable();
    const auto it = table.find(std::string_view(buf, size_t(w.size())));
    return it == table.end() ? std::uint16_t(kNone) : it->second;
}

bool isStatementStart(std::uint16_t kw)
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
    case kUSER_ID: case kAPP_NAME: case kDATENAME: case kISNUMERIC: case kISDATE: case kSTUFF: case kFORMAT:
    case kPATINDEX: case kSOUNDEX: case kDIFFERENCE: case kQUOTENAME: case kSTR: case kDATALENGTH: case kCHECKSUM:
    case kBINARY_CHECKSUM: case kNEWSEQUENTIALID: case kIDENT_CURRENT: case kIDENT_SEED: case kIDENT_INCR:
    case kEOMONTH: case kDATEFROMPARTS: case kTRY_CONVERT: case kTRY_CAST: case kPARSE: case kTRY_PARSE: case kCHOOSE:
        return true;
    default: return false;
    }
}

bool isCatalogName(std::uint16_t kw)
{
    switch (kw) {
    case kSYSOBJECTS: case kSYSCOLUMNS: case kSYSDATABASES: case kSYSINDEXES: case kSYSTYPES: case kSYSUSERS:
    case kSYSCOMMENTS:
        return true;
    default: return false;
    }
}

// Keywords that give a statement its structure; an expression never runs across one. Other
// keywords (function and type names, hints) may also be names of columns and tables.
bool isStructural(std::uint16_t kw)
{
    if (isStatementStart(kw))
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

// ---------------------------------------------------------------- tokens

enum class K : std::uint8_t {
    Word,
    QIdent,   // [name] or "name"
    String,   // '..'
    NString,  // N'..'
    Number,
    HexNumber,
    Param,       // :NAME
    Placeholder, // ?
    Variable,    // @x
    SysVar,      // @@x
    Op,
    LParen,
    RParen,
    Comma,
    Dot,
    Semi,
};

struct Tok {
    K kind;
    std::uint16_t kw = kNone;
    bool space = false; // whitespace or a comment before it
    bool line = false;  // a line break before it
    int pos = 0;
    int len = 0;
};

// Private-use characters that stand for '?' while a statement is built, so that the final text
// can be checked for moved or repeated placeholders.
constexpr char16_t kMarkOpen = 0xE000;
constexpr char16_t kMarkClose = 0xE001;

constexpr int kMaxDepth = 100;

enum class Type { Unknown, Text, Number, DateTime };

struct TypeSpec {
    std::uint16_t kw = kNone;
    QString name; // as written, upper-case
    int n1 = -1;  // length or precision
    int n2 = -1;  // scale
    bool max = false;
};

// ---------------------------------------------------------------- the translator

class Translator {
public:
    Translator(QStringView text, Engine engine)
        : s_(text), pg_(engine == Engine::PostgreSQL), engine_(engine)
    {
    }

private:
    // From just inside a quoted text or name to just after its closing quote (a doubled quote
    // stands for itself); false when the text ends first.
    bool skipQuoted(int &i, QChar close) const
    {
        const int n = int(s_.size());
        while (i < n) {
            if (s_[i] == close) {
                if (i + 1 < n && s_[i + 1] == close) {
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

    // ------------------------------------------------------------ errors

    [[noreturn]] void fail(int tokenIndex, const QString &construct) const
    {
        int pos = s_.size();
        if (tokenIndex >= 0 && tokenIndex < int(t_.size()))
            pos = t_[size_t(tokenIndex)].pos;
        failAt(pos, construct);
    }

    [[noreturn]] void failAt(int pos, const QString &construct) const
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
                          .arg(engineName(engine_), construct)
                          .arg(line)
                          .arg(col)
                          .arg(near),
                      QString(), s_.toString());
    }

    // ------------------------------------------------------------ tokenizer

    static bool isWordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'#'; }
    static bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@'; }

    void tokenize()
    {
        const int n = int(s_.size());
        t_.reserve(size_t(n / 3 + 8));
        bool space = false, line = false;
        int i = 0;
        auto push = [&](K kind, int pos, int len) {
            Tok tok;
            tok.kind = kind;
            tok.pos = pos;
            tok.len = len;
            tok.space = space;
            tok.line = line;
            t_.push_back(tok);
            space = line = false;
        };
        while (i < n) {
            const QChar c = s_[i];
            const char16_t u = c.unicode();
            if (u == kMarkOpen || u == kMarkClose)
                failAt(i, QStringLiteral("metinde özel kullanım karakteri"));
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
            if (u == '-' && i + 1 < n && s_[i + 1] == u'-') {
                while (i < n && s_[i] != u'\n' && s_[i] != u'\r')
                    ++i;
                space = true;
                continue;
            }
            if (u == '/' && i + 1 < n && s_[i + 1] == u'*') {
                const int start = i;
                int depth = 0;
                while (i < n) {
                    if (s_[i] == u'/' && i + 1 < n && s_[i + 1] == u'*') {
                        ++depth;
                        i += 2;
                    } else if (s_[i] == u'*' && i + 1 < n && s_[i + 1] == u'/') {
                        i += 2;
                        if (--depth == 0)
                            break;
                    } else {
                        if (s_[i] == u'\n' || s_[i] == u'\r')
                            line = true;
                        ++i;
                    }
                }
                if (depth != 0)
                    failAt(start, QStringLiteral("kapanmamış /* açıklama"));
                space = true;
                continue;
            }
            if (u == '\'' || ((u == 'N' || u == 'n') && i + 1 < n && s_[i + 1] == u'\'')) {
                const int start = i;
                const bool national = u != '\'';
                i += national ? 2 : 1;
                if (!skipQuoted(i, u'\''))
                    failAt(start, QStringLiteral("kapanmamış metin ('...')"));
                push(national ? K::NString : K::String, start, i - start);
                continue;
            }
            if (u == '[' || u == '"') {
                const int start = i;
                const QChar close = u == '[' ? u']' : u'"';
                ++i;
                if (!skipQuoted(i, close))
                    failAt(start, u == '[' ? QStringLiteral("kapanmamış [ad]") : QStringLiteral("kapanmamış \"ad\""));
                if (i - start <= 2)
                    failAt(start, QStringLiteral("boş ad"));
                push(K::QIdent, start, i - start);
                continue;
            }
            if (c.isDigit() || (u == '.' && i + 1 < n && s_[i + 1].isDigit())) {
                const int start = i;
                if (u == '0' && i + 1 < n && (s_[i + 1] == u'x' || s_[i + 1] == u'X')) {
                    i += 2;
                    while (i < n && isHex(s_[i]))
                        ++i;
                    push(K::HexNumber, start, i - start);
                    continue;
                }
                while (i < n && s_[i].isDigit())
                    ++i;
                if (i < n && s_[i] == u'.') {
                    ++i;
                    while (i < n && s_[i].isDigit())
                        ++i;
                }
                if (i < n && (s_[i] == u'e' || s_[i] == u'E')) {
                    int j = i + 1;
                    if (j < n && (s_[j] == u'+' || s_[j] == u'-'))
                        ++j;
                    if (j < n && s_[j].isDigit()) {
                        i = j;
                        while (i < n && s_[i].isDigit())
                            ++i;
                    }
                }
                if (i < n && isWordPart(s_[i]))
                    failAt(start, QStringLiteral("geçersiz sayı"));
                push(K::Number, start, i - start);
                continue;
            }
            if (isWordStart(c)) {
                const int start = i;
                while (i < n && isWordPart(s_[i]))
                    ++i;
                push(K::Word, start, i - start);
                t_.back().kw = lookupKeyword(s_.mid(start, i - start));
                continue;
            }
            if (u == '@') {
                const int start = i;
                const bool sys = i + 1 < n && s_[i + 1] == u'@';
                i += sys ? 2 : 1;
                while (i < n && isWordPart(s_[i]))
                    ++i;
                if (i - start <= (sys ? 2 : 1))
                    failAt(start, QStringLiteral("'@'"));
                push(sys ? K::SysVar : K::Variable, start, i - start);
                continue;
            }
            if (u == ':' && i + 1 < n && (s_[i + 1].isLetter() || s_[i + 1] == u'_') && !(i > 0 && s_[i - 1] == u':')) {
                const int start = i;
                ++i;
                while (i < n && (s_[i].isLetterOrNumber() || s_[i] == u'_'))
                    ++i;
                push(K::Param, start, i - start);
                continue;
            }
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
                const char16_t v = s_[i + 1].unicode();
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
            push(K::Op, i, 1);
            ++i;
        }
    }

    static bool isHex(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    }

    void matchParens()
    {
        match_.assign(t_.size(), -1);
        std::vector<int> stack;
        for (int i = 0; i < int(t_.size()); ++i) {
            if (t_[size_t(i)].kind == K::LParen) {
                stack.push_back(i);
            } else if (t_[size_t(i)].kind == K::RParen) {
                if (stack.empty())
                    fail(i, QStringLiteral("fazladan ')'"));
                match_[size_t(stack.back())] = i;
                match_[size_t(i)] = stack.back();
                stack.pop_back();
            }
        }
        if (!stack.empty())
            fail(stack.back(), QStringLiteral("kapanmamış '('"));
    }

    // ------------------------------------------------------------ token helpers

    const Tok &tk(int i) const { return t_[size_t(i)]; }
    QStringView text(int i) const { return s_.mid(tk(i).pos, tk(i).len); }
    std::uint16_t kw(int i, int e) const { return i < e && tk(i).kind == K::Word ? tk(i).kw : std::uint16_t(kNone); }
    bool isKw(int i, int e, std::uint16_t k) const { return i < e && tk(i).kind == K::Word && tk(i).kw == k; }
    bool isOp(int i, int e, const char *op) const
    {
        if (i >= e || tk(i).kind != K::Op)
            return false;
        const QStringView v = text(i);
        const int n = int(std::strlen(op));
        if (v.size() != n)
            return false;
        for (int k = 0; k < n; ++k)
            if (v[k] != QLatin1Char(op[k]))
                return false;
        return true;
    }
    bool isComparison(int i, int e) const
    {
        return isOp(i, e, "=") || isOp(i, e, "<>") || isOp(i, e, "!=") || isOp(i, e, "<") || isOp(i, e, ">") ||
               isOp(i, e, "<=") || isOp(i, e, ">=") || isOp(i, e, "!<") || isOp(i, e, "!>");
    }
    // The token after a whole item: a group is skipped as one.
    int after(int i) const { return tk(i).kind == K::LParen ? match_[size_t(i)] + 1 : i + 1; }

    bool isGo(int i, int e) const
    {
        return isKw(i, e, kGO) && (tk(i).line || i == 0) && (i + 1 >= e || tk(i + 1).line);
    }

    // A group that holds only table hints: (NOLOCK), (NOLOCK, INDEX(IX)), (INDEX = IX).
    bool isHintGroup(int g) const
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

    // End of a name chain a.b..c starting at i.
    int chainEnd(int i, int e) const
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

    // ------------------------------------------------------------ output helpers

    void sp(int i)
    {
        // A dropped token (a hint) leaves its blank for the next one, but not before a comma.
        const bool blank = tk(i).space || (forceSpace_ && tk(i).kind != K::Comma && tk(i).kind != K::Semi);
        if (blank && !out_.isEmpty() && out_.back() != u' ')
            out_ += u' ';
        forceSpace_ = false;
    }
    void put(int i)
    {
        sp(i);
        out_ += text(i);
    }
    void skipped(int i)
    {
        if (tk(i).space)
            forceSpace_ = true;
    }

    // Translates [b, e) on its own and returns the text without surrounding blanks.
    QString sub(int b, int e)
    {
        QString saved;
        saved.swap(out_);
        const bool savedForce = forceSpace_;
        forceSpace_ = false;
        out_.reserve((e > b ? tk(e - 1).pos + tk(e - 1).len - tk(b).pos : 0) + 16);
        emitRange(b, e);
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

    // Splits the inside of a group at its top-level commas.
    std::vector<std::pair<int, int>> args(int g) const
    {
        std::vector<std::pair<int, int>> list;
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

    QString quoteName(QStringView name) const
    {
        QString n = pg_ ? name.toString().toLower() : name.toString();
        n.replace(u'"', QStringLiteral("\"\""));
        return u'"' + n + u'"';
    }

    QString identValue(int i) const
    {
        const QStringView raw = text(i);
        const QChar close = raw[0] == u'[' ? u']' : u'"';
        QString v = raw.mid(1, raw.size() - 2).toString();
        v.replace(QString(2, close), QString(close));
        return v;
    }

    QString nameText(int i) const
    {
        if (tk(i).kind == K::QIdent)
            return quoteName(identValue(i));
        const QStringView w = text(i);
        if (pg_) {
            for (QChar c : w)
                if (c.unicode() >= 0x80)
                    return quoteName(w); // PostgreSQL folds only ASCII letters of unquoted names
        }
        return w.toString();
    }

    QString partValue(int i) const { return tk(i).kind == K::QIdent ? identValue(i) : text(i).toString(); }

    bool partIs(int i, const char *name) const
    {
        return i >= 0 && partValue(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    }

    static bool knownDatabase(const QString &name)
    {
        // The setup database, and the central report database the report tool copies from;
        // each is an attached database on SQLite and a schema on PostgreSQL.
        return name.compare(u"RAZEZOVURI", Qt::CaseInsensitive) == 0 || name.compare(u"STD_REPORTS", Qt::CaseInsensitive) == 0;
    }

    // Writes the name chain at i and returns the token after it.
    int emitName(int i, int e)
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
            if (tk(p).kind == K::Word && (isCatalogName(tk(p).kw) ||
                                          ((tk(p).kw == kSYS || tk(p).kw == kINFORMATION_SCHEMA) && k + 1 < np)))
                fail(i, QStringLiteral("SQL Server katalog nesnesi %1").arg(partValue(p)));
            if (tk(p).kind == K::Word && text(p).startsWith(u'#'))
                fail(i, QStringLiteral("geçici tablo %1").arg(text(p).toString()));
        }
        if (!db.isEmpty() && !knownDatabase(db))
            fail(i, QStringLiteral("başka veritabanındaki nesne (%1..)").arg(db));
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
                out_ += nameText(p);
        }
        return j;
    }

    // ------------------------------------------------------------ expression types and '+'

    static bool isTextFunction(std::uint16_t k)
    {
        switch (k) {
        case kLEFT: case kRIGHT: case kSUBSTRING: case kUPPER: case kLOWER: case kLTRIM: case kRTRIM: case kTRIM:
        case kREPLACE: case kSPACE: case kREPLICATE: case kCHAR: case kNCHAR: case kNEWID: case kCONCAT:
            return true;
        default: return false;
        }
    }
    static bool isNumberFunction(std::uint16_t k)
    {
        switch (k) {
        case kCOUNT: case kCOUNT_BIG: case kSUM: case kAVG: case kLEN: case kCHARINDEX: case kDATEDIFF: case kDATEPART:
        case kYEAR: case kMONTH: case kDAY: case kABS: case kROUND: case kFLOOR: case kCEILING: case kPOWER: case kSQRT:
        case kSIGN: case kLOG: case kASCII: case kUNICODE: case kSCOPE_IDENTITY:
            return true;
        default: return false;
        }
    }
    static Type typeOfTypeKw(std::uint16_t k)
    {
        switch (k) {
        case kVARCHAR: case kNVARCHAR: case kCHAR: case kNCHAR: case kTEXT: case kNTEXT: case kSYSNAME:
        case kUNIQUEIDENTIFIER:
            return Type::Text;
        case kINT: case kINTEGER: case kBIGINT: case kSMALLINT: case kTINYINT: case kBIT: case kFLOAT: case kREAL:
        case kDECIMAL: case kNUMERIC: case kMONEY: case kSMALLMONEY:
            return Type::Number;
        case kDATETIME: case kSMALLDATETIME: case kDATETIME2: case kDATE: case kTIME:
            return Type::DateTime;
        default: return Type::Unknown;
        }
    }

    // The type of an atom: a token, a group, a name chain, a function call or CASE..END.
    Type atomType(int b, int e)
    {
        const Tok &k = tk(b);
        switch (k.kind) {
        case K::String:
        case K::NString: return Type::Text;
        case K::Number:
        case K::HexNumber: return Type::Number;
        case K::SysVar: return Type::Number;
        case K::LParen: {
            const int close = match_[size_t(b)];
            if (close + 1 != e)
                return Type::Unknown;
            if (isKw(b + 1, close, kSELECT))
                return Type::Unknown;
            return rangeType(b + 1, close);
        }
        case K::Word: {
            if (k.kw == kCASE) {
                // A CASE whose results are texts is a text.
                int depthCase = 0;
                for (int i = b; i < e; i = after(i)) {
                    if (isKw(i, e, kCASE))
                        ++depthCase;
                    else if (isKw(i, e, kEND))
                        --depthCase;
                    else if (depthCase == 1 && (isKw(i, e, kTHEN) || isKw(i, e, kELSE)) && i + 1 < e &&
                             (tk(i + 1).kind == K::String || tk(i + 1).kind == K::NString))
                        return Type::Text;
                }
                return Type::Unknown;
            }
            if (k.kw == kGETDATE || k.kw == kSYSDATETIME || k.kw == kGETUTCDATE || k.kw == kSYSUTCDATETIME ||
                k.kw == kCURRENT_TIMESTAMP || k.kw == kDATEADD)
                return Type::DateTime;
            if (b + 1 < e && tk(b + 1).kind == K::LParen && match_[size_t(b + 1)] + 1 == e) {
                if (isTextFunction(k.kw))
                    return Type::Text;
                if (isNumberFunction(k.kw))
                    return Type::Number;
                const auto list = args(b + 1);
                if (k.kw == kCONVERT && !list.empty())
                    return typeOfTypeKw(kw(list[0].first, list[0].second));
                if (k.kw == kCAST && list.size() == 1) {
                    for (int i = list[0].first; i < list[0].second; i = after(i))
                        if (isKw(i, list[0].second, kAS))
                            return typeOfTypeKw(kw(i + 1, list[0].second));
                }
                if (k.kw == kISNULL || k.kw == kCOALESCE || k.kw == kNULLIF || k.kw == kIIF || k.kw == kMIN ||
                    k.kw == kMAX) {
                    Type best = Type::Unknown;
                    for (size_t a = (k.kw == kIIF ? 1 : 0); a < list.size(); ++a) {
                        const Type t = rangeType(list[a].first, list[a].second);
                        if (t == Type::Text)
                            return Type::Text;
                        if (t != Type::Unknown)
                            best = t;
                    }
                    return best;
                }
            }
            return Type::Unknown;
        }
        default: return Type::Unknown;
        }
    }

    struct Operand {
        int b, e;
        bool atomic;
        Type type;
    };

    // Cuts a segment (no top-level commas, comparisons or clause keywords) into the operands of
    // its top-level '+' and '-'. Returns false when the segment is not such a chain.
    bool splitChain(int b, int e, std::vector<Operand> &ops, std::vector<char> &signs)
    {
        ops.clear();
        signs.clear();
        int start = b;
        bool expectOperand = true;
        int pieces = 0;
        bool arithmetic = false;
        bool unary = false;
        auto close = [&](int end) {
            Type t = Type::Unknown;
            if (arithmetic || unary)
                t = Type::Number;
            else if (pieces == 1)
                t = atomType(start, end);
            ops.push_back({start, end, pieces == 1 && !unary, t});
        };
        for (int i = b; i < e;) {
            const Tok &k = tk(i);
            if (k.kind == K::Op && (text(i) == u"+" || text(i) == u"-") && !expectOperand) {
                close(i);
                signs.push_back(char(text(i)[0].unicode()));
                start = i + 1;
                expectOperand = true;
                pieces = 0;
                arithmetic = unary = false;
                ++i;
                continue;
            }
            if (k.kind == K::Op) {
                const QStringView o = text(i);
                if (expectOperand && (o == u"-" || o == u"+" || o == u"~"))
                    unary = true;
                else if (o == u"*" || o == u"/" || o == u"%")
                    arithmetic = true;
                else
                    ++pieces; // & | ^ and the like: not atomic
                expectOperand = true;
                ++pieces;
                ++i;
                continue;
            }
            // An atom.
            int j;
            if (k.kind == K::Word && k.kw == kCASE) {
                int depthCase = 0;
                j = i;
                while (j < e) {
                    if (isKw(j, e, kCASE))
                        ++depthCase;
                    else if (isKw(j, e, kEND) && --depthCase == 0) {
                        ++j;
                        break;
                    }
                    j = after(j);
                }
            } else if ((k.kind == K::Word || k.kind == K::QIdent)) {
                j = chainEnd(i, e);
                if (j < e && tk(j).kind == K::LParen)
                    j = match_[size_t(j)] + 1;
            } else {
                j = after(i);
            }
            if (k.kind == K::Word && k.kw == kCOLLATE)
                ++pieces;
            ++pieces;
            expectOperand = false;
            i = j;
        }
        if (signs.empty())
            return false;
        close(e);
        // A dangling operator leaves an empty operand: not a chain to rewrite.
        for (const Operand &o : ops)
            if (o.b >= o.e)
                return false;
        return true;
    }

    // The type of a whole range that is one expression.
    Type rangeType(int b, int e)
    {
        if (b >= e || typeDepth_ > kMaxDepth)
            return Type::Unknown;
        struct Depth {
            int &d;
            explicit Depth(int &x) : d(x) { ++d; }
            ~Depth() { --d; }
        } depth(typeDepth_);
        std::vector<Operand> ops;
        std::vector<char> signs;
        if (!splitChain(b, e, ops, signs)) {
            // One operand, possibly with * / %.
            int pieces = 0;
            bool arithmetic = false;
            for (int i = b; i < e; i = after(i)) {
                if (tk(i).kind == K::Op && (text(i) == u"*" || text(i) == u"/" || text(i) == u"%"))
                    arithmetic = true;
                ++pieces;
            }
            if (arithmetic)
                return Type::Number;
            int end = (tk(b).kind == K::Word || tk(b).kind == K::QIdent) ? chainEnd(b, e) : after(b);
            if (end < e && tk(end).kind == K::LParen)
                end = match_[size_t(end)] + 1;
            if (isKw(b, e, kCASE))
                return atomType(b, e);
            return end == e ? atomType(b, e) : Type::Unknown;
        }
        Type best = Type::Unknown;
        for (const Operand &o : ops) {
            if (o.type == Type::Text)
                return Type::Text;
            if (o.type != Type::Unknown)
                best = o.type;
        }
        return best;
    }

    enum class ChainMode { Concat, Add };
    struct Chain {
        int b, e;
        ChainMode mode;
        std::vector<Operand> ops;
        std::vector<char> signs;
    };

    bool isSegmentBreak(int i, int e) const
    {
        const Tok &k = tk(i);
        switch (k.kind) {
        case K::Comma:
        case K::Semi: return true;
        case K::Op:
            return isComparison(i, e) || text(i) == u"+=" || text(i) == u"-=" || text(i) == u"*=" || text(i) == u"/=" ||
                   text(i) == u"%=" || text(i) == u"::";
        case K::Word:
            if (!isStructural(k.kw))
                return false;
            // LEFT( and RIGHT( are calls, not joins.
            if ((k.kw == kLEFT || k.kw == kRIGHT) && i + 1 < e && tk(i + 1).kind == K::LParen)
                return false;
            if (k.kw == kCASE || k.kw == kEND)
                return false; // CASE..END is taken as a whole below
            return true;
        default: return false;
        }
    }

    // Finds the '+' chains of the top level of [b, e) that need rewriting; inside a CASE (inCase)
    // its WHEN/THEN/ELSE parts and the END close segments too.
    void findChains(int b, int e, std::vector<Chain> &chains, bool inCase = false)
    {
        std::optional<DepthGuard> guard; // each nested CASE counts towards the depth limit
        if (inCase)
            guard.emplace(*this, b);
        int segStart = b;
        for (int i = b; i <= e;) {
            if (!inCase && isKw(i, e, kTOP)) {
                // TOP n [PERCENT] stands apart from the select list that follows it.
                if (i > segStart)
                    considerSegment(segStart, i, chains);
                i = i + 1 < e ? after(i + 1) : e;
                if (isKw(i, e, kPERCENT))
                    ++i;
                segStart = i;
                continue;
            }
            if (i == e || isSegmentBreak(i, e) || (inCase && isKw(i, e, kEND))) {
                if (i > segStart)
                    considerSegment(segStart, i, chains);
                if (i == e)
                    break;
                segStart = i + 1;
                ++i;
                continue;
            }
            if (isKw(i, e, kCASE)) {
                // The inside of a CASE has its own segments; the whole stays one operand here.
                const int j = caseEnd(i, e);
                findChains(i + 1, j, chains, true);
                i = j < e ? j + 1 : e;
                continue;
            }
            i = after(i);
        }
    }

    // The END that closes the CASE at i (e when there is none).
    int caseEnd(int i, int e)
    {
        int depth = 0;
        int j = i;
        while (j < e) {
            if (isKw(j, e, kCASE))
                ++depth;
            else if (isKw(j, e, kEND) && --depth == 0)
                break;
            j = after(j);
        }
        return j;
    }

    void considerSegment(int b, int e, std::vector<Chain> &chains)
    {
        bool hasPlus = false;
        for (int i = b; i < e; i = after(i))
            if (tk(i).kind == K::Op && text(i) == u"+")
                hasPlus = true;
        if (!hasPlus)
            return;
        Chain c;
        if (!splitChain(b, e, c.ops, c.signs))
            return;
        bool text = false, number = false, date = false;
        for (const Operand &o : c.ops) {
            text |= o.type == Type::Text;
            number |= o.type == Type::Number;
            date |= o.type == Type::DateTime;
        }
        if (text) {
            c.mode = ChainMode::Concat;
        } else if (!pg_ && (date || !number)) {
            c.mode = ChainMode::Add;
        } else {
            return;
        }
        c.b = b;
        c.e = e;
        chains.push_back(std::move(c));
    }

    void emitChain(const Chain &c)
    {
        sp(c.b);
        std::vector<QString> texts;
        texts.reserve(c.ops.size());
        for (const Operand &o : c.ops) {
            QString t = sub(o.b, o.e);
            if (!o.atomic)
                t = u'(' + t + u')';
            texts.push_back(std::move(t));
        }
        if (c.mode == ChainMode::Concat) {
            QString joined = texts[0];
            for (size_t k = 1; k < texts.size(); ++k) {
                joined += c.signs[k - 1] == '+' ? QStringLiteral(" || ") : QStringLiteral(" - ");
                joined += texts[k];
            }
            // PostgreSQL: the joined text compares case-insensitively like the columns.
            out_ += pg_ ? castCitext(joined) : joined;
            return;
        }
        QString acc = texts[0];
        for (size_t k = 1; k < texts.size(); ++k) {
            if (c.signs[k - 1] == '+')
                acc = QStringLiteral("TSQL_ADD(%1, %2)").arg(acc, texts[k]);
            else
                acc = acc + QStringLiteral(" - ") + texts[k];
        }
        out_ += acc;
    }

    // ------------------------------------------------------------ one range of tokens

    struct DepthGuard {
        Translator &tr;
        DepthGuard(Translator &t, int at) : tr(t)
        {
            if (++tr.depth_ > kMaxDepth)
                tr.fail(at, QStringLiteral("çok derin iç içe yapı"));
        }
        ~DepthGuard() { --tr.depth_; }
    };

    struct OrderBy {
        bool active = false;
        bool closed = false;
        bool collate = false;
        int termBegin = 0;
    };

    // Ends one ORDER BY term. `descending` tells whether the term ended with DESC (already
    // written); a term without direction ends at a comma or at the end of the clause.
    void closeOrderTerm(OrderBy &ob, int at, bool directionWritten = false, bool descending = false)
    {
        if (!ob.active || ob.closed)
            return;
        ob.closed = true;
        if (at <= ob.termBegin)
            return;
        if (pg_) {
            // T-SQL sorts NULL below every value; PostgreSQL above.
            out_ += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
            return;
        }
        if (directionWritten || ob.collate)
            return;
        if (at == ob.termBegin + 1 && tk(ob.termBegin).kind == K::Number)
            return; // a column position
        // Expressions carry no collation of their own on SQLite; sort them as the columns sort.
        out_ += QStringLiteral(" COLLATE TRNOCASE");
    }

    void emitRange(int b, int e)
    {
        DepthGuard guard(*this, b);
        std::vector<Chain> chains;
        findChains(b, e, chains);
        size_t nextChain = 0;
        OrderBy ob;
        QString limit;       // TOP n of this range's SELECT, written at its end
        QString percentBody; // TOP n PERCENT: the SELECT again, to count its rows
        int topAt = -1;
        int i = b;
        while (i < e) {
            while (nextChain < chains.size() && chains[nextChain].b < i)
                ++nextChain;
            if (nextChain < chains.size() && chains[nextChain].b == i) {
                emitChain(chains[nextChain]);
                i = chains[nextChain].e;
                ++nextChain;
                continue;
            }
            if (skip_[size_t(i)]) {
                skipped(i);
                ++i;
                continue;
            }
            const Tok &k = tk(i);
            switch (k.kind) {
            case K::Word: i = emitWord(i, b, e, ob, limit, percentBody, topAt); break;
            case K::QIdent: i = emitName(i, e); break;
            case K::String:
            case K::NString: emitString(i, b, e); ++i; break;
            case K::Number: put(i); ++i; break;
            case K::HexNumber: {
                sp(i);
                const QStringView hex = text(i).mid(2);
                if (hex.size() % 2)
                    fail(i, QStringLiteral("tek sayıda onaltılık basamak"));
                out_ += pg_ ? QStringLiteral("decode('%1', 'hex')").arg(hex) : QStringLiteral("X'%1'").arg(hex);
                ++i;
                break;
            }
            case K::Param: put(i); ++i; break;
            case K::Placeholder:
                sp(i);
                out_ += QChar(kMarkOpen);
                out_ += QString::number(i);
                out_ += QChar(kMarkClose);
                hasPlaceholders_ = true;
                ++i;
                break;
            case K::Variable: fail(i, QStringLiteral("T-SQL değişkeni %1").arg(text(i).toString()));
            case K::SysVar:
                if (text(i).compare(u"@@IDENTITY", Qt::CaseInsensitive) == 0) {
                    sp(i);
                    out_ += identityExpr();
                } else if (text(i).compare(u"@@ROWCOUNT", Qt::CaseInsensitive) == 0 && !pg_) {
                    sp(i);
                    out_ += QStringLiteral("changes()");
                } else {
                    fail(i, QStringLiteral("sistem değişkeni %1").arg(text(i).toString()));
                }
                ++i;
                break;
            case K::Op: emitOp(i); ++i; break;
            case K::LParen: {
                const int close = match_[size_t(i)];
                if (isHintGroup(i)) {
                    skipped(i);
                    i = close + 1;
                    break;
                }
                sp(i);
                out_ += u'(';
                if (close > i + 1)
                    emitRange(i + 1, close);
                if (tk(close).space && !out_.endsWith(u'(') && !out_.endsWith(u' '))
                    out_ += u' ';
                out_ += u')';
                i = close + 1;
                break;
            }
            case K::RParen: fail(i, QStringLiteral("')'"));
            case K::Comma:
                if (ob.active) {
                    closeOrderTerm(ob, i);
                    ob.closed = false;
                    ob.collate = false;
                    ob.termBegin = i + 1;
                }
                put(i);
                ++i;
                break;
            case K::Dot:
            case K::Semi: put(i); ++i; break;
            }
        }
        closeOrderTerm(ob, e);
        if (topAt >= 0) {
            if (!percentBody.isEmpty())
                out_ += QStringLiteral(" LIMIT (SELECT (COUNT(*) * %1 + 99) / 100 FROM (SELECT %2) AS tov_pct)").arg(limit, percentBody);
            else if (!limit.isEmpty())
                out_ += QStringLiteral(" LIMIT ") + limit;
        }
    }

    QString identityExpr() const { return pg_ ? QStringLiteral("lastval()") : QStringLiteral("last_insert_rowid()"); }
    QString nowExpr() const { return pg_ ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now','localtime')"); }

    void emitString(int i, int b, int e)
    {
        sp(i);
        const QStringView lit = tk(i).kind == K::NString ? text(i).mid(1) : text(i);
        out_ += lit;
        if (pg_) {
            if (i > b && isKw(i - 1, e, kLIKE)) {
                if (lit.contains(u'['))
                    fail(i, QStringLiteral("LIKE içinde [..] karakter sınıfı"));
                if (lit.contains(u'\\') && !isKw(i + 1, e, kESCAPE))
                    out_ += QStringLiteral(" ESCAPE ''"); // T-SQL has no escape character by default
            }
            return;
        }
        // A date-time literal compared with a date-time: SQLite holds them as texts, so
        // '2024-03-05' would miss the stored '2024-03-05 00:00:00' that SQL Server finds.
        if (isDateLiteral(lit)) {
            const bool between = (i > b && isKw(i - 1, e, kBETWEEN)) ||
                                 (i - 3 >= b && isKw(i - 1, e, kAND) && isKw(i - 3, e, kBETWEEN) && tk(i - 2).kind == K::String);
            const bool compared = (i > b && isComparison(i - 1, e)) || (i + 1 < e && isComparison(i + 1, e));
            const bool whole = (i + 1 >= e || tk(i + 1).kind != K::Op || isComparison(i + 1, e)) &&
                               (i <= b || tk(i - 1).kind != K::Op || isComparison(i - 1, e));
            if ((between || compared) && whole && !isKw(i + 1, e, kCOLLATE))
                out_ += QStringLiteral(" COLLATE TSQLDATE");
            return;
        }
        // SQLite compares an expression with a literal in binary; a literal that holds letters
        // takes the Turkish case-insensitive collation, as the text columns have it.
        bool letters = false;
        for (QChar c : lit.mid(1, lit.size() - 2))
            if (c.unicode() >= 0x41) {
                letters = true;
                break;
            }
        if (!letters)
            return;
        auto isBreak = [&](int j, bool atEdge) {
            if (atEdge)
                return true;
            const Tok &n = tk(j);
            if (n.kind == K::Comma || n.kind == K::Semi || n.kind == K::LParen || n.kind == K::RParen)
                return true;
            return n.kind == K::Word && isStructural(n.kw);
        };
        const bool before = i > b && isComparison(i - 1, e) && isBreak(i + 1, i + 1 >= e);
        const bool afterCmp = i + 1 < e && isComparison(i + 1, e) && isBreak(i - 1, i <= b);
        if (before || afterCmp)
            out_ += QStringLiteral(" COLLATE TRNOCASE");
    }

    // 'YYYY-MM-DD', optionally followed by ' ' or 'T' and HH:MM[:SS[.fff]] (quotes included).
    static bool isDateLiteral(QStringView lit)
    {
        const QStringView v = lit.mid(1, lit.size() - 2);
        auto digits = [&](int from, int n) {
            if (from + n > v.size())
                return false;
            for (int k = from; k < from + n; ++k)
                if (!v[k].isDigit() || v[k].unicode() > 0x7F)
                    return false;
            return true;
        };
        if (v.size() < 10 || !digits(0, 4) || v[4] != u'-' || !digits(5, 2) || v[7] != u'-' || !digits(8, 2))
            return false;
        if (v.size() == 10)
            return true;
        if ((v[10] != u' ' && v[10] != u'T') || !digits(11, 2) || v.size() < 16 || v[13] != u':' || !digits(14, 2))
            return false;
        if (v.size() == 16)
            return true;
        if (v[16] != u':' || !digits(17, 2))
            return false;
        if (v.size() == 19)
            return true;
        return v[19] == u'.' && v.size() > 20 && digits(20, int(v.size()) - 20);
    }

    void emitOp(int i)
    {
        const QStringView o = text(i);
        if (o == u"!<") {
            sp(i);
            out_ += QStringLiteral(">=");
        } else if (o == u"!>") {
            sp(i);
            out_ += QStringLiteral("<=");
        } else if (o == u"^") {
            fail(i, QStringLiteral("'^' (bit düzeyinde XOR)"));
        } else if (o == u"::" || o == u"||") {
            fail(i, QStringLiteral("'%1'").arg(o.toString()));
        } else if (o.size() == 2 && o[1] == u'=' && o != u"<=" && o != u">=" && o != u"!=") {
            fail(i, QStringLiteral("bileşik atama '%1'").arg(o.toString()));
        } else if (o == u"{" || o == u"}" || o == u"`" || o == u"$" || o == u"\\") {
            fail(i, QStringLiteral("'%1'").arg(o.toString()));
        } else {
            put(i);
        }
    }

    int emitWord(int i, int b, int e, OrderBy &ob, QString &limit, QString &percentBody, int &topAt)
    {
        const Tok &k = tk(i);
        const bool call = i + 1 < e && tk(i + 1).kind == K::LParen;
        switch (k.kw) {
        case kSELECT: {
            put(i);
            int j = i + 1;
            if (isKw(j, e, kDISTINCT) || isKw(j, e, kALL)) {
                put(j);
                ++j;
            }
            if (isKw(j, e, kTOP)) {
                if (topAt >= 0)
                    fail(j, QStringLiteral("TOP"));
                topAt = j;
                skipped(j);
                ++j;
                if (j < e && tk(j).kind == K::LParen) {
                    limit = sub(j + 1, match_[size_t(j)]);
                    j = match_[size_t(j)] + 1;
                } else if (j < e && tk(j).kind == K::Number) {
                    limit = text(j).toString();
                    ++j;
                } else {
                    fail(j, QStringLiteral("TOP"));
                }
                if (isKw(j, e, kPERCENT)) {
                    bool ok = false;
                    const int p = limit.toInt(&ok);
                    if (!ok || p < 0)
                        fail(j, QStringLiteral("TOP .. PERCENT (tam sayı olmayan oran)"));
                    ++j;
                    if (p >= 100) {
                        limit.clear();
                    } else {
                        int orderAt = e;
                        for (int q = j; q < e; q = after(q))
                            if (isKw(q, e, kORDER) && isKw(q + 1, e, kBY)) {
                                orderAt = q;
                                break;
                            }
                        percentBody = sub(j, orderAt);
                        if (percentBody.isEmpty())
                            fail(j, QStringLiteral("TOP .. PERCENT"));
                    }
                }
                if (isKw(j, e, kWITH) && isKw(j + 1, e, kTIES))
                    fail(j, QStringLiteral("TOP .. WITH TIES"));
                forceSpace_ = true;
            }
            return j;
        }
        case kTOP: fail(i, QStringLiteral("TOP"));
        case kORDER:
            if (isKw(i + 1, e, kBY)) {
                closeOrderTerm(ob, i);
                put(i);
                put(i + 1);
                ob = OrderBy{};
                ob.active = true;
                ob.termBegin = i + 2;
                return i + 2;
            }
            break;
        case kASC:
        case kDESC:
            if (!pg_)
                closeOrderTerm(ob, i);
            put(i);
            if (pg_)
                closeOrderTerm(ob, i, true, k.kw == kDESC);
            return i + 1;
        case kUNION:
        case kEXCEPT:
        case kINTERSECT:
            if (topAt >= 0)
                fail(i, QStringLiteral("TOP ile birleşik SELECT (UNION)"));
            closeOrderTerm(ob, i);
            ob = OrderBy{};
            put(i);
            return i + 1;
        case kOFFSET:
            if (!pg_)
                fail(i, QStringLiteral("OFFSET .. FETCH"));
            closeOrderTerm(ob, i);
            ob = OrderBy{};
            break;
        case kFOR: fail(i, QStringLiteral("FOR XML/BROWSE"));
        case kOPTION: fail(i, QStringLiteral("OPTION (..) sorgu ipucu"));
        case kOUTPUT: fail(i, QStringLiteral("OUTPUT"));
        case kWITH:
            if (call) {
                if (isHintGroup(i + 1)) {
                    skipped(i);
                    return match_[size_t(i + 1)] + 1;
                }
                fail(i, QStringLiteral("WITH (..) seçenekleri"));
            }
            break;
        case kCOLLATE: {
            ob.collate = true;
            if (i + 1 >= e || (tk(i + 1).kind != K::Word && tk(i + 1).kind != K::QIdent))
                fail(i, QStringLiteral("COLLATE"));
            const QString name = partValue(i + 1);
            if (!name.contains(QStringLiteral("_CI"), Qt::CaseInsensitive))
                fail(i, QStringLiteral("COLLATE %1").arg(name));
            if (!pg_) {
                sp(i);
                out_ += QStringLiteral("COLLATE TRNOCASE");
            }
            return i + 2;
        }
        case kCURRENT_TIMESTAMP:
            sp(i);
            out_ += nowExpr();
            return i + 1;
        default: break;
        }
        // After INTO, FROM, JOIN, UPDATE and TABLE a word is a table, even one named like a
        // function (the program's LOG table).
        const std::uint16_t prev = i > b ? kw(i - 1, e) : std::uint16_t(kNone);
        const bool tableContext = prev == kINTO || prev == kFROM || prev == kJOIN || prev == kUPDATE || prev == kTABLE;
        if (call && k.kw != kNone && !tableContext) {
            const int r = emitFunction(i, e);
            if (r >= 0)
                return r;
        }
        if (k.kw == kNone || k.kw == kDBO || tableContext || (i + 1 < e && tk(i + 1).kind == K::Dot))
            return emitName(i, e);
        put(i);
        return i + 1;
    }

    static bool isFunctionKeyword(std::uint16_t k)
    {
        switch (k) {
        case kISNULL: case kGETDATE: case kSYSDATETIME: case kGETUTCDATE: case kSYSUTCDATETIME: case kDATEADD:
        case kDATEDIFF: case kDATEPART: case kYEAR: case kMONTH: case kDAY: case kCONVERT: case kCAST:
        case kCHARINDEX: case kLEN: case kSUBSTRING: case kLEFT: case kRIGHT: case kUPPER: case kLOWER: case kLTRIM:
        case kRTRIM: case kTRIM: case kREPLACE: case kNEWID: case kROUND: case kCEILING: case kLOG: case kSPACE:
        case kREPLICATE: case kCHAR: case kNCHAR: case kASCII: case kUNICODE: case kIIF: case kCONCAT:
        case kCOUNT_BIG: case kSCOPE_IDENTITY:
            return true;
        default: return isRefusedFunction(k);
        }
    }

    // ------------------------------------------------------------ functions

    enum class DatePart { Year, Quarter, Month, DayOfYear, Day, Week, WeekDay, Hour, Minute, Second, Millisecond };

    DatePart datePart(int b, int e)
    {
        if (e != b + 1 || (tk(b).kind != K::Word && tk(b).kind != K::String))
            fail(b, QStringLiteral("tarih bölümü"));
        QString p = text(b).toString().toLower();
        if (tk(b).kind == K::String)
            p = p.mid(1, p.size() - 2);
        static const struct {
            const char *n;
            DatePart d;
        } names[] = {
            {"year", DatePart::Year},       {"yy", DatePart::Year},          {"yyyy", DatePart::Year},
            {"quarter", DatePart::Quarter}, {"qq", DatePart::Quarter},       {"q", DatePart::Quarter},
            {"month", DatePart::Month},     {"mm", DatePart::Month},         {"m", DatePart::Month},
            {"dayofyear", DatePart::DayOfYear}, {"dy", DatePart::DayOfYear}, {"y", DatePart::DayOfYear},
            {"day", DatePart::Day},         {"dd", DatePart::Day},           {"d", DatePart::Day},
            {"week", DatePart::Week},       {"wk", DatePart::Week},          {"ww", DatePart::Week},
            {"weekday", DatePart::WeekDay}, {"dw", DatePart::WeekDay},       {"w", DatePart::WeekDay},
            {"hour", DatePart::Hour},       {"hh", DatePart::Hour},          {"minute", DatePart::Minute},
            {"mi", DatePart::Minute},       {"n", DatePart::Minute},         {"second", DatePart::Second},
            {"ss", DatePart::Second},       {"s", DatePart::Second},         {"millisecond", DatePart::Millisecond},
            {"ms", DatePart::Millisecond},
        };
        for (const auto &n : names)
            if (p == QLatin1String(n.n))
                return n.d;
        fail(b, QStringLiteral("tarih bölümü %1").arg(text(b).toString()));
    }

    static const char *partName(DatePart d)
    {
        switch (d) {
        case DatePart::Year: return "year";
        case DatePart::Quarter: return "quarter";
        case DatePart::Month: return "month";
        case DatePart::DayOfYear: return "dayofyear";
        case DatePart::Day: return "day";
        case DatePart::Week: return "week";
        case DatePart::WeekDay: return "weekday";
        case DatePart::Hour: return "hour";
        case DatePart::Minute: return "minute";
        case DatePart::Second: return "second";
        case DatePart::Millisecond: return "millisecond";
        }
        return "day";
    }

    bool isIntegerLiteral(int b, int e, qint64 *value = nullptr) const
    {
        int i = b;
        bool neg = false;
        if (i < e && tk(i).kind == K::Op && (text(i) == u"-" || text(i) == u"+")) {
            neg = text(i) == u"-";
            ++i;
        }
        if (i + 1 != e || tk(i).kind != K::Number)
            return false;
        bool ok = false;
        const qint64 v = text(i).toLongLong(&ok);
        if (ok && value)
            *value = neg ? -v : v;
        return ok;
    }

    TypeSpec typeSpec(int b, int e)
    {
        TypeSpec ts;
        if (b >= e || (tk(b).kind != K::Word && tk(b).kind != K::QIdent))
            fail(b, QStringLiteral("veri türü"));
        ts.name = partValue(b).toUpper();
        ts.kw = tk(b).kind == K::Word ? tk(b).kw : lookupKeyword(ts.name);
        int j = b + 1;
        if (j < e && tk(j).kind == K::LParen) {
            const auto list = args(j);
            for (size_t a = 0; a < list.size(); ++a) {
                const int x = list[a].first;
                if (list[a].second == x + 1 && isKw(x, list[a].second, kMAX) && a == 0) {
                    ts.max = true;
                    continue;
                }
                qint64 v = 0;
                if (!isIntegerLiteral(x, list[a].second, &v) || v < 0 || v > 100000)
                    fail(x, QStringLiteral("veri türü uzunluğu"));
                (a == 0 ? ts.n1 : ts.n2) = int(v);
            }
            j = match_[size_t(j)] + 1;
        }
        if (j != e)
            fail(j, QStringLiteral("veri türü %1").arg(ts.name));
        if (typeOfTypeKw(ts.kw) == Type::Unknown)
            fail(b, QStringLiteral("veri türü %1").arg(ts.name));
        return ts;
    }

    struct StyleFormat {
        int style;
        int length;
        const char *pg;
        bool time;
    };
    static const StyleFormat *styleFormat(int style)
    {
        static const StyleFormat table[] = {
            {1, 8, "MM/DD/YY", false},          {101, 10, "MM/DD/YYYY", false},
            {2, 8, "YY.MM.DD", false},          {102, 10, "YYYY.MM.DD", false},
            {3, 8, "DD/MM/YY", false},          {103, 10, "DD/MM/YYYY", false},
            {4, 8, "DD.MM.YY", false},          {104, 10, "DD.MM.YYYY", false},
            {5, 8, "DD-MM-YY", false},          {105, 10, "DD-MM-YYYY", false},
            {8, 8, "HH24:MI:SS", true},         {24, 8, "HH24:MI:SS", true},
            {108, 8, "HH24:MI:SS", true},       {10, 8, "MM-DD-YY", false},
            {110, 10, "MM-DD-YYYY", false},     {11, 8, "YY/MM/DD", false},
            {111, 10, "YYYY/MM/DD", false},     {12, 6, "YYMMDD", false},
            {112, 8, "YYYYMMDD", false},        {14, 12, "HH24:MI:SS:MS", true},
            {114, 12, "HH24:MI:SS:MS", true},   {20, 19, "YYYY-MM-DD HH24:MI:SS", false},
            {120, 19, "YYYY-MM-DD HH24:MI:SS", false}, {21, 23, "YYYY-MM-DD HH24:MI:SS.MS", false},
            {25, 23, "YYYY-MM-DD HH24:MI:SS.MS", false}, {121, 23, "YYYY-MM-DD HH24:MI:SS.MS", false},
            {23, 10, "YYYY-MM-DD", false},      {126, 19, "YYYY-MM-DD\"T\"HH24:MI:SS", false},
            {127, 19, "YYYY-MM-DD\"T\"HH24:MI:SS", false},
        };
        for (const StyleFormat &f : table)
            if (f.style == style)
                return &f;
        return nullptr;
    }

    // CAST/CONVERT of the translated expression x to a T-SQL type, with an input or output style.
    QString convertTo(const TypeSpec &ts, const QString &x, int style, int at)
    {
        switch (ts.kw) {
        case kVARCHAR: case kNVARCHAR: case kCHAR: case kNCHAR: case kTEXT: case kNTEXT: case kSYSNAME: {
            const bool unlimited = ts.max || ts.kw == kTEXT || ts.kw == kNTEXT;
            const int n = unlimited ? -1 : (ts.n1 >= 0 ? ts.n1 : (ts.kw == kSYSNAME ? 128 : 30));
            if (style >= 0) {
                const StyleFormat *f = styleFormat(style);
                if (!f)
                    fail(at, QStringLiteral("CONVERT biçimi %1").arg(style));
                if (!pg_) {
                    const QString core = QStringLiteral("TSQL_FORMATDATE(%1, %2)").arg(x).arg(style);
                    return n >= 0 ? QStringLiteral("substr(%1, 1, %2)").arg(core).arg(n) : core;
                }
                const QString core = f->time ? QStringLiteral("to_char(CAST(%1 AS time), '%2')").arg(x, QLatin1String(f->pg))
                                             : QStringLiteral("to_char(CAST(%1 AS timestamp), '%2')").arg(x, QLatin1String(f->pg));
                return n >= 0 && n < f->length ? QStringLiteral("left(%1, %2)").arg(core).arg(n) : core;
            }
            if (!pg_) {
                const QString core = QStringLiteral("CAST(%1 AS TEXT)").arg(x);
                return n >= 0 ? QStringLiteral("substr(%1, 1, %2)").arg(core).arg(n) : core;
            }
            return n >= 0 ? QStringLiteral("CAST(CAST(%1 AS varchar(%2)) AS citext)").arg(x).arg(n)
                          : QStringLiteral("CAST(%1 AS citext)").arg(x);
        }
        case kUNIQUEIDENTIFIER:
            return pg_ ? QStringLiteral("CAST(%1 AS citext)").arg(x) : QStringLiteral("CAST(%1 AS TEXT)").arg(x);
        case kINT: case kINTEGER: case kBIGINT: case kSMALLINT: case kTINYINT:
            if (!pg_)
                return QStringLiteral("CAST(%1 AS INTEGER)").arg(x);
            return QStringLiteral("CAST(%1 AS %2)")
                .arg(x, ts.kw == kBIGINT ? QStringLiteral("bigint")
                        : (ts.kw == kSMALLINT || ts.kw == kTINYINT) ? QStringLiteral("smallint")
                                                                     : QStringLiteral("integer"));
        case kBIT:
            return pg_ ? QStringLiteral("CAST(CAST(CAST(%1 AS integer) <> 0 AS integer) AS smallint)").arg(x)
                       : QStringLiteral("(CAST(%1 AS INTEGER) <> 0)").arg(x);
        case kFLOAT: case kREAL:
            return pg_ ? QStringLiteral("CAST(%1 AS %2)").arg(x, ts.kw == kREAL ? QStringLiteral("real") : QStringLiteral("double precision"))
                       : QStringLiteral("CAST(%1 AS REAL)").arg(x);
        case kDECIMAL: case kNUMERIC: case kMONEY: case kSMALLMONEY: {
            const bool money = ts.kw == kMONEY || ts.kw == kSMALLMONEY;
            const int p = money ? 19 : (ts.n1 > 0 ? ts.n1 : 18);
            const int sc = money ? 4 : (ts.n2 >= 0 ? ts.n2 : 0);
            if (pg_)
                return QStringLiteral("CAST(%1 AS numeric(%2,%3))").arg(x).arg(p).arg(sc);
            return sc == 0 ? QStringLiteral("CAST(ROUND(CAST(%1 AS REAL), 0) AS INTEGER)").arg(x)
                           : QStringLiteral("ROUND(CAST(%1 AS REAL), %2)").arg(x).arg(sc);
        }
        case kDATETIME: case kSMALLDATETIME: case kDATETIME2: case kDATE: case kTIME: {
            const int kind = ts.kw == kDATE ? 1 : ts.kw == kTIME ? 2 : 0;
            if (!pg_) {
                const char *fn = kind == 1 ? "TSQL_DATE" : kind == 2 ? "TSQL_TIME" : "TSQL_DATETIME";
                return style >= 0 ? QStringLiteral("%1(%2, %3)").arg(QLatin1String(fn), x).arg(style)
                                  : QStringLiteral("%1(%2)").arg(QLatin1String(fn), x);
            }
            const QString target = kind == 1 ? QStringLiteral("date")
                                   : kind == 2 ? QStringLiteral("time(0)")
                                   : ts.kw == kSMALLDATETIME ? QStringLiteral("timestamp(0)")
                                                             : QStringLiteral("timestamp(3)");
            if (style < 0 || style == 20 || style == 120 || style == 21 || style == 121 || style == 23 || style == 126 ||
                style == 127 || style == 25 || style == 0 || style == 100)
                return QStringLiteral("CAST(%1 AS %2)").arg(x, target);
            static const struct {
                int style;
                const char *fmt;
            } parse[] = {{101, "MM/DD/YYYY"}, {110, "MM-DD-YYYY"}, {103, "DD/MM/YYYY"}, {104, "DD.MM.YYYY"},
                         {105, "DD-MM-YYYY"}, {102, "YYYY.MM.DD"}, {111, "YYYY/MM/DD"}, {112, "YYYYMMDD"},
                         {108, "HH24:MI:SS"}, {8, "HH24:MI:SS"}};
            for (const auto &p : parse)
                if (p.style == style)
                    return QStringLiteral("CAST(to_timestamp(%1, '%2') AS %3)").arg(x, QLatin1String(p.fmt), target);
            fail(at, QStringLiteral("CONVERT biçimi %1").arg(style));
        }
        default: break;
        }
        fail(at, QStringLiteral("veri türü %1").arg(ts.name));
    }

    // CAST(x AS citext), unless x already is exactly that.
    static QString castCitext(const QString &expr)
    {
        static const QString tail = QStringLiteral(" AS citext)");
        if (expr.startsWith(QStringLiteral("CAST(")) && expr.endsWith(tail)) {
            int depth = 0;
            bool whole = true;
            QChar quote;
            for (int k = 4; k < expr.size(); ++k) {
                const QChar c = expr[k];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                    continue;
                }
                if (c == u'\'' || c == u'"')
                    quote = c;
                else if (c == u'(')
                    ++depth;
                else if (c == u')' && --depth == 0 && k != expr.size() - 1) {
                    whole = false;
                    break;
                }
            }
            if (whole)
                return expr;
        }
        return QStringLiteral("CAST(%1 AS citext)").arg(expr);
    }

    // Returns the token after the call, or -1 when the keyword is not handled here as a function.
    int emitFunction(int i, int e)
    {
        const std::uint16_t f = tk(i).kw;
        const int g = i + 1;
        const int close = match_[size_t(g)];
        if (isRefusedFunction(f))
            fail(i, QStringLiteral("%1()").arg(text(i).toString().toUpper()));
        if (!isFunctionKeyword(f))
            return -1;
        const auto list = args(g);
        const int n = int(list.size());
        auto need = [&](int lo, int hi) {
            if (n < lo || n > hi)
                fail(i, QStringLiteral("%1() bağımsız değişken sayısı").arg(text(i).toString().toUpper()));
        };
        auto A = [&](int a) { return sub(list[size_t(a)].first, list[size_t(a)].second); };
        auto citext = [&](const QString &expr) { return castCitext(expr); };
        QString r;
        switch (f) {
        case kISNULL:
            need(2, 2);
            r = QStringLiteral("%1(%2, %3)").arg(pg_ ? QStringLiteral("COALESCE") : QStringLiteral("IFNULL"), A(0), A(1));
            break;
        case kGETDATE:
        case kSYSDATETIME:
            need(0, 0);
            r = nowExpr();
            break;
        case kGETUTCDATE:
        case kSYSUTCDATETIME:
            need(0, 0);
            r = pg_ ? QStringLiteral("CAST(now() AT TIME ZONE 'UTC' AS timestamp(0))") : QStringLiteral("datetime('now')");
            break;
        case kDATEADD: {
            need(3, 3);
            const DatePart p = datePart(list[0].first, list[0].second);
            const QString num = A(1), date = A(2);
            if (!pg_) {
                r = QStringLiteral("DATEADD('%1', %2, %3)").arg(QLatin1String(partName(p)), num, date);
                break;
            }
            const char *unit = "1 day";
            switch (p) {
            case DatePart::Year: unit = "1 year"; break;
            case DatePart::Quarter: unit = "3 months"; break;
            case DatePart::Month: unit = "1 month"; break;
            case DatePart::Week: unit = "7 days"; break;
            case DatePart::Hour: unit = "1 hour"; break;
            case DatePart::Minute: unit = "1 minute"; break;
            case DatePart::Second: unit = "1 second"; break;
            case DatePart::Millisecond: unit = "1 millisecond"; break;
            default: break;
            }
            const bool literal = isIntegerLiteral(list[1].first, list[1].second);
            r = QStringLiteral("(CAST(%1 AS timestamp) + %2 * INTERVAL '%3')")
                    .arg(date, literal ? u'(' + num + u')' : QStringLiteral("TRUNC(%1)").arg(num), QLatin1String(unit));
            break;
        }
        case kDATEDIFF: {
            need(3, 3);
            const DatePart p = datePart(list[0].first, list[0].second);
            const QString a = A(1), b = A(2);
            if (!pg_) {
                r = QStringLiteral("DATEDIFF('%1', %2, %3)").arg(QLatin1String(partName(p)), a, b);
                break;
            }
            const QString ta = QStringLiteral("CAST(%1 AS timestamp)").arg(a), tb = QStringLiteral("CAST(%1 AS timestamp)").arg(b);
            auto ex = [](const char *field, const QString &t) { return QStringLiteral("EXTRACT(%1 FROM %2)").arg(QLatin1String(field), t); };
            auto trunc = [&](const char *unit, int divisor) {
                return QStringLiteral("CAST(EXTRACT(EPOCH FROM date_trunc('%1', %2) - date_trunc('%1', %3)) / %4 AS bigint)")
                    .arg(QLatin1String(unit), tb, ta)
                    .arg(divisor);
            };
            switch (p) {
            case DatePart::Year: r = QStringLiteral("CAST(%1 - %2 AS integer)").arg(ex("YEAR", tb), ex("YEAR", ta)); break;
            case DatePart::Quarter:
                r = QStringLiteral("CAST((%1 - %2) * 4 + %3 - %4 AS integer)")
                        .arg(ex("YEAR", tb), ex("YEAR", ta), ex("QUARTER", tb), ex("QUARTER", ta));
                break;
            case DatePart::Month:
                r = QStringLiteral("CAST((%1 - %2) * 12 + %3 - %4 AS integer)")
                        .arg(ex("YEAR", tb), ex("YEAR", ta), ex("MONTH", tb), ex("MONTH", ta));
                break;
            case DatePart::DayOfYear:
            case DatePart::Day:
            case DatePart::WeekDay:
                r = QStringLiteral("(CAST(%1 AS date) - CAST(%2 AS date))").arg(tb, ta);
                break;
            case DatePart::Week:
                // Weeks start on Sunday for DATEDIFF; 1899-12-31 was one.
                r = QStringLiteral("CAST(FLOOR((CAST(%1 AS date) - DATE '1899-12-31') / 7.0) - FLOOR((CAST(%2 AS date) - DATE '1899-12-31') / 7.0) AS integer)")
                        .arg(tb, ta);
                break;
            case DatePart::Hour: r = trunc("hour", 3600); break;
            case DatePart::Minute: r = trunc("minute", 60); break;
            case DatePart::Second: r = trunc("second", 1); break;
            case DatePart::Millisecond:
                r = QStringLiteral("CAST(EXTRACT(EPOCH FROM date_trunc('milliseconds', %1) - date_trunc('milliseconds', %2)) * 1000 AS bigint)")
                        .arg(tb, ta);
                break;
            }
            break;
        }
        case kDATEPART:
        case kYEAR:
        case kMONTH:
        case kDAY: {
            DatePart p;
            QString d;
            if (f == kDATEPART) {
                need(2, 2);
                p = datePart(list[0].first, list[0].second);
                d = A(1);
            } else {
                need(1, 1);
                p = f == kYEAR ? DatePart::Year : f == kMONTH ? DatePart::Month : DatePart::Day;
                d = A(0);
            }
            if (p == DatePart::Week || p == DatePart::WeekDay)
                fail(i, QStringLiteral("DATEPART(%1) (haftanın ilk günü sunucu ayarına bağlı)").arg(QLatin1String(partName(p))));
            if (!pg_) {
                r = QStringLiteral("DATEPART('%1', %2)").arg(QLatin1String(partName(p)), d);
                break;
            }
            const QString t = QStringLiteral("CAST(%1 AS timestamp)").arg(d);
            switch (p) {
            case DatePart::Year: r = QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS integer)").arg(t); break;
            case DatePart::Quarter: r = QStringLiteral("CAST(EXTRACT(QUARTER FROM %1) AS integer)").arg(t); break;
            case DatePart::Month: r = QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS integer)").arg(t); break;
            case DatePart::DayOfYear: r = QStringLiteral("CAST(EXTRACT(DOY FROM %1) AS integer)").arg(t); break;
            case DatePart::Day: r = QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS integer)").arg(t); break;
            case DatePart::Hour: r = QStringLiteral("CAST(EXTRACT(HOUR FROM %1) AS integer)").arg(t); break;
            case DatePart::Minute: r = QStringLiteral("CAST(EXTRACT(MINUTE FROM %1) AS integer)").arg(t); break;
            case DatePart::Second: r = QStringLiteral("CAST(FLOOR(EXTRACT(SECOND FROM %1)) AS integer)").arg(t); break;
            case DatePart::Millisecond:
                r = QStringLiteral("CAST(FLOOR(EXTRACT(MILLISECONDS FROM %1)) AS integer) % 1000").arg(t);
                break;
            default: break;
            }
            break;
        }
        case kCONVERT: {
            need(2, 3);
            const TypeSpec ts = typeSpec(list[0].first, list[0].second);
            int style = -1;
            if (n == 3) {
                qint64 v = 0;
                if (!isIntegerLiteral(list[2].first, list[2].second, &v))
                    fail(list[2].first, QStringLiteral("CONVERT biçimi (sabit sayı olmalı)"));
                style = int(v);
            }
            r = convertTo(ts, A(1), style, i);
            break;
        }
        case kCAST: {
            need(1, 1);
            int as = -1;
            for (int q = list[0].first; q < list[0].second; q = after(q))
                if (isKw(q, list[0].second, kAS))
                    as = q;
            if (as < 0)
                fail(i, QStringLiteral("CAST .. AS"));
            const TypeSpec ts = typeSpec(as + 1, list[0].second);
            if (as == list[0].first)
                fail(i, QStringLiteral("CAST"));
            r = convertTo(ts, sub(list[0].first, as), -1, i);
            break;
        }
        case kCHARINDEX: {
            need(2, 3);
            if (!pg_) {
                r = n == 2 ? QStringLiteral("CHARINDEX(%1, %2)").arg(A(0), A(1))
                           : QStringLiteral("CHARINDEX(%1, %2, %3)").arg(A(0), A(1), A(2));
                break;
            }
            if (n == 2) {
                r = QStringLiteral("strpos(%1, %2)").arg(citext(A(1)), citext(A(0)));
            } else {
                const QString st = QStringLiteral("GREATEST(%1, 1)").arg(A(2));
                const QString found = QStringLiteral("strpos(CAST(substr(CAST(%1 AS text), %2) AS citext), %3)").arg(A(1), st, citext(A(0)));
                r = QStringLiteral("(CASE WHEN %1 = 0 THEN 0 ELSE %1 + %2 - 1 END)").arg(found, st);
            }
            break;
        }
        case kLEN:
            need(1, 1);
            r = pg_ ? QStringLiteral("length(rtrim(CAST(%1 AS text), ' '))").arg(A(0)) : QStringLiteral("length(rtrim(%1, ' '))").arg(A(0));
            break;
        case kSUBSTRING: {
            need(3, 3);
            if (pg_) {
                r = citext(QStringLiteral("substr(CAST(%1 AS text), %2, %3)").arg(A(0), A(1), A(2)));
                break;
            }
            qint64 st = 0;
            const bool simple = isIntegerLiteral(list[1].first, list[1].second, &st) && st >= 1;
            r = QStringLiteral("%1(%2, %3, %4)").arg(simple ? QStringLiteral("substr") : QStringLiteral("TSQL_SUBSTRING"), A(0), A(1), A(2));
            break;
        }
        case kLEFT:
            need(2, 2);
            r = pg_ ? citext(QStringLiteral("left(CAST(%1 AS text), %2)").arg(A(0), A(1))) : QStringLiteral("substr(%1, 1, %2)").arg(A(0), A(1));
            break;
        case kRIGHT:
            need(2, 2);
            r = pg_ ? citext(QStringLiteral("right(CAST(%1 AS text), %2)").arg(A(0), A(1))) : QStringLiteral("TSQL_RIGHT(%1, %2)").arg(A(0), A(1));
            break;
        case kUPPER:
        case kLOWER:
        case kLTRIM:
        case kRTRIM:
        case kTRIM: {
            need(1, 1);
            for (int q = list[0].first; q < list[0].second; q = after(q))
                if (isKw(q, list[0].second, kFROM))
                    fail(i, QStringLiteral("TRIM(.. FROM ..)"));
            const QString name = f == kUPPER ? QStringLiteral("upper") : f == kLOWER ? QStringLiteral("lower")
                                 : f == kLTRIM ? QStringLiteral("ltrim") : f == kRTRIM ? QStringLiteral("rtrim") : QStringLiteral("trim");
            r = pg_ ? citext(QStringLiteral("%1(CAST(%2 AS text))").arg(name, A(0))) : QStringLiteral("%1(%2)").arg(name, A(0));
            break;
        }
        case kREPLACE:
            need(3, 3);
            r = pg_ ? citext(QStringLiteral("replace(%1, %2, %3)").arg(citext(A(0)), citext(A(1)), citext(A(2))))
                    : QStringLiteral("TSQL_REPLACE(%1, %2, %3)").arg(A(0), A(1), A(2));
            break;
        case kNEWID:
            need(0, 0);
            r = pg_ ? QStringLiteral("upper(CAST(gen_random_uuid() AS text))") : QStringLiteral("NEWID()");
            break;
        case kROUND: {
            need(2, 3);
            if (n == 3) {
                qint64 v = 1;
                if (!isIntegerLiteral(list[2].first, list[2].second, &v) || v != 0)
                    fail(i, QStringLiteral("ROUND(.., .., kırpma)"));
            }
            r = pg_ ? QStringLiteral("round(CAST(%1 AS numeric), %2)").arg(A(0), A(1)) : QStringLiteral("round(%1, %2)").arg(A(0), A(1));
            break;
        }
        case kCEILING:
            need(1, 1);
            r = pg_ ? QStringLiteral("ceiling(%1)").arg(A(0)) : QStringLiteral("ceil(%1)").arg(A(0));
            break;
        case kLOG:
            need(1, 2);
            // T-SQL's LOG is the natural logarithm; LOG(x, base) takes the base second.
            r = n == 1 ? QStringLiteral("ln(%1)").arg(A(0)) : QStringLiteral("log(%1, %2)").arg(A(1), A(0));
            break;
        case kSPACE:
            need(1, 1);
            r = pg_ ? QStringLiteral("repeat(' ', %1)").arg(A(0)) : QStringLiteral("TSQL_REPLICATE(' ', %1)").arg(A(0));
            break;
        case kREPLICATE:
            need(2, 2);
            r = pg_ ? citext(QStringLiteral("repeat(CAST(%1 AS text), %2)").arg(A(0), A(1))) : QStringLiteral("TSQL_REPLICATE(%1, %2)").arg(A(0), A(1));
            break;
        case kCHAR:
        case kNCHAR:
            need(1, 1);
            r = pg_ ? QStringLiteral("chr(%1)").arg(A(0)) : QStringLiteral("char(%1)").arg(A(0));
            break;
        case kASCII:
        case kUNICODE:
            need(1, 1);
            r = pg_ ? QStringLiteral("ascii(%1)").arg(A(0)) : QStringLiteral("unicode(%1)").arg(A(0));
            break;
        case kIIF:
            need(3, 3);
            r = QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(A(0), A(1), A(2));
            break;
        case kCONCAT: {
            need(2, 254);
            QStringList parts;
            for (int a = 0; a < n; ++a)
                parts << (pg_ ? A(a) : QStringLiteral("COALESCE(CAST(%1 AS TEXT), '')").arg(A(a)));
            r = pg_ ? citext(QStringLiteral("concat(%1)").arg(parts.join(QStringLiteral(", ")))) : u'(' + parts.join(QStringLiteral(" || ")) + u')';
            break;
        }
        case kCOUNT_BIG:
            sp(i);
            out_ += QStringLiteral("COUNT(");
            if (close > g + 1)
                emitRange(g + 1, close);
            out_ += u')';
            return close + 1;
        case kSCOPE_IDENTITY:
            need(0, 0);
            r = identityExpr();
            break;
        default: return -1;
        }
        sp(i);
        out_ += r;
        return close + 1;
    }

    // ------------------------------------------------------------ statements

    enum class StmtKind { Select, With, Insert, Update, Delete, CreateView, AlterTable, Other };

    // The token where the statement that starts at `start` ends.
    int findEnd(int start, int e, StmtKind kind) const
    {
        int depthCase = 0;
        bool seenSelect = kind == StmtKind::Select, seenValues = false, seenSet = false, seenAction = false;
        for (int j = start + 1; j < e; j = after(j)) {
            const Tok &k = tk(j);
            if (k.kind == K::Semi)
                return j;
            if (k.kind != K::Word)
                continue;
            if (isGo(j, e))
                return j;
            if (k.kw == kCASE) {
                ++depthCase;
                continue;
            }
            if (k.kw == kEND) {
                if (depthCase > 0) {
                    --depthCase;
                    continue;
                }
                return j;
            }
            if (depthCase > 0)
                continue;
            if (k.kw == kVALUES)
                seenValues = true;
            if (!isStatementStart(k.kw))
                continue;
            const std::uint16_t prev = tk(j - 1).kind == K::Word ? tk(j - 1).kw : std::uint16_t(kNone);
            if ((k.kw == kDELETE || k.kw == kUPDATE) && prev == kON)
                continue;
            if (k.kw == kFETCH && (prev == kROWS || prev == kROW))
                continue;
            if (k.kw == kSELECT) {
                if (prev == kUNION || prev == kALL || prev == kEXCEPT || prev == kINTERSECT)
                    continue;
                if ((kind == StmtKind::Insert || kind == StmtKind::CreateView || kind == StmtKind::With) && !seenSelect &&
                    !seenValues) {
                    seenSelect = true;
                    continue;
                }
                return j;
            }
            // ALTER TABLE T ALTER COLUMN / DROP COLUMN: the action keyword is part of it.
            if ((k.kw == kALTER || k.kw == kDROP) && kind == StmtKind::AlterTable && !seenAction) {
                seenAction = true;
                continue;
            }
            if (k.kw == kSET && kind == StmtKind::Update && !seenSet) {
                seenSet = true;
                continue;
            }
            if ((k.kw == kEXEC || k.kw == kEXECUTE) && kind == StmtKind::Insert && !seenSelect && !seenValues)
                continue;
            if (k.kw == kIF && kind == StmtKind::Other && (prev == kTABLE || prev == kVIEW || prev == kINDEX))
                continue;
            return j;
        }
        return e;
    }

    struct ParseGuard {
        Translator &tr;
        ParseGuard(Translator &t, int at) : tr(t)
        {
            if (++tr.parseDepth_ > kMaxDepth)
                tr.fail(at, QStringLiteral("çok derin iç içe IF/BEGIN"));
        }
        ~ParseGuard() { --tr.parseDepth_; }
    };

    // Statements from i up to e (or up to the END of a BEGIN block when `block`).
    void parseStatements(int &i, int e, SqlScript &out, bool block)
    {
        while (true) {
            while (i < e && (tk(i).kind == K::Semi || isGo(i, e)))
                ++i;
            if (i >= e) {
                if (block)
                    fail(i, QStringLiteral("BEGIN için END eksik"));
                return;
            }
            if (isKw(i, e, kEND)) {
                if (!block)
                    fail(i, QStringLiteral("BEGIN olmadan END"));
                ++i;
                return;
            }
            parseOne(i, e, out);
        }
    }

    // Finishes one statement's text: checks that every '?' of the source range [b, e) appears
    // once and in order, then puts the '?' back.
    QString finish(QString sql, int b, int e)
    {
        int expected = 0;
        for (int q = b; q < e; ++q)
            if (tk(q).kind == K::Placeholder)
                ++expected;
        if (hasPlaceholders_ || expected) {
            QString done;
            done.reserve(sql.size());
            int last = -1, count = 0;
            for (int p = 0; p < sql.size(); ++p) {
                if (sql[p] != QChar(kMarkOpen)) {
                    done += sql[p];
                    continue;
                }
                const int end = int(sql.indexOf(QChar(kMarkClose), p));
                const int idx = sql.mid(p + 1, end - p - 1).toInt();
                if (idx <= last || idx < b || idx >= e)
                    fail(idx, QStringLiteral("'?' parametresinin yeri değişiyor ya da tekrarlanıyor"));
                last = idx;
                ++count;
                done += u'?';
                p = end;
            }
            if (count != expected)
                fail(b, QStringLiteral("'?' parametresi kayboluyor"));
            sql = done;
            hasPlaceholders_ = false;
        }
        return sql.trimmed();
    }

    SqlStep statement(const QString &sql, bool rows)
    {
        SqlStep s;
        s.kind = SqlStep::Kind::Statement;
        s.sql = sql;
        s.returnsRows = rows;
        return s;
    }

    // Translates [b, e) as it stands, into a finished statement text.
    QString plain(int b, int e)
    {
        out_.clear();
        forceSpace_ = false;
        emitRange(b, e);
        return finish(out_, b, e);
    }

    void parseOne(int &i, int e, SqlScript &out)
    {
        ParseGuard guard(*this, i);
        const Tok &k = tk(i);
        if (k.kind != K::Word) {
            if (k.kind == K::LParen && isKw(i + 1, e, kSELECT)) {
                const int end = findEnd(i, e, StmtKind::Select);
                out.append(statement(plain(i, end), true));
                i = end;
                return;
            }
            fail(i, QStringLiteral("komut başı"));
        }
        switch (k.kw) {
        case kSELECT:
        case kWITH: {
            const int end = findEnd(i, e, k.kw == kWITH ? StmtKind::With : StmtKind::Select);
            out.append(selectStatement(i, end));
            i = end;
            return;
        }
        case kINSERT: {
            const int end = findEnd(i, e, StmtKind::Insert);
            for (int q = i; q < end; q = after(q))
                if (isKw(q, end, kEXEC) || isKw(q, end, kEXECUTE))
                    fail(q, QStringLiteral("INSERT .. EXEC"));
            out.append(statement(plain(i, end), false));
            i = end;
            return;
        }
        case kUPDATE: {
            const int end = findEnd(i, e, StmtKind::Update);
            out.append(statement(updateStatement(i, end), false));
            i = end;
            return;
        }
        case kDELETE: {
            const int end = findEnd(i, e, StmtKind::Delete);
            out.append(statement(deleteStatement(i, end), false));
            i = end;
            return;
        }
        case kIF: ifStatement(i, e, out); return;
        case kBEGIN: {
            const std::uint16_t next = kw(i + 1, e);
            if (next == kTRAN || next == kTRANSACTION || next == kTRY || next == kCATCH || next == kDISTRIBUTED)
                fail(i, QStringLiteral("BEGIN %1").arg(text(i + 1).toString().toUpper()));
            ++i;
            parseStatements(i, e, out, true);
            return;
        }
        case kCREATE: createStatement(i, e, out); return;
        case kALTER: alterStatement(i, e, out); return;
        case kDROP: {
            const int end = findEnd(i, e, StmtKind::Other);
            dropStatement(i, end, out);
            i = end;
            return;
        }
        case kSET:
            if (isKw(i + 1, e, kNOCOUNT) && (isKw(i + 2, e, kON) || isKw(i + 2, e, kOFF))) {
                i += 3; // row counts are not reported by these engines anyway
                return;
            }
            fail(i, QStringLiteral("SET"));
        case kELSE: fail(i, QStringLiteral("IF olmadan ELSE"));
        default: break;
        }
        if (isStatementStart(k.kw) || k.kw == kTRUNCATE)
            fail(i, text(i).toString().toUpper());
        fail(i, QStringLiteral("komut başı %1").arg(text(i).toString()));
    }

    SqlStep selectStatement(int b, int e)
    {
        // SELECT .. INTO T FROM .. makes the table from the result.
        int into = -1;
        for (int q = b; q < e; q = after(q)) {
            if (isKw(q, e, kFROM) || isKw(q, e, kUNION))
                break;
            if (isKw(q, e, kINTO)) {
                into = q;
                break;
            }
        }
        if (into < 0)
            return statement(plain(b, e), true);
        if (into + 1 >= e || (tk(into + 1).kind != K::Word && tk(into + 1).kind != K::QIdent))
            fail(into, QStringLiteral("SELECT .. INTO"));
        const int nameEnd = chainEnd(into + 1, e);
        out_.clear();
        forceSpace_ = false;
        out_ += QStringLiteral("CREATE TABLE");
        emitName(into + 1, nameEnd);
        out_ += QStringLiteral(" AS ");
        const QString head = out_;
        for (int q = into; q < nameEnd; ++q)
            skip_[size_t(q)] = true;
        out_.clear();
        emitRange(b, e);
        for (int q = into; q < nameEnd; ++q)
            skip_[size_t(q)] = false;
        QString body = out_;
        return statement(finish(head + body.trimmed(), b, e), false);
    }

    // FROM list of UPDATE / DELETE.
    struct FromItem {
        int srcB = 0, srcE = 0; // table name chain or derived table
        int alias = -1;         // alias token
        enum Join { First, Comma, Inner, Other } join = First;
        int onB = -1, onE = -1;
    };

    std::vector<FromItem> fromItems(int b, int e)
    {
        std::vector<FromItem> items;
        FromItem::Join join = FromItem::First;
        int i = b;
        while (i < e) {
            FromItem it;
            it.join = join;
            it.srcB = i;
            if (tk(i).kind == K::LParen)
                i = match_[size_t(i)] + 1;
            else if (tk(i).kind == K::Word || tk(i).kind == K::QIdent)
                i = chainEnd(i, e);
            else
                fail(i, QStringLiteral("FROM"));
            it.srcE = i;
            auto skipHints = [&] {
                if (isKw(i, e, kWITH) && i + 1 < e && isHintGroup(i + 1))
                    i = match_[size_t(i + 1)] + 1;
                else if (i < e && isHintGroup(i))
                    i = match_[size_t(i)] + 1;
            };
            skipHints();
            if (isKw(i, e, kAS))
                ++i;
            if (i < e && ((tk(i).kind == K::Word && tk(i).kw == kNone) || tk(i).kind == K::QIdent)) {
                it.alias = i;
                ++i;
            }
            skipHints();
            if (it.join == FromItem::Inner || it.join == FromItem::Other) {
                if (!isKw(i, e, kON)) {
                    if (it.join == FromItem::Inner)
                        fail(i, QStringLiteral("JOIN .. ON"));
                } else {
                    it.onB = i + 1;
                    int q = i + 1;
                    while (q < e && tk(q).kind != K::Comma && !isKw(q, e, kJOIN) && !isKw(q, e, kINNER) &&
                           !isKw(q, e, kLEFT) && !isKw(q, e, kRIGHT) && !isKw(q, e, kFULL) && !isKw(q, e, kCROSS))
                        q = after(q);
                    it.onE = q;
                    i = q;
                }
            }
            items.push_back(it);
            if (i >= e)
                break;
            if (tk(i).kind == K::Comma) {
                join = FromItem::Comma;
                ++i;
            } else if (isKw(i, e, kJOIN)) {
                join = FromItem::Inner;
                ++i;
            } else if (isKw(i, e, kINNER) && isKw(i + 1, e, kJOIN)) {
                join = FromItem::Inner;
                i += 2;
            } else if (isKw(i, e, kLEFT) || isKw(i, e, kRIGHT) || isKw(i, e, kFULL) || isKw(i, e, kCROSS)) {
                join = FromItem::Other;
                ++i;
                if (isKw(i, e, kOUTER))
                    ++i;
                if (!isKw(i, e, kJOIN) && !isKw(i, e, kAPPLY))
                    fail(i, QStringLiteral("JOIN"));
                ++i;
            } else {
                fail(i, QStringLiteral("FROM listesi"));
            }
        }
        return items;
    }

    // The last part of a name chain, as a bare name.
    QString lastPart(int b, int e) const
    {
        int last = b;
        for (int q = b; q < e; ++q)
            if (tk(q).kind == K::Word || tk(q).kind == K::QIdent)
                last = q;
        return partValue(last);
    }

    int matchTarget(const std::vector<FromItem> &items, const QString &target) const
    {
        int found = -1;
        for (int k = 0; k < int(items.size()); ++k) {
            const FromItem &it = items[size_t(k)];
            const bool named = tk(it.srcB).kind != K::LParen;
            const bool hit = it.alias >= 0 ? partValue(it.alias).compare(target, Qt::CaseInsensitive) == 0
                                           : named && lastPart(it.srcB, it.srcE).compare(target, Qt::CaseInsensitive) == 0;
            if (hit) {
                if (found >= 0)
                    fail(it.srcB, QStringLiteral("UPDATE/DELETE hedefi FROM içinde birden çok kez"));
                found = k;
            }
        }
        return found;
    }

    QString itemText(const FromItem &it)
    {
        QString s = sub(it.srcB, it.srcE);
        if (it.alias >= 0)
            s += QStringLiteral(" AS ") + nameText(it.alias);
        return s;
    }

    // The table an UPDATE or DELETE names at i, as a token range; i goes past it and past its
    // table hints.
    std::pair<int, int> dmlTarget(int &i, int e, const QString &what)
    {
        if (i >= e || (tk(i).kind != K::Word && tk(i).kind != K::QIdent))
            fail(i, what);
        const int targetB = i;
        i = chainEnd(i, e);
        const int targetE = i;
        if (isKw(i, e, kWITH) && i + 1 < e && isHintGroup(i + 1))
            i = match_[size_t(i + 1)] + 1;
        else if (i < e && isHintGroup(i))
            i = match_[size_t(i)] + 1;
        return {targetB, targetE};
    }

    // UPDATE t SET .. [FROM ..] [WHERE ..]
    QString updateStatement(int b, int e)
    {
        int i = b + 1;
        if (isKw(i, e, kTOP))
            fail(i, QStringLiteral("UPDATE TOP"));
        const auto [targetB, targetE] = dmlTarget(i, e, QStringLiteral("UPDATE hedefi"));
        if (!isKw(i, e, kSET))
            fail(i, QStringLiteral("UPDATE .. SET"));
        const int setB = i + 1;
        int from = -1, where = -1;
        int depthCase = 0;
        for (int q = setB; q < e; q = after(q)) {
            if (isKw(q, e, kCASE))
                ++depthCase;
            else if (isKw(q, e, kEND))
                --depthCase;
            else if (depthCase == 0 && isKw(q, e, kFROM) && from < 0 && where < 0)
                from = q;
            else if (depthCase == 0 && isKw(q, e, kWHERE) && where < 0)
                where = q;
            else if (depthCase == 0 && (isKw(q, e, kOUTPUT) || isKw(q, e, kOPTION)))
                fail(q, text(q).toString().toUpper());
        }
        const int setE = from >= 0 ? from : where >= 0 ? where : e;
        const QString assignments = assignmentList(setB, setE);
        const QString whereText = where >= 0 ? sub(where + 1, e) : QString();
        const QString target = lastPart(targetB, targetE);
        QString sql = QStringLiteral("UPDATE ");
        if (from < 0) {
            sql += sub(targetB, targetE) + QStringLiteral(" SET ") + assignments;
        } else {
            const int fromE = where >= 0 ? where : e;
            const std::vector<FromItem> items = fromItems(from + 1, fromE);
            const int t = matchTarget(items, target);
            if (t < 0) {
                // The target is not in the list: a separate instance, as both engines read it.
                sql += sub(targetB, targetE) + QStringLiteral(" SET ") + assignments + QStringLiteral(" FROM ") + sub(from + 1, fromE);
            } else {
                sql += itemText(items[size_t(t)]) + QStringLiteral(" SET ") + assignments;
                QStringList others, conditions;
                for (int k = 0; k < int(items.size()); ++k) {
                    const FromItem &it = items[size_t(k)];
                    if (it.join == FromItem::Other)
                        fail(it.srcB, QStringLiteral("UPDATE .. FROM içinde dış birleştirme"));
                    if (it.onB >= 0)
                        conditions << u'(' + sub(it.onB, it.onE) + u')';
                    if (k != t)
                        others << itemText(it);
                }
                if (!others.isEmpty())
                    sql += QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
                if (!whereText.isEmpty())
                    conditions << (conditions.isEmpty() ? whereText : u'(' + whereText + u')');
                if (!conditions.isEmpty()) {
                    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
                    return finish(sql, b, e);
                }
                return finish(sql, b, e);
            }
        }
        if (!whereText.isEmpty())
            sql += QStringLiteral(" WHERE ") + whereText;
        return finish(sql, b, e);
    }

    QString assignmentList(int b, int e)
    {
        QStringList list;
        int start = b;
        for (int q = b; q <= e; q = q < e ? after(q) : q + 1) {
            if (q < e && tk(q).kind != K::Comma)
                continue;
            if (q == start)
                fail(q, QStringLiteral("SET listesi"));
            int eq = -1;
            for (int r = start; r < q; r = after(r)) {
                if (tk(r).kind == K::Op && text(r).size() == 2 && text(r)[1] == u'=' && text(r) != u"<=" && text(r) != u">=" && text(r) != u"!=")
                    fail(r, QStringLiteral("bileşik atama '%1'").arg(text(r).toString()));
                if (isOp(r, q, "=")) {
                    eq = r;
                    break;
                }
            }
            if (eq < 0)
                fail(start, QStringLiteral("SET atama"));
            if (tk(start).kind == K::Variable)
                fail(start, QStringLiteral("T-SQL değişkenine atama"));
            if (chainEnd(start, eq) != eq || (tk(start).kind != K::Word && tk(start).kind != K::QIdent))
                fail(start, QStringLiteral("SET atama"));
            // Neither engine takes a qualified column on the left: keep the column name.
            int last = start;
            for (int r = start; r < eq; ++r)
                if (tk(r).kind == K::Word || tk(r).kind == K::QIdent)
                    last = r;
            list << nameText(last) + QStringLiteral(" = ") + sub(eq + 1, q);
            start = q + 1;
        }
        return list.join(QStringLiteral(", "));
    }

    // DELETE [FROM] t [FROM t] [WHERE ..]
    QString deleteStatement(int b, int e)
    {
        int i = b + 1;
        if (isKw(i, e, kTOP))
            fail(i, QStringLiteral("DELETE TOP"));
        if (isKw(i, e, kFROM))
            ++i;
        const auto [targetB, targetE] = dmlTarget(i, e, QStringLiteral("DELETE hedefi"));
        QString sql = QStringLiteral("DELETE FROM ");
        int where = -1;
        for (int q = i; q < e; q = after(q))
            if (isKw(q, e, kWHERE)) {
                where = q;
                break;
            }
        const int restE = where >= 0 ? where : e;
        if (isKw(i, e, kFROM)) {
            const std::vector<FromItem> items = fromItems(i + 1, restE);
            const int t = matchTarget(items, lastPart(targetB, targetE));
            if (items.size() != 1 || t != 0)
                fail(i, QStringLiteral("DELETE .. FROM ile birleştirme"));
            sql += itemText(items[0]);
        } else if (i != restE) {
            if (isKw(i, e, kOUTPUT) || isKw(i, e, kOPTION))
                fail(i, text(i).toString().toUpper());
            fail(i, QStringLiteral("DELETE"));
        } else {
            sql += sub(targetB, targetE);
        }
        if (where >= 0)
            sql += QStringLiteral(" WHERE ") + sub(where + 1, e);
        return finish(sql, b, e);
    }

    void ifStatement(int &i, int e, SqlScript &out)
    {
        const int condB = i + 1;
        int depthCase = 0;
        int condE = condB;
        for (; condE < e; condE = after(condE)) {
            if (isKw(condE, e, kCASE))
                ++depthCase;
            else if (isKw(condE, e, kEND) && depthCase > 0)
                --depthCase;
            else if (depthCase == 0 && tk(condE).kind == K::Word && isStatementStart(tk(condE).kw))
                break;
            else if (tk(condE).kind == K::Semi)
                break;
        }
        if (condE == condB || condE >= e || tk(condE).kind == K::Semi)
            fail(i, QStringLiteral("IF koşulu ya da komutu eksik"));
        SqlStep step;
        step.kind = SqlStep::Kind::If;
        out_.clear();
        forceSpace_ = false;
        emitRange(condB, condE);
        step.sql = finish(QStringLiteral("SELECT CASE WHEN ") + out_.trimmed() + QStringLiteral(" THEN 1 ELSE 0 END"), condB, condE);
        i = condE;
        if (isKw(i, e, kELSE) || isKw(i, e, kEND))
            fail(i, QStringLiteral("IF komutu eksik"));
        parseOne(i, e, step.thenSteps);
        int j = i;
        while (j < e && tk(j).kind == K::Semi)
            ++j;
        if (isKw(j, e, kELSE)) {
            i = j + 1;
            if (i >= e)
                fail(j, QStringLiteral("ELSE komutu eksik"));
            parseOne(i, e, step.elseSteps);
        }
        out.append(step);
    }

    // ------------------------------------------------------------ DDL

    // Column type of a program table, as the dialects create them.
    QString ddlType(const TypeSpec &ts, QStringList &domains, int at)
    {
        switch (ts.kw) {
        case kINT: case kINTEGER: return pg_ ? QStringLiteral("integer") : QStringLiteral("INT");
        case kBIGINT: return pg_ ? QStringLiteral("bigint") : QStringLiteral("BIGINT");
        case kSMALLINT: case kTINYINT: return pg_ ? QStringLiteral("smallint") : QStringLiteral("SMALLINT");
        case kBIT:
            if (!pg_)
                return QStringLiteral("BIT");
            domains << QStringLiteral("tov_bit|smallint");
            return QStringLiteral("tov_bit");
        case kFLOAT: case kREAL: return pg_ ? QStringLiteral("double precision") : QStringLiteral("FLOAT");
        case kDECIMAL: case kNUMERIC: case kMONEY: case kSMALLMONEY: {
            const bool money = ts.kw == kMONEY || ts.kw == kSMALLMONEY;
            const int p = money ? 19 : (ts.n1 > 0 ? ts.n1 : 18), sc = money ? 4 : (ts.n2 >= 0 ? ts.n2 : 0);
            return QStringLiteral("%1(%2,%3)").arg(pg_ ? QStringLiteral("numeric") : QStringLiteral("DECIMAL")).arg(p).arg(sc);
        }
        case kVARCHAR: case kNVARCHAR: case kCHAR: case kNCHAR: case kSYSNAME:
            if (!ts.max) {
                const int n = ts.n1 > 0 ? ts.n1 : (ts.kw == kSYSNAME ? 128 : 1);
                if (!pg_)
                    return QStringLiteral("VARCHAR(%1) COLLATE TRNOCASE").arg(n);
                domains << QStringLiteral("tov_vc%1|citext CHECK (char_length(VALUE) <= %1)").arg(n);
                return QStringLiteral("tov_vc%1").arg(n);
            }
            [[fallthrough]];
        case kTEXT: case kNTEXT: return pg_ ? QStringLiteral("citext") : QStringLiteral("TEXT COLLATE TRNOCASE");
        case kDATETIME: case kSMALLDATETIME: case kDATETIME2: return pg_ ? QStringLiteral("timestamp(3)") : QStringLiteral("DATETIME");
        case kDATE: return pg_ ? QStringLiteral("date") : QStringLiteral("DATE");
        case kTIME: return pg_ ? QStringLiteral("time(0)") : QStringLiteral("TIME");
        case kUNIQUEIDENTIFIER:
            if (!pg_)
                return QStringLiteral("UNIQUEIDENTIFIER COLLATE TRNOCASE");
            domains << QStringLiteral("tov_guid|citext CHECK (char_length(VALUE) <= 38)");
            return QStringLiteral("tov_guid");
        case kIMAGE: case kVARBINARY: case kBINARY: return pg_ ? QStringLiteral("bytea") : QStringLiteral("BLOB");
        default: break;
        }
        fail(at, QStringLiteral("veri türü %1").arg(ts.name));
    }

    TypeSpec ddlTypeSpec(int b, int e)
    {
        // DDL also knows binary types that CAST does not.
        if (b < e && tk(b).kind == K::Word && (tk(b).kw == kIMAGE || tk(b).kw == kVARBINARY || tk(b).kw == kBINARY)) {
            TypeSpec ts;
            ts.kw = tk(b).kw;
            ts.name = text(b).toString().toUpper();
            return ts;
        }
        return typeSpec(b, e);
    }

    void addDomainSteps(const QStringList &domains, SqlScript &out)
    {
        QStringList seen;
        for (const QString &d : domains) {
            const QString name = d.section(u'|', 0, 0);
            if (seen.contains(name))
                continue;
            seen << name;
            SqlStep step;
            step.kind = SqlStep::Kind::If;
            step.sql = QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_type WHERE typname = '%1') THEN 0 ELSE 1 END").arg(name);
            step.thenSteps.append(statement(QStringLiteral("CREATE DOMAIN %1 AS %2").arg(name, d.section(u'|', 1)), false));
            out.append(step);
        }
    }

    void alterStatement(int &i, int e, SqlScript &out)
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
        if (isKw(j, end, kWITH))
            fail(j, QStringLiteral("ALTER TABLE .. WITH CHECK/NOCHECK"));
        if (isKw(j, end, kADD)) {
            ++j;
            if (isKw(j, end, kCOLUMN))
                ++j;
            const std::uint16_t what = kw(j, end);
            if (what == kCONSTRAINT || what == kPRIMARY || what == kUNIQUE || what == kFOREIGN || what == kCHECK ||
                what == kINDEX)
                fail(j, QStringLiteral("ALTER TABLE .. ADD %1").arg(text(j).toString().toUpper()));
            QStringList domains;
            QStringList sqls;
            int start = j;
            for (int q = j; q <= end; q = q < end ? after(q) : q + 1) {
                if (q < end && tk(q).kind != K::Comma)
                    continue;
                sqls << addColumnSql(table, start, q, domains);
                start = q + 1;
            }
            if (pg_)
                addDomainSteps(domains, out);
            for (const QString &s : sqls)
                out.append(statement(s, false));
            i = end;
            return;
        }
        if (isKw(j, end, kDROP) && isKw(j + 1, end, kCOLUMN)) {
            j += 2;
            if (isKw(j, end, kIF))
                fail(j, QStringLiteral("DROP COLUMN IF EXISTS"));
            int start = j;
            for (int q = j; q <= end; q = q < end ? after(q) : q + 1) {
                if (q < end && tk(q).kind != K::Comma)
                    continue;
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

    QString addColumnSql(const QString &table, int b, int e, QStringList &domains)
    {
        if (b >= e || (tk(b).kind != K::Word && tk(b).kind != K::QIdent) || (tk(b).kind == K::Word && isStructural(tk(b).kw)))
            fail(b, QStringLiteral("ALTER TABLE .. ADD sütun"));
        const QString column = nameText(b);
        int j = b + 1;
        int typeE = j + 1;
        if (typeE < e && tk(typeE).kind == K::LParen)
            typeE = match_[size_t(typeE)] + 1;
        if (j >= e)
            fail(b, QStringLiteral("sütun türü"));
        const TypeSpec ts = ddlTypeSpec(j, typeE);
        QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, ddlType(ts, domains, j));
        j = typeE;
        while (j < e) {
            const std::uint16_t k = kw(j, e);
            if (k == kNULL) {
                ++j;
            } else if (k == kNOT && isKw(j + 1, e, kNULL)) {
                sql += QStringLiteral(" NOT NULL");
                j += 2;
            } else if (k == kCONSTRAINT && j + 2 < e && isKw(j + 2, e, kDEFAULT)) {
                j += 2; // the default's own name is SQL Server's
            } else if (k == kDEFAULT) {
                ++j;
                int q = j;
                if (q < e && tk(q).kind == K::LParen)
                    q = match_[size_t(q)] + 1;
                else if (q < e && tk(q).kind == K::Op && (text(q) == u"-" || text(q) == u"+"))
                    q += 2;
                else if (q < e && tk(q).kind == K::Word && q + 1 < e && tk(q + 1).kind == K::LParen)
                    q = match_[size_t(q + 1)] + 1;
                else
                    ++q;
                if (q > e)
                    fail(j, QStringLiteral("DEFAULT"));
                QString v = sub(j, q);
                while (v.startsWith(u'(') && v.endsWith(u')') && v.size() >= 2)
                    v = v.mid(1, v.size() - 2).trimmed();
                const bool simple = !v.isEmpty() && (v.front() == u'\'' || v.front().isDigit() || v.front() == u'-' ||
                                                     v.compare(u"NULL", Qt::CaseInsensitive) == 0);
                sql += QStringLiteral(" DEFAULT ") + (simple ? v : u'(' + v + u')');
                j = q;
            } else if (k == kCOLLATE) {
                j += 2; // text columns take the engine's Turkish case-insensitive comparison
            } else {
                fail(j, QStringLiteral("sütun tanımı %1").arg(text(j).toString()));
            }
        }
        return finish(sql, b, e);
    }

    void createStatement(int &i, int e, SqlScript &out)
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
            if (isKw(j, end, kWITH))
                fail(j, QStringLiteral("CREATE VIEW .. WITH"));
            if (!isKw(j, end, kAS) || !isKw(j + 1, end, kSELECT))
                fail(j, QStringLiteral("CREATE VIEW .. AS SELECT"));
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
            if (isKw(j, end, kINCLUDE) || isKw(j, end, kWHERE))
                fail(j, QStringLiteral("CREATE INDEX .. %1").arg(text(j).toString().toUpper()));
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
        fail(i, QStringLiteral("CREATE %1 (tablolar ve yordamlar dialect ile oluşturulur)").arg(i + 1 < e ? text(i + 1).toString().toUpper() : QString()));
    }

    void dropStatement(int b, int e, SqlScript &out)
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

    QStringView s_;
    bool pg_;
    Engine engine_;
    std::vector<Tok> t_;
    std::vector<int> match_;
    std::vector<bool> skip_ = {};
    QString out_;
    bool forceSpace_ = false;
    bool hasPlaceholders_ = false;
    int depth_ = 0;
    int parseDepth_ = 0;
    int typeDepth_ = 0;

public:
    void prepareSkip() { skip_.assign(t_.size() + 1, false); }
    SqlScript runAll()
    {
        tokenize();
        matchParens();
        prepareSkip();
        SqlScript script;
        int i = 0;
        parseStatements(i, int(t_.size()), script, false);
        return script;
    }
};

bool startsWithSelect(const QString &tsql)
{
    int i = 0;
    const int n = int(tsql.size());
    while (i < n) {
        if (tsql[i].isSpace()) {
            ++i;
        } else if (tsql[i] == u'-' && i + 1 < n && tsql[i + 1] == u'-') {
            while (i < n && tsql[i] != u'\n' && tsql[i] != u'\r')
                ++i;
        } else {
            break;
        }
    }
    return tsql.mid(i, 6).compare(u"SELECT", Qt::CaseInsensitive) == 0 || tsql.mid(i, 4).compare(u"WITH", Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- cache

struct CacheKey {
    QString text;
    int engine;
    bool operator==(const CacheKey &o) const { return engine == o.engine && text == o.text; }
};
struct CacheKeyHash {
    size_t operator()(const CacheKey &k) const { return size_t(qHash(k.text, size_t(k.engine))); }
};

// Statement texts carry literal values, so a long session meets many of them once: the cache
// is emptied when it grows past this, and a returned script stays alive for the thread that
// asked for it until that thread has asked for several more.
constexpr size_t kCacheLimit = 20000;
constexpr size_t kKeepPerThread = 16;

struct Cache {
    QMutex mutex;
    std::unordered_map<CacheKey, std::shared_ptr<const SqlScript>, CacheKeyHash> map;
};

Cache &cache()
{
    static Cache c;
    return c;
}

const SqlScript &keepForThread(std::shared_ptr<const SqlScript> script)
{
    thread_local std::array<std::shared_ptr<const SqlScript>, kKeepPerThread> kept;
    thread_local size_t next = 0;
    const SqlScript &ref = *script;
    kept[next] = std::move(script);
    next = (next + 1) % kKeepPerThread;
    return ref;
}

} // namespace

SqlScript TSqlTranslator::translateUncached(const QString &tsql, Engine target)
{
    if (target == Engine::SqlServer) {
        SqlStep step;
        step.sql = tsql;
        step.returnsRows = startsWithSelect(tsql);
        return {step};
    }
    Translator tr(tsql, target);
    SqlScript script = tr.runAll();
    if (script.isEmpty())
        throw DbError(ErrorKind::Untranslatable, QStringLiteral("T-SQL %1 için çevrilemedi: boş komut").arg(engineName(target)),
                      QString(), tsql);
    return script;
}

const SqlScript &TSqlTranslator::translate(const QString &tsql, Engine target)
{
    Cache &c = cache();
    CacheKey key{tsql, int(target)};
    {
        QMutexLocker lock(&c.mutex);
        const auto it = c.map.find(key);
        if (it != c.map.end())
            return keepForThread(it->second);
    }
    auto script = std::make_shared<const SqlScript>(translateUncached(tsql, target));
    {
        QMutexLocker lock(&c.mutex);
        if (c.map.size() >= kCacheLimit)
            c.map.clear();
        c.map.emplace(std::move(key), script);
    }
    return keepForThread(std::move(script));
}

QString TSqlTranslator::translateStatement(const QString &tsql, Engine target)
{
    if (target == Engine::SqlServer)
        return tsql;
    const SqlScript &script = translate(tsql, target);
    if (script.size() != 1 || script[0].kind != SqlStep::Kind::Statement)
        throw DbError(ErrorKind::Untranslatable,
                      QStringLiteral("T-SQL %1 için çevrilemedi: tek bir komut bekleniyordu").arg(engineName(target)), QString(), tsql);
    return script[0].sql;
}

void TSqlTranslator::clearCache()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.map.clear();
}

} // namespace tov::db
