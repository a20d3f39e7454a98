#pragma once
// The station's own tables and view in the hotel database, made on first use.
#include <QString>

namespace tov::doorcard {

// The guest list's view: reservations and in-house guests that have a room.
QString GuestViewBody();
inline const QString GuestViewVersion = QStringLiteral("34");

// View, room-to-lock table (filled from the rooms once), the older layout's lock numbers moved,
// key log and the key table. Statements that fail are reported (and end it when shown).
void EnsureStationSchema();

} // namespace tov::doorcard
