#pragma once
// The shared data module's watch over the statements it sends. Three optional logs hang on the
// connection events, each behind its CONFIG switch:
// - the slow-statement log of the setup connection (SlowSqlLogOn, SlowSqlSeconds): a LOG row
//   for every setup statement that ran longer than the limit;
// - the transaction log of the main connection ("TransLog"/"Transaction Log Aktif"): one
//   TRANSACTION_LOG row per transaction with its outcome, one TRANSACTION_SQLS row per statement
//   sent inside it, both in the setup database;
// - the debug echo and the timing trace of both connections.
// With the switches off a statement costs the test of a few Booleans. A log that cannot be
// written never fails the user's statement or transaction: the failure goes to the error log
// (the slow-statement log also tells the user, as a notice).
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tov::core {

class TFSDM;

class StatementLogs : public QObject {
public:
    explicit StatementLogs(TFSDM &sdm);
    ~StatementLogs() override;

    // Takes the watch off both connections (and puts it back): the benchmark's reference.
    void detach();
    void attach();

    // The handlers, named after the connection events they serve.
    void DBBeginTransComplete();
    void DBCommitTransComplete(const tov::db::DbError *error);
    void DBRollbackTransComplete(const tov::db::DbError *error);
    void DBWillExecute(const QString &sql);
    void DBExecuteComplete(const QString &sql);
    void DBSetupWillExecute(const QString &sql);
    void DBSetupExecuteComplete(const QString &sql);

    // The id of the transaction being logged and whether one is open.
    const QString &transLogId() const { return TransLogId; }
    bool transactionLogged() const { return StartedTramsLog; }

    // The four error lines of a transaction's end, joined as the log keeps them.
    static QString ErrorLines(const tov::db::DbError *error, tov::db::Engine engine);

    // Writes the slow-statement rows still waiting (they wait for the end of a main-database
    // transaction and for the setup statement's own result to be read).
    void flushSlowRows();

private:
    class Watch;
    void endTransaction(const QString &outcome, const tov::db::DbError *error);
    void writeTransactionStatements();
    void scheduleSlowRows();

    TFSDM &sdm_;
    std::unique_ptr<Watch> dbWatch_, setupWatch_;
    bool attached_ = false;

    QString TransLogId;
    bool StartedTramsLog = false;
    // Statements of the logged transaction, written when it ends: on an embedded database the
    // setup connection cannot write while the main connection holds its transaction.
    QStringList transSqls_;
    QString endErrors_; // error lines of a failed end step that left the transaction open
    tov::db::DataSet TTransLog;

    QDateTime slowStart_;
    QString slowText_;
    struct SlowRow {
        QString statement;
        double seconds;
        QDateTime at;
    };
    void writeSlowRow(const SlowRow &row);
    QVector<SlowRow> slowRows_;
    bool slowScheduled_ = false;
};

} // namespace tov::core
