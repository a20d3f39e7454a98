/*
 * Checks two text rewrites behind a preview's SQL: the word BUGUN becomes a subselect for the
 * latest date in PTARIH, and a report's query gets a filter and an order wrapped around it.
 * Results are compared as exact strings, spaces included, with no database.
 */
#include "reporttool/PreviewSql.h"

#include <gtest/gtest.h>

using namespace tov::reporttool;

TEST(PreviewSql, BugunStandsForTheLatestBusinessDate)
{
    const std::string t = "(SELECT MAX(P.TARIH) FROM PTARIH AS P)";
    struct Case {
        const char *sql;
        std::string expected;
    };
    // The character just before the word decides: =BUGUN and (BUGUN) are replaced, = BUGUN after a
    // space and lower-case bugun stay. The quoted form loses its quotes and is taken even after a
    // space.
    const Case cases[] = {
        {"WHERE TARIH=BUGUN", "WHERE TARIH=" + t},
        {"WHERE TARIH<=BUGUN", "WHERE TARIH<=" + t},
        {"WHERE TARIH>=BUGUN AND C>BUGUN", "WHERE TARIH>=" + t + " AND C>" + t},
        {"WHERE TARIH<BUGUN", "WHERE TARIH<" + t},
        {"WHERE TARIH IN (BUGUN)", "WHERE TARIH IN (" + t + ")"},
        {"WHERE TARIH=\"BUGUN\"", "WHERE TARIH=" + t},
        {"WHERE X = \"BUGUN\"", "WHERE X = " + t},
        {"WHERE TARIH = BUGUN", "WHERE TARIH = BUGUN"},
        {"WHERE TARIH=bugun", "WHERE TARIH=bugun"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceBugunMacro(QString::fromUtf8(c.sql)).toStdString(), c.expected) << c.sql;
}

TEST(PreviewSql, DataQueryWrapsFilterAndOrder)
{
    // With neither filter nor order the query is not wrapped and only gains a trailing space.
    // Order alone leaves the place of WHERE empty, hence two spaces before ORDER BY.
    EXPECT_EQ(PreviewDataSql("SELECT * FROM A", "", ""), "SELECT * FROM A ");
    EXPECT_EQ(PreviewDataSql("SELECT * FROM A", "", "ADI DESC"),
              "SELECT TOP 100 PERCENT * FROM (SELECT * FROM A) T  ORDER BY ADI DESC");
    EXPECT_EQ(PreviewDataSql("SELECT * FROM A", " (ADI  LIKE  'a%')", "ADI"),
              "SELECT TOP 100 PERCENT * FROM (SELECT * FROM A) T WHERE 1=1 AND  (ADI  LIKE  'a%')  ORDER BY ADI");
}
