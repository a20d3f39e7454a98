// The report window, the printer choice, the print settings and the replace-word prompt;
// pictures of the first two are saved into <build>/screenshots.
#include "TextReportsFixture.h"

#include "core/Params.h"
#include "reports/Cikti.h"
#include "platform/grid/GridView.h"
#include "reports/DefaultLayouts.h"
#include "reports/DosCikti.h"
#include "reports/PrnSetup.h"
#include "reports/ReplaceText.h"
#include "support/PrivateCups.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QAction>
#include <QFontDatabase>
#include <QUrlQuery>

using namespace tov::reports;
using namespace tov::test;

namespace {

// QDir::mkpath also succeeds when the folder is already there, so each picture can ask for the
// path without a check. The path hangs on the location of the test binary, which Qt knows only
// once the application object exists.
QString screenshotFolder()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
    QDir().mkpath(folder);
    return folder;
}

// The ASSERT checks return from this helper only. After a picture that could not be made the
// calling test is marked failed but still runs its remaining checks.
void saveShot(QWidget *w, const QString &name)
{
    w->show();
    // Runs the pending layout and paint events first, so that the grabbed picture shows the window
    // at its final size.
    QCoreApplication::processEvents();
    const QPixmap shot = w->grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(screenshotFolder() + u'/' + name, "PNG"));
}

// Sixteen lines whose text other tests build on: index 3 is blank and gets replaced by an overlong
// line, and the count 16 is expected in the window's status text. The balances add up to the
// printed total: 1.250,50 + 300,00 + 0,00 + 99,99 + 2.480,00 = 4.130,49. The letters outside ASCII
// make an encoding mistake visible.
QStringList turkishReport()
{
    return {"",
            "                        OTEL DENİZ - KONAKLAYAN MÜŞTERİ LİSTESİ",
            " Tarih : 27.12.2026                                        Sayfa : 1",
            "",
            " Oda   Adı Soyadı             Giriş       Çıkış       Bakiye",
            " ----- -------------------- ---------- ---------- ----------",
            " 101   Ayşe Yılmaz          20.12.2026 28.12.2026   1.250,50",
            " 102   Çağrı Öztürk         21.12.2026 27.12.2026     300,00",
            " 103   Şule İnce            22.12.2026 02.01.2027       0,00",
            " 104   Gül Ünal             23.12.2026 29.12.2026      99,99",
            " 105   İsmail Işık          24.12.2026 30.12.2026   2.480,00",
            " ============================================================",
            "                                                    4.130,49",
            " ",
            " _______________",
            " Listelenen    5"};
}

// Adds a single step to the text report fixture, the call to sdm() once the base set-up has
// succeeded.
class ReportWindows : public TextReportTest {
protected:
    void SetUp() override
    {
        TextReportTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only leaves that function, so it has to
        // be asked for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        sdm();
    }
};

} // namespace

// Shows a report in the window, then checks the text, the two default numbers, the toolbar
// captions in their order and the line and page count. The expected 0 pages come from whole-number
// division: 16 / 53 = 0.
TEST_P(ReportWindows, TextReportWindowShowsATurkishReport)
{
    auto *form = tov::stdforms::TFormML::Create<TFCikti>();
    form->setWindowTitle(QStringLiteral("KONUKLAR.RPR"));
    form->SetLines(turkishReport());
    form->resize(900, 420);
    saveShot(form, QStringLiteral("text-report-window.png"));
    EXPECT_EQ(form->Lines(), turkishReport());
    EXPECT_EQ(form->ESS->text(), QStringLiteral("75"));
    EXPECT_EQ(form->EFB->text(), QStringLiteral("9"));
    EXPECT_TRUE(form->M->font().fixedPitch());
    QStringList bar;
    for (QAction *a : form->ToolBar1->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{"F1 : Kaydet", "F2 : Büyüt", "F3 : Aç", "F4 : Grafik", "F5 : Text", "F7 EMail...",
                                "F8 : Ayarlar", "F9 : Kapat"}));
    // 16 lines, raw pages of 55 - 2.
    EXPECT_EQ(form->CountText(), QStringLiteral("Satir Sayisi:16  Yaklaşık Sayfa Sayısı:0"));
    // Two lines per page make the divisor 2 - 2 = 0. The cache is cleared afterwards, so that the
    // next count cannot work with the remembered value.
    tov::core::SetComputerParam("Printer", "DOS Çıktı Satır Sayısı", "2");
    tov::core::ClearParamCache();
    EXPECT_EQ(form->CountText(), QStringLiteral("Satir Sayisi:16  Yaklaşık Sayfa Sayısı:0")); // no division by zero
    form->release();
}

