#pragma once
// The program-wide values of the door-card station, set once before its data module is made:
// the settings file's section, the program name of its CONFIG rows, its caption, its module
// number, the application's title and the environment variable that may name the program folder
// (TOVARIN_HOME); and the program's run itself.
namespace tov::doorcard {

void SetStationProgramValues();

// The station's run on the application already made: the program-wide values, the shared data
// module (whose creation runs the start-up sequence), an empty second data module and the main
// form, whose show asks for the login. Returns the program's exit status.
int RunStation();

} // namespace tov::doorcard
