/*
 * Hashes, checks and saves user passwords, and holds the dialogs for changing one and for typing
 * the system password. A stored password is a hash, scrambled or plain: the hash is known by its
 * prefix, the other two by the SIFRESIFRELI flag, and StoredPasswordMatches accepts all three.
 * SaveUserPassword chooses the form to write and makes the column wide enough before the update.
 * TFSifreD checks its input and the old password first, then asks, saves and refreshes the
 * session. TFSifreGir checks nothing itself and leaves the typed text to its caller.
 */
#include "StdForms/Passwords.h"
#include "core/Connections.h"
#include "core/Globals.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "platform/text/TurkishCase.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace tov::stdforms {

using namespace tov::core;

namespace {

void ensureSodium()
{
    // The static is set once, on the first call. sodium_init returns 1 when the library is already
    // initialised, so only a negative result is a failure, and that result is kept: later calls
    // throw as well.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(Translate(text).toStdString()); }

} // namespace

QString HashUserPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    // The size includes the closing zero. The text written here is ASCII and carries the
    // algorithm, its limits and a random salt, so no separate salt column is needed and hashing
    // the same password twice gives different strings.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

// The prefix covers both the argon2i and the argon2id strings of libsodium.
bool IsPasswordHash(const QString &stored) { return stored.startsWith(QStringLiteral("$argon2")); }

bool StoredPasswordMatches(const QString &stored, bool scrambled, const QString &typed)
{
    // The hash form is tested first and ignores the scrambled flag. Verification reads salt and
    // limits from the stored string, so hashes made with other limits still verify.
    if (IsPasswordHash(stored)) {
        ensureSodium();
        const QByteArray hash = stored.toLatin1();
        const QByteArray utf8 = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
    }
    // The comparison is exact, so upper and lower case count as different.
    return (scrambled ? UnscramblePassword(stored) : stored) == typed;
}

bool WriteLegacyPasswords()
{
    return GetParam(QStringLiteral("Login"), QStringLiteral("Sifreler Eski Bicimde Yazilsin"), QStringLiteral("0")) == u"1";
}

namespace {

// Older databases keep USER.SIFRESI as wide as the plain passwords were; a hash written into a
// narrower column is cut or refused by the server, and a cut hash locks the user out. The column
// is widened first; when that fails nothing is written.
void makeRoomForPassword(TTovarinDB &db, int length)
{
    for (const tov::db::ColumnInfo &c : db.dialect().columns(QStringLiteral("USER"))) {
        if (c.name.compare(u"SIFRESI", Qt::CaseInsensitive) != 0)
            continue;
        // Nothing is done for a column that is not text, reports no size or is already wide
        // enough.
        if (c.type != tov::db::FieldType::Text || c.size <= 0 || c.size >= length)
            return;
        try {
            // Widening asks for at least 250: a 97-character hash facing a 20-character column
            // asks for 250, not 97.
            db.dialect().widenColumn(QStringLiteral("USER"), QStringLiteral("SIFRESI"), std::max(length, 250));
        } catch (const tov::db::DbError &e) {
            // Thrown before any UPDATE runs, so the old password stays valid. The server's own
            // message is appended for the person who has to widen the column.
            throw std::runtime_error(
                (Translate(QStringLiteral("Şifre kaydedilemedi: USER tablosunun SIFRESI alanı yeni şifreye yetecek genişlikte değil ve "
                                          "genişletilemedi.")) +
                 u' ' + e.message())
                    .toStdString());
        }
        return;
    }
}

} // namespace

QString SaveUserPassword(const QString &userCode, const QString &password)
{
    TTovarinDB &db = FSDM->DB;
    // A database may lack the flag column. Then a legacy password is stored plain, because nothing
    // could mark it as scrambled.
    const bool scrambledColumn = db.dialect().columnExists(QStringLiteral("USER"), QStringLiteral("SIFRESIFRELI"));
    QString stored;
    bool scrambled = false;
    if (!WriteLegacyPasswords())
        stored = HashUserPassword(password);
    else if (scrambledColumn)
        stored = ScramblePassword(password), scrambled = true;
    else
        stored = password;
    makeRoomForPassword(db, int(stored.size()));
    int changed = 0;
    // Password and flag go into one UPDATE, so a row cannot end up with a new password and the
    // flag of the old one. A hash is written with flag 0.
    if (scrambledColumn)
        changed = db.exec(QStringLiteral("UPDATE [USER] SET SIFRESI=?, SIFRESIFRELI=? WHERE KODU=?"),
                          {stored, scrambled ? 1 : 0, userCode});
    else
        changed = db.exec(QStringLiteral("UPDATE [USER] SET SIFRESI=? WHERE KODU=?"), {stored, userCode});
    // No changed row means that no user has this code.
    if (changed < 1)
        fail(QStringLiteral("Kullanıcı kodu geçersiz!"));
    // The caller gets the exact stored text, because hashing again would give another salt and
    // another string.
    return stored;
}

// The hash test comes first, so the system password is not asked for when there is nothing to
// reveal.
std::optional<QString> RevealStoredPassword(const QString &stored, bool scrambled)
{
    if (IsPasswordHash(stored) || !AskSystemPassword())
        return std::nullopt;
    return scrambled ? UnscramblePassword(stored) : stored;
}

void MakeUpperCaseInput(QLineEdit *edit)
{
    // textEdited fires for typing but not for setText, so the setText below does not call this
    // again, and values set by code keep their case. setText also moves the cursor to the end,
    // hence the saved position; without it, typing in the middle of a word would jump.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = tov::text::turkishToUpper(text);
        if (upper != text) {
            const int at = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(at);
        }
    });
}

