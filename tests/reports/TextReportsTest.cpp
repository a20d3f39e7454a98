// Running templates as the program does: entry rules, marker queries on the database, outputs.
#include "TextReportsFixture.h"

#include "core/Params.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"
#include "reports/FastReportHost.h"
#include "platform/text/ProgramFolder.h"

#include <QApplication>
#include <QXmlStreamReader>

using namespace tov::reports;
using namespace tov::test;
using tov::core::ListOutputType;

namespace {

class TextReports : public TextReportTest {
protected:
    void SetUp() override
    {
        TextReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sdm().DB.execNative(QStringLiteral("CREATE TABLE KONUK (ODANO VARCHAR(6), ADI VARCHAR(30), DURUM VARCHAR(1), "
                                           "BAKIYE FLOAT, GIRIS DATE)"));
        // All rows carry the program date, so a condition such as GIRIS=BUGUN finds all four.
        const QString d = tov::core::SqlDate(tov::core::ProgramDate());
        for (const char *row : {"'101', 'Ayşe Yılmaz', 'I', 1250.5", "'102', 'Çağrı Öztürk', 'R', 300",
                                "'103', 'Şule İnce', 'I', 0", "'104', 'Gül Ünal', 'R', 99.99"})
            sdm().DB.execNative(QStringLiteral("INSERT INTO KONUK VALUES (%1, %2)").arg(QString::fromUtf8(row), d));
    }
};

} // namespace

// Runs a template that brings its own query: the line of > signs marks the SELECT below it, and
// neither line is printed. The band in braces is repeated for each row of the result.
TEST_P(TextReports, MarkerQueryFillsTheBandFromTheDatabase)
{
    record();
    writeTemplate("KONUK.RPR", {"[:UNVAN1              ]", " Oda  Konuk          Bakiye", " ---- -------------- ---------",
                                "-- >>>>>>>>>>>>>>> --", "SELECT ODANO, ADI, BAKIYE FROM KONUK WHERE GIRIS=BUGUN ORDER BY ODANO",
                                "{[ODANO] [ADI          ] [$BAKIYE ]}"});
    ASSERT_TRUE(RunTextTemplate("KONUK.RPR", nullptr, nullptr));
    ASSERT_EQ(outputs_.calls, QStringList{"screen"});
    EXPECT_EQ(outputs_.fileName, QStringLiteral("KONUK.RPR"));
    // A field is as wide as its text with both brackets: [ODANO] takes 7 columns, [ADI          ]
    // 15 and [$BAKIYE ] 10. With two separators that makes 34, the length of the rule under the
    // rows, and each brace prints as one space. The $ field is summed: 1250.5 + 300 + 0 + 99.99 =
    // 1650.49.
    const QStringList expected = {
        "       Otel Deniz      ", " Oda  Konuk          Bakiye", " ---- -------------- ---------",
        " 101     Ayşe Yılmaz       1.250,50 ",
        " 102     Çağrı Öztürk        300,00 ",
        " 103     Şule İnce             0,00 ",
        " 104     Gül Ünal             99,99 ",
        " " + QString(34, u'='),
        QString(27, u' ') + "1.650,49 ",
        " ", " _______________", " Listelenen    4", " "};
    EXPECT_EQ(outputs_.lines, expected) << outputs_.lines.join(u'\n').toStdString();
    // The two lines straight above the marker are kept as page headings; the hotel title before
    // them is not among them.
    EXPECT_EQ(tov::core::PageHeaderLine1, expected[1]);
    EXPECT_EQ(tov::core::PageHeaderLine2, expected[2]);
}

TEST_P(TextReports, ExtraConditionKeepsThePrecedenceOfTheQuery)
{
    record();
    // The host's condition is asked for at run time and joined to the template's own WHERE. The
    // fixture clears the host again after the test.
    reportHosts().extraSql = [] { return QStringLiteral("BAKIYE > 100"); };
    writeTemplate("DURUM.RPR", {">>>>>>>>>>>>>>>", "SELECT ODANO FROM KONUK WHERE DURUM='I' OR DURUM='R' ORDER BY ODANO", "{[ODANO]}"});
    // Of the four rows, 103 with 0 and 104 with 99.99 fall out, leaving 101 and 102. The rule of
    // seven = signs right after them shows that no further row was listed.
    ASSERT_TRUE(RunTextTemplate("DURUM.RPR", nullptr, nullptr));
    // 104 is a reservation below 100: "WHERE BAKIYE > 100 AND DURUM='I' OR DURUM='R'" would list it;
    // the condition joins the whole of the query's own.
    EXPECT_EQ(outputs_.lines.mid(0, 3), (QStringList{" 101     ", " 102     ", " ======="}));
}

