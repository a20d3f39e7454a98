// A transaction group posting 10,000 new rows of a framework dataset against the same rows
// inserted through the bare sqlite3 C API as one prepared statement in one transaction.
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

using namespace tov::core;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TOVARIN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    ConfigProgName = QStringLiteral("HOTEL");
    ModuleNo = 1;
    const int rows = argc > 1 ? atoi(argv[1]) : 10000;

    TFSDM sdm;
    sdm.DB.ensureOpen();
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30));
    const QByteArray file = (home.path() + QStringLiteral("/DB/TOVARIN.db")).toUtf8();
    // Several rounds on fresh tables; the best round of each side counts, so a busy machine
    // does not decide the figure.
    const int rounds = 5;
    qint64 ours = std::numeric_limits<qint64>::max(), bare = ours;
    int a = 0, b = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString framework = QStringLiteral("KEYLOGB%1").arg(round), reference = QStringLiteral("KEYLOGC%1").arg(round);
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
                d.fieldByName(QStringLiteral("ODANO")).setValue(QString::number(100 + i % 300));
                d.fieldByName(QStringLiteral("VERNO")).setValue(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
                d.fieldByName(QStringLiteral("KAYITTARIH")).setValue(when);
                d.post();
            }
            group.Post();
        }
        ours = std::min(ours, t.nsecsElapsed());

        sqlite3 *raw = nullptr;
        sqlite3_open(file.constData(), &raw);
        sqlite3_busy_timeout(raw, 5000);
        t.restart();
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        const QByteArray insert = QStringLiteral("INSERT INTO %1 (KNO, ODANO, VERNO, KAYITTARIH) VALUES (?, ?, ?, ?)").arg(reference).toUtf8();
        sqlite3_prepare_v2(raw, insert.constData(), -1, &st, nullptr);
        for (int i = 0; i < rows; ++i) {
            sqlite3_bind_int(st, 1, 1000 + i);
            const QByteArray room = QByteArray::number(100 + i % 300);
            const QByteArray card = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')).toUtf8();
            const QByteArray date = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(st, 2, room.constData(), int(room.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, card.constData(), int(card.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        bare = std::min(bare, t.nsecsElapsed());
        sqlite3_close(raw);
        a = sdm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + framework).toInt();
        b = sdm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + reference).toInt();
        if (a != rows || b != rows)
            break;
    }
    if (a != rows || b != rows) {
        std::fprintf(stderr, "row counts differ: %d and %d of %d\n", a, b, rows);
        return 1;
    }
    std::printf("group post of %d inserts: %.1f ms, bare sqlite3 prepared inserts: %.1f ms\n", rows, ours / 1e6, bare / 1e6);
    std::printf("group post / bare sqlite3: %.2f (target < 3)\n", double(ours) / double(bare));
    return 0;
}
