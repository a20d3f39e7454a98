#pragma once
// The tables the program ships as data (schema/*.json, built into the program) and their
// creation in a database that lacks them.
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"

#include <QString>
#include <QVector>

namespace tov::core {

// Throws std::runtime_error for a definition that cannot be read.
QVector<tov::db::TableSpec> LoadSchemaTables(const QString &resource);
tov::db::TableSpec ParseTableSpec(const QByteArray &json);
// "main" or "setup": the database a schema file's tables belong to.
QString SchemaDatabase(const QString &resource);

// Creates each table that does not exist; `qualifier` (e.g. "RAZEZOVURI") puts them into
// another database or schema. Returns the names created.
QStringList CreateMissingTables(tov::db::Connection &connection, const QVector<tov::db::TableSpec> &tables,
                                const QString &qualifier = {});

// The framework's standard tables in the main database and the setup database's tables.
void EnsureStandardTables(tov::db::Connection &main);
// The shipped definition of a table (either database), by name in any case; nullptr when none.
const tov::db::TableSpec *ShippedTable(const QString &name);

} // namespace tov::core
