#pragma once
// SQL functions and operators PostgreSQL needs to run translated T-SQL with SQL Server's
// meaning where its own differ: a date-time plus or minus a number of days, TRY_CONVERT, and a
// float written as text the way SQL Server writes it. They live in the database's public
// schema, made once per database by the first connection that misses them.
namespace tov::db {

class Connection;

// Makes the functions when the database lacks them (or holds an older set). A user without
// the right to create them in the public schema still connects; the statements that need
// them then fail.
void installPostgresFunctions(Connection &connection);

} // namespace tov::db
