#pragma once
// A grid's rows as the user sees them, out of the program: an HTML page of the visible columns,
// and a printout with a centred title over each page.
#include <QString>
#include <functional>

class QPrinter;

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

// The rows and visible columns on the printer's pages: the title centred at 12 points over each
// page, the captions under it; columns wider than the page together are narrowed to fit.
void PrintGrid(tov::grid::GridView &grid, QPrinter &printer, const QString &title);

// Runs work (a dataset export) with exactly the fields the grid shows as visible columns visible;
// every field is visible again afterwards, also when work throws.
void WithGridFieldsVisible(const tov::grid::GridView &grid, tov::db::DataSet &dataSet, const std::function<void()> &work);

} // namespace tov::reports
