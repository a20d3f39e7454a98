#pragma once
// One service for every modal question and message of the program: message boxes and
// confirmations, password and text entry, file dialogs, and the exception box. Screens ask
// prompts(); tests install ScriptedPrompts, so no test ever waits on a dialog.
#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>
#include <optional>
#include <stdexcept>
#include <variant>

namespace tov::ui {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };
enum class FileDialogMode { Open, Save };

class PromptService {
public:
    virtual ~PromptService() = default;

    // The pressed button; closing the box counts as its escape button (No for Yes/No,
    // Cancel for Yes/No/Cancel). An empty caption means the application's name.
    virtual Answer message(MessageKind kind, const QString &caption, const QString &text, Buttons buttons) = 0;
    // Typed text shown as '*'; nothing when cancelled.
    virtual std::optional<QString> enterPassword(const QString &caption, const QString &prompt) = 0;
    virtual std::optional<QString> enterText(const QString &caption, const QString &prompt,
                                             const QString &defaultValue = {}) = 0;
    // filter: "Description|*.ext;*.ext2|Description|*.*" (or Qt's own "Description (*.ext);;...").
    // startPath: a folder, or a proposed file in a folder. defaultSuffix (save, without the
    // dot) is added to a name typed without an extension. The path chosen, nothing when
    // cancelled. Overwriting is not asked about here: callers that care ask themselves.
    virtual std::optional<QString> chooseFile(FileDialogMode mode, const QString &caption, const QString &filter,
                                              const QString &startPath, const QString &defaultSuffix = {}) = 0;
    // The application's exception box.
    virtual void showException(const QString &text) = 0;
    // The program's one-line question with the question as its title; nothing when cancelled.
    // The default is the plain text entry.
    virtual std::optional<QString> askQuestion(const QString &question) { return enterText(QString(), question); }
    // A check list: which items are ticked when the user confirms; nothing when cancelled.
    // A service without one cancels.
    virtual std::optional<QVector<bool>> chooseItems(const QString &caption, const QStringList &items, const QVector<bool> &ticked);
    // A number typed on an on-screen pad, as text; nothing when cancelled. The default asks
    // for the text.
    virtual std::optional<QString> enterNumber(const QString &caption) { return enterText(caption, QString()); }

    std::optional<QString> openFile(const QString &caption, const QString &filter, const QString &startPath = {})
    {
        return chooseFile(FileDialogMode::Open, caption, filter, startPath);
    }
    std::optional<QString> saveFile(const QString &caption, const QString &filter, const QString &startPath = {},
                                    const QString &defaultSuffix = {})
    {
        return chooseFile(FileDialogMode::Save, caption, filter, startPath, defaultSuffix);
    }
};

// The service in use: the installed one, else the default one, else (a program without
// windows) one that writes each question to the error output and takes it as cancelled.
PromptService &prompts();
// Installs a service (nullptr: back to the default); returns the one it replaces.
PromptService *setPrompts(PromptService *service);
// The service used while none is installed (the program's dialogs); returns the previous one.
PromptService *setDefaultPrompts(PromptService *service);

// Installs a service for the life of the object and puts the previous one back.
class ScopedPrompts {
public:
    explicit ScopedPrompts(PromptService &service);
    ~ScopedPrompts();
    ScopedPrompts(const ScopedPrompts &) = delete;
    ScopedPrompts &operator=(const ScopedPrompts &) = delete;

private:
    PromptService *previous_;
};

// "Text|*.txt|All|*.*" -> "Text (*.txt);;All (*)". A filter without '|' is taken as Qt's form.
QString qtFileFilter(const QString &filter);

enum class PromptKind { Message, Password, Text, OpenFile, SaveFile, Exception, CheckList };

// What one call asked.
struct PromptRecord {
    PromptKind kind;
    QString caption;
    QString text;         // message, entry prompt, or exception text
    MessageKind messageKind = MessageKind::Information;
    Buttons buttons = Buttons::Ok;
    QString defaultValue; // entry default, or a file dialog's start path
    QString filter;       // file dialogs
    QString defaultSuffix; // save dialogs
};

// Thrown by ScriptedPrompts when a question comes that no queued answer fits.
class ScriptedPromptError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Answers for tests, used in the order queued. Every call is logged before it is answered.
// A question without a fitting answer (queue empty, an answer of the wrong sort, a button
// the box does not have) throws ScriptedPromptError and is kept in problems(), so a test can
// fail on it even when a guard caught the exception. The exception box needs no answer.
class ScriptedPrompts : public PromptService {
public:
    ScriptedPrompts &answer(Answer button);       // for the next message box
    ScriptedPrompts &enter(const QString &value); // for the next password, text or file question
    ScriptedPrompts &cancel();                    // the next password, text or file question is cancelled

    const QVector<PromptRecord> &log() const { return log_; }
    QStringList exceptions() const;                    // texts shown in the exception box, in order
    qsizetype pending() const { return qsizetype(answers_.size()); } // answers not used yet
    const QStringList &problems() const { return problems_; }

    Answer message(MessageKind kind, const QString &caption, const QString &text, Buttons buttons) override;
    std::optional<QString> enterPassword(const QString &caption, const QString &prompt) override;
    std::optional<QString> enterText(const QString &caption, const QString &prompt, const QString &defaultValue) override;
    std::optional<QString> chooseFile(FileDialogMode mode, const QString &caption, const QString &filter,
                                      const QString &startPath, const QString &defaultSuffix) override;
    void showException(const QString &text) override;
    // Answered by enter() with the ticked items' positions separated by commas ("0,2"; "" for
    // none), or cancel(). The record's text holds the items, one a line; its default value the
    // positions ticked beforehand.
    std::optional<QVector<bool>> chooseItems(const QString &caption, const QStringList &items, const QVector<bool> &ticked) override;

private:
    using Entry = std::optional<QString>;
    std::optional<QString> nextEntry(const PromptRecord &asked);
    [[noreturn]] void fail(const QString &problem);

    std::deque<std::variant<Answer, Entry>> answers_;
    QVector<PromptRecord> log_;
    QStringList problems_;
};

QString promptKindName(PromptKind kind);
QString answerName(Answer answer);

} // namespace tov::ui
