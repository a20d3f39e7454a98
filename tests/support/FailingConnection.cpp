/*
 * Installs itself as the connection's fault hook and decides at each callback whether to let the
 * call pass or to interfere. The setup methods queue rules and return the object for chaining; the
 * callbacks use them up as statements, row counts, fetches and transaction steps go by. Statement,
 * row count and step rules share one list, told apart by kind, and each fires once. Substitute
 * texts stay in force for the object's whole life.
 */
#include "support/FailingConnection.h"

namespace tov::test {

using tov::db::Engine;
using tov::db::TransactionStep;

FailingConnection::FailingConnection(tov::db::Connection &connection) : connection_(connection) { connection_.setFaults(this); }

FailingConnection::~FailingConnection()
{
    // Clears the hook only if it is still this object, so one installed later is not removed.
    if (connection_.faults() == this)
        connection_.setFaults(nullptr);
}

FailingConnection &FailingConnection::failStatement(int nth, const Error &error, const QString &match)
{
    // The count must be at least 1: it is lowered before the test for zero, so a start of 0 goes
    // to -1 and passes by.
    rules_.push_back({Rule::Fail, match, nth, error});
    return *this;
}

FailingConnection &FailingConnection::dropResultAt(int row, const QString &match)
{
    // There is a single slot for this, so a second call replaces a drop that has not happened yet.
    dropAt_ = row;
    dropMatch_ = match;
    return *this;
}

FailingConnection &FailingConnection::rowCount(const QString &match, int count, int nth)
{
    Rule r{Rule::Rows, match, nth, {}};
    r.count = count;
    rules_.push_back(r);
    return *this;
}

FailingConnection &FailingConnection::failTransaction(TransactionStep step, int nth, const Error &error)
{
    Rule r{Rule::Step, {}, nth, error};
    r.step = step;
    rules_.push_back(r);
    return *this;
}

FailingConnection &FailingConnection::beforeRunning(const QString &match, std::function<void()> act)
{
    acts_.emplace_back(match, std::move(act));
    return *this;
}

FailingConnection &FailingConnection::answer(const QString &match, const QString &instead)
{
    answers_.emplace_back(match, instead);
    return *this;
}

FailingConnection::Error FailingConnection::lost()
{
    Error e;
    e.text = QStringLiteral("server closed the connection unexpectedly");
    e.connectionLost = true;
    return e;
}

FailingConnection::Error FailingConnection::code(Engine engine, const QString &nativeCode, const QString &text)
{
    Error e;
    e.engine = engine;
    e.nativeCode = nativeCode;
    e.text = text;
    return e;
}

// Substitution comes first, then the queued actions, then the failure rules, so an action runs
// even when its statement goes on to fail. An empty return lets the statement run.
std::optional<FailingConnection::Error> FailingConnection::beforeStatement(tov::db::Connection &, const QString &sql,
                                                                          QString *runInstead)
{
    QString text = sql;
    // The first matching entry wins, so a narrower text has to be added before a broader one.
    for (const auto &[match, instead] : answers_)
        if (sql.contains(match, Qt::CaseInsensitive)) {
            *runInstead = instead;
            text = instead;
            break;
        }
    statements_ << sql;
    // Every matching action runs, each one once. It is emptied before the call, so statements it
    // runs on this same connection do not start it again.
    for (auto &[match, act] : acts_)
        if (act && sql.contains(match, Qt::CaseInsensitive))
            std::exchange(act, nullptr)();
    for (Rule &r : rules_) {
        if (r.kind != Rule::Fail || r.done || !sql.contains(r.match, Qt::CaseInsensitive))
            continue;
        // With nth = 2 the first match lowers the count to 1 and passes, and the second reaches 0
        // and fails. Returning at once leaves later rules uncounted for this statement, so two
        // rules with nth = 1 fail two statements in a row.
        if (--r.remaining == 0) {
            r.done = true;
            return r.error;
        }
    }
    return {};
}

int FailingConnection::rowsAffected(tov::db::Connection &, const QString &sql, int reported)
{
    // Counts down separately from the failure rules; with no rule due, the engine's own number is
    // passed on.
    for (Rule &r : rules_) {
        if (r.kind != Rule::Rows || r.done || !sql.contains(r.match, Qt::CaseInsensitive))
            continue;
        if (--r.remaining == 0) {
            r.done = true;
            return r.count;
        }
    }
    return reported;
}

std::optional<FailingConnection::Error> FailingConnection::beforeFetch(tov::db::Connection &, const QString &sql, int row)
{
    // The row must match exactly, so a result that ends before it leaves the drop armed for the
    // next matching one.
    if (dropAt_ < 0 || row != dropAt_ || !sql.contains(dropMatch_, Qt::CaseInsensitive))
        return {};
    // Disarmed before reporting, so a repeated run of the statement can read to its end.
    dropAt_ = -1;
    return lost();
}

std::optional<FailingConnection::Error> FailingConnection::beforeTransaction(tov::db::Connection &, TransactionStep step)
{
    for (Rule &r : rules_) {
        // Steps of another kind do not use up the count.
        if (r.kind != Rule::Step || r.done || r.step != step)
            continue;
        if (--r.remaining == 0) {
            r.done = true;
            return r.error;
        }
    }
    return {};
}

} // namespace tov::test
