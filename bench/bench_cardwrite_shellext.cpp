// The station's collations and SQL functions as an SQLite extension, loaded into the sqlite3
// shell (".load") that the card-write benchmark runs as its reference: the shell then runs the
// station's statements over the station's database exactly as they are, Turkish collation
// included.
#include "platform/db/SqliteFunctions.h"

#include <sqlite3.h>

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3 *db, char **error, const void *)
{
    if (tov::db::registerSqliteFunctions(db))
        return SQLITE_OK;
    if (error)
        *error = sqlite3_mprintf("the station's SQL functions could not be registered");
    return SQLITE_ERROR;
}
