// Raw printing of reports through a real print server of the test's own: the bytes the
// printer receives, in its code page, with the condensed code and the form feeds.
#include "TextReportsFixture.h"

#include "core/Params.h"
#include "core/SDM.h"
#include "support/PrivateCups.h"

#include "platform/text/CodePage.h"
#include "platform/text/ProgramFolder.h"

#include <QTemporaryDir>

#include <QProcess>

using namespace tov::reports;
using namespace tov::test;

namespace {

QByteArray viaIconv(const QString &text)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "CP857"});
    iconv.waitForStarted();
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    return iconv.readAllStandardOutput();
}

class RawPrinting : public TextReportTest {
protected:
    static void SetUpTestSuite() { cups_ = new PrivateCups({"TOVARIN_RAW"}); }
    static void TearDownTestSuite()
    {
        delete cups_;
        cups_ = nullptr;
    }
    void SetUp() override
    {
        TextReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!cups_->ok())
            GTEST_SKIP() << "no private print server here: " << cups_->why().toStdString();
        sdm().DB.execNative(QStringLiteral("CREATE TABLE KONUK (ODANO VARCHAR(6), ADI VARCHAR(30))"));
        for (const char *row : {"'101', 'Ayşe Yılmaz'", "'102', 'Çağrı Öztürk'", "'103', 'Şule İnce'"})
            sdm().DB.execNative(QStringLiteral("INSERT INTO KONUK VALUES (%1)").arg(QString::fromUtf8(row)));
        writeTemplate("KONUK.RPR", {" Konuk Listesi", " Oda     Adı", " ------- ----------", ">>>>>>>>>>>>>>>",
                                    "SELECT ODANO, ADI FROM KONUK ORDER BY ODANO", "{[ODANO] [ADI     ]}"});
        tov::core::ListOutputType = 9;
    }
    static PrivateCups *cups_;
};
PrivateCups *RawPrinting::cups_ = nullptr;

const QString kRows[] = {" 101     Ayşe Yılma ", " 102     Çağrı Öztü ", " 103     Şule İnce  "};

} // namespace

TEST_P(RawPrinting, ReportReachesThePrinterInItsCodePage)
{
    const size_t before = cups_->jobCount();
    ASSERT_TRUE(RunTextTemplate("KONUK.RPR", nullptr, nullptr, "TOVARIN_RAW"));
    const auto jobs = cups_->waitForJobs(before + 1);
    ASSERT_EQ(jobs.size(), before + 1);
    const QString expected = QStringLiteral(" Konuk Listesi\x0f\r\n Oda     Adı\r\n ------- ----------\r\n") + kRows[0]
                             + "\r\n" + kRows[1] + "\r\n" + kRows[2] + "\r\n" + " " + QString(18, u'=') + "\r\n"
                             + QString(20, u' ') + "\r\n \r\n _______________\r\n Listelenen    3\r\n \r\n\f\r\n";
    EXPECT_EQ(jobs.back(), viaIconv(expected)) << tov::text::decode(jobs.back(), tov::text::CodePage::Cp857).toStdString();
    EXPECT_TRUE(jobs.back().contains("Ay\x9f" "e")); // "ş" in CP857, not UTF-8
}

