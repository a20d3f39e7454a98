#pragma once
// Printing a report's text on a page printer with the report window's own paging: everything
// bold up to the first column underline, then page footers ("Sayfa : n") and the column
// headings repeated on every new page. Pure layout; the window draws the result.
#include <QString>
#include <QStringList>
#include <QVector>

namespace tov::reports {

struct PrintedLine {
    QString text;
    bool bold = false;
    bool pageEnd = false; // a new sheet starts after this line
};

// pageLength: lines per page as set; in landscape it shrinks by 210/297. 0 or less: no pages.
QVector<PrintedLine> layoutWindowsPages(const QStringList &lines, int pageLength, bool landscape);

// The widest of the first 16 lines.
int reportWidth(const QStringList &lines);

enum class OrientationOffer { None, Landscape, Portrait };
// Portrait and wider than the limit: offer landscape. Landscape, narrower than the limit and a
// printer font below 10: offer portrait.
OrientationOffer orientationOffer(const QStringList &lines, int limit, bool landscape, int fontSize);

} // namespace tov::reports
