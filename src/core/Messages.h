#pragma once
// Every notice, warning, error and question of the program. The error routines end the
// current operation with the silent abort after the user has read the message.
#include <QString>
#include <QStringList>

namespace tov::core {

void ShowInfo(const QString &text);
void ShowWarningMsg(const QString &text);
[[noreturn]] void ShowErrorMsg(const QString &text);
[[noreturn]] void StopWithError(const QString &text = {});
// Placeholders %1, %2 ... (FormatText). The format is translated before it is filled; a
// translation whose placeholders do not match the arguments falls back to the format, and a
// format that does not match either is shown as it stands: never garbage or a crash.
[[noreturn]] void StopWithErrorFmt(const QString &format, const QStringList &args);
bool AskConfirm(const QString &text);
// Yes/No/Cancel with the application title as caption; true only for Yes. Not translated.
bool AskYesNoBox(const QString &text);

// Database failures: logged and/or shown by the two "Error Handling" switches of CONFIG.
// Shown means the operation ends (silent abort); with showing switched off the caller goes on.
void ReportError(const QString &text);
// Writes an entry into <program folder>Errors/ErrorLog.Txt; never fails.
void WriteErrorLog(const QString &text);
// Echo into the debug memo of the main form (screens().debugEcho, with the time in front), only
// while DebugMemoOn. The station's main form has no memo, so here it shows nothing.
void DebugLog(const QString &text, bool toErrorMemo = false);

// Message text used by StopWithError for an empty text.
QString stoppedText();

} // namespace tov::core