// ---------------------------------------------------------------- TFSifreD

TFSifreD::TFSifreD(QWidget *parent) : TFSimple(parent)
{
    setObjectName(QStringLiteral("FSifreD"));
    setWindowTitle(QStringLiteral("Şifre Değiştirme"));
    BtnPost->setText(QStringLiteral("&Değiştir"));
    auto *form = new QFormLayout(Panel3);
    auto edit = [&](const char *name, const char *label, bool secret) {
        auto *e = new QLineEdit(Panel3);
        e->setObjectName(QString::fromLatin1(name));
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        MakeUpperCaseInput(e);
        auto *l = new QLabel(QString::fromUtf8(label), Panel3);
        l->setBuddy(e);
        form->addRow(l, e);
        return e;
    };
    EUser = edit("EUser", "Kullanıcı Kodu", false);
    EESifre = edit("EESifre", "Eski Şifre", true);
    EYSifre = edit("EYSifre", "Yeni Şifre", true);
    EYSifre2 = edit("EYSifre2", "Yeni Şifre (Tekrar)", true);
}

void TFSifreD::FormShow()
{
    TFSimple::FormShow();
    // A forced change fixes both the user and the old password, leaving only the new one to type.
    // ForcedUser and ForcedOldPassword must be set before the dialog shows.
    if (!ForcedUser.isEmpty()) {
        EUser->setText(ForcedUser);
        EUser->setReadOnly(true);
        EESifre->setText(ForcedOldPassword);
        EESifre->setReadOnly(true);
        EYSifre->setFocus();
    } else {
        EUser->setText(FSDM ? FSDM->User : QString());
    }
}

bool TFSifreD::FormKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Enter on a focused button presses it; elsewhere it moves to the next control, or with Shift
    // to the previous one.
    if (PressFocusedButton())
        return true;
    focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
    return true;
}

