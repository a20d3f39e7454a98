#include "doorcard/DemoData.h"
#include "core/SDM.h"
#include "doorcard/StationSchema.h"

#include <QDateTime>
#include <QStringList>

namespace tov::doorcard {

namespace {

struct Guest {
    const char *first, *last;
};

const Guest kGuests[] = {
    {"Ayşe", "Yılmaz"},   {"Mehmet", "Kaya"},    {"Zeynep", "Demir"},   {"Mustafa", "Şahin"}, {"Elif", "Çelik"},
    {"Ahmet", "Yıldız"},  {"Fatma", "Öztürk"},   {"İbrahim", "Aydın"},  {"Emine", "Arslan"}, {"Hüseyin", "Doğan"},
    {"Hatice", "Kılıç"},  {"Ali", "Aslan"},      {"Şule", "Çetin"},     {"Murat", "Kara"},    {"Gülşen", "Koç"},
    {"Hans", "Müller"},   {"Anna", "Schmidt"},   {"John", "O'Brien"},   {"Olga", "Ivanova"},  {"Çağrı", "Güneş"},
    {"Ömer", "Erdoğan"},  {"Işıl", "Özdemir"},   {"Yusuf", "Ünal"},     {"Derya", "Polat"},   {"Burak", "Akın"},
};

QDateTime at(const QDate &day, int hour) { return QDateTime(day, QTime(hour, 0)); }
// Times of day are kept on the platform's zero day, as the front office stores them.
QDateTime timeOfDay(int hour, int minute = 0) { return QDateTime(QDate(1899, 12, 30), QTime(hour, minute)); }

} // namespace

int LoadDemoHotel(const QDate &today)
{
    tov::db::Connection &db = tov::core::FSDM->DB;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM RES")).toInt() > 0)
        return 0;

    db.begin();
    try {
        // Rooms: three floors of standard rooms and a floor of suites.
        QStringList rooms;
        for (int floor = 1; floor <= 3; ++floor)
            for (int n = 1; n <= 8; ++n)
                rooms << QString::number(floor * 100 + n);
        for (int n = 1; n <= 3; ++n)
            rooms << QString::number(400 + n);
        for (const QString &room : rooms)
            db.exec(QStringLiteral("INSERT INTO ODALAR (ODANO, TIPI, KAT) VALUES (?, ?, ?)"),
                    {room, room.startsWith(u'4') ? QStringLiteral("SUIT") : QStringLiteral("DBL"), room.left(1).toInt()});

        for (const char *agency : {"WALKIN", "TATILTUR", "BOOKING", "KURUMSAL"})
            db.exec(QStringLiteral("INSERT INTO ACENTA (KODU, ADI) VALUES (?, ?)"), {QString::fromLatin1(agency), QString::fromLatin1(agency)});
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }

    // The station's tables, the room-to-lock table filled from the rooms.
    EnsureStationSchema();

    db.begin();
    try {
        // A station that ran before the demo was loaded made its room-to-lock table from no rooms
        // at all; the demo's rooms join it here.
        db.exec(QStringLiteral("INSERT INTO KAPIKILITODALAR (ODANO, KAPIKILITODANO) SELECT O.ODANO, O.ODANO FROM ODALAR O "
                               "WHERE NOT EXISTS (SELECT 1 FROM KAPIKILITODALAR K WHERE K.ODANO = O.ODANO)"));
        // Every lock is numbered floor and door: room 101 opens lock 01001.
        db.exec(QStringLiteral("UPDATE KAPIKILITODALAR SET LOCKNO = ?"), {QString()});
        tov::db::Query rooms = db.query(QStringLiteral("SELECT ODANO FROM KAPIKILITODALAR"));
        QStringList numbers;
        while (rooms.next())
            numbers << rooms.value(0).toString();
        rooms = tov::db::Query();
        for (const QString &room : numbers)
            db.exec(QStringLiteral("UPDATE KAPIKILITODALAR SET LOCKNO = ? WHERE ODANO = ?"),
                    {QStringLiteral("%1%2").arg(room.left(1).toInt(), 2, 10, QLatin1Char('0')).arg(room.mid(1).toInt(), 3, 10, QLatin1Char('0')),
                     room});

        const int agencies = db.scalar(QStringLiteral("SELECT MIN(ACENTAID) FROM ACENTA")).toInt();
        int guestRows = 0, nextGuest = 0, mid = 5000;
        // 14 reservations: in-house guests who came in the last days, and arrivals of the next days.
        struct Stay {
            const char *room;
            int fromDay, nights, people;
            char status;
        } stays[] = {
            {"101", -2, 4, 2, 'I'}, {"102", -1, 2, 1, 'I'}, {"103", -3, 5, 3, 'I'}, {"104", 0, 3, 2, 'I'},  {"S401", -1, 3, 2, 'I'},
            {"201", -4, 4, 1, 'I'}, {"202", -2, 6, 2, 'I'}, {"203", 0, 1, 1, 'R'},  {"204", 1, 2, 2, 'R'},  {"S402", 0, 4, 3, 'R'},
            {"301", 2, 3, 1, 'R'},  {"302", 1, 5, 2, 'R'},  {"303", 3, 2, 2, 'R'},  {"S403", 2, 7, 1, 'R'},
        };
        int kno = 1001;
        for (const Stay &s : stays) {
            const QDate in = today.addDays(s.fromDay), out = in.addDays(s.nights);
            db.exec(QStringLiteral("INSERT INTO RES (KNO, DURUM, KISI, ODANO, ACENTAID, CITARIHI, COUTTARIHI, CISAATI, COSAATI, SHARENO, ODA, "
                                   "ANAHTAR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, 0)"),
                    {kno, QString(QChar::fromLatin1(s.status)), s.people, QString::fromLatin1(s.room), agencies + (kno % 4), at(in, 0),
                     at(out, 0), timeOfDay(14), timeOfDay(12)});
            for (int sira = 1; sira <= s.people; ++sira) {
                const Guest &g = kGuests[nextGuest++ % (sizeof kGuests / sizeof kGuests[0])];
                db.exec(QStringLiteral("INSERT INTO REZKISI (KNO, SIRA, MID, AD, SOYAD, KLIMITI, CI, CO, MKARTNO) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '')"),
                        {kno, sira, ++mid, QString::fromUtf8(g.first), QString::fromUtf8(g.last), 2000.0, s.status == 'I' ? 1 : 0});
                if (s.status == 'I')
                    db.exec(QStringLiteral("INSERT INTO FOLYOISL (FOLYONO, KISINO, TARIH, ACIKLAMA, BORC, ALACAK) VALUES (?, ?, ?, ?, ?, 0)"),
                            {kno, QString::number(sira), at(in, 20), QStringLiteral("Konaklama"), 1500.0 + 250 * sira});
                ++guestRows;
            }
            ++kno;
        }
        db.commit();
        return guestRows;
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace tov::doorcard
