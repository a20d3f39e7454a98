#include "doorcard/StationMessages.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace tov::doorcard {

QString StationMessages::defaultName()
{
    const QByteArray folder = tov::text::programFolder().toUtf8();
    return QStringLiteral("tovarin-kart-") + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12));
}

StationMessages::StationMessages(std::function<void(qint64)> handler, QObject *parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this))
{
    // Only this user's programs may talk to the station.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &StationMessages::accept);
}

StationMessages::~StationMessages() = default;

bool StationMessages::listen(const QString &name)
{
    if (server_->listen(name))
        return true;
    // A socket left behind by a station that ended without closing it.
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (!probe.waitForConnected(200)) {
            QLocalServer::removeServer(name);
            if (server_->listen(name))
                return true;
        }
    }
    error_ = server_->errorString();
    return false;
}

QString StationMessages::name() const { return server_->serverName(); }

void StationMessages::accept()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        tov::ui::connectGuarded(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(64).trimmed();
                bool ok = false;
                const qint64 number = line.toLongLong(&ok);
                // Anything but a plain reservation number is ignored.
                if (ok && number > 0 && handler_)
                    handler_(number);
            }
            if (socket->bytesAvailable() > 64)
                socket->abort();
        });
    }
}

bool StationMessages::send(qint64 reservation, const QString &name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QByteArray::number(reservation) + '\n');
    const bool ok = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return ok;
}

} // namespace tov::doorcard
