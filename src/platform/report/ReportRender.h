#pragma once
// The renderers of a prepared report: painting (screen, printer, PDF), HTML, xlsx and the
// character grid of dot-matrix pages. File writers write to a temporary file and rename it at
// the end, so a failure leaves no half-written file; every failure throws ReportError.
#include "PreparedReport.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

namespace tov::report {

// Paints one page; the painter maps 96-dpi pixels of the page onto its device, whose logical
// dpi is deviceDpi (fonts are sized for it).
void paintPage(QPainter &painter, const PreparedReport &report, int page, double deviceDpi);
// A page as an image at a zoom (1 = 96 dpi).
QImage renderPageImage(const PreparedReport &report, int page, double zoom = 1.0);

void writePdf(const PreparedReport &report, const QString &path);
// Prints pages first..last (1-based; 0 = all) on a set-up printer.
void printReport(const PreparedReport &report, QPrinter &printer, int firstPage = 0, int lastPage = 0);
void writeHtml(const PreparedReport &report, const QString &path);
// Texts go into cells by clusters of their rows and columns; numbers shown with the report's
// separators become numbers.
void writeXlsx(const PreparedReport &report, const QString &path);

// Dot-matrix pages as lines of characters (9.6 × 16 pixels per character), pages separated by
// a form feed. Graphic pages are laid on the same grid.
QString renderText(const PreparedReport &report);

} // namespace tov::report
