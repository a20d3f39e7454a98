// The report chart over query rows on the embedded database: the column lists by type, bars
// for a date X and a pie otherwise, the summary tab's SQL, printing, and pictures of both
// charts in build/screenshots.
#include "ReportsFixture.h"
#include "StdForms/StdFormsFixture.h"
#include "core/SchemaUpkeep.h"
#include "core/SqlRoutines.h"
#include "core/TDDSet.h"
#include "reports/Grafik.h"

#include <QComboBox>
#include <QPrinter>
#include <QTabBar>

using namespace tov::reports;

namespace tov::test {
namespace {

// Each case hands over a detail query and compares the whole summary statement, so the wrapping
// and the cut are checked together. Only an ORDER BY that closes the outermost query may go. One
// inside parentheses, a string literal, a bracketed name or a comment, or as part of a longer
// identifier, has to survive unchanged.
TEST(ChartSummary, CutsOnlyTheClosingTopLevelOrderBy)
{
    // detail is the query passed in, and inner is what must remain of it inside the derived table.
    // SQL Server refuses a plain ORDER BY inside a derived table, which is why the closing one has
    // to go, while the one beside TOP 5 stays because it decides which rows are taken.
    struct Case {
        const char *detail, *inner;
    } cases[] = {
        {"SELECT A, B FROM T ORDER BY A", "SELECT A, B FROM T"},
        {"select a,b from t order  by a desc;", "select a,b from t"},
        {"SELECT A, B FROM (SELECT TOP 5 A, B FROM T ORDER BY B) X ORDER BY A", "SELECT A, B FROM (SELECT TOP 5 A, B FROM T ORDER BY B) X"},
        {"SELECT A, B FROM (SELECT TOP 5 A, B FROM T ORDER BY B) X", "SELECT A, B FROM (SELECT TOP 5 A, B FROM T ORDER BY B) X"},
        {"SELECT A, 'ORDER BY' AS B FROM T", "SELECT A, 'ORDER BY' AS B FROM T"},
        {"SELECT [ORDER BY] AS A, B FROM T -- ORDER BY A", "SELECT [ORDER BY] AS A, B FROM T -- ORDER BY A"},
        {"SELECT A, B FROM T1 UNION SELECT A, B FROM T2 ORDER BY A", "SELECT A, B FROM T1 UNION SELECT A, B FROM T2"},
        {"SELECT BORDER_BY, B FROM T", "SELECT BORDER_BY, B FROM T"},
        {"SELECT A, B FROM T1 EXCEPT SELECT A, B FROM T2 ORDER BY 1", "SELECT A, B FROM T1 EXCEPT SELECT A, B FROM T2"},
    };
    // A and B are the X and Y columns for each case, so the text around inner never changes. In
    // the second case the lower case, the doubled space, the DESC and the semicolon all belong to
    // the cut.
    for (const Case &c : cases)
        EXPECT_EQ(ChartSummarySql(QString::fromUtf8(c.detail), QStringLiteral("A"), QStringLiteral("B")),
                  QStringLiteral("SELECT [A],SUM([B]) AS [B] FROM (") + QString::fromUtf8(c.inner) + QStringLiteral(") AS TBL1 GROUP BY [A]"))
            << c.detail;
    // A column name is bracketed, never spliced raw.
    EXPECT_EQ(ChartSummarySql(QStringLiteral("SELECT 1"), QStringLiteral("X]; DROP TABLE T; --"), QStringLiteral("Y")),
              QStringLiteral("SELECT [X]]; DROP TABLE T; --],SUM([Y]) AS [Y] FROM (SELECT 1) AS TBL1 GROUP BY [X]]; DROP TABLE T; --]"));
}

// Gives each test a SATIS table of five sales rows and a dataset, q_, on the shared connection. A
// test opens q_ with its own SQL and hands its address to the form.
class GrafikTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before the database is touched.
        if (IsSkipped())
            return;
        // The column types decide the lists the form offers: the int and the float can be Y, while
        // the datetime, the text and the decimal ORAN are offered for X.
        tov::core::EnsureTable(QStringLiteral("SATIS"), QStringLiteral("SATISID"),
                               QStringLiteral("[SATISID] [int] IDENTITY(1,1) NOT NULL, [TARIH] [datetime] NULL, [ODATIPI] [nvarchar](20) NULL, "
                                              "[ADET] [int] NULL, [TUTAR] [float] NULL, [ORAN] [decimal](18,2) NULL ) ON [PRIMARY] "));
        // The rows are in neither date nor amount order, so a chart that merely kept the insertion
        // order would fail. STANDART and SUITE come twice and AİLE once, which gives the summary
        // three groups out of five rows.
        const char *rows[][5] = {
            {"2024-03-03 00:00:00", "SUITE", "2", "900", "1.5"}, {"2024-03-01 00:00:00", "STANDART", "5", "1250.5", "2"},
            {"2024-03-02 00:00:00", "STANDART", "3", "700", "2"}, {"2024-03-04 00:00:00", "AİLE", "1", "300", "1"},
            {"2024-03-05 00:00:00", "SUITE", "4", "1800", "1.5"},
        };
        // The five values go through a single arg call, which fills the places in one pass. Dates
        // and room types are quoted in the SQL, and the numbers are not.
        for (const auto &r : rows)
            tov::core::RunSql(QStringLiteral("INSERT INTO SATIS (TARIH, ODATIPI, ADET, TUTAR, ORAN) VALUES ('%1', '%2', %3, %4, %5)")
                                  .arg(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]), QString::fromUtf8(r[3]),
                                       QString::fromUtf8(r[4])));
        sdm().DB.ensureOpen();
        q_.setConnection(&sdm().DB);
    }
    // Runs even when SetUp skipped or failed, so q_ may never have been opened. It is closed
    // before the base class takes its own setup down.
    void TearDown() override
    {
        q_.close();
        ReportsTest::TearDown();
    }
    void openQuery(const QString &sql)
    {
        q_.close();
        q_.setCommandText(sql);
        q_.open();
    }
    // Keeps the order of the combo box, so comparing the result with a list also checks the order
    // of the columns.
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // The form is given a pointer to this dataset. As a fixture member it outlives the TFGrafik
    // that each test keeps on its stack.
    tov::core::TDDSet q_;
};

