/*
 * Exercises three blocking parts of the network layer from a thread that owns a Qt event loop: a
 * wait helper, an FTP listing parser and a mail session. The helper and session cases arm a timer,
 * then make a blocking call, so the timer callback can run only if that call keeps processing
 * events. The mail server lives on the same thread and relies on this as well. Parsing is checked
 * separately, on a literal reply.
 */
#include "platform/net/Ftp.h"
#include "platform/net/Net.h"
#include "platform/net/Smtp.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace tov::net;

TEST(RunWhileWaiting, TheCallingThreadKeepsProcessingEventsAndGetsTheWorkersError)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    const auto caller = std::this_thread::get_id();
    std::thread::id worker;
    runWhileWaiting([&] {
        worker = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    EXPECT_NE(worker, caller);
    // A 5 ms timer could fire about 40 times in 200 ms; asking for 5 leaves room for a loaded
    // machine, while a blocked event loop would give 0.
    EXPECT_GE(ticks, 5); // a wait window would have repainted
    try {
        runWhileWaiting([] { throw NetError(NetErrorKind::Timeout, QStringLiteral("zaman aşımı")); });
        ADD_FAILURE() << "not rethrown";
    } catch (const NetError &e) {
        EXPECT_EQ(e.kind(), NetErrorKind::Timeout);
        EXPECT_EQ(e.text(), QStringLiteral("zaman aşımı"));
    }
}

TEST(FtpListing, MlsdEntriesWithoutTheFolderItself)
{
    // Six lines give three entries: cdir, pdir and the line without facts are dropped. Fact names
    // and values match in any case, and the name keeps its inner spaces.
    const QByteArray reply = "type=cdir;perm=el; .\r\n"
                             "type=pdir;perm=el; ..\r\n"
                             "type=dir;modify=20240101;perm=el; FR3\r\n"
                             "type=file;size=12;modify=20240101; Fatura Şablonu.fr3\r\n"
                             "Type=File;Size=3; a b\r\n"
                             "garbage\r\n";
    const QList<FtpEntry> e = parseMlsd(reply);
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].name, QStringLiteral("FR3"));
    EXPECT_TRUE(e[0].isFolder);
    EXPECT_EQ(e[1].name, QStringLiteral("Fatura Şablonu.fr3"));
    EXPECT_FALSE(e[1].isFolder);
    EXPECT_EQ(e[2].name, QStringLiteral("a b"));
}

TEST(SmtpSessionWhileBusy, TransfersAskedDuringTheWaitAreRefusedAndTheHandleStays)
{
    // A mail server that answers everything until MAIL FROM, which it never answers.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *c = server.nextPendingConnection();
        c->write("220 test\r\n");
        QObject::connect(c, &QTcpSocket::readyRead, [c] {
            while (c->canReadLine()) {
                const QByteArray line = c->readLine();
                if (!line.startsWith("MAIL"))
                    c->write(line.startsWith("QUIT") ? "221 bye\r\n" : "250 ok\r\n");
            }
        });
    });
    SmtpSession session;
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.serverPort();
    s.stallSeconds = 1;
    session.open(s);
    ASSERT_TRUE(session.isConnected());
    QStringList nested;
    // Fires while send is still waiting for the MAIL reply, so both calls enter a session that is
    // already in use. Their errors are collected here because an exception must not leave a slot
    // called by the event loop.
    QTimer::singleShot(100, [&] {
        for (const auto &again : std::initializer_list<std::function<void()>>{
                 [&] { session.send(QStringLiteral("a@x"), {QStringLiteral("b@x")}, "x"); }, [&] { session.open(s); }}) {
            try {
                again();
            } catch (const NetError &e) {
                nested << e.text();
            }
        }
        session.close(); // not under the running transfer
    });
    EXPECT_THROW(session.send(QStringLiteral("a@x"), {QStringLiteral("b@x")}, "Subject: x\r\n\r\nx\r\n"), NetError);
    ASSERT_EQ(nested.size(), 2);
    EXPECT_TRUE(nested[0].contains(QStringLiteral("kullanılıyor"))) << nested[0].toStdString();
    EXPECT_TRUE(nested[1].contains(QStringLiteral("kullanılıyor"))) << nested[1].toStdString();
}
