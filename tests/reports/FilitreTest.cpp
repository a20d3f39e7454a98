// The query dialog driven as a user drives it, on each engine: a report file read into the
// criteria rows, runs to the text template, the banded preview, Excel and the chart, the value
// stepping, grouping, the branch row, per-row reports, the editor page and the buttons, and the
// refusals of bad files and bad values with nothing run. Pictures of the dialog and the chart
// go to build/screenshots.
#include "TextReportsFixture.h"
#include "core/SDM.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "reports/Export.h"
#include "reports/FastReportHost.h"
#include "reports/FastReportRuns.h"
#include "reports/Filitre.h"
#include "reports/Grafik.h"
#include "StdForms/StdFormsFixture.h"
#include "StdForms/YetkiTDev.h"
#include "core/Params.h"
#include "core/Rights.h"

#include "platform/ui/Guard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace tov::test {
namespace {

using namespace tov::reports;
using tov::ui::Answer;

// A report file holds the SQL on its first line, the number of the output type on the second and
// the text template after that. The "^" in a field marks the grouping, here on TARIH; the grouping
// test moves it to another field.
const QByteArray kCariReport = "SELECT KODU, ADI, TARIH, TUTAR FROM RQ_CARI WHERE TUTAR >= 0 ORDER BY KODU\r\n"
                               "0\r\n"
                               "      CARİ LİSTESİ\r\n"
                               "{[KODU ] [^TARIH:D  ] [ADI        ] [>TUTAR:N  ]}\r\n";

// A test writes a report file, opens the dialog on it, fills the rows and calls the handlers. What
// comes out is caught in one of three places: outputs_ after record(), previews for the banded
// preview, and opened for files that would be handed to another program. script_ supplies the
// answers to messages and keeps their texts.
class QueryDialogTest : public TextReportTest {
protected:
    void SetUp() override
    {
        TextReportTest::SetUp();
        // A failed ASSERT in the base SetUp also returns only from that function, so both cases
        // are tested before the tables are made.
        if (IsSkipped() || HasFatalFailure())
            return;
        using namespace tov::core;
        RprFolder = QStringLiteral("RPR");
        Fr3Folder = QStringLiteral("FR3");
        // A low level to start with; the button test raises it to 6 to see the design button.
        UserLevel = 1;
        auto &db = sdm().DB;
        db.execNative(QStringLiteral("CREATE TABLE RQ_CARI (KODU varchar(10), ADI varchar(40), TARIH date, TUTAR float, SUBEID int)"));
        // The rows sort differently by each column: by code A1, B2, C3, D4; by amount A1, D4, B2,
        // C3; by date A1, B2, D4, C3. Branch 2 holds B2 and C3. Many expectations below depend on
        // these values, so a change here reaches most tests.
        db.execNative(QStringLiteral("INSERT INTO RQ_CARI VALUES ('A1', 'Ahmet', '2024-03-01', 10, 1), ('B2', 'Ayşe', '2024-03-05', 25.5, 2),"
                                     " ('C3', 'Cem', '2024-03-09', 40, 2), ('D4', 'Deniz', '2024-03-07', 15, 1)"));
        resetReportHostActions();
        // The callback captures the fixture, so TearDown has to reset it before the fixture is
        // gone. Each preview adds one list of its texts.
        reportHostActions().showPreview = [this](tov::report::ReportPreviewDialog &d) { previews << d.preview()->report().texts(); };
        // The replaced opener notes the path, so no test starts an outside program. The previous
        // one is kept for TearDown.
        previousOpener_ = SetFileOpener([this](const QString &f) { opened << f; });
        previousHosts_ = queryDialogHosts();
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the hosts, the session and the folders it may use
        // are still in place.
        dialog_.reset();
        SetFileOpener(previousOpener_);
        resetReportHostActions();
        queryDialogHosts() = previousHosts_;
        TextReportTest::TearDown();
    }
    void writeReport(const QString &name, const QByteArray &text) { writeFile(path(QStringLiteral("RPR/") + name), text); }
    // Opening another report destroys the dialog before it, so a reference returned earlier must
    // not be used after the next call.
    TFFilitre &open(const QString &name)
    {
        dialog_.reset(tov::stdforms::TFormML::Create<TFFilitre>());
        // The name has to be set before show(), because showing the dialog is what reads the
        // report file.
        dialog_->RaporAdi = name;
        dialog_->show();
        QApplication::processEvents();
        return *dialog_;
    }
    // findText looks for the exact text and gives -1 when it is absent, which leaves the box
    // without a choice. An empty text therefore picks a blank entry if there is one and otherwise
    // clears the box.
    static void set(QComboBox *c, const QString &text) { c->setCurrentIndex(c->findText(text)); }
    // sendEvent delivers the key at once and without the box having focus. The event carries no
    // text, so a letter key reaches the handlers but types nothing.
    static void key(QLineEdit *e, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(e, &press);
    }
    QString lastMessage() const { return script_.log().isEmpty() ? QString() : script_.log().back().text; }
    // A count of four after a run shows that no statement removed or added rows.
    int rowCount() { return sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM RQ_CARI")).toInt(); }
    // The texts of the sheets of an .xlsx workbook.
    QString workbookText(const QString &file)
    {
        return QString::fromUtf8(python(QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                                       "print(''.join(z.read(n).decode('utf-8') for n in z.namelist() if n.startswith('xl/')))"),
                                        {file}));
    }

