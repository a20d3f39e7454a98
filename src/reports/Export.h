#pragma once
// Exports of lists and report queries: an .xlsx workbook with the title block (product, hotel,
// date and time, the report's title) and formatted column titles and data, or a CSV file. Files
// are written beside their final name and put in place only when complete, so a failed export
// never leaves a half-written file under the name a user opens.
#include <QString>
#include <functional>
#include <stdexcept>

namespace tov::db {
class DataSet;
}

namespace tov::reports {

// A file that could not be written; the text names the file and the cause.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// The sheet column of the 1-based column number n: "A" for n below 1, "ZZ" from 703 on.
QString ExcelColumnName(int n);
// Title without , \ / * [ ] ? ( ) : " and ', cut to 30 characters; "Rapor" when nothing is left.
QString ExcelSheetName(const QString &title);

// The whole dataset, from its first row, into <export folder><sheet name of Title>.xlsx with the
// worksheet "Tovarin"; shown with the desktop's program unless CONFIG "Excel"/"Exceli Açmadan
// Kaydet" is "1". The file written. Throws ExportError.
QString ExportDatasetToExcel(tov::db::DataSet &DataSet, const QString &Title);
// The visible fields into <export folder><sheet name>.xlsx (worksheet named so), or a CSV file
// of that name when the computer's "Excel"/"CSV formatinda kaydet" is "1"; shown unless the
// computer's "Excel"/"Exceli acmadan kaydet" is "1". The file written. Throws ExportError.
QString ExportReportToExcel(tov::db::DataSet &DataSet, const QString &Title);
// The visible fields into File (an .xlsx workbook, the worksheet named after Title), as a grid
// exports what it shows; the file is not opened. Throws ExportError.
void ExportGridToExcel(tov::db::DataSet &DataSet, const QString &Title, const QString &File);
// FileName with its base name upper-cased, ".XLS" and ".RPR" removed and ".csv" added: a title
// line of the field names and one line per row from the first, each value in double quotes
// (quotes inside doubled) followed by ';'. UTF-8 with a byte-order mark, CRLF line ends. The
// file written; opened afterwards when the computer's "Excel"/"CSV formatini Open Office ile ac"
// is "1". Throws ExportError.
QString WriteCsv(const QString &FileName, tov::db::DataSet &DataSet);

// How an export shows its file (default: the desktop's program for the file type). Tests and
// batch runs replace it; returns the one it replaces.
using FileOpener = std::function<void(const QString &file)>;
FileOpener SetFileOpener(FileOpener opener);
void OpenWithDesktop(const QString &file);

} // namespace tov::reports
