#pragma once
// The report tool's banded-report module: the report every window of the tool shares, the print
// link of the report grids, and the default layouts generated from the grid the user sees (its
// visible columns, widths, grouping, summaries and styles) and from the print link's page
// setup, for laser printers (graphic pages) and dot-matrix printers (text pages).
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "reporttool/ReportPrintLink.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <optional>

namespace tov::grid {
class GridView;
}

namespace tov::reporttool {

class TTovReportDesigner;

// The looks of one part of a report grid (a style of the grid's style sheet).
struct ReportGridStyle {
    std::optional<QColor> color;
    std::optional<QColor> textColor;
    std::optional<QFont> font;
};
// The styles a report grid may have; a layout takes each one the grid has.
struct ReportGridStyles {
    std::optional<ReportGridStyle> background, group, header, contentEven, contentOdd, content, footer, groupSummary;
};

// The names the report tool answers in every banded report: "ReportFilterText" and "FirmaUnvanı"
// are empty; false for any other name.
bool ReportToolValue(const QString &name, QVariant *value);

enum class DefaultLayoutKind { Laser = 0, DotMatrix = 1 };

class TfReportToolDM : public QObject {
    Q_OBJECT
public:
    explicit TfReportToolDM(QObject *parent = nullptr);
    ~TfReportToolDM() override;

    // The report of the tool; names it cannot resolve go to frxGetValue.
    tov::report::ReportEngine frx;
    // The print link of the report grids (A4 landscape, header and footer distance 6.35 mm,
    // right and bottom margins 8 mm).
    ReportPrintLink CompPrinterLink1;
    // The grid the layout is taken from, and its styles (set by the caller).
    tov::grid::GridView *DBG = nullptr;
    ReportGridStyles DBGStyles;

    // Generates the layout of the grid into frx. With AForDesign the layout becomes the
    // definition's banded design (the definition is marked changed) and the designer opens on
    // it; its save writes back into the definition. Throws ReportError when the grid shows no
    // column with a width.
    void ACreateFRDesingExecute(TTovReportDesigner *ADesigner, int AFRReportType, bool AForDesign);
    void SetReportDesign(TTovReportDesigner *ADesigner) { FDesigner = ADesigner; }
    TTovReportDesigner *ReportDesign() const { return FDesigner; }
    // The designer's save: SaveAs goes to the designer's file dialog; otherwise the layout
    // becomes the definition's banded design.
    bool frxDesigner1SaveReport(const tov::report::Layout &Report, bool SaveAs);
    // "ReportFilterText" and "FirmaUnvanı" are empty; other names are the report's own.
    bool frxGetValue(const QString &VarName, QVariant *Value);

    // The layout alone, for callers that show or export it themselves.
    tov::report::Layout GenerateLayout(const TTovReportDesigner &ADesigner, DefaultLayoutKind kind) const;

private:
    int FFRReportType = 0;
    TTovReportDesigner *FDesigner = nullptr;
};

} // namespace tov::reporttool
