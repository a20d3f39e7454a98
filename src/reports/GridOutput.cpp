#include "reports/GridOutput.h"
#include "reports/Export.h"
#include "reports/ExportFiles.h"

#include "platform/db/DataSet.h"
#include "platform/grid/GridView.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QVector>

namespace tov::reports {

namespace {

QVector<int> visibleColumns(const tov::grid::GridView &grid)
{
    QVector<int> out;
    for (int c = 0; c < grid.columns().size(); ++c)
        if (grid.columns()[c].visible)
            out << c;
    return out;
}

QString captionOf(const tov::grid::GridColumn &c) { return c.caption.isEmpty() ? c.fieldName : c.caption; }

// The source rows of the data rows, in the grid's order, every row fetched.
QVector<int> dataRows(tov::grid::GridView &grid)
{
    while (grid.canFetchMore())
        grid.fetchMore();
    QVector<int> out;
    for (int d = 0; d < grid.displayRowCount(); ++d)
        if (const int source = grid.sourceRowAt(d); source >= 0)
            out << source;
    return out;
}

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

} // namespace

void ExportGridToHtml(tov::grid::GridView &grid, const QString &file, const QString &title)
{
    const QVector<int> columns = visibleColumns(grid);
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + escaped(title) +
                   QStringLiteral("</title></head>\n<body>\n<h3>") + escaped(title) +
                   QStringLiteral("</h3>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (int c : columns)
        html += QStringLiteral("<th>") + escaped(captionOf(grid.columns()[c])) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (int row : dataRows(grid)) {
        html += QStringLiteral("<tr>");
        for (int c : columns)
            html += QStringLiteral("<td>") + escaped(grid.cellText(row, c)) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");

    detail::ensureWritableFolder(file);
    const QString part = detail::partName(file);
    QFile out(part);
    const QByteArray bytes = html.toUtf8();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        QFile::remove(part);
        throw ExportError(QStringLiteral("Dosya yazılamadı: ") + file);
    }
    out.close();
    detail::commitPart(file);
}

void PrintGrid(tov::grid::GridView &grid, QPrinter &printer, const QString &title)
{
    const QVector<int> columns = visibleColumns(grid);
    const QVector<int> rows = dataRows(grid);
    QPainter p(&printer);
    if (!p.isActive())
        throw ExportError(QStringLiteral("Yazıcı açılamadı"));
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());

    // Column widths in device pixels: the grid's screen widths, narrowed together to the page.
    const double dpiScale = printer.resolution() / 96.0;
    QVector<int> widths;
    double total = 0;
    for (int c : columns) {
        widths << int(grid.columns()[c].width * dpiScale);
        total += widths.back();
    }
    if (total > area.width())
        for (int &w : widths)
            w = int(w * area.width() / total);

    QFont titleFont = p.font();
    titleFont.setPointSize(12);
    QFont bodyFont = p.font();
    bodyFont.setPointSize(8);
    QFont headFont = bodyFont;
    headFont.setBold(true);
    const int titleHeight = QFontMetrics(titleFont, &printer).height() * 2;
    const int lineHeight = QFontMetrics(bodyFont, &printer).height() + int(2 * dpiScale);
    const int pad = int(2 * dpiScale);

    auto header = [&](int &y) {
        p.setFont(titleFont);
        p.drawText(QRect(area.left(), area.top(), area.width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, title);
        y = area.top() + titleHeight;
        p.setFont(headFont);
        int x = area.left();
        for (int i = 0; i < columns.size(); ++i) {
            p.drawText(QRect(x + pad, y, widths[i] - 2 * pad, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       captionOf(grid.columns()[columns[i]]));
            x += widths[i];
        }
        y += lineHeight;
        p.drawLine(area.left(), y, x, y);
        p.setFont(bodyFont);
    };

    int y = 0;
    header(y);
    for (int row : rows) {
        if (y + lineHeight > area.bottom()) {
            printer.newPage();
            header(y);
        }
        int x = area.left();
        for (int i = 0; i < columns.size(); ++i) {
            const tov::grid::ValueType type = grid.columnType(grid.columns()[columns[i]].fieldName);
            const bool right = type == tov::grid::ValueType::Integer || type == tov::grid::ValueType::Float;
            p.drawText(QRect(x + pad, y, widths[i] - 2 * pad, lineHeight),
                       (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, grid.cellText(row, columns[i]));
            x += widths[i];
        }
        y += lineHeight;
    }
}

void WithGridFieldsVisible(const tov::grid::GridView &grid, tov::db::DataSet &dataSet, const std::function<void()> &work)
{
    auto showAll = [&] {
        for (int i = 0; i < dataSet.fieldCount(); ++i)
            dataSet.field(i).setVisible(true);
    };
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const tov::grid::GridColumn *c = grid.column(dataSet.field(i).fieldName());
        dataSet.field(i).setVisible(c && c->visible);
    }
    try {
        work();
    } catch (...) {
        showAll();
        throw;
    }
    showAll();
}

} // namespace tov::reports
