// Program entry of the door-card station: the program-wide values, the shared data module
// (whose creation runs the start-up sequence), an empty second data module and the main form.
#include "core/SDM.h"
#include "StdForms/DatabaseSelect.h"
#include "StdForms/FrameworkPrompts.h"
#include "StdForms/Screens.h"
#include "StdForms/StdDev.h"
#include "doorcard/MainForm.h"
#include "doorcard/Program.h"
#include "platform/ui/Guard.h"

#include <QApplication>

namespace {

// The second data module of the family's programs; this one holds nothing.
class TFDM : public QObject {
public:
    TFDM() { setObjectName(QStringLiteral("FDM")); }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    using namespace tov::core;
    tov::doorcard::SetStationProgramValues();
    // Messages and questions appear in the program's own message box.
    tov::stdforms::InstallFrameworkPrompts();
    // What the core shows of its own (wait forms, captions, the debug memo) goes to the windows.
    tov::stdforms::InstallScreens();
    // The generic table editor of the settings menus is the standard list form.
    tov::stdforms::InstallStdDevTableEditor();
    // Settings that name no database open the database dialog instead of failing.
    tov::stdforms::InstallDatabaseSelection();

    TFSDM sdm;
    // An exception ends the start-up sequence where it is; the program still goes on to its main
    // form, as the clerk must be able to see what went wrong.
    tov::ui::guarded([&] { sdm.DataModuleCreate(); });
    TFDM fdm;

    // Showing the main form creates it (the station's tables, the list's settings) and then
    // runs its show: the login, the list and the encoder library.
    tov::doorcard::TFMain window;
    window.show();
    return app.exec();
}
