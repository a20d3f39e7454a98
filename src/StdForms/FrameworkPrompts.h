#pragma once
// The prompt service of the real program: message boxes and confirmations are the program's own
// TFConfirmMsgForm (so the core message routines show it); a box with a caption of its own (the
// Yes/No/Cancel of AskYesNoBox, the card information) stays the platform's plain box,
// untranslated; passwords are asked by TFSifreGir, the one-line question by TFBilgiSor; other
// entries, file dialogs and the exception box are the plain Qt dialogs.
#include "platform/dialogs/QtPrompts.h"

#include <QLocale>

namespace tov::stdforms {

class FrameworkPrompts : public tov::ui::QtPrompts {
public:
    tov::ui::Answer message(tov::ui::MessageKind kind, const QString &caption, const QString &text, tov::ui::Buttons buttons) override;
    // The program's list chooser (TFLCSecim) and number pad (TFRakamGir).
    std::optional<QVector<bool>> chooseItems(const QString &caption, const QStringList &items, const QVector<bool> &ticked) override;
    std::optional<QString> enterNumber(const QString &caption) override;
    std::optional<QString> enterPassword(const QString &caption, const QString &prompt) override;
    std::optional<QString> askQuestion(const QString &question) override;
};

// Installs FrameworkPrompts for the rest of the process (the program entry calls it).
void InstallFrameworkPrompts();

// Qt's own texts (the standard buttons of its dialogs, its context menus) in the session's
// language: Qt's Turkish translations when the session is Turkish, none otherwise. False when
// Turkish was asked for and Qt's translation files are not installed.
// The program's numbers follow the same language: the widgets made from then on (every grid,
// the report tool's among them) write "1.500,00" in a Turkish session, whatever the computer's
// own locale is (SessionLocale).
bool InstallQtTranslations();

// The locale of the session's language: Turkish for a Turkish session, the language the code
// names otherwise (the computer's own locale when it names none).
QLocale SessionLocale();

} // namespace tov::stdforms
