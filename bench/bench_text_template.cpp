// A list template over N rows rendered to a text file by the program's own routine
// (RunTextTemplate: the marker query on the shared query, the band, the file output), against
// the sqlite3 shell printing the same query with the same fixed widths (printf in its SELECT)
// into a file. Each pair of runs gives a ratio; the figure is the median ratio per size.
#include "bench_station.h"
#include "platform/ui/Clock.h"
#include "core/Globals.h"
#include "core/SDM.h"
#include "platform/ui/Prompt.h"
#include "reports/TextReports.h"
#include "reports/template/TemplateFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    BenchStation station(argc, argv);
    using namespace tov::core;
    TFSDM sdm;
    sdm.DB.ensureOpen();
    const QString db = station.home.filePath(QStringLiteral("DB/TOVARIN.db"));
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        std::fprintf(stderr, "sqlite3 shell not found\n");
        return 1;
    }
    const int maxRows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000000;
    sdm.DB.execNative(QStringLiteral("CREATE TABLE BENCHLISTE (ID INTEGER PRIMARY KEY, ODANO VARCHAR(10), ADI VARCHAR(50), "
                                     "TUTAR FLOAT)"));
    sdm.DB.execNative(QStringLiteral("BEGIN"));
    for (int r = 0; r < maxRows; ++r)
        sdm.DB.execNative(QStringLiteral("INSERT INTO BENCHLISTE VALUES (?,?,?,?)"),
                          {r + 1, QString::number(100 + (r * 7919) % 900), QStringLiteral("Misafir Şükrü %1").arg(r),
                           double((r * 37) % 100000) / 4.0});
    sdm.DB.execNative(QStringLiteral("COMMIT"));

    tov::ui::ScriptedPrompts script;
    tov::ui::ScopedPrompts scope(script);
    const QString ours = station.home.filePath(QStringLiteral("ours.txt"));
    const QString theirs = station.home.filePath(QStringLiteral("theirs.txt"));

    std::printf("rows      ours_ms   sqlite3_ms  ratio(median of pairs)\n");
    for (int rows : {10000, 100000, 1000000}) {
        if (rows > maxRows)
            break;
        const QString where = QStringLiteral("FROM BENCHLISTE WHERE ID <= %1 ORDER BY ID").arg(rows);
        tov::reports::writeTemplateFile(tov::reports::templatePath(QStringLiteral("BENCH.LST")),
                                        {QStringLiteral(" Konuk Listesi"), QStringLiteral(" No       Oda      Adı                    Tutar"),
                                         QStringLiteral(" -------- -------- ---------------------- --------------"),
                                         QStringLiteral(">>>>>>>>>>>>>>>"), QStringLiteral("SELECT ID, ODANO, ADI, TUTAR ") + where,
                                         QStringLiteral("{[ID    ] [ODANO ] [ADI                 ] [|2TUTAR     ]}")});
        const QString sql = QStringLiteral("SELECT printf(' %-8s %-8s %-22s %14.2f ', ID, ODANO, substr(ADI, 1, 22), TUTAR) ") + where;
        const int runs = rows >= 1000000 ? 3 : 7;
        std::vector<double> ratios, a, b;
        for (int i = 0; i < runs; ++i) {
            script.enter(ours);
            ListOutputType = 3;
            QElapsedTimer t;
            t.start();
            tov::reports::RunTextTemplate(QStringLiteral("BENCH.LST"), nullptr, nullptr);
            const double mine = double(t.nsecsElapsed()) / 1e6;

            QProcess p;
            p.setStandardOutputFile(theirs);
            t.restart();
            p.start(shell, {QStringLiteral("-batch"), db, sql});
            p.waitForFinished(-1);
            const double ref = double(t.nsecsElapsed()) / 1e6;
            a.push_back(mine);
            b.push_back(ref);
            ratios.push_back(mine / ref);
        }
        std::printf("%-9d %8.1f %11.1f  %.2f   (files %lld / %lld bytes)\n", rows, median(a), median(b), median(ratios),
                    qlonglong(QFileInfo(ours).size()), qlonglong(QFileInfo(theirs).size()));
        std::fflush(stdout);
    }
    return 0;
}
