#include "doorcard/Program.h"
#include "StdForms/DatabaseSelect.h"
#include "StdForms/FormList.h"
#include "StdForms/FrameworkPrompts.h"
#include "StdForms/Manual.h"
#include "StdForms/Screens.h"
#include "StdForms/LangDict.h"
#include "StdForms/StdDev.h"
#include "StdForms/YetkiTDev.h"
#include "core/Globals.h"
#include "core/SDM.h"
#include "core/Startup.h"
#include "doorcard/MainForm.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QPointer>

namespace tov::doorcard {

namespace {

// The second data module of the family's programs; this one holds nothing.
class TFDM : public QObject {
public:
    TFDM() { setObjectName(QStringLiteral("FDM")); }
};

} // namespace

void SetStationProgramValues()
{
    using namespace tov::core;
    ProgramIniSection = QStringLiteral("Hotel");
    ConfigProgName = QStringLiteral("HOTEL");
    ProductCaption = QStringLiteral("Tovarin v4");
    ModuleNo = 1;
    QCoreApplication::setApplicationName(QStringLiteral("Tovarin Kapı Kart Bas"));
    // An installation (or a test) may keep the program's files apart from the executable.
    tov::text::setProgramFolderVariable(QStringLiteral("TOVARIN_HOME"));
}

int RunStation()
{
    using namespace tov::core;
    SetStationProgramValues();
    // Messages and questions appear in the program's own message box; Qt's own buttons speak the
    // session's language (Turkish until the login chooses another).
    tov::stdforms::InstallFrameworkPrompts();
    tov::stdforms::InstallQtTranslations();
    // What the core shows of its own (wait forms, captions, the debug memo) goes to the windows.
    tov::stdforms::InstallScreens();
    // The generic table editor of the settings menus is the standard list form.
    tov::stdforms::InstallStdDevTableEditor();
    // The form settings and constants editors, and the manual, opened by name.
    tov::stdforms::InstallFormSettingsEditors();
    tov::stdforms::InstallManualForm();
    // The rights editor behind Ctrl+Alt+Y and the list forms' rights action.
    tov::stdforms::InstallRightsEditor();
    // The dictionary editor behind Ctrl+Alt+L.
    tov::stdforms::InstallLanguageDictionary();
    // Settings that name no database open the database dialog instead of failing.
    tov::stdforms::InstallDatabaseSelection();

    TFSDM sdm;
    // A start-up that fails ends the program with one message: the station never runs on a
    // database it cannot read or write.
    const auto failed = [](const QString &problem) {
        if (problem.isEmpty())
            return false;
        tov::ui::prompts().message(tov::ui::MessageKind::Error, QString(), problem, tov::ui::Buttons::Ok);
        return true;
    };
    if (failed(RunStartup(sdm)))
        return 1;
    TFDM fdm;

    // The main form is created (the station's tables, the list's settings) as a step of the
    // start, then shown: its show runs the login, the list and the encoder library. The form
    // may free itself when it closes (the standard form's close does in MDI mode), so it lives
    // on the heap and whatever is left of it goes before the data module.
    QPointer<TFMain> window = new TFMain;
    if (failed(RunStartStep(sdm, [&] { window->DoCreate(); }))) {
        delete window.data();
        return 1;
    }
    window->show();
    const int code = QApplication::exec();
    delete window.data();
    return code;
}

} // namespace tov::doorcard
