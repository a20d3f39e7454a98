#pragma once
// A test server on loopback: one of the Python scripts under tests/support/servers, run with
// Debian's python3, its port read from the "PORT <n>" line it prints; stopped (input closed,
// then killed) when the object goes. Also a throwaway certificate for 127.0.0.1 made with openssl.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace tov::test {

inline QString serverScript(const QString &name)
{
    return qEnvironmentVariable("TOVARIN_SOURCE_DIR") + QStringLiteral("/tests/support/servers/") + name;
}

// Whether Debian's python3 has the module (the tests skip with a note when it has not).
inline bool pythonHas(const QString &module)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class LocalServer {
public:
    ~LocalServer() { stop(); }

    // Starts the script; false with error set when it did not report its port within 15 s.
    bool start(const QString &script, const QStringList &args, QString *error = nullptr)
    {
        proc_ = std::make_unique<QProcess>();
        proc_->setProcessChannelMode(QProcess::SeparateChannels);
        // Not the test's current folder, which may be a temporary one gone by now.
        proc_->setWorkingDirectory(QDir::tempPath());
        proc_->start(QStringLiteral("/usr/bin/python3"), QStringList{serverScript(script)} + args);
        if (!proc_->waitForStarted(10000))
            return fail(error, QStringLiteral("python3 did not start"));
        QByteArray out;
        for (int i = 0; i < 150 && !out.contains('\n'); ++i) {
            proc_->waitForReadyRead(100);
            out += proc_->readAllStandardOutput();
            if (proc_->state() == QProcess::NotRunning)
                break;
        }
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("PORT "))
            return fail(error, QString::fromUtf8(out + proc_->readAllStandardError()));
        port_ = line.mid(5).toInt();
        return port_ > 0;
    }
    int port() const { return port_; }
    void stop()
    {
        if (!proc_)
            return;
        proc_->closeWriteChannel();
        if (!proc_->waitForFinished(3000)) {
            proc_->kill();
            proc_->waitForFinished(3000);
        }
        proc_.reset();
    }

private:
    bool fail(QString *error, const QString &text)
    {
        if (error)
            *error = text;
        stop();
        return false;
    }
    std::unique_ptr<QProcess> proc_;
    int port_ = 0;
};

// cert.pem and key.pem in dir for CN localhost, IP 127.0.0.1; the certificate path, empty on failure.
inline QString makeCertificate(const QString &dir)
{
    const QString cert = dir + QStringLiteral("/cert.pem"), key = dir + QStringLiteral("/key.pem");
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return cert;
}

// The scripted HTTP server (servers/sms_server.py) on loopback, answering the replies in turn
// (the last one repeats); every request goes as a JSON line to <dir>/requests.jsonl.
inline bool startScriptedHttp(LocalServer &server, const QString &dir, const QList<QJsonObject> &replies, QString *error = nullptr)
{
    QJsonArray list;
    for (const QJsonObject &r : replies)
        list << r;
    QFile f(dir + QStringLiteral("/replies.json"));
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(list).toJson()) < 0) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.close();
    return server.start(QStringLiteral("sms_server.py"),
                        {QStringLiteral("--replies"), f.fileName(), QStringLiteral("--log"), dir + QStringLiteral("/requests.jsonl")}, error);
}

// The requests the scripted HTTP server logged so far (method, path, headers, body).
inline QList<QJsonObject> scriptedHttpRequests(const QString &dir)
{
    QList<QJsonObject> out;
    QFile f(dir + QStringLiteral("/requests.jsonl"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object();
    return out;
}

} // namespace tov::test