TEST_P(TextReports, FailingMarkerQueryStopsTheRun)
{
    record();
    // A band stands before the marker as well, so there would be something to print if output
    // began before the query had run.
    writeTemplate("HATA.RPR", {"{[ODANO]}", ">>>>>>>>>>>>>>>", "SELECT ODANO FROM YOK_BOYLE_TABLO", "{[ODANO]}"});
    script_.answer(tov::ui::Answer::Ok); // the database error is shown
    EXPECT_ANY_THROW(RunTextTemplate("HATA.RPR", nullptr, nullptr));
    EXPECT_TRUE(outputs_.calls.isEmpty()); // nothing written half-way
}

// Walks through the pairs of file extension and output type. The extension picks the set of rules,
// the type picks the output within it, and some pairs have no output at all, which still counts as
// a successful run.
TEST_P(TextReports, OutputTableAndEntryRules)
{
    struct Case {
        const char *file;
        int typeBefore;
        int module;
        // For the printer the recorder adds the printer's name after the colon, so "printer:"
        // means that an empty name was passed.
        const char *call;   // the output used, "" for none
        int typeAfter;
    } cases[] = {
        {"A.RPR", 0, 1, "screen", 0},
        {"A.RPR", 1, 1, "banded", 1},
        {"A.RPR", 2, 1, "excel", 2},
        {"A.RPR", 3, 1, "file", 3},
        {"A.RPR", 5, 1, "xml", 5},
        {"A.RPR", 9, 1, "printer:", 9},
        {"A.RPR", 6, 1, "", 6},
        {"A.LST", 1, 1, "banded", 1},
        {"A.LST", 5, 1, "fastreport", 5},
        {"A.LST", 9, 1, "", 9},
        {"A.RPF", 5, 1, "screen", 0},   // a record form resets the type, for later runs too
        {"A.RPF", 9, 1, "printer:", 9},
        {"A.RPF", 3, 1, "screen", 0},
        {"A.RPF", 0, 8, "printer:", 9}, // the restaurant module prints orders and bills directly
        {"FTCIN.RPF", 9, 1, "screen", 9}, // folio forms follow their own setting (screen by default)
    };
    record();
    // The content does not matter here, so one plain line serves all four names; just the name and
    // the globals decide.
    for (const char *name : {"A.RPR", "A.LST", "A.RPF", "FTCIN.RPF"})
        writeTemplate(name, {"x"});
    for (const Case &c : cases) {
        outputs_.calls.clear();
        // Both globals are set for every row because a run may change the type: A.RPF turns 5 into
        // 0, which would otherwise carry over into the next case.
        ListOutputType = c.typeBefore;
        tov::core::ModuleNo = c.module;
        EXPECT_TRUE(RunTextTemplate(c.file, nullptr, nullptr));
        EXPECT_EQ(outputs_.calls, c.call[0] ? QStringList{c.call} : QStringList{}) << c.file << " " << c.typeBefore;
        EXPECT_EQ(ListOutputType, c.typeAfter) << c.file << " " << c.typeBefore;
        // The list layout is handed on under the name of its FR3 file, not under the LST name that
        // was asked for.
        if (QString::fromLatin1(c.call) == u"fastreport")
            EXPECT_EQ(outputs_.fileName, QStringLiteral("A.FR3"));
    }
    // ListOutputType is still 9 from the last row, so getting "file" shows that the folio form
    // follows this setting and not the global.
    tov::core::SetComputerParam("Printer", "Folyo ve Fatura Çıktısı (0:Ekran 1:DOS 2:Windows 3:Excel 4 :Dosya)", "4");
    // Parameters are cached, and the folio row above may already have read the old value; without
    // clearing, the new one could go unseen.
    tov::core::ClearParamCache();
    outputs_.calls.clear();
    RunTextTemplate("FTCIN.RPF", nullptr, nullptr);
    EXPECT_EQ(outputs_.calls, QStringList{"file"});
}

