// The T-SQL translator's public entry on any text, for both engines it translates for: a
// translation or a named refusal, never a crash or a hang.
#include "FuzzInput.h"
#include "platform/db/DbError.h"
#include "platform/db/TSqlTranslator.h"

using namespace tov::db;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Names of other databases are taken, as the program's are, so their translation is fuzzed too.
    TSqlTranslator::setDatabaseNames({QStringLiteral("RAZEZOVURI"), QStringLiteral("STD_REPORTS")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tov::fuzz::Input in(data, size);
    const Engine engine = in.pick(2) ? Engine::PostgreSQL : Engine::SQLite;
    const QString tsql = in.rest();
    try {
        (void)TSqlTranslator::translate(tsql, engine);
    } catch (const DbError &) {
    }
    return 0;
}
