#pragma once
// The time and the identity of this station ("now", "today", the computer's and the user's
// names) come from one replaceable clock, so that tests can fix them.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace tov::ui {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;    // local time
    virtual QString computerName() const = 0;
    virtual QString userName() const = 0; // the operating system's login name
};

// The system's clock, host name and login name.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    QString computerName() const override;
    QString userName() const override;
};

// Fixed values for tests; change them at will between calls.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime &now = QDateTime(QDate(2024, 1, 15), QTime(10, 30)),
                        const QString &computerName = QStringLiteral("TESTPC"),
                        const QString &userName = QStringLiteral("tester"));

    void setNow(const QDateTime &now) { now_ = now; }
    void setComputerName(const QString &name) { computerName_ = name; }
    void setUserName(const QString &name) { userName_ = name; }

    QDateTime now() const override { return now_; }
    QString computerName() const override { return computerName_; }
    QString userName() const override { return userName_; }

private:
    QDateTime now_;
    QString computerName_;
    QString userName_;
};

// The clock in use: the installed one, else the system's.
const Clock &currentClock();
// Installs a clock (nullptr: back to the system's); returns the one it replaces.
const Clock *setClock(const Clock *clock);

// Installs a clock for the life of the object and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(const Clock &clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    const Clock *previous_;
};

// Names the computer's time zone file in TZ when TZ is not set. The C library otherwise reads
// /etc/localtime again at every local-time conversion (one per date-time value of a list);
// the zone itself does not change. Call once at program start, before any thread starts.
void PinLocalTimeZone();

inline QDateTime now() { return currentClock().now(); }
inline QDate today() { return currentClock().now().date(); }
inline QString computerName() { return currentClock().computerName(); }
inline QString userName() { return currentClock().userName(); }

} // namespace tov::ui
