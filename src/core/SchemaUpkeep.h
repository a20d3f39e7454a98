#pragma once
// The program keeps the schema it needs up to date by itself: views, functions and procedures
// are versioned behind one-time CONFIG flags ("Guncelleme"/"<name> <version> Olusturuldu"),
// tables are created when missing, columns added once behind their own flag.
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"

#include <QString>

namespace tov::core {

// The flag keys.
QString VersionFlagKey(const QString &name, const QString &version);
QString ColumnFlagKey(const QString &table, const QString &column);

// Each returns true when it created the object now. A flag becomes "1" only once the object was
// created; a quiet failure leaves it "0", so the next start tries again.
bool EnsureView(const QString &version, const QString &name, const QString &body, bool reportErrors,
                tov::db::Connection *connection = nullptr);
// Functions and procedures are T-SQL bodies for SQL Server; the other engines carry their
// behaviour in the program (counters) and need no object.
bool EnsureFunction(const QString &version, const QString &name, const QString &body, bool reportErrors, bool dropFirst,
                    tov::db::Connection *connection = nullptr);
bool EnsureProcedure(const QString &version, const QString &name, const QString &body, bool reportErrors, bool dropFirst,
                     tov::db::Connection *connection = nullptr);

bool TableExists(const QString &name);
// Columns: T-SQL column definitions followed by the closing part, as in
// "ID int identity(1,1) not null, ADI nvarchar(50) ) ON [PRIMARY] ".
bool EnsureTable(const QString &table, const QString &keyColumn, const QString &columns,
                 tov::db::Connection *connection = nullptr);
bool EnsureColumn(const QString &table, const QString &column, const QString &typeText);

// T-SQL column definitions into the neutral form (throws DbError(Untranslatable) naming a type
// or clause it does not know).
QVector<tov::db::ColumnInfo> ParseColumnDefinitions(const QString &columns);
tov::db::ColumnInfo ParseColumnType(const QString &name, const QString &typeText);

// "Database Islemleri"/"Teknik Hata Mesajlarini Uyar" of this computer.
bool TechnicalErrorsShown();

} // namespace tov::core

namespace tov::core {

class TDDSet;

// The table behind a framework dataset, from its expected columns (its first column the key):
// missing columns added, the table made when missing, a table of a whole schema module.
void AddMissingTableColumns(TDDSet &dataSet);
void EnsureDatasetTable(TDDSet &dataSet);
void EnsureSchemaModule(const QVector<TDDSet *> &dataSets);

} // namespace tov::core
