// One-row lookup through the program's connection against the bare sqlite3 C API running the
// same query on the same file. Both sides prepare the statement each time, as a lookup does.
#include "platform/db/Connection.h"
#include "platform/db/SqliteFunctions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace tov::db;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    const int rows = 10000;
    const int lookups = argc > 1 ? atoi(argv[1]) : 20000;

    Connection c;
    c.open(QStringLiteral("Engine=SQLite;Data Source=") + file);
    c.execNative(QStringLiteral("CREATE TABLE KAPIKILITODALAR (ODANO VARCHAR(10) COLLATE TRNOCASE PRIMARY KEY, LOCKNO VARCHAR(20))"));
    c.begin();
    for (int i = 0; i < rows; ++i)
        c.execNative(QStringLiteral("INSERT INTO KAPIKILITODALAR VALUES (?, ?)"), {QString::number(100 + i), QString::number(5000 + i)});
    c.commit();

    auto sqlFor = [](int i) { return QStringLiteral("SELECT LOCKNO FROM KAPIKILITODALAR WHERE ODANO='%1'").arg(100 + (i * 7919) % rows); };

    // Warm both paths (translation cache, page cache).
    for (int i = 0; i < 100; ++i)
        c.scalar(sqlFor(i));

    sqlite3 *raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    registerSqliteFunctions(raw);
    QElapsedTimer t;

    t.start();
    qint64 checksum = 0;
    for (int i = 0; i < lookups; ++i)
        checksum += c.scalar(sqlFor(i)).toString().size();
    const qint64 ours = t.nsecsElapsed();

    t.restart();
    qint64 checksum2 = 0;
    for (int i = 0; i < lookups; ++i) {
        const QByteArray sql = sqlFor(i).toUtf8();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            checksum2 += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).size();
        sqlite3_finalize(st);
    }
    const qint64 bare = t.nsecsElapsed();
    sqlite3_close(raw);

    if (checksum != checksum2) {
        std::fprintf(stderr, "lookup results differ: %lld vs %lld\n", (long long)checksum, (long long)checksum2);
        return 1;
    }
    std::printf("one-row lookup, %d lookups: connection %.2f us, bare sqlite3 %.2f us\n", lookups, ours / 1000.0 / lookups,
                bare / 1000.0 / lookups);
    std::printf("lookup through connection / bare sqlite3: %.2f (target < 1.5)\n", double(ours) / double(bare));
    return 0;
}
