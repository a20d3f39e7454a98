#pragma once
// The program's skins: each skin name stands for a Fusion palette of its own; "Native" is the
// platform's own style and palette. Applying one changes the whole application.
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

namespace tov::ui {

// Applies the skin. A name without a palette of its own gets the plain Fusion palette; an empty
// name, or no widget application, changes nothing.
void applySkin(const QString &name);
// The skins that have a palette of their own.
QStringList skinNames();
// The window colour of a skin's palette; nothing for "Native" and for unknown names.
std::optional<QColor> skinWindowColour(const QString &name);

} // namespace tov::ui
