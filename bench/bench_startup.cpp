// Start-up of the station (process start to the end of the start-up sequence, window shown)
// against a bare Qt program that opens the same SQLite file and shows a window. Both are whole
// process runs, so loading the libraries counts on both sides.
//   bench_startup            runs the comparison
//   bench_startup probe DIR  one start of the station's start-up in program folder DIR
//   bench_startup bare FILE  one start of the bare program on FILE
#include "core/Globals.h"
#include "core/SDM.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

static int probe(int argc, char **argv)
{
    qputenv("TOVARIN_HOME", argv[2]);
    QApplication app(argc, argv);
    using namespace tov::core;
    ConfigProgName = QStringLiteral("HOTEL");
    ProgramIniSection = QStringLiteral("Hotel");
    ProductCaption = QStringLiteral("Tovarin v4");
    ModuleNo = 1;
    TFSDM sdm;
    int rc = 0;
    tov::ui::guarded([&] {
        try {
            sdm.DataModuleCreate();
        } catch (...) {
            rc = 1;
            throw;
        }
    });
    QMainWindow w;
    w.show();
    QApplication::processEvents();
    return rc;
}

static int bare(int argc, char **argv)
{
    QApplication app(argc, argv);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[2]));
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        q.next();
        QMainWindow w;
        w.show();
        QApplication::processEvents();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return 0;
}

static double runMs(const QString &self, const QStringList &args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(self, args);
    p.waitForFinished(60000);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "run failed: %s %s\n%s\n", qPrintable(self), qPrintable(args.join(u' ')),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "probe") == 0)
        return probe(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "bare") == 0)
        return bare(argc, argv);

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const int runs = 7;
    QTemporaryDir root;
    std::vector<double> first, warm, reference;
    for (int i = 0; i < runs; ++i) {
        const QString home = root.filePath(QStringLiteral("first%1").arg(i));
        QDir().mkpath(home);
        first.push_back(runMs(self, {QStringLiteral("probe"), home}));
    }
    const QString home = root.filePath(QStringLiteral("first0"));
    const QString file = home + QStringLiteral("/DB/TOVARIN.db");
    for (int i = 0; i < runs; ++i) {
        warm.push_back(runMs(self, {QStringLiteral("probe"), home}));
        reference.push_back(runMs(self, {QStringLiteral("bare"), file}));
    }
    const double f = median(first), w = median(warm), r = median(reference);
    std::printf("start-up medians of %d runs: first %.1f ms, warm %.1f ms, bare Qt + SQLite %.1f ms\n", runs, f, w, r);
    std::printf("first start / bare program: %.2f\n", f / r);
    std::printf("warm start / bare program: %.2f (target < 2)\n", w / r);
    return 0;
}
