#pragma once
// Rewrites the program's T-SQL statement texts into the dialect of SQLite or PostgreSQL.
// Tokenizer-based: strings, bracketed names, comments and parameters (:NAME and ?) are kept
// intact, and a construct that cannot be carried raises DbError(Untranslatable) naming it
// instead of producing a silently different statement. Results are cached per text and engine.
#include "platform/db/Engine.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace tov::db {

// A translated text is a small script: plain statements run in order, and T-SQL's
// IF [NOT] EXISTS (..) / IF (scalar) = .. branches become a condition the connection evaluates
// first (a SELECT giving one row with 1 or 0), then the chosen branch. The text's variables
// (DECLARE @x, SET @x = .., SELECT @x = ..) are kept by the connection while the script runs:
// an Assign step reads their values, and a statement that uses them binds them.
// What a result column's type is where the engine cannot say (SQLite gives no declared type for
// a computed column): the declared type of a column the expression takes its type from
// (`GIRIS + 1`, `MAX(GIRIS)`, `DATEADD(DAY, 1, GIRIS)`, looked up in `tables`), or the declared
// type the expression itself gives (`declared`: DATETIME, DATE or TIME for GETDATE, DATEADD,
// CAST/CONVERT to a date type; for DATEADD of a column, the type when the column is not found).
// Keyed by the column's name in the result.
struct ResultColumnType {
    QString name; // upper-case
    QString declared;
    QString column;
    QStringList tables; // "table" or "database.table"
    // A computed item's T-SQL type formula and its columns as the engine's type function takes
    // them (SQLite TSQL_DECLTYPE, PostgreSQL public.tsql_numtype: 'formula', 'COL', n, 'table',
    // ..); empty where the translator cannot tell. Tells a money result from a decimal one.
    QString typeArgs;
};

// WHILE cond stmt is a While step: its condition is evaluated as an If's, and its body
// (thenSteps) runs while it gives 1; Break and Continue leave the innermost loop or start its
// next round. EndBatch stands for a GO line after which the text's variables are gone.
struct SqlStep {
    enum class Kind { Statement, If, Assign, While, Break, Continue, EndBatch };
    Kind kind = Kind::Statement;
    QString sql;                  // Statement: engine text. If, While: the condition SELECT. Assign: a SELECT.
    QVector<SqlStep> thenSteps;   // If; While: the body
    QVector<SqlStep> elseSteps;   // If only
    bool returnsRows = false;     // Statement: a SELECT (or anything giving a result set)
    // What each '?' of sql binds, in order: an empty name is the caller's next parameter, "#k"
    // the caller's k-th parameter of this step (counted from its first; a step whose text
    // moved a '?' names them all so), any other the variable of that name. Empty when the
    // text uses no variables and keeps the caller's order.
    QStringList binds;
    // Assign: the variables set from the columns of the SELECT's last row (none: unchanged).
    QStringList assigns;
    // Statement on SQLite, SELECT .. INTO: sql is the SELECT alone and the connection makes
    // this table (quoted) with the declared types of its result columns, then fills it from sql.
    // CREATE TABLE .. AS would keep only a bare type and lose decimals' scale and money.
    QString intoTable;
    bool intoTemp = false;
    // SELECT .. INTO on SQLite: for each result column, the type formula and its columns as
    // TSQL_DECLTYPE takes them ('formula', 'COL', n, 'table', ..; empty where the translator
    // cannot tell), so a computed column is declared with its T-SQL type.
    QStringList intoTypes;
    // Statement that makes a table variable of the text (DECLARE @t TABLE): the statement that
    // drops it again. A table variable lives for its text only; the connection drops it when the
    // text is done, or, while the text's last result is still read, before its next text.
    QString tableVariableDrop;
    // Statement returning rows: the types of its computed columns, by name (select lists of
    // subqueries included, so a SELECT * over a derived table finds them): on SQLite the date
    // columns, on both engines the type formula that tells money.
    QVector<ResultColumnType> resultTypes;
    // SQL Server, where each step is a batch of the text: the batch a "GO n" line ends runs n
    // times.
    int repeat = 1;
};
using SqlScript = QVector<SqlStep>;

// The caller's parameters that SQL Server types by their values otherwise than as the int a
// translation takes a '?' for, by their place among the text's '?' (from 0, ascending): whole
// numbers beyond int are bigints, numbers with a fraction floats (a float stored into a whole
// number column is cut toward zero, where PostgreSQL would read the '?' as the column's type),
// and texts of blanks only are texts (0 stored into a number column, where PostgreSQL would
// refuse them as the column's type).
struct ParameterTypes {
    QList<int> bigints;
    QList<int> floats;
    QList<int> blanks;
    bool operator==(const ParameterTypes &) const = default;
};

class TSqlTranslator {
public:
    // Translates a whole text (one or more statements separated by ';' or by a new statement
    // keyword, as T-SQL allows). SqlServer returns the text unchanged, one step for each batch
    // its GO lines end.
    // Thread-safe; the cache is process-wide. Throws DbError(Untranslatable).
    // The script is shared with the cache: it stays valid as long as the caller holds it,
    // even when the cache forgets everything because it grew large.
    // `types`: the caller's parameters that SQL Server takes as bigints or floats by their
    // values; the translation types them so (the others stay ints). A translation is kept for
    // each.
    static std::shared_ptr<const SqlScript> translate(const QString &tsql, Engine target, const ParameterTypes &types = {});

    // The same without consulting or filling the cache (benchmarks, tests).
    static SqlScript translateUncached(const QString &tsql, Engine target, const ParameterTypes &types = {});

    // The parameters of `params` that SQL Server types as bigints (whole numbers outside int's
    // range), floats (numbers with a fraction) and texts (of blanks only).
    static ParameterTypes parameterTypes(const QVariantList &params);

    // Convenience for texts that must translate to exactly one plain statement (view bodies,
    // catalog work): throws DbError(Untranslatable) otherwise.
    static QString translateStatement(const QString &tsql, Engine target);

    static void clearCache();

    // The other databases a statement may name (`SETUP..TABLE`, `SETUP.dbo.TABLE`): attached
    // databases on SQLite, schemas on PostgreSQL. The application names them before it runs
    // statements; a statement naming any other database is refused.
    static void setDatabaseNames(const QStringList &names);
    static bool isDatabaseName(const QString &name);
};

} // namespace tov::db
