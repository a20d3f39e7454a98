// Exports read back by real readers: the workbook by openpyxl and by LibreOffice, the CSV file
// by Python's csv module.
#include "ReportsFixture.h"
#include "core/SqlRoutines.h"
#include "platform/db/DataSet.h"
#include "reports/Export.h"

#include <QJsonArray>
#include <QStandardPaths>

using namespace tov::reports;

namespace tov::test {
namespace {

TEST(ExcelNames, ColumnLettersAndSheetNames)
{
    // Columns count from 1 with the letters as digits 1 to 26: 28 = 1 * 26 + 2 gives AB, and 702 =
    // 26 * 26 + 26 gives ZZ. Numbers below 1 are held at A and those above 702 at ZZ.
    const std::pair<int, const char *> columns[] = {{-3, "A"}, {0, "A"},    {1, "A"},     {25, "Y"},    {26, "Z"},
                                                    {27, "AA"}, {28, "AB"}, {52, "AZ"},   {53, "BA"},   {701, "ZY"},
                                                    {702, "ZZ"}, {703, "ZZ"}, {10000, "ZZ"}};
    for (const auto &[n, name] : columns)
        EXPECT_EQ(ExcelColumnName(n), QString::fromLatin1(name)) << n;
    // Characters not wanted in a name are removed and not replaced, so "Gelir / Gider" keeps both
    // blanks that stood around the slash. The title of 40 digits is cut to 30, which stays within
    // Excel's limit of 31. Titles with nothing but blanks left become "Rapor".
    const std::pair<const char *, const char *> sheets[] = {
        {"Gelir / Gider (Mart): Özet", "Gelir  Gider Mart Özet"},
        {"Kasa \"Raporu\" 'A' [1]*?", "Kasa Raporu A 1"},
        {"1234567890123456789012345678901234567890", "123456789012345678901234567890"},
        {"/\\*?[]():,", "Rapor"}, // nothing left
        {"   ", "Rapor"},
        {"", "Rapor"},
    };
    for (const auto &[title, sheet] : sheets)
        EXPECT_EQ(ExcelSheetName(QString::fromUtf8(title)), QString::fromUtf8(sheet)) << title;
}

// Gives each test a table of three guests and collects the files that an export would have opened.
// The tests then export through a DataSet and read the result back with readXlsx, a converter or
// Python's csv module, so the checks do not rest on the exporter's own idea of the format.
class ExportTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be checked here before
        // the database is used.
        if (IsSkipped())
            return;
        tov::core::CurrentHotelName = QStringLiteral("Otel Güneş");
        // Files are noted by path and no program is started. The former opener is kept for
        // TearDown.
        previousOpener_ = SetFileOpener([this](const QString &f) { opened_ << f; });
        using tov::db::FieldType;
        sdm().DB.ensureOpen();
        sdm().DB.dialect().createTable({QStringLiteral("MISAFIR"),
                                        {{QStringLiteral("ID"), FieldType::Integer},
                                         {QStringLiteral("ADI"), FieldType::Text, 40},
                                         {QStringLiteral("TUTAR"), FieldType::Decimal, 0, 18, 2},
                                         {QStringLiteral("GIRIS"), FieldType::DateTime},
                                         {QStringLiteral("NOTU"), FieldType::Text, 80}}});
        // The rows hold values that are easy to get wrong: quotes and a semicolon, which CSV has
        // to escape, a negative amount, a time of exactly midnight, Turkish letters, a zero and an
        // empty note.
        const char *rows[][5] = {
            {"1", "Şükrü Öztürk", "1250.5", "2024-03-01 14:00:00", "\"VIP\"; kat 3"},
            {"2", "İlkay Ağaoğlu", "-75.25", "2024-03-02 00:00:00", "ç ğ ı ö ş ü Ç Ğ İ Ö Ş Ü"},
            {"3", "Jane Doe", "0", "2024-03-03 09:15:30", ""},
        };
        // arg() with several strings fills all markers in one pass. A chain of single calls could
        // replace a "%2" that came in with a guest's note. Numbers go in bare; texts and dates
        // pass through SqlQuote.
        for (const auto &r : rows)
            tov::core::ExecSql(QStringLiteral("INSERT INTO MISAFIR VALUES (%1,%2,%3,%4,%5)")
                                   .arg(QString::fromLatin1(r[0]), tov::core::SqlQuote(QString::fromUtf8(r[1])),
                                        QString::fromLatin1(r[2]), tov::core::SqlQuote(QString::fromLatin1(r[3])),
                                        tov::core::SqlQuote(QString::fromUtf8(r[4]))),
                               &sdm().DB);
        // At "1" a finished workbook is saved without going to the opener, so opened_ stays empty.
        // A later test sets this one to "0" and expects the opposite.
        setParam(QStringLiteral("Excel"), QStringLiteral("Exceli Açmadan Kaydet"), QStringLiteral("1"));
        tov::core::SetComputerParam(QStringLiteral("Excel"), QStringLiteral("Exceli acmadan kaydet"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        // The opener in force holds a pointer to this fixture, so it must be replaced before the
        // object is destroyed.
        SetFileOpener(previousOpener_);
        ReportsTest::TearDown();
    }
    // The order by ID is what lets the tests expect guest 1 in the first data row.
    void open(tov::db::DataSet &ds, const QString &sql = QStringLiteral("SELECT * FROM MISAFIR ORDER BY ID"))
    {
        ds.setConnection(&sdm().DB);
        ds.setCommandText(sql);
        ds.open();
    }
    // Returns the sheet names and, for the first sheet, its merged ranges, its size and each cell
    // listed in cells, which is separated by commas without blanks. Dates come back in ISO form;
    // an empty cell or an absent fill comes back as null. The script reads the size before the
    // cells, because asking openpyxl for a cell creates it and could enlarge the sheet.
    QJsonObject readXlsx(const QString &file, const QString &cells)
    {
        int rc = 0;
        const QByteArray out = python(QStringLiteral(R"(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def rgb(c):
    return c.rgb if c is not None and isinstance(c.rgb, str) else None
def show(v):
    return v.isoformat() if isinstance(v, (datetime.datetime, datetime.date, datetime.time)) else v
out = {'sheets': wb.sheetnames, 'merged': [str(r) for r in ws.merged_cells.ranges], 'max_row': ws.max_row,
       'max_col': ws.max_column, 'cells': {}}
for ref in sys.argv[2].split(','):
    c = ws[ref]
    out['cells'][ref] = {'v': show(c.value), 'fmt': c.number_format, 'bold': bool(c.font.b), 'size': c.font.sz,
        'font': c.font.name, 'color': rgb(c.font.color),
        'fill': rgb(c.fill.fgColor) if c.fill and c.fill.fill_type else None, 'align': c.alignment.horizontal}
print(json.dumps(out))
)"),
                                      {file, cells}, &rc);
        // json.dumps escapes non-ASCII letters by default, so the Turkish texts do not depend on
        // the encoding of Python's output. After a failure, out is added to the message.
        EXPECT_EQ(rc, 0) << out.toStdString();
        return QJsonDocument::fromJson(out).object();
    }
    // A reference that was not passed to readXlsx yields an empty object, whose values then read
    // as null. A cell that is checked for being empty must therefore be in the requested list, or
    // the check proves nothing.
    static QJsonObject cell(const QJsonObject &book, const char *ref)
    {
        return book[QStringLiteral("cells")].toObject()[QString::fromLatin1(ref)].toObject();
    }

    QStringList opened_;
    FileOpener previousOpener_;
};

TEST_P(ExportTest, ReportWorkbookHasTheTitleBlockFormatsAndValues)
{
    if (!pythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    tov::db::DataSet ds;
    open(ds);
    ds.last(); // the export still starts from the first row
    const QString file = ExportReportToExcel(ds, QStringLiteral("  Misafir Listesi (Mart)  "));
    // The file name loses the brackets but keeps the outer blanks. The title in A3 is treated the
    // other way round: trimmed, with its brackets kept.
    EXPECT_EQ(file, tov::core::ExportDir() + QStringLiteral("  Misafir Listesi Mart  .xlsx"));
    EXPECT_TRUE(opened_.isEmpty());
    const QJsonObject b = readXlsx(file, QStringLiteral("A1,A2,E1,E2,A3,A5,B5,A6,B6,C6,D6,E6,B7,C7,D7,E8"));
    EXPECT_EQ(b[QStringLiteral("sheets")].toArray().first().toString(), QStringLiteral("  Misafir Listesi Mart  "));
    // The title spans the five fields, A to E. Headings stand in row 5 and the three guests in
    // rows 6 to 8, which gives the last row of 8.
    EXPECT_EQ(b[QStringLiteral("merged")].toArray(), QJsonArray{QStringLiteral("A3:E3")});
    EXPECT_EQ(b[QStringLiteral("max_row")].toInt(), 8);
    EXPECT_EQ(cell(b, "A1")[QStringLiteral("v")].toString(), QStringLiteral("Tovarin"));
    EXPECT_EQ(cell(b, "A1")[QStringLiteral("size")].toDouble(), 8);
    EXPECT_EQ(cell(b, "A2")[QStringLiteral("v")].toString(), QStringLiteral("Otel Güneş"));
    // The expected date and time are constants, so this holds only while the clock is fixed during
    // the export.
    EXPECT_EQ(cell(b, "E1")[QStringLiteral("v")].toString(), QStringLiteral("2024-03-05T00:00:00"));
    EXPECT_EQ(cell(b, "E1")[QStringLiteral("align")].toString(), QStringLiteral("right"));
    EXPECT_EQ(cell(b, "E2")[QStringLiteral("v")].toString(), QStringLiteral("14:30:00"));
    EXPECT_EQ(cell(b, "A3")[QStringLiteral("v")].toString(), QStringLiteral("Misafir Listesi (Mart)"));
    EXPECT_EQ(cell(b, "A3")[QStringLiteral("size")].toDouble(), 14);
    // Colours are read as ARGB with the opacity first, so FF000080 is an opaque dark blue.
    EXPECT_EQ(cell(b, "A3")[QStringLiteral("color")].toString(), QStringLiteral("FF000080"));
    EXPECT_EQ(cell(b, "A3")[QStringLiteral("align")].toString(), QStringLiteral("center"));
    EXPECT_EQ(cell(b, "B5")[QStringLiteral("v")].toString(), QStringLiteral("ADI"));
    EXPECT_TRUE(cell(b, "B5")[QStringLiteral("bold")].toBool());
    EXPECT_EQ(cell(b, "B5")[QStringLiteral("font")].toString(), QStringLiteral("Arial"));
    EXPECT_EQ(cell(b, "B5")[QStringLiteral("color")].toString(), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(cell(b, "B5")[QStringLiteral("fill")].toString(), QStringLiteral("FF004080"));
    EXPECT_EQ(cell(b, "A6")[QStringLiteral("v")].toDouble(), 1);
    EXPECT_EQ(cell(b, "B6")[QStringLiteral("v")].toString(), QStringLiteral("Şükrü Öztürk"));
    EXPECT_EQ(cell(b, "B6")[QStringLiteral("size")].toDouble(), 8);
    EXPECT_EQ(cell(b, "B6")[QStringLiteral("fill")].toString(), QStringLiteral("FFFFFFCC"));
    EXPECT_DOUBLE_EQ(cell(b, "C6")[QStringLiteral("v")].toDouble(), 1250.5);
    EXPECT_EQ(cell(b, "C6")[QStringLiteral("fmt")].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(cell(b, "D6")[QStringLiteral("v")].toString(), QStringLiteral("2024-03-01T14:00:00"));
    EXPECT_EQ(cell(b, "D6")[QStringLiteral("fmt")].toString(), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    EXPECT_EQ(cell(b, "E6")[QStringLiteral("v")].toString(), QStringLiteral("\"VIP\"; kat 3"));
    EXPECT_EQ(cell(b, "B7")[QStringLiteral("v")].toString(), QStringLiteral("İlkay Ağaoğlu"));
    EXPECT_DOUBLE_EQ(cell(b, "C7")[QStringLiteral("v")].toDouble(), -75.25);
    // An empty note leaves the cell without a value.
    EXPECT_TRUE(cell(b, "E8")[QStringLiteral("v")].isNull());

    // Without background colours the cells have no fill.
    setParam(QStringLiteral("Excel"), QStringLiteral("Excelde Background Renkleri Kullan"), QStringLiteral("0"));
    const QJsonObject plain = readXlsx(ExportReportToExcel(ds, QStringLiteral("Renksiz")), QStringLiteral("B5,B6"));
    EXPECT_TRUE(cell(plain, "B5")[QStringLiteral("fill")].isNull());
    EXPECT_TRUE(cell(plain, "B6")[QStringLiteral("fill")].isNull());
}

TEST_P(ExportTest, DateAndTimeStandInTheLastColumnOfVisibleOrAllFields)
{
    if (!pythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    QStringList cols;
    // Both markers take the same number, giving "1 AS K1" to "28 AS K28". With 28 fields the
    // columns run past Z into two letters.
    for (int i = 1; i <= 28; ++i)
        cols << QStringLiteral("%1 AS K%1").arg(i);
    tov::db::DataSet ds;
    open(ds, QStringLiteral("SELECT ") + cols.join(u',') + QStringLiteral(" FROM MISAFIR"));
    for (const char *hidden : {"K2", "K10", "K20"})
        ds.fieldByName(QString::fromLatin1(hidden)).setVisible(false);
    // Three hidden fields leave 25, and the 25th column is Y, so Y1 and Y2 are filled and Z1 is
    // empty. With K2 hidden, the second heading is K3.
    const QJsonObject report = readXlsx(ExportReportToExcel(ds, QStringLiteral("Geniş")), QStringLiteral("Y1,Y2,Z1,B5"));
    EXPECT_FALSE(cell(report, "Y1")[QStringLiteral("v")].isNull());
    EXPECT_FALSE(cell(report, "Y2")[QStringLiteral("v")].isNull());
    EXPECT_TRUE(cell(report, "Z1")[QStringLiteral("v")].isNull());
    EXPECT_EQ(cell(report, "B5")[QStringLiteral("v")].toString(), QStringLiteral("K3"));
    EXPECT_EQ(report[QStringLiteral("merged")].toArray(), QJsonArray{QStringLiteral("A3:Y3")});

    // This export writes hidden fields too: 28 columns end at AB, and K2 is back in second place.
    // Its sheet is not named after the title.
    const QString all = ExportDatasetToExcel(ds, QStringLiteral("Geniş tüm"));
    const QJsonObject whole = readXlsx(all, QStringLiteral("AB1,AB2,B5"));
    EXPECT_EQ(whole[QStringLiteral("sheets")].toArray().first().toString(), QStringLiteral("Tovarin"));
    EXPECT_FALSE(cell(whole, "AB1")[QStringLiteral("v")].isNull());
    EXPECT_EQ(cell(whole, "B5")[QStringLiteral("v")].toString(), QStringLiteral("K2"));

    // Shown with the desktop's program when the setting says so.
    setParam(QStringLiteral("Excel"), QStringLiteral("Exceli Açmadan Kaydet"), QStringLiteral("0"));
    tov::core::ClearParamCache();
    // opened_ is passed by reference and compared only after the export in the second argument has
    // run, so it already holds the new path. The two exports above added nothing to it.
    EXPECT_EQ(opened_, QStringList{ExportDatasetToExcel(ds, QStringLiteral("Göster"))});
}

TEST_P(ExportTest, LibreOfficeReadsTheWorkbook)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    tov::db::DataSet ds;
    open(ds);
    const QString file = ExportReportToExcel(ds, QStringLiteral("Misafirler"));
    // A profile of its own keeps the conversion away from the user's settings and from a
    // LibreOffice that is already running, which could otherwise take over the command.
    QTemporaryDir out, profile;
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                      QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"),
                      QStringLiteral("--outdir"), out.path(), file});
    ASSERT_TRUE(p.waitForFinished(120000));
    // The converter names its output after the workbook, so Misafirler.xlsx becomes Misafirler.csv
    // in the output folder.
    const QString csv = QString::fromUtf8(readFile(out.filePath(QStringLiteral("Misafirler.csv"))));
    ASSERT_FALSE(csv.isEmpty()) << p.readAllStandardError().toStdString();
    const QStringList lines = csv.split(u'\n');
    ASSERT_GE(lines.size(), 8);
    // Texts come out quoted while numbers and dates do not, so these lines also show the type of
    // each cell. A title line fills only some of the five columns but still has its four
    // separators.
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("\"Tovarin\";;;;05.03.2024")) << csv.toStdString();
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("\"Otel Güneş\";;;;14:30:00"));
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("\"Misafirler\";;;;"));
    EXPECT_EQ(lines[4].trimmed(), QStringLiteral("\"ID\";\"ADI\";\"TUTAR\";\"GIRIS\";\"NOTU\""));
    // The amount appears as the cell displays it, with the format #,##0.00 applied to 1250.5.
    // Quotes inside a text are doubled and the whole is quoted, so the semicolon in the note does
    // not split the field.
    EXPECT_EQ(lines[5].trimmed(), QStringLiteral("1;\"Şükrü Öztürk\";1,250.50;01.03.2024 14:00:00;\"\"\"VIP\"\"; kat 3\""));
    EXPECT_EQ(lines[6].trimmed(), QStringLiteral("2;\"İlkay Ağaoğlu\";-75.25;02.03.2024 00:00:00;\"ç ğ ı ö ş ü Ç Ğ İ Ö Ş Ü\""));
}

TEST_P(ExportTest, CsvIsReadBackByPythonsCsvModule)
{
    tov::db::DataSet ds;
    open(ds);
    // Starts from the last row to show that the CSV export also goes back to the first one.
    ds.last();
    const QString file = WriteCsv(tov::core::ExportDir() + QStringLiteral("liste.rpr"), ds);
    // The extension is replaced, not added to, and the base name is upper-cased without the
    // Turkish rule: "liste" becomes LISTE, not LİSTE.
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("LISTE.csv"));
    // The temporary .part file must be gone once the export has returned.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));
    int rc = 0;
    // The encoding utf-8-sig drops a byte order mark if there is one, which would otherwise stick
    // to the first heading. newline='' leaves line ends to the csv module, as it requires.
    const QByteArray out = python(QStringLiteral(R"(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';'))))
)"),
                                  {file}, &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    // One line of headings and three guests.
    ASSERT_EQ(rows.size(), 4);
    const QJsonArray head = rows[0].toArray();
    EXPECT_EQ(head.size(), 6); // every value ends with ';'
    EXPECT_EQ(head[1].toString(), QStringLiteral("ADI"));
    EXPECT_EQ(rows[1].toArray()[1].toString(), QStringLiteral("Şükrü Öztürk"));
    // Amounts are written as text with a decimal comma and without padding zeros, unlike in the
    // workbook, where the cell holds a number.
    EXPECT_EQ(rows[1].toArray()[2].toString(), QStringLiteral("1250,5"));
    EXPECT_EQ(rows[1].toArray()[3].toString(), QStringLiteral("01.03.2024 14:00:00"));
    EXPECT_EQ(rows[1].toArray()[4].toString(), QStringLiteral("\"VIP\"; kat 3"));
    EXPECT_EQ(rows[2].toArray()[4].toString(), QStringLiteral("ç ğ ı ö ş ü Ç Ğ İ Ö Ş Ü"));
    EXPECT_EQ(rows[3].toArray()[4].toString(), QString());

    // Only the base name is upper-cased; the report export writes CSV when asked to.
    tov::core::SetComputerParam(QStringLiteral("Excel"), QStringLiteral("CSV formatinda kaydet"), QStringLiteral("1"));
    tov::core::SetComputerParam(QStringLiteral("Excel"), QStringLiteral("CSV formatini Open Office ile ac"), QStringLiteral("1"));
    const QString csv = ExportReportToExcel(ds, QStringLiteral("Günlük: liste.xls"));
    // The colon is removed, .xls gives way to .csv and the rest is upper-cased, so "Günlük:
    // liste.xls" ends as "GÜNLÜK LISTE.csv".
    EXPECT_EQ(csv, tov::core::ExportDir() + QStringLiteral("GÜNLÜK LISTE.csv"));
    EXPECT_EQ(opened_, QStringList{csv});
    EXPECT_TRUE(QFileInfo(tov::core::ExportDir()).fileName().isEmpty()); // the folder part kept as it was
}

TEST_P(ExportTest, AnUnwritableTargetFailsClearlyAndLeavesNothingBehind)
{
    tov::db::DataSet ds;
    open(ds);
    // A title of forbidden characters only still names a sheet and a file.
    EXPECT_EQ(ExportReportToExcel(ds, QStringLiteral("/\\*?[]():")), tov::core::ExportDir() + QStringLiteral("Rapor.xlsx"));
    // The final name is taken by a folder: the finished file cannot be put in place.
    QDir().mkpath(tov::core::ExportDir() + QStringLiteral("Dolu.xlsx/x"));
    // The folder x inside Dolu.xlsx keeps it from being empty, so a plain remove cannot clear the
    // way for the file. The error must name the target, since that is what a user can act on.
    try {
        ExportReportToExcel(ds, QStringLiteral("Dolu"));
        ADD_FAILURE() << "no error";
    } catch (const ExportError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Dolu.xlsx"))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(tov::core::ExportDir() + QStringLiteral("Dolu.xlsx.part")));
    EXPECT_TRUE(opened_.isEmpty());

    // The export folder cannot be made: a file stands in its place.
    ASSERT_TRUE(QDir(tov::core::ExportDir()).removeRecursively());
    writeFile(path(QStringLiteral("EXPORT")), "not a folder");
    EXPECT_THROW(ExportReportToExcel(ds, QStringLiteral("Liste")), ExportError);
    // WriteCsv takes the path directly, without the title handling of the report export, yet
    // reports the blocked folder with the same error type.
    EXPECT_THROW(WriteCsv(path(QStringLiteral("EXPORT/liste")), ds), ExportError);
    // The unchanged content shows that neither export replaced the file in order to make its
    // folder.
    EXPECT_EQ(readFile(path(QStringLiteral("EXPORT"))), QByteArray("not a folder"));
}

// TEST_P bodies run once for each engine listed here, so adding a value repeats all ExportTest
// cases for it. The name tests at the top use no database and run once.
INSTANTIATE_TEST_SUITE_P(SQLite, ExportTest, ::testing::Values(tov::db::Engine::SQLite));

} // namespace
} // namespace tov::test
