// The sqlite3 shell on a database the program made: with the program's extension loaded it
// compares, sorts and changes texts the way the program does.
#include "CoreFixture.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "platform/db/ConnectionString.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

using namespace tov::core;
using tov::test::CoreTest;

namespace {

class SqliteShellTest : public CoreTest {
protected:
    struct Run {
        int exitCode = -1;
        QString out, err;
    };
    // The shell on the main database: the extension loaded first unless withExtension is false.
    Run shell(const QString &database, const QStringList &statements, bool withExtension = true)
    {
        QStringList args{QStringLiteral("-bail"), QStringLiteral("-batch"), database};
        if (withExtension)
            args << QStringLiteral(".load ") + QCoreApplication::applicationDirPath() + QStringLiteral("/tovarin-sqlite");
        args << statements;
        QProcess p;
        p.setProcessEnvironment(shellEnvironment());
        p.start(program_, args);
        Run r;
        if (!p.waitForFinished(30000))
            return r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return r;
    }
    // A sanitizer build's extension needs the sanitizers' runtimes loaded into the shell first
    // (they are mapped into this process too); the shell's own leaks are not ours.
    static QProcessEnvironment shellEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QFile maps(QStringLiteral("/proc/self/maps"));
        QStringList runtimes;
        if (maps.open(QIODevice::ReadOnly))
            for (const QByteArray &line : maps.readAll().split('\n')) {
                const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
                const QString name = QFileInfo(path).fileName();
                if (line.contains('/') && (name.startsWith(u"libasan.so") || name.startsWith(u"libubsan.so")) && !runtimes.contains(path))
                    runtimes << path;
            }
        // AddressSanitizer's runtime must come first.
        std::sort(runtimes.begin(), runtimes.end(), [](const QString &a, const QString &b) { return a.contains(u"libasan") > b.contains(u"libasan"); });
        if (!runtimes.isEmpty()) {
            env.insert(QStringLiteral("LD_PRELOAD"), runtimes.join(u' '));
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        }
        return env;
    }
    const QString program_ = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
};

TEST_P(SqliteShellTest, TheShellReadsAndChangesTheSettingsWithTheProgramsCollation)
{
    if (GetParam() != tov::db::Engine::SQLite)
        GTEST_SKIP() << "the embedded database only";
    ASSERT_FALSE(program_.isEmpty()) << "the sqlite3 shell is not installed";
    sdm().DB.ensureOpen();
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Otel Adı"), QStringLiteral("Işıklar Oteli"));
    const QString database = tov::db::ConnectionString::parse(sdm().DB.connectionStringText()).database();
    ASSERT_TRUE(QFileInfo::exists(database)) << database.toStdString();
    restart();

    const QString where = QStringLiteral(" FROM CONFIG WHERE SECTIONSTR='SİSTEM' AND KEYNAME='otel adı'");
    const Run bare = shell(database, {QStringLiteral("SELECT VALUESTR") + where}, false);
    EXPECT_NE(bare.exitCode, 0);
    EXPECT_TRUE(bare.err.contains(QStringLiteral("no such collation sequence"))) << bare.err.toStdString();

    const Run read = shell(database, {QStringLiteral("SELECT VALUESTR") + where, QStringLiteral("SELECT upper('ışık istasyonu')")});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, QStringLiteral("Işıklar Oteli\nIŞIK İSTASYONU"));

    const Run change = shell(database, {QStringLiteral("UPDATE CONFIG SET VALUESTR='Deniz Oteli' WHERE KEYNAME LIKE 'OTEL A%'"),
                                        QStringLiteral("SELECT changes()")});
    ASSERT_EQ(change.exitCode, 0) << change.err.toStdString();
    EXPECT_EQ(change.out, QStringLiteral("1"));
    sdm().DB.ensureOpen(); // the program's next start
    EXPECT_EQ(tov::core::GetParam(QStringLiteral("Sistem"), QStringLiteral("Otel Adı"), QString()), QStringLiteral("Deniz Oteli"));
}

TOV_ENGINE_TEST_SUITE(SqliteShellTest);

} // namespace
