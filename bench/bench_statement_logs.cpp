// The main connection's statements with the shared data module's statement watch attached and
// every log switched off (the program as it runs), against the same statements with no watch on
// the connection at all, at 10,000, 100,000 and 1,000,000 statements. Each statement is an
// UPDATE of one row by key inside one transaction per run. Rounds alternate which side runs first; the
// figure is the median of the ratios of each pair of runs.
#include "bench_station.h"
#include "core/Globals.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "core/TimingTrace.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

using namespace tov::core;

int main(int argc, char **argv)
{
    BenchStation station(argc, argv);
    std::vector<int> sizes = {10000, 100000, 1000000};
    if (argc > 1)
        sizes = {atoi(argv[1])};

    TFSDM sdm;
    sdm.DB.ensureOpen();
    ParamCacheOn = true;
    SetParam(QStringLiteral("TransLog"), QStringLiteral("Transaction Log Aktif"), QStringLiteral("0"));
    SlowSqlLogOn = false;
    TimingTraceOn = false;
    sdm.DB.execNative(QStringLiteral("CREATE TABLE BENCHLOG (ID INTEGER PRIMARY KEY, N INTEGER)"));
    sdm.DB.begin();
    for (int i = 0; i < 1000; ++i)
        sdm.DB.execNative(QStringLiteral("INSERT INTO BENCHLOG VALUES (?, 0)"), {i});
    sdm.DB.commit();

    const QString update = QStringLiteral("UPDATE BENCHLOG SET N=N+1 WHERE ID=?");
    auto run = [&](int statements) {
        QElapsedTimer t;
        t.start();
        sdm.DB.begin();
        for (int i = 0; i < statements; ++i)
            sdm.DB.exec(update, {i % 1000});
        sdm.DB.commit();
        return t.nsecsElapsed();
    };
    run(2000);

    for (const int statements : sizes) {
        const int rounds = statements >= 1000000 ? 3 : statements >= 100000 ? 5 : 9;
        std::vector<double> ratios;
        qint64 bestHooked = std::numeric_limits<qint64>::max(), bestBare = bestHooked;
        for (int round = 0; round < rounds; ++round) {
            // Each side goes first in every other round, so the growth of the file between
            // the two runs of a pair weighs on both alike.
            qint64 hooked = 0, bare = 0;
            auto watched = [&] {
                sdm.Logs.attach();
                hooked = run(statements);
            };
            auto unwatched = [&] {
                sdm.Logs.detach();
                bare = run(statements);
            };
            if (round % 2 == 0) {
                watched();
                unwatched();
            } else {
                unwatched();
                watched();
            }
            ratios.push_back(double(hooked) / double(bare));
            bestHooked = std::min(bestHooked, hooked);
            bestBare = std::min(bestBare, bare);
        }
        sdm.Logs.attach();
        std::sort(ratios.begin(), ratios.end());
        std::printf("%8d statements: watched, logs off %.3f us, no watch %.3f us per statement; watched / no watch (median of %zu pairs): %.3f "
                    "(target 1.00 +- noise)\n",
                    statements, bestHooked / 1000.0 / statements, bestBare / 1000.0 / statements, ratios.size(), ratios[ratios.size() / 2]);
    }
    return 0;
}
