#pragma once
// The login dialog "Pirvo Login": identifies the user at program start and sets up the session
// (user, rights owner, authority level, branch, language, report folders). Leaving it without a
// successful login ends the program. It also brings the USER table up to date on the fly and
// creates the first user "S" (group "GENEL") on an empty table.
//
// The session is set in one go at the end of a successful login: a login that fails at any
// step, or whose forced password change is cancelled, leaves the previous session values
// untouched. A user whose stored password is empty, or who typed the installation's temporary
// password (CONFIG "Login"/"Gecici Sifre", empty: none), must set a new password before the
// login completes. A row with an older password form is given the hash at that login.
#include "StdForms/FormML.h"

#include <QString>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tov::stdforms {

// False while the dialog shows, true after a successful login.
inline bool LoginSucceeded = false;
// The code of the last user who logged in during this run; proposed when the dialog shows again.
inline QString LastLoginUser;

// How the dialog ends the program (the application's quit unless replaced, as tests do).
void SetApplicationTerminator(std::function<void()> terminate);
void TerminateApplication();

class TFLogin : public TFormML {
    Q_OBJECT
public:
    explicit TFLogin(QWidget *parent = nullptr);

    QLineEdit *EUserKodu = nullptr;
    QLineEdit *ESifre = nullptr;
    QComboBox *DBLLang = nullptr; // shows LANGNAME, keeps LANGCODE
    QLabel *lblKodu = nullptr, *lblPwd = nullptr, *lblDil = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormClose(CloseAction &action) override;

    virtual void BtnOkClick();
    void btnCancelClick();
    void EUserKoduExit();
    void DBLLangPropertiesChange();
    // The LANGCODE of the chosen language, empty when none.
    QString LanguageValue() const;
    void SetLanguageValue(const QString &code);

protected:
    // Enter to the next control (consumed); Alt+F4 consumed.
    bool FormKeyDown(QKeyEvent *event);
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void openLanguageList();
};

// "Login": the login with a company list (SIRKETLER of the setup database). The main
// connection switches to the chosen company's connection string for this run, then the login
// above runs against that database.
class TFLogin2 : public TFLogin {
    Q_OBJECT
public:
    explicit TFLogin2(QWidget *parent = nullptr);

    QComboBox *DBLSIRKET = nullptr; // shows SIRKETADI, keeps SIRKETID
    QLabel *lblSIRKET = nullptr;

    void FormShow() override;
    void BtnOkClick() override;

private:
    void openCompanyList();
};

// Creates SIRKETLER when missing and records the current database in it.
void EnsureCompanyTable();

// After the main connection moved to another database: whether the logged-in user stays in.
// Only the very row he logged in with does (same code, the same non-empty stored password);
// then his group, name and level are taken from there as at login. Otherwise the session is
// cleared and the caller shows the login again: a stored password cannot be compared across
// databases (each hash has its own salt), and a missing password there lets nobody in.
bool RecheckUserAfterDatabaseSwitch();

} // namespace tov::stdforms
