#pragma once
// The failing stand-in for a database connection: rules played through the connection's fault
// hook, so the real connection, dataset and routine code runs over them on every engine. A
// statement fails (the nth, or the nth that holds a text), a result breaks off after some rows,
// the engine reports another row count, a transaction step fails, or a statement of an engine not
// at hand is answered by another text.
#include "platform/db/Connection.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace tov::test {

class FailingConnection : public tov::db::ConnectionFaults {
public:
    // Plays on the connection until destroyed.
    explicit FailingConnection(tov::db::Connection &connection);
    ~FailingConnection() override;

    // The nth statement from now (1-based) whose text contains `match` (any text when empty)
    // fails with `error`.
    FailingConnection &failStatement(int nth, const Error &error, const QString &match = {});
    // The next result of a statement containing `match` breaks off before its row `row`
    // (0-based) with a lost connection.
    FailingConnection &dropResultAt(int row, const QString &match);
    // The nth statement containing `match` reports `count` affected rows.
    FailingConnection &rowCount(const QString &match, int count, int nth = 1);
    // The nth step of this kind from now fails.
    FailingConnection &failTransaction(tov::db::TransactionStep step, int nth, const Error &error);
    // Just before the next statement containing `match` runs, `act` runs (another desk doing
    // something in between).
    FailingConnection &beforeRunning(const QString &match, std::function<void()> act);
    // Every statement containing `match` runs `instead` in its place.
    FailingConnection &answer(const QString &match, const QString &instead);

    // Errors as engines report them.
    static Error lost();
    static Error code(tov::db::Engine engine, const QString &nativeCode, const QString &text = QStringLiteral("injected"));

    // Every statement text the connection ran since the stand-in came (after answers).
    const QStringList &statements() const { return statements_; }

    std::optional<Error> beforeStatement(tov::db::Connection &, const QString &sql, QString *runInstead) override;
    int rowsAffected(tov::db::Connection &, const QString &sql, int reported) override;
    std::optional<Error> beforeFetch(tov::db::Connection &, const QString &sql, int row) override;
    std::optional<Error> beforeTransaction(tov::db::Connection &, tov::db::TransactionStep step) override;

private:
    struct Rule {
        enum Kind { Fail, Rows, Step } kind;
        QString match;
        int remaining; // matching calls until it fires
        Error error;
        int count = 0;
        tov::db::TransactionStep step{};
        bool done = false;
    };
    tov::db::Connection &connection_;
    std::vector<Rule> rules_;
    std::vector<std::pair<QString, QString>> answers_;
    std::vector<std::pair<QString, std::function<void()>>> acts_;
    QStringList statements_;
    int dropAt_ = -1;
    QString dropMatch_;
};

} // namespace tov::test
