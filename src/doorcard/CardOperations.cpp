#include "doorcard/CardOperations.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

namespace tov::doorcard {

using namespace tov::core;

namespace {

// The part of an encoder's card number the hotel database keeps: its first 8 characters. Reading
// and erasing look a card up by that part too, so a card whose number is longer is still found.
QString bookedNumber(const QString &number) { return number.left(8); }

// Runs the statements that book (or unbook) a card as one transaction, so a station that stops in
// the middle (killed, crashed, switched off) or a statement that fails leaves the booking whole or
// not there at all: never a guest's card number without its key-log row, or a key-log row that the
// key count misses. Returns the failure to report, empty when booked. The caller reports it once
// the transaction is over, as the report reads settings, which an aborted transaction refuses.
template <std::size_t N>
QString bookInOneTransaction(const QString (&statements)[N])
{
    tov::db::Connection &db = FSDM->DB;
    const bool ownTransaction = !db.inTransaction();
    QString failure;
    try {
        if (ownTransaction)
            db.begin();
        for (const QString &sql : statements) {
            try {
                db.exec(sql);
            } catch (const tov::db::DbError &e) {
                failure = e.message() + u' ' + sql;
                throw;
            }
        }
        if (ownTransaction)
            db.commit();
    } catch (const tov::db::DbError &e) {
        if (failure.isEmpty())
            failure = e.message();
        if (ownTransaction) {
            try {
                db.rollback();
            } catch (...) {
            }
        }
    }
    return failure;
}

} // namespace

QString LockResultText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("İşlem Tamamlandı");
    case -1: return QStringLiteral("Kart Yok");
    case -2: return QStringLiteral("Kart Okunamadı");
    case -3: return QStringLiteral("Hatalı Kart");
    case -4: return QStringLiteral("Yanlış Kart Tipi");
    case -5: return QStringLiteral("Kart Okuma Hatası");
    case -8: return QStringLiteral("Hatalı Giriş");
    default: return QStringLiteral("Bilinmeyen Hata");
    }
}

void RaiseLockError(int code, const QString &operation)
{
    const qint16 shortCode = qint16(code);
    const QString message = u'[' + operation + QStringLiteral("](") + QString::number(shortCode) + u')' + LockResultText(shortCode);
    try {
        WriteActionLog(QStringLiteral("KaleKilit_Error.log"), QStringLiteral("Hata :") + message);
    } catch (...) {
    }
    throw EException(message);
}

CardStation::CardStation(const QString &libraryPath) : library_(libraryPath) {}

void CardStation::LoadLibrary()
{
    library_.load();
    const int rc = library_.configure(5);
    if (rc != 1)
        RaiseLockError(rc, QStringLiteral("Konfigurasyon"));
}

void CardStation::checkDeparture(const QDateTime &departureDay, const QTime &departureTime)
{
    const QDateTime now = tov::ui::now();
    // An empty departure counts as a day long past.
    const QString day = departureDay.isValid() ? departureDay.toString(QStringLiteral("yyMMdd")) : QStringLiteral("000000");
    const QString today = now.toString(QStringLiteral("yyMMdd"));
    if (day < today)
        throw EException(QStringLiteral("Çıkış Tarihi Bugünden Önce Olamaz!"));
    if (day == today && departureTime.toString(QStringLiteral("HHmm")) <= now.toString(QStringLiteral("HHmm")))
        throw EException(QStringLiteral("Çıkış Saati Şimdiki Saatten Önce Olamaz!"));
}

QString CardStation::WriteGuestCard(const GuestRow &row)
{
    checkDeparture(row.valid ? row.COUTTARIHI : QDateTime(), row.COSAATI.time());
    const QString room = QString(row.ODANO).remove(u'S');
    const QString lock = SqlLookup(QStringLiteral("SELECT LOCKNO FROM KAPIKILITODALAR WHERE ODANO=") + SqlQuote(room));
    const QString arrival = row.CITARIHI.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + row.CISAATI.toString(QStringLiteral("HH:mm:ss"));
    const QString departure = row.COUTTARIHI.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + row.COSAATI.toString(QStringLiteral("HH:mm:ss"));
    return writeCard(lock, arrival, departure, row);
}

QString CardStation::WriteManualCard(const QString &room, const QDateTime &arrival, const QDateTime &departure, const GuestRow &row)
{
    checkDeparture(departure, departure.time());
    const QString lock = SqlLookup(QStringLiteral("SELECT LOCKNO FROM KAPIKILITODALAR WHERE ODANO=") + SqlQuote(room));
    return writeCard(lock, arrival.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), departure.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     row);
}

