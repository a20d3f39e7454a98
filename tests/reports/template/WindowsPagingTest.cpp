// The report window's own paging for page printers, checked on the pages it makes.
#include "reports/template/WindowsPaging.h"

#include <gtest/gtest.h>

using namespace tov::reports;

namespace {

QStringList report(int rows, bool underline = true)
{
    QStringList lines = {" Konuk Listesi", " Oda   Adı", underline ? QStringLiteral(" ----- ------") : QStringLiteral(" Oda listesi")};
    for (int i = 0; i < rows; ++i)
        lines << QStringLiteral(" %1   Konuk").arg(100 + i);
    lines << QStringLiteral(" ============") << QStringLiteral("      toplam");
    return lines;
}

QVector<QVector<PrintedLine>> sheets(const QVector<PrintedLine> &printed)
{
    QVector<QVector<PrintedLine>> out(1);
    for (const PrintedLine &l : printed) {
        out.last() << l;
        if (l.pageEnd)
            out << QVector<PrintedLine>{};
    }
    return out;
}

} // namespace

TEST(WindowsPaging, PagesFootersAndRepeatedHeadings)
{
    const QStringList lines = report(200);
    const auto pages = sheets(layoutWindowsPages(lines, 75, false));
    ASSERT_EQ(pages.size(), 3);
    // The first page: 75 report lines, an empty line, the rule and its number.
    EXPECT_EQ(pages[0].size(), 75 + 3);
    EXPECT_EQ(pages[0].last().text, QStringLiteral(" Sayfa : 1 "));
    EXPECT_TRUE(pages[0][0].bold);     // bold up to the underline
    EXPECT_FALSE(pages[0][3].bold);
    // Later pages: three empty lines, the headings, then the report.
    EXPECT_EQ(pages[1][3].text, lines[1]);
    EXPECT_EQ(pages[1][4].text, lines[2]);
    EXPECT_EQ(pages[1].last().text, QStringLiteral(" Sayfa : 2 "));
    EXPECT_LE(pages[1].size(), 75 + 3);
    // The totals after the "=" rule print bold; the last page is filled up to its footer.
    const auto &last = pages[2];
    EXPECT_EQ(last.last().text, QStringLiteral(" Sayfa : 3"));
    bool totalsBold = false;
    for (const PrintedLine &l : last)
        if (l.text == u"      toplam")
            totalsBold = l.bold;
    EXPECT_TRUE(totalsBold);
}

TEST(WindowsPaging, LandscapeHoldsFewerLinesAndPlainReportsHaveNoFooters)
{
    const auto landscape = sheets(layoutWindowsPages(report(100), 75, true));
    EXPECT_EQ(landscape[0].size(), 53 + 3); // 75 * 210 / 297
    const auto plain = layoutWindowsPages(report(100, false), 75, false);
    EXPECT_EQ(plain.size(), 105);
    for (const PrintedLine &l : plain)
        EXPECT_FALSE(l.pageEnd);
    // Pages too short for their headings still end.
    for (int length : {0, 1, 2, 3, 4, -7})
        EXPECT_LT(layoutWindowsPages(report(50), length, false).size(), 55 * 9) << length;
}

TEST(WindowsPaging, OrientationOffer)
{
    QStringList narrow = report(3);
    QStringList wide = narrow;
    wide[1] = QString(130, u'x');
    QStringList lateWide = report(20);
    lateWide[18] = QString(130, u'x'); // beyond the first 16 lines: not looked at
    EXPECT_EQ(orientationOffer(narrow, 105, false, 9), OrientationOffer::None);
    EXPECT_EQ(orientationOffer(wide, 105, false, 9), OrientationOffer::Landscape);
    EXPECT_EQ(orientationOffer(lateWide, 105, false, 9), OrientationOffer::None);
    EXPECT_EQ(orientationOffer(narrow, 105, true, 9), OrientationOffer::Portrait);
    EXPECT_EQ(orientationOffer(narrow, 105, true, 10), OrientationOffer::None);
    EXPECT_EQ(reportWidth(wide), 130);
}
