#pragma once
// The T-SQL translator's working class, internal to the database layer. Its stages live in
// one file each:
//   Lexer.cpp        the text cut into tokens (shared with the dataset's parameter scan)
//   Statements.cpp   statements and scripts: where each ends, SELECT/UPDATE/DELETE/IF/BEGIN
//   Ddl.cpp          ALTER TABLE, CREATE VIEW/INDEX, DROP
//   Expressions.cpp  expressions written out token by token
//   Types.cpp        the type of an expression, and what '+' means
//   Functions.cpp    functions, CAST and CONVERT
#include "platform/db/Cultures.h"
#include "platform/db/Engine.h"
#include "platform/db/NumberTypes.h"
#include "platform/db/TSqlTranslator.h"
#include "platform/db/tsql/Batches.h"
#include "platform/db/tsql/Lexer.h"

#include <QString>
#include <QStringBuilder>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <functional>
#include <unordered_map>
#include <optional>
#include <string_view>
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
// Placeholders '?' are bound by position. A rewrite that moves one (TOP (?) to LIMIT at the end
// of a subquery, CHARINDEX's argument order on PostgreSQL) gives the statement a bind list that
// names, for each '?' written, the caller's parameter of its place in the T-SQL text; one that
// would repeat a '?' is refused rather than bound twice. The TOP (?) of a statement that starts
// with SELECT, and of DELETE, is read in a WITH ahead of it.

namespace tov::db::tsql {

constexpr int kMaxDepth = 100;

// Pieces written onto a text without a string of their own.
// v written onto out by resizing it (its room grows as append's does): the translator's most
// frequent write, a token or a blank, without QString::append's general path. v is never a
// view of out itself (a token of the source, a literal, another string).
inline void appendView(QString &out, QStringView v)
{
    const qsizetype at = out.size();
    out.resize(at + v.size());
    QChar *d = out.data() + at;
    for (qsizetype k = 0; k < v.size(); ++k)
        d[k] = v[k];
}
void appendNumber(QString &out, qint64 v);
void appendEnclosed(QString &out, QStringView v, char16_t quote); // v between quotes, each quote inside doubled

// Whether v holds any of `chars` (a short token searched for a few characters).
inline bool holdsAny(QStringView v, std::u16string_view chars)
{
    for (const QChar c : v)
        if (chars.find(c.unicode()) != std::u16string_view::npos)
            return true;
    return false;
}

// The type a type formula the translator wrote gives (formulaType), its columns taken as ints
// or as unknown; the formula is read without a copy on the heap.
enum class FormulaColumns { AsInts, Unknown };
// v.toString().toUpper() and .toLower(), without Unicode's tables for the ASCII names that
// most are.
QString upperName(QStringView v);
QString lowerName(QStringView v);
NumberType formulaTypeOf(QStringView formula, FormulaColumns columns);

enum class Type { Unknown, Text, Number, DateTime };

// DECLARE @t TABLE (..): a temporary table named "@t" made where the text starts running (a
// declaration in a branch too, as T-SQL declares it for the whole text) and dropped when the
// text is done, so that another text never sees it and may declare the name again.
struct TableVariable {
    QString table;       // the engine's table name, unquoted ("@t", lower case)
    QStringList columns; // the columns' names, unquoted
    int identity = -1;   // the IDENTITY column among them, -1 for none
};

// A token's text. Compared with a literal (text(i) == u"+"), it is compared in place: the
// translator asks that of nearly every operator it meets.
class TokenText : public QStringView {
public:
    TokenText(QStringView v) : QStringView(v) {}
    template <std::size_t N>
    bool operator==(const char16_t (&lit)[N]) const
    {
        if (size() != qsizetype(N - 1))
            return false;
        for (std::size_t k = 0; k + 1 < N; ++k)
            if ((*this)[qsizetype(k)].unicode() != lit[k])
                return false;
        return true;
    }
    template <std::size_t N>
    bool operator!=(const char16_t (&lit)[N]) const
    {
        return !(*this == lit);
    }
};

// Token ranges [b, e) of a call's arguments or a CASE's results: most hold a few, kept without
// a heap allocation.
class RangeList {
public:
    using value_type = std::pair<int, int>;
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    const value_type &operator[](std::size_t k) const { return data()[k]; }
    const value_type *begin() const { return data(); }
    const value_type *end() const { return data() + n_; }
    void emplace_back(int b, int e)
    {
        if (n_ < kInline) {
            inline_[n_] = {b, e};
        } else {
            if (n_ == kInline)
                more_.assign(inline_.begin(), inline_.end());
            more_.emplace_back(b, e);
        }
        ++n_;
    }

private:
    static constexpr std::size_t kInline = 8;
    const value_type *data() const { return n_ > kInline ? more_.data() : inline_.data(); }
    std::array<value_type, kInline> inline_{};
    std::vector<value_type> more_;
    std::size_t n_ = 0;
};

struct TypeSpec {
    std::uint16_t kw = kNone;
    QString name; // as written, upper-case
    int n1 = -1;  // length or precision
    int n2 = -1;  // scale
    bool max = false;
};

class Translator {
public:
    Translator(QStringView text, Engine engine);
    ~Translator();
    Translator(const Translator &) = delete;
    Translator &operator=(const Translator &) = delete;

private:
    // ------------------------------------------------------------ errors

    [[noreturn]] void fail(int tokenIndex, const QString &construct) const;
    [[noreturn]] void failAt(int pos, const QString &construct) const;

    // ------------------------------------------------------------ token helpers

