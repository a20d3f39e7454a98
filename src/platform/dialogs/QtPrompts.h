#pragma once
// The prompt service (platform/ui/Prompt.h) as plain Qt dialogs.
#include "platform/ui/Prompt.h"

namespace tov::ui {

// Plain Qt dialogs (QMessageBox, QInputDialog, QFileDialog) over the active window.
class QtPrompts : public PromptService {
public:
    Answer message(MessageKind kind, const QString &caption, const QString &text, Buttons buttons) override;
    std::optional<QString> enterPassword(const QString &caption, const QString &prompt) override;
    std::optional<QString> enterText(const QString &caption, const QString &prompt, const QString &defaultValue) override;
    std::optional<QString> chooseFile(FileDialogMode mode, const QString &caption, const QString &filter,
                                      const QString &startPath, const QString &defaultSuffix) override;
    void showException(const QString &text) override;
    std::optional<QVector<bool>> chooseItems(const QString &caption, const QStringList &items, const QVector<bool> &ticked) override;
};

// The one QtPrompts of the program, made the default service (setDefaultPrompts).
QtPrompts &installQtPromptsAsDefault();

} // namespace tov::ui
