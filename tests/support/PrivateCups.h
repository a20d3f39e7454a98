#pragma once
// A print server of the test's own: cupsd started on a free loopback port with its files in a
// temporary folder, a raw queue whose device is a socket listener of the test, and the bytes
// every job delivered to that listener. libcups of the test process is pointed at it.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <cups/cups.h>
#include <mutex>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tov::test {

class PrivateCups {
public:
    // Starts the server and adds `queues` raw queues, the first the default. ok() tells whether
    // it came up; why() says what failed.
    explicit PrivateCups(const QStringList &queues = {QStringLiteral("TOVARIN_RAW")})
    {
        cupsd_ = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (cupsd_.isEmpty()) {
            why_ = QStringLiteral("cupsd is not installed");
            return;
        }
        if (!startListener() || !startServer())
            return;
        for (const QString &q : queues) {
            if (!admin({QStringLiteral("-p"), q, QStringLiteral("-E"), QStringLiteral("-v"),
                        QStringLiteral("socket://127.0.0.1:%1").arg(listenPort_), QStringLiteral("-m"), QStringLiteral("raw")}))
                return;
        }
        if (!queues.isEmpty() && !admin({QStringLiteral("-d"), queues.first()}))
            return;
        ok_ = true;
    }

    ~PrivateCups()
    {
        stopServer();
        stop_ = true;
        if (listenFd_ >= 0) {
            ::shutdown(listenFd_, SHUT_RDWR);
            ::close(listenFd_);
        }
        if (listener_.joinable())
            listener_.join();
        if (hadServer_)
            qputenv("CUPS_SERVER", oldServer_);
        else
            qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }

    bool ok() const { return ok_; }
    const QString &why() const { return why_; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // Runs a CUPS command-line tool against this server (cupsreject, cupsaccept, lpadmin ...).
    bool tool(const QString &name, QStringList args)
    {
        args.prepend(server());
        args.prepend(QStringLiteral("-h"));
        QProcess p;
        p.start(name, args);
        p.waitForFinished(20000);
        if (p.exitCode() != 0)
            why_ = name + u' ' + args.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Waits until `count` jobs have reached the listener (each connection closed); their bytes.
    std::vector<QByteArray> waitForJobs(size_t count, int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            {
                std::lock_guard lock(mutex_);
                if (jobs_.size() >= count)
                    return jobs_;
            }
            QThread::msleep(20);
        }
        std::lock_guard lock(mutex_);
        return jobs_;
    }
    size_t jobCount()
    {
        std::lock_guard lock(mutex_);
        return jobs_.size();
    }

    void stopServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished(2000);
        }
    }

private:
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    bool startListener()
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        const int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0) {
            why_ = QStringLiteral("no listener socket");
            return false;
        }
        socklen_t len = sizeof addr;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len);
        listenPort_ = ntohs(addr.sin_port);
        listener_ = std::thread([this] {
            while (!stop_) {
                const int fd = ::accept(listenFd_, nullptr, nullptr);
                if (fd < 0)
                    return;
                QByteArray bytes;
                char buf[4096];
                ssize_t n;
                while ((n = ::read(fd, buf, sizeof buf)) > 0)
                    bytes.append(buf, n);
                ::close(fd);
                std::lock_guard lock(mutex_);
                jobs_.push_back(bytes);
            }
        });
        return true;
    }

    bool startServer()
    {
        const QString d = dir_.path();
        for (const char *sub : {"spool", "cache", "state", "log", "tmp", "ppd"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        port_ = freePort();
        const bool root = ::geteuid() == 0;
        QFile conf(d + QStringLiteral("/cupsd.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                  "DefaultAuthType None\nMaxLogSize 0\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
                       .arg(port_).toUtf8());
        conf.close();
        QFile files(d + QStringLiteral("/cups-files.conf"));
        files.open(QIODevice::WriteOnly);
        QString text = QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                      "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                      "PageLog %1/log/page_log\n").arg(d);
        if (root) {
            // The scheduler refuses to run its filters and backends as root.
            text += QStringLiteral("User lp\nGroup lp\nSystemGroup root\n");
            if (const passwd *lp = ::getpwnam("lp")) {
                for (const char *sub : {"spool", "cache", "tmp"})
                    if (::chown((d + u'/' + QLatin1String(sub)).toLocal8Bit().constData(), lp->pw_uid, lp->pw_gid) != 0)
                        break;
            }
        }
        files.write(text.toUtf8());
        files.close();
        QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(cupsd_, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                                QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        if (!process_.waitForStarted(5000)) {
            why_ = QStringLiteral("cupsd did not start");
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            if (probe.waitForConnected(200))
                break;
            if (process_.state() == QProcess::NotRunning) {
                QFile log(d + QStringLiteral("/log/error_log"));
                log.open(QIODevice::ReadOnly);
                why_ = QStringLiteral("cupsd stopped: ") + QString::fromUtf8(log.readAll().right(400));
                return false;
            }
            QThread::msleep(50);
        }
        hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
        oldServer_ = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", server().toUtf8());
        cupsSetServer(server().toUtf8().constData());
        return true;
    }

    bool admin(const QStringList &args) { return tool(QStringLiteral("lpadmin"), args); }

    QTemporaryDir dir_;
    QString cupsd_, why_;
    QProcess process_;
    quint16 port_ = 0, listenPort_ = 0;
    int listenFd_ = -1;
    std::thread listener_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<QByteArray> jobs_;
    bool ok_ = false, hadServer_ = false;
    QByteArray oldServer_;
};

} // namespace tov::test
