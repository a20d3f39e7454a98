// The station as a process of its own (tov_station_writer): killed in the middle of a run of
// card writes, and two of them writing on one database at once. Afterwards the hotel database
// must agree with the encoder's record of the cards it wrote.
#include "core/CoreFixture.h"
#include "doorcard/CardOperations.h"
#include "doorcard/DemoData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <csignal>
#include <memory>

using tov::test::CoreTest;

namespace {

struct Guest {
    qint64 kno = 0;
    int sira = 0;
    bool operator==(const Guest &o) const { return kno == o.kno && sira == o.sira; }
};
size_t qHash(const Guest &g, size_t seed = 0) { return ::qHash(g.kno * 16 + g.sira, seed); }

// One line of the encoder's record.
struct Issued {
    QString card, lock, arrival, departure;
};

// What one writer said on stdout.
struct WriterOutput {
    QVector<Guest> attempts;                   // "writing" lines, in order
    QVector<std::pair<QString, Guest>> booked; // "booked" lines, in order
};

WriterOutput parseOutput(const QByteArray &out)
{
    WriterOutput w;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 3 && f[0] == "writing")
            w.attempts.push_back({f[1].toLongLong(), f[2].toInt()});
        else if (f.size() == 4 && f[0] == "booked")
            w.booked.push_back({QString::fromLatin1(f[1]), {f[2].toLongLong(), f[3].toInt()}});
    }
    return w;
}

class StationProcessTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(cards_.isValid() && cards2_.isValid());
        sdm().DataModuleCreate();
        sdm().User = QStringLiteral("S");
        // The writers run on the computer's clock: every stay ends a month from now.
        const QDate today = QDate::currentDate();
        ASSERT_GT(tov::doorcard::LoadDemoHotel(today), 0);
        sdm().DB.exec(QStringLiteral("UPDATE RES SET CITARIHI=?, COUTTARIHI=?"),
                      {QDateTime(today.addDays(-1), QTime(0, 0)), QDateTime(today.addDays(30), QTime(0, 0))});
        // The encoder library lies in the program folder, as at a hotel.
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/LockSDK.so"),
                                home_.filePath(QStringLiteral("LockSDK.so"))));
    }
    void TearDown() override
    {
        for (auto &p : writers_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        writers_.clear();
        CoreTest::TearDown();
    }

    QProcess &startWriter(const QStringList &options, const QTemporaryDir *encoder = nullptr, const QString &encoderId = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCKSIM_DIR"), (encoder ? encoder : &cards_)->path());
        if (!encoderId.isEmpty())
            env.insert(QStringLiteral("LOCKSIM_ENCODER_ID"), encoderId);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("TOVARIN_HOME"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/tov_station_writer"),
                 QStringList{home_.path(), QStringLiteral("--seconds"), QStringLiteral("40")} + options);
        EXPECT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
        writers_.push_back(std::move(p));
        return *writers_.back();
    }

    // The encoder's record of the cards it wrote.
    QVector<Issued> issued(const QTemporaryDir *encoder = nullptr)
    {
        QVector<Issued> out;
        QFile f((encoder ? encoder : &cards_)->filePath(QStringLiteral("issued.log")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> t = line.split('\t');
            if (t.size() == 4)
                out.push_back({QString::fromUtf8(t[0]), QString::fromUtf8(t[1]), QString::fromUtf8(t[2]), QString::fromUtf8(t[3])});
        }
        return out;
    }

    void expectIntactFile()
    {
        if (GetParam() != tov::db::Engine::SQLite)
            return;
        tov::db::Query q = sdm().DB.queryNative(QStringLiteral("PRAGMA integrity_check"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
    }

    // The key log against the encoder's record and the writers' guests: every row is a card the
    // encoder wrote for that guest's room and departure, no card is booked twice, and the
    // guests' card numbers and the reservations' key counts follow from the key log.
    // guestOf: the guest each issued card was written for; lastCard: each guest's last booked card.
    void expectBooksAgree(const QHash<QString, Guest> &guestOf, const QHash<Guest, QString> &lastCard)
    {
        QHash<QString, Issued> byCard;
        for (const QTemporaryDir *encoder : {&cards_, &cards2_})
            for (const Issued &i : issued(encoder))
                byCard.insert(i.card, i);
        QHash<qint64, QString> roomOf;
        tov::db::Query res = sdm().DB.query(QStringLiteral("SELECT KNO, ODANO FROM RES"));
        while (res.next())
            roomOf.insert(res.value(0).toLongLong(), res.value(1).toString());
        QHash<QString, QString> lockOf;
        tov::db::Query locks = sdm().DB.query(QStringLiteral("SELECT ODANO, LOCKNO FROM KAPIKILITODALAR"));
        while (locks.next())
            lockOf.insert(locks.value(0).toString(), locks.value(1).toString());

        QSet<QString> seen;
        QHash<qint64, QSet<QString>> cardsOf;
        tov::db::Query log =
            sdm().DB.query(QStringLiteral("SELECT KNO, ODANO, COUTTARIH, COUTSAAT, VERNO, KAYDEDEN FROM ANAHTARLOG ORDER BY ANAHTARLOGID"));
        while (log.next()) {
            const qint64 kno = log.value(0).toLongLong();
            const QString room = log.value(1).toString(), card = log.value(4).toString();
            SCOPED_TRACE(card.toStdString());
            EXPECT_FALSE(seen.contains(card)) << "booked twice";
            seen.insert(card);
            cardsOf[kno].insert(card);
            ASSERT_TRUE(byCard.contains(card)) << "a key-log row for a card the encoder never wrote";
            const Issued &i = byCard[card];
            EXPECT_EQ(kno, guestOf.value(card).kno);
            EXPECT_EQ(room, roomOf.value(kno));
            EXPECT_EQ(i.lock, lockOf.value(QString(room).remove(u'S')));
            EXPECT_EQ(i.departure, log.value(2).toDateTime().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                                       log.value(3).toDateTime().toString(QStringLiteral("HH:mm:ss")));
            EXPECT_EQ(log.value(5).toString(), QStringLiteral("S"));
        }

        tov::db::Query guests = sdm().DB.query(QStringLiteral("SELECT KNO, SIRA, MKARTNO FROM REZKISI"));
        while (guests.next()) {
            const Guest g{guests.value(0).toLongLong(), guests.value(1).toInt()};
            EXPECT_EQ(guests.value(2).toString(), lastCard.value(g)) << "MKARTNO of " << g.kno << ":" << g.sira;
        }
        tov::db::Query keys = sdm().DB.query(QStringLiteral("SELECT KNO, ANAHTAR FROM RES"));
        while (keys.next()) {
            const qint64 kno = keys.value(0).toLongLong();
            EXPECT_EQ(keys.value(1).toInt(), cardsOf.value(kno).size()) << "ANAHTAR of " << kno;
        }
    }

    QTemporaryDir cards_, cards2_; // the encoders of the first and the second desk
    std::vector<std::unique_ptr<QProcess>> writers_;
};

TEST_P(StationProcessTest, AStationKilledWhileWritingLeavesAtMostItsLastCardUnbooked)
{
    // Each round a station starts on the database the killed one left, writes for guest after
    // guest and is killed at a moment that falls anywhere in a card write.
    struct Round {
        int from, to; // its cards in the encoder's record
        WriterOutput out;
    };
    QVector<Round> rounds;
    for (int r = 0; r < 6; ++r) {
        const int before = int(issued().size());
        QProcess &w = startWriter({});
        QElapsedTimer t;
        t.start();
        while (int(issued().size()) < before + 5 + 3 * r && w.state() == QProcess::Running && t.elapsed() < 20000)
            w.waitForReadyRead(1);
        ASSERT_EQ(w.state(), QProcess::Running) << "the writer ended by itself: " << w.readAllStandardError().toStdString();
        QThread::usleep(QRandomGenerator::global()->bounded(1500));
        ::kill(pid_t(w.processId()), SIGKILL);
        ASSERT_TRUE(w.waitForFinished(10000));
        EXPECT_EQ(w.exitStatus(), QProcess::CrashExit);
        const QByteArray err = w.readAllStandardError();
        EXPECT_FALSE(err.contains("PROMPT") || err.contains("EXCEPTION")) << err.toStdString();
        rounds.push_back({before, int(issued().size()), parseOutput(w.readAllStandardOutput())});
    }
    expectIntactFile();

    // The i-th card of a round was written for the i-th guest it announced; only the last
    // announced write can be missing its card (killed before the encoder was called).
    const QVector<Issued> all = issued();
    QHash<QString, Guest> guestOf;
    QSet<QString> lastOfRound;
    for (const Round &r : rounds) {
        const int written = r.to - r.from;
        ASSERT_GE(written, 1);
        ASSERT_TRUE(written == r.out.attempts.size() || written == r.out.attempts.size() - 1)
            << written << " cards for " << r.out.attempts.size() << " writes";
        for (int i = 0; i < written; ++i)
            guestOf.insert(all[r.from + i].card, r.out.attempts[i]);
        lastOfRound.insert(all[r.to - 1].card);
    }

    // Booked in the order written; a card missing from the key log is the last of its round.
    QSet<QString> booked;
    QHash<Guest, QString> lastCard;
    tov::db::Query log = sdm().DB.query(QStringLiteral("SELECT VERNO FROM ANAHTARLOG ORDER BY ANAHTARLOGID"));
    int previous = -1;
    QHash<QString, int> position;
    for (int i = 0; i < all.size(); ++i)
        position.insert(all[i].card, i);
    while (log.next()) {
        const QString card = log.value(0).toString();
        booked.insert(card);
        EXPECT_GT(position.value(card, -1), previous) << card.toStdString() << " booked out of order";
        previous = position.value(card, -1);
        lastCard.insert(guestOf.value(card), card);
    }
    for (const Issued &i : all) {
        if (!booked.contains(i.card)) {
            EXPECT_TRUE(lastOfRound.contains(i.card)) << i.card.toStdString() << " was written and never booked";
        }
    }
    EXPECT_GE(booked.size(), all.size() - rounds.size());
    expectBooksAgree(guestOf, lastCard);
}

TEST_P(StationProcessTest, TwoStationsWritingAtOnceBookEveryCard)
{
    // Two desks, each with its encoder (each with its own id, which leads its numbers), writing
    // for the same reservations at once, a different guest of each at either.
    const QString guests[] = {QStringLiteral("1001:1,1003:1,1005:1,1010:1,1012:1"),
                              QStringLiteral("1001:2,1003:2,1005:2,1010:2,1012:2,1010:3")};
    constexpr int kCards = 150;
    QProcess *w[2];
    for (int s = 0; s < 2; ++s)
        w[s] = &startWriter({QStringLiteral("--cards"), QString::number(kCards), QStringLiteral("--guests"), guests[s]}, s ? &cards2_ : &cards_,
                            s ? QStringLiteral("22") : QStringLiteral("11"));
    QHash<QString, Guest> guestOf;
    QHash<Guest, QString> lastCard;
    int total = 0;
    for (QProcess *p : w) {
        ASSERT_TRUE(p->waitForFinished(45000));
        const QByteArray err = p->readAllStandardError();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << err.toStdString();
        EXPECT_FALSE(err.contains("PROMPT") || err.contains("EXCEPTION")) << err.toStdString();
        const WriterOutput out = parseOutput(p->readAllStandardOutput());
        EXPECT_EQ(out.booked.size(), kCards);
        for (const auto &[card, guest] : out.booked) {
            EXPECT_FALSE(guestOf.contains(card)) << card.toStdString() << " booked by both desks";
            guestOf.insert(card, guest);
            lastCard.insert(guest, card);
        }
        total += int(out.booked.size());
    }
    expectIntactFile();
    EXPECT_EQ(issued(&cards_).size() + issued(&cards2_).size(), total);
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM ANAHTARLOG")).toInt(), total) << "every card booked once";
    expectBooksAgree(guestOf, lastCard);
}

TEST_P(StationProcessTest, AStationKilledBetweenTheCardAndItsBookingLeavesTheCardToTheNextStart)
{
    // The booking is held back after the encoder made the card; the station is killed in that gap.
    QProcess &w = startWriter({QStringLiteral("--cards"), QStringLiteral("1"), QStringLiteral("--guests"), QStringLiteral("1003:1"),
                               QStringLiteral("--slow-booking"), QStringLiteral("30000")});
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("booking") && w.state() == QProcess::Running && t.elapsed() < 20000) {
        w.waitForReadyRead(10);
        out += w.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("booking")) << w.readAllStandardError().toStdString();
    ASSERT_EQ(issued().size(), 1);
    ::kill(pid_t(w.processId()), SIGKILL);
    ASSERT_TRUE(w.waitForFinished(10000));
    tov::db::Connection &db = sdm().DB;
    const QString card = issued().front().card;
    ASSERT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ANAHTARLOG")).toInt(), 0) << "the card was booked";

    // The next start shows the card; the clerk books it on its guest.
    tov::doorcard::CardStation next(home_.filePath(QStringLiteral("LockSDK.so")));
    script_.answer(tov::ui::Answer::Yes);
    EXPECT_EQ(next.RecoverJournal(), 1);
    EXPECT_TRUE(script_.log().back().text.startsWith(card + QStringLiteral(" Nolu Kart Yapılmış"))) << script_.log().back().text.toStdString();
    QHash<QString, Guest> guestOf{{card, {1003, 1}}};
    QHash<Guest, QString> lastCard{{{1003, 1}, card}};
    expectBooksAgree(guestOf, lastCard);
    EXPECT_EQ(next.RecoverJournal(), 0);
}

TOV_ENGINE_TEST_SUITE(StationProcessTest);

} // namespace
