#include "platform/db/PostgresCancel.h"

#include <QDateTime>
#include <chrono>
#include <libpq-fe.h>

namespace tov::db {

PostgresCancel::PostgresCancel(pg_conn *connection) : cancel_(connection ? PQgetCancel(connection) : nullptr) {}

PostgresCancel::~PostgresCancel()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    if (cancel_)
        PQfreeCancel(cancel_);
}

void PostgresCancel::arm(qint64 deadlineMs)
{
    if (!cancel_)
        return;
    {
        const std::lock_guard lock(mutex_);
        deadline_ = deadlineMs;
        sent_ = false;
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { watch(); });
    else
        wake_.notify_one();
}

bool PostgresCancel::disarm()
{
    // The watch sends its request holding the lock, so once it is taken here no request is
    // still on its way to the server.
    const std::lock_guard lock(mutex_);
    deadline_ = 0;
    return std::exchange(sent_, false);
}

void PostgresCancel::watch()
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (deadline_ == 0 || sent_) {
            wake_.wait(lock);
            continue;
        }
        const qint64 left = deadline_ - QDateTime::currentMSecsSinceEpoch();
        if (left >= 0) {
            wake_.wait_for(lock, std::chrono::milliseconds(left + 1));
            continue;
        }
        char error[256];
        PQcancel(cancel_, error, int(sizeof error)); // a session gone already needs no stopping
        sent_ = true;
    }
}

} // namespace tov::db
