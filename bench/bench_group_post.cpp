// A transaction group posting new rows of a framework dataset against the same rows inserted
// through the bare sqlite3 C API as one prepared statement in one transaction, with the
// connection's synchronous setting and its values formatted before the clock starts; at 10,000,
// 100,000 and 1,000,000 rows. The figure is the median of the ratios of each pair of runs.
#include "doorcard/Program.h"
#include "platform/ui/Clock.h"
#include "core/Globals.h"
#include "core/SDM.h"
#include "core/TDDSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <sqlite3.h>
#include <vector>

using namespace tov::core;

int main(int argc, char **argv)
{
    tov::ui::PinLocalTimeZone(); // as the program entry does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TOVARIN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    tov::doorcard::SetStationProgramValues();
    std::vector<int> sizes = {10000, 100000, 1000000};
    if (argc > 1)
        sizes = {atoi(argv[1])};

    TFSDM sdm;
    sdm.DB.ensureOpen();
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30));
    const QByteArray file = (home.path() + QStringLiteral("/DB/TOVARIN.db")).toUtf8();
    tov::db::Query sync = sdm.DB.queryNative(QStringLiteral("PRAGMA synchronous"));
    const QString synchronous = sync.next() ? sync.value(0).toString() : QStringLiteral("2");
    sync = tov::db::Query();
    int table = 0;
    for (const int rows : sizes) {
        // The values of both sides, formatted before the clocks start.
        std::vector<QString> roomTexts, cardTexts;
        std::vector<QByteArray> rooms, cards;
        for (int i = 0; i < rows; ++i) {
            roomTexts.push_back(QString::number(100 + i % 300));
            cardTexts.push_back(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
            rooms.push_back(roomTexts.back().toUtf8());
            cards.push_back(cardTexts.back().toUtf8());
        }
        const QByteArray date = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        const int rounds = rows >= 1000000 ? 3 : 5;
        std::vector<double> ratios;
        qint64 ours = std::numeric_limits<qint64>::max(), bare = ours;
        for (int round = 0; round < rounds; ++round, ++table) {
            const QString framework = QStringLiteral("KEYLOGB%1").arg(table), reference = QStringLiteral("KEYLOGC%1").arg(table);
            for (const QString &name : {framework, reference}) {
                tov::db::TableSpec spec{name,
                                        {{name + QStringLiteral("ID"), tov::db::FieldType::Integer},
                                         {QStringLiteral("KNO"), tov::db::FieldType::Integer},
                                         {QStringLiteral("ODANO"), tov::db::FieldType::Text, 15},
                                         {QStringLiteral("VERNO"), tov::db::FieldType::Text, 50},
                                         {QStringLiteral("KAYITTARIH"), tov::db::FieldType::DateTime}},
                                        name + QStringLiteral("ID"),
                                        tov::db::KeyKind::Identity};
                sdm.DB.dialect().createTable(spec);
            }
            QElapsedTimer t;
            t.start();
            {
                TDDTransaction group;
                group.SetCachedUpdates(true);
                TDDSet d;
                d.eTableName = framework;
                d.eFilter = QStringLiteral("1=0");
                d.setETransaction(&group);
                d.open();
                for (int i = 0; i < rows; ++i) {
                    d.append();
                    d.fieldByName(QStringLiteral("KNO")).setValue(1000 + i);
                    d.fieldByName(QStringLiteral("ODANO")).setValue(roomTexts[size_t(i)]);
                    d.fieldByName(QStringLiteral("VERNO")).setValue(cardTexts[size_t(i)]);
                    d.fieldByName(QStringLiteral("KAYITTARIH")).setValue(when);
                    d.post();
                }
                group.Post();
            }
            const qint64 oursRun = t.nsecsElapsed();

            sqlite3 *raw = nullptr;
            sqlite3_open(file.constData(), &raw);
            sqlite3_busy_timeout(raw, 5000);
            sqlite3_exec(raw, ("PRAGMA synchronous = " + synchronous.toUtf8()).constData(), nullptr, nullptr, nullptr);
            sqlite3_stmt *st = nullptr;
            const QByteArray insert = QStringLiteral("INSERT INTO %1 (KNO, ODANO, VERNO, KAYITTARIH) VALUES (?, ?, ?, ?)").arg(reference).toUtf8();
            t.restart();
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_prepare_v2(raw, insert.constData(), -1, &st, nullptr);
            for (int i = 0; i < rows; ++i) {
                sqlite3_bind_int(st, 1, 1000 + i);
                sqlite3_bind_text(st, 2, rooms[size_t(i)].constData(), int(rooms[size_t(i)].size()), SQLITE_STATIC);
                sqlite3_bind_text(st, 3, cards[size_t(i)].constData(), int(cards[size_t(i)].size()), SQLITE_STATIC);
                sqlite3_bind_text(st, 4, date.constData(), int(date.size()), SQLITE_STATIC);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
            const qint64 bareRun = t.nsecsElapsed();
            sqlite3_close(raw);
            const int a = sdm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + framework).toInt();
            const int b = sdm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + reference).toInt();
            if (a != rows || b != rows) {
                std::fprintf(stderr, "row counts differ: %d and %d of %d\n", a, b, rows);
                return 1;
            }
            sdm.DB.execNative(QStringLiteral("DROP TABLE ") + framework);
            sdm.DB.execNative(QStringLiteral("DROP TABLE ") + reference);
            ratios.push_back(double(oursRun) / double(bareRun));
            ours = std::min(ours, oursRun);
            bare = std::min(bare, bareRun);
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("%7d inserts: group post %.1f ms, bare sqlite3 prepared inserts (synchronous %s) %.1f ms; group post / bare "
                    "(median of %zu pairs): %.2f (target < 3)\n",
                    rows, ours / 1e6, qPrintable(synchronous), bare / 1e6, ratios.size(), ratios[ratios.size() / 2]);
    }
    return 0;
}