// Three kinds of bad template, a missing file, binary content and an unclosed bracket, must each
// throw before an output is called.
TEST_P(TextReports, BadTemplatesAreRefusedBeforeAnyOutput)
{
    record();
    try {
        RunTextTemplate("YOK.RPR", nullptr, nullptr);
        // Reached only when nothing was thrown. The message is compared by its end because the
        // folder in front of TSR differs from run to run.
        FAIL();
    } catch (const TemplateError &e) {
        EXPECT_TRUE(e.text().endsWith(QStringLiteral("TSR/YOK.RPR Form Dosyasi Bulunamadi"))) << e.text().toStdString();
    }
    QFile binary(templatePath("RESIM.RPR"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes: 8 bytes of signature, 4 of length and
    // 4 of chunk name make 16. Without it the array would end at the first zero.
    binary.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    binary.close();
    EXPECT_THROW(RunTextTemplate("RESIM.RPR", nullptr, nullptr), TemplateError);
    // The bracket before BUGUN is never closed, though the band below it is well formed.
    writeTemplate("ACIK.RPR", {"Tarih : [BUGUN", "{[ODANO]}"});
    EXPECT_THROW(RunTextTemplate("ACIK.RPR", nullptr, nullptr), TemplateError);
    EXPECT_TRUE(outputs_.calls.isEmpty());
    // Names are found whatever their case, as on the systems the templates come from.
    writeTemplate("Liste.Lst", {"x"});
    EXPECT_TRUE(RunTextTemplate("LISTE.LST", nullptr, nullptr));
    EXPECT_EQ(outputs_.calls, QStringList{"screen"});
}

// Uses the real outputs, without the recorder, and reads the written file back with an XML parser,
// so the test depends on names and values and not on the file's exact text.
TEST_P(TextReports, XmlPacketOfTheDetailRows)
{
    tov::db::DataSet &q = sdm().q2;
    q.setCommandText(QStringLiteral("SELECT ODANO, ADI, BAKIYE FROM KONUK ORDER BY ODANO"));
    q.open();
    TemplateOutputs outputs;
    // Without a data set no file may appear. This has to be checked before the real call, which
    // creates the file.
    outputs.xml(nullptr);
    EXPECT_FALSE(QFile::exists(XmlOutputPath()));
    outputs.xml(&q);
    QFile file(XmlOutputPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(XmlOutputPath().startsWith(tov::text::programFolder()));
    QXmlStreamReader xml(&file);
    QStringList rooms, names, types;
    while (!xml.atEnd()) {
        xml.readNext();
        // The packet has the shape of an ADO rowset: each record is a z:row element with its
        // fields as attributes. qualifiedName() is compared because it keeps the prefix.
        if (xml.isStartElement() && xml.qualifiedName() == u"z:row") {
            rooms << xml.attributes().value("ODANO").toString();
            names << xml.attributes().value("ADI").toString();
        }
        // The column types come from the schema part in the order of the SELECT: two texts, then
        // BAKIYE as float.
        if (xml.isStartElement() && xml.qualifiedName() == u"s:datatype")
            types << xml.attributes().value("dt:type").toString();
    }
    // atEnd() is also true after a parse error, so a broken file would simply end the loop early;
    // this check tells the two apart.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(rooms, (QStringList{"101", "102", "103", "104"}));
    EXPECT_EQ(names[1], QStringLiteral("Çağrı Öztürk"));
    EXPECT_EQ(types, (QStringList{"string", "string", "float"}));
}

TEST_P(TextReports, FileOutputIsWrittenWhole)
{
    const QString path = home_.filePath("rapor.txt");
    // Answers the question for the file name that file() is about to ask; the answer has to be
    // waiting before the call.
    script_.enter(path);
    TemplateOutputs outputs;
    outputs.file({"Müşteri", "İkinci satır"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text is UTF-8 and every line ends in CR LF, the last one too. The file is opened without
    // text mode, so the line ends are compared as they were written.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("Müşteri\r\nİkinci satır\r\n"));
    EXPECT_EQ(script_.log().last().defaultValue, tov::text::programFolder() + QStringLiteral("Text/"));
    script_.cancel();
    outputs.file({"x"}); // cancelled: nothing
}

// On the first call the text template is turned into an FR3 layout of the same base name; the
// second call has to preview that stored layout.
TEST_P(TextReports, BandedScreenGeneratesTheLayoutOnceAndPreviewsIt)
{
    tov::core::Fr3Folder = QStringLiteral("FR3");
    writeTemplate("KONUK.RPR", {" Konuk Listesi", " Oda     Adı", " ------- ----------", "{[ODANO] [ADI     ]}"});
    tov::db::DataSet &q = sdm().q2;
    q.setCommandText(QStringLiteral("SELECT ODANO, ADI FROM KONUK ORDER BY ODANO"));
    q.open();
    int previews = 0;
    // Counts the previews in place of opening a window that would wait for the user.
    reportHostActions().showPreview = [&](tov::report::ReportPreviewDialog &) { ++previews; };
    TemplateOutputs outputs;
    outputs.bandedScreen("KONUK.RPR", &q);
    EXPECT_EQ(previews, 1);
    const QString layout = tov::core::Fr3Dir() + QStringLiteral("KONUK.FR3");
    ASSERT_TRUE(QFile::exists(layout));
    // An existing layout is the user's: it is not written again.
    QFile::setPermissions(layout, QFile::ReadOwner);
    // The layout is now read-only, so the second call must manage without writing to it, and the
    // unchanged time confirms that it did.
    const QDateTime written = QFileInfo(layout).lastModified();
    outputs.bandedScreen("KONUK.RPR", &q);
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(QFileInfo(layout).lastModified(), written);
    EXPECT_EQ(tov::reports::TFFastReport3::FFastReport3, nullptr); // freed afterwards
    // The preview hook refers to the local counter, so it must not stay installed after this
    // function returns.
    resetReportHostActions();
}

TEST_P(TextReports, ExcelOutputExportsTheDetailRows)
{
    // Set so that the export is saved without starting Excel on the test machine.
    tov::core::SetComputerParam("Excel", "Exceli acmadan kaydet", "1");
    tov::core::ClearParamCache();
    tov::db::DataSet &q = sdm().q2;
    q.setCommandText(QStringLiteral("SELECT ODANO, ADI FROM KONUK ORDER BY ODANO"));
    q.open();
    TemplateOutputs outputs;
    // The null call comes first, while the folder is still empty, so that the one file found later
    // can only come from the second call.
    outputs.excel(nullptr, "KONUK.RPR"); // no rows: nothing
    EXPECT_TRUE(QDir(tov::core::ExportDir()).entryList({"*.xlsx", "*.csv"}).isEmpty());
    outputs.excel(&q, "KONUK.RPR");
    // Either format is accepted; what counts is that exactly one file was written.
    EXPECT_EQ(QDir(tov::core::ExportDir()).entryList({"*.xlsx", "*.csv"}).size(), 1);
}

TEST_P(TextReports, CodePageFileFromAnOlderInstallation)
{
    record();
    // The file is read from the source tree, whose folder the environment must supply; otherwise
    // the open fails and the test stops here.
    QFile fixture(QString::fromUtf8(qgetenv("TOVARIN_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/reports/KONUKLAR.RPR"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // The bytes are decoded to text first and then split. Only the template lines are written
    // back, and the rows come from the data set passed to the run below.
    const auto file = splitQueryReport(decodeTemplateText(fixture.readAll(), "KONUKLAR.RPR"));
    writeTemplate("KONUKLAR.RPR", file.templateLines);
    tov::db::DataSet &q = sdm().q2;
    // KONUK has no SOYADI column, so ADI is selected twice to give the template the field it asks
    // for.
    q.setCommandText(QStringLiteral("SELECT ODANO, ADI, ADI AS SOYADI, BAKIYE FROM KONUK ORDER BY ODANO"));
    q.open();
    ListOutputType = 0;
    RunTextTemplate("KONUKLAR.RPR", nullptr, &q);
    ASSERT_GE(outputs_.lines.size(), 6);
    EXPECT_EQ(outputs_.lines[0].trimmed(), QStringLiteral("Konaklayan Müşteri Listesi  (Şube: İzmir)"));
    // The name is 11 characters long and its field takes 10, so Ayşe Yılmaz loses its last letter,
    // both as ADI and as SOYADI.
    EXPECT_EQ(outputs_.lines[3], QStringLiteral(" 101     Ayşe Yılma Ayşe Yılma  1.250,50 "));
}

// Money columns of a query print with money's two decimals, as the currency fields of SQL
// Server do, also where they are summed or moved by a whole number; a decimal(19,4) that is no
// money and money times a decimal print as the decimals they are (no decimals without a flag).
TEST_P(TextReports, MoneyOfAQueryPrintsTwoDecimals)
{
    tov::db::TableSpec t;
    t.name = QStringLiteral("KASA");
    // TUTAR and ORAN share the same precision and scale, 19 and 4. The money flag is the one
    // difference between them, so it alone must account for the different printing.
    tov::db::ColumnInfo money{QStringLiteral("TUTAR"), tov::db::FieldType::Decimal, 0, 19, 4};
    money.money = true;
    t.columns = {{QStringLiteral("ODANO"), tov::db::FieldType::Text, 6}, money, {QStringLiteral("ORAN"), tov::db::FieldType::Decimal, 0, 19, 4}};
    sdm().DB.dialect().createTable(t);
    sdm().DB.exec(QStringLiteral("INSERT INTO KASA VALUES ('101', 1000.50, 12.3456)"));
    sdm().DB.exec(QStringLiteral("INSERT INTO KASA VALUES ('102', 250, 0.5)"));
    record();
    // CIFT multiplies by a whole number and stays money, BUCUK multiplies by a decimal and does
    // not, and TOPLAM is a sum taken in a subquery.
    writeTemplate("KASA.RPR", {">>>>>>>>>>>>>>>",
                               "SELECT K.ODANO, K.TUTAR, K.TUTAR * 2 AS CIFT, K.TUTAR * 1.5 AS BUCUK, K.ORAN, X.TOPLAM "
                               "FROM KASA K CROSS JOIN (SELECT SUM(TUTAR) AS TOPLAM FROM KASA) X ORDER BY K.ODANO",
                               "{[ODANO] [>TUTAR   ] [>CIFT    ] [>BUCUK   ] [>ORAN ] [>TOPLAM  ]}"});
    ASSERT_TRUE(RunTextTemplate("KASA.RPR", nullptr, nullptr));
    ASSERT_GE(outputs_.lines.size(), 2) << outputs_.lines.join(u'\n').toStdString();
    // For 1000.50, twice is 2.001,00 with money's decimals, while one and a half times is 1500.75
    // and prints rounded as 1.501. ORAN 12.3456 becomes 12, and the sum 1000.50 + 250 is 1.250,50.
    EXPECT_EQ(outputs_.lines[0].toStdString(), " 101        1.000,50    2.001,00       1.501       12    1.250,50 ");
    // ORAN 0.5 is rounded up to 1, and 250 * 1.5 prints as a plain 375.
    EXPECT_EQ(outputs_.lines[1].toStdString(), " 102          250,00      500,00         375        1    1.250,50 ");
    if (GetParam() == tov::db::Engine::PostgreSQL) {
        // The table's money columns were asked about once; later results read them from memory.
        const int asked = sdm().DB.resultTypeLookups();
        // At least one lookup must have happened, or the equal count after the second run would
        // prove nothing.
        EXPECT_GE(asked, 1);
        ASSERT_TRUE(RunTextTemplate("KASA.RPR", nullptr, nullptr));
        EXPECT_EQ(outputs_.lines[0].toStdString(), " 101        1.000,50    2.001,00       1.501       12    1.250,50 ");
        EXPECT_EQ(sdm().DB.resultTypeLookups(), asked);
    }
}

// GoogleTest joins tests and instantiations when the program starts, so the test defined below
// this line runs with the suite too.
TOV_ENGINE_TEST_SUITE(TextReports);

TEST_P(TextReports, TypeFourEditsListLayoutsBehindThePassword)
{
    record();
    writeTemplate("LISTE.LST", {"x"});
    // This parameter holds the password that the editor asks for; the cache is cleared next so
    // that the run reads it.
    tov::core::SetParam("Sistem", "Liste Çıktı Tasarımı", "gizli");
    tov::core::ClearParamCache();
    ListOutputType = 4;
    script_.enter("gizli");
    // False means that the run ended in the editor. The password was queued before the call
    // because the question comes up inside it.
    EXPECT_FALSE(RunTextTemplate("LISTE.LST", nullptr, nullptr)); // opened in the editor instead
    EXPECT_TRUE(outputs_.calls.isEmpty());
    // The editor stays open after the run, so it is closed here before the second one. The loop
    // goes over a returned list, which closing a window does not alter.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().contains(QStringLiteral("LISTE.LST"), Qt::CaseInsensitive))
            w->close();
    // A wrong password goes on with the run; type 4 has no output for a list layout.
    script_.enter("yanlis").answer(tov::ui::Answer::Ok);
    // The Ok queued above answers the message after the wrong password. The run then counts as
    // done although nothing was output.
    EXPECT_TRUE(RunTextTemplate("LISTE.LST", nullptr, nullptr));
    EXPECT_TRUE(outputs_.calls.isEmpty());
    // Unlike a record form, a list layout leaves the chosen type as it was.
    EXPECT_EQ(ListOutputType, 4);
}
