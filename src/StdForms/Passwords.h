#pragma once
// User passwords and the two password dialogs.
//
// USER.SIFRESI holds one of three forms: a salted argon2id hash (the form written now), the
// scrambled form of the connection settings (USER.SIFRESIFRELI true), or plain text (older
// rows). Every form logs in; a login with an older form writes the hash in its place, unless
// CONFIG "Login"/"Sifreler Eski Bicimde Yazilsin" is "1" (databases shared with older programs
// of the family, which read only the older forms).
#include "StdForms/Simple.h"

#include <QString>
#include <optional>

class QLabel;
class QLineEdit;

namespace tov::stdforms {

// "$argon2id$..." from libsodium, with its salt and cost in the text.
QString HashUserPassword(const QString &password);
bool IsPasswordHash(const QString &stored);
// Whether typed is the password of a row holding stored (and SIFRESIFRELI = scrambled).
bool StoredPasswordMatches(const QString &stored, bool scrambled, const QString &typed);
// The older form is still to be written.
bool WriteLegacyPasswords();
// Writes password as the USER row's password in the form in use (hash, or the older form
// with the legacy setting) and returns what was stored. Bound parameters; throws on a
// database error.
QString SaveUserPassword(const QString &userCode, const QString &password);
// The clear text of a stored scrambled password, for an administrator who must read it out:
// only after the system password; nothing for a hash, which cannot be read back.
std::optional<QString> RevealStoredPassword(const QString &stored, bool scrambled);

// A line edit that turns typed letters to (Turkish) upper case.
void MakeUpperCaseInput(QLineEdit *edit);

// "Şifre Değiştirme": the logged-in user changes his password.
class TFSifreD : public TFSimple {
    Q_OBJECT
public:
    explicit TFSifreD(QWidget *parent = nullptr);

    QLineEdit *EUser = nullptr;
    QLineEdit *EESifre = nullptr;
    QLineEdit *EYSifre = nullptr;
    QLineEdit *EYSifre2 = nullptr;

    // The change the login forces (first login without a password, temporary password): the
    // user code is fixed to ForcedUser and the old password is the one just typed.
    QString ForcedUser;
    QString ForcedOldPassword;
    bool Changed = false;

    void FormShow() override;

protected:
    void BtnPostClick() override;
    bool FormKeyDown(QKeyEvent *event) override;
};

// "Şifre Giriş": a bare password prompt; the caller reads SifreGirildi and Sifre.
class TFSifreGir : public TFSimple {
    Q_OBJECT
public:
    explicit TFSifreGir(QWidget *parent = nullptr);

    QLineEdit *ESifre = nullptr;
    bool SifreGirildi = false;
    QString Sifre;

protected:
    void BtnPostClick() override;
    void BtnVazgecClick() override;
};

} // namespace tov::stdforms
