#pragma once
// The program's start: the checks before the shared data module is made, its start-up sequence,
// and the one message that ends the program when any of it fails. A clerk must never meet a
// station that half runs: a damaged or read-only database shows as one box saying which file and
// what to do, not as a run of raw SQL errors in front of a main window.
#include <QString>
#include <exception>
#include <functional>

namespace tov::core {

class TFSDM;

// Runs the start-up of the shared data module. Returns empty when the station may go on, else
// the message to show before the program ends. The messages that the start-up itself would
// show one by one are held back while it runs: the first failure of a database file ends it.
QString RunStartup(TFSDM &sdm);
// One more step of the start (the main form's creation) under the same rules.
QString RunStartStep(TFSDM &sdm, const std::function<void()> &step);

// The program folder, the settings file and the embedded database files that the station writes:
// the first one that cannot be written, as the message for the clerk (empty when all can).
QString ProgramFolderProblem();

// The clerk's message for a failure of the start-up or of the login (a damaged or read-only
// database file named by its path, else the failure's own text and where the settings are).
QString StartupFailureText(const std::exception &failure);

} // namespace tov::core
