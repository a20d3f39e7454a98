// A transaction group posting rows of a framework dataset against the same work done through
// the bare sqlite3 C API as one prepared statement in one transaction, with the connection's
// synchronous setting and its values formatted before the clock starts; at 10,000, 100,000 and
// 1,000,000 rows. Kinds of post: new rows appended (against prepared inserts); every row of a
// table opened, edited and posted (against prepared updates by key); every row deleted from the
// first on (against prepared deletes by key). The figure is the median of the ratios of each pair
// of runs.
#include "bench_station.h"
#include "platform/ui/Clock.h"
#include "core/Globals.h"
#include "core/SDM.h"
#include "core/TDDSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sqlite3.h>
#include <vector>

using namespace tov::core;

namespace {

enum class Kind { Insert, Edit, Delete };

struct Bench {
    TFSDM &sdm;
    QByteArray file;
    QString synchronous;
    QDateTime when;
    int table = 0;

    sqlite3 *openRaw() const
    {
        sqlite3 *raw = nullptr;
        sqlite3_open(file.constData(), &raw);
        sqlite3_busy_timeout(raw, 5000);
        sqlite3_exec(raw, ("PRAGMA synchronous = " + synchronous.toUtf8()).constData(), nullptr, nullptr, nullptr);
        return raw;
    }

    // Runs `statement` once per row in one transaction, binding through `bind`.
    template <class Bind> static void eachRow(sqlite3 *raw, const QByteArray &statement, int rows, Bind &&bind)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(raw, statement.constData(), -1, &st, nullptr);
        for (int i = 0; i < rows; ++i) {
            bind(st, i);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }

