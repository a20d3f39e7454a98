/*
 * Gives report tests a base class with the database set up, and helpers for settings, files,
 * pictures, a mail server and Python scripts. SetUp runs the core fixture first and calls sdm()
 * only when the test is not skipped. The helpers keep no state of their own: settings go into the
 * program's parameters and files to the paths passed in. The mail helper must run before the code
 * that sends, because the server's port is known only once it has started.
 */
#pragma once
// Report tests on the embedded database: settings written into CONFIG, servers on loopback.
#include "core/CoreFixture.h"
#include "core/Params.h"
#include "support/LocalServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace tov::test {

class ReportsTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it is checked again here.
        if (IsSkipped())
            return;
        sdm();
    }
    static void setParam(const QString &section, const QString &key, const QString &value)
    {
        tov::core::SetParam(section, key, value);
    }
    QString path(const QString &name) const { return home_.filePath(name); }
    // Creates the parent folders and replaces earlier content. A failed open ends only this
    // helper, with the test marked as failed.
    static void writeFile(const QString &file, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A file that cannot be opened gives the same empty result as an empty file. Tests use this to
    // read a log that may not have been written yet.
    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Starts the loopback mail server (plain, starttls or implicit; login "otel") storing its
    // mails in mailDir, and points the "MailServer" settings at it.
    static bool startSmtpServer(LocalServer &server, const QString &mailDir, const QString &certDir, const QString &mode,
                                const QStringList &extra, bool withUser, QString *cert, QString *error)
    {
        QStringList args{QStringLiteral("--dir"), mailDir, QStringLiteral("--mode"), mode};
        // Stays empty in plain mode, and the certificate setting at the end is then emptied with
        // it.
        cert->clear();
        if (mode != u"plain") {
            *cert = makeCertificate(certDir);
            if (cert->isEmpty()) {
                *error = QStringLiteral("openssl made no certificate");
                return false;
            }
            args << QStringLiteral("--cert") << *cert << QStringLiteral("--key") << certDir + QStringLiteral("/key.pem");
        }
        if (withUser)
            args << QStringLiteral("--user") << QStringLiteral("otel") << QStringLiteral("--password") << QStringLiteral("Gizli-Şifre1");
        // The settings follow only after a successful start, because the port comes from the
        // running server. On failure they keep their previous values.
        if (!server.start(QStringLiteral("smtp_server.py"), args + extra, error))
            return false;
        const QString ms = QStringLiteral("MailServer");
        setParam(ms, QStringLiteral("Mail Server Host"), QStringLiteral("127.0.0.1"));
        setParam(ms, QStringLiteral("Mail Server Port"), QString::number(server.port()));
        setParam(ms, QStringLiteral("Mail Server UserName"), withUser ? QStringLiteral("otel") : QString());
        setParam(ms, QStringLiteral("Mail Server Password"), withUser ? QStringLiteral("Gizli-Şifre1") : QString());
        setParam(ms, QStringLiteral("Standart GÖnderen Email Adresi"), QStringLiteral("resepsiyon@otel.example"));
        setParam(ms, QStringLiteral("Standart GÖnderen Adı"), QStringLiteral("Ön Büro"));
        // Both encrypted modes switch on the two flags below. Which of them is used is told by the
        // number after that.
        const bool tls = mode != u"plain";
        setParam(ms, QStringLiteral("Mail Server SSL Aktif"), tls ? QStringLiteral("1") : QStringLiteral("0"));
        setParam(ms, QStringLiteral("TLS Kullan"), tls ? QStringLiteral("1") : QStringLiteral("0"));
        // The long text is the key itself, with its list of numbers. Implicit mode stores 1 and
        // starttls 2; plain mode also stores 2, but with both flags at 0.
        setParam(ms, QStringLiteral("SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)"),
                 mode == u"implicit" ? QStringLiteral("1") : QStringLiteral("2"));
        setParam(QStringLiteral("Internet"), QStringLiteral("CA Sertifika Dosyasi"), *cert);
        return true;
    }
    // Saves a picture of the window as <build>/screenshots/<name>.png; the file's path.
    static QString saveScreenshot(QWidget *w, const QString &name)
    {
        const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
        QDir().mkpath(folder);
        const QString file = folder + u'/' + name + QStringLiteral(".png");
        // The path is returned whether or not saving worked, so a caller learns the outcome by
        // loading the picture.
        w->grab().save(file);
        return file;
    }
    // Runs Debian's python3 on code with args; its standard output.
    static QByteArray python(const QString &code, const QStringList &args = {}, int *exitCode = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), code} + args);
        // Gives the script up to 120000 milliseconds, that is, two minutes.
        p.waitForFinished(120000);
        if (exitCode)
            *exitCode = p.exitCode();
        // After a non-zero exit code the error output is appended, so a failed comparison in the
        // test shows Python's own message.
        return p.readAllStandardOutput() + (p.exitCode() ? p.readAllStandardError() : QByteArray());
    }
};

} // namespace tov::test
