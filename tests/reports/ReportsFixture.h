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
        if (IsSkipped())
            return;
        sdm();
    }
    static void setParam(const QString &section, const QString &key, const QString &value)
    {
        tov::core::SetParam(section, key, value);
    }
    QString path(const QString &name) const { return home_.filePath(name); }
    static void writeFile(const QString &file, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Saves a picture of the window as <build>/screenshots/<name>.png; the file's path.
    static QString saveScreenshot(QWidget *w, const QString &name)
    {
        const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
        QDir().mkpath(folder);
        const QString file = folder + u'/' + name + QStringLiteral(".png");
        w->grab().save(file);
        return file;
    }
    // Runs Debian's python3 on code with args; its standard output.
    static QByteArray python(const QString &code, const QStringList &args = {}, int *exitCode = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), code} + args);
        p.waitForFinished(120000);
        if (exitCode)
            *exitCode = p.exitCode();
        return p.readAllStandardOutput() + (p.exitCode() ? p.readAllStandardError() : QByteArray());
    }
};

} // namespace tov::test
