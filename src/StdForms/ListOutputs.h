#pragma once
// What the standard list form hands to the report layer: the print chooser with its report host,
// the grid's print preview, the grid's file exports, the formatted Excel exports and the text
// template designer. The report library fills these in at start-up (the forms library does not
// link it); an output nobody installed is refused with a message naming it.
#include <QString>
#include <functional>

namespace tov::db {
class DataSet;
}
namespace tov::grid {
class GridView;
}

namespace tov::stdforms {

class TFStdDev;

enum class GridExportKind { Excel, Text, Html, Xml };

struct ListOutputs {
    // The report chooser over form.RaporDizin (made already) with a fresh report host bound to
    // the form's datasets; shown modally.
    std::function<void(TFStdDev &form)> printChooser;
    // The grid's print preview: A4 landscape, scaled to the page width, the title over it and
    // the page's titles (page number, print date) on its right.
    std::function<void(tov::grid::GridView &grid, const QString &title, const QString &footerRight, const QString &headerRight)>
        printPreview;
    // Every row of the grid (groups expanded) into file; for Excel, valuesAsShown writes the
    // texts the grid shows instead of the values with their types.
    std::function<void(tov::grid::GridView &grid, const QString &file, GridExportKind kind, bool valuesAsShown,
                       const QString &title)>
        exportGrid;
    // The visible fields with the title block; the whole dataset.
    std::function<void(tov::db::DataSet &dataSet, const QString &title)> exportReportToExcel;
    std::function<void(tov::db::DataSet &dataSet, const QString &title)> exportDatasetToExcel;
    // The output type chooser, then the list's own text template (<form name's first 8>.Lst)
    // over the list rows.
    std::function<void(TFStdDev &form)> listTemplateReport;
    // The template designer with the text as a new line of its SQL, modal.
    std::function<void(const QString &sql)> templateDesigner;
    // Opens a written file with the desktop's program.
    std::function<void(const QString &file)> openFile;
};

ListOutputs &listOutputs();

} // namespace tov::stdforms
