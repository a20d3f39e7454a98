#include "StdForms/FormTexts.h"
#include "StdForms/Screens.h"
#include "StdForms/Login.h"
#include "StdForms/FrameworkPrompts.h"
#include "StdForms/FormOpeners.h"
#include "StdForms/Passwords.h"
#include "core/Dictionary.h"
#include "core/Globals.h"
#include "core/Language.h"
#include "core/LanguageTables.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "core/SchemaUpkeep.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "StdForms/WaitWindow.h"
#include "platform/db/DbError.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

namespace tov::stdforms {

using namespace tov::core;

namespace {

std::function<void()> &terminator()
{
    static std::function<void()> t;
    return t;
}

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

struct ModuleColumns {
    const char *entry; // null: no entry check
    const char *level;
};

ModuleColumns moduleColumns(int module)
{
    switch (module) {
    case 1: return {"ONBURO", "YETKISIOTEL"};
    case 8: return {"POS", "YETKISIPOS"};
    case 128: return {"PERSONEL", "YETKISIPERSONEL"};
    case 1024: return {"YZK", "YETKISIYZK"};
    case 8192: return {"VITADESK", "YETKISIVITADESK"};
    default: return {nullptr, "YETKISI"};
    }
}

// One row of USER read into memory (column names upper case); absent columns read as null.
struct Row {
    bool found = false;
    QHash<QString, QVariant> values;
    bool has(const QString &c) const { return values.contains(c); }
    QVariant value(const QString &c) const { return values.value(c); }
    QString text(const QString &c) const { return values.value(c).toString(); }
    int integer(const QString &c) const { return values.value(c).toInt(); }
    bool flag(const QString &c) const
    {
        const QVariant v = values.value(c);
        return v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() != 0 || v.toString().compare(u"true", Qt::CaseInsensitive) == 0;
    }
};

Row readRow(const QString &sql)
{
    Row row;
    auto q = FSDM->DB.query(sql);
    if (!q.next())
        return row;
    row.found = true;
    for (int i = 0; i < q.columnCount(); ++i)
        row.values.insert(q.columns().at(i).name.toUpper(), q.isNull(i) ? QVariant() : q.value(i));
    return row;
}

bool on(const QString &section, const QString &key) { return GetParam(section, key, QStringLiteral("0")) == u"1"; }

QWidget *idleTimerOwner() { return MainForm(); }

QTimer *idleTimer()
{
    QWidget *main = idleTimerOwner();
    return main ? main->findChild<QTimer *>(QStringLiteral("TimerIdle")) : nullptr;
}

QString lastUserKey() { return WindowsUserName + QStringLiteral(" Son Kullanici"); }

// The one-time preparation of the module entry flags.
void prepareModuleEntryFlags()
{
    if (GetParam(QStringLiteral("Yetkilendirme"), QStringLiteral("Modul Bazinda Giris Yetkisi On Hazirlik Yapildi v2"), QStringLiteral("0")) !=
        u"0")
        return;
    for (const char *name : {"YZK", "ONBURO", "POS", "VITADESK", "PERSONEL"}) {
        const QString c = QString::fromLatin1(name);
        const QString padded = c.leftJustified(8, u' ');
        RunSqlQuiet(QStringLiteral("UPDATE [USER] SET ") + padded + QStringLiteral(" = 1 WHERE ") + padded + QStringLiteral(" IS NULL"));
        bool any = true;
        try {
            any = FSDM->DB.query(QStringLiteral("SELECT * FROM [USER] WHERE ") + c + QStringLiteral("=1")).next();
        } catch (...) {
        }
        if (!any)
            RunSqlQuiet(QStringLiteral("UPDATE [USER] SET ") + c + QStringLiteral("=1") + (c == u"YZK" ? QString() : QStringLiteral(" ")));
    }
    SetParam(QStringLiteral("Yetkilendirme"), QStringLiteral("Modul Bazinda Giris Yetkisi On Hazirlik Yapildi v2"), QStringLiteral("1"));
}

void prepareModuleLevels()
{
    if (GetParam(QStringLiteral("Yetkilendirme"), QStringLiteral("Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1"), QStringLiteral("0")) !=
        u"0")
        return;
    for (const char *name : {"YETKISIOTEL", "YETKISIPOS", "YETKISIYZK", "YETKISIPERSONEL", "YETKISIVITADESK"}) {
        const QString padded = QString::fromLatin1(name).leftJustified(15, u' ');
        RunSqlQuiet(QStringLiteral("UPDATE [USER] SET ") + padded + QStringLiteral(" = YETKISI WHERE ") + padded + QStringLiteral(" IS NULL"));
    }
    SetParam(QStringLiteral("Yetkilendirme"), QStringLiteral("Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1"), QStringLiteral("1"));
}

// Everything a successful login sets, gathered before any of it is set.
struct Session {
    QString user, userId, group, password, name, language, branchCodes, branchId, branchCode;
    int level = 0, muhOnay = 0;
    bool foreign = false;
};

} // namespace

void SetApplicationTerminator(std::function<void()> terminate) { terminator() = std::move(terminate); }

void TerminateApplication()
{
    if (terminator())
        terminator()();
    else
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

TFLogin::TFLogin(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Pirvo Login"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    auto *grid = new QGridLayout(this);
    auto label = [&](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblKodu = label("lblKodu");
    lblPwd = label("lblPwd");
    lblDil = label("lblDil");
    EUserKodu = new QLineEdit(this);
    EUserKodu->setObjectName(QStringLiteral("EUserKodu"));
    MakeUpperCaseInput(EUserKodu);
    ESifre = new QLineEdit(this);
    ESifre->setObjectName(QStringLiteral("ESifre"));
    ESifre->setEchoMode(QLineEdit::Password);
    MakeUpperCaseInput(ESifre);
    DBLLang = new QComboBox(this);
    DBLLang->setObjectName(QStringLiteral("DBLLang"));
    DBLLang->setMinimumWidth(180);
    lblKodu->setBuddy(EUserKodu);
    lblPwd->setBuddy(ESifre);
    lblDil->setBuddy(DBLLang);
    grid->addWidget(lblKodu, 0, 0);
    grid->addWidget(EUserKodu, 0, 1);
    grid->addWidget(lblPwd, 1, 0);
    grid->addWidget(ESifre, 1, 1);
    grid->addWidget(lblDil, 2, 0);
    grid->addWidget(DBLLang, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = new QPushButton(this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(BtnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(EUserKodu, ESifre);
    setTabOrder(ESifre, DBLLang);
    setTabOrder(DBLLang, BtnOk);
    setTabOrder(BtnOk, btnCancel);

    EUserKodu->installEventFilter(this);
    ESifre->installEventFilter(this);
    tov::ui::connectGuarded(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    tov::ui::connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    tov::ui::connectGuarded(DBLLang, &QComboBox::currentIndexChanged, this, [this] { DBLLangPropertiesChange(); });
}

QString TFLogin::LanguageValue() const { return DBLLang->currentData().toString(); }

void TFLogin::SetLanguageValue(const QString &code)
{
    int at = -1;
    for (int i = 0; i < DBLLang->count(); ++i)
        if (DBLLang->itemData(i).toString().compare(code, Qt::CaseInsensitive) == 0)
            at = i;
    DBLLang->setCurrentIndex(at);
}

void TFLogin::FormCreate()
{
    TFormML::FormCreate();
    EnsureColumn(QStringLiteral("USER"), QStringLiteral("DEPARTID"), QStringLiteral("INT"));
    EnsureColumn(QStringLiteral("USER"), QStringLiteral("MUHONAY"), QStringLiteral("INT"));
    EnsureColumn(QStringLiteral("USER"), QStringLiteral("USERGRUPID"), QStringLiteral("INT"));
    EnsureColumn(QStringLiteral("USER"), QStringLiteral("COKLUCALISMA"), QStringLiteral("TINYINT"));
    if (GetParam(QStringLiteral("Guncelleme"), QStringLiteral("User Tablosu CokluCalisma"), QStringLiteral("0")) == u"0") {
        RunSql(QStringLiteral("UPDATE [USER] SET COKLUCALISMA=1 WHERE COKLUCALISMA IS NULL"));
        SetParam(QStringLiteral("Guncelleme"), QStringLiteral("User Tablosu CokluCalisma"), QStringLiteral("1"));
    }
    FSDM->User.clear();
    FSDM->UserG.clear();
    const bool tr = SessionIsTurkish();
    lblKodu->setText(tr ? QStringLiteral("Kodu") : QStringLiteral("User"));
    lblPwd->setText(tr ? QStringLiteral("Şifre") : QStringLiteral("Password"));
    lblDil->setText(tr ? QStringLiteral("Dil") : QStringLiteral("Lang"));
    BtnOk->setText(tr ? QStringLiteral("&Tamam") : QStringLiteral("&Ok"));
    btnCancel->setText(tr ? QStringLiteral("&Vazgeç") : QStringLiteral("&Cancel"));
}

void TFLogin::openLanguageList()
{
    QSignalBlocker block(DBLLang);
    const QString kept = LanguageValue();
    DBLLang->clear();
    auto q = FSDM->DBSetup.query(QStringLiteral("SELECT LANGCODE,LANGNAME FROM LangCode"));
    while (q.next())
        DBLLang->addItem(q.value(1).toString(), q.value(0).toString().trimmed());
    SetLanguageValue(kept);
}

void TFLogin::FormShow()
{
    // The opener hears of the show; the dialog itself is not translated.
    if (auto *opener = qobject_cast<TFormML *>(FCSRSender.data()); opener && opener->StdFormOnShow)
        opener->StdFormOnShow(this);
    if (QTimer *t = idleTimer())
        t->stop();
    if (GetParam(QStringLiteral("Guncelleme"), QStringLiteral("User Tablosu 5Guncellendi"), QStringLiteral("0")) == u"0") {
        EnsureColumn(QStringLiteral("USER"), QStringLiteral("USERID"), QStringLiteral("int NOT NULL IDENTITY (1, 1)"));
        EnsureColumn(QStringLiteral("USER"), QStringLiteral("YZK"), QStringLiteral("tinyint"));
        // An older user table gets the columns the program's user dataset has.
        try {
            AddMissingTableColumns(FSDM->tUser);
        } catch (const tov::db::DbError &e) {
            DebugLog(e.message(), true);
        }
        FSDM->tUser.close();
        for (const char *c : {"YZK", "ONBURO", "PERSONEL", "MUHASEBE"})
            RunSqlQuiet(QStringLiteral("UPDATE [USER] SET ") + QString::fromLatin1(c) + QStringLiteral("=1 WHERE ") + QString::fromLatin1(c) +
                        QStringLiteral(" IS NULL "));
        SetParam(QStringLiteral("Guncelleme"), QStringLiteral("User Tablosu 5Guncellendi"), QStringLiteral("1"));
    }
    RefreshSessionStatus();
    if (!LastLoginUser.isEmpty())
        EUserKodu->setText(LastLoginUser);
    if (EUserKodu->text().isEmpty())
        EUserKodu->setText(GetParam(QStringLiteral("Login"), lastUserKey(), QString()));
    RecordUserAccess(QStringLiteral("P"));
    EUserKodu->setFocus();
    ESifre->clear();
    UserLevel = 0;
    // Nobody is logged in while the dialog is up.
    FSDM->User.clear();
    FSDM->UserG.clear();
    FSDM->UserName.clear();
    LoginSucceeded = false;
    try {
        openLanguageList();
    } catch (const std::exception &) {
        PrepareLanguageTables();
        openLanguageList();
    }
}

void TFLogin::EUserKoduExit()
{
    QString language;
    try {
        language = SqlLookup(QStringLiteral("SELECT DIL FROM [USER] WHERE KODU=") + SqlQuote(EUserKodu->text()));
    } catch (const tov::db::DbError &) {
    }
    SetLanguageValue(language.trimmed());
}

void TFLogin::DBLLangPropertiesChange()
{
    const QString value = LanguageValue();
    if (!value.isEmpty())
        LanguageCode = value;
    // The language list names Turkish "TR": the session is Turkish then, not foreign (a foreign
    // session shows English buttons beside the Turkish texts).
    if (LanguageCode.isEmpty() || LanguageCode == u"TURKISH" || LanguageCode.compare(u"tr", Qt::CaseInsensitive) == 0)
        LanguageCode = QStringLiteral("tr");
    ForeignLanguage = LanguageCode != u"tr";
}

void TFLogin::BtnOkClick()
{
    UserLevel = 0;
    const bool tr = SessionIsTurkish();
    const QString code = EUserKodu->text();
    if (code.isEmpty()) {
        EUserKodu->setFocus();
        fail(Translate(QStringLiteral("Kullanıcı Kodunu Giriniz")));
    }
    if (focusWidget() == EUserKodu) {
        ESifre->setFocus();
        return;
    }
    EnsureColumn(QStringLiteral("USER"), QStringLiteral("MASRAFMERKEZLERI"), QStringLiteral("NVARCHAR(500)"));

    QString language = LanguageCode;
    if (SqlLookupInt(QStringLiteral("SELECT COUNT(*) FROM [USER] ")) == 0) {
        const QString firstLanguage = tr ? QStringLiteral("TR") : QStringLiteral("EN");
        RunSqlQuiet(QStringLiteral("INSERT INTO [USER] (KODU,ADI,YETKISI,YGRUBU,SUBEID,ONBURO,STOK,SANTRAL,POS,MUHASEBE,YZK,PERSONEL,RAPORLAR,"
                                   "SATINALMA,BROVEN,VITADESK) VALUES  (") +
                    SqlQuote(QStringLiteral("GENEL")) + u',' + SqlQuote(QStringLiteral("GENEL")) + QStringLiteral(",7,1,1,1,1,1,1,1,1,1,1,1,1,1)"));
        RunSql(QStringLiteral("INSERT INTO [USER] (KODU,ADI,DIL,GRUBU,YETKISI,SUBEID,ONBURO,YZK,PERSONEL,YGRUBU) VALUES  (") +
               SqlQuote(QStringLiteral("S")) + u',' + SqlQuote(QStringLiteral("Supervisor")) + u',' + SqlQuote(firstLanguage) + u',' +
               SqlQuote(QStringLiteral("GENEL")) + QStringLiteral(",7,1,1,1,1,0)"));
        ShowInfo(tr ? QStringLiteral("İlk Kullanıcı Kodu S Olarak Eklenmiştir !") : QStringLiteral("As the first User Code \"S\" Added!"));
        language = firstLanguage;
    }

    const Row user = readRow(QStringLiteral("SELECT * FROM [USER] WHERE ((YGRUBU IS NULL) OR (YGRUBU=0)) AND KODU=") + SqlQuote(code));
    if (!user.found) {
        EUserKodu->setFocus();
        StopWithError(tr ? QStringLiteral("Kullanıcı Kodu Hatalı !") : QStringLiteral("Wrong User Code !"));
    }
    if (user.has(QStringLiteral("PASIF")) && user.flag(QStringLiteral("PASIF")))
        StopWithError(QStringLiteral("Kullanıcının Sisteme Girişi Kapatılmış"));

    const QString typed = ESifre->text();
    QString stored = user.text(QStringLiteral("SIFRESI"));
    const bool scrambled = user.has(QStringLiteral("SIFRESIFRELI")) && user.flag(QStringLiteral("SIFRESIFRELI"));
    if (!StoredPasswordMatches(stored, scrambled, typed)) {
        ESifre->setFocus();
        ESifre->selectAll();
        StopWithError(tr ? QStringLiteral("Kullanıcı Şifresi Hatalı !") : QStringLiteral("Wrong User Password !"));
    }

    Session s;
    s.user = user.text(QStringLiteral("KODU"));
    if (user.has(QStringLiteral("USERID")))
        s.userId = user.text(QStringLiteral("USERID"));
    s.group = user.text(QStringLiteral("GRUBU")).trimmed().isEmpty() ? code : user.text(QStringLiteral("GRUBU"));
    s.name = user.text(QStringLiteral("ADI"));
    s.muhOnay = user.integer(QStringLiteral("MUHONAY"));

    // Language and report folders.
    if (!LanguageValue().isEmpty())
        language = LanguageValue();
    if (language.isEmpty())
        language = QStringLiteral("tr");
    if (language == u"TURKISH" || language == u"TR")
        language = QStringLiteral("tr");
    language = language.left(2);
    s.foreign = language != u"tr";
    if (GetParam(QStringLiteral("Sistem"), QStringLiteral("Varsayilan Program Dili"), QStringLiteral("TR")) == u"EN") {
        s.foreign = true;
        language = QStringLiteral("EN");
    }
    s.language = language;

    // The rights owner: the group row, or the user's own row without a group.
    const Row owner = readRow(QStringLiteral("SELECT * FROM [USER] WHERE KODU=") + SqlQuote(s.group));
    const ModuleColumns module = moduleColumns(ModuleNo);
    if (on(QStringLiteral("Yetkilendirme"), QStringLiteral("Modul Bazinda Giris Sinirlamasi Devrede"))) {
        prepareModuleEntryFlags();
        if (module.entry && owner.integer(QString::fromLatin1(module.entry)) == 0)
            fail(QStringLiteral("Bu Programa Giriş İzniniz Yok!."));
    }
    if (!on(QStringLiteral("Yetkilendirme"), QStringLiteral("Modul Bazinda Yetki Seviyeleri Devrede"))) {
        s.level = owner.integer(QStringLiteral("YETKISI"));
    } else {
        prepareModuleLevels();
        // The preparation may just have filled the level columns: read them again.
        const Row fresh = readRow(QStringLiteral("SELECT * FROM [USER] WHERE KODU=") + SqlQuote(s.group));
        s.level = fresh.integer(QString::fromLatin1(module.level));
    }

    // Branch.
    s.branchCodes = user.text(QStringLiteral("SKODU"));
    bool branchMissing = false;
    if (TableExists(QStringLiteral("SUBELER"))) {
        const QVariant subeId = user.value(QStringLiteral("SUBEID"));
        bool numeric = false;
        const qlonglong id = subeId.toLongLong(&numeric);
        const QString idText = subeId.isNull() || !numeric ? QString() : QString::number(id);
        auto q = FSDM->DB.query(QStringLiteral("SELECT * FROM SUBELER WHERE  SUBEID=0") + idText);
        if (q.next()) {
            s.branchId = q.value(QStringLiteral("SUBEID")).toString();
            s.branchCode = q.value(QStringLiteral("SUBEKODU")).toString();
        } else {
            branchMissing = true;
        }
    }

    // A password nobody chose, or the temporary one, is changed before the session starts.
    const QString temporary = GetParam(QStringLiteral("Login"), QStringLiteral("Gecici Sifre"), QString());
    const bool mustChange = typed.isEmpty() || (!temporary.isEmpty() && typed == temporary);
    if (mustChange) {
        ShowInfo(typed.isEmpty() ? QStringLiteral("Şifresiz giriş yapılamaz; lütfen kendinize bir şifre belirleyiniz.")
                                 : QStringLiteral("Geçiçi olarak verilmiş şifreyi değiştirmek zorundasınız."));
        auto *change = TFormML::Create<TFSifreD>();
        change->Modal = true;
        change->ForcedUser = s.user;
        change->ForcedOldPassword = typed;
        change->exec();
        const bool changed = change->Changed;
        FreeForm(change);
        if (!changed) {
            ESifre->clear();
            ESifre->setFocus();
            StopWithError(QStringLiteral("Şifre değiştirilmeden giriş yapılamaz."));
        }
    } else if (!IsPasswordHash(stored) && !WriteLegacyPasswords()) {
        // An older stored form is replaced by the hash now that the password is known.
        try {
            SaveUserPassword(s.user, typed);
        } catch (const std::exception &e) {
            DebugLog(QStringLiteral("Şifre güncellenemedi: ") + QString::fromUtf8(e.what()), true);
        }
    }
    if (mustChange || !IsPasswordHash(stored)) {
        try {
            stored = SqlLookup(QStringLiteral("SELECT SIFRESI FROM [USER] WHERE KODU=") + SqlQuote(s.user));
        } catch (const tov::db::DbError &) {
        }
    }
    s.password = stored;
    if (branchMissing)
        RunSqlQuiet(QStringLiteral("UPDATE [USER] SET SUBEID=NULL WHERE KODU=") + SqlQuote(s.user));

    // The session, in one go.
    LanguageCode = s.language;
    ForeignLanguage = s.foreign;
    FSDM->DB.eUserLang = s.language;
    InstallQtTranslations(); // Qt's own buttons follow the session's language

    const QString suffix = s.foreign ? QStringLiteral("_") + s.language.toLower() : QString();
    RprFolder = QStringLiteral("RPR") + suffix;
    Fr3Folder = QStringLiteral("FR3") + suffix;
    FrfFolder = QStringLiteral("FRF") + suffix;
    FSDM->User = s.user;
    FSDM->UserID = s.userId;
    LastLoginUser = code;
    FSDM->UserG = s.group;
    FSDM->UserSifre = s.password;
    UserLevel = s.level;
    UserBranchCodes = s.branchCodes;
    FSDM->DB.eSUBEID = s.branchId;
    CurrentBranchId = s.branchId;
    CurrentBranchCode = s.branchCode;
    BranchCondition = QStringLiteral("1=1");
    FSDM->UserName = s.name;
    FSDM->UserMuhOnay = s.muhOnay;
    LoginSucceeded = true;

    // What follows the session: folders, dictionary, the remembered user, the messages.
    auto quietly = [](const std::function<void()> &step) {
        try {
            step();
        } catch (const tov::ui::SilentAbort &) {
        } catch (const std::exception &e) {
            DebugLog(QString::fromUtf8(e.what()), true);
        }
    };
    quietly([] {
        RprDir();
        Fr3Dir();
        FrfDir();
        PrepareUserFolder();
    });
    quietly([] { SetConnectionUser(); });
    quietly([] { LoadDictionary(); });
    quietly([&] { SetComputerParam(QStringLiteral("Login"), QStringLiteral("Son Kullanici"), code); });
    if (on(QStringLiteral("Mesaj"), QStringLiteral("Login Yaptığında Mesajları Kontrol Et")))
        quietly([&] {
            const int unread = SqlLookupInt(QStringLiteral("SELECT COUNT(*) FROM MESAJ WHERE ALAN=") + SqlQuote(code) +
                                            QStringLiteral(" AND OKUNDU=0"));
            ShowBalloonHint(-1, -1, QStringLiteral("Mesaj Sistemi"),
                            QString::number(unread) + u' ' + Translate(QStringLiteral("Adet Okunmamış Mesajınız Var")), QString(), 10, 200);
        });
    quietly([] {
        RecordUserAccess(QStringLiteral("A"));
        RefreshSessionStatus();
    });
    done(mrOk);
    quietly([] {
        if (QWidget *main = MainForm())
            TranslateForm(main);
    });
    ClearRightsCache();
    quietly([&] { SetParam(QStringLiteral("Login"), lastUserKey(), code); });
}

void TFLogin::btnCancelClick()
{
    UserLevel = 0;
    if (!AskConfirm(QStringLiteral("Program Kapanacaktır ; Emin misiniz ?")))
        return;
    TerminateApplication();
    done(mrCancel);
}

void TFLogin::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    if (!LoginSucceeded)
        TerminateApplication();
    if (QTimer *t = idleTimer()) {
        if (on(QStringLiteral("Login"), QStringLiteral("Uzun Sure Kullanilmadiginda LOGIN ekrani gelsin")))
            t->start();
        else
            t->stop();
    }
}

bool TFLogin::FormKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))
        return true;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (focusWidget() == DBLLang && DBLLang->view()->isVisible())
        return false;
    if (PressFocusedButton())
        return true;
    focusNextChild();
    return true;
}

void TFLogin::keyPressEvent(QKeyEvent *event)
{
    bool used = false;
    tov::ui::guarded([&] { used = FormKeyDown(event); });
    if (used)
        event->accept();
    else
        TFormML::keyPressEvent(event);
}

bool TFLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EUserKodu && event->type() == QEvent::FocusOut)
        tov::ui::guarded([this] { EUserKoduExit(); });
    // Enter in an edit box comes to the dialog only when the box leaves it; take it first.
    if (event->type() == QEvent::KeyPress && (watched == EUserKodu || watched == ESifre)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            bool used = false;
            tov::ui::guarded([&] { used = FormKeyDown(key); });
            if (used)
                return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}

void TFLogin::closeEvent(QCloseEvent *event)
{
    // The window's close button (and Alt+F4 through the window manager) does not end the dialog;
    // "&Vazgeç" does.
    if (!LoginSucceeded && event->spontaneous()) {
        event->ignore();
        return;
    }
    TFormML::closeEvent(event);
}

// ---------------------------------------------------------------- TFLogin2

TFLogin2::TFLogin2(QWidget *parent) : TFLogin(parent)
{
    setObjectName(QStringLiteral("FLogin2"));
    setWindowTitle(QStringLiteral("Login"));
    lblSIRKET = new QLabel(QStringLiteral("Şirket"), this);
    lblSIRKET->setObjectName(QStringLiteral("lblSIRKET"));
    DBLSIRKET = new QComboBox(this);
    DBLSIRKET->setObjectName(QStringLiteral("DBLSIRKET"));
    lblSIRKET->setBuddy(DBLSIRKET);
    auto *grid = static_cast<QGridLayout *>(layout());
    QLayoutItem *buttons = grid->itemAtPosition(3, 0);
    grid->removeItem(buttons);
    grid->addWidget(lblSIRKET, 3, 0);
    grid->addWidget(DBLSIRKET, 3, 1);
    grid->addItem(buttons, 4, 0, 1, 2);
    setTabOrder(DBLLang, DBLSIRKET);
    setTabOrder(DBLSIRKET, BtnOk);
    tov::ui::connectGuarded(DBLSIRKET, &QComboBox::currentIndexChanged, this, [this] { DBLLangPropertiesChange(); });
}

void TFLogin2::openCompanyList()
{
    QSignalBlocker block(DBLSIRKET);
    DBLSIRKET->clear();
    auto q = FSDM->DBSetup.query(QStringLiteral("SELECT  * FROM [SIRKETLER]"));
    const int id = q.indexOf(QStringLiteral("SIRKETID")), name = q.indexOf(QStringLiteral("SIRKETADI"));
    while (q.next())
        DBLSIRKET->addItem(q.value(name).toString(), q.value(id));
    DBLSIRKET->setCurrentIndex(-1);
}

void TFLogin2::FormShow()
{
    try {
        openCompanyList();
    } catch (const std::exception &) {
        EnsureCompanyTable();
        openCompanyList();
    }
    const bool shown = GetComputerParam(QStringLiteral("LOGIN"), QStringLiteral("LOGINDE SIRKET SECIMI AKTIF"), QStringLiteral("1")) == u"1";
    lblSIRKET->setVisible(shown);
    DBLSIRKET->setVisible(shown);
    TFLogin::FormShow();
    raise();
}

void TFLogin2::BtnOkClick()
{
    if (DBLSIRKET->isVisible() && DBLSIRKET->currentIndex() >= 0) {
        const QString cs = SqlLookup(QStringLiteral("SELECT SIRKETCS FROM SIRKETLER WHERE SIRKETID=") +
                                         QString::number(DBLSIRKET->currentData().toLongLong()),
                                     &FSDM->DBSetup)
                               .trimmed();
        if (!cs.isEmpty()) {
            OverrideConnectionString = cs;
            FSDM->DB.close();
            FSDM->DB.setConnectionStringText(QString());
            FSDM->DB.ensureOpen();
        }
    }
    TFLogin::BtnOkClick();
}

void EnsureCompanyTable()
{
    TTovarinDB &setup = FSDM->DBSetup;
    try {
        if (setup.engine() == tov::db::Engine::SqlServer)
            setup.exec(QStringLiteral(" CREATE TABLE [dbo].[SIRKETLER] ( \t[SIRKETID] [int] IDENTITY(1,1) NOT NULL,\t[SIRKETADI] [nvarchar](50) NULL,        "
                                      "\t[SIRKETCS] [nvarchar](500) NULL,         ) ON [PRIMARY] "));
        else
            EnsureTable(QStringLiteral("SIRKETLER"), QStringLiteral("SIRKETID"),
                        QStringLiteral("SIRKETID int identity(1,1) not null, SIRKETADI nvarchar(50), SIRKETCS nvarchar(500) ) ON [PRIMARY] "),
                        &setup);
        setup.exec(QStringLiteral("INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS) VALUES (") + SqlQuote(CurrentDatabaseName) + u',' +
                   SqlQuote(FSDM->DB.connectionStringText()) + u')');
    } catch (const tov::db::DbError &e) {
        tov::ui::prompts().message(tov::ui::MessageKind::Information, {}, e.message(), tov::ui::Buttons::Ok);
    } catch (const std::exception &e) {
        tov::ui::prompts().message(tov::ui::MessageKind::Information, {}, QString::fromUtf8(e.what()), tov::ui::Buttons::Ok);
    }
}

bool RecheckUserAfterDatabaseSwitch()
{
    bool stays = false;
    if (!FSDM->User.isEmpty() && !FSDM->UserSifre.isEmpty()) {
        const Row user = readRow(QStringLiteral("SELECT * FROM [USER] WHERE ((YGRUBU IS NULL) OR (YGRUBU=0)) AND KODU=") + SqlQuote(FSDM->User));
        if (user.found && user.text(QStringLiteral("SIFRESI")) == FSDM->UserSifre &&
            !(user.has(QStringLiteral("PASIF")) && user.flag(QStringLiteral("PASIF")))) {
            const QString group = user.text(QStringLiteral("GRUBU")).trimmed().isEmpty() ? FSDM->User : user.text(QStringLiteral("GRUBU"));
            const Row owner = readRow(QStringLiteral("SELECT * FROM [USER] WHERE KODU=") + SqlQuote(group));
            const bool moduleLevels = on(QStringLiteral("Yetkilendirme"), QStringLiteral("Modul Bazinda Yetki Seviyeleri Devrede"));
            FSDM->UserG = group;
            FSDM->UserName = user.text(QStringLiteral("ADI"));
            UserLevel = owner.integer(moduleLevels ? QString::fromLatin1(moduleColumns(ModuleNo).level) : QStringLiteral("YETKISI"));
            stays = true;
        }
    }
    if (!stays) {
        FSDM->User.clear();
        FSDM->UserG.clear();
        FSDM->UserName.clear();
        FSDM->UserSifre.clear();
        UserLevel = 0;
        LoginSucceeded = false;
    }
    return stays;
}

} // namespace tov::stdforms
