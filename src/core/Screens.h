#pragma once
// What the core needs of the program's windows without knowing any widget: whether a form is
// open, the main windows' caption and picture, the debug memo, the please-wait form. The
// screens layer installs its implementation at start-up; without one nothing is shown and no
// form counts as open (a program or test without windows).
#include <QString>

namespace tov::core {

class ScreenService {
public:
    virtual ~ScreenService() = default;
    // A top-level window with this object name exists.
    virtual bool formOpen(const QString &name);
    // The caption of the main windows ("FMain", "FMainS").
    virtual void setMainCaption(const QString &caption);
    // The picture file into the main window's image "MainImage".
    virtual void showDatabasePicture(const QString &file);
    // One line into the main form's debug memo (its SQL page or its error page).
    virtual void debugEcho(const QString &line, bool toErrorMemo);
    // Lines appended to the main form's SQL memo "mmoSQL", when it has one.
    virtual void appendToSqlMemo(const QString &text);
    // Shows the please-wait form (made when missing) with the translation of text.
    virtual void showPleaseWait(const QString &text);
    // Frees the please-wait form when one is shown.
    virtual void closePleaseWait();
    // The look of every window: a skin's name, or "Native" for the platform's own.
    virtual void applySkin(const QString &name);
};

// The installed service, else one that shows nothing.
ScreenService &screens();
// Installs a service (nullptr: back to showing nothing); returns the one it replaces.
ScreenService *setScreens(ScreenService *service);

} // namespace tov::core