void TFSifreD::BtnPostClick()
{
    if (EUser->text().isEmpty()) {
        EUser->setFocus();
        return;
    }
    // Two empty fields are equal and pass this test, so emptiness needs its own check below.
    if (EYSifre->text() != EYSifre2->text())
        fail(QStringLiteral("Girdiğiniz yeni şifre ile tekrar girilen yeni şifre uyuşmamaktadır! Lütfen düzeltiniz."));
    // An empty password would leave the account open to anyone.
    if (EYSifre->text().isEmpty()) {
        EYSifre->setFocus();
        fail(QStringLiteral("Yeni şifre boş olamaz! Lütfen bir şifre giriniz."));
    }
    const QString user = EUser->text();
    auto row = FSDM->DB.query(QStringLiteral("SELECT * FROM [USER] WHERE KODU=") + SqlQuote(user));
    if (!row.next())
        fail(QStringLiteral("Kullanıcı kodu geçersiz!"));
    // The column is looked up by position because it may be absent; a negative index counts as not
    // scrambled.
    const int scrambledAt = row.indexOf(QStringLiteral("SIFRESIFRELI"));
    const bool scrambled = scrambledAt >= 0 && row.value(scrambledAt).toInt() != 0;
    const QString stored = row.value(QStringLiteral("SIFRESI")).toString();
    // The result is released once its values are copied out, so no open query is held during the
    // question and the update.
    row = {};
    if (!StoredPasswordMatches(stored, scrambled, EESifre->text()))
        fail(QStringLiteral("Eski şifreniz hatalı!"));
    if (!AskConfirm(QStringLiteral("Şifreniz yeni şifre ile değiştirilecektir. Onaylıyor musunuz?")))
        return;
    const QString written = SaveUserPassword(user, EYSifre->text());
    // Set only after the save succeeded, so a caller can tell a finished change from a cancelled
    // one.
    Changed = true;
    // The session keeps the stored form of its own user's password.
    if (FSDM && FSDM->User == user)
        FSDM->UserSifre = written;
    // With the monthly rule on, the change is recorded per month and user: for user ALI in March
    // the parameter "03. Ayda ALI Sifresi Degisti" becomes "1".
    if (GetParam(QStringLiteral("Login"), QStringLiteral("Aylik Sifre Degistirmek Zorunlu"), QStringLiteral("0")) == u"1")
        SetParam(QStringLiteral("Login"),
                 tov::ui::today().toString(QStringLiteral("MM")) + QStringLiteral(". Ayda ") + user + QStringLiteral(" Sifresi Degisti"),
                 QStringLiteral("1"));
    // The dialog is closed with mrOk before the message appears, so the message does not stand
    // over a form still open for input.
    done(mrOk);
    ShowInfo(QStringLiteral("Şifreniz başarı ile değiştirildi."));
}

// ---------------------------------------------------------------- TFSifreGir

TFSifreGir::TFSifreGir(QWidget *parent) : TFSimple(parent)
{
    setObjectName(QStringLiteral("FSifreGir"));
    setWindowTitle(QStringLiteral("Şifre Giriş"));
    Panel2->setTitle(QStringLiteral("Sistem Şifrenizi Giriniz."));
    BtnPost->setText(QStringLiteral("&Tamam"));
    // As the default button it is pressed by Enter in the password field.
    BtnPost->setDefault(true);
    auto *form = new QFormLayout(Panel3);
    ESifre = new QLineEdit(Panel3);
    ESifre->setObjectName(QStringLiteral("ESifre"));
    ESifre->setEchoMode(QLineEdit::Password);
    form->addRow(ESifre);
}

void TFSifreGir::BtnPostClick()
{
    // The flag tells an empty password that was confirmed from a cancelled dialog; the text alone
    // is empty in both cases.
    SifreGirildi = true;
    Sifre = ESifre->text();
    done(mrOk);
}

void TFSifreGir::BtnVazgecClick()
{
    SifreGirildi = false;
    // Text from an earlier confirmation is dropped, so after a cancel the caller finds no old
    // password here.
    Sifre.clear();
    done(mrCancel);
}

} // namespace tov::stdforms
