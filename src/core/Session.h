#pragma once
// Services of a logged-in session: password and security-code prompts that guard sensitive
// actions, a one-line question, the status line and caption of the main window, the record of
// each user's last access, the action logs, the data module's dataset handlers, and a few
// user-interface routines (file copies, external tools).
#include <QString>
#include <functional>

namespace tov::db {
class DataSet;
}

namespace tov::core {

// ---------------------------------------------------------------- prompts

// The password stored in CONFIG "Sistem"/key (default defaultValue). An empty stored password
// allows at once; otherwise the typed password must equal it exactly. A refusal is shown
// ("Bu İşlemi Yapmak İçin Yetkiniz Yok !") and gives false.
bool AskPassword(const QString &key, const QString &defaultValue = {});
// Always asks; compares with "Sistem"/"Sistem Şifresi" (empty when not set, so an empty entry
// passes then).
bool AskSystemPassword();
// Challenge and counter code: the answer plus the challenge must give the installation's sum,
// the connection settings' "Guvenlik"/"Guvenlik Kodu Toplami". No sum set, no pass (refused with
// a message before anything is asked).
bool AskSecurityCode();
// A one-line question; the text typed on OK, empty otherwise.
QString AskText(const QString &prompt);
// The application's save and open dialogs with that filter and title: fileName := the file
// chosen, empty when cancelled.
void AskSaveFileName(const QString &filter, const QString &title, QString &fileName);
void AskOpenFileName(const QString &filter, const QString &title, QString &fileName);

// ---------------------------------------------------------------- the connection's user

// After a login, with CONFIG "Log"/"Database LogTut Aktif" (default "1") on: the main connection
// carries the user ("<code> (<host>)") and the user's id, so the dataset layer writes record
// history rows and user stamps for this user. A user without an id stamps nothing.
void SetConnectionUser();

// ---------------------------------------------------------------- identities

// A new GUID as text without its braces.
QString NewGuidText();
// This computer's name, empty when it cannot be told.
QString LocalComputerName();

// ---------------------------------------------------------------- status line and caption

// Text of a status panel of the main window (panel 0 stays empty for a foreign-language user).
// The main window shows the panels through the handler; errors are ignored.
void SetStatusText(const QString &text, int panel = 0);
QString StatusText(int panel = 0);
void SetStatusTextHandler(std::function<void(int panel, const QString &text)> handler);
// The session line into panel 1, the main windows' caption, the database's picture.
void RefreshSessionStatus();
// "No Database Selected", or the "Data Source=" of the main connection string up to its ";".
QString DatabaseNameFromConnection();

// ---------------------------------------------------------------- records

// The user's last access in ERISIM ("P" when the login shows, "A" after it succeeded), when
// "Sistem"/"Erisimleri izle" is on.
void RecordUserAccess(const QString &status);
// An entry in the INI file Actions/<file> (section "Liste") under the current date and time
// and a number in brackets; entries never replace each other. Errors are ignored.
void WriteActionLog(const QString &fileName, const QString &text);

// ---------------------------------------------------------------- dataset handlers

// Before a user row is deleted: asks, stops with "İşlem iptal Edildi" on No, deletes the user's
// rights rows on Yes.
void tUserBeforeDelete(const QString &userCode);
// After the currency list opened: an unfiltered, empty list gets TL, USD, EURO and GBP (and is
// opened again).
void tDovizAfterOpen(tov::db::DataSet &tDoviz);

// ---------------------------------------------------------------- user interface

// Copies source into dest (replaced); a failure is shown as information.
void CopyFileTo(const QString &source, const QString &dest);
// Starts the desktop's calculator (no shell); false with a message when none is installed.
bool RunCalculator();

} // namespace tov::core
