#pragma once
// The shared data module: the connections, the shared queries and the session of the logged-in
// user. One instance, FSDM, lives from the program entry to its end; its creation runs the
// start-up sequence.
#include "core/StatementLogs.h"
#include "core/TDDSet.h"
#include "core/TTovarinDB.h"
#include "platform/db/DataSet.h"

#include <QDate>
#include <QObject>
#include <QString>

namespace tov::core {

class TFSDM : public QObject {
    Q_OBJECT
public:
    explicit TFSDM(QObject *parent = nullptr);
    ~TFSDM() override;

    // The start-up sequence; an exception ends it where it is (the caller shows it).
    void DataModuleCreate();
    void DataModuleDestroy();

    // Creates a company database named SK (asked for when empty) on the configured server, gives
    // it the standard tables and records it in the setup database's company list. vers and modul
    // are SQL values for the company row: NULL or a number.
    bool DMDatabaseYarat(QString SK, const QString &vers = QStringLiteral("NULL"), const QString &modul = QStringLiteral("NULL"));

    // Connections.
    TTovarinDB DB;       // main database
    TTovarinDB DBSetup;  // setup database RAZEZOVURI
    TTovarinDB DBEnt;    // another module's database, from SUBELER
    tov::db::Connection dbTOVARIN; // the maker's central report database
    tov::db::Connection ADOdb;     // the server's master database while a company database is made
    // The statement watch of DB and DBSetup: slow-statement log, transaction log, debug echo,
    // timing trace.
    StatementLogs Logs{*this};

    // Shared queries (all on DB unless noted).
    tov::db::DataSet q, q2, q3, q4, q5, q6, qL, qRapor, qRapor2, qRapor3, qRapor4, qRaporTarih, qConfig, qConfigEnt, qEnt,
        qCount, qCombo, qDummy, qXML, qXML2, qAktar, qFRF, qDept;

    // The framework's table datasets, with the data module's handlers on some of them: a new user
    // has authority level 7, deleting one asks first and takes his rights along, a message gets
    // its sender and time, the currency table gets its four currencies when first opened empty,
    // rate rows the program date.
    TDDSet tUser, tUserD, tLog, tMesaj, tRehber, tDoviz, tDovizD, tKurGir, tSube, tPtarih, tKonfig, tCONFIG, TSAYACLAR,
        TTBL_NOTLAR, tLU_User, tFaaliyetPlan, tHesapKod, tLangCode, tSIRKETLER, TSABITLER, TILLER;
    // The branch check-combo refilled whenever tSube opens: description, short text, tag.
    struct BranchItem {
        QString description, shortDescription;
        QVariant tag;
    };
    QVector<BranchItem> repSubeSec;

    // The logged-in session (empty until login).
    QString User, UserID, UserG, UserName, UserSifre, SecilenDonemID, RaporuMaileEmailAt;
    int UserMuhOnay = 0;
    bool DeletingItems = false, LogAktif = false, DatabaseGenelBakimYapilmali = false;
    double HafizadakiGirilenRakam = 0;

    // Settings the start-up reads for the styles and exports of later screens.
    bool ExcelPlainBackground = false;
    bool StdFormBoldRows = false;
    bool ListsBoldContent = false;
    QString SkinName = QStringLiteral("Blue"); // the skin in use; the design's until one is applied

private:
    void SetUpTableDataSets();
    void DBBeforeConnect(tov::db::Connection &c);
    void DBAfterConnect(tov::db::Connection &c);
    void DBSetupBeforeConnect(tov::db::Connection &c);
    void DBEntBeforeConnect(tov::db::Connection &c);
    void DBEntAfterConnect(tov::db::Connection &c);
};

inline TFSDM *FSDM = nullptr;

// Routines of the start-up and a few callers.
QString HotelName();
QDate ProgramDate();
bool LocalHostAndIp(QString &hostName, QString &ipAddress, QString &errorText);
QString AppSubDir(const QString &name);
QString Fr3Dir();
QString FrfDir();
QString RprDir();
QString RprTsrDir();
QString TsrDir();
QString OptDir();
QString ExportDir();
void PrepareUserFolder();
void ReadEInvoiceMode();
void GorunumuAyarla();

} // namespace tov::core