QString CardStation::writeCard(const QString &lock, const QString &arrival, const QString &departure, const GuestRow &row)
{
    QString number;
    const int rc = library_.makeGuestCard(lock, arrival, departure, 0, number);
    if (rc != 1)
        RaiseLockError(rc, QStringLiteral("KartYap"));
    const QString card = bookedNumber(number);
    const QString kno = QString::number(row.KNO);
    const QString booking[] = {
        // The reservation's row is taken first, so a second desk booking a card of the same
        // reservation waits for this booking to end, and its count then includes this card: on a
        // server each statement sees only what was committed when it began, and a count taken
        // before the row's lock was granted would miss the card booked meanwhile.
        QStringLiteral("UPDATE RES SET ANAHTAR=ANAHTAR WHERE KNO=") + kno,
        QStringLiteral("UPDATE REZKISI SET MKARTNO=") + SqlQuote(card) + QStringLiteral(" WHERE KNO=") + kno + QStringLiteral(" AND SIRA=") +
            QString::number(row.SIRA),
        QStringLiteral("INSERT INTO ANAHTARLOG (KNO,ODANO,COUTTARIH,COUTSAAT,VERNO,KAYDEDEN,KAYITTARIH) VALUES(") + kno + u',' +
            SqlQuote(row.ODANO) + u',' + SqlDateTime(row.COUTTARIHI) + u',' + SqlDateTime(row.COSAATI) + u',' + SqlQuote(card) + u',' +
            SqlQuote(FSDM->User) + QStringLiteral(",GETDATE()) "),
        QStringLiteral("UPDATE RES SET ANAHTAR=(SELECT COUNT(DISTINCT A.VERNO) FROM ANAHTARLOG AS A WHERE A.KNO=RES.KNO) FROM RES WHERE KNO=") + kno,
    };
    // The card exists now: a failed booking is reported and the clerk still sees it as made.
    const QString failure = bookInOneTransaction(booking);
    if (!failure.isEmpty()) {
        try {
            ReportError(failure);
        } catch (...) {
        }
    }
    return card;
}

QString CardStation::ReadCard()
{
    CardInfo info;
    const int rc = library_.readGuestCard(info);
    if (rc != 1)
        RaiseLockError(rc, QStringLiteral("KartOku"));
    const QString room = SqlLookup(QStringLiteral("SELECT ODANO FROM KAPIKILITODALAR WHERE LOCKNO=") + SqlQuote(info.lock));
    const QString guest = SqlLookup(QStringLiteral("SELECT AD +' '+SOYAD FROM REZKISI WHERE MKARTNO=") + SqlQuote(bookedNumber(info.card)));
    return QStringLiteral("ODA NO :") + room + QStringLiteral("\r\n============\r\nGİRİŞ :") + info.arrival + QStringLiteral("\r\nÇIKIŞ :") +
           info.departure + QStringLiteral("\r\n============\r\nLOCK NO :") + info.lock + QStringLiteral("\r\nKART NO : ") + info.card +
           QStringLiteral("\r\nMISAFIR :") + guest;
}

QString CardStation::EraseCard(const GuestRow &selected)
{
    QString card;
    const int rc = library_.cancelCard(card);
    if (rc != 1)
        RaiseLockError(rc, QStringLiteral("KartSil"));
    const QString booked = bookedNumber(card);
    const int reservation = SqlLookupInt(QStringLiteral("SELECT KNO FROM REZKISI WHERE MKARTNO=") + SqlQuote(booked));
    if (reservation == 0)
        StopWithError(card + QStringLiteral(" Nolu Kart Sistem Bulunamadı"));
    const QString unbooking[] = {
        QStringLiteral("UPDATE REZKISI SET MKARTNO=") + SqlQuote(QString()) + QStringLiteral(" WHERE ISNULL(MKARTNO,'')=") + SqlQuote(booked),
        QStringLiteral("UPDATE RES SET ANAHTAR=ANAHTAR-1 WHERE KNO=") + QString::number(reservation),
        QStringLiteral("INSERT INTO ANAHTARLOG (KNO,ANAHTARNO,KAYDEDEN,KAYITTARIH,VERNO) VALUES(0") +
            (selected.valid ? QString::number(selected.KNO) : QString()) + u',' + SqlQuote(QString()) + u',' + SqlQuote(FSDM->User) +
            QStringLiteral(",GETDATE(),'SIL') "),
    };
    // A failure shown to the clerk ends the operation (the card stays erased).
    const QString failure = bookInOneTransaction(unbooking);
    if (!failure.isEmpty())
        ReportError(failure);
    return card;
}

} // namespace tov::doorcard
