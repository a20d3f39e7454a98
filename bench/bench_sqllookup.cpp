// The program's one-value lookup, SqlLookup, against the bare sqlite3 C API running the same
// query as one statement prepared once (bound value, step, reset), on the same file with the
// same collation, at 10,000, 100,000 and 1,000,000 rows. Rounds alternate the two sides; the
// figure is the median of the ratios of each pair of runs.
#include "bench_station.h"
#include "platform/ui/Clock.h"
#include "core/Globals.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"
#include "platform/db/SqliteFunctions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace tov::core;

int main(int argc, char **argv)
{
    BenchStation station(argc, argv);
    const int lookups = argc > 1 ? atoi(argv[1]) : 20000;
    std::vector<int> sizes = {10000, 100000, 1000000};
    if (argc > 2)
        sizes = {atoi(argv[2])};

    TFSDM sdm;
    sdm.DB.ensureOpen();
    const QByteArray file = (station.home.path() + QStringLiteral("/DB/TOVARIN.db")).toUtf8();
    int inserted = 0;
    sdm.DB.execNative(QStringLiteral("CREATE TABLE BENCHODA (ODANO VARCHAR(10) COLLATE TRNOCASE PRIMARY KEY, LOCKNO VARCHAR(20))"));
    for (const int rows : sizes) {
        sdm.DB.begin();
        for (; inserted < rows; ++inserted)
            sdm.DB.execNative(QStringLiteral("INSERT INTO BENCHODA VALUES (?, ?)"), {QString::number(100000 + inserted), QString::number(5000 + inserted)});
        sdm.DB.commit();

        sqlite3 *raw = nullptr;
        sqlite3_open(file.constData(), &raw);
        tov::db::registerSqliteFunctions(raw);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT LOCKNO FROM BENCHODA WHERE ODANO=?", -1, &st, nullptr);
        const int key = 100000 + (rows * 7) / 13;
        const QString sql = QStringLiteral("SELECT LOCKNO FROM BENCHODA WHERE ODANO='%1'").arg(key);
        const QByteArray keyText = QByteArray::number(key);
        qint64 sumOurs = 0, sumBare = 0;
        for (int i = 0; i < 200; ++i)
            sumOurs += SqlLookup(sql).size();
        sumOurs = 0;

        std::vector<double> ratios;
        qint64 bestOurs = std::numeric_limits<qint64>::max(), bestBare = bestOurs;
        QElapsedTimer t;
        for (int round = 0; round < 7; ++round) {
            t.start();
            for (int i = 0; i < lookups; ++i)
                sumOurs += SqlLookup(sql).size();
            const qint64 ours = t.nsecsElapsed();
            t.restart();
            for (int i = 0; i < lookups; ++i) {
                sqlite3_bind_text(st, 1, keyText.constData(), int(keyText.size()), SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW)
                    sumBare += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0)).size();
                sqlite3_reset(st);
            }
            const qint64 bare = t.nsecsElapsed();
            ratios.push_back(double(ours) / double(bare));
            bestOurs = std::min(bestOurs, ours);
            bestBare = std::min(bestBare, bare);
        }
        sqlite3_finalize(st);
        sqlite3_close(raw);
        if (sumOurs != sumBare || sumOurs == 0) {
            std::fprintf(stderr, "lookup results differ: %lld vs %lld\n", (long long)sumOurs, (long long)sumBare);
            return 1;
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("%7d rows: SqlLookup %.2f us, bare prepared-once %.2f us; SqlLookup / bare (median of %zu pairs): %.2f (target < 1.5)\n",
                    rows, bestOurs / 1000.0 / lookups, bestBare / 1000.0 / lookups, ratios.size(), ratios[ratios.size() / 2]);
    }
    return 0;
}