// Plays the save button three times: refused, confirmed and cancelled. Scripted replies are used
// up in the order they were queued, the file name first and then the answer to the question.
TEST_P(ReportWindows, SaveAsksBeforeWriting)
{
    auto *form = tov::stdforms::TFormML::Create<TFCikti>();
    form->SetLines({"Müşteri", "İki"});
    const QString path = home_.filePath("kayit.txt");
    script_.enter(path).answer(tov::ui::Answer::No);
    form->ToolButton6Click();
    EXPECT_FALSE(QFile::exists(path));
    // Entry 0 of the log is the save dialog, so the question with the path is entry 1.
    EXPECT_EQ(script_.log()[1].text, path + QStringLiteral(" Kaydedilsin mi ?"));
    script_.enter(path).answer(tov::ui::Answer::Yes);
    form->ToolButton6Click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is UTF-8, and a carriage return and line feed follow each line, the last one
    // included.
    EXPECT_EQ(file.readAll(), QStringLiteral("Müşteri\r\nİki\r\n").toUtf8());
    script_.cancel();
    form->ToolButton6Click(); // cancelled in the save dialog: no question, nothing written
    // Nothing left in the queue means that each run asked exactly as far as its script went.
    EXPECT_EQ(script_.pending(), 0);
    form->release();
}

// The body contains the characters that have a meaning of their own in a URL: &, ?, # and %.
// Decoding must give the same text back, with the line feed turned into a carriage return and line
// feed.
TEST_P(ReportWindows, MailBodyIsUrlEncoded)
{
    const QUrl url = MailtoWithBody(QStringLiteral("Oda 101 & 102?\nToplam #1: 50%"));
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    const QString encoded = url.toString(QUrl::FullyEncoded);
    // Fails as soon as the first and the last & differ, that is, when there are two or more. An &
    // from the text must therefore appear in its percent-encoded form.
    EXPECT_FALSE(encoded.contains(u'&') && encoded.indexOf(u'&') != encoded.lastIndexOf(u'&'));
    // Skips the 7 characters of "mailto:". A bare # after them would start the fragment and cut
    // the body short.
    EXPECT_FALSE(encoded.mid(7).contains(u'#'));
    EXPECT_EQ(QUrlQuery(url).queryItemValue("body", QUrl::FullyDecoded), QStringLiteral("Oda 101 & 102?\r\nToplam #1: 50%"));
}

// Only a report that is too wide may raise the landscape question, and the answer decides the
// orientation. A narrow report prints upright without asking.
TEST_P(ReportWindows, WindowsPrintingOffersLandscapeForWideReports)
{
    auto *form = tov::stdforms::TFormML::Create<TFCikti>();
    form->show();
    QStringList wide = turkishReport();
    // Replaces the blank fourth line by 130 characters, the number that the question repeats.
    wide[3] = QString(130, u'x');
    struct Case {
        QStringList lines;
        // No value means that no question is expected, so nothing is queued and the log must not
        // grow.
        std::optional<tov::ui::Answer> answer;
        QPageLayout::Orientation result;
    } cases[] = {
        {turkishReport(), std::nullopt, QPageLayout::Portrait},
        {wide, tov::ui::Answer::No, QPageLayout::Portrait},
        {wide, tov::ui::Answer::Yes, QPageLayout::Landscape},
    };
    for (const Case &c : cases) {
        form->SetLines(c.lines);
        if (c.answer)
            script_.answer(*c.answer);
        // The log keeps growing over the cases, so only the difference to this size tells what the
        // current print asked.
        const qsizetype asked = script_.log().size();
        // A new printer for each case starts in portrait again, so a landscape result cannot carry
        // over from an earlier case.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(home_.filePath("rapor.pdf"));
        form->PrintOnPrinter(printer);
        EXPECT_EQ(script_.log().size() - asked, c.answer ? 1 : 0);
        if (c.answer)
            EXPECT_EQ(script_.log().last().text, QStringLiteral("130 : Rapor genişliği çok fazla, yatay baskı yapılsın mı ?"));
        EXPECT_EQ(printer.pageLayout().orientation(), c.result);
        EXPECT_GT(QFileInfo(home_.filePath("rapor.pdf")).size(), 0);
    }
    form->release();
}

// A font name that is not installed must give the system's fixed-pitch family, since report
// columns line up only when all characters are equally wide. The requested size of 11 is kept.
TEST_P(ReportWindows, MissingCourierFallsBackToTheFixedPitchFont)
{
    const QFont font = TFCikti::FixedFont(QStringLiteral("Böyle Bir Font Yok"), 11);
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(font.pointSize(), 11);
}

