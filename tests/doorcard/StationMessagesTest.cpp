#include "doorcard/StationMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <gtest/gtest.h>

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

TEST(StationMessages, NoStationMeansTheSendFails)
{
    EXPECT_FALSE(StationMessages::send(1001, QStringLiteral("tovarin-nobody-%1").arg(QCoreApplication::applicationPid()), 200));
}

} // namespace
