#pragma once
// Text files the user edits: the items of a combo box kept in a file of its own, and the
// program's own text editor window.
#include <QString>

class QComboBox;
class QDialog;

namespace tov::stdforms {

// Items of a combo box from OPT/<name>.txt (the combo's name when fileName is empty); a file
// only in the program folder is copied into OPT first; without a readable file the designed
// items are written to it.
void LoadComboItems(QComboBox *combo, const QString &fileName = {});
// Opens a text file in the program's own editor window (not modal); returns the window.
QDialog *OpenInNotepad(const QString &fileName);

} // namespace tov::stdforms
