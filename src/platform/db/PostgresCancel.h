#pragma once
// Stops the statement a PostgreSQL session is running at a moment set ahead, from a thread of
// its own: the server's cancel request reaches a running statement without a round trip before
// each statement (a WHILE loop's statements stop at the loop's end, whatever their own
// statement_timeout).
#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

struct pg_cancel;
struct pg_conn;

namespace tov::db {

class PostgresCancel {
public:
    // `connection` is the session's libpq connection; its cancel key is read here, on the
    // thread that owns it.
    explicit PostgresCancel(pg_conn *connection);
    ~PostgresCancel();
    PostgresCancel(const PostgresCancel &) = delete;
    PostgresCancel &operator=(const PostgresCancel &) = delete;

    // From now until disarm(): the statement running at `deadlineMs` (ms since the epoch) is
    // cancelled then.
    void arm(qint64 deadlineMs);
    // Ends the watch, waiting for a cancel request on its way. True when one went out: the
    // statement it met fails with SQLSTATE 57014 (a request that finds the session idle is
    // dropped by the server).
    bool disarm();

private:
    void watch();

    pg_cancel *cancel_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    qint64 deadline_ = 0; // 0: not armed
    bool sent_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace tov::db
