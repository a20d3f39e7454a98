#pragma once
// The entry point for another program that wants the guest list positioned on a reservation.
// On Windows that program posts WM_USER with the reservation number; on this system it connects
// to the station's local socket and writes the number as decimal text (one number per line).
// The socket lies where Qt's local sockets of that name lie (the temporary folder), so a
// program using QLocalSocket reaches it by its name.
#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

namespace tov::doorcard {

class StationMessages : public QObject {
    Q_OBJECT
public:
    // The socket's name for the program folder (one station per program folder and user).
    static QString defaultName();

    explicit StationMessages(std::function<void(qint64 reservation)> handler, QObject *parent = nullptr);
    ~StationMessages() override;

    // Starts listening; false (with the reason in errorString()) when the name cannot be used.
    bool listen(const QString &name = defaultName());
    QString errorString() const { return error_; }
    QString name() const { return name_; }

    // Sends a reservation number to a running station; false when none listens.
    static bool send(qint64 reservation, const QString &name = defaultName(), int timeoutMs = 2000);

private:
    class Client;
    void accept();
    void close();

    std::function<void(qint64)> handler_;
    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    QString name_, error_;
    QByteArray path_;
};

} // namespace tov::doorcard
