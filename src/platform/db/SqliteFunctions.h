#pragma once
// SQL functions and collations that SQLite needs to run the program's translated T-SQL:
// Turkish case-insensitive comparison (collation TRNOCASE, used by every text column the program
// creates, and a case-insensitive LIKE), NEWID() and whatever the translator maps T-SQL
// functions to.
struct sqlite3;

namespace tov::db {

// Registers everything on one open SQLite handle. Returns false when SQLite refused one of them.
bool registerSqliteFunctions(sqlite3 *handle);

// The language whose month and day names DATENAME and FORMAT write, as SQL Server's session
// language decides them: Turkish (the default) or English.
bool setSqliteLanguage(sqlite3 *handle, bool english);

} // namespace tov::db
