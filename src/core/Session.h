#pragma once
// The session status line of the main window.
#include <QString>
#include <functional>

namespace tov::core {

// Text of a status panel (0: messages). Kept when no main window shows it yet.
void SetStatusText(const QString &text, int panel = 0);
QString StatusText(int panel = 0);
// The main window shows the panels through this handler.
void SetStatusTextHandler(std::function<void(int panel, const QString &text)> handler);

} // namespace tov::core
