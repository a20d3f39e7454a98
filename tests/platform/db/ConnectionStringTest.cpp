/*
 * Pins how a connection string is read, written back and refused, without opening a database.
 * Accepted texts go through parse and are compared getter by getter. A changed one goes out
 * through toString and in again, and a refused one must raise a DbError of one kind with a
 * message.
 */
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using namespace tov::db;

TEST(ConnectionString, RecognisesEachEngineAndItsKeys)
{
    // Several spellings name one setting: Server or Data Source, Database or Initial Catalog, User
    // ID or UID, Password or PWD. Key case and blanks around a bare value do not count. A missing
    // password reads as an empty text, and SQLite's Data Source answers for both server and
    // database. In a quoted value a doubled quote is one: "a;b""c" gives a;b"c.
    struct Case {
        const char *text;
        Engine engine;
        const char *server, *database, *user, *password;
    } cases[] = {
        {"Provider=SQLOLEDB;User ID=SA;Password=x;Persist Security Info=True;Initial Catalog=OTEL;Data Source=PC1\\ZEZUROVA",
         Engine::SqlServer, "PC1\\ZEZUROVA", "OTEL", "SA", "x"},
        {"Provider=SQLOLEDB.1;User ID=SA;Persist Security Info=False;Initial Catalog=master;Data Source=srv", Engine::SqlServer,
         "srv", "master", "SA", ""},
        {"Engine=SQLite;Data Source=DB/TOVARIN.db", Engine::SQLite, "DB/TOVARIN.db", "DB/TOVARIN.db", "", ""},
        {"engine=postgresql; server=127.0.0.1 ;Port=5433;Database=otel;User ID=clerk;Password=\"a;b\"\"c\"", Engine::PostgreSQL,
         "127.0.0.1", "otel", "clerk", "a;b\"c"},
        {"Engine=SQL Server;Server=host,1433;Database=OTEL;UID=sa;PWD='it''s'", Engine::SqlServer, "host,1433", "OTEL", "sa",
         "it's"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionString cs = ConnectionString::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(cs.engine(), c.engine);
        EXPECT_EQ(cs.server(), QString::fromUtf8(c.server));
        EXPECT_EQ(cs.database(), QString::fromUtf8(c.database));
        EXPECT_EQ(cs.user(), QString::fromUtf8(c.user));
        EXPECT_EQ(cs.password(), QString::fromUtf8(c.password));
    }
}

TEST(ConnectionString, RoundTripsValuesThatNeedQuoting)
{
    ConnectionString cs = ConnectionString::parse(QStringLiteral("Engine=PostgreSQL;Server=h;Database=d"));
    // Unquoted, this value would lose its outer blanks and be cut at the semicolon, and it holds
    // both kinds of quote.
    cs.set(QStringLiteral("Password"), QStringLiteral(" p;w=\"x' "));
    const ConnectionString again = ConnectionString::parse(cs.toString());
    EXPECT_EQ(again.password(), QStringLiteral(" p;w=\"x' "));
    EXPECT_FALSE(cs.toDisplayString().contains(QStringLiteral("p;w")));
}

TEST(ConnectionString, RejectsMalformedAndUnknown)
{
    const char *bad[] = {
        "",                                   // nothing
        ";;",                                 // nothing but separators
        "Data Source",                        // no '='
        "=x",                                 // empty key
        "Engine=Oracle;Server=x",             // unknown engine
        "Provider=MSDAORA;Data Source=x",     // unknown provider
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DB\\TOVARIN.MDB", // Access is not supported
        "Engine=SQLite;Data Source=\"unterminated", // open quote
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        try {
            ConnectionString::parse(QString::fromUtf8(text));
            // Reached when parse did not raise; being non-fatal, it lets the remaining texts run.
            ADD_FAILURE() << "accepted";
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::BadConnectionString);
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}
