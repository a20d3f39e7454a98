// The first opening of a standard list form in a session, from construction until its first
// screen is painted, against a bare QTableView over QSqlQueryModel on the same SELECT and the same
// SQLite file. Each side runs in a fresh process (its libraries loaded, its connection open, nothing
// read yet), the two in turn; both read the rows as the screen needs them. The figure is the median
// of the ratios per pair, at 10,000, 100,000 and 1,000,000 rows.
//   bench_listform [pairs]
//   bench_listform form HOME | bare FILE   one side of a pair
#include "platform/ui/Clock.h"
#include "StdForms/StdDev.h"
#include "core/Globals.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"

#include <QApplication>
#include <QProcess>
#include "platform/text/ProgramFolder.h"
#include <unistd.h>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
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

class TFBench : public tov::stdforms::TFStdDev {
public:
    TFBench()
    {
        setObjectName(QStringLiteral("FBenchListe"));
        setWindowTitle(QStringLiteral("Liste"));
        tDBG->eTableName = QStringLiteral("BENCHLISTE");
    }
};

void setStationValues()
{
    using namespace tov::core;
    ConfigProgName = QStringLiteral("HOTEL");
    ProgramIniSection = QStringLiteral("Hotel");
    ProductCaption = QStringLiteral("Tovarin v4");
    ModuleNo = 1;
    tov::text::setProgramFolderVariable(QStringLiteral("TOVARIN_HOME"));
}

// One side: the first list of the session, as the form opens it.
int formSide(int argc, char **argv)
{
    qputenv("TOVARIN_HOME", argv[2]);
    QApplication app(argc, argv);
    setStationValues();
    tov::core::TFSDM sdm;
    sdm.DB.ensureOpen();
    QElapsedTimer t;
    t.start();
    auto *f = new TFBench();
    f->resize(1000, 700);
    f->DoCreate();
    f->show();
    QApplication::processEvents();
    const QPixmap shot = f->grab();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (f->tDBG->fetchedCount() == 0 || shot.isNull()) {
        std::fprintf(stderr, "the form showed no rows\n");
        return 1;
    }
    std::printf("MS %.3f\n", ms);
    std::fflush(stdout);
    ::_exit(0);
}

// The other side: a bare view over a query model, its connection opened first as well.
int bareSide(int argc, char **argv)
{
    QApplication app(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[2]));
    if (!db.open())
        return 1;
    QElapsedTimer t;
    t.start();
    auto *model = new QSqlQueryModel;
    model->setQuery(QStringLiteral("SELECT * FROM BENCHLISTE"), db);
    auto *view = new QTableView;
    view->resize(1000, 700);
    view->setModel(model);
    view->show();
    QApplication::processEvents();
    const QPixmap shot = view->grab();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (model->rowCount() == 0 || shot.isNull())
        return 1;
    std::printf("MS %.3f\n", ms);
    std::fflush(stdout);
    ::_exit(0);
}

double runSide(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(120000);
    const QByteArray out = p.readAllStandardOutput();
    if (!out.startsWith("MS ")) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
        std::exit(1);
    }
    return out.mid(3).trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    tov::ui::PinLocalTimeZone(); // as the program entry does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "form") == 0)
        return formSide(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "bare") == 0)
        return bareSide(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QApplication app(argc, argv);
    setStationValues();
    for (const int rows : {10000, 100000, 1000000}) {
        QTemporaryDir home;
        qputenv("TOVARIN_HOME", home.path().toUtf8());
        tov::text::setProgramFolderForTesting(home.path());
        {
            tov::core::TFSDM sdm;
            sdm.DB.ensureOpen();
            sdm.DB.execNative(QStringLiteral("CREATE TABLE BENCHLISTE (ID INTEGER PRIMARY KEY, ODANO VARCHAR(10), ADI VARCHAR(50), "
                                             "ULKE VARCHAR(30), TUTAR FLOAT, GIRIS DATETIME)"));
            sdm.DB.execNative(QStringLiteral("WITH RECURSIVE n(r) AS (SELECT 0 UNION ALL SELECT r + 1 FROM n WHERE r < %1) "
                                             "INSERT INTO BENCHLISTE SELECT r + 1, CAST(100 + (r * 7919) % 900 AS TEXT), 'Misafir ' || r, "
                                             "'Ülke ' || (r % 50), ((r * 37) % 10000) / 4.0, printf('2024-03-%02d 12:00:00', 1 + r % 28) FROM n")
                                  .arg(rows - 1));
            // No row limit: the form reads the whole table as it scrolls, like the reference.
            tov::core::ExecSql(QStringLiteral("INSERT INTO FORMLAR (FORMADI,LBASLIK) VALUES ('FBENCHLISTE','Liste')"));
            sdm.DataModuleDestroy();
        }
        const QString file = home.filePath(QStringLiteral("DB/TOVARIN.db"));
        runSide({QStringLiteral("form"), home.path()}); // the first start of the folder is not counted
        std::vector<double> form, bare, ratio;
        for (int i = 0; i < pairs; ++i) {
            form.push_back(runSide({QStringLiteral("form"), home.path()}));
            bare.push_back(runSide({QStringLiteral("bare"), file}));
            ratio.push_back(form.back() / bare.back());
        }
        std::printf("first screen of a %d-row list in a fresh process, medians of %d pairs: list form %.1f ms, QTableView + "
                    "QSqlQueryModel %.1f ms, first_list_open_vs_bare_view: %.2f (target < 1.5)\n",
                    rows, pairs, median(form), median(bare), median(ratio));
    }
    return 0;
}
