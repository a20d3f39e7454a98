// Raw jobs through a real print server of the test's own.
#include "platform/print/PrinterList.h"
#include "platform/print/RawPrintJob.h"
#include "platform/ui/Prompt.h"
#include "support/PrivateCups.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using tov::print::TTranPrn;

namespace {

// The print server is started once for the whole suite, so jobs pile up across tests and each
// count has to be taken relative to an earlier jobCount(). The folder and the file counter belong
// to one test only.
class RawPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cups_ = new tov::test::PrivateCups({"TOVARIN_RAW", "MUTFAK_RAW"}); }
    static void TearDownTestSuite()
    {
        delete cups_;
        cups_ = nullptr;
    }
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so the bodies can use the
        // server without checking it again.
        if (!cups_->ok())
            GTEST_SKIP() << "no private print server here: " << cups_->why().toStdString();
    }
    // The file is closed when f goes out of scope, so the bytes are on disk before a job opens the
    // path. The counter gives job1.bin, job2.bin and so on, which keeps several files of one test
    // apart.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = dir_.filePath(QStringLiteral("job%1.bin").arg(++files_));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    static tov::test::PrivateCups *cups_;
    QTemporaryDir dir_;
    int files_ = 0;
};
tov::test::PrivateCups *RawPrint::cups_ = nullptr;

} // namespace

TEST_F(RawPrint, PrinterListShowsQueuesWithTheDefaultSelected)
{
    const QStringList printers = tov::print::availablePrinters();
    EXPECT_TRUE(printers.contains("TOVARIN_RAW")) << printers.join(u',').toStdString();
    EXPECT_TRUE(printers.contains("MUTFAK_RAW"));
    EXPECT_EQ(tov::print::defaultPrinter(), QStringLiteral("TOVARIN_RAW"));
    tov::print::TPrnComboBox box;
    box.refill();
    EXPECT_EQ(box.currentText(), QStringLiteral("TOVARIN_RAW"));
    EXPECT_TRUE(box.selectPrinter("mutfak"));  // contained, any case
    EXPECT_EQ(box.currentText(), QStringLiteral("MUTFAK_RAW"));
    EXPECT_FALSE(box.selectPrinter("YOK"));
}

TEST_F(RawPrint, EveryByteArrivesUnchanged)
{
    // 40 rounds of all 256 values make 10240 bytes. Zero bytes, line ends and control characters
    // are among them, so any text conversion or early stop at a zero shows up in the comparison.
    QByteArray bytes;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    const size_t before = cups_->jobCount();
    TTranPrn job;
    job.FileName = writeFile(bytes);
    job.PrinterName = QStringLiteral("TOVARIN_RAW");
    int progress = 0, after = 0;
    job.OnAfterReadByte = [&](TTranPrn &) { ++progress; };
    job.OnAfterPrint = [&](TTranPrn &) { ++after; };
    ASSERT_TRUE(job.Print()) << job.lastError().toStdString();
    EXPECT_EQ(after, 1);
    EXPECT_GT(progress, 0);
    EXPECT_EQ(job.bytesSent(), bytes.size());
    // Waits for one job more than before; the new job is then the last in the list, whatever
    // earlier tests printed.
    const auto jobs = cups_->waitForJobs(before + 1);
    ASSERT_EQ(jobs.size(), before + 1);
    EXPECT_EQ(jobs.back(), bytes);
}

