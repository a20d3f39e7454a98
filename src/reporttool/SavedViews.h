#pragma once
// The saved views of a report's preview grid: five slots of the definition, each holding the
// grid's arrangement (columns, order, widths, visibility, grouping, sorting, summaries and the
// filter) followed by the page settings of the grid's printing. A slot counts as filled when it
// holds more than 10 bytes; a filled slot's caption is "Görünüm " and its number.
//
// A slot is UTF-8 INI text (CR LF): the grid's layout sections under the storage name
// "Görünüm <n>/", the section "@View" with the filter, then "@PageSettings" with the printing's
// own settings (base64), so the layout comes first and the page settings second.
#include "platform/grid/FilterNode.h"

#include <QByteArray>
#include <QString>

namespace tov::grid {
class GridView;
}

namespace tov::reporttool {

inline constexpr int SavedViewCount = 5;

bool SavedViewFilled(const QByteArray &slot);
QString SavedViewCaption(int number);

// The grid's view as slot content under the storage name of slot number.
QByteArray WriteSavedView(const tov::grid::GridView &grid, int number, const QByteArray &pageSettings);

struct SavedView {
    QString layoutText;        // the grid's layout sections (the storage name removed)
    tov::grid::FilterNode filter;
    bool filterActive = true;
    QByteArray pageSettings;
};
// Throws std::runtime_error with a Turkish message for content that is not a saved view.
SavedView ReadSavedView(const QByteArray &slot, int number);

// Puts a saved view on the grid: columns it names that the grid lacks are made, the grid's
// other columns are kept; the filter replaced. The page settings that follow the layout.
QByteArray ApplySavedView(tov::grid::GridView &grid, const QByteArray &slot, int number);

} // namespace tov::reporttool