TEST_P(ReportWindows, PrinterChoiceListsThePrintServersQueues)
{
    // Starts a print server of its own with two queues, so the result does not depend on the
    // printers of the machine. Where it cannot run, the test is skipped rather than failed.
    PrivateCups cups({"RESEPSIYON_LX300", "MUTFAK_TMU220"});
    if (!cups.ok())
        GTEST_SKIP() << cups.why().toStdString();
    auto *dialog = tov::stdforms::TFormML::Create<TFDosCikti>();
    saveShot(dialog, QStringLiteral("printer-choice.png"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Yazici Seçimi"));
    EXPECT_EQ(dialog->PCB->currentText(), QStringLiteral("RESEPSIYON_LX300")); // the default
    EXPECT_EQ(dialog->PCB->count(), 2);
    dialog->release();

    // The output finds a printer by part of its name without asking.
    record();
    TemplateOutputs real;
    // An unknown name shows the dialog; Vazgeç ends the output without printing.
    QTimer::singleShot(0, [] {
        // The timer has to be set before the print call, because that call blocks in the modal
        // dialog. The click then comes from the dialog's own event loop. When some other window is
        // active the cast gives null and nothing is clicked.
        if (auto *d = qobject_cast<TFDosCikti *>(QApplication::activeModalWidget()))
            d->BitBtn2->click();
    });
    const size_t before = cups.jobCount();
    real.printer({"x"}, "A.RPR", "YOK_BOYLE");
    // Waits for one job more than before and expects the wait to run out. Asking for the count at
    // once could miss a job that arrives late.
    EXPECT_EQ(cups.waitForJobs(before + 1, 1000).size(), before);
    // "tmu" is found inside MUTFAK_TMU220 although the case differs, so no dialog has to be
    // answered here.
    real.printer({"mutfak fişi"}, "A.RPR", "tmu");
    const auto jobs = cups.waitForJobs(before + 1);
    ASSERT_EQ(jobs.size(), before + 1);
    // The letter ş must reach the queue as the single byte 0x9F, not as its two UTF-8 bytes. The
    // escape ends there because the following i is not a hexadecimal digit.
    EXPECT_TRUE(jobs.back().startsWith("mutfak fi\x9fi"));
}

// Two emptied fields are treated differently on saving: the line count keeps its stored 60, while
// the bold command really becomes empty.
TEST_P(ReportWindows, PrintSettingsKeepWhatIsLeftEmpty)
{
    tov::core::SetComputerParam("Printer", "Windows Çıktısında Satır Sayısı", "60");
    tov::core::ClearParamCache();
    auto *form = tov::stdforms::TFormML::Create<TFPrnSetup>();
    form->show();
    EXPECT_EQ(form->WinSatS->currentText(), QStringLiteral("60"));
    EXPECT_EQ(form->WinFontSize->currentText(), QStringLiteral("8")); // this dialog's own default
    EXPECT_EQ(form->DosDar->text(), QStringLiteral("027015"));
    form->WinSatS->setCurrentText(QString());
    form->DosKoyu->setText(QString());
    form->RGCikti->button(3)->setChecked(true);
    form->BtnPostClick();
    // The default "x" differs from both expected values, so neither check can pass merely because
    // the default came back.
    EXPECT_EQ(tov::core::GetComputerParam("Printer", "Windows Çıktısında Satır Sayısı", "x"), QStringLiteral("60"));
    EXPECT_EQ(tov::core::GetComputerParam("Printer", "DOS Çıktı Koyu Yazı Komutu", "x"), QString());
    EXPECT_EQ(tov::core::ListOutputType, 3);
}

// Checks the dialog's measures first and then its three outcomes. Cancel leaves word and tick mark
// as they were, OK passes both on, and OK with an empty field is a valid answer that differs from
// Cancel.
TEST_P(ReportWindows, ReplaceWordPrompt)
{
    const QSize unit = AverageCharSize(QApplication::font());
    EXPECT_GT(unit.width(), 0);
    EXPECT_EQ(unit.height(), QFontMetrics(QApplication::font()).height());
    QDialog *dialog = CreateReplaceTextDialog("Çeviri", "Yeni kelime:", "Konuk");
    auto *edit = dialog->findChild<QLineEdit *>("Edit");
    EXPECT_EQ(edit->maxLength(), 255);
    // The width is 180 units of a quarter of the average character width, with 2 added for
    // rounding. With characters 7 pixels wide this gives (180 * 7 + 2) / 4 = 315.
    EXPECT_EQ(dialog->width(), (180 * QSize(AverageCharSize(dialog->font())).width() + 2) / 4);
    delete dialog;

    struct Case {
        bool confirm;
        bool tick;
        const char *typed;
        bool result;
        const char *value;
        bool all;
    } cases[] = {
        {false, true, "Misafir", false, "Konuk", false}, // Cancel leaves the word
        {true, true, "Misafir", true, "Misafir", true},
        {true, false, "", true, "", false},
    };
    for (const Case &c : cases) {
        QString value = QStringLiteral("Konuk");
        bool all = false;
        // Runs inside the modal loop of AskReplaceText below, while the case it refers to is still
        // alive. It has to be queued before that call, which returns only when the dialog is
        // closed.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->findChild<QLineEdit *>("Edit")->setText(QString::fromUtf8(c.typed));
            d->findChild<QCheckBox *>("ReplaceAll")->setChecked(c.tick);
            d->findChild<QPushButton *>(c.confirm ? "Ok" : "Cancel")->click();
        });
        EXPECT_EQ(AskReplaceText("Çeviri", "Yeni kelime:", value, all), c.result);
        EXPECT_EQ(value, QString::fromUtf8(c.value));
        EXPECT_EQ(all, c.all);
    }
}

