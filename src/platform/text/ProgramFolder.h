#pragma once
// The program folder: where the settings file, the layout and user folders, the logs and the
// encoder library live. An environment variable the application names points it elsewhere when
// set; otherwise it is the executable's folder.
#include <QString>

namespace tov::text {

// Absolute, with '/' separators and a trailing '/'. Throws std::logic_error when the variable is
// not set and the application object does not exist yet (the executable's folder is unknown then).
QString programFolder();

// Names the environment variable that holds the program folder when it is set; the application
// names it at start. Empty (the default): only the executable's folder.
void setProgramFolderVariable(const QString &name);

// `<program folder><name>/`, created with its missing parents. An empty name gives the program
// folder itself; a nested name ("Users/S", "Users\S") is fine. Throws std::invalid_argument for
// an absolute name or one with a ".." component, and std::runtime_error when the folder cannot
// be created.
QString appSubDir(const QString &name);

// Reduces a name that came from data or input to a bare file name: backslashes count as '/',
// everything up to the last '/' is dropped. Throws std::invalid_argument when nothing usable is
// left ("", ".", "..", or a name ending in a separator).
QString safeFileName(const QString &name);

// Points the program folder somewhere else for the rest of the process (tests); an empty
// folder goes back to the variable or the executable's folder.
void setProgramFolderForTesting(const QString &folder);

} // namespace tov::text
