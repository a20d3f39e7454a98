/*
 * Lays out lines for raw printing by putting form feeds into the text itself. Both layouts hand
 * paginate a rule for where pages end; it inserts the repeated header below each end, so header
 * lines count toward the next page. The form feeds then act as page marks: longBillJobs cuts the
 * laid out lines at them, so layout comes before splitting, and encoding comes last.
 */
#include "reports/template/DosPaging.h"

namespace tov::reports {

namespace {
const QChar kFormFeed = QChar(12);
}

PageHeader findPageHeader(const QStringList &lines, const QString &header1, const QString &header2)
{
    // A header2 given without header1 is ignored and the search runs.
    if (!header1.isEmpty())
        return {header1, header2};
    for (qsizetype i = 3; i < lines.size(); ++i)
        if (lines[i].contains(QLatin1String("-- --")) || lines[i].contains(QLatin1String("--  --")))
            return {lines[i - 1], lines[i]};
    return {};
}

// Walks the lines and ends a page wherever `breakAt` says so.
template <class BreakAt>
static QStringList paginate(QStringList out, const PageHeader &header, const QString &pageEnd, BreakAt breakAt,
                            const std::function<bool(qsizetype)> &headerFits)
{
    // The last line gets no page end here; that is left to the final form feed.
    for (qsizetype i = 1; i < out.size() - 1; ++i) {
        if (!breakAt(i))
            continue;
        out[i] += pageEnd;
        if (!header.isEmpty() && headerFits(i)) {
            // line2 goes in first and line1 then pushes it down.
            out.insert(i + 1, header.line2);
            out.insert(i + 1, header.line1);
        }
    }
    return out;
}

QStringList layoutDosText(const QStringList &lines, const PageHeader &header, const DosPageSettings &settings)
{
    if (lines.isEmpty())
        return {};
    QStringList out = lines;
    if (settings.condensed)
        out[0] += QChar(15);
    if (settings.linesPerPage > 0) {
        // A page of one line still breaks after every line.
        const qsizetype period = qMax(1, settings.linesPerPage - 1);
        // With 55 lines per page the breaks fall on indices 54, 108 and so on. A shorter period
        // than 3 would let the two inserted header lines reach the next break by themselves,
        // without end.
        out = paginate(out, header, QString(kFormFeed), [&](qsizetype i) { return i % period == 0; },
                       [&](qsizetype) { return period >= 3; });
    }
    if (settings.finalFormFeed) {
        // A last page that is already full takes the form feed on its last line: a line of its
        // own would stand on the next sheet and eject it blank.
        qsizetype lastBreak = -1;
        for (qsizetype i = out.size() - 1; i >= 0 && lastBreak < 0; --i)
            if (out[i].contains(kFormFeed))
                lastBreak = i;
        // Counts the line end after the last form feed: 109 lines at 55 per page break at index
        // 54, so the last page holds 109 - 54 = 55 and is full.
        const qsizetype onLastPage = lastBreak < 0 ? out.size() : out.size() - lastBreak;
        if (settings.linesPerPage > 0 && onLastPage >= qMax(2, settings.linesPerPage))
            out.last() += kFormFeed;
        else
            out << QString(kFormFeed);
    }
    return out;
}

QString longBillPaperCode()
{
    return QString(QChar(27)) + QChar(99) + QChar(48) + QChar(4);
}

QStringList layoutLongBill(const QStringList &lines, const PageHeader &header, const LongBillSettings &settings)
{
    if (lines.isEmpty())
        return {};
    QStringList out = lines;
    if (settings.condensed)
        out[0] += QChar(15);
    if (settings.pageBreaks) {
        const qsizetype first = settings.firstPageLines > 0 ? settings.firstPageLines : 40;
        // Later pages are 15 lines shorter; a first page too short for that keeps its length.
        const qsizetype shift = first - 15 >= 3 ? 15 : 0;
        bool broken = false;
        out = paginate(
            out, header, QString(kFormFeed) + longBillPaperCode(),
            [&](qsizetype i) {
                // With first at 40 the breaks fall on 40, 60 and 85, as 75 and 100 are multiples
                // of 25. The rule remembers its first break, so indices must be asked in rising
                // order.
                const qsizetype k = broken ? shift : 0;
                if ((i + k) % (first - k) != 0)
                    return false;
                broken = true;
                return true;
            },
            [&](qsizetype) { return first - shift >= 3; });
    }
    if (settings.finalFormFeed)
        out << QString(kFormFeed);
    return out;
}

QVector<QStringList> longBillJobs(const QStringList &laidOut)
{
    QVector<QStringList> jobs;
    QStringList piece;
    for (const QString &line : laidOut) {
        piece << line;
        if (line.contains(kFormFeed)) {
            jobs << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        jobs << piece;
    // Added after layout, so these lines are not counted in the page lengths.
    for (qsizetype j = 1; j < jobs.size(); ++j)
        for (int k = 0; k < 11; ++k)
            jobs[j].insert(1, QString());
    return jobs;
}

QByteArray encodeDosLines(const QStringList &lines, tov::text::CodePage page)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return tov::text::encode(text, page);
}

} // namespace tov::reports
