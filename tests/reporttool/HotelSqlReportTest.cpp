// Reports of the report tool written as hotels write them, in T-SQL, run on each engine as a
// report designer and a clerk use them: scripts with variables and temporary tables, revenue
// shares over money columns, the usual date idioms and formatted amounts, through the filter,
// into the grid, the banded layout and the exports.
#include "ReportToolFixture.h"
#include "reporttool/DesignFrame.h"
#include "reporttool/FilterFrame.h"
#include "reporttool/SqlMemo.h"
#include <QAction>
#include <gmock/gmock.h>
#include "reporttool/Preview.h"
#include "reporttool/ReportGrid.h"
#include "reporttool/ToolHosts.h"
#include "platform/db/DataSet.h"
#include "platform/grid/GridLayout.h"
#include "platform/report/ReportPreview.h"
#include "reports/Export.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include "reporttool/FilterForm.h"
#include "StdForms/FrameworkPrompts.h"
#include <QPrinter>

using namespace tov::reporttool;

namespace {

class HotelSqlReportTest : public tov::test::PdfPreviewTest {
protected:
    void SetUp() override
    {
        PdfPreviewTest::SetUp();
        if (IsSkipped())
            return;
        auto &db = sdm().DB;
        tov::db::TableSpec t;
        t.name = QStringLiteral("HT_GELIR");
        using tov::db::FieldType;
        tov::db::ColumnInfo money{QStringLiteral("TUTAR"), FieldType::Decimal, 0, 19, 4};
        money.money = true;
        t.columns = {{QStringLiteral("ID"), FieldType::Integer}, {QStringLiteral("ODATIPI"), FieldType::Text, 10}, money,
                     {QStringLiteral("INDIRIM"), FieldType::Decimal, 0, 18, 2}, {QStringLiteral("GIRIS"), FieldType::DateTime},
                     {QStringLiteral("ACENTA"), FieldType::Text, 30}};
        db.dialect().createTable(t);
        db.exec(QStringLiteral("INSERT INTO HT_GELIR VALUES (1, 'STD', 1000.50, 10.25, '2024-03-05 14:30', 'Tatil Dünyası')"));
        db.exec(QStringLiteral("INSERT INTO HT_GELIR VALUES (2, 'STD', 999.50, 0, '2024-03-06 00:00', 'Direkt')"));
        db.exec(QStringLiteral("INSERT INTO HT_GELIR VALUES (3, 'DLX', 1500, 100.10, '2024-03-06 09:15', 'Tatil Dünyası')"));
        db.exec(QStringLiteral("INSERT INTO HT_GELIR VALUES (4, 'SUIT', 1234.567, NULL, '2024-03-07 22:00', 'Direkt')"));
    }
    std::unique_ptr<TTovReportDesigner> report(const QString &sql)
    {
        auto d = newReport(QStringLiteral("Gelir"));
        d->SetReportSql(sql);
        d->SaveReport();
        return d;
    }
    static QString dump(TFReportingToolPreview *w)
    {
        QStringList lines;
        for (int r = 0; r < w->QAdo->recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < w->cxGrid1->columns().size(); ++c)
                cells << w->cxGrid1->cellText(r, c);
            lines << cells.join(u'|');
        }
        return lines.join(u'\n');
    }
};

