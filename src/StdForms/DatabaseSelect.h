#pragma once
// "Database Operations": points the program at another database for every later start. The
// first page picks an embedded database file under DB/, the second a database on a PostgreSQL
// or SQL Server server; a new database can be made on either. The choice is tried before it is
// written into the connection settings file, and cancelling writes nothing. After the switch
// the logged-in user must be confirmed in the new database, else the company login follows.
#include "StdForms/FormML.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace tov::stdforms {

class TFDYSec : public TFormML {
    Q_OBJECT
public:
    explicit TFDYSec(QWidget *parent = nullptr);

    QTabWidget *PC = nullptr;
    QListWidget *FLB = nullptr;      // database files under DB/
    QComboBox *cbEngine = nullptr;   // "PostgreSQL" or "SQL Server"
    QLineEdit *ESQLServerName = nullptr, *ESQLServerUser = nullptr, *ESQLServerPsd = nullptr;
    QPushButton *RServer = nullptr;
    QListWidget *dbg = nullptr;      // databases of the server
    QGroupBox *gbCreateNewDatabase = nullptr;
    QLabel *lblYeniDBAdi = nullptr;
    QLineEdit *EDBName = nullptr;
    QPushButton *YSKur = nullptr;
    QProgressBar *PB = nullptr;
    QPushButton *BtnPost = nullptr, *BtnVazgec = nullptr;

    // Shown while the main connection is being opened and its settings name no database: the
    // choice becomes the connection's string there and then (no one is logged in yet, and a
    // new database cannot be made while the connection is opening).
    bool ForConnect = false;

    void FormCreate() override;
    void FormShow() override;

    void RServerClick();
    void BtnPostClick();
    void YSKurClick();
    void lblYeniDBAdiClick();

    // The connection string for database on what the dialog shows (server page: engine,
    // server, login and password, each quoted).
    QString ConnectionStringFor(const QString &database) const;

private:
    bool serverPage() const;
    QString engineName() const;
    void writeServerSettings();
    void switchMainConnection();
    void loadFiles();
    bool listed_ = false;
};

// Makes the dialog the main connection's answer to settings that name no usable database.
void InstallDatabaseSelection();

} // namespace tov::stdforms
