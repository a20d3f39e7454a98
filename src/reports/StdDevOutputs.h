#pragma once
// The standard list form's outputs through the report layer: the report chooser with a fresh
// banded report host, the grid's preview and file exports, the formatted Excel exports and the
// text template designer. The program entry installs them once.
namespace tov::reports {

void InstallStdDevOutputs();

} // namespace tov::reports