    const Tok &tk(int i) const { return t_[size_t(i)]; }
    TokenText text(int i) const { return s_.mid(tk(i).pos, tk(i).len); }
    std::uint16_t kw(int i, int e) const { return i < e && tk(i).kind == K::Word ? tk(i).kw : std::uint16_t(kNone); }
    bool isKw(int i, int e, std::uint16_t k) const { return i < e && tk(i).kind == K::Word && tk(i).kw == k; }
    bool isOp(int i, int e, const char *op) const
    {
        if (i >= e || tk(i).kind != K::Op)
            return false;
        const Tok &t = tk(i);
        int k = 0;
        for (; k < t.len; ++k)
            if (op[k] == 0 || s_[t.pos + k].unicode() != char16_t(op[k]))
                return false;
        return op[k] == 0;
    }
    // = <> != < > <= >= !< !>, asked of nearly every token
    bool isComparison(int i, int e) const
    {
        if (i >= e || tk(i).kind != K::Op)
            return false;
        const Tok &t = tk(i);
        const char16_t c0 = s_[t.pos].unicode();
        if (t.len == 1)
            return c0 == u'=' || c0 == u'<' || c0 == u'>';
        if (t.len != 2)
            return false;
        const char16_t c1 = s_[t.pos + 1].unicode();
        return (c0 == u'<' && (c1 == u'>' || c1 == u'=')) || (c0 == u'>' && c1 == u'=') ||
               (c0 == u'!' && (c1 == u'=' || c1 == u'<' || c1 == u'>'));
    }
    // The token after a whole item: a group is skipped as one.
    int after(int i) const { return tk(i).kind == K::LParen ? match_[size_t(i)] + 1 : i + 1; }

    bool isGo(int i, int e) const { return isKw(i, e, kGO) && goLineEnd(t_, i, e) >= 0; }

    // A group that holds only table hints: (NOLOCK), (NOLOCK, INDEX(IX)), (INDEX = IX).
    bool isHintGroup(int g) const;

    // End of a name chain a.b..c starting at i.
    int chainEnd(int i, int e) const;

    // ------------------------------------------------------------ output helpers

    void sp(int i);
    void put(int i);
    void skipped(int i);

    // Translates [b, e) on its own and returns the text without surrounding blanks.
    QString sub(int b, int e);

    // Splits the inside of a group at its top-level commas.
    RangeList args(int g) const;

    QString quoteName(QStringView name) const;
    void appendQuoted(QString &out, QStringView name) const; // quoteName written onto out

    void appendName(QString &out, int i) const; // nameText written onto out

    QString identValue(int i) const;

    QString nameText(int i) const;

    QString partValue(int i) const { return tk(i).kind == K::QIdent ? identValue(i) : text(i).toString(); }

    bool partIs(int i, const char *name) const;

    static bool knownDatabase(const QString &name);

    // Writes the name chain at i and returns the token after it.
    int emitName(int i, int e);

    // ------------------------------------------------------------ expression types and '+'

    static bool isTextFunction(std::uint16_t k);
    static bool isNumberFunction(std::uint16_t k);
    static Type typeOfTypeKw(std::uint16_t k);

    // The type of an atom: a token, a group, a name chain, a function call or CASE..END.
    Type atomType(int b, int e);

    struct Operand {
        int b, e;
        bool atomic;
        Type type;
    };

    // Cuts a segment (no top-level commas, comparisons or clause keywords) into the operands of
    // its top-level '+' and '-'. Returns false when the segment is not such a chain.
    bool splitChain(int b, int e, std::vector<Operand> &ops, std::vector<char> &signs);

    // The type of a whole range that is one expression.
    Type rangeType(int b, int e);
    // SQLite: the date types of the computed result columns of every select list in [b, e).
    QVector<ResultColumnType> resultColumnTypes(int b, int e);
    // The item [b, e) of a select list: its name in the result, and its date type when it has one.
    std::optional<ResultColumnType> resultColumnType(int b, int e);
    // The expression of the select-list item [b, e) without its name (name = x, x AS name,
    // x name); `name` gets the name's token, -1 when the item has none.
    std::pair<int, int> itemExpression(int b, int e, int &name);
    // Where the select list starting at b ends (at FROM, INTO, WHERE .. or the end).
    int selectListEnd(int b, int e);

    // Concat: '+' joins texts. Add: SQLite's TSQL_ADD/TSQL_SUB decide by the values. Decimal:
    // PostgreSQL writes the chain as it stands, each step whose type may be a decimal of 38
    // digits wrapped as decimalStepCheck says (`checks`, one a step).
    enum class ChainMode { Concat, Add, Decimal };
    struct Chain {
        int b, e;
        ChainMode mode;
        std::vector<Operand> ops;
        std::vector<char> signs;
        std::vector<QString> checks;
    };
    // PostgreSQL: a step of arithmetic written from out_[start] that ends before the token
    // `end`, to be wrapped in public.tsql_decstep(.., check) once it is written.
    struct PendingStep {
        int end;
        qsizetype start;
        QString check;
    };
    // Wraps the pending steps that end at token i (the inner first); drops those that the
    // writing went past.
    void closeSteps(std::vector<PendingStep> &steps, int i);
    // PostgreSQL: what public.tsql_decstep(x, ..) takes after x for a decimal + - * step whose
    // type formula is given, so that past 38 digits it rounds and overflows as SQL Server's
    // decimal(38, s) does: ", typmod" when the text alone types it a decimal of 38 digits,
    // ", (SELECT public.tsql_typmod('formula', ..))" where a column may make it a decimal,
    // empty where it is none whatever the columns hold.
    QString decimalStepCheck(const QString &formula, const QStringList &columns) const;

    bool isSegmentBreak(int i, int e) const;

    // Finds the '+' chains of the top level of [b, e) that need rewriting; inside a CASE (inCase)
    // its WHEN/THEN/ELSE parts and the END close segments too.
    void findChains(int b, int e, std::vector<Chain> &chains, bool inCase = false);

    // The END that closes the CASE at i (e when there is none).
    int caseEnd(int i, int e);
    // The results (after THEN and ELSE) of the CASE .. END that is [b, e).
    RangeList caseResults(int b, int e);

    void considerSegment(int b, int e, std::vector<Chain> &chains);