TEST_F(RawPrint, FailuresReportTheirTexts)
{
    struct Case {
        const char *printer;
        bool fileExists;
        const char *text;
    } cases[] = {
        {"YOK_BOYLE_YAZICI", true, "Error:OpenPrinter!"},
        {"", true, "Error:OpenPrinter!"},
        {"TOVARIN_RAW", false, "Error:OpenFile!"},
    };
    // An empty printer name must fail like an unknown one and not fall back to the default queue.
    // Each failure raises exactly one event, so a printer error is not followed by a file error.
    for (const Case &c : cases) {
        TTranPrn job;
        job.FileName = c.fileExists ? writeFile("x") : dir_.filePath("missing.txt");
        job.PrinterName = QString::fromLatin1(c.printer);
        QStringList events;
        job.OnOpenPrinterError = [&](TTranPrn &) { events << "printer"; };
        job.OnOpenFileError = [&](TTranPrn &) { events << "file"; };
        EXPECT_FALSE(job.Print());
        EXPECT_EQ(job.lastError().toStdString(), std::string(c.text));
        EXPECT_EQ(events.size(), 1);
    }
    // Without a handler the text goes to a message box.
    tov::ui::ScriptedPrompts script;
    tov::ui::ScopedPrompts scope(script);
    // One answer is enough: the second Print runs with DefaultMessage off and must leave the log
    // at one entry.
    script.answer(tov::ui::Answer::Ok);
    TTranPrn job;
    job.FileName = writeFile("x");
    job.PrinterName = QStringLiteral("YOK");
    EXPECT_FALSE(job.Print());
    ASSERT_EQ(script.log().size(), 1);
    EXPECT_EQ(script.log()[0].text, QStringLiteral("Error:OpenPrinter!"));
    job.DefaultMessage = false;
    EXPECT_FALSE(job.Print());
    EXPECT_EQ(script.log().size(), 1);
}

TEST_F(RawPrint, QueueRefusingJobsIsAStartFailure)
{
    // The queue still exists but takes no jobs, so opening the printer succeeds and the failure
    // comes one step later. The queue is shared by the suite and has to accept jobs again at the
    // end; the checks in between are EXPECT, so a failed one does not skip that.
    ASSERT_TRUE(cups_->tool("cupsreject", {"MUTFAK_RAW"})) << cups_->why().toStdString();
    TTranPrn job;
    job.FileName = writeFile("abc");
    job.PrinterName = QStringLiteral("MUTFAK_RAW");
    job.DefaultMessage = false;
    EXPECT_FALSE(job.Print());
    EXPECT_EQ(job.lastError(), QStringLiteral("Error:StartDocPrinter!"));
    ASSERT_TRUE(cups_->tool("cupsaccept", {"MUTFAK_RAW"}));
}

TEST_F(RawPrint, EmptyFileIsASuccessWithoutAJob)
{
    const size_t before = cups_->jobCount();
    TTranPrn job;
    job.FileName = writeFile({});
    job.PrinterName = QStringLiteral("TOVARIN_RAW");
    EXPECT_TRUE(job.Print());
    // Asks for a job that must not come, so the wait has to end with the old count.
    EXPECT_EQ(cups_->waitForJobs(before + 1, 1500).size(), before);
}

TEST(RawPrintServerLost, ServerGoneMidJobIsAWriteFailure)
{
    // Uses a server of its own because it is stopped halfway, which would break the tests sharing
    // the suite's server.
    tov::test::PrivateCups cups({"KAYBOLAN"});
    if (!cups.ok())
        GTEST_SKIP() << cups.why().toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath("buyuk.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 8 MiB, so that plenty is left to send when the server stops after the first read.
    f.write(QByteArray(8 * 1024 * 1024, 'x'));
    f.close();
    TTranPrn job;
    job.FileName = path;
    job.PrinterName = QStringLiteral("KAYBOLAN");
    job.DefaultMessage = false;
    bool stopped = false;
    job.OnAfterReadByte = [&](TTranPrn &) {
        if (!stopped) {
            stopped = true;
            cups.stopServer();
        }
    };
    int writeErrors = 0;
    job.OnWritePrinterError = [&](TTranPrn &) { ++writeErrors; };
    EXPECT_FALSE(job.Print()); // never reported as printed
    // Either text is right: the loss may be noticed while writing or not until the job is closed.
    // Both cases must raise the write error event once.
    EXPECT_TRUE(job.lastError() == u"Error:WritePrinter!" || job.lastError() == u"Error:EndDocPrinter!")
        << job.lastError().toStdString();
    EXPECT_EQ(writeErrors, 1);
}
