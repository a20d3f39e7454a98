#pragma once
// A small demonstration hotel for the embedded database: rooms (suites carry an "S" before their
// number in the reservations), agencies, reservations and in-house guests around a given day,
// folio charges, and a lock number for every room.
#include <QDate>

namespace tov::doorcard {

// Fills the main database of the shared data module; does nothing when it holds reservations.
// Returns the number of guest rows written.
int LoadDemoHotel(const QDate &today);

} // namespace tov::doorcard
