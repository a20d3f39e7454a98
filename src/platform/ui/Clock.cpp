/*
 * Hands out the time, the computer's name and the user's name through one process-wide atomic
 * pointer. currentClock() follows that pointer to the installed clock, or falls back to a
 * SystemClock built at first use. The pointer owns nothing, so an installed clock must stay alive
 * until it is replaced. ScopedClock keeps the pointer that setClock() returned and puts it back,
 * so nested scopes must end in the reverse order of their creation.
 */
#include "platform/ui/Clock.h"

#include <ctime>

#include <QSysInfo>
#include <atomic>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace tov::ui {

namespace {

std::atomic<const Clock *> installed{nullptr};

const SystemClock &systemClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

QString SystemClock::computerName() const { return QSysInfo::machineHostName(); }

QString SystemClock::userName() const
{
#ifdef Q_OS_UNIX
    // The account of the process, also without a terminal (getlogin needs one).
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    // A return of 0 with found still null means that the account has no entry, so both are tested
    // before the environment is asked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

FixedClock::FixedClock(const QDateTime &now, const QString &computerName, const QString &userName)
    : now_(now)
    , computerName_(computerName)
    , userName_(userName)
{
}

const Clock &currentClock()
{
    // One load serves both the null test and the dereference, so a clock exchanged in between
    // cannot turn the result into a null reference.
    const Clock *c = installed.load();
    return c ? *c : systemClock();
}

const Clock *setClock(const Clock *clock) { return installed.exchange(clock); }

ScopedClock::ScopedClock(const Clock &clock)
    : previous_(setClock(&clock))
{
}

ScopedClock::~ScopedClock() { setClock(previous_); }

void PinLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

} // namespace tov::ui
