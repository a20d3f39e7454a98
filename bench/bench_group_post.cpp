// A transaction group posting 10,000 new rows of a framework dataset against the same rows
// inserted through the bare sqlite3 C API as one prepared statement in one transaction.
#include "core/Globals.h"
#include "core/SDM.h"
#include "core/TDDSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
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
    tov::db::TableSpec spec{QStringLiteral("KEYLOGB"),
                            {{QStringLiteral("KEYLOGBID"), tov::db::FieldType::Integer},
                             {QStringLiteral("KNO"), tov::db::FieldType::Integer},
                             {QStringLiteral("ODANO"), tov::db::FieldType::Text, 15},
                             {QStringLiteral("VERNO"), tov::db::FieldType::Text, 50},
                             {QStringLiteral("KAYITTARIH"), tov::db::FieldType::DateTime}},
                            QStringLiteral("KEYLOGBID"),
                            tov::db::KeyKind::Identity};
    sdm.DB.dialect().createTable(spec);
    spec.name = QStringLiteral("KEYLOGC");
    spec.columns[0].name = QStringLiteral("KEYLOGCID");
    spec.keyColumn = QStringLiteral("KEYLOGCID");
    sdm.DB.dialect().createTable(spec);
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30));

    QElapsedTimer t;
    t.start();
    {
        TDDTransaction group;
        group.SetCachedUpdates(true);
        TDDSet d;
        d.eTableName = QStringLiteral("KEYLOGB");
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
    const qint64 ours = t.nsecsElapsed();
    sdm.DB.close();

    sqlite3 *raw = nullptr;
    sqlite3_open((home.path() + QStringLiteral("/DB/TOVARIN.db")).toUtf8().constData(), &raw);
    t.restart();
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO KEYLOGC (KNO, ODANO, VERNO, KAYITTARIH) VALUES (?, ?, ?, ?)", -1, &st, nullptr);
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
    const qint64 bare = t.nsecsElapsed();
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(raw, "SELECT (SELECT COUNT(*) FROM KEYLOGB), (SELECT COUNT(*) FROM KEYLOGC)", -1, &count, nullptr);
    sqlite3_step(count);
    const int a = sqlite3_column_int(count, 0), b = sqlite3_column_int(count, 1);
    sqlite3_finalize(count);
    sqlite3_close(raw);
    if (a != rows || b != rows) {
        std::fprintf(stderr, "row counts differ: %d and %d of %d\n", a, b, rows);
        return 1;
    }
    std::printf("group post of %d inserts: %.1f ms, bare sqlite3 prepared inserts: %.1f ms\n", rows, ours / 1e6, bare / 1e6);
    std::printf("group post / bare sqlite3: %.2f (target < 3)\n", double(ours) / double(bare));
    return 0;
}
