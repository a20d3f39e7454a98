#include "StdForms/DatabaseSelect.h"
#include "StdForms/Login.h"
#include "core/Connections.h"
#include "core/Globals.h"
#include "core/Language.h"
#include "core/LanguageTables.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tov::stdforms {

using namespace tov::core;
using tov::db::ConnectionString;

namespace {

QString sqlitePath(const QString &name)
{
    QString file = tov::text::safeFileName(name);
    if (!file.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        file += QStringLiteral(".db");
    return tov::text::appSubDir(QStringLiteral("DB")) + file;
}

// The label reacts to a click as a button would.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (clicked)
            tov::ui::guarded(clicked);
    }
};

} // namespace

TFDYSec::TFDYSec(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FDYSec"));
    setWindowTitle(QStringLiteral("Database Operations"));
    auto *layout = new QVBoxLayout(this);
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    FLB = new QListWidget;
    FLB->setObjectName(QStringLiteral("FLB"));
    PC->addTab(FLB, QStringLiteral("SQLite"));
    auto *server = new QWidget;
    auto *form = new QFormLayout(server);
    cbEngine = new QComboBox(server);
    cbEngine->setObjectName(QStringLiteral("cbEngine"));
    cbEngine->addItems({QStringLiteral("PostgreSQL"), QStringLiteral("SQL Server")});
    form->addRow(QStringLiteral("Engine"), cbEngine);
    auto edit = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(server);
        e->setObjectName(QString::fromLatin1(name));
        auto *l = new QLabel(QString::fromUtf8(label), server);
        l->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        form->addRow(l, e);
        return e;
    };
    ESQLServerName = edit("ESQLServerName", "Server Name");
    ESQLServerUser = edit("ESQLServerUser", "User Name");
    ESQLServerPsd = edit("ESQLServerPsd", "Password");
    ESQLServerPsd->setEchoMode(QLineEdit::Password);
    RServer = new QPushButton(QStringLiteral("Show &DBs "), server);
    RServer->setObjectName(QStringLiteral("RServer"));
    form->addRow(QString(), RServer);
    dbg = new QListWidget(server);
    dbg->setObjectName(QStringLiteral("dbg"));
    form->addRow(dbg);
    PC->addTab(server, QStringLiteral("Server"));
    layout->addWidget(PC, 1);

    gbCreateNewDatabase = new QGroupBox(QStringLiteral("Create A New Database"), this);
    gbCreateNewDatabase->setObjectName(QStringLiteral("gbCreateNewDatabase"));
    auto *create = new QHBoxLayout(gbCreateNewDatabase);
    auto *label = new ClickLabel(QStringLiteral("Name"), gbCreateNewDatabase);
    label->clicked = [this] { lblYeniDBAdiClick(); };
    lblYeniDBAdi = label;
    lblYeniDBAdi->setObjectName(QStringLiteral("lblYeniDBAdi"));
    EDBName = new QLineEdit(gbCreateNewDatabase);
    EDBName->setObjectName(QStringLiteral("EDBName"));
    YSKur = new QPushButton(QStringLiteral("Create"), gbCreateNewDatabase);
    YSKur->setObjectName(QStringLiteral("YSKur"));
    YSKur->setAutoDefault(false);
    PB = new QProgressBar(gbCreateNewDatabase);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setRange(0, 2);
    PB->setValue(0);
    create->addWidget(lblYeniDBAdi);
    create->addWidget(EDBName, 1);
    create->addWidget(YSKur);
    create->addWidget(PB);
    layout->addWidget(gbCreateNewDatabase);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnPost = new QPushButton(QStringLiteral("&Select"), this);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    BtnPost->setAutoDefault(false);
    BtnVazgec = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnVazgec->setObjectName(QStringLiteral("BtnVazgec"));
    BtnVazgec->setAutoDefault(false);
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    layout->addLayout(buttons);

    tov::ui::connectGuarded(RServer, &QPushButton::clicked, this, [this] { RServerClick(); });
    tov::ui::connectGuarded(BtnPost, &QPushButton::clicked, this, [this] { BtnPostClick(); });
    tov::ui::connectGuarded(YSKur, &QPushButton::clicked, this, [this] { YSKurClick(); });
    connect(BtnVazgec, &QPushButton::clicked, this, [this] { done(mrCancel); });
    tov::ui::connectGuarded(ESQLServerName, &QLineEdit::returnPressed, this, [this] { RServerClick(); });
}

