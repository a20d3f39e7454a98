#pragma once
// A database connection over a named QSqlDatabase, built from an ADO-style connection string.
// Every statement text is T-SQL and passes through the engine's dialect; failures are DbError
// with a kind from the engine's native code.
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Engine.h"
#include "platform/db/Schema.h"
#include "platform/db/TSqlTranslator.h"
#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace tov::db {

class Connection;
class PostgresCancel;
class PostgresResultTypes;
class SqliteResultTypes;
struct SqlStep;

enum class TransactionStep { Begin, Commit, Rollback };

// Statement parameters in a dataset's row encoding: per parameter, where its encoded value starts.
struct EncodedParams {
    const unsigned char *const *values = nullptr;
    qsizetype count = 0;
};

// Sees every statement and transaction step of a connection (statement logs, slow-query log,
// transaction log, tests).
class ConnectionObserver {
public:
    virtual ~ConnectionObserver() = default;
    virtual void beforeStatement(Connection &, const QString &tsql) {}
    // error is null on success; rowsAffected is -1 for a SELECT.
    virtual void afterStatement(Connection &, const QString &tsql, qint64 elapsedMicros, int rowsAffected,
                                const DbError *error) {}
    virtual void beforeTransaction(Connection &, TransactionStep) {}
    virtual void afterTransaction(Connection &, TransactionStep, const DbError *error) {}
};

// Stands between a connection and its engine to play faults the engine would give: a statement
// that fails, a result that breaks off, another row count. The connection's own code paths run
// as they do against a real engine (the tests' failing stand-in; see tests/support).
class ConnectionFaults {
public:
    // An error as the engine would report it: its native code is read by the mapping of `engine`
    // (the connection's own engine when not set), so one stand-in plays any server's codes.
    struct Error {
        QString nativeCode;
        QString text;
        bool connectionLost = false;
        std::optional<Engine> engine;
    };
    virtual ~ConnectionFaults() = default;
    // Before a statement goes to the engine: an error fails it unrun. A text set in *runInstead
    // runs in its place (a stand-in that answers statements of an engine not at hand).
    virtual std::optional<Error> beforeStatement(Connection &, const QString &sql, QString *runInstead) { return {}; }
    // The count of rows a statement without a result affected, as the engine reported it.
    virtual int rowsAffected(Connection &, const QString &sql, int reported) { return reported; }
    // Before row `row` (0-based) of the open result of `sql` is read.
    virtual std::optional<Error> beforeFetch(Connection &, const QString &sql, int row) { return {}; }
    virtual std::optional<Error> beforeTransaction(Connection &, TransactionStep) { return {}; }
};

// An open result. Forward-only, streamed from the engine. A result the engine breaks off (a
// dropped connection, a killed server process) raises from next(); it never just ends.
class Query {
public:
    Query() = default;
    Query(Query &&) noexcept;
    Query &operator=(Query &&) noexcept;
    ~Query();

    bool next();
    bool isActive() const;
    int columnCount() const { return int(columns_.size()); }
    const QVector<ColumnInfo> &columns() const { return columns_; }
    int indexOf(const QString &name) const; // case-insensitive, -1 when absent
    QVariant value(int column) const;
    QVariant value(const QString &name) const; // throws DbError(MissingObject) for an unknown name
    bool isNull(int column) const;
    // The Qt query behind the result, for readers that fetch its rows in bulk (the dataset
    // steps the embedded database's statement itself). Null for an empty Query.
    QSqlQuery *qtQuery() const { return q_.get(); }
    // For readers that step the engine's statement themselves: called before each step, it
    // plays the connection's injected faults.
    void beforeStep();

private:
    friend class Connection;
    std::unique_ptr<QSqlQuery> q_;
    Connection *connection_ = nullptr;
    QString sql_;
    int fetched_ = 0;
    QVector<ColumnInfo> columns_;
    QVector<unsigned char> convert_; // per column: how a raw value becomes the program's type
    Engine engine_ = Engine::SQLite;
    std::shared_ptr<const void> tables_; // held while the result may read its text's table variables
};

class Connection {
public:
    Connection();
    virtual ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens from an ADO-style string. Throws DbError (BadConnectionString, LostConnection, ...).
    void open(const QString &connectionString);
    void close();
    bool isOpen() const;

    // Lazy connecting, as the program's connections do: every statement on a closed connection
    // first calls the before-connect handler (which may set the connection string), then opens
    // the connection string last given. Without either, a closed connection is an error.
    void setConnectionStringText(const QString &text) { pending_ = text; }
    const QString &connectionStringText() const { return pending_; }
    void setBeforeConnect(std::function<void(Connection &)> handler) { beforeConnect_ = std::move(handler); }
    // Runs after a lazy connect succeeded (schema checks of a new database and the like).
    void setAfterConnect(std::function<void(Connection &)> handler) { afterConnect_ = std::move(handler); }
    void ensureOpen();

