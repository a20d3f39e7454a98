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
    void closePleaseWait() override;
};

// Installs WidgetScreens for the rest of the program, and the Qt dialogs as the default prompts.
void InstallScreens();

} // namespace tov::stdforms