    void emitChain(const Chain &c);
    // SQLite: for each step of an Add chain, what TSQL_ADD, TSQL_SUB or TSQL_INT take after
    // its values (see wholeCheckArgs) to overflow at that step; empty where nothing is checked.
    // `converting`: for each step, whether it may be smallmoney (its whole-number operands are
    // converted to smallmoney first, so its function is given them).
    std::vector<QString> stepChecks(const Chain &c, std::vector<bool> *converting = nullptr);
    // Some step before the last may overflow where the whole does not (smallmoney + smallmoney
    // - money, int + int - bigint).
    bool hasStepCheck(const Chain &c);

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

    // Counts the nesting of the type questions (rangeType, typeFormula, typedLikeColumn), which
    // give up beyond kMaxDepth.
    struct TypeDepth {
        int &d;
        explicit TypeDepth(Translator &t) : d(t.typeDepth_) { ++d; }
        ~TypeDepth() { --d; }
    };

    struct OrderBy {
        bool active = false;
        bool closed = false;
        bool collate = false;
        bool position = false; // the term was written as a column position
        int termBegin = 0;
        // The computed items of the range's first select list ({-1, -1} for any other item),
        // which an ORDER BY term written the same way sorts by position (see emitOrderPosition).
        std::vector<std::pair<int, int>> items;
        bool itemsRead = false;
        // Starts another clause or branch; the select list stays the one the sort reads.
        void restart()
        {
            active = closed = collate = position = false;
            termBegin = 0;
        }
    };

    // Ends one ORDER BY term. `descending` tells whether the term ended with DESC (already
    // written); a term without direction ends at a comma or at the end of the clause.
    void closeOrderTerm(OrderBy &ob, int at, bool directionWritten = false, bool descending = false);

    void emitRange(int b, int e);