    std::unique_ptr<TFFilitre> dialog_;
    QList<QStringList> previews;
    QStringList opened;
    FileOpener previousOpener_;
    QueryDialogHosts previousHosts_;
};

TEST_P(QueryDialogTest, ACriteriaSetRunsToTextToTheBandedPreviewAndToExcel)
{
    writeReport(QStringLiteral("CARI.RPR"), kCariReport);
    TFFilitre &f = open(QStringLiteral("CARI.RPR"));
    EXPECT_EQ(f.Panel1->text(), QStringLiteral("CARİ LİSTESİ"));
    // The four fields of the report and one entry more.
    EXPECT_EQ(f.TableCB[0]->count(), 5);
    EXPECT_EQ(f.RGCiktiTuru->checkedId(), 0);
    EXPECT_TRUE(f.Raporla->isEnabled());
    // The engine's working copy has neither the SQL nor the type line; the run copy is kept.
    const QStringList working = readTemplateFile(templatePath(QStringLiteral("CARI.RPR")));
    EXPECT_EQ(working.value(0).trimmed(), QStringLiteral("CARİ LİSTESİ"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Rprs/CARI.RPR"))));

    // A date range, a lowest amount, an extra condition in the report files' quotes, sorted by amount.
    set(f.TableCB[0], QStringLiteral("TARIH"));
    // Both ends of the range count: 2 to 9 March keeps B2, D4 and C3, which falls on the last day,
    // and drops A1 of 1 March.
    f.EDeger[0]->setText(QStringLiteral("02.03.2024"));
    f.EDegerS[0]->setText(QStringLiteral("09.03.2024"));
    set(f.TableCB[1], QStringLiteral("TUTAR"));
    // With the second box empty this is a lower bound only, and it includes the value itself: D4
    // has exactly 15 and stays.
    f.EDeger[1]->setText(QStringLiteral("15"));
    // This takes out C3, the last row to go, so D4 and B2 remain. The double quotes have to be
    // turned into SQL text quotes for the comparison to work on both engines.
    f.EkWhere->setText(QStringLiteral("AND ADI <> \"Cem\""));
    set(f.OrderByEdit, QStringLiteral("TUTAR"));
    f.resize(980, 640);
    QApplication::processEvents();
    saveScreenshot(&f, QStringLiteral("sorgu"));

    // From here the template engine's output is collected in outputs_, until
    // setTemplateOutputs(nullptr) below brings the real outputs back.
    record();
    f.RaporlaClick();
    ASSERT_EQ(outputs_.calls, QStringList{QStringLiteral("screen")}) << script_.problems().join(u'\n').toStdString();
    const QString text = outputs_.lines.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("D4")) && text.contains(QStringLiteral("B2"))) << text.toStdString();
    // The file itself sorts by KODU, which would put B2 first. D4 in front shows that the chosen
    // order replaced the file's own.
    EXPECT_LT(text.indexOf(QStringLiteral("D4")), text.indexOf(QStringLiteral("B2"))) << "sorted by amount";
    for (const char *absent : {"A1", "C3"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
    EXPECT_TRUE(f.RunSql().endsWith(QStringLiteral("ORDER BY TUTAR"))) << f.RunSql().toStdString();
    EXPECT_TRUE(f.EkSQL.contains(QStringLiteral("TARIH"))) << f.EkSQL.toStdString();
    EXPECT_FALSE(sdm().q.isActive()) << "the shared query is closed after the run";

    // The same criteria to the banded preview (screen II) and to Excel, through the real outputs.
    setTemplateOutputs(nullptr);
    RegisterBandedReportHosts();
    // click() is used and not setChecked(), so handlers tied to the click run as well.
    f.RGCiktiTuru->button(1)->click();
    f.RaporlaClick();
    // An ASSERT, because front() on an empty list would be undefined.
    ASSERT_EQ(previews.size(), 1);
    const QString page = previews.front().join(u'|');
    EXPECT_TRUE(page.contains(QStringLiteral("Deniz")) && page.contains(QStringLiteral("Ayşe"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Ahmet"))) << page.toStdString();

    f.RGCiktiTuru->button(2)->click();
    f.RaporlaClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().endsWith(QStringLiteral(".xlsx"))) << opened.front().toStdString();
    QString sheet = workbookText(opened.front());
    EXPECT_TRUE(sheet.contains(QStringLiteral("Deniz")) && !sheet.contains(QStringLiteral("Ahmet"))) << sheet.left(400).toStdString();

    // Saved first, then shown: the grid's export into the user's folder.
    tov::core::SetComputerParam(QStringLiteral("Excel"), QStringLiteral("Excel Ciktisini Once Kaydedip Sonra Goster"), QStringLiteral("1"));
    f.RaporlaClick();
    // opened still holds the path of the first export, so the second run brings the count to two.
    ASSERT_EQ(opened.size(), 2);
    // The file takes the report's base name. UserFolder is joined without a separator, so it must
    // already end in one.
    EXPECT_EQ(opened.back(), tov::core::UserFolder + QStringLiteral("CARI.xlsx"));
    sheet = workbookText(opened.back());
    EXPECT_TRUE(sheet.contains(QStringLiteral("Ayşe")) && !sheet.contains(QStringLiteral("Cem"))) << sheet.left(400).toStdString();
    EXPECT_EQ(rowCount(), 4);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

// A query report of the hotel kind in T-SQL, to a text file: day-first dates, amounts of a money
// column with the decimals the template asks for, shares of the total (and their total), a date
// range on the stay.
TEST_P(QueryDialogTest, AHotelQueryInTSqlWritesItsAmountsAndDatesToAFile)
{
    tov::db::TableSpec t;
    t.name = QStringLiteral("RQ_GELIR");
    tov::db::ColumnInfo money{QStringLiteral("TUTAR"), tov::db::FieldType::Decimal, 0, 19, 4};
    // The flag is set before the column is copied into t.columns on the next line; set later, it
    // would not reach the table.
    money.money = true;
    t.columns = {{QStringLiteral("ODANO"), tov::db::FieldType::Text, 10}, {QStringLiteral("GIRIS"), tov::db::FieldType::DateTime}, money};
    // The table is made through the dialect, so each engine picks its own types for the money and
    // date columns.
    sdm().DB.dialect().createTable(t);
    // The amounts add up to 4000, which fixes the shares: 1000.50 gives 25.0125, printed as 25,01,
    // and 999.50 gives 24.9875, printed as 24,99.
    for (const char *row : {"('101', '2024-03-05 14:30', 1000.50)", "('102', '2024-03-06 00:00', 999.50)", "('103', '2024-03-09 09:00', 2000)"})
        sdm().DB.exec(QStringLiteral("INSERT INTO RQ_GELIR VALUES ") + QString::fromLatin1(row));
    writeReport(QStringLiteral("GELIR.RPR"),
                "SELECT ODANO, CONVERT(varchar, GIRIS, 104) AS GUN, GIRIS, TUTAR, TUTAR * 100.0 / (SELECT SUM(TUTAR) FROM RQ_GELIR) AS PAY "
                "FROM RQ_GELIR WHERE TUTAR > 0 ORDER BY ODANO\r\n"
                "3\r\n"
                "      GELİR LİSTESİ\r\n"
                "{[ODANO] [GUN       ] [GIRIS:D   ] [>TUTAR:N  ] [~2PAY:N ]}\r\n");
    TFFilitre &f = open(QStringLiteral("GELIR.RPR"));
    EXPECT_EQ(f.RGCiktiTuru->checkedId(), 3);
    set(f.TableCB[0], QStringLiteral("GIRIS"));
    // The range keeps rooms 101 and 102 and drops 103 of 9 March. The sum inside the SQL still
    // covers all three rooms; if the range reached it too, the two shares would come out near 50.
    f.EDeger[0]->setText(QStringLiteral("05.03.2024"));
    f.EDegerS[0]->setText(QStringLiteral("07.03.2024"));
    record();
    f.RaporlaClick();
    ASSERT_EQ(outputs_.calls, QStringList{QStringLiteral("file")}) << script_.problems().join(u'\n').toStdString();
    const QString text = outputs_.lines.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("05.03.2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1.000,50")) && text.contains(QStringLiteral("999,50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("25,01")) && text.contains(QStringLiteral("24,99"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("103"))) << "outside the range";
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

// The template designer's trial of its memo: the SQL line, then the template at once (the
// skeleton starts with an empty line). The dialog offers the template's fields and keeps the
// output type chosen before.
TEST_P(QueryDialogTest, TheDesignersTrialFileOffersItsFieldsAndKeepsTheOutputType)
{
    // The second line is empty where other reports have the number of the output type. It must be
    // read as the start of the template, not as a type.
    writeReport(QStringLiteral("S"), "SELECT KODU, ADI FROM RQ_CARI\r\n\r\nTovarin\r\n      CARİ LİSTESİ\r\n"
                                     " Kodu    Adı\r\n -------- ----------\r\n{[KODU  ] [ADI     ]}\r\n");
    record();
    // Set before the dialog opens, since with no type in the file the dialog starts from this
    // value.
    tov::core::ListOutputType = 2;
    TFFilitre &f = open(QStringLiteral("S"));
    EXPECT_TRUE(script_.log().isEmpty()) << lastMessage().toStdString();
    EXPECT_EQ(f.TableCB[0]->count(), 3);
    // findText gives -1 for a missing entry, so zero or more means the field is offered.
    EXPECT_GE(f.TableCB[0]->findText(QStringLiteral("ADI")), 0);
    EXPECT_GE(f.OrderByEdit->findText(QStringLiteral("KODU")), 0);
    EXPECT_EQ(f.RGCiktiTuru->checkedId(), 2);
    EXPECT_EQ(f.Panel1->text(), QStringLiteral("CARİ LİSTESİ"));
    EXPECT_TRUE(f.Raporla->isEnabled());
    // The empty line stays part of the template.
    const QStringList working = readTemplateFile(templatePath(QStringLiteral("S")));
    EXPECT_EQ(working.value(0), QString());
    // value() also gives an empty text beyond the end of the list. This second line proves that
    // the empty first one is really there.
    EXPECT_EQ(working.value(1), QStringLiteral("Tovarin"));
}

TEST_P(QueryDialogTest, BadFilesAndBadValuesAreToldAndNothingRuns)
{
    writeReport(QStringLiteral("CARI.RPR"), kCariReport);
    writeReport(QStringLiteral("IKI.RPR"), "SELECT KODU FROM RQ_CARI; DELETE FROM RQ_CARI\r\n0\r\n{[KODU ]}\r\n");
    writeReport(QStringLiteral("ADLAR.RPR"), "SELECT KODU, ADI FROM RQ_CARI\r\n4\r\n{[KODU ] [ADI     ]}\r\n");
    // An empty fill means that the file is refused on opening, except for ADLAR.RPR, which opens
    // well and is refused only when the chart is run. An empty message stands for a text that
    // contains the full path and can be built only once the dialog exists.
    struct Case {
        const char *what, *report;
        std::function<void(TFFilitre &)> fill;
        QString message;
    };
    const Case cases[] = {
        {"a second statement after the query", "IKI.RPR", {}, QStringLiteral("Bu rapor bir sorgu değil")},
        {"no report name at all", "", {}, QStringLiteral(" Rapor Dosyasi Bulunamadi")},
        {"a report that is not there", "YOK.RPR", {}, QString()},
        {"a date that is not a date", "CARI.RPR",
         [](TFFilitre &f) {
             set(f.TableCB[0], QStringLiteral("TARIH"));
             f.EDeger[0]->setText(QStringLiteral("32.13.2024"));
         },
         QStringLiteral("TARIH için geçersiz tarih: 32.13.2024")},
        {"a date with words after it", "CARI.RPR",
         [](TFFilitre &f) {
             set(f.TableCB[2], QStringLiteral("TARIH"));
             // The third row and its second box, so the check is seen to cover the end of a range
             // and not just the first value of the first row.
             f.EDegerS[2]->setText(QStringLiteral("01.03.2024' OR '1'='1"));
         },
         QStringLiteral("TARIH için geçersiz tarih: 01.03.2024' OR '1'='1")},
        {"a number that is not a number", "CARI.RPR",
         [](TFFilitre &f) {
             set(f.TableCB[1], QStringLiteral("TUTAR"));
             f.EDeger[1]->setText(QStringLiteral("on beş"));
         },
         QStringLiteral("TUTAR için geçersiz sayı: on beş")},
        {"a second statement in the extra condition", "CARI.RPR",
         [](TFFilitre &f) { f.EkWhere->setText(QStringLiteral("AND 1=1; DELETE FROM RQ_CARI")); },
         QStringLiteral("Ek koşul tek bir ifade olmalı")},
        {"lines per page that are not a number", "CARI.RPR", [](TFFilitre &f) { f.ESS->setText(QStringLiteral("çok")); },
         QStringLiteral("Sayfadaki Satır Sayısı bir sayı olmalı")},
        {"a chart over a query without a number", "ADLAR.RPR", {},
         QStringLiteral("Raporda grafiğe konabilecek sayısal bir alan yok")},
    };
    record();
    for (const Case &c : cases) {
        // IKI.RPR, YOK.RPR and the empty name come out true; ADLAR.RPR and the cases with a fill
        // go on to the run.
        const bool refusedAtRead = !c.fill && QLatin1String(c.report) != QLatin1String("ADLAR.RPR");
        // The answer is queued before open(), because the refusal is shown while the dialog is
        // being opened.
        if (refusedAtRead)
            script_.answer(Answer::Ok);
        TFFilitre &f = open(QString::fromLatin1(c.report));
        if (refusedAtRead) {
            EXPECT_EQ(lastMessage(), c.message.isEmpty() ? f.FullPath() + QStringLiteral(" Rapor Dosyasi Bulunamadi") : c.message)
                << c.what;
            EXPECT_FALSE(f.Raporla->isEnabled()) << c.what;
            // A file that is there can be mended on the editor page.
            f.PC->setCurrentIndex(1);
            // On the editor page the same button saves, so it is enabled again for IKI.RPR, which
            // exists, and stays off for YOK.RPR, which has no file to edit.
            EXPECT_EQ(f.Raporla->isEnabled(), QFile::exists(f.FullPath())) << c.what;
            EXPECT_EQ(f.MMTasarim->toPlainText().isEmpty(), !QFile::exists(f.FullPath())) << c.what;
            continue;
        }
        if (c.fill)
            c.fill(f);
        bool chartOpened = false;
        // If a chart opened after all, it would hold RaporlaClick in its own event loop. The timer
        // fires inside that loop, notes the chart and closes it, so the case fails instead of
        // hanging.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *g = qobject_cast<TFGrafik *>(w); g && g->isVisible()) {
                    chartOpened = true;
                    g->done(0);
                }
        });
        script_.answer(Answer::Ok);
        tov::ui::runGuarded([&] { f.RaporlaClick(); });
        // Without a chart the timer may still be waiting. It has to fire here, before the variable
        // it captures by reference goes out of scope.
        QApplication::processEvents();
        EXPECT_EQ(lastMessage(), c.message) << c.what;
        EXPECT_FALSE(chartOpened) << c.what;
        // The list is not cleared between cases, so it must stay empty through the whole loop.
        EXPECT_TRUE(outputs_.calls.isEmpty()) << c.what;
        EXPECT_FALSE(sdm().q.isActive()) << c.what;
    }
    // Two cases carry a DELETE after a semicolon, one in the file and one in the extra condition.
    // All four rows being there shows that neither ran.
    EXPECT_EQ(rowCount(), 4);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

TEST_P(QueryDialogTest, AReportPastItsTimeoutIsStoppedAndTheNextRuns)
{
    // Fourteen copies of four rows: far more combinations than a second allows.
    QStringList copies;
    // The copies are joined without a condition, so the count has to go through 4 to the power of
    // 14, about 268 million combinations.
    for (int i = 0; i < 14; ++i)
        copies << QStringLiteral("RQ_CARI T%1").arg(i);
    writeReport(QStringLiteral("AGIR.RPR"), (QStringLiteral("SELECT COUNT(*) AS ADET FROM ") + copies.join(u',') +
                                             QStringLiteral("\r\n0\r\n{[ADET ]}\r\n")).toUtf8());
    writeReport(QStringLiteral("CARI.RPR"), kCariReport);
    // The limit is one second. It stays in force for the second report, which has only four rows
    // to read.
    setParam(QStringLiteral("Raporlar"), QStringLiteral("Zaman Asimi Suresi"), QStringLiteral("1"));
    record();
    TFFilitre &f = open(QStringLiteral("AGIR.RPR"));
    QElapsedTimer timer;
    // Started after the dialog is open, so only the run is measured.
    timer.start();
    script_.answer(Answer::Ok);
    tov::ui::runGuarded([&] { f.RaporlaClick(); });
    // The bound is far above the one second allowed, which leaves a slow machine time to cancel
    // the statement and still tells a stopped query from one that ran on.
    EXPECT_LT(timer.elapsed(), 10000);
    // Only the start is compared, because the engine's own error text follows it and differs
    // between engines.
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Query Calismadi : "))) << lastMessage().toStdString();
    EXPECT_TRUE(outputs_.calls.isEmpty());
    EXPECT_FALSE(sdm().q.isActive());
    TFFilitre &g = open(QStringLiteral("CARI.RPR"));
    g.RaporlaClick();
    EXPECT_EQ(outputs_.calls, QStringList{QStringLiteral("screen")});
    sdm().DB.exec(QStringLiteral("INSERT INTO RQ_CARI (KODU) VALUES ('E5')")); // the session writes again
    EXPECT_EQ(rowCount(), 5);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

TEST_P(QueryDialogTest, TheChartOpensOverTheRowsAsBarsAndAsAPie)
{
    writeReport(QStringLiteral("SATIS.RPR"), "SELECT TARIH, ADI, TUTAR FROM RQ_CARI ORDER BY TUTAR DESC\r\n4\r\n"
                                             "   SATIŞ RAPORU\r\n{[TARIH:D  ] [ADI      ] [>TUTAR:N ]}\r\n");
    TFFilitre &f = open(QStringLiteral("SATIS.RPR"));
    EXPECT_EQ(f.RGCiktiTuru->checkedId(), 4);
    set(f.TableCB[0], QStringLiteral("TUTAR"));
    // The lower bound drops A1 with 10 and leaves three rows: 15, 25.5 and 40.
    f.EDeger[0]->setText(QStringLiteral("12"));
    QStringList seen;
    // RaporlaClick does not return while the chart is open, so the work on the chart is queued
    // beforehand and runs inside the chart's event loop. If no chart appears, seen stays empty and
    // the comparison at the end fails.
    QTimer::singleShot(0, [&] {
        TFGrafik *g = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<TFGrafik *>(w); c && c->isVisible())
                g = c;
        if (!g)
            return;
        // A maximized window would not take the fixed size that the pictures need.
        g->showNormal();
        g->resize(1000, 640);
        QApplication::processEvents();
        // Each entry is the chart kind and the number of points, such as the bar kind followed by
        // ":3".
        seen << QString::number(int(g->GChart->kind())) + u':' + QString::number(g->GChart->points().size());
        saveScreenshot(g, QStringLiteral("sorgu-grafik-bar"));
        // Putting a text field on the axis in place of the date is what turns the bars into a pie.
        g->cbXFields->setCurrentIndex(g->cbXFields->findText(QStringLiteral("ADI")));
        QApplication::processEvents();
        seen << QString::number(int(g->GChart->kind())) + u':' + QString::number(g->GChart->points().size());
        saveScreenshot(g, QStringLiteral("sorgu-grafik-pie"));
        // Closing the chart lets RaporlaClick return to the test.
        g->done(0);
    });
    f.RaporlaClick();
    // Three rows above 12: bars over the dates, then a pie over the names.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("%1:3").arg(int(GrafikChart::Kind::Bar)),
                                 QStringLiteral("%1:3").arg(int(GrafikChart::Kind::Pie))}));
    EXPECT_FALSE(sdm().q.isActive());
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

TEST_P(QueryDialogTest, SteppingGroupingTheBranchRowAndPerRowReports)
{
    writeReport(QStringLiteral("CARI.RPR"), kCariReport);
    TFFilitre &f = open(QStringLiteral("CARI.RPR"));
    // Dates step from today by a day and name the day; another key clears the name.
    set(f.TableCB[0], QStringLiteral("TARIH"));
    // The box is empty, so stepping starts from the business date, 5 March 2024: Up goes one day
    // back to the 4th, and the two Downs after it lead to the 6th.
    key(f.EDeger[0], Qt::Key_Up);
    EXPECT_EQ(f.EDeger[0]->text(), QStringLiteral("04.03.2024"));
    EXPECT_EQ(f.EDegerAdi[0]->text(), QStringLiteral("04.03.2024 Pazartesi"));
    key(f.EDeger[0], Qt::Key_Down);
    key(f.EDeger[0], Qt::Key_Down);
    EXPECT_EQ(f.EDegerAdi[0]->text(), QStringLiteral("06.03.2024 Çarşamba"));
    key(f.EDeger[0], Qt::Key_A);
    EXPECT_TRUE(f.EDegerAdi[0]->text().isEmpty());
    // Other fields step through the report's own values, with the name beside them.
    struct Step {
        const char *from;
        int key;
        const char *to, *name;
    } steps[] = {{"B2", Qt::Key_Down, "C3", "Cem"}, {"B2", Qt::Key_Up, "A1", "Ahmet"}, {"A1", Qt::Key_Up, "A1", ""},
                 {"x' OR '1'='1", Qt::Key_Up, "D4", "Deniz"}}; // a quoted text, whatever it holds
    set(f.TableCB[2], QStringLiteral("KODU"));
    for (const Step &s : steps) {
        f.EDegerS[2]->setText(QString::fromUtf8(s.from));
        // The name is emptied first so that one left by the step before cannot satisfy the check.
        f.EDegerSAdi[2]->clear();
        key(f.EDegerS[2], s.key);
        EXPECT_EQ(f.EDegerS[2]->text(), QString::fromUtf8(s.to)) << s.from;
        EXPECT_EQ(f.EDegerSAdi[2]->text(), QString::fromUtf8(s.name)) << s.from;
    }
    f.EDeger[3]->setText(QStringLiteral("C3"));
    f.BtnCopy[3]->click();
    EXPECT_EQ(f.EDegerS[3]->text(), QStringLiteral("C3"));
    // Both boxes are emptied again so that the runs below carry no leftover values.
    f.EDeger[3]->clear();
    f.EDegerS[3]->clear();

    // Grouping on a name: the working copy's "^" moves to it and the rows come in its order.
    set(f.TableCB[0], {});
    set(f.TableCB[2], {});
    set(f.GruplaE, QStringLiteral("ADI"));
    set(f.OrderByEdit, QStringLiteral("TUTAR"));
    record();
    f.RaporlaClick();
    ASSERT_EQ(outputs_.calls.size(), 1);
    // The working copy is rewritten by the run, so it is read only afterwards. Its last line is
    // the one with the fields.
    const QString detail = readTemplateFile(templatePath(QStringLiteral("CARI.RPR"))).last();
    EXPECT_EQ(detail, QStringLiteral("{[KODU ] [TARIH:D  ] [^ADI        ] [>TUTAR:N  ]}"));
    // The grouping field comes before the chosen sorting; otherwise the rows of one group would
    // not stand together.
    EXPECT_TRUE(f.RunSql().endsWith(QStringLiteral("ORDER BY ADI,TUTAR"))) << f.RunSql().toStdString();
    EXPECT_TRUE(QString::fromUtf8(readFile(path(QStringLiteral("RPR/CARI.RPR")))).contains(QStringLiteral("[^TARIH")))
        << "the report file itself keeps its grouping";
    set(f.GruplaE, {});
    // The working copy still has the "^" on ADI from the run before, so this run must start again
    // from the report file.
    f.RaporlaClick();
    EXPECT_EQ(readTemplateFile(templatePath(QStringLiteral("CARI.RPR"))).last(), QStringLiteral("{[KODU ] [^TARIH:D  ] [ADI        ] [>TUTAR:N  ]}"))
        << "no grouping chosen: the report's own again";

    // A report over branches gets the desk's branch in a locked row.
    sdm().DB.eSUBEID = QStringLiteral("2");
    writeReport(QStringLiteral("SUBE.RPR"), "SELECT KODU, SUBEID FROM RQ_CARI ORDER BY KODU\r\n0\r\n{[KODU ] [SUBEID ]}\r\n");
    // From here on f refers to a destroyed dialog; each report below uses the reference it gets
    // from its own open().
    TFFilitre &s = open(QStringLiteral("SUBE.RPR"));
    EXPECT_EQ(s.TableCB[0]->currentText(), QStringLiteral("SUBEID"));
    EXPECT_FALSE(s.TableCB[0]->isEnabled());
    EXPECT_EQ(s.EDeger[0]->text(), QStringLiteral("2"));
    // Only the list of calls is cleared, so that the next check counts this run alone.
    outputs_.calls.clear();
    s.RaporlaClick();
    ASSERT_EQ(outputs_.calls.size(), 1);
    const QString branchRows = outputs_.lines.join(u'\n');
    EXPECT_TRUE(branchRows.contains(QStringLiteral("B2")) && branchRows.contains(QStringLiteral("C3")) &&
                !branchRows.contains(QStringLiteral("A1")) && !branchRows.contains(QStringLiteral("D4")))
        << branchRows.toStdString();
    // Back to no branch, so that the later reports are not limited to branch 2.
    sdm().DB.eSUBEID.clear();

    // BUGUN in the report's SQL and as a date value is the business date.
    writeReport(QStringLiteral("BUGUN.RPR"), "SELECT KODU, TARIH FROM RQ_CARI WHERE TARIH <= BUGUN ORDER BY KODU\r\n0\r\n{[KODU ] [TARIH:D   ]}\r\n");
    TFFilitre &b = open(QStringLiteral("BUGUN.RPR"));
    outputs_.calls.clear();
    b.RaporlaClick();
    // With 5 March as the business date, A1 and B2 lie on or before it and C3 on the 9th does not.
    EXPECT_TRUE(outputs_.lines.join(u'\n').contains(QStringLiteral("A1")) && outputs_.lines.join(u'\n').contains(QStringLiteral("B2")) &&
                !outputs_.lines.join(u'\n').contains(QStringLiteral("C3")))
        << outputs_.lines.join(u'\n').toStdString();
    set(b.TableCB[0], QStringLiteral("TARIH"));
    // Written in small letters on purpose, as the word is recognised in either case. Together with
    // the limit in the file's own SQL, only B2 of 5 March is left.
    b.EDeger[0]->setText(QStringLiteral("bugun"));
    b.RaporlaClick();
    const QString today = outputs_.lines.join(u'\n');
    EXPECT_TRUE(today.contains(QStringLiteral("B2")) && !today.contains(QStringLiteral("A1"))) << today.toStdString();
    EXPECT_FALSE(b.RunSql().contains(QStringLiteral("BUGUN"))) << b.RunSql().toStdString();

    // The engine's own SQL lines take the dialog's condition while the dialog is open.
    writeReport(QStringLiteral("ISIM.RPR"), "SELECT KODU FROM RQ_CARI\r\n0\r\n{[KODU ]}\r\n>>>>>>>>>>>>>>>\r\n"
                                            "SELECT ADI FROM RQ_CARI WHERE TUTAR > 0 ORDER BY ADI\r\n{[ADI       ]}\r\n");
    TFFilitre &m = open(QStringLiteral("ISIM.RPR"));
    set(m.TableCB[0], QStringLiteral("KODU"));
    // The range is on KODU, which the second SELECT in the file does not list. It must still be
    // added to that statement's WHERE, so that the names of C3 and D4 are printed and Ahmet is
    // not.
    m.EDeger[0]->setText(QStringLiteral("C3"));
    m.EDegerS[0]->setText(QStringLiteral("D4"));
    m.RaporlaClick();
    const QString names = outputs_.lines.join(u'\n');
    EXPECT_TRUE(names.contains(QStringLiteral("Cem")) && names.contains(QStringLiteral("Deniz")) && !names.contains(QStringLiteral("Ahmet")))
        << names.toStdString();

    // A stock-count report starts from the branch's last count.
    sdm().DB.execNative(QStringLiteral("CREATE TABLE SAYIM2 (TARIH date, SUBEID int)"));
    // No branch is set, so the counts of branch 0 apply and the later of them is 5 March. The
    // newer count of 9 March belongs to branch 3 and must not be picked.
    sdm().DB.execNative(QStringLiteral("INSERT INTO SAYIM2 VALUES ('2024-02-29', 0), ('2024-03-05', 0), ('2024-03-09', 3)"));
    writeReport(QStringLiteral("SAYIM.RPR"), "SELECT KODU, TARIH FROM RQ_CARI WHERE KODU <> 'QMUH_SAYIM2'\r\n0\r\n{[KODU ]}\r\n");
    TFFilitre &c = open(QStringLiteral("SAYIM.RPR"));
    // The date goes into the second row, with the same day at both ends, so the run below prints
    // B2 alone.
    EXPECT_EQ(c.TableCB[1]->currentText(), QStringLiteral("TARIH"));
    EXPECT_EQ(c.EDeger[1]->text(), QStringLiteral("05.03.2024"));
    EXPECT_EQ(c.EDegerS[1]->text(), QStringLiteral("05.03.2024"));
    c.RaporlaClick();
    const QString counted = outputs_.lines.join(u'\n');
    EXPECT_TRUE(counted.contains(QStringLiteral("B2")) && !counted.contains(QStringLiteral("A1")) && !counted.contains(QStringLiteral("C3")))
        << counted.toStdString();

    // A per-row report prints once for every row, and the run ends with the rows.
    writeReport(QStringLiteral("ETIKET.SBL"), "SELECT KODU, ADI FROM RQ_CARI ORDER BY KODU\r\n0\r\n[ADI       ]\r\n");
    TFFilitre &e = open(QStringLiteral("ETIKET.SBL"));
    outputs_.calls.clear();
    e.RaporlaClick();
    // One call for each of the four rows of the table.
    EXPECT_EQ(outputs_.calls.size(), 4);
    // The collected lines are those of the last call only, hence the single name from the final
    // row.
    EXPECT_EQ(outputs_.lines.join(u'\n').trimmed(), QStringLiteral("Deniz"));
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

TEST_P(QueryDialogTest, TheEditorPageAndTheButtons)
{
    writeReport(QStringLiteral("CARI.RPR"), kCariReport);
    TFFilitre &f = open(QStringLiteral("CARI.RPR"));
    // Behind the security code when the settings ask for it.
    setParam(QStringLiteral("Yetkilendirme"), QStringLiteral("Raporlama Sistemi Sifreli"), QStringLiteral("1"));
    // Two answers, because the refused change of page asks for the code first and then shows the
    // message.
    script_.answer(Answer::Ok).answer(Answer::Ok);
    // The page changes and is then set back by the dialog, which is why the index is checked
    // afterwards.
    f.PC->setCurrentIndex(1);
    EXPECT_EQ(f.PC->currentIndex(), 0);
    EXPECT_EQ(lastMessage(), QStringLiteral("Yetkili Değilsiniz. Bu Modulu Kullanamazsınız..."));
    setParam(QStringLiteral("Yetkilendirme"), QStringLiteral("Raporlama Sistemi Sifreli"), QStringLiteral("0"));
    f.PC->setCurrentIndex(1);
    // The run button becomes the save button on this page, so the RaporlaClick calls below save
    // the text until the dialog returns to the first page.
    EXPECT_EQ(f.Raporla->text(), QStringLiteral("Kayde&t"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("CARI.RPR"));
    EXPECT_TRUE(f.MMTasarim->toPlainText().startsWith(QStringLiteral("SELECT KODU")));

    // An edit the dialog could not read back is not saved; a sound one is, and is read again.
    const QByteArray before = readFile(path(QStringLiteral("RPR/CARI.RPR")));
    f.MMTasarim->setPlainText(QStringLiteral("DELETE FROM RQ_CARI\n0\n{[KODU ]}"));
    // Yes answers the question whether to save, and Ok closes the message that follows.
    script_.answer(Answer::Yes).answer(Answer::Ok);
    tov::ui::runGuarded([&] { f.RaporlaClick(); });
    EXPECT_EQ(lastMessage(), QStringLiteral("Bu rapor bir sorgu değil"));
    EXPECT_EQ(readFile(path(QStringLiteral("RPR/CARI.RPR"))), before);
    // Only the title differs from the first file, so the new text on Panel1 shows that the saved
    // file was read again.
    f.MMTasarim->setPlainText(QString::fromUtf8(kCariReport).replace(QStringLiteral("CARİ LİSTESİ"), QStringLiteral("CARİ RAPORU")));
    script_.answer(Answer::Yes).answer(Answer::Ok);
    f.RaporlaClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("Yaptığınız Değişiklikler Kaydedildi."));
    EXPECT_EQ(f.Panel1->text(), QStringLiteral("CARİ RAPORU"));
    EXPECT_EQ(f.PC->currentIndex(), 0);
    EXPECT_EQ(f.Raporla->text(), QStringLiteral("&Raporla"));

    // "Menüye Ekle" appends the report under its title.
    tov::core::UserMenuFile = path(QStringLiteral("MNU/resepsiyon.MNU"));
    // Run twice to show that the line is added to the end each time, even when the same entry is
    // already in the menu.
    for (int i = 0; i < 2; ++i) {
        script_.answer(Answer::Yes).answer(Answer::Ok);
        f.BitBtn1->click();
    }
    EXPECT_EQ(QString::fromUtf8(readFile(tov::core::UserMenuFile)), QStringLiteral("CARİ RAPORU=CARI.RPR\r\nCARİ RAPORU=CARI.RPR\r\n"));

    // The report tool and the template designer: said plainly while they are not there, opened
    // through their hosts when they are.
    queryDialogHosts() = {};
    script_.answer(Answer::Ok).answer(Answer::Ok);
    f.btnNewReportStyle->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("Rapor aracı bu programda henüz yok."));
    f.GroupBox7Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("Şablon tasarım ekranı bu programda yok."));
    QStringList hosted;
    // These callbacks refer to a local list, so they must not outlive the test; TearDown puts the
    // earlier hosts back.
    queryDialogHosts().reportTool = [&](const QString &name) { hosted << name; };
    queryDialogHosts().templateDesigner = [&](const QString &file) { hosted << file; };
    f.btnNewReportStyle->click();
    f.GroupBox7Click();
    // Both hosts are handed the full path of the report file, not its bare name.
    EXPECT_EQ(hosted, (QStringList{f.FullPath(), f.FullPath()}));

    // The design button shows for the layout output when the user may design.
    tov::core::UserLevel = 6;
    for (int item : {6, 7}) {
        f.RGCiktiTuru->button(item)->click();
        // isVisibleTo asks whether the button would show together with the dialog, so the result
        // does not depend on the window being on screen.
        EXPECT_EQ(f.BDizayn->isVisibleTo(&f), item == 7) << item;
    }
    // It designs the layout over the report's rows; a missing layout is made first.
    QStringList designed;
    int designFields = 0;
    reportHostActions().showDesigner = [&](tov::report::ReportDesigner &d) {
        designed << d.fileName();
        designFields = sdm().q.fieldCount();
    };
    script_.answer(Answer::Ok);
    // The loop above ended on output 7, the layout output, so the button is available here.
    f.BDizayn->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."));
    EXPECT_EQ(designed, QStringList{tov::core::Fr3Dir() + QStringLiteral("CARI.FR3")});
    EXPECT_TRUE(QFile::exists(tov::core::Fr3Dir() + QStringLiteral("CARI.FR3")));
    // The four fields of the report's SELECT: the designer works on the report's own rows.
    EXPECT_EQ(designFields, 4);
    EXPECT_FALSE(sdm().q.isActive());
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

TEST_P(QueryDialogTest, TheRightsButtonOpensTheRightsEditorOnTheReportAndForgetsTheCachedRights)
{
    using namespace tov::core;
    writeReport(QStringLiteral("CARI.RPR"), kCariReport);
    // The process keeps the rights it read; those of the run on the other engine are not these.
    ClearFormRightsCache();
    tov::stdforms::InstallRightsEditor();
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Sistem Şifresi"), QStringLiteral("1453"));
    // The row grants LISTE alone, so the user starts without the right to edit. The second row,
    // for another report, must not turn up in the editor.
    sdm().DB.exec(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE) VALUES ('RESEPSIYON','CARI.RPR',1)"));
    sdm().DB.exec(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE) VALUES ('RESEPSIYON','KASA.RPR',1)"));
    TFFilitre &f = open(QStringLiteral("CARI.RPR"));
    // This first question also puts the answer "no" into the cache. The last check can turn true
    // only if the button throws that cached answer away.
    EXPECT_FALSE(HasEditRight(QStringLiteral("RESEPSIYON"), QStringLiteral("CARI.RPR")));
    tov::test::ModalScript modal;
    QStringList shown;
    // The handler is registered before the click, because SpeedButton1Click does not return until
    // the editor is closed.
    modal.then([&](QWidget *w) {
        auto *editor = qobject_cast<tov::stdforms::TFYetkiTDev *>(w);
        ASSERT_NE(editor, nullptr) << w->metaObject()->className();
        for (editor->tDBG->first(); !editor->tDBG->eof(); editor->tDBG->next())
            shown << editor->tDBG->fieldByName(QStringLiteral("FORM")).asString();
        // The loop above ran the cursor past the last row, so it is moved back before the rights
        // are granted.
        editor->tDBG->first();
        editor->HepsiniVer1->trigger();
        // Closing the editor from inside the handler is what lets the click return.
        editor->KapatExecute();
    });
    // The code asked for before the editor opens, the same text that was stored in the parameter
    // above.
    script_.enter(QStringLiteral("1453"));
    f.SpeedButton1Click();
    EXPECT_EQ(modal.seen, QStringList{QStringLiteral("FYETKITDEV")});
    EXPECT_EQ(shown, QStringList{QStringLiteral("CARI.RPR")});
    EXPECT_EQ(RightsTargetForm, QStringLiteral("CARI.RPR"));
    EXPECT_TRUE(HasEditRight(QStringLiteral("RESEPSIYON"), QStringLiteral("CARI.RPR")));
}

TOV_ENGINE_TEST_SUITE(QueryDialogTest);

} // namespace
} // namespace tov::test
