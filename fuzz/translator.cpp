// The T-SQL translator's public entry on any text, for both engines it translates for, and the
// cut of a SQL Server text into its batches: a translation or a named refusal, never a crash or
// a hang.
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
    // One byte: the engine (its lowest bit) and which of the first four '?' hold bigints; the
    // next: which of the others hold floats (its low half) or blank texts.
    const unsigned choice = in.pick(32), others = in.pick(256);
    const Engine engine = choice & 1 ? Engine::PostgreSQL : Engine::SQLite;
    ParameterTypes types;
    for (int k = 0; k < 4; ++k) {
        if (choice & (2u << k))
            types.bigints << k;
        else if (others & (1u << k))
            types.floats << k;
        else if (others & (16u << k))
            types.blanks << k;
    }
    const QString tsql = in.rest();
    try {
        (void)TSqlTranslator::translate(tsql, engine, types);
    } catch (const DbError &) {
    }
    try {
        (void)TSqlTranslator::translateUncached(tsql, Engine::SqlServer);
    } catch (const DbError &) {
    }
    return 0;
}
