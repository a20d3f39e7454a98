// A station that writes guest cards one after another, as a clerk pressing "Kart Yaz" on guest
// after guest would: the same card station, bookkeeping, settings file and encoder library as
// the station in that program folder. Tests kill it in the middle of a run, or run two at once
// on one database.
//
//   tov_station_writer <program folder> [--cards N] [--guests KNO:SIRA,KNO:SIRA,...]
//                      [--user CODE] [--seconds S] [--slow-booking MS]
//
// Without --guests it writes for every guest row of the list view, in reservation and guest
// order, and starts again at the first; --cards 0 (the default) goes on until it is killed or
// --seconds (default 60) have passed. On stdout, unbuffered, one line before each write and one
// after its booking:
//   writing <KNO> <SIRA>
//   booked <card> <KNO> <SIRA>
// Every message or question that reaches the clerk is written to stderr as "PROMPT ..." and
// ends the run with exit code 3; an exception that ends a write gives "EXCEPTION ..." and 2;
// bad arguments or a station that cannot start give 1. --slow-booking makes each booking wait
// that long before its first statement (after the encoder made the card), printing
//   booking <KNO>
// first, so a test can kill the station in that gap.
#include "core/Globals.h"
#include "core/SDM.h"
#include "doorcard/CardOperations.h"
#include "doorcard/Program.h"
#include "../GuestRows.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <vector>

namespace {

using tov::ui::Answer;
using tov::ui::Buttons;

// The clerk's side of the screen: whatever would be shown is reported, nothing waits.
class ReportingPrompts : public tov::ui::PromptService {
public:
    int shown = 0;

    Answer message(tov::ui::MessageKind, const QString &caption, const QString &text, Buttons buttons) override
    {
        report("message", caption + QStringLiteral(": ") + text);
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    std::optional<QString> enterPassword(const QString &caption, const QString &prompt) override
    {
        report("password", caption + QStringLiteral(": ") + prompt);
        return std::nullopt;
    }
    std::optional<QString> enterText(const QString &caption, const QString &prompt, const QString &) override
    {
        report("text", caption + QStringLiteral(": ") + prompt);
        return std::nullopt;
    }
    std::optional<QString> chooseFile(tov::ui::FileDialogMode, const QString &caption, const QString &, const QString &,
                                      const QString &) override
    {
        report("file", caption);
        return std::nullopt;
    }
    void showException(const QString &text) override { report("exception box", text); }
    std::optional<QVector<bool>> chooseItems(const QString &caption, const QStringList &, const QVector<bool> &) override
    {
        report("check list", caption);
        return std::nullopt;
    }

private:
    void report(const char *kind, const QString &text)
    {
        ++shown;
        std::fprintf(stderr, "PROMPT %s: %s\n", kind, qPrintable(QString(text).replace(u'\n', u' ').replace(u'\r', u' ')));
    }
};

// Holds each booking back at its first statement (the reservation's row is taken first).
class SlowBooking : public tov::db::ConnectionObserver {
public:
    explicit SlowBooking(int ms) : ms_(ms) {}
    void beforeStatement(tov::db::Connection &, const QString &tsql) override
    {
        if (!tsql.startsWith(QStringLiteral("UPDATE RES SET ANAHTAR=")))
            return;
        std::printf("booking %s\n", qPrintable(tsql.section(u'=', -1)));
        QThread::msleep(ulong(ms_));
    }

private:
    int ms_;
};

int usage(const char *why)
{
    std::fprintf(stderr, "tov_station_writer: %s\nusage: tov_station_writer <program folder> [--cards N] [--guests KNO:SIRA,...] "
                         "[--user CODE] [--seconds S]\n",
                 why);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2)
        return usage("no program folder");
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    long long cards = 0;
    int seconds = 60, slowBooking = 0;
    QString user = QStringLiteral("S"), guestList;
    for (int i = 2; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (i + 1 >= argc)
            return usage("an option without its value");
        const QString v = QString::fromLocal8Bit(argv[++i]);
        bool ok = true;
        if (a == "--cards")
            cards = v.toLongLong(&ok);
        else if (a == "--seconds")
            seconds = v.toInt(&ok);
        else if (a == "--user")
            user = v;
        else if (a == "--guests")
            guestList = v;
        else if (a == "--slow-booking")
            slowBooking = v.toInt(&ok);
        else
            return usage("unknown option");
        if (!ok || cards < 0 || seconds <= 0)
            return usage("not a number");
    }
    qputenv("TOVARIN_HOME", QDir::toNativeSeparators(folder).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace tov::core;
    tov::doorcard::SetStationProgramValues();
    ReportingPrompts prompts;
    tov::ui::ScopedPrompts promptScope(prompts);

    TFSDM sdm;
    std::vector<tov::doorcard::GuestRow> guests;
    tov::doorcard::CardStation station;
    try {
        sdm.DataModuleCreate();
        sdm.User = user;
        station.LoadLibrary();
        if (guestList.isEmpty()) {
            tov::db::Query q = sdm.DB.query(tov::test::kGuestRowSelect + QStringLiteral(" ORDER BY KNO, SIRA"));
            while (q.next())
                guests.push_back(tov::test::guestRowOf(q));
        } else {
            for (const QString &item : guestList.split(u',', Qt::SkipEmptyParts)) {
                const QStringList parts = item.split(u':');
                bool okK = false, okS = false;
                const qint64 kno = parts.value(0).toLongLong(&okK);
                const int sira = parts.value(1).toInt(&okS);
                if (parts.size() != 2 || !okK || !okS)
                    return usage("a guest is not KNO:SIRA");
                const tov::doorcard::GuestRow guest = tov::test::guestRow(sdm.DB, kno, sira);
                if (!guest.valid) {
                    std::fprintf(stderr, "tov_station_writer: no guest %lld:%d in the list\n", qlonglong(kno), sira);
                    return 1;
                }
                guests.push_back(guest);
            }
        }
    } catch (const tov::ui::SilentAbort &) {
        std::fprintf(stderr, "tov_station_writer: the station did not start\n");
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tov_station_writer: the station did not start: %s\n", e.what());
        return 1;
    }
    if (guests.empty())
        return usage("no guests to write for");
    SlowBooking slow(slowBooking);
    if (slowBooking > 0)
        sdm.DB.addObserver(&slow);
    if (prompts.shown)
        return 3;

    QElapsedTimer clock;
    clock.start();
    for (long long n = 0; (cards == 0 || n < cards) && clock.elapsed() < seconds * 1000LL; ++n) {
        const tov::doorcard::GuestRow &g = guests[std::size_t(n % qint64(guests.size()))];
        std::printf("writing %lld %d\n", qlonglong(g.KNO), g.SIRA);
        try {
            const QString card = station.WriteGuestCard(g);
            std::printf("booked %s %lld %d\n", qPrintable(card), qlonglong(g.KNO), g.SIRA);
        } catch (const tov::doorcard::EException &e) {
            std::fprintf(stderr, "EXCEPTION %s\n", qPrintable(e.message()));
            return 2;
        } catch (const tov::ui::SilentAbort &) {
            std::fprintf(stderr, "EXCEPTION silent abort\n");
            return 2;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "EXCEPTION %s\n", e.what());
            return 2;
        }
        if (prompts.shown)
            return 3;
    }
    return 0;
}