    Engine engine() const { return engine_; }
    const ConnectionString &connectionString() const { return connectionString_; }
    Dialect &dialect();

    // Seconds a statement may run (0: no limit): PostgreSQL's statement_timeout, an interrupt of the
    // running statement on SQLite (the busy timeout stays as opened), the lock timeout on SQL Server.
    void setCommandTimeout(int seconds);
    int commandTimeout() const { return commandTimeout_; }

    // On: the engine refuses every change the session's statements would make (SQLite's
    // query_only, PostgreSQL's read-only transactions). SQL Server has no such session switch;
    // callers that need one there check that the text is one reading query. Throws DbError.
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }

    // Runs a statement without a result set; returns the rows affected.
    // Parameters are positional '?' placeholders.
    int exec(const QString &tsql, const QVariantList &params = {});
    // Runs a statement that returns rows.
    Query query(const QString &tsql, const QVariantList &params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &tsql, const QVariantList &params = {});
    // Runs an engine-native text without translation (DDL of the dialects, catalog queries).
    int execNative(const QString &sql, const QVariantList &params = {});
    // The same with the values in a dataset's row encoding (platform/db/RowCodec.h): the embedded
    // database binds them straight from there, without making Qt values of them first.
    int execNative(const QString &sql, const EncodedParams &params);
    Query queryNative(const QString &sql, const QVariantList &params = {});

    // Transactions. SQLite begins IMMEDIATE so two stations never deadlock on upgrade.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // The key the server generated for the last insert.
    QVariant lastInsertId();

    // The failing stand-in of the tests; null: none. Not owned.
    void setFaults(ConnectionFaults *faults) { faults_ = faults; }
    ConnectionFaults *faults() const { return faults_; }

    void addObserver(ConnectionObserver *observer);
    void removeObserver(ConnectionObserver *observer);

    QSqlDatabase &qtDatabase() { return db_; }
    // The statements run to learn the types of results' columns: on PostgreSQL the catalog
    // queries for money columns, on SQLite those for computed columns (0 elsewhere).
    int resultTypeLookups() const;
    // Forgets the types of result columns the connection keeps, so the next results ask again
    // (a schema another program changed; the connection's own statements need no call).
    void forgetResultTypes();
    QString connectionName() const { return name_; }

    // The connection's database (catalog) name, or the file of SQLite.
    QString databaseName() const;
    // The files an open embedded database writes: SQLite's main file and each attached one. Two
    // connections sharing one of them cannot hold write transactions at the same time. Empty
    // for a server (and a closed connection).
    QStringList databaseFiles();

    // Turns a Qt error into a DbError with its kind, for the dialects.
    DbError makeError(const QSqlError &error, const QString &sql) const;
    // False when the server no longer answers a trivial statement (the session has ended).
    bool answers();
    QString conversionText(const QString &nativeCode, const QString &text) const;
    static DbError classifiedError(Engine engine, const QString &nativeCode, const QString &text, QString message,
                                   bool connectionError, const QString &sql);
    // The kind of an engine's native error code (SQLite: the extended result code).
    static ErrorKind errorKindFor(Engine engine, const QString &nativeCode, const QString &text, bool connectionError);

    // Statements that set up a new session of the engine (run at open).
    static QStringList sessionSetup(Engine engine, int commandTimeoutSeconds);
    // Whether a statement runs with the ODBC query timeout of SQL Server (the driver cancels it
    // past the command timeout; LOCK_TIMEOUT alone stops only lock waits). The attribute needs a
    // prepared statement: statements with values are prepared anyway, a text without values only
    // when it is one SELECT that makes no table (a prepared batch would lose its temporary tables).
    static bool usesOdbcQueryTimeout(Engine engine, int commandTimeoutSeconds, const QString &sql, bool hasValues);
    static bool englishSession(const ConnectionString &cs);
    // The text that runs for a statement whose affected rows are wanted. SQL Server under NOCOUNT
    // reports no counts, and a trigger's own statements would report theirs: the count is read
    // from @@ROWCOUNT, which holds the triggering statement's count when the trigger returns.
    static QString countedStatement(Engine engine, const QString &sql);

