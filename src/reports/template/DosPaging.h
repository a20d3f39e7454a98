#pragma once
// Page layout of raw ("DOS") printing: the condensed code, a form feed at every page end, the
// page header repeated at the top of each new page, a final form feed; and the long bills of
// the restaurant printers, whose later pages are shorter and may go out as jobs of their own.
// Lines stay text until they are written: encodeDosLines converts each one to the printer's
// code page exactly once.
#include "platform/text/CodePage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tov::reports {

struct DosPageSettings {
    bool condensed = true;      // character 15 at the end of the first line
    int linesPerPage = 55;      // 0 or less: no page breaks
    bool finalFormFeed = true;  // a last line holding a form feed
};

// The page header of a text: the given lines, or else the line before the first dash rule
// with column gaps ("-- --" or "--  --") from the fourth line on, and that rule. Empty when
// there is none.
struct PageHeader {
    QString line1, line2;
    bool isEmpty() const { return line1.isEmpty() && line2.isEmpty(); }
};
PageHeader findPageHeader(const QStringList &lines, const QString &header1, const QString &header2);

// The lines of a raw print job. A page holds linesPerPage printed lines: the form feed ends the
// last line of a page, and the line end after it is the new page's first line. The header is
// repeated only on pages that leave room for it and one more line (four lines or more), so the
// layout always ends. A page of one line counts as two (the line end after a form feed always
// takes one).
QStringList layoutDosText(const QStringList &lines, const PageHeader &header, const DosPageSettings &settings);

struct LongBillSettings {
    bool condensed = true;
    bool pageBreaks = true;        // "DOS Çıktı Satır Sayısı" not 0
    bool finalFormFeed = true;
    int firstPageLines = 40;
    bool piecesAsJobs = true;      // every page its own job
};
// The paper code written after each page's form feed.
QString longBillPaperCode();
// Breaks after line index F on the first page, then wherever index + 15 is a multiple of F - 15.
// A first page of 17 lines or fewer keeps F for the later pages as well.
QStringList layoutLongBill(const QStringList &lines, const PageHeader &header, const LongBillSettings &settings);
// The jobs of a long bill printed page by page: the lines up to each form feed, then whatever
// follows the last one; every job after the first has 11 empty lines after its first line.
QVector<QStringList> longBillJobs(const QStringList &laidOut);

// Each line followed by CR LF, in the code page.
QByteArray encodeDosLines(const QStringList &lines, tov::text::CodePage page);

} // namespace tov::reports
