#pragma once
// A guest row of the station's list read straight from its view, as the list shows it.
#include "doorcard/CardOperations.h"
#include "platform/db/Connection.h"

namespace tov::test {

inline tov::doorcard::GuestRow guestRowOf(tov::db::Query &q)
{
    tov::doorcard::GuestRow r;
    r.valid = true;
    r.KNO = q.value(0).toLongLong();
    r.SIRA = q.value(1).toInt();
    r.ODANO = q.value(2).toString();
    r.CITARIHI = q.value(3).toDateTime();
    r.COUTTARIHI = q.value(4).toDateTime();
    r.CISAATI = q.value(5).toDateTime();
    r.COSAATI = q.value(6).toDateTime();
    r.MKARTNO = q.value(7).toString();
    return r;
}

// The columns guestRowOf reads, in its order.
inline const QString kGuestRowSelect =
    QStringLiteral("SELECT KNO, SIRA, ODANO, CITARIHI, COUTTARIHI, CISAATI, COSAATI, MKARTNO FROM VWFO_REZKISI");

// The guest of reservation kno, guest number sira; not valid when the list has no such row.
inline tov::doorcard::GuestRow guestRow(tov::db::Connection &db, qint64 kno, int sira)
{
    tov::db::Query q = db.query(kGuestRowSelect + QStringLiteral(" WHERE KNO=? AND SIRA=?"), {kno, sira});
    return q.next() ? guestRowOf(q) : tov::doorcard::GuestRow{};
}

} // namespace tov::test
