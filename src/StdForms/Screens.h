#pragma once
// The program's windows as the core sees them (core/Screens.h), and the main window.
#include "core/Screens.h"

class QWidget;

namespace tov::stdforms {

// The main window: the one registered here, else the top-level window named "FMain".
void SetMainForm(QWidget *form);
QWidget *MainForm();

// The core's screen service over the application's widgets.
class WidgetScreens : public tov::core::ScreenService {
public:
    bool formOpen(const QString &name) override;
    void setMainCaption(const QString &caption) override;
    void showDatabasePicture(const QString &file) override;
    // Into the memo "mmoSQL" (or "mmoSQLError" for errors) of the main form, chosen by the page
    // of its "PCMain" when there is one; nothing while the memo is hidden.
    void debugEcho(const QString &line, bool toErrorMemo) override;
    void appendToSqlMemo(const QString &text) override;
    void showPleaseWait(const QString &text) override;
    void closePleaseWait() override;
    void applySkin(const QString &name) override;
};

// A status panel's text into the status bar "SB" of the main windows ("FMain", "FMainS") that
// have one: panel n is its label "SBPanel<n>", made when missing.
void ShowStatusText(int panel, const QString &text);

// Installs WidgetScreens for the rest of the program, the Qt dialogs as the default prompts and
// ShowStatusText for the core's status texts.
void InstallScreens();

} // namespace tov::stdforms
