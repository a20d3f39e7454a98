// One card write on the station's main screen over 100,000 guests: "Kart Yaz" pressed on a
// selected guest until the re-queried guest list is read to its end, against the sqlite3 shell
// running the same statements on the same file (the lock lookup, the booking transaction and the
// list query, taken from the station's own click and translated as its connection translates
// them; the shell loads the station's collations and functions, and writes the list's rows to
// /dev/null). Both sides run in turn in the same run; the figure is the ratio of the medians.
// The encoder call (a card file and a counter kept on disk) is part of the station's side only.
//
//   bench_cardwrite [runs]        BENCH_SQL=1 prints the statements of one click
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/SDM.h"
#include "doorcard/DemoData.h"
#include "doorcard/MainForm.h"
#include "doorcard/Program.h"
#include "platform/db/TSqlTranslator.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kReservations = 40000; // 1 to 4 guests each: 100,000 guests

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The clerk's side: the information boxes are answered, anything else is reported.
class BenchPrompts : public tov::ui::PromptService {
public:
    int problems = 0;
    tov::ui::Answer message(tov::ui::MessageKind kind, const QString &, const QString &text, tov::ui::Buttons) override
    {
        if (kind != tov::ui::MessageKind::Information) {
            ++problems;
            std::fprintf(stderr, "the station said: %s\n", qPrintable(text));
        }
        return tov::ui::Answer::Ok;
    }
    std::optional<QString> enterPassword(const QString &, const QString &) override { return std::nullopt; }
    std::optional<QString> enterText(const QString &, const QString &, const QString &) override { return std::nullopt; }
    std::optional<QString> chooseFile(tov::ui::FileDialogMode, const QString &, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    void showException(const QString &text) override
    {
        ++problems;
        std::fprintf(stderr, "exception box: %s\n", qPrintable(text));
    }
};

// The statements and transaction steps of one click, as the station's connection runs them.
struct Recorder : tov::db::ConnectionObserver {
    bool on = false;
    QStringList texts; // T-SQL, or BEGIN/COMMIT/ROLLBACK
    void beforeStatement(tov::db::Connection &, const QString &tsql) override
    {
        if (on)
            texts << tsql;
    }
    void beforeTransaction(tov::db::Connection &, tov::db::TransactionStep step) override
    {
        if (on)
            texts << (step == tov::db::TransactionStep::Begin    ? QStringLiteral("BEGIN")
                      : step == tov::db::TransactionStep::Commit ? QStringLiteral("COMMIT")
                                                                 : QStringLiteral("ROLLBACK"));
    }
};

// The lock lookup, the booking and the list query of a click; every other statement the click
// ran is the station's own overhead and stays on its side.
bool isCardStatement(const QString &tsql)
{
    const QString t = tsql.trimmed();
    for (const char *start : {"SELECT LOCKNO FROM KAPIKILITODALAR", "UPDATE RES ", "UPDATE REZKISI ", "INSERT INTO ANAHTARLOG", "BEGIN", "COMMIT",
                              "ROLLBACK"})
        if (t.startsWith(QLatin1String(start), Qt::CaseInsensitive))
            return true;
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && t.contains(QLatin1String("VWFO_REZKISI"), Qt::CaseInsensitive);
}

QByteArray shellScript(const QStringList &texts, int run, int *others)
{
    QByteArray out;
    *others = 0;
    for (const QString &tsql : texts) {
        if (!isCardStatement(tsql)) {
            ++*others;
            continue;
        }
        if (tsql == u"BEGIN") {
            out += "BEGIN IMMEDIATE;\n";
            continue;
        }
        if (tsql == u"COMMIT" || tsql == u"ROLLBACK") {
            out += tsql.toUtf8() + ";\n";
            continue;
        }
        const bool list = tsql.contains(QLatin1String("VWFO_REZKISI"), Qt::CaseInsensitive);
        if (list)
            out += ".output /dev/null\n";
        for (const tov::db::SqlStep &step : *tov::db::TSqlTranslator::translate(tsql, tov::db::Engine::SQLite)) {
            if (step.kind != tov::db::SqlStep::Kind::Statement) {
                std::fprintf(stderr, "a statement with a condition: %s\n", qPrintable(tsql));
                std::exit(1);
            }
            out += step.sql.toUtf8() + ";\n";
        }
        if (list)
            out += ".output\n";
    }
    out += "SELECT 'done " + QByteArray::number(run) + "';\n";
    return out;
}

// Feeds one script to the running shell and waits for its last line.
double runShell(QProcess &shell, const QByteArray &script, int run)
{
    const QByteArray done = "done " + QByteArray::number(run) + '\n';
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    shell.write(script);
    while (!seen.contains(done)) {
        if (!shell.waitForReadyRead(60000)) {
            std::fprintf(stderr, "the sqlite3 shell stopped: %s\n", shell.readAllStandardError().constData());
            std::exit(1);
        }
        seen += shell.readAllStandardOutput();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const QByteArray err = shell.readAllStandardError();
    if (!err.isEmpty()) {
        std::fprintf(stderr, "sqlite3 shell: %s\n", err.constData());
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TOVARIN_HOME", home.path().toUtf8());
    qputenv("LOCKSIM_DIR", home.filePath(QStringLiteral("cards")).toUtf8());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString shellPath = QStringLiteral("/usr/bin/sqlite3"), extension = bin + QStringLiteral("/bench_cardwrite_shellext.so");
    if (!QFileInfo(shellPath).isExecutable()) {
        std::printf("card_write_vs_sqlite3_shell: not measured, %s is missing (apt-get install sqlite3)\n", qPrintable(shellPath));
        return 0;
    }
    using namespace tov::core;
    tov::doorcard::SetStationProgramValues();
    BenchPrompts prompts;
    tov::ui::ScopedPrompts promptScope(prompts);

    TFSDM sdm;
    sdm.DataModuleCreate();
    sdm.User = QStringLiteral("S");
    UserLevel = 7;
    ClearFormRightsCache();
    const QDate today = QDate::currentDate();
    tov::doorcard::LoadDemoHotel(today);

    // 40,000 reservations in the hotel's rooms, 1 to 4 guests each, every stay ending within two
    // weeks; one statement each, so the file is ready in a moment.
    QElapsedTimer built;
    built.start();
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    sdm.DB.execNative(QStringLiteral("BEGIN"));
    sdm.DB.execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO RES (KNO, DURUM, KISI, ODANO, ACENTAID, CITARIHI, COUTTARIHI, CISAATI, COSAATI, SHARENO, ODA, ANAHTAR) "
                                     "SELECT 100000 + i, CASE WHEN i % 3 = 0 THEN 'R' ELSE 'I' END, 1 + i % 4, "
                                     "CAST((1 + (i / 8) % 3) * 100 + 1 + i % 8 AS TEXT), (SELECT MIN(ACENTAID) FROM ACENTA) + i % 4, "
                                     "date('%2', '-1 day') || ' 00:00:00', date('%2', '+' || (1 + i % 14) || ' day') || ' 00:00:00', "
                                     "'1899-12-30 14:00:00', '1899-12-30 12:00:00', 0, 1, 0 FROM n")
                          .arg(kReservations - 1)
                          .arg(day));
    sdm.DB.execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1), s(k) AS (VALUES (1), (2), (3), (4)) "
                                     "INSERT INTO REZKISI (KNO, SIRA, MID, AD, SOYAD, KLIMITI, CI, CO, MKARTNO) "
                                     "SELECT 100000 + i, k, 200000 + i * 4 + k, 'Misafir', 'Soyadı ' || i, 2000, CASE WHEN i % 3 = 0 THEN 0 ELSE 1 END, 0, '' "
                                     "FROM n JOIN s ON k <= 1 + i % 4")
                          .arg(kReservations - 1));
    sdm.DB.execNative(QStringLiteral("COMMIT"));
    const int guests = sdm.DB.scalar(QStringLiteral("SELECT COUNT(*) FROM REZKISI")).toInt();
    const double buildMs = double(built.nsecsElapsed()) / 1e6;

    QFile::copy(bin + QStringLiteral("/LockSDK.so"), home.filePath(QStringLiteral("LockSDK.so")));
    tov::doorcard::TFMain form(home.filePath(QStringLiteral("LockSDK.so")));
    form.DoCreate();
    form.LoginOnShow = false;
    form.FormShow();
    form.tDBG->fetchAll();
    const int listed = form.tDBG->recordCount();
    // The list form reads as many rows as its record limit allows (1,000 unless the form's
    // settings say otherwise), over every guest of the view.
    if (prompts.problems || listed == 0) {
        std::fprintf(stderr, "the station did not come up: %d of %d guests listed\n", listed, guests);
        return 1;
    }

    QProcess shell;
    shell.start(shellPath, {QStringLiteral("-batch"), home.filePath(QStringLiteral("DB/TOVARIN.db"))});
    if (!shell.waitForStarted(10000)) {
        std::fprintf(stderr, "the sqlite3 shell did not start\n");
        return 1;
    }
    // The shell's connection is set up as the station's: the station's collations and functions,
    // the same synchronous level, the same patience with a busy file.
    runShell(shell, ".load " + extension.toUtf8() + "\nPRAGMA synchronous = NORMAL;\n.timeout 30000\nSELECT 'done 0';\n", 0);

    Recorder recorder;
    sdm.DB.addObserver(&recorder);
    std::vector<double> station, reference;
    int others = 0;
    for (int run = 1; run <= runs + 1; ++run) { // the first round warms both sides
        // A guest of the list, another one each round.
        const int column = form.tDBG->fieldByName(QStringLiteral("KNO")).index();
        const qint64 reservation = form.tDBG->valueAt((run * 7919) % listed, column).toLongLong();
        form.SelectReservation(reservation);
        form.tDBG->fetchAll();
        if (form.SelectedRow().KNO != reservation) {
            std::fprintf(stderr, "reservation %lld is not in the list\n", qlonglong(reservation));
            return 1;
        }
        recorder.texts.clear();
        recorder.on = true;
        QElapsedTimer t;
        t.start();
        form.SpeedButton1Click();
        form.tDBG->fetchAll();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        recorder.on = false;
        if (prompts.problems || form.SelectedRow().MKARTNO.size() != 8) {
            std::fprintf(stderr, "the card was not booked\n");
            return 1;
        }
        if (run == 1 && qEnvironmentVariableIsSet("BENCH_SQL"))
            for (const QString &s : recorder.texts)
                std::fprintf(stderr, "%s %s\n", isCardStatement(s) ? "  card:" : "others:", qPrintable(s));
        const QByteArray script = shellScript(recorder.texts, run, &others);
        const double shellMs = runShell(shell, script, run);
        if (run > 1) {
            station.push_back(ms);
            reference.push_back(shellMs);
        }
    }
    sdm.DB.removeObserver(&recorder);
    shell.closeWriteChannel();
    shell.waitForFinished(10000);

    const double s = median(station), r = median(reference);
    std::printf("guests: %d (file built in %.0f ms), listed: %d\n", guests, buildMs, listed);
    std::printf("one card write from \"Kart Yaz\" to the re-queried list read, medians of %d runs: station %.1f ms, sqlite3 shell on the "
                "same statements %.1f ms (%d further statements of the click on the station's side only)\n",
                runs, s, r, others);
    std::printf("card_write_vs_sqlite3_shell: %.2f (target < 1.5)\n", s / r);
    return 0;
}