private:
    friend class Query;
    DbError injectedError(const ConnectionFaults::Error &error, const QString &sql) const;
    // Plays the stand-in's fault for a statement about to run: throws the injected error (after
    // telling the observers), or gives the text to run.
    QString faultBefore(const QString &sql, const QString &tsqlForObservers, QElapsedTimer &timer);
    int faultRows(const QString &sql, int affected) { return faults_ ? faults_->rowsAffected(*this, sql, affected) : affected; }

    struct Outcome {
        std::unique_ptr<QSqlQuery> rows; // the last result set of the text
        int affected = 0;                // rows affected by its last statement
        QVector<ResultColumnType> resultTypes; // of the statement that gave rows (SQLite)
        std::shared_ptr<const void> tables;    // the text's table variables stay while it is held
    };
    Outcome runTranslated(const QString &tsql, const QVariantList &params, bool counted = false);
    // PostgreSQL: drops the result types the connection keeps when the statement may change
    // them (a CREATE, ALTER or DROP, a rollback).
    void noteResultTypeChanges(const QString &sql);
    void createIntoTable(const SqlStep &step, const QString &tsql);
    // Table variables of earlier texts (DECLARE @t TABLE), dropped before the next text runs
    // once no result of their text is held any more; one whose drop fails stays for the next.
    void dropTableVariables(const QString &tsql);
    void dropTableVariable(const QString &sql, const QString &tsql);
    // The table variables a text made, when it is done: dropped at once unless its result is
    // still to be read (then `out` holds them), or a failure left PostgreSQL's transaction
    // unable to run anything (its rollback takes them).
    void endTableVariables(const QStringList &drops, const QString &tsql, Outcome *out, bool failed);
    QVariant sqliteScalar(::sqlite3 *handle, const QString &sql, const QString &tsql);
    class Binds;
    int sqliteExec(::sqlite3 *handle, const QString &sql, const QString &tsql, const Binds &params);
    void finalizeStatements();
    std::unique_ptr<QSqlQuery> run(const QString &sql, const QString &tsqlForObservers, const QVariantList &params,
                                   bool forwardOnly, int *rowsAffected, bool counted = false);
    void transactionStep(TransactionStep step);

    QString name_;
    QSqlDatabase db_;
    ConnectionString connectionString_;
    Engine engine_ = Engine::SQLite;
    std::unique_ptr<Dialect> dialect_;
    std::unique_ptr<PostgresResultTypes> pgTypes_; // PostgreSQL: the money columns of results
    std::unique_ptr<SqliteResultTypes> liteTypes_; // SQLite: the types of computed result columns
    QVector<ConnectionObserver *> observers_;
    ConnectionFaults *faults_ = nullptr;
    bool inTransaction_ = false;
    int commandTimeout_ = 0;
    bool readOnly_ = false;
    // SQLite: when the running statement must stop (ms since the epoch; 0: no limit).
    qint64 sqliteDeadline_ = 0;
    // A WHILE loop of a text runs within the command timeout as a whole, or within
    // kLoopSecondsWithoutTimeout where the connection has none: a loop that never ends must not
    // hold the station for good. Counted from the outermost loop's start (ms since the epoch;
    // 0: no loop runs); a statement running at that moment is stopped then (SQLite's
    // interrupted, PostgreSQL's cancelled), whatever its own limit.
    static constexpr int kLoopSecondsWithoutTimeout = 30;
    qint64 loopDeadline_ = 0;
    int loopSeconds() const { return commandTimeout_ > 0 ? commandTimeout_ : kLoopSecondsWithoutTimeout; }
    bool loopTimedOut() const;
    struct LoopDeadline {
        explicit LoopDeadline(Connection &c);
        ~LoopDeadline();
        // The outermost loop is done: true when a statement of it was cancelled at its end
        // (PostgreSQL), so the loop overran its time even if its last statement got through.
        bool end();
        Connection &c_;
        bool outermost_;
        bool watched_ = false;
    };
    std::unique_ptr<PostgresCancel> pgCancel_; // PostgreSQL: stops a loop's statement at its end
    static int sqliteProgress(void *self);
    struct SqliteDeadline {
        SqliteDeadline(Connection &c, ::sqlite3 *handle);
        ~SqliteDeadline();
        Connection &c_;
    };
    QString pending_;
    std::function<void(Connection &)> beforeConnect_;
    std::function<void(Connection &)> afterConnect_;
    QHash<QString, ::sqlite3_stmt *> statements_; // SQLite statements kept for reuse
    struct TableVariableDrop {
        QString sql;
        std::weak_ptr<const void> reader; // a result of the text that may still read the table
    };
    QVector<TableVariableDrop> tableVariableDrops_; // see dropTableVariables
    QVector<TableVariableDrop> droppedInTransaction_; // their drops a rollback would undo
};

} // namespace tov::db
