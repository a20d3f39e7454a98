#pragma once
// Document numbers and record ids from the counter table SAYACLAR.
#include "platform/db/Connection.h"

#include <QString>

namespace tov::core {

// The counter table SAYACLAR (TABLENAME, SIRANO) and, on SQL Server, its procedure SPREADID2.
const tov::db::CounterStore &CounterTable();

// Installs the server's counter procedure SPREADID2 (SQL Server; the other engines hand out
// numbers through the connection itself).
void EnsureCounterProcedure(tov::db::Connection *connection = nullptr, const QString &connectionName = QStringLiteral("DB"));

// The next number of the counter, consumed. Each number is handed out once, also to two
// stations at once. A failure is reported and raised; it never returns a made-up number.
qint64 NextCounter(const QString &name, tov::db::Connection *connection = nullptr);

// The procedure text installed on SQL Server.
QString CounterProcedureBody();

} // namespace tov::core
