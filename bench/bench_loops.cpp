// A T-SQL loop as the connection runs it (WHILE @i < N SET @i = @i + 1: each round evaluates
// the condition and the assignment as engine statements) against N executions of the same
// statement by the connection: `SELECT ? + 1` kept prepared and run with each value (the
// cheapest way a caller reaches the engine), and the same read back as a value (the way the
// loop's assignment reads it). The figures are the loop's time per round over the reference's
// time per execution. SQLite always, PostgreSQL when TOVARIN_TEST_PG names a server. N of 10k,
// 100k and 1M (PostgreSQL: 10k and 100k unless a third argument asks for 1M), median of the
// per-pair ratios.
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tov::db;

namespace {

struct Ratios {
    double kept, read;
};

Ratios measure(Connection &c, int n, int pairs)
{
    const QString loop = QStringLiteral("DECLARE @i int = 0\nWHILE @i < %1 SET @i = @i + 1\nSELECT @i").arg(n);
    std::vector<double> kept, read;
    QElapsedTimer t;
    for (int p = 0; p < pairs; ++p) {
        t.start();
        if (c.scalar(loop).toInt() != n) {
            std::fprintf(stderr, "the loop did not count to %d\n", n);
            std::exit(1);
        }
        const double ours = double(t.nsecsElapsed());
        t.restart();
        for (int i = 0; i < n; ++i)
            c.exec(QStringLiteral("SELECT ? + 1"), {i});
        const double refKept = double(t.nsecsElapsed());
        t.restart();
        int v = 0;
        while (v < n)
            v = c.scalar(QStringLiteral("SELECT ? + 1"), {v}).toInt();
        const double refRead = double(t.nsecsElapsed());
        kept.push_back(ours / refKept);
        read.push_back(ours / refRead);
    }
    std::sort(kept.begin(), kept.end());
    std::sort(read.begin(), read.end());
    return {kept[kept.size() / 2], read[read.size() / 2]};
}

void runEngine(const QString &connection, const char *name, const std::vector<int> &counts, int pairs)
{
    Connection c;
    c.open(connection);
    c.setCommandTimeout(3600); // the loop's limit, far beyond what these take
    for (const int n : counts) {
        QElapsedTimer t;
        t.start();
        const Ratios r = measure(c, n, pairs);
        std::printf("%-10s %8d rounds: loop round / kept statement %.2f, / statement read back %.2f (%.1f s)\n", name, n, r.kept,
                    r.read, double(t.elapsed()) / 1000.0);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const bool pgMillion = argc > 2 && atoi(argv[2]) > 0;
    runEngine(QStringLiteral("Engine=SQLite;Data Source=:memory:"), "SQLite", {10000, 100000, 1000000}, pairs);
    const QByteArray pg = qgetenv("TOVARIN_TEST_PG");
    if (!pg.isEmpty()) {
        std::vector<int> counts{10000, 100000};
        if (pgMillion)
            counts.push_back(1000000);
        runEngine(QString::fromUtf8(pg), "PostgreSQL", counts, pairs);
    }
    return 0;
}
