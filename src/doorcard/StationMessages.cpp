#include "doorcard/StationMessages.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tov::doorcard {

namespace {

// A name is a file in the temporary folder unless it is a path of its own (as for QLocalServer).
QByteArray socketPath(const QString &name)
{
    return QFile::encodeName(name.startsWith(u'/') ? name : QDir::tempPath() + u'/' + name);
}

bool toAddress(const QByteArray &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A connected socket to path, or -1.
int connectTo(const QByteArray &path, int timeoutMs)
{
    sockaddr_un address;
    if (!toAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString systemError(const char *what) { return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

// One connected program: its lines are read as they come, each a reservation number.
class StationMessages::Client : public QObject {
public:
    Client(int fd, StationMessages *station) : QObject(station), fd_(fd), station_(station), notifier_(fd, QSocketNotifier::Read, this)
    {
        tov::ui::connectGuarded(&notifier_, &QSocketNotifier::activated, this, [this] { read(); });
    }
    ~Client() override { ::close(fd_); }

private:
    void read()
    {
        char buffer[256];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            finish();
            return;
        }
        pending_.append(buffer, n);
        qsizetype end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            const QByteArray line = pending_.left(end).trimmed();
            pending_.remove(0, end + 1);
            bool ok = false;
            const qint64 number = line.size() <= kLongestLine ? line.toLongLong(&ok) : 0;
            // Anything but a plain reservation number is ignored.
            if (ok && number > 0 && station_->handler_)
                station_->handler_(number);
        }
        // A line longer than any number ends the talk.
        if (pending_.size() > kLongestLine)
            finish();
    }
    void finish()
    {
        notifier_.setEnabled(false);
        deleteLater();
    }

    static constexpr qsizetype kLongestLine = 64;
    int fd_;
    StationMessages *station_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

QString StationMessages::defaultName()
{
    const QByteArray folder = tov::text::programFolder().toUtf8();
    return QStringLiteral("tovarin-kart-") + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12));
}

StationMessages::StationMessages(std::function<void(qint64)> handler, QObject *parent) : QObject(parent), handler_(std::move(handler)) {}

StationMessages::~StationMessages() { close(); }

bool StationMessages::listen(const QString &name)
{
    close();
    error_.clear();
    const QByteArray path = socketPath(name);
    sockaddr_un address;
    if (!toAddress(path, address)) {
        error_ = QStringLiteral("soket adı kullanılamıyor: ") + name;
        return false;
    }
    if (const int other = connectTo(path, 200); other >= 0) {
        ::close(other);
        error_ = QStringLiteral("bu adla dinleyen başka bir istasyon var: ") + name;
        return false;
    }
    // A socket left behind by a station that ended without closing it.
    ::unlink(path.constData());

    // Only this user's programs may talk to the station: the socket is made readable and
    // writable by its owner alone (a folder to make it in and move it from costs more than the
    // rest of the station's start on some file systems).
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const mode_t mask = ::umask(0177);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    const bool ok = bound && ::chmod(path.constData(), 0600) == 0 && ::listen(fd, 16) == 0;
    if (!ok) {
        error_ = systemError("listen");
        if (bound)
            ::unlink(path.constData());
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    fd_ = fd;
    name_ = name;
    path_ = path;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    tov::ui::connectGuarded(notifier_, &QSocketNotifier::activated, this, [this] { accept(); });
    return true;
}

void StationMessages::accept()
{
    for (;;) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        new Client(client, this);
    }
}

void StationMessages::close()
{
    if (fd_ < 0)
        return;
    delete notifier_;
    notifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.constData());
}

bool StationMessages::send(qint64 reservation, const QString &name, int timeoutMs)
{
    const int fd = connectTo(socketPath(name), timeoutMs);
    if (fd < 0)
        return false;
    const QByteArray line = QByteArray::number(reservation) + '\n';
    const bool ok = ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size();
    ::close(fd);
    return ok;
}

} // namespace tov::doorcard
