#pragma once
// The program-wide values of the door-card station, set once before its data module is made:
// the settings file's section, the program name of its CONFIG rows, its caption, its module
// number and the application's title.
namespace tov::doorcard {

void SetStationProgramValues();

} // namespace tov::doorcard