// GoogleTest applies this to the whole suite when the program starts, so the test defined after it
// runs as well.
INSTANTIATE_TEST_SUITE_P(SQLite, ReportWindows, ::testing::Values(tov::db::Engine::SQLite), engineParamName);

// Creates a record form and a list template from a query and a grid. A second call must leave a
// template alone that the user has changed.
TEST_P(ReportWindows, StartingTemplatesAreWrittenOnce)
{
    tov::db::DataSet &q = sdm().q2;
    q.setCommandText(QStringLiteral("SELECT 101 AS ODANO, 'Ayşe' AS ADI"));
    q.open();
    CreateDefaultRecordForm(q, QStringLiteral("FKonukKarti"));
    // The file name takes the first 8 characters of the form's name: FKonukKarti becomes FKonukKa.
    const QString form = templatePath(QStringLiteral("FKonukKa.Rpf"));
    EXPECT_EQ(readTemplateFile(form), (QStringList{"ODANO       :        [ODANO]", "ADI       :        [ADI]"}));
    // Stands for the user's own edit, which the second call below must not overwrite.
    writeTemplateFile(form, {"kendi"});
    CreateDefaultRecordForm(q, QStringLiteral("FKonukKarti"));
    EXPECT_EQ(readTemplateFile(form), QStringList{"kendi"});

    tov::grid::GridView grid;
    tov::grid::GridColumn room;
    room.fieldName = QStringLiteral("ODANO");
    room.caption = QStringLiteral("Oda");
    room.width = 48;
    room.type = tov::grid::ValueType::Integer;
    tov::grid::GridColumn name;
    name.fieldName = QStringLiteral("ADI");
    name.caption = QStringLiteral("Konuk Adı");
    name.width = 120;
    grid.addColumn(room);
    grid.addColumn(name);
    CreateDefaultListTemplate(grid, QStringLiteral("FKONUK.Lst"), QStringLiteral("Konuk Listesi"));
    const QStringList list = readTemplateFile(templatePath(QStringLiteral("FKONUK.Lst")));
    ASSERT_EQ(list.size(), 9);
    EXPECT_EQ(list[1].size(), 105);
    EXPECT_TRUE(list[1].startsWith(QStringLiteral(" [TOVARIN")));
    EXPECT_EQ(list[1].indexOf(u']'), 85); // the heading's placeholder closes in column 86
    EXPECT_TRUE(list[8].startsWith(QStringLiteral("{[>ODANO] [ADI "))) << list[8].toStdString(); // numbers right-aligned
    EXPECT_TRUE(list[8].endsWith(QStringLiteral(" ]}")));
    // The template runs: the heading macros fill it.
    record();
    // This is a global that saving the print settings also changes, so it is set here to keep the
    // run independent of the tests before it.
    tov::core::ListOutputType = 0;
    RunTextTemplate(QStringLiteral("FKONUK.Lst"), nullptr, &q);
    ASSERT_GE(outputs_.lines.size(), 9);
    EXPECT_TRUE(outputs_.lines[2].startsWith(QStringLiteral(" Otel Deniz")));
    // The room number fills 9 columns, as many as "{[>ODANO]" takes in the template: six spaces
    // and then 101. One space later the name begins at the left of its column.
    EXPECT_TRUE(outputs_.lines[8].startsWith(QStringLiteral("      101 Ayşe"))) << outputs_.lines[8].toStdString();
}