    QString identityExpr() const { return pg_ ? QStringLiteral("lastval()") : QStringLiteral("last_insert_rowid()"); }
    QString nowExpr() const { return pg_ ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now','localtime')"); }

    void emitString(int i, int b, int e);

    // col = 'text' (or 'text' = col, @v <> 'text', col = ?) on PostgreSQL, where trailing blanks would
    // count: the token after the comparison, or -1 when [i..] is not one.
    int emitTextEquality(int i, int b, int e);
    // col [NOT] IN ('a', 'b ') on PostgreSQL: the token after the list, or -1.
    int emitTextIn(int i, int b, int e);
    // CASE x WHEN 'a ' .. on PostgreSQL: writes the head up to the first WHEN and returns that
    // WHEN, or -1 when no WHEN compares with a text literal.
    int emitSimpleCase(int i, int e);
    // A string literal without its N and its trailing blanks.
    QString trimmedLiteral(int i) const;

    // 'YYYY-MM-DD', optionally followed by ' ' or 'T' and HH:MM[:SS[.fff]] (quotes included).
    static bool isDateLiteral(QStringView lit);

    void emitOp(int i);
    // a / b or a % b on SQLite, whose own give NULL for b = 0 where SQL Server raises: writes
    // the division so that it raises, and returns the token after the divisor (-1: nothing to
    // do). `termOut` is where the numerator's text begins in the output (-1: unknown).
    // `termTok` is the numerator's first item.
    int emitDivision(int i, int e, qsizetype termOut, int termTok);
    // Where the operand that starts at j (after any signs) ends: a CASE .. END, a name chain
    // with its call group, or one item. -1 when there is none.
    int operandEnd(int j, int e);
    // SQLite: a * b and -a where they may be whole numbers, as TSQL_INT writes them (see
    // wholeCheckArgs); the token after the operand, or -1 when there is nothing to check.
    int emitProduct(int i, int e, qsizetype termOut, int termTok);
    // Writes the operator at i and its right operand [i + 1, end) after the left one written from
    // out_[termOut] (the term's first item termTok); with `round`, the step is rounded as
    // roundStep says. True when it was.
    bool emitStep(int i, int end, qsizetype termOut, int termTok, bool round);
    // SQLite: the term written from out_[termOut] as the left operand of the operator at i
    // (the step ending at `end`), converted as smallMoneyOperand says.
    void convertLeftOperand(int i, int end, qsizetype termOut, int termTok);
    // SQLite: the product or quotient [termTok, end) of the operator at op, rounded from
    // out_[start] as TSQL_SCALED(x, ..), becomes TSQL_SCALEDSTEP(x, a, b, ..) given its column
    // operands where the step may be smallmoney, whose function then sees a whole number that
    // SQL Server would convert to it (TSQL_SCALED sees only the result).
    void passStepOperands(qsizetype start, int termTok, int op, int end);
    int emitNegation(int i, int e);
    // SQLite: ~x as TSQL_COMPLEMENT(x, formula, ..), which keeps a tinyint within 0 to 255.
    int emitComplement(int i, int e);
    // SQLite: what TSQL_ADD, TSQL_SUB and TSQL_INT take after their values so that whole-number
    // and smallmoney arithmetic overflows where SQL Server's does (int past 2^31, bigint past 64
    // bits, smallmoney past its range, at each step): ", 'the type formula of [b, e)', 'COL',
    // n, 'table', ..". Empty when [b, e) can be neither a whole number nor smallmoney whatever
    // its columns hold (a decimal, a float, money, a date-time), or when the type of an operand
    // cannot be told. A parameter is an int here (formula item p), as
    // PostgreSQL reads one next to an int: its T-SQL type is the caller's value's, not known
    // when translating; a value that is no whole number is not checked.
    QString wholeCheckArgs(int b, int e);
    // [b, e) holds only whole number literals, signs, + - * / % and parentheses, and every step
    // of it stays inside int: nothing to check when it runs.
    bool fitsIntConstant(int b, int e);
    qint64 constantValue(int &at, int e, int level, bool &ok);
    // wholeCheckArgs of a type formula and its columns (as typeFormula gives them).
    QString wholeCheck(const QString &formula, const QStringList &columns) const;
    // The formula's type may be smallmoney, whose whole-number operands SQL Server converts to
    // smallmoney before the step: it is, or a column may make it so.
    bool maySmallMoney(const QString &formula, const QStringList &columns) const;
    // [b, e) is an int literal inside smallmoney's range: it converts, and beside it a step is
    // smallmoney only where the other operand is smallmoney already, so nothing converts that
    // may fail.
    bool smallMoneyLiteral(int b, int e) const;
    // SQLite: x, the text of the operand [ob, oe) of '*', '/' or '%' in the step [b, e), as
    // TSQL_SMALLMONEYOPERAND(x, ..) where it is an int literal beyond smallmoney's range and
    // the step may be smallmoney (the step's own check sees only its result); else x.
    QString smallMoneyOperand(const QString &x, int ob, int oe, int b, int e);
    // PostgreSQL reckons smallint with smallint in smallint, SQL Server in int (30000 + 30000
    // is 60000): a column, or a smallint or tinyint the text makes, next to + - * / % is
    // written public.tsql_int(x), an inlined identity for every other type. The token after
    // the operand, or -1.
    int emitIntOperand(int i, int b, int e);
    // The kind of [b, e)'s type as far as it is known without the catalog (a column is Unknown).
    NumberType::Kind staticKind(int b, int e);

    int emitWord(int i, int b, int e, OrderBy &ob, QString &limit, QString &percentBody, int &topAt);

    static bool isFunctionKeyword(std::uint16_t k);

    // ------------------------------------------------------------ functions

    enum class DatePart { Year, Quarter, Month, DayOfYear, Day, Week, WeekDay, Hour, Minute, Second, Millisecond, IsoWeek };

    DatePart datePart(int b, int e);

    static const char *partName(DatePart d);
    QString datePartOf(DatePart p, int b, int e);

    bool isIntegerLiteral(int b, int e, qint64 *value = nullptr) const;

    TypeSpec typeSpec(int b, int e);

    struct StyleFormat {
        int style;
        int length;
        const char *pg;
        bool time;
    };
    static const StyleFormat *styleFormat(int style);

    // CAST/CONVERT of the translated expression x to a T-SQL type, with an input or output style.
    QString convertTo(const TypeSpec &ts, int b, int e, int style, int at);
    QString tryConvertTo(const TypeSpec &ts, int b, int e, int at);
    std::optional<TypeSpec> sourceSpec(int b, int e);
    // CONVERT(varchar, x) on SQLite, whose values do not tell money from a decimal or a float:
    // the text of x's T-SQL type, when the types of its operands are known.
    std::optional<QString> columnTextSqlite(const QString &x, int b, int e, int style);
    // The same on PostgreSQL for an expression whose values do not carry SQL Server's scale (a
    // quotient, a CASE over two scales, a result capped at 38 digits): the scale comes from the
    // formula once per statement, as an uncorrelated subquery (an InitPlan).
    std::optional<QString> columnTextPostgres(const QString &x, int b, int e);
    // A value computed in [b, e) as it reaches the client or a table, as SQL Server delivers
    // it: on SQLite, whose amounts are floats, TSQL_SCALED rounds a money or decimal result to
    // its type's scale (and checks smallmoney's range) when the statement runs; on PostgreSQL,
    // whose numeric quotients carry more decimals than SQL Server's, a quotient is rounded to
    // its scale. A value that needs nothing (a column, a literal, a text) is written as it is.
    // `plain` gets the value's text without the rounding.
    QString scaledValue(int b, int e, QString *plain = nullptr);
    // x, the text written for [b, e), rounded to the scale of SQL Server's type of [b, e) (as
    // scaledValue says), or x itself when its type needs nothing or cannot be told.
    QString roundedValue(QString x, int b, int e, QString *plain = nullptr);
    // One step of arithmetic whose exact result may carry more decimals than SQL Server's type
    // of it keeps (a quotient; on SQLite a product of two amounts, money times money): the text
    // from out_[start], written for [b, e), is rounded there, wherever the expression stands
    // (WHERE, ON, GROUP BY, inside SUM), so the next step reckons with the value SQL Server's
    // does (FIYAT / 3 * 3 is 1250.4999). False when it needed nothing.
    bool roundStep(qsizetype start, int b, int e);
    static std::uint64_t rangeKey(int b, int e) { return (std::uint64_t(std::uint32_t(b)) << 32) | std::uint32_t(e); }
    // [b, e) holds arithmetic (or on SQLite SUM/AVG): the only operations that make digits of
    // their own; a column, a literal, MIN/MAX or a CASE choosing among them keep the value's.
    // Not where a text literal is joined by '+'. On PostgreSQL a quotient only (see scaledValue).
    bool computes(int b, int e) const;
    // The column arguments of a type formula (see typeFormula) as the engine's functions take them.
    QString formulaColumns(const QStringList &columns) const;
    void appendFormulaColumns(QString &out, const QStringList &columns) const;
    // ", 'formula', 'COL', n, 'table', ..": a type formula and its columns as the SQLite
    // functions take them after their values.
    QString formulaArgs(const QString &formula, const QStringList &columns) const;
    // The type formula of [b, e) that TSQL_TYPEDTEXT reads (NumberTypes.h): columns (their
    // declared types are looked up when the statement runs), literals, CAST/CONVERT, declared
    // variables, arithmetic, aggregates, ISNULL/COALESCE/CASE and a few number functions.
    // `columns` gets the arguments naming each column: its name, the count of its tables and
    // the tables. False when an operand's type cannot be told (a subquery, a text, a parameter).
    bool typeFormula(int b, int e, QString &formula, QStringList &columns);
    QString columnArg(int b, int e) const;
    // The arguments naming the column whose name token is `name` among `tables`.
    QString columnArgOf(int name, const QStringList &tables) const;
    // Writes the formula item (cN) of the column `arg` names, added to `columns` once.
    static void appendColumnItem(const QString &arg, QString &formula, QStringList &columns);
    bool typeFormulaOf(int b, int e, QString &formula, QStringList &columns); // typeFormula unkept
    bool appendFormula(int b, int e, QString &formula, QStringList &columns);  // typeFormulaOf written onto formula

    // Columns of derived tables, common table expressions and (VALUES ..) AS t (c): such a
    // column has the type of its select item (of every UNION branch, merged as SQL Server
    // merges them; of the anchor of a recursive one), so it is typed like a table's column.
    struct DerivedTable {
        int name = -1;       // the alias token (or the common table expression's name)
        int body = -1;       // the group holding its query or VALUES rows
        int columnList = -1; // the group naming its columns, -1 none
        bool recursive = false;
    };
    // The query a FROM list belongs to (a SELECT up to its UNION, an UPDATE or a DELETE) and
    // what the list names.
    struct QueryBlock {
        int b = 0, e = 0;
        std::vector<int> derived; // indices into derived_
        std::vector<int> names;   // tokens naming its other tables (alias or last part)
        QStringList tables;       // those tables, as a type formula's column names them
    };
    void readDerivedTables();
    // The derived table and position of the column [b, e) names: true with `position` -1 for a
    // column a '*' of the derived table stands for (typed as an unqualified column). False
    // where the column belongs to a table.
    bool derivedColumn(int b, int e, int &table, int &position);
    bool findDerivedColumn(int b, int e, int &table, int &position); // derivedColumn unkept
    // The type formula of result column `position` of the query [b, e) (its UNION branches
    // merged; only the first where `anchorOnly`); with `scalar` every branch has one column.
    bool appendQueryFormula(int b, int e, int position, bool anchorOnly, bool scalar, QString &formula, QStringList &columns);
    // Where the column `name` stands among the columns of derived table `table`: -1 nowhere,
    // -2 not among its named items but a '*' may stand for it.
    int derivedPosition(int table, const QString &name);
    // The derived table (and position) of the query of `table` that a '*' there takes the
    // column `name` from.
    bool starColumn(int table, const QString &name, int &found, int &position);
    // True where the query of derived table `table` is several branches (UNION ..) typed alike.
    bool severalBranches(int table);
    // The type formula of the column (name token `nameTok`) that the '*' items of the branches
    // of derived table `table` stand for, the branches merged.
    bool appendStarFormula(int table, int nameTok, QString &formula, QStringList &columns);
    // The same in one branch [b, e) with its select items.
    bool appendBranchStarFormula(int b, const std::vector<std::pair<int, int>> &items, int nameTok, QString &formula, QStringList &columns);
    // The items of the select list of the SELECT at s, whole (with their names).
    void selectItems(int s, int e, std::vector<std::pair<int, int>> &items);
    // The branches of the query [b, e): SELECTs joined by UNION, EXCEPT or INTERSECT.
    void queryBranches(int b, int e, std::vector<std::pair<int, int>> &branches) const;
    // The first item of the select list of the SELECT at s (after DISTINCT, TOP n ..).
    int selectListBegin(int s, int e) const;
    bool derivedRead_ = false;
    std::vector<DerivedTable> derived_;
    std::vector<QueryBlock> blocks_;
    struct KnownFormula {
        bool ok;
        QString formula;
        QStringList columns;
    };
    // The memos of one translation take their entries from here, not one by one from the heap.
    std::array<std::byte, 4096> memoBuffer_;
    std::pmr::monotonic_buffer_resource memo_{memoBuffer_.data(), memoBuffer_.size()};
    std::pmr::unordered_map<std::uint64_t, KnownFormula> formulas_{&memo_}; // typeFormula of whole ranges, by (b, e)
    std::pmr::unordered_map<std::uint64_t, QString> columnArgs_{&memo_};    // a column's arguments in a type formula, by (b, e)
    std::pmr::unordered_map<std::uint64_t, std::pair<int, int>> derivedColumns_{&memo_}; // derivedColumn by (b, e); table -1: none
    static bool specFormula(const TypeSpec &ts, QString &formula);
    // [b, e) is one column: a name chain.
    bool isColumnRange(int b, int e) const;
    // On PostgreSQL, the column whose type [b, e) takes, as the engine's money operators type
    // it: the column itself, SUM, MIN, MAX or AVG of it, the column with whole numbers through
    // + - * /, in ISNULL/COALESCE with whole numbers or NULL, or among the results of a CASE
    // whose other results are whole numbers or NULL.
    struct TypedColumn {
        int b = -1, e = -1;      // the column
        bool aggregated = false; // inside SUM/MIN/MAX/AVG
        bool merged = false;     // through ISNULL/COALESCE/IIF/CASE, where PostgreSQL drops a domain
        bool literal = false;    // beside a whole number or NULL there
        bool summed = false;     // inside SUM or AVG, whose type is not the column's
    };
    bool typedLikeColumn(int b, int e, TypedColumn &tc, bool aggregated = false);
    // PostgreSQL: x, the ISNULL, COALESCE, IIF or CASE [b, e), as public.tsql_keeptype(x, sample)
    // where T-SQL gives it one column's type beside whole numbers or NULL: the sample (the
    // column, or its MIN) tells PostgreSQL that type, which its COALESCE and CASE drop when it
    // is a domain (smallmoney keeps its range checks so). x itself elsewhere.
    QString keptType(const QString &x, int b, int e);
    QString keptTypeSample(int b, int e); // the sample, empty where none is needed
    // What a number cast on SQLite, where date-times are texts, is told of its source after its
    // own arguments: ", 1" for a date-time, ", 2" for a text, the type formula and its columns
    // (as TSQL_TYPEDTEXT takes them) where typeFormula tells the type, nothing otherwise.
    QString castSourceSqlite(int b, int e, Type from);
    // The date or time type [b, e) is known to have (kDATETIME, kSMALLDATETIME, kDATETIME2,
    // kDATE, kTIME), or kNone.
    std::uint16_t dateTypeOf(int b, int e);
    // SQL Server makes a number of a datetime or a smalldatetime (an int its day count, a float,
    // decimal or money its days with the time as the fraction), never of a date, a time or a
    // datetime2: those are refused where the source's type is known.
    void refuseDateToNumber(const TypeSpec &ts, int b, int e, Type from, int at);
    // [b, e) is a number for sure: arithmetic whose '+' and '-' join numbers only, where a
    // column plus or minus a number may be a date-time moved by days (GIRIS - 1).
    bool surelyNumber(int b, int e);
    // 0 int, 1 bigint, 2 smallint, 3 tinyint; their ranges.
    static int integerKind(const TypeSpec &ts);
    static constexpr qint64 kIntegerLow[] = {-2147483648LL, INT64_MIN, -32768, 0};
    static constexpr qint64 kIntegerHigh[] = {2147483647, INT64_MAX, 32767, 255};
    // "precision, scale, kind" of a decimal or money cast, as TSQL_TODECIMAL takes them (kind 1
    // decimal, 3 money), or as tsql_try_decimal takes them (money true or false).
    static QString decimalArgs(const TypeSpec &ts, bool postgres = false);
    // CONVERT to text on PostgreSQL of [b, e) (written x), where ISNULL/COALESCE/CASE made money
    // plain numeric again: the text of `text` applied to x as money when the column is money.
    QString moneyAware(const QString &x, const TypedColumn &tc, const std::function<QString(const QString &)> &text);
    // The tables of the text's FROM and JOIN lists and UPDATE targets ("table" or "database.table"): those with
    // the alias or name `qualifier`, or all of them when it is empty.
    QStringList fromTables(const QString &qualifier) const;
    QStringList tablesOfFromLists(const QString &qualifier) const;
    // The table the name chain [b, e) names, as the type formulas name it: "table" or
    // "database.table" (dbo dropped); empty when it names none.
    QString chainTable(int b, int e) const;
    QString moment(int b, int e);
    std::optional<QString> numberOrTimeMoment(int b, int e);
    QString replicatePg(const QString &text, int b, int e);
    static QString formatPattern(const QString &pattern, const CultureFacts &culture);
    QString formatDatePg(const QString &pattern, const CultureFacts &culture, const QString &value, const QString &language);
    struct NumberFormat {
        bool grouping = false;
        int minWhole = 1, minDecimals = 0, maxDecimals = 0;
        bool percent = false, currency = false, wholeOnly = false;
    };
    bool numberFormat(const QString &pattern, Type valueType, NumberFormat &nf, int at) const;

    // CAST(x AS citext), unless x already is exactly that.
    static QString castCitext(const QString &expr);

    // Returns the token after the call, or -1 when the keyword is not handled here as a function.
    int emitFunction(int i, int e);
    int emitTempTableExists(int i, int e);

    // ------------------------------------------------------------ statements

    enum class StmtKind { Select, With, Insert, Update, Delete, CreateView, AlterTable, Other };

    // The token where the statement that starts at `start` ends.
    int findEnd(int start, int e, StmtKind kind) const;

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
    void parseStatements(int &i, int e, SqlScript &out, bool block);

    // Finishes one statement's text: checks that every '?' of the source range [b, e) appears
    // once and in order, then puts the '?' back.
    QString finish(QString sql, int b, int e);

    SqlStep statement(const QString &sql, bool rows);
    // `select`: the SELECT keyword, whose items an INSERT may store into its columns.
    void markSelectAliases(int b, int e, std::vector<std::pair<int, int>> *computedItems = nullptr, int select = -1);
    // SQLite: the computed operands of comparisons (=, <, BETWEEN, IN ..) and GROUP BY items,
    // written as scaledValue like the select items.
    void markComparedValues();
    // INSERT [INTO] t [(columns)] VALUES (..), .. | SELECT ..: each value (or select item of each
    // top-level SELECT) is marked to be stored into its column (see storedValue).
    void markInsertTargets(int b, int e);
    // The column a value is stored into (`column`, or where the INSERT names none its position
    // in the first of `tables`; else the first of them that has it): the arguments of SQLite's
    // TSQL_STORE naming it.
    QString storeTarget(const QString &column, int position, const QStringList &tables) const;
    // PostgreSQL: a NULL of the type of the column a value is stored into, `(SELECT column FROM
    // table WHERE false)` (the column's text as written, or where the INSERT names none the one
    // at `position`), by which tsql_storeas picks its overload.
    static QString storeSample(const QString &table, const QString &column, int position);
    // The column a value is stored into; its text is written only for a value that needs it.
    struct StoreTarget {
        QString column;
        int position = -1;
        QStringList tables;
        QString sample; // PostgreSQL: storeSample
        // PostgreSQL: an item of a recursive common table expression's anchor (see
        // markRecursiveWith), `column` the name it keeps (empty: its own).
        bool anchor = false;
    };
    struct StoreSelect;
    // The target of the value at `position` of an INSERT's values or select items.
    StoreTarget storeTargetOf(const StoreSelect &store, int position) const;
    // A value stored as it stands: a text but a blank one, NULL, DEFAULT, the literal 0 or 1, a
    // parameter but a bigint, a float or a blank one.
    bool storedAsIs(int b, int e) const;
    // A text literal of blanks only (or empty).
    bool isBlankText(int i) const;
    // x, the value written for [b, e), as the column `target` holds it once stored, converted as
    // SQL Server converts it to the column's type: on SQLite TSQL_STORE converts it to the
    // column's declared type when the statement runs; on PostgreSQL tsql_storeas, whose overload
    // PostgreSQL picks by the value's type and the column's (see storeSample), cuts a decimal or
    // a float toward zero for a whole number column, makes 1 of a number for a bit and 0 of a
    // blank text for a number. A value stored as it stands (storedAsIs) is left so, on
    // PostgreSQL also a text or a date-time by the text alone.
    QString storedValue(const QString &x, int b, int e, const StoreTarget &target);
    int emitOrderPosition(OrderBy &ob, int i, int e);
    void closeAlias(int at);
    int emitOffset(int i, int e);
    bool isRecursiveWith(int i, int e) const;
    // PostgreSQL, which types a recursive common table expression by its anchor and refuses a
    // recursive part of another type (a money value that ISNULL or CASE made numeric, a decimal
    // of another scale), where SQL Server's types agree: marks the select items of each
    // recursive one of the WITH list at i (recursiveSelects_).
    void markRecursiveWith(int i, int e);
    int emitApply(int i, int e);
    bool emitCompound(int b, int e);
    int emitValuesTable(int g, int e);
    static bool isNumberText(QStringView lit);
    bool isComparedWithColumn(int i, int b, int e) const;
    bool isWideWholeOperand(int i, int b, int e) const;
    bool isDecimalTyped(int b, int e);
    void emitLikeRegex(int i, int e, QStringView lit);
    // The binds of the text finish() gave last (empty: only the caller's parameters).
    QStringList takeBinds();
    // DECLARE @a type [= value], ..; SET @a = value; SELECT @a = x, .. FROM ..
    void declareStatement(int &i, int e, SqlScript &out);
    // DECLARE @t TABLE (..): a temporary table that lives for the text (see TableVariable).
    void declareTable(int nameAt, int tableAt, int end);
    // The table variable that token i names, or null.
    const TableVariable *tableVariable(int i) const;
    // Token i stands where a statement names a table: after FROM, JOIN, INTO, INSERT, UPDATE,
    // DELETE, DELETE TOP (n), or after a comma of a FROM list.
    bool tablePosition(int i) const;
    // INSERT [INTO] t ..: INTO written where T-SQL leaves it out, and the columns of a table
    // variable with an IDENTITY column named, since its values skip that column.
    QString insertStatement(int b, int e);
    void setStatement(int &i, int e, SqlScript &out);
    SqlStep assignStatement(int b, int e);
    // The engine's type for a T-SQL type, as CAST writes it.
    QString castType(const TypeSpec &ts) const;

    // Translates [b, e) as it stands, into a finished statement text.
    QString plain(int b, int e);
    // out_ emptied for the text of the statement [b, e).
    void startText(int b, int e);

    void parseOne(int &i, int e, SqlScript &out);

    SqlStep selectStatement(int b, int e);
    // TOP (?) read ahead of the statement, so its '?' binds first as written: the WITH that
    // reads each of `counts`; a limit is then (SELECT n FROM tov_top), tov_top2 and so on.
    QString topCountWith(const QStringList &counts) const;
    static QString topCountName(int k); // the k-th count's WITH name

    // FROM list of UPDATE / DELETE.
    struct FromItem {
        int srcB = 0, srcE = 0; // table name chain or derived table
        int alias = -1;         // alias token
        enum Join { First, Comma, Inner, Other } join = First;
        int onB = -1, onE = -1;
    };

    std::vector<FromItem> fromItems(int b, int e);

    // [b, e) without the parentheses around all of it.
    void stripGroups(int &b, int &e) const
    {
        while (e - b >= 2 && tk(b).kind == K::LParen && match_[size_t(b)] == e - 1) {
            ++b;
            --e;
        }
    }

    // The last part of a name chain, as a bare name.
    QString lastPart(int b, int e) const;

    int matchTarget(const std::vector<FromItem> &items, const QString &target) const;

    QString itemText(const FromItem &it);

    // The table an UPDATE or DELETE names at i, as a token range; i goes past it and past its
    // table hints.
    std::pair<int, int> dmlTarget(int &i, int e, const QString &what);

    // UPDATE t SET .. [FROM ..] [WHERE ..]
    QString updateStatement(int b, int e);

    // `tables`: those the SET columns may belong to (SQLite stores each value as the column holds it).
    // `table`: PostgreSQL, the text of the table the columns belong to.
    QString assignmentList(int b, int e, const QStringList &tables, const QString &table);

    // DELETE [FROM] t [FROM t] [WHERE ..]
    QString deleteStatement(int b, int e);

    // IF/WHILE cond: the condition as a SELECT giving 1 or 0 into step; i goes to its statement.
    void conditionStep(int &i, int e, SqlStep &step, const char *what);
    void ifStatement(int &i, int e, SqlScript &out);
    void whileStatement(int &i, int e, SqlScript &out);
    // A GO line at token `at`: the batch's variables end there.
    void endBatch(int at, SqlScript &out, bool block);

    // ------------------------------------------------------------ DDL

    // Column type of a program table, as the dialects create them.
    QString ddlType(const TypeSpec &ts, QStringList &domains, int at);

    TypeSpec ddlTypeSpec(int b, int e);

    void addDomainSteps(const QStringList &domains, SqlScript &out);

    void alterStatement(int &i, int e, SqlScript &out);

    QString addColumnSql(const QString &table, int b, int e, QStringList &domains);

    void createStatement(int &i, int e, SqlScript &out);
    // What a column definition of CREATE TABLE #t or DECLARE @t TABLE says beyond its type, for
    // the table's list to write (a key, or IDENTITY, depends on the other columns).
    struct ColumnKeys {
        QString name;            // the engine's column name
        QString raw;             // the column's name as T-SQL names it
        bool primary = false;    // PRIMARY KEY
        bool unique = false;     // UNIQUE
        bool notNull = false;    // NOT NULL written
        bool identity = false;   // IDENTITY [(seed, increment)]
        qint64 seed = 1, increment = 1;
    };
    // `keys` null: an added column, which takes no key, CHECK or IDENTITY.
    QString columnDefinition(int b, int e, QStringList &domains, ColumnKeys *keys = nullptr);
    // The column list of a temporary table (g its group) with its keys and CHECKs: inline and
    // table-level PRIMARY KEY and UNIQUE, IDENTITY where `identity` allows it (a table variable).
    QString tableElements(int g, QStringList &domains, const QString &what, bool identity, QStringList *columns = nullptr,
                          ColumnKeys *identityColumn = nullptr);
    void createTempTable(int &i, int e, SqlScript &out);

    void dropStatement(int b, int e, SqlScript &out);

    QStringView s_;
    bool pg_;
    Engine engine_;
    std::vector<Tok> t_;
    std::vector<int> match_;
    std::vector<bool> skip_ = {};
    std::vector<int> trimLiterals_;                 // literals written without trailing blanks
    QString out_;
    bool forceSpace_ = false;
    bool hasPlaceholders_ = false;
    std::unordered_map<int, QString> aliasAt_;      // SELECT name = expr: " AS name" goes before this token
    struct ScaledItem {
        int end = 0;          // 0: no item starts here
        bool unnamed = false; // SQLite names the result after the expression's text: kept
        int store = -1;       // the column it is stored into (storeTargets_), -1 none
    };
    std::vector<ScaledItem> scaledAt_;              // select-list items written as scaledValue, by first token
    int writingItem_ = -1;                          // the item whose own text is being written
    int intoSelect_ = -1;                           // SQLite: the SELECT of SELECT .. INTO
    std::vector<std::pair<int, int>> intoItems_;    // its items ({-1, -1}: a '*')
    std::vector<StoreTarget> storeTargets_;         // columns values are stored into
    struct StoreSelect {
        QStringList columns; // the INSERT's column list; empty: the table's columns in order
        QStringList tables;
        QString table;       // PostgreSQL: the table's and the columns' texts as written
        QStringList names;
    };
    std::unordered_map<int, StoreSelect> storeSelects_; // the SELECTs of INSERT .. SELECT, by keyword
    // PostgreSQL: the SELECTs of recursive common table expressions, by keyword (see
    // markRecursiveWith): their anchor's, whose items keep their type but no length or scale,
    // and their recursive part's, whose items are stored as the anchor's (`ref`, the name the
    // part reads the expression by) into the columns of `cte`.
    struct RecursiveCte {
        QStringList columns; // the column list, or the anchor's item names
        bool listed = false;
    };
    struct RecursiveSelect {
        int cte = -1;
        QString ref; // empty: the anchor
    };
    std::vector<RecursiveCte> recursiveCtes_;
    std::unordered_map<int, RecursiveSelect> recursiveSelects_;
    std::unordered_map<std::uint64_t, QString> roundedSteps_; // steps rounded where written, by rangeKey: their text unrounded
    // SQLite: chains (by rangeKey) whose last step converts a whole number to smallmoney, so
    // that TSQL_ADD/TSQL_SUB keep their check under TSQL_SCALED, which sees only the result.
    std::vector<std::uint64_t> convertingChains_;
    int unroundedQuotients_ = 0;                    // PostgreSQL: quotients written without their rounding
    bool formulaColumnsWanted_ = true;              // false: typeFormula writes any column as c0, unnamed
    bool paramsWhole_ = false;                      // true: typeFormula writes a parameter as p (see wholeCheckArgs)
    bool textHasParams_ = false;                    // the text holds a '?' or a :NAME
    QStringList binds_;                             // what the '?' of the last finished text bind
    std::unordered_map<QString, TypeSpec> vars_;    // the text's declared variables ("@name")
    std::unordered_map<QString, TableVariable> tableVars_; // the batch's table variables ("@name")
    std::unordered_map<QString, int> tableVarBatches_;    // how often the text declared each name (once a batch)
    SqlScript *script_ = nullptr;                   // the text's own steps, where table variables are made
    int topSelect_ = -1;                            // the statement's own SELECT, whose TOP (?) may go ahead
    QStringList topCounts_;                         // the counts of its TOPs (its own and its subqueries') that went ahead
    int depth_ = 0;
    int parseDepth_ = 0;
    int loopDepth_ = 0;                             // WHILE bodies being read (BREAK/CONTINUE belong to one)
    int typeDepth_ = 0;
    mutable std::pmr::unordered_map<QString, QStringList> fromTablesMemo_{&memo_}; // fromTables by folded qualifier
    // columnArg by the column's name and qualifier as the text spells them (few per text).
    struct ColumnArg {
        QStringView qualifier, name;
        QString arg;
    };
    mutable std::vector<ColumnArg> columnArgsByName_;
    // The tables of the text's FROM and JOIN lists and UPDATE targets in the order they stand,
    // read once for tablesOfFromLists.
    struct FromName {
        QString table, alias, last; // last: the name chain's last part
    };
    mutable std::vector<FromName> fromNames_;
    mutable bool fromNamesRead_ = false;
    // The FROM lists name another table (a table variable was declared or went with its batch).
    void forgetFromTables()
    {
        fromTablesMemo_.clear();
        columnArgsByName_.clear();
        fromNames_.clear();
        fromNamesRead_ = false;
    }

    // The per-token tables of the thread's last translation, taken over for their room.
    struct Scratch;
    static Scratch &scratch();

public:
    void prepareSkip()
    {
        skip_.assign(t_.size() + 1, false);
        scaledAt_.assign(t_.size() + 1, ScaledItem{});
    }
    // `types`: see TSqlTranslator::translate.
    SqlScript runAll(const ParameterTypes &types = {});

private:
    std::vector<int> wideTokens_;  // the '?' tokens whose values are bigints, ascending
    std::vector<int> floatTokens_; // the '?' tokens whose values are floats, ascending
    std::vector<int> blankTokens_; // the '?' tokens whose values are texts of blanks, ascending
    bool isWideParameter(int i) const;
    bool isFloatParameter(int i) const;
    bool isBlankParameter(int i) const;
};

} // namespace tov::db::tsql