void TFDYSec::FormCreate()
{
    TFormML::FormCreate();
    if (!SessionIsTurkish())
        return;
    setWindowTitle(QStringLiteral("Veritabanı İşlemleri"));
    findChild<QLabel *>(QStringLiteral("ESQLServerNameLabel"))->setText(QStringLiteral("SQL Server Adı"));
    findChild<QLabel *>(QStringLiteral("ESQLServerUserLabel"))->setText(QStringLiteral("SQL Kullanıcı Adı"));
    findChild<QLabel *>(QStringLiteral("ESQLServerPsdLabel"))->setText(QStringLiteral("SQL Kullanıcı Şifresi"));
    RServer->setText(QStringLiteral("Göster"));
    gbCreateNewDatabase->setTitle(QStringLiteral("Yeni bir veritabanı yarat"));
    lblYeniDBAdi->setText(QStringLiteral("Adı"));
    BtnPost->setText(QStringLiteral("&Seç"));
    BtnVazgec->setText(QStringLiteral("&Vazgeç"));
}

void TFDYSec::loadFiles()
{
    FLB->clear();
    const QDir folder(tov::text::appSubDir(QStringLiteral("DB")));
    for (const QString &f : folder.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
        const QString base = f.chopped(3);
        if (base.compare(SetupDatabaseName, Qt::CaseInsensitive) != 0)
            FLB->addItem(base);
    }
}

void TFDYSec::FormShow()
{
    TFormML::FormShow();
    gbCreateNewDatabase->setEnabled(!ForConnect);
    loadFiles();
    LoadConnectionSettings();
    ESQLServerName->setText(SqlServerName);
    ESQLServerUser->setText(SqlLoginName);
    ESQLServerPsd->setText(SqlPassword);
    cbEngine->setCurrentIndex(MainEngine == tov::db::Engine::SqlServer ? 1 : 0);
    const QString configured = GetDatabaseIni(QStringLiteral("SQL Server Params"), QStringLiteral("Database Name"), QStringLiteral("SERVER"));
    if (MainEngine == tov::db::Engine::SQLite) {
        PC->setCurrentIndex(0);
        const auto found = FLB->findItems(configured, Qt::MatchFixedString);
        if (!found.isEmpty())
            FLB->setCurrentItem(found.first());
    } else {
        PC->setCurrentIndex(1);
        // The list comes when the settings name a server to ask; otherwise the user fills the
        // boxes first rather than being told off before typing anything.
        if (!ESQLServerName->text().trimmed().isEmpty() && !ESQLServerUser->text().trimmed().isEmpty())
            tov::ui::guarded([this] { RServerClick(); });
        const auto found = dbg->findItems(configured, Qt::MatchFixedString);
        if (!found.isEmpty())
            dbg->setCurrentItem(found.first());
    }
    if (ESQLServerName->text().isEmpty() && serverPage())
        ESQLServerName->setFocus();
}

bool TFDYSec::serverPage() const { return PC->currentIndex() == 1; }

QString TFDYSec::engineName() const { return serverPage() ? cbEngine->currentText() : QStringLiteral("SQLite"); }

