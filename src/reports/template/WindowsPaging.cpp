/*
 * Turns a report's plain text lines into printed lines with bold flags, page footers and repeated
 * column headings. layoutWindowsPages works in one pass and uses ruleOf to spot underlines of '-'
 * and '='. Pages are broken only once a '-' underline has been met, because the headings to repeat
 * are taken from there. orientationOffer stands apart from this and compares reportWidth with a
 * limit.
 */
#include "reports/template/WindowsPaging.h"

namespace tov::reports {

namespace {

// Only blanks and `mark`, and at least one of each.
bool ruleOf(const QString &line, QChar mark)
{
    bool blank = false, marked = false;
    for (QChar c : line) {
        if (c == u' ')
            blank = true;
        else if (c == mark)
            marked = true;
        else
            return false;
    }
    return blank && marked;
}

} // namespace

QVector<PrintedLine> layoutWindowsPages(const QStringList &lines, int pageLength, bool landscape)
{
    // Integer division rounds down, so 60 lines become 42 in landscape (12600 / 297).
    const int first = landscape ? pageLength * 210 / 297 : pageLength;
    int p = first;
    bool bold = true;
    QString h1, h2;
    bool headed = false;
    QVector<PrintedLine> out;
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (headed && p > 0 && i > 0 && i % p == 0) {
            out.push_back({QString(), bold});
            out.push_back({QStringLiteral(" ___________"), true});
            // The number uses p before it shrinks: with first = 42 the break at index 42 gives 41
            // / 42 + 1 = 1, and with p = 39 the next one, at 78, gives 77 / 39 + 1 = 2.
            out.push_back({QStringLiteral(" Sayfa : %1 ").arg((i - 1) / p + 1), true, true});
            if (i != count - 1) {
                for (int k = 0; k < 3; ++k)
                    out.push_back({QString(), false});
                out.push_back({h1, false});
                out.push_back({h2, false});
            }
            bold = false;
            // Later pages leave room for the repeated headings; a page too short keeps its length.
            p = first - 3 >= 1 ? first - 3 : first;
        }
        if (headed && ruleOf(lines[i], u'='))
            bold = true;
        out.push_back({lines[i], bold});
        if (ruleOf(lines[i], u'-')) {
            h1 = i > 0 ? lines[i - 1] : QString();
            h2 = lines[i];
            headed = true;
            bold = false;
        }
    }
    if (headed && p > 0) {
        // With count = 50 and p = 39, b is 11 and 26 blank lines push the last footer down.
        const qsizetype b = count % p;
        if (b < p - 3) {
            for (qsizetype k = 0; k < p - b - 2; ++k)
                out.push_back({QString(), false});
            out.push_back({QStringLiteral(" ___________"), true});
            out.push_back({QStringLiteral(" Sayfa : %1").arg((count - 1) / p + 1), true});
        }
    }
    return out;
}

int reportWidth(const QStringList &lines)
{
    int width = 0;
    for (qsizetype i = 0; i < lines.size() && i < 16; ++i)
        width = qMax(width, int(lines[i].size()));
    return width;
}

OrientationOffer orientationOffer(const QStringList &lines, int limit, bool landscape, int fontSize)
{
    const int w = reportWidth(lines);
    if (!landscape && w > limit)
        return OrientationOffer::Landscape;
    if (landscape && w < limit && fontSize < 10)
        return OrientationOffer::Portrait;
    return OrientationOffer::None;
}

} // namespace tov::reports
