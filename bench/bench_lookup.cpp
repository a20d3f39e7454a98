// One-row lookup through the program's connection against the bare sqlite3 C API running the
// same query on the same file. Both sides prepare the statement each time, as a lookup does.
#include "platform/ui/Clock.h"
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
    tov::ui::PinLocalTimeZone(); // as the program entry does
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
    // Runs the lookups of `sqlFor` through the connection and through the bare C API.
    auto measure = [&](auto &&sqlAt, qint64 &ours, qint64 &bare, qint64 &sumOurs, qint64 &sumBare) {
        t.start();
        for (int i = 0; i < lookups; ++i)
            sumOurs += c.scalar(sqlAt(i)).toString().size();
        ours = t.nsecsElapsed();
        t.restart();
        for (int i = 0; i < lookups; ++i) {
            const QByteArray sql = sqlAt(i).toUtf8();
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &st, nullptr);
            if (sqlite3_step(st) == SQLITE_ROW)
                sumBare += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).size();
            sqlite3_finalize(st);
        }
        bare = t.nsecsElapsed();
    };
    // The same lookup again and again (its translation is cached), then lookups whose texts all
    // differ (each translated once).
    const QString same = sqlFor(17);
    qint64 ours = 0, bare = 0, checksum = 0, checksum2 = 0;
    measure([&](int) { return same; }, ours, bare, checksum, checksum2);
    qint64 oursDistinct = 0, bareDistinct = 0;
    measure(sqlFor, oursDistinct, bareDistinct, checksum, checksum2);
    sqlite3_close(raw);
    if (checksum != checksum2) {
        std::fprintf(stderr, "lookup results differ: %lld vs %lld\n", (long long)checksum, (long long)checksum2);
        return 1;
    }
    std::printf("one-row lookup, %d lookups: connection %.2f us, bare sqlite3 %.2f us\n", lookups, ours / 1000.0 / lookups,
                bare / 1000.0 / lookups);
    std::printf("lookups of distinct texts, each translated once: connection %.2f us, bare sqlite3 %.2f us (ratio %.2f)\n",
                oursDistinct / 1000.0 / lookups, bareDistinct / 1000.0 / lookups, double(oursDistinct) / double(bareDistinct));
    std::printf("lookup through connection / bare sqlite3: %.2f (target < 1.5)\n", double(ours) / double(bare));
    return 0;
}
