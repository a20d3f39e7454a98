#include "doorcard/StationMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tov::doorcard;

namespace {

void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(StationMessages, AReservationNumberReachesTheStation)
{
    QList<qint64> got;
    StationMessages station([&](qint64 n) { got << n; });
    const QString name = QStringLiteral("tovarin-test-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(station.listen(name)) << station.errorString().toStdString();

    QLocalSocket other;
    other.connectToServer(name);
    ASSERT_TRUE(other.waitForConnected(2000));
    // Junk and numbers that are not reservations are ignored.
    other.write("1001\n  1002 \nDROP TABLE RES\n-5\n0\n");
    other.flush();
    waitFor([&] { return got.size() >= 2; });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(got, (QList<qint64>{1001, 1002}));
    other.disconnectFromServer();
}

TEST(StationMessages, OneStationPerNameOnlyThisUsersAndASocketLeftBehindIsTakenOver)
{
    const QString name = QStringLiteral("tovarin-test-left-%1").arg(QCoreApplication::applicationPid());
    const QString path = QDir::tempPath() + u'/' + name;
    // A station killed without closing its socket leaves the file, with nobody listening.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        memcpy(address.sun_path, p.constData(), size_t(p.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        ASSERT_TRUE(QFileInfo::exists(path));
    }
    QList<qint64> got;
    {
        StationMessages station([&](qint64 n) { got << n; });
        ASSERT_TRUE(station.listen(name)) << station.errorString().toStdString();
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions()) << "only this user's programs may talk to the station";

        // A second station on the same name does not take the first one's socket.
        StationMessages second([](qint64) {});
        EXPECT_FALSE(second.listen(name));
        EXPECT_FALSE(second.errorString().isEmpty());

        // A line longer than any number ends that program's talk; the station goes on.
        QLocalSocket noisy;
        noisy.connectToServer(name);
        ASSERT_TRUE(noisy.waitForConnected(2000));
        noisy.write(QByteArray(200, '7'));
        noisy.flush();
        waitFor([&] { return noisy.state() == QLocalSocket::UnconnectedState; });
        EXPECT_EQ(noisy.state(), QLocalSocket::UnconnectedState);

        EXPECT_TRUE(StationMessages::send(1003, name));
        waitFor([&] { return !got.isEmpty(); });
        EXPECT_EQ(got, QList<qint64>{1003});
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << "a station that ends removes its socket";
}

TEST(StationMessages, NoStationMeansTheSendFails)
{
    EXPECT_FALSE(StationMessages::send(1001, QStringLiteral("tovarin-nobody-%1").arg(QCoreApplication::applicationPid()), 200));
}

} // namespace
