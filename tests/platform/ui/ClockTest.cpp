/*
 * Checks that the functions for date, time, computer and user name read whichever clock is
 * installed at that moment, with the system clock as the default and scoped installs undone in
 * reverse order.
 */
#include "platform/ui/Clock.h"

#include <gtest/gtest.h>

using namespace tov::ui;

TEST(Clock, SystemValuesByDefault)
{
    // Readings before and after enclose now(), so the check needs no tolerance for slow runs.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime n = now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, n);
    EXPECT_LE(n, after);
    EXPECT_EQ(n.timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(computerName().isEmpty());
    EXPECT_FALSE(userName().isEmpty());
    EXPECT_NE(dynamic_cast<const SystemClock *>(&currentClock()), nullptr);
}

TEST(Clock, ScopedOverridesNestAndRestore)
{
    FixedClock outer(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), "RESEPSIYON1", "ayse");
    {
        ScopedClock useOuter(outer);
        EXPECT_EQ(now(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
        EXPECT_EQ(today(), QDate(2023, 12, 31));
        EXPECT_EQ(computerName(), "RESEPSIYON1");
        EXPECT_EQ(userName(), "ayse");

        // Values can change while installed: "today" follows "now" past midnight.
        outer.setNow(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1)));
        EXPECT_EQ(today(), QDate(2024, 1, 1));

        FixedClock inner;
        inner.setUserName("mehmet");
        {
            ScopedClock useInner(inner);
            EXPECT_EQ(userName(), "mehmet");
            // The inner clock replaces the outer one as a whole: its own default name shows, not
            // RESEPSIYON1 from the clock beneath it.
            EXPECT_EQ(computerName(), "TESTPC");
        }
        EXPECT_EQ(userName(), "ayse");
    }
    EXPECT_NE(dynamic_cast<const SystemClock *>(&currentClock()), nullptr);
}