QString TFDYSec::ConnectionStringFor(const QString &database) const
{
    const auto q = [](const QString &v) { return ConnectionString::quoteValue(v); };
    if (!serverPage())
        return QStringLiteral("Engine=SQLite;Data Source=") + q(sqlitePath(database));
    const QString server = ESQLServerName->text().trimmed(), user = ESQLServerUser->text().trimmed(), password = ESQLServerPsd->text();
    if (cbEngine->currentIndex() == 0) {
        QString cs = QStringLiteral("Engine=PostgreSQL;Server=") + q(server) + QStringLiteral(";Database=") + q(database) +
                     QStringLiteral(";User ID=") + q(user);
        if (!password.isEmpty())
            cs += QStringLiteral(";Password=") + q(password);
        return cs;
    }
    return QStringLiteral("Provider=SQLOLEDB;User ID=") + q(user) +
           (password.isEmpty() ? QStringLiteral(";Persist Security Info=False;")
                               : QStringLiteral(";Password=") + q(password) + QStringLiteral(";Persist Security Info=True;")) +
           QStringLiteral("Initial Catalog=") + q(database) + QStringLiteral(";Data Source=") + q(server);
}

void TFDYSec::RServerClick()
{
    const bool tr = SessionIsTurkish();
    if (ESQLServerName->text().trimmed().isEmpty()) {
        ESQLServerName->setFocus();
        StopWithError(tr ? Translate(QStringLiteral("Lütfen SQL Server Adını veya IP Adresini Giriniz"))
                         : QStringLiteral("Please Enter Server Name or IP Address"));
    }
    if (ESQLServerUser->text().trimmed().isEmpty()) {
        ESQLServerUser->setFocus();
        StopWithError(tr ? Translate(QStringLiteral("Lütfen SQL Server Kullanıcı Kodunu ve Şifresini Giriniz."))
                         : QStringLiteral("Please Enter SQL User Name and Password"));
    }
    listed_ = false;
    dbg->clear();
    const bool postgres = cbEngine->currentIndex() == 0;
    try {
        tov::db::Connection DBC;
        DBC.open(ConnectionStringFor(postgres ? QStringLiteral("postgres") : QStringLiteral("master")));
        DBC.setCommandTimeout(100);
        auto q = postgres ? DBC.queryNative(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname"))
                          : DBC.queryNative(QStringLiteral("SELECT TOP 1000 name FROM sysdatabases WHERE name NOT IN "
                                                           "('MASTER','MODEL','MSDB','TEMPDB','PUBS','TEMPDB')"));
        while (q.next())
            dbg->addItem(q.value(0).toString());
        listed_ = true;
        dbg->setFocus();
    } catch (const tov::db::DbError &e) {
        tov::ui::prompts().message(tov::ui::MessageKind::Information, {}, e.message(), tov::ui::Buttons::Ok);
    }
}

void TFDYSec::writeServerSettings()
{
    SetDatabaseIni(QStringLiteral("Database"), QStringLiteral("Engine"), engineName());
    SetDatabaseIni(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"), QStringLiteral("1"));
    SqlServerMode = true;
    SelectedCompanyDb.clear();
    if (serverPage()) {
        SetDatabaseIni(QStringLiteral("SQL Server Params"), QStringLiteral("Server Name"), ESQLServerName->text().trimmed());
        SetDatabaseIni(QStringLiteral("SQL Server Params"), QStringLiteral("Pswd Encrypted"), ScramblePassword(ESQLServerPsd->text()));
        SetDatabaseIni(QStringLiteral("SQL Server Params"), QStringLiteral("Login Name"), ESQLServerUser->text().trimmed());
    }
}

void TFDYSec::switchMainConnection()
{
    FSDM->DB.close();
    FSDM->DB.setConnectionStringText(QString());
    FSDM->DBSetup.close();
    FSDM->DBSetup.setConnectionStringText(QString());
    FSDM->DB.ensureOpen();
    FormRightsActive = true;
    RefreshSessionStatus();
}

void TFDYSec::BtnPostClick()
{
    QString name;
    if (serverPage()) {
        if (ESQLServerName->text().trimmed().isEmpty())
            StopWithError(Translate(QStringLiteral("Önce Server Adını Yazınız")));
        if (ESQLServerUser->text().trimmed().isEmpty())
            StopWithError(Translate(QStringLiteral("Önce User Adını Yazınız")));
        if (!listed_ || !dbg->currentItem())
            StopWithError(Translate(QStringLiteral("Önce Databaseleri Seçiniz")));
        name = dbg->currentItem()->text();
    } else {
        if (!FLB->currentItem())
            StopWithError(Translate(QStringLiteral("Önce Databaseleri Seçiniz")));
        name = FLB->currentItem()->text();
    }
    if (!AskYesNoBox(Translate(QStringLiteral("Açılıştaki Varsayılan Olarak Seçilen Şirket : ")) + name + u'\r' +
                     Translate(QStringLiteral("Tüm Kullanıcılar Sisteme Tekrar Girdiğinde Bu Şirkette Çalışacaklar ! Emin misiniz ?"))))
        return;
    // The database must answer before the settings of every later start point at it.
    try {
        tov::db::Connection probe;
        probe.open(ConnectionStringFor(name));
    } catch (const tov::db::DbError &e) {
        ShowErrorMsg(e.message());
    }
    writeServerSettings();
    SetDatabaseIni(QStringLiteral("SQL Server Params"), QStringLiteral("Database Name"), name);
    ClearParamCache();
    OverrideConnectionString.clear();
    SelectedCompanyDb.clear();
    LoadConnectionSettings();
    if (ForConnect) {
        CurrentDatabaseName = name;
        ApplyConnectionString(FSDM->DB, name);
        done(mrOk);
        return;
    }
    switchMainConnection();
    done(mrOk);
    if (!RecheckUserAfterDatabaseSwitch()) {
        auto *login = TFormML::Create<TFLogin2>();
        login->exec();
    }
}

void TFDYSec::YSKurClick()
{
    QStringList existing;
    if (serverPage()) {
        RServerClick();
        if (!listed_)
            return;
        for (int i = 0; i < dbg->count(); ++i)
            existing << dbg->item(i)->text();
    } else {
        for (int i = 0; i < FLB->count(); ++i)
            existing << FLB->item(i)->text();
        existing << SetupDatabaseName;
    }
    const QString name = EDBName->text().trimmed();
    if (name.isEmpty()) {
        EDBName->setFocus();
        StopWithError(QStringLiteral("Please Enter New Database Name"));
    }
    if (existing.contains(name, Qt::CaseInsensitive)) {
        EDBName->clear();
        EDBName->setFocus();
        StopWithError(QStringLiteral("Please Enter A Different Database Name"));
    }
    writeServerSettings();
    ClearParamCache();
    PB->setValue(1);
    SelectedCompanyDb = name;
    if (!FSDM->DMDatabaseYarat(name, QStringLiteral("NULL"), QStringLiteral("NULL")))
        return;
    // This run goes on in the new database, whether or not it became the one of every start.
    SelectedCompanyDb = name;
    switchMainConnection();
    PrepareLanguageTables();
    PB->setValue(2);
    done(mrOk);
    FSDM->DatabaseGenelBakimYapilmali = true;
    if (!FSDM->User.isEmpty() && !RecheckUserAfterDatabaseSwitch()) {
        auto *login = TFormML::Create<TFLogin2>();
        login->exec();
    }
}

void InstallDatabaseSelection()
{
    SetDatabaseSelectionHandler([] {
        auto *d = TFormML::Create<TFDYSec>();
        d->ForConnect = true;
        d->RunsModal = true;
        d->exec();
    });
}

void TFDYSec::lblYeniDBAdiClick()
{
    // The clear text of a stored password is for those who hold the system password.
    if (!AskSystemPassword())
        return;
    const auto typed = tov::ui::prompts().enterText(QStringLiteral("Decode Edilecek"), QStringLiteral("Sifre"));
    if (typed)
        ShowInfo(UnscramblePassword(*typed));
}

} // namespace tov::stdforms
