// The dataset's client-side filter, the grid's filter and the embedded database's LIKE share one
// matcher: a pattern must pick the same rows wherever it is applied, Turkish letters included.
#include "platform/db/SqliteFunctions.h"
#include "platform/text/SqlLike.h"
#include "platform/text/TurkishCase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Gets the engine's own verdict: the row's single integer, 0 or 1, becomes the result. The checks
// are EXPECT because gtest's ASSERT macros work only in functions that return void.
bool sqliteLike(sqlite3 *db, const QString &text, const QString &pattern)
{
    sqlite3_stmt *stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT ?1 LIKE ?2", -1, &stmt, nullptr), SQLITE_OK);
    const QByteArray t = text.toUtf8(), p = pattern.toUtf8();
    // The length is given in UTF-8 bytes, not characters: "Şükrü" has 5 letters but 8 bytes.
    // SQLITE_TRANSIENT makes SQLite take its own copy.
    sqlite3_bind_text(stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const bool match = sqlite3_column_int(stmt, 0) != 0;
    sqlite3_finalize(stmt);
    return match;
}

TEST(LikeAgreement, EveryPlaceMatchesAPatternAlike)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Must come before the cases run: SQLite's built-in LIKE ignores case for ASCII letters only,
    // so it would match "ISPARTA" with "isp%" and miss "İSTANBUL" with "ist%".
    ASSERT_TRUE(tov::db::registerSqliteFunctions(db));
    struct Case {
        const char *text;
        const char *pattern;
        bool match;
    } cases[] = {
        {"İSTANBUL", "ist%", true},  {"ISPARTA", "isp%", false},   {"ışık", "IŞIK", true},
        {"Şükrü", "_ÜKRÜ", true},    {"Şükrü", "%kr%", true},       {"Şükrü", "%kr", false},
        {"", "%", true},             {"", "_", false},              {"abc", "a%%c", true},
        {"aXbXc", "%x__x%", false},   {"aXbXc", "%x%x%", true},      {"Çağla", "ÇAĞ%A", true},
        {"oda 101", "oda 1_1", true}, {"oda 101", "oda 1_", false}, {"mississippi", "%iss%ppi", true},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text), pattern = QString::fromUtf8(c.pattern);
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        EXPECT_EQ(tov::text::turkishLike(text, pattern), c.match);
        // likeMatchFolded is given both sides already folded, so this checks that folding first
        // and matching afterwards agrees with turkishLike.
        EXPECT_EQ(tov::text::likeMatchFolded(tov::text::turkishFold(text), tov::text::turkishFold(pattern)), c.match);
        EXPECT_EQ(sqliteLike(db, text, pattern), c.match);
    }
    sqlite3_close(db);
}

} // namespace