TEST_P(RawPrinting, PagesRepeatTheColumnHeadings)
{
    tov::core::SetComputerParam("Printer", "DOS Çıktı Satır Sayısı", "5");
    tov::core::SetComputerParam("Printer", "DOS Çıktısında Dar Yazı Komutu Gönder", "0");
    tov::core::ClearParamCache();
    const size_t before = cups_->jobCount();
    ASSERT_TRUE(RunTextTemplate("KONUK.RPR", nullptr, nullptr, "TOVARIN_RAW"));
    const auto jobs = cups_->waitForJobs(before + 1);
    ASSERT_EQ(jobs.size(), before + 1);
    const QList<QByteArray> pages = jobs.back().split('\f');
    // 13 lines on pages of 5: a break after every 4 lines (header lines count), two lines of the
    // report under each repeated heading; the last page is full, so the final form feed ends it.
    ASSERT_EQ(pages.size(), 6) << tov::text::decode(jobs.back(), tov::text::CodePage::Cp857).toStdString();
    const QByteArray heading = viaIconv(QStringLiteral("\r\n Oda     Adı\r\n ------- ----------\r\n"));
    for (int p = 1; p < 5; ++p)
        EXPECT_TRUE(pages[p].startsWith(heading)) << p;
    EXPECT_FALSE(pages[0].contains('\x0f'));
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(pages[p].count("\r\n") + 1, 5) << p; // the printed lines of each sheet
    EXPECT_EQ(pages[5], QByteArray("\r\n"));
}

TEST_P(RawPrinting, PrinterThatDoesNotExistIsNamed)
{
    script_.answer(tov::ui::Answer::Ok);
    EXPECT_FALSE(PrintTextDos({"a"}, {}, {}, "YOK_BOYLE_YAZICI"));
    ASSERT_EQ(script_.log().size(), 1);
    EXPECT_EQ(script_.log()[0].text, QStringLiteral("Error:OpenPrinter!"));
}

TEST_P(RawPrinting, LongBillPagesAsJobsOfTheirOwn)
{
    tov::core::ModuleNo = 8;
    tov::core::SetParam("Adisyon", "Epson TMU Printerda Uzun Adisyon Bas", "1");
    tov::core::SetParam("Adisyon Basimi", "1.Sayfada Adisyon kalemleri sayisi", "20");
    tov::core::SetComputerParam("Printer", "Sayfa Sonu Komutu Gonder", "0");
    tov::core::ClearParamCache();
    QStringList bill;
    for (int i = 0; i < 26; ++i)
        bill << QStringLiteral("kalem %1").arg(i);
    writeTemplate("ADISYON.RPF", bill);
    script_.answer(tov::ui::Answer::Ok); // "2. Adisyonu Taktiktan Sonra TAMAM a basiniz..."
    const size_t before = cups_->jobCount();
    ASSERT_TRUE(RunTextTemplate("ADISYON.RPF", nullptr, nullptr, "TOVARIN_RAW"));
    EXPECT_EQ(tov::core::ListOutputType, 9);
    const auto jobs = cups_->waitForJobs(before + 2);
    ASSERT_EQ(jobs.size(), before + 2);
    // The first page ends on line 20 with the form feed and the paper code; the rest, after the
    // last form feed, is printed too.
    EXPECT_TRUE(jobs[before].endsWith(QByteArray("kalem 20\f\x1b\x63\x30\x04\r\n")));
    EXPECT_EQ(jobs[before + 1], "kalem 21\r\n" + QByteArray("\r\n").repeated(11) + "kalem 22\r\nkalem 23\r\nkalem 24\r\nkalem 25\r\n");
    ASSERT_EQ(script_.log().size(), 1);
    EXPECT_EQ(script_.log()[0].text, QStringLiteral("2. Adisyonu Taktiktan Sonra TAMAM a basiniz..."));
}

INSTANTIATE_TEST_SUITE_P(SQLite, RawPrinting, ::testing::Values(tov::db::Engine::SQLite), engineParamName);

TEST(SpoolFiles, EachPrintHoldsItsOwn)
{
    QTemporaryDir home;
    tov::text::setProgramFolderForTesting(home.path());
    {
        const SpoolFile first;
        const SpoolFile second;
        EXPECT_TRUE(first.path().endsWith(QStringLiteral("Temp/Dokum0.Txt"))) << first.path().toStdString();
        EXPECT_TRUE(second.path().endsWith(QStringLiteral("Temp/Dokum1.Txt")));
    }
    const SpoolFile again;
    EXPECT_TRUE(again.path().endsWith(QStringLiteral("Temp/Dokum0.Txt"))); // released after its job
    tov::text::setProgramFolderForTesting({});
}