    void run(Kind kind, int rows)
    {
        // The values of both sides, formatted before the clocks start.
        std::vector<QString> roomTexts, cardTexts, newCardTexts;
        std::vector<QByteArray> rooms, cards, newCards;
        for (int i = 0; i < rows; ++i) {
            roomTexts.push_back(QString::number(100 + i % 300));
            cardTexts.push_back(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
            newCardTexts.push_back(QStringLiteral("E%1").arg(i, 8, 10, QLatin1Char('0')));
            rooms.push_back(roomTexts.back().toUtf8());
            cards.push_back(cardTexts.back().toUtf8());
            newCards.push_back(newCardTexts.back().toUtf8());
        }
        const QByteArray date = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        auto bindRow = [&](sqlite3_stmt *st, int i) {
            sqlite3_bind_int(st, 1, 1000 + i);
            sqlite3_bind_text(st, 2, rooms[size_t(i)].constData(), int(rooms[size_t(i)].size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 3, cards[size_t(i)].constData(), int(cards[size_t(i)].size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 4, date.constData(), int(date.size()), SQLITE_STATIC);
        };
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
            auto insertText = [](const QString &name) {
                return QStringLiteral("INSERT INTO %1 (KNO, ODANO, VERNO, KAYITTARIH) VALUES (?, ?, ?, ?)").arg(name).toUtf8();
            };
            sqlite3 *raw = nullptr;
            if (kind != Kind::Insert) { // both tables hold the rows to change
                raw = openRaw();
                for (const QString &name : {framework, reference})
                    eachRow(raw, insertText(name), rows, bindRow);
            }

            QElapsedTimer t;
            t.start();
            {
                TDDTransaction group;
                group.SetCachedUpdates(true);
                TDDSet d;
                d.eTableName = framework;
                if (kind == Kind::Insert)
                    d.eFilter = QStringLiteral("1=0");
                d.setETransaction(&group);
                d.open();
                if (kind == Kind::Insert) {
                    for (int i = 0; i < rows; ++i) {
                        d.append();
                        d.fieldByName(QStringLiteral("KNO")).setValue(1000 + i);
                        d.fieldByName(QStringLiteral("ODANO")).setValue(roomTexts[size_t(i)]);
                        d.fieldByName(QStringLiteral("VERNO")).setValue(cardTexts[size_t(i)]);
                        d.fieldByName(QStringLiteral("KAYITTARIH")).setValue(when);
                        d.post();
                    }
                } else if (kind == Kind::Delete) {
                    for (d.first(); !d.eof();)
                        d.deleteRecord();
                } else {
                    size_t i = 0;
                    for (d.first(); !d.eof(); d.next()) {
                        d.edit();
                        d.fieldByName(QStringLiteral("VERNO")).setValue(newCardTexts[i++ % newCardTexts.size()]);
                        d.post();
                    }
                }
                group.Post();
            }
            const qint64 oursRun = t.nsecsElapsed();

            if (!raw)
                raw = openRaw();
            t.restart();
            if (kind == Kind::Insert) {
                eachRow(raw, insertText(reference), rows, bindRow);
            } else if (kind == Kind::Delete) {
                const QByteArray remove = QStringLiteral("DELETE FROM %1 WHERE %1ID = ?").arg(reference).toUtf8();
                eachRow(raw, remove, rows, [](sqlite3_stmt *st, int i) { sqlite3_bind_int(st, 1, i + 1); });
            } else {
                const QByteArray update = QStringLiteral("UPDATE %1 SET VERNO = ? WHERE %1ID = ?").arg(reference).toUtf8();
                eachRow(raw, update, rows, [&](sqlite3_stmt *st, int i) {
                    sqlite3_bind_text(st, 1, newCards[size_t(i)].constData(), int(newCards[size_t(i)].size()), SQLITE_STATIC);
                    sqlite3_bind_int(st, 2, i + 1);
                });
            }
            const qint64 bareRun = t.nsecsElapsed();
            sqlite3_close(raw);
            const QString check = kind == Kind::Edit ? QStringLiteral("SELECT COUNT(*) FROM %1 WHERE VERNO LIKE 'E%'")
                                                     : QStringLiteral("SELECT COUNT(*) FROM %1");
            const int a = sdm.DB.scalar(check.arg(framework)).toInt();
            const int b = sdm.DB.scalar(check.arg(reference)).toInt();
            const int expected = kind == Kind::Delete ? 0 : rows;
            if (a != expected || b != expected) {
                std::fprintf(stderr, "row counts differ: %d and %d of %d\n", a, b, expected);
                std::exit(1);
            }
            sdm.DB.execNative(QStringLiteral("DROP TABLE ") + framework);
            sdm.DB.execNative(QStringLiteral("DROP TABLE ") + reference);
            ratios.push_back(double(oursRun) / double(bareRun));
            ours = std::min(ours, oursRun);
            bare = std::min(bare, bareRun);
        }
        std::sort(ratios.begin(), ratios.end());
        static const char *const names[] = {"inserts", "edits  ", "deletes"};
        static const char *const references[] = {"inserts", "updates by key", "deletes by key"};
        std::printf("%7d %s: group post %.1f ms, bare sqlite3 prepared %s (synchronous %s) %.1f ms; group post / bare "
                    "(median of %zu pairs): %.2f%s\n",
                    rows, names[int(kind)], ours / 1e6, references[int(kind)], qPrintable(synchronous), bare / 1e6, ratios.size(),
                    ratios[ratios.size() / 2], kind == Kind::Insert ? " (target < 3)" : "");
        std::fflush(stdout);
    }
};

} // namespace

// Arguments: optionally `inserts`, `edits` or `deletes`, then optionally one row count.
int main(int argc, char **argv)
{
    BenchStation station(argc, argv);
    std::vector<Kind> kinds = {Kind::Insert, Kind::Edit, Kind::Delete};
    std::vector<int> sizes = {10000, 100000, 1000000};
    for (int a = 1; a < argc; ++a) {
        const QByteArray arg(argv[a]);
        if (arg == "inserts" || arg == "edits" || arg == "deletes")
            kinds = {arg == "inserts" ? Kind::Insert : arg == "edits" ? Kind::Edit : Kind::Delete};
        else
            sizes = {atoi(argv[a])};
    }

    TFSDM sdm;
    sdm.DB.ensureOpen();
    tov::db::Query sync = sdm.DB.queryNative(QStringLiteral("PRAGMA synchronous"));
    const QString synchronous = sync.next() ? sync.value(0).toString() : QStringLiteral("2");
    sync = tov::db::Query();
    Bench bench{sdm, (station.home.path() + QStringLiteral("/DB/TOVARIN.db")).toUtf8(), synchronous, QDateTime(QDate(2024, 3, 5), QTime(14, 30))};
    for (const Kind kind : kinds)
        for (const int rows : sizes)
            bench.run(kind, rows);
    return 0;
}
