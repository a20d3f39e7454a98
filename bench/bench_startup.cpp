// Start-up of the station: the real program's run from process start until its login window is
// shown, against a separately built bare Qt program from its start until its one dialog is shown,
// each a fresh process started by this one, in turn, on the same display platform. Beside the
// time the resident memory of both at that moment. The station runs on a program folder with the
// demo hotel that has started once before (a warm start, as every morning at a front desk).
//   bench_startup [runs]
//   bench_startup station DIR   one run of the station in program folder DIR (a side of the pair)
#include "bench_startup_probe.h"
#include "doorcard/Program.h"
#include "platform/ui/Clock.h"
#include "reports/StdFtp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run {
    double ms = 0;
    long rssKb = 0;
};

// Starts one side and waits for its "SHOWN" line.
Run runUntilShown(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray out;
    while (!out.contains('\n')) {
        if (!p.waitForReadyRead(60000)) {
            std::fprintf(stderr, "%s did not show its window: %s\n", qPrintable(program), p.readAllStandardError().constData());
            std::exit(1);
        }
        out += p.readAllStandardOutput();
    }
    Run r{t.nsecsElapsed() / 1e6, 0};
    p.waitForFinished(10000);
    if (!out.startsWith("SHOWN ")) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), out.constData());
        std::exit(1);
    }
    r.rssKb = out.mid(6).trimmed().toLong();
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "station") == 0) {
        // The program's own entry, up to its login window.
        qputenv("TOVARIN_HOME", argv[2]);
        tov::ui::PinLocalTimeZone();
        QApplication app(argc, argv);
        ReportWhenShown report(QStringLiteral("FLogin"));
        app.installEventFilter(&report);
        tov::reports::InstallReportFtpTransfers();
        return tov::doorcard::RunStation();
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TOVARIN_HOME"), home);
    // The demo hotel, as scripts/run makes it, and one first start.
    QDir().mkpath(home);
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(bin + QStringLiteral("/tovarin-demo"), {home});
    if (!demo.waitForFinished(60000) || demo.exitCode() != 0) {
        std::fprintf(stderr, "the demo hotel was not made: %s\n", demo.readAllStandardError().constData());
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath(), bare = bin + QStringLiteral("/bench_startup_bare");
    const Run first = runUntilShown(self, {QStringLiteral("station"), home}, env);
    std::vector<double> station, reference, ratios, stationRss, bareRss;
    for (int i = 0; i < runs; ++i) {
        const Run s = runUntilShown(self, {QStringLiteral("station"), home}, env);
        const Run b = runUntilShown(bare, {}, env);
        station.push_back(s.ms);
        reference.push_back(b.ms);
        ratios.push_back(s.ms / b.ms);
        stationRss.push_back(double(s.rssKb));
        bareRss.push_back(double(b.rssKb));
    }
    std::printf("process start to shown login window, medians of %d pairs: station %.1f ms (its first start %.1f ms), bare Qt dialog "
                "%.1f ms\n",
                runs, median(station), first.ms, median(reference));
    std::printf("resident memory at that moment: station %.0f kB, bare Qt dialog %.0f kB\n", median(stationRss), median(bareRss));
    std::printf("startup_vs_bare_qt: %.2f (target < 2)\n", median(ratios));
    std::printf("startup_memory_vs_bare_qt: %.2f (target < 1.5)\n", median(stationRss) / median(bareRss));
    return 0;
}
