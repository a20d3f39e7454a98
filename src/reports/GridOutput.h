#pragma once
// A grid's rows as the user sees them, out of the program: an HTML page of the visible columns,
// and a printout with a centred title over each page.
#include <QString>
#include <functional>

#include <functional>

class QPrinter;
class QPrintPreviewDialog;

namespace tov::db {
class DataSet;
}

namespace tov::grid {
class GridView;
}

namespace tov::reports {

// The rows (all of them, fetched first) and visible columns as a UTF-8 HTML table with the
// title above it, written whole or not at all. Throws ExportError.
void ExportGridToHtml(tov::grid::GridView &grid, const QString &file, const QString &title);

// The same rows and columns as text: a line of captions, then one line per row, cells
// separated by tabs (UTF-8 with a byte-order mark, CR LF).
void ExportGridToText(tov::grid::GridView &grid, const QString &file);
// The same rows and columns as XML: the columns (field and caption), then one element per row
// holding each cell's text under its field name.
void ExportGridToXml(tov::grid::GridView &grid, const QString &file, const QString &title);
// The same rows and columns as a workbook: the captions in the first row, the values (with
// their types, or the texts as shown when valuesAsShown) under them.
void ExportGridRowsToExcel(tov::grid::GridView &grid, const QString &file, const QString &title, bool valuesAsShown);

// The rows and visible columns on the printer's pages: the title centred at 12 points over each
// page, the captions under it; columns wider than the page together are narrowed to fit.
// Titles on the page's right: the footer's and the header's, with "[Sayfa #]" ("[Page #]") and
// "[Toplam Sayfalar]" ("[Total Pages]") for the page and page count, "[Tarih Yazdırma]" ("[Date
// Printed]") and "[Saat Yazdırma]" for the print date and time, a CR for a line break.
struct GridPrintTitles {
    int titlePointSize = 12;
    QString titleFont;
    QString footerRight, headerRight;
};
void PrintGrid(tov::grid::GridView &grid, QPrinter &printer, const QString &title, const GridPrintTitles &titles = {});
// The grid's print preview, A4 landscape: the list forms' "&Gönder".
void PreviewGrid(tov::grid::GridView &grid, const QString &title, const GridPrintTitles &titles);
// How the preview dialog is shown (default: modally). Tests replace it; returns the one it replaces.
using GridPreviewShower = std::function<void(QPrintPreviewDialog &dialog)>;
GridPreviewShower SetGridPreviewShower(GridPreviewShower shower);

// Runs work (a dataset export) with exactly the fields the grid shows as visible columns visible;
// every field is visible again afterwards, also when work throws.
void WithGridFieldsVisible(const tov::grid::GridView &grid, tov::db::DataSet &dataSet, const std::function<void()> &work);

} // namespace tov::reports
