#pragma once
// Where the databases are: the connection settings file beside the executable, the connection
// strings built from it for the main, setup and branch databases, and new company databases.
#include "platform/db/Connection.h"

#include <QString>
#include <functional>

namespace tov::core {

void LoadConnectionSettings();
// The main connection's string for a database (empty: ConfiguredDatabase); empty when the
// settings do not name enough to connect.
QString BuildConnectionString(const QString &database = {});
bool ApplyConnectionString(tov::db::Connection &connection, const QString &database);
void PrepareMainConnection(tov::db::Connection &connection);
QString StoredSqlPassword();
// <computer name>\<own instance> when the maker's own SQL Server instance is installed on this
// computer: the settings file says so ("SQL Server Params"/"Own Instance Installed", "0" by
// default); empty otherwise.
QString DefaultServerName();
QString ComputerName();
QString ScramblePassword(const QString &text);
QString UnscramblePassword(const QString &text);
QString ConnectionDatabaseName(const tov::db::Connection &connection);
// The connection-string editor ("Veri Baglantisi"): the string it holds when closed, the given
// one when the editor is cancelled.
QString ShowConnectionEditor(const QString &connectionString = {});

// The setup database's name in the program's statements.
inline const QString SetupDatabaseName = QStringLiteral("RAZEZOVURI");
// The maker's central report database, which the report tool copies definitions from.
inline const QString CentralReportDatabaseName = QStringLiteral("STD_REPORTS");

// The connection string of the maker's central database (dbTOVARIN): the connection settings
// file's "Merkez Veritabani"/"Connection String", an ADO-style string; empty when not set up.
QString CentralConnectionString();
// Points the central connection at that string before it connects; without one it fails with
// a message naming the setting.
void PrepareCentralConnection(tov::db::Connection &connection);

// Opened by the main connection when no connection string can be built (the database
// selection dialog installs itself here). Without it the connection fails with a clear message.
void SetDatabaseSelectionHandler(std::function<void()> handler);

// The settings file's path and whether it is there.
QString ConnectionSettingsPath();

} // namespace tov::core