// A construct the translator cannot carry reaches the designer by its name, with the line and
// column of the SQL as the designer wrote it, wherever the tool runs that SQL; the design is
// still saved and the tool goes on working.
TEST_P(HotelSqlReportTest, ARefusalNamesTheDesignersLineAndTheToolGoesOn)
{
    const QString sql = QStringLiteral("DECLARE @i int\nSET @i = 0\n  SELECT @i AS SAYI WHERE OBJECT_ID('HT_GELIR') > 0");
    const std::string place = "OBJECT_ID() (satır 3, sütun 27:";
    auto d0 = report(QStringLiteral("SELECT ID, ODATIPI FROM HT_GELIR"));
    TfrmDesign frame;
    frame.resize(900, 600);
    frame.show();
    frame.Load(d0.get());
    frame.FMemo->editor()->setPlainText(sql);
    frame.ACalistir->trigger();
    ASSERT_EQ(script_.exceptions().size(), 1);
    EXPECT_THAT(script_.exceptions()[0].toStdString(), testing::HasSubstr(place));
    EXPECT_THAT(script_.exceptions()[0].toStdString(), testing::HasSubstr("çevrilemedi"));
    // The design is kept as written.
    ASSERT_TRUE(frame.AKaydet->isEnabled());
    frame.AKaydet->trigger();
    auto saved = newReport();
    saved->LoadReport(d0->ReportIdText(), false);
    EXPECT_EQ(saved->GetSql(), sql);

    // The filter's preparation says it in its message box, the preview in its error.
    script_.answer(tov::ui::Answer::Ok);
    TfrmFilter filter;
    filter.PrepareFilter(saved.get());
    EXPECT_THAT(script_.log().back().text.toStdString(), testing::HasSubstr(place));
    TTovReportDesigner *d = saved.get();
    script_.answer(tov::ui::Answer::Ok);
    try {
        TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_THAT(e.what(), testing::HasSubstr(place));
    }

    // A SQL the translator carries runs in the same frame again.
    frame.FMemo->editor()->setPlainText(QStringLiteral("SELECT ID, ODATIPI FROM HT_GELIR"));
    frame.ACalistir->trigger();
    EXPECT_EQ(script_.exceptions().size(), 1);
    EXPECT_EQ(frame.query()->recordCount(), 4);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

// A revenue script as hotels write it: variables, a temporary table made again on every run
// (the filter's preparation, the preview, each refresh), shares of the total by room type. The
// amounts keep money's decimals, the shares add up to a hundred, and the workbook and the PDF
// carry what the grid shows.
TEST_P(HotelSqlReportTest, ARevenueScriptRunsAgainAndAgainWithItsTotals)
{
    const QString sql = QStringLiteral(
        "IF OBJECT_ID('tempdb..#gelir') IS NOT NULL DROP TABLE #gelir\n"
        "DECLARE @bas datetime, @son datetime\n"
        "SET @bas = '20240305'\n"
        "SET @son = DATEADD(dd, 3, @bas)\n"
        "SELECT ODATIPI, SUM(TUTAR) AS TUTAR, COUNT(*) AS ADET INTO #gelir FROM HT_GELIR\n"
        "  WHERE GIRIS >= @bas AND GIRIS < @son GROUP BY ODATIPI\n"
        "SELECT ODATIPI, TUTAR, ADET, TUTAR * 100.0 / (SELECT SUM(TUTAR) FROM #gelir) AS YUZDE,\n"
        "  CAST(TUTAR * 100 / SUM(TUTAR) OVER () AS decimal(5,2)) AS PAY, TUTAR / ADET AS ORTALAMA,\n"
        "  FORMAT(TUTAR, 'N2', 'tr-TR') AS YAZIYLA\n"
        "FROM #gelir ORDER BY ODATIPI");
    auto report0 = report(sql);
    TfrmFilter filter;
    filter.PrepareFilter(report0.get());
    EXPECT_TRUE(script_.log().isEmpty()) << script_.log().value(0).text.toStdString();
    TTovReportDesigner *d = report0.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, &filter, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    tov::db::DataSet &q = *w->QAdo;
    ASSERT_EQ(q.recordCount(), 3);
    auto at = [&](int row, const char *field) { return q.valueAt(row, q.findField(QString::fromLatin1(field))->index()); };
    double shares = 0, pays = 0, total = 0;
    for (int r = 0; r < 3; ++r) {
        shares += at(r, "YUZDE").toDouble();
        pays += at(r, "PAY").toDouble();
        total += at(r, "TUTAR").toDouble();
    }
    EXPECT_NEAR(shares, 100.0, 1e-9);
    EXPECT_NEAR(pays, 100.0, 0.011);
    EXPECT_NEAR(total, 4734.567, 1e-9);
    // DLX 1500 of 4734.567; SUIT's 1234.567 keeps money's four decimals; STD two nights' 2000.
    EXPECT_EQ(at(0, "ODATIPI").toString(), QStringLiteral("DLX"));
    EXPECT_NEAR(at(0, "YUZDE").toDouble(), 31.6818835, 1e-7);
    EXPECT_NEAR(at(0, "PAY").toDouble(), 31.68, 1e-9);
    EXPECT_NEAR(at(1, "ORTALAMA").toDouble(), 1000.0, 1e-9);
    EXPECT_NEAR(at(2, "TUTAR").toDouble(), 1234.567, 1e-9);
    EXPECT_EQ(at(2, "YAZIYLA").toString(), QStringLiteral("1.234,57"));

    // A refresh runs the script again, which makes its temporary table again.
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TFReportingToolFilter *>(top))
                form->btnTamam->click();
    });
    w->AFiltrele->trigger();
    EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().value(0).toStdString();
    ASSERT_EQ(q.recordCount(), 3);

    // The workbook holds the amounts as numbers, the PDF the rows' texts.
    script_.enter(path("gelir.xls")).enter(path("gelir.pdf"));
    w->AExcel->trigger();
    w->APdf->trigger();
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys,json\nws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                   "print(json.dumps([[c.value for c in r] for r in ws.iter_rows()]))"),
              path("gelir.xlsx")});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 4) << py.readAllStandardError().toStdString();
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("DLX"));
    EXPECT_NEAR(rows[1].toArray()[1].toDouble(), 1500.0, 1e-9);
    EXPECT_NEAR(rows[3].toArray()[1].toDouble(), 1234.567, 1e-9);
    QProcess pdf;
    pdf.start(QStringLiteral("pdftotext"), {path("gelir.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdf.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdf.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("SUIT")) && text.contains(QStringLiteral("1.234,57"))) << text.toStdString();

    // The layout generated from the grid shows the same rows.
    w->ADinamikLazer->trigger();
    ASSERT_GE(w->frxPreview->pageCount(), 1);
    EXPECT_GE(w->frxPreview->report().find("SUIT", {-1, -1}).page, 0);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

// A script report filtered by the clerk and sorted as designed: the filter, the designed order
// and the grid's own filter wrap the query the script shows, while its variables and its
// temporary table stay in front of that query.
TEST_P(HotelSqlReportTest, AFilteredAndSortedScriptKeepsItsVariablesAndTemporaryTable)
{
    auto report0 = report(QStringLiteral(
        "IF OBJECT_ID('tempdb..#gelir') IS NOT NULL DROP TABLE #gelir\n"
        "DECLARE @bas datetime\n"
        "SET @bas = '20240305'\n"
        "SELECT ODATIPI, SUM(TUTAR) AS TUTAR INTO #gelir FROM HT_GELIR WHERE GIRIS >= @bas GROUP BY ODATIPI\n"
        "SELECT ODATIPI, TUTAR, CONVERT(varchar, @bas, 104) AS BAS FROM #gelir"));
    tov::grid::GridLayout layout;
    tov::grid::GridColumn tutar;
    tutar.fieldName = QStringLiteral("TUTAR");
    tutar.sortOrder = tov::grid::SortOrder::Descending;
    tutar.sortIndex = 0;
    layout.columns << tutar;
    report0->GridDesign() = tov::grid::layoutToText(layout).toUtf8();
    TfrmFilter filter;
    filter.PrepareFilter(report0.get());
    // Stepping through a field's values reads the script's result too.
    filter.setRowText(0, QStringLiteral("ODATIPI"));
    auto *step = qobject_cast<QLineEdit *>(filter.firstEditor(0));
    ASSERT_TRUE(step);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(step, &down);
    EXPECT_TRUE(QStringList({"DLX", "STD", "SUIT"}).contains(step->text())) << step->text().toStdString();
    step->clear();
    filter.txtEkKosul->setText(QStringLiteral("TUTAR BETWEEN 1000 AND 1600"));
    TTovReportDesigner *d = report0.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, &filter, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w) << script_.problems().join(u'\n').toStdString();
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
    tov::db::DataSet &q = *w->QAdo;
    auto rows = [&] {
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, 0).toString() + u' ' + QString::number(q.valueAt(r, 1).toDouble(), 'f', 3) + u' ' + q.valueAt(r, 2).toString();
        return out.join(u',').toStdString();
    };
    EXPECT_EQ(rows(), "DLX 1500.000 05.03.2024,SUIT 1234.567 05.03.2024");
    // The grid's filter row asks the database again, around the same query.
    w->cxGrid1->setFilterRowText(QStringLiteral("ODATIPI"), QStringLiteral("S"));
    EXPECT_FALSE(w->FGridFilter.isEmpty());
    EXPECT_EQ(rows(), "SUIT 1234.567 05.03.2024");
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

// The grid writes numbers in the session's language, as FORMAT does beside it, also on a
// computer whose own locale is C (the program sets its language at its start and at login).
TEST_P(HotelSqlReportTest, TheGridsNumbersReadAsTheSessionsLanguage)
{
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    tov::stdforms::InstallQtTranslations();
    auto report0 = report(QStringLiteral("SELECT ODATIPI, TUTAR, FORMAT(TUTAR, 'N2', 'tr-TR') AS YAZIYLA, INDIRIM FROM HT_GELIR WHERE ID = 3"));
    TTovReportDesigner *d = report0.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    QLocale::setDefault(before);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->cxGrid1->cellText(0, 1).toStdString(), "1.500,00");
    EXPECT_EQ(w->cxGrid1->cellText(0, 2).toStdString(), "1.500,00");
    EXPECT_EQ(w->cxGrid1->cellText(0, 3).toStdString(), "100,10");
}

// Date idioms of hotel reports: day-first texts, the day's midnight, times of day, Turkish day
// and month names, amounts with and without a discount.
TEST_P(HotelSqlReportTest, DateIdiomsAndFormattedAmountsReadAsAClerkReadsThem)
{
    auto report0 = report(QStringLiteral(
        "SELECT ID, CONVERT(varchar, GIRIS, 104) AS TARIH, CONVERT(varchar(5), GIRIS, 108) AS SAAT,\n"
        "  DATEADD(dd, DATEDIFF(dd, 0, GIRIS), 0) AS GUN, DATENAME(dw, GIRIS) AS GUNADI,\n"
        "  FORMAT(GIRIS, 'dd MMMM yyyy', 'tr-TR') AS UZUN, TUTAR - ISNULL(INDIRIM, 0) AS NET,\n"
        "  FORMAT(TUTAR - ISNULL(INDIRIM, 0), '#,##0.00', 'tr-TR') AS NETYAZI\n"
        "FROM HT_GELIR WHERE GIRIS >= DATEADD(dd, DATEDIFF(dd, 0, GETDATE()), -100000) ORDER BY ID"));
    TTovReportDesigner *d = report0.get();
    TFReportingToolPreview *w = TFReportingToolPreview::ShowReport(d, nullptr, TTovReportTypes::ttovRTGrid, true);
    ASSERT_TRUE(w);
    const QStringList expected = {
        "1|05.03.2024|14:30|05.03.2024|Salı|05 Mart 2024|990.25|990,25",
        "2|06.03.2024|00:00|06.03.2024|Çarşamba|06 Mart 2024|999.5|999,50",
        "3|06.03.2024|09:15|06.03.2024|Çarşamba|06 Mart 2024|1399.9|1.399,90",
        "4|07.03.2024|22:00|07.03.2024|Perşembe|07 Mart 2024|1234.567|1.234,57",
    };
    tov::db::DataSet &q = *w->QAdo;
    ASSERT_EQ(q.recordCount(), expected.size());
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c) {
            const QVariant v = q.valueAt(r, c);
            cells << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                      : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12) : v.toString());
        }
        EXPECT_EQ(cells.join(u'|'), expected[r]);
    }
    // The day's midnight is a date-time the grid shows as a date.
    EXPECT_EQ(w->cxGrid1->cellText(0, 3), QStringLiteral("05.03.2024"));
}

TOV_ENGINE_TEST_SUITE(HotelSqlReportTest);

} // namespace
