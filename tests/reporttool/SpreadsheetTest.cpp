/*
 * Writes a sorted grid with a hidden column to a sheet file, reads it back as a model and compares
 * cells by type as well as text. The model read back is then saved as xlsx, so the second half
 * depends on the first. A separate test covers how save names are formed and how unreadable input
 * is reported.
 */
#include "reporttool/Spreadsheet.h"

#include "platform/grid/GridView.h"
#include "reports/Export.h"

#include <QDateTime>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tov::reporttool;
using namespace tov::grid;

TEST(Spreadsheet, TheGridsRowsComeBackFromTheSheetFile)
{
    QStandardItemModel m(3, 4);
    const char *fields[] = {"ADI", "TUTAR", "GELIS", "GIZLI"};
    for (int c = 0; c < 4; ++c)
        m.setHeaderData(c, Qt::Horizontal, QString::fromLatin1(fields[c]), FieldNameRole);
    // The cells cover what a text format loses easily: markup characters and Turkish letters,
    // whole and fractional numbers, a date with and without a time, and nulls.
    const QVariant rows[3][4] = {{QStringLiteral("Şükrü <&> \"Ç\""), 1500.5, QDateTime(QDate(2024, 1, 5), QTime(14, 30)), 1},
                                 {QStringLiteral("Ayşe"), 20, QDate(2024, 1, 6), 2},
                                 {QVariant(), 3.25, QVariant(), 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            auto *item = new QStandardItem;
            // EditRole keeps the QVariant's own type, so the writer sees numbers and dates instead
            // of display strings.
            item->setData(rows[r][c], Qt::EditRole);
            m.setItem(r, c, item);
        }
    GridView grid;
    grid.setModel(&m);
    grid.setColumnCaption("ADI", "Misafir Adı");
    grid.setColumnVisible("GIZLI", false);
    // Descending amounts are 1500.5, 20 and 3.25, which puts Şükrü in sheet row 0, Ayşe in row 1
    // and the row without a name in row 2.
    grid.sortBy("TUTAR", SortOrder::Descending);
    QTemporaryDir dir;
    const QString file = dir.filePath("{GUID}.xls");
    WriteGridSheet(grid, file, "Gelirler");
    auto sheet = ReadGridSheet(file);
    // Four fields less the hidden GIZLI leave three columns; the header is not counted among the
    // rows.
    ASSERT_EQ(sheet->columnCount(), 3);
    ASSERT_EQ(sheet->rowCount(), 3);
    EXPECT_EQ(sheet->headerData(0, Qt::Horizontal).toString(), "Misafir Adı");
    // Rows in the grid's order, values typed.
    EXPECT_EQ(sheet->index(1, 0).data(Qt::EditRole).toString(), "Ayşe");
    // Compared as a QVariant, so a date must return as a QDate and not as a date with midnight
    // added.
    EXPECT_EQ(sheet->index(1, 2).data(Qt::EditRole), QVariant(QDate(2024, 1, 6)));
    EXPECT_EQ(sheet->index(0, 0).data(Qt::EditRole).toString(), "Şükrü <&> \"Ç\"");
    EXPECT_DOUBLE_EQ(sheet->index(0, 1).data(Qt::EditRole).toDouble(), 1500.5);
    EXPECT_EQ(sheet->index(0, 2).data(Qt::EditRole).toDateTime(), QDateTime(QDate(2024, 1, 5), QTime(14, 30)));
    // A null cell must stay invalid; an empty string would fail here.
    EXPECT_FALSE(sheet->index(2, 0).data(Qt::EditRole).isValid());

    // The save name comes back with its folder, so only the last part is taken and joined to the
    // temporary folder again.
    const QString saved = dir.filePath(SpreadsheetSaveName(dir.filePath("rapor.xls")).section('/', -1));
    EXPECT_TRUE(saved.endsWith("rapor.xlsx"));
    SaveSheetAsXlsx(*sheet, saved, "Gelirler");
    QFile x(saved);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    // An xlsx file is a zip archive, and those start with the letters PK.
    EXPECT_EQ(x.read(2), "PK");
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(QFile::exists(saved + ".part"));
}

TEST(Spreadsheet, SaveNamesAndDamagedFiles)
{
    EXPECT_EQ(SpreadsheetSaveName("/a/b.xls"), "/a/b.xlsx");
    // The extension is matched without regard to case and written in lower case, while an
    // unrelated one such as BIN is left as it is.
    EXPECT_EQ(SpreadsheetSaveName("/a/b.XLSX"), "/a/b.xlsx");
    EXPECT_EQ(SpreadsheetSaveName("/a/b"), "/a/b.xlsx");
    EXPECT_EQ(SpreadsheetSaveName("/a/b.BIN"), "/a/b.BIN");
    QTemporaryDir dir;
    QFile f(dir.filePath("bad.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The elements are never closed, so the parser reaches the end of the file inside a cell.
    // Damaged and missing files must raise the same error type.
    f.write("<Workbook><Row><Cell>");
    f.close();
    EXPECT_THROW(ReadGridSheet(f.fileName()), tov::reports::ExportError);
    EXPECT_THROW(ReadGridSheet(dir.filePath("missing.xls")), tov::reports::ExportError);
}
