#pragma once
// The station's own tables in the standard list form, opened from the settings menu: the
// room-to-lock table, which the hotel's staff keep, and the key log, the record of every card
// written and erased, which nobody edits.
namespace tov::doorcard {

void ShowRoomLockTable();
void ShowKeyLog();

} // namespace tov::doorcard