// Walks one form through its states in sequence: date bars, detail pie, summary pie, regrouped
// summaries, back to the detail, then printing. Each step starts from the combo and tab positions
// the previous one left.
TEST_P(GrafikTest, BarsForDatesPieOtherwiseAndTheSummaryTab)
{
    // Descending amounts are the wrong order for both detail charts, so the form has to sort for
    // itself. The clause also gives the summary an ORDER BY to cut.
    openQuery(QStringLiteral("SELECT TARIH, ODATIPI, ADET, TUTAR, ORAN FROM SATIS ORDER BY TUTAR DESC"));
    TFGrafik f(&q_);
    f.DoCreate();
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(items(f.cbXFields), (QStringList{QStringLiteral("TARIH"), QStringLiteral("ODATIPI"), QStringLiteral("ORAN")}));
    EXPECT_EQ(items(f.cbYFields), (QStringList{QStringLiteral("ADET"), QStringLiteral("TUTAR")}));

    // Date X: bars in date order.
    f.cbYFields->setCurrentIndex(1);
    ASSERT_EQ(f.GChart->kind(), GrafikChart::Kind::Bar);
    QList<double> values;
    for (const ChartPoint &p : f.GChart->points())
        values << p.value;
    // These are the amounts of 1 to 5 March in turn, whereas the query delivers 1800, 1250.5, 900,
    // 700, 300.
    EXPECT_EQ(values, (QList<double>{1250.5, 700, 900, 300, 1800}));
    f.resize(1000, 640);
    QApplication::processEvents();
    saveScreenshot(&f, QStringLiteral("grafik-bar"));

    // Text X: a pie in ascending value order.
    f.cbXFields->setCurrentIndex(1);
    ASSERT_EQ(f.GChart->kind(), GrafikChart::Kind::Pie);
    // The detail pie does not group: the two STANDART and two SUITE rows stay separate slices.
    ASSERT_EQ(f.GChart->points().size(), 5);
    EXPECT_EQ(f.GChart->points().first().value, 300);
    EXPECT_EQ(f.GChart->points().last().value, 1800);

    // Summary: one slice per room type, summed in SQL, though the detail query ends in ORDER BY.
    f.tcDetayOzet->setCurrentIndex(1);
    ASSERT_EQ(f.GChart->kind(), GrafikChart::Kind::Pie);
    QStringList slices;
    for (const ChartPoint &p : f.GChart->points())
        slices << p.label + u'=' + QString::number(p.value);
    // STANDART is 1250.5 + 700 and SUITE is 900 + 1800. Label order and ascending value order
    // agree for these rows, so the check holds for either.
    EXPECT_EQ(slices, (QStringList{QStringLiteral("AİLE=300"), QStringLiteral("STANDART=1950.5"), QStringLiteral("SUITE=2700")}));
    QApplication::processEvents();
    saveScreenshot(&f, QStringLiteral("grafik-pie"));

    // Another X or Y on the summary tab groups again rather than reading the old summary.
    f.cbXFields->setCurrentIndex(2); // ORAN
    slices.clear();
    for (const ChartPoint &p : f.GChart->points())
        slices << p.label + u'=' + QString::number(p.value);
    // ORAN also forms three groups: 1 with 300, 1.5 with 900 + 1800, and 2 with 1250.5 + 700. The
    // count alone would not tell them from the room types, so the label of the smallest group is
    // checked next.
    EXPECT_EQ(slices.size(), 3) << slices.join(u'|').toStdString();
    EXPECT_TRUE(slices.contains(QStringLiteral("1=300"))) << slices.join(u'|').toStdString();
    f.cbYFields->setCurrentIndex(0); // ADET
    double total = 0;
    for (const ChartPoint &p : f.GChart->points())
        total += p.value;
    // 2 + 5 + 3 + 1 + 4 pieces. The total is the same however the rows are grouped, so it proves
    // that Y changed from TUTAR, whose total would be 4950.5.
    EXPECT_EQ(total, 15);
    // X and Y go back to ODATIPI and TUTAR while the summary is still showing.
    f.cbXFields->setCurrentIndex(1);
    f.cbYFields->setCurrentIndex(1);

    f.tcDetayOzet->setCurrentIndex(0);
    // The form must point at the caller's dataset again, not at the one holding the summary.
    EXPECT_EQ(f.dsGrafik, &q_);
    EXPECT_EQ(f.GChart->points().size(), 5);

    // Printing: confirmed, landscape.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("grafik.pdf")));
    f.PrintChart(printer);
    // The test never sets an orientation, so landscape can only come from PrintChart changing the
    // printer it was given.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GT(QFileInfo(path(QStringLiteral("grafik.pdf"))).size(), 1000);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

// ORAN is numeric but a decimal, so it does not count as a Y column and this query leaves the Y
// list empty.
TEST_P(GrafikTest, AQueryWithoutNumbersIsToldAndDrawsNothing)
{
    openQuery(QStringLiteral("SELECT ODATIPI, ORAN FROM SATIS"));
    TFGrafik f(&q_);
    f.DoCreate();
    // The answer is queued before the form is shown, because the message comes up before
    // processEvents returns.
    script_.answer(tov::ui::Answer::Ok);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(items(f.cbXFields), (QStringList{QStringLiteral("ODATIPI"), QStringLiteral("ORAN")}));
    EXPECT_TRUE(items(f.cbYFields).isEmpty());
    EXPECT_EQ(f.GChart->kind(), GrafikChart::Kind::None);
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_TRUE(script_.log().back().text.contains(QStringLiteral("sayısal")));
    f.tcDetayOzet->setCurrentIndex(1); // no summary without a Y column
    EXPECT_EQ(f.GChart->kind(), GrafikChart::Kind::None);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

// A failed switch to the summary has to leave the form as it was: same dataset, same tab, same
// points.
TEST_P(GrafikTest, ASummaryTheDatabaseRefusesLeavesTheDetailOnShow)
{
    // The detail's own SQL gone bad (the table dropped under it): the summary cannot run.
    openQuery(QStringLiteral("SELECT ODATIPI, TUTAR FROM SATIS"));
    TFGrafik f(&q_);
    f.DoCreate();
    f.show();
    QApplication::processEvents();
    ASSERT_EQ(f.GChart->points().size(), 5);
    // The table goes only after the detail has been loaded and drawn, so the five points are
    // already in memory and the summary query is the first to miss it.
    tov::core::RunSql(QStringLiteral("DROP TABLE SATIS"));
    script_.answer(tov::ui::Answer::Ok);
    f.tcDetayOzet->setCurrentIndex(1); // the error is shown by the tab's handler
    // Exactly one prompt: putting the tab back to the detail must not raise a second message.
    ASSERT_EQ(script_.log().size(), 1);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
    EXPECT_EQ(f.dsGrafik, &q_);
    EXPECT_EQ(f.tcDetayOzet->currentIndex(), 0);
    EXPECT_EQ(f.GChart->points().size(), 5);
}

TOV_ENGINE_TEST_SUITE(GrafikTest);

} // namespace
} // namespace tov::test
