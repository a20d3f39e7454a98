// Raw printing layout, checked on the pages it produces.
#include "reports/template/DosPaging.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tov::reports;

namespace {

QStringList numbered(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("satir %1").arg(i);
    return lines;
}

// The printed pages: what stands between form feeds, as the printer's lines (a line end right
// after a form feed is the new page's first line).
QVector<QStringList> pages(const QStringList &laidOut)
{
    QString text;
    for (const QString &l : laidOut)
        text += l + QStringLiteral("\n");
    QVector<QStringList> result;
    for (QString page : text.split(QChar(12))) {
        QStringList lines = page.split(u'\n');
        result << lines;
    }
    return result;
}

QVector<qsizetype> formFeedLines(const QStringList &laidOut)
{
    QVector<qsizetype> at;
    for (qsizetype i = 0; i < laidOut.size(); ++i)
        if (laidOut[i].contains(QChar(12)))
            at << i;
    return at;
}

} // namespace

TEST(DosPaging, PagesOfFiftyFiveLinesWithRepeatedHeader)
{
    QStringList text = numbered(150);
    text[4] = QStringLiteral(" ---- ---- --"); // the column rule: lines 4 and 5 of the text
    const PageHeader header = findPageHeader(text, {}, {});
    EXPECT_EQ(header.line1, QStringLiteral("satir 3"));
    EXPECT_EQ(header.line2, text[4]);
    const QStringList out = layoutDosText(text, header, {});
    EXPECT_TRUE(out[0].endsWith(QChar(15)));
    // After the 55th line, then after every further 54 (header lines count).
    EXPECT_EQ(formFeedLines(out), (QVector<qsizetype>{54, 108, out.size() - 1}));
    for (qsizetype ff : {54, 108}) {
        EXPECT_EQ(out[ff + 1], header.line1);
        EXPECT_EQ(out[ff + 2], header.line2);
    }
    const auto printed = pages(out);
    ASSERT_EQ(printed.size(), 4);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(printed[p].size(), 55) << "page " << p;
    EXPECT_EQ(printed[2].size(), 154 - 109 + 1 + 1); // the rest and the final form feed's line
    EXPECT_EQ(printed[1][1], header.line1);
    // Every line of the text is printed once, in order, besides the repeated header.
    QStringList body = out;
    for (qsizetype ff : {108 + 1, 54 + 1})
        body.remove(ff, 2);
    body.removeLast();
    for (QString &l : body)
        l.remove(QChar(12)).remove(QChar(15));
    EXPECT_EQ(body, text);
}

TEST(DosPaging, FullLastPageTakesTheFinalFormFeed)
{
    DosPageSettings s;
    s.condensed = false;
    const QStringList full = layoutDosText(numbered(55), {}, s);
    ASSERT_EQ(full.size(), 55); // no blank sheet after a full page
    EXPECT_TRUE(full.last().endsWith(QChar(12)));
    const QStringList partial = layoutDosText(numbered(54), {}, s);
    ASSERT_EQ(partial.size(), 55);
    EXPECT_EQ(partial.last(), QString(QChar(12)));
}

TEST(DosPaging, PageLengthsThatEnd)
{
    struct Case {
        int linesPerPage;
        bool header;
        int formFeeds;       // page ends, the final one included
        int headerRepeats;
    } cases[] = {
        {0, true, 1, 0},     // no page breaks, the final form feed only
        {-5, true, 1, 0},
        {1, false, 19, 0},   // a page of one line counts as two: a break after every line
        {2, true, 19, 0},    // too short for the header: no header, and an end
        {3, true, 10, 0},
        {4, true, 17, 16},   // room for the header and one line
    };
    for (const Case &c : cases) {
        const QStringList text = numbered(20);
        const PageHeader header = c.header ? PageHeader{"H1", "H2"} : PageHeader{};
        DosPageSettings s;
        s.linesPerPage = c.linesPerPage;
        const QStringList out = layoutDosText(text, header, s);
        EXPECT_EQ(formFeedLines(out).size(), c.formFeeds) << c.linesPerPage;
        EXPECT_EQ(out.count(QStringLiteral("H1")), c.headerRepeats) << c.linesPerPage;
        if (c.linesPerPage > 0)
            for (const auto &page : pages(out))
                EXPECT_LE(page.size(), qMax(c.linesPerPage, 2)) << c.linesPerPage;
    }
    DosPageSettings plain;
    plain.condensed = plain.finalFormFeed = false;
    EXPECT_EQ(layoutDosText({"a", "b"}, {}, plain), (QStringList{"a", "b"}));
    EXPECT_TRUE(layoutDosText({}, {}, {}).isEmpty());
}

TEST(DosPaging, LongBillPages)
{
    LongBillSettings s;
    s.condensed = false;
    s.finalFormFeed = false;
    const QStringList out = layoutLongBill(numbered(130), {}, s);
    // With 40 lines on the first page: breaks on the lines 40, 60, 85 and 110.
    EXPECT_EQ(formFeedLines(out), (QVector<qsizetype>{40, 60, 85, 110}));
    EXPECT_TRUE(out[40].endsWith(QChar(12) + longBillPaperCode()));
    EXPECT_EQ(longBillPaperCode().toLatin1(), QByteArray("\x1b\x63\x30\x04"));

    // Short first pages neither divide by zero nor repeat headers for ever.
    for (int first : {1, 2, 10, 15, 17, 18}) {
        s.firstPageLines = first;
        const QStringList bill = layoutLongBill(numbered(60), {"H1", "H2"}, s);
        EXPECT_LT(bill.size(), 200) << first;
        for (const auto &page : pages(bill))
            EXPECT_LE(page.size(), qMax(first, 2) + 1) << first; // the text's last line end included
    }
}

TEST(DosPaging, LongBillJobsKeepTheTextAfterTheLastFormFeed)
{
    const QString ff(QChar(12));
    const auto jobs = longBillJobs({"a", "b" + ff, "c", "d" + ff, "e", "f"});
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs[0], (QStringList{"a", "b" + ff}));
    EXPECT_EQ(jobs[1].size(), 2 + 11);
    EXPECT_EQ(jobs[1].first(), QStringLiteral("c"));
    EXPECT_EQ(jobs[1].last(), "d" + ff);
    EXPECT_EQ(jobs[2].first(), QStringLiteral("e"));
    EXPECT_EQ(jobs[2].last(), QStringLiteral("f"));
}

TEST(DosPaging, BytesInTheOemCodePageMatchIconv)
{
    const QString text = QStringLiteral("Müşteri ĞÜŞİÖÇ ğüşıöç 1.234,56 TL");
    const QByteArray bytes = encodeDosLines({text, QString(QChar(12))}, tov::text::CodePage::Cp857);
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "CP857"});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write((text + QStringLiteral("\r\n\f\r\n")).toUtf8());
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished());
    EXPECT_EQ(bytes, iconv.readAllStandardOutput());
    EXPECT_EQ(bytes.mid(1, 2), QByteArray("\x81\x9f")); // ü ş in CP857
}
