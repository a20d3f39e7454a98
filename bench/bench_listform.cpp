// Opening a standard list form on 100,000 rows, from construction until its first screen is
// painted, against a bare QTableView over QSqlQueryModel on the same SELECT and the same SQLite
// file. Both read the rows as the screen needs them. The figure is the ratio of the medians.
#include "StdForms/StdDev.h"
#include "core/Globals.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"

#include <QApplication>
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

constexpr int kRows = 100000;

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TOVARIN_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    using namespace tov::core;
    ConfigProgName = QStringLiteral("HOTEL");
    ProgramIniSection = QStringLiteral("Hotel");
    ProductCaption = QStringLiteral("Tovarin v4");
    ModuleNo = 1;
    TFSDM sdm;
    sdm.DB.ensureOpen();
    const QString file = home.filePath(QStringLiteral("DB/TOVARIN.db"));

    sdm.DB.execNative(QStringLiteral("CREATE TABLE BENCHLISTE (ID INTEGER PRIMARY KEY, ODANO VARCHAR(10), ADI VARCHAR(50), "
                                     "ULKE VARCHAR(30), TUTAR FLOAT, GIRIS DATETIME)"));
    sdm.DB.execNative(QStringLiteral("BEGIN"));
    for (int r = 0; r < kRows; ++r)
        sdm.DB.execNative(QStringLiteral("INSERT INTO BENCHLISTE VALUES (?,?,?,?,?,?)"),
                          {r + 1, QString::number(100 + (r * 7919) % 900), QStringLiteral("Misafir %1").arg(r),
                           QStringLiteral("Ülke %1").arg(r % 50), double((r * 37) % 10000) / 4.0,
                           QStringLiteral("2024-03-%1 12:00:00").arg(1 + r % 28, 2, 10, QChar(u'0'))});
    sdm.DB.execNative(QStringLiteral("COMMIT"));
    // No row limit: the form reads the whole table as it scrolls, like the reference.
    ExecSql(QStringLiteral("INSERT INTO FORMLAR (FORMADI,LBASLIK) VALUES ('FBENCHLISTE','Liste')"));

    const int runs = 9;
    std::vector<double> form, bare;
    for (int i = 0; i < runs; ++i) {
        {
            QElapsedTimer t;
            t.start();
            auto *f = new TFBench();
            f->resize(1000, 700);
            f->DoCreate();
            const double created = double(t.nsecsElapsed()) / 1e6;
            f->show();
            const double shown = double(t.nsecsElapsed()) / 1e6;
            QApplication::processEvents();
            const double events = double(t.nsecsElapsed()) / 1e6;
            const QPixmap shot = f->grab();
            if (qEnvironmentVariableIsSet("BENCH_PHASES"))
                std::fprintf(stderr, "events %.1f\n", events);
            if (qEnvironmentVariableIsSet("BENCH_PHASES"))
                std::fprintf(stderr, "created %.1f shown %.1f painted %.1f fetched %d\n", created, shown, double(t.nsecsElapsed()) / 1e6, f->tDBG->fetchedCount());
            form.push_back(double(t.nsecsElapsed()) / 1e6);
            if (f->tDBG->fetchedCount() == 0 || shot.isNull())
                std::fprintf(stderr, "the form showed no rows\n");
            delete f;
        }
        if (qEnvironmentVariableIsSet("BENCH_PHASES")) {
            QElapsedTimer t;
            t.start();
            tov::core::TDDSet ds;
            ds.setConnection(&sdm.DB);
            ds.eTableName = QStringLiteral("BENCHLISTE");
            ds.open();
            tov::stdforms::StdDevModel m(&ds);
            tov::grid::GridView g;
            g.resize(1000, 700);
            g.setServerMode(true);
            g.setFilterRowVisible(true);
            g.setModel(&m);
            g.addMissingColumns();
            const double opened = double(t.nsecsElapsed()) / 1e6;
            g.show();
            QApplication::processEvents();
            const double events = double(t.nsecsElapsed()) / 1e6;
            g.grab();
            std::fprintf(stderr, "bare grid: opened %.1f events %.1f painted %.1f\n", opened, events, double(t.nsecsElapsed()) / 1e6);
            g.setModel(nullptr);
        }
        {
            QElapsedTimer t;
            t.start();
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
            db.setDatabaseName(file);
            db.open();
            auto *model = new QSqlQueryModel;
            model->setQuery(QStringLiteral("SELECT * FROM BENCHLISTE"), db);
            auto *view = new QTableView;
            view->resize(1000, 700);
            view->setModel(model);
            view->show();
            QApplication::processEvents();
            const QPixmap shot = view->grab();
            bare.push_back(double(t.nsecsElapsed()) / 1e6);
            delete view;
            delete model;
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("bare"));
        }
    }
    const double f = median(form), b = median(bare);
    std::printf("first screen of a %d-row list, medians of %d runs: list form %.1f ms, QTableView + QSqlQueryModel %.1f ms\n",
                kRows, runs, f, b);
    std::printf("list form / bare view: %.2f (target < 1.5)\n", f / b);
    return 0;
}
