#include "reports/GridOutput.h"
#include "reports/Export.h"
#include "reports/ExportFiles.h"

#include "platform/db/DataSet.h"
#include "platform/grid/GridView.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QDateTime>
#include "platform/ui/Clock.h"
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

// Every row passing the filter in the grid's order, collapsed groups' rows too.
QVector<int> allRows(tov::grid::GridView &grid)
{
    while (grid.canFetchMore())
        grid.fetchMore();
    QVector<int> out;
    for (int r : grid.rowOrder())
        out << r;
    return out;
}

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// The bytes into file, whole or not at all.
void writeWhole(const QString &file, const QByteArray &bytes)
{
    detail::ensureWritableFolder(file);
    const QString part = detail::partName(file);
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        QFile::remove(part);
        throw ExportError(QStringLiteral("Dosya yazılamadı: ") + file);
    }
    out.close();
    detail::commitPart(file);
}

// A cell's text on one line: tabs and line breaks become blanks.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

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
    writeWhole(file, html.toUtf8());
}

void ExportGridToText(tov::grid::GridView &grid, const QString &file)
{
    const QVector<int> columns = visibleColumns(grid);
    QStringList lines, cells;
    for (int c : columns)
        cells << oneLine(captionOf(grid.columns()[c]));
    lines << cells.join(u'\t');
    for (int row : allRows(grid)) {
        cells.clear();
        for (int c : columns)
            cells << oneLine(grid.cellText(row, c));
        lines << cells.join(u'\t');
    }
    writeWhole(file, QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

void ExportGridToXml(tov::grid::GridView &grid, const QString &file, const QString &title)
{
    const QVector<int> columns = visibleColumns(grid);
    auto attr = [](const QString &text) { return text.toHtmlEscaped(); };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Liste Baslik=\"") + attr(title) + QStringLiteral("\">\n<Kolonlar>\n");
    for (int c : columns)
        xml += QStringLiteral("<Kolon Alan=\"") + attr(grid.columns()[c].fieldName) + QStringLiteral("\" Baslik=\"") +
               attr(captionOf(grid.columns()[c])) + QStringLiteral("\"/>\n");
    xml += QStringLiteral("</Kolonlar>\n");
    for (int row : allRows(grid)) {
        xml += QStringLiteral("<Satir>");
        for (int c : columns)
            xml += QStringLiteral("<Deger Alan=\"") + attr(grid.columns()[c].fieldName) + QStringLiteral("\">") +
                   grid.cellText(row, c).toHtmlEscaped() + QStringLiteral("</Deger>");
        xml += QStringLiteral("</Satir>\n");
    }
    xml += QStringLiteral("</Liste>\n");
    writeWhole(file, xml.toUtf8());
}

namespace {

QString pageTitle(QString text, int page, int pages, const QDateTime &at)
{
    text.replace(QStringLiteral("[Sayfa #]"), QString::number(page)).replace(QStringLiteral("[Page #]"), QString::number(page));
    text.replace(QStringLiteral("[Toplam Sayfalar]"), QString::number(pages)).replace(QStringLiteral("[Total Pages]"), QString::number(pages));
    const QString date = at.date().toString(QStringLiteral("dd.MM.yyyy"));
    text.replace(QStringLiteral("[Tarih Yazdırma]"), date).replace(QStringLiteral("[Date Printed]"), date);
    text.replace(QStringLiteral("[Saat Yazdırma]"), at.time().toString(QStringLiteral("HH:mm:ss")));
    text.replace(u'\r', u'\n');
    return text;
}

GridPreviewShower &previewShower()
{
    static GridPreviewShower shower = [](QPrintPreviewDialog &dialog) { dialog.exec(); };
    return shower;
}

} // namespace

void PrintGrid(tov::grid::GridView &grid, QPrinter &printer, const QString &title, const GridPrintTitles &titles)
{
    const QVector<int> columns = visibleColumns(grid);
    const QVector<int> rows = dataRows(grid);
    QPainter p(&printer);
    if (!p.isActive())
        throw ExportError(QStringLiteral("Yazıcı açılamadı"));
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    const QDateTime printedAt = tov::ui::now();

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
    if (!titles.titleFont.isEmpty())
        titleFont.setFamily(titles.titleFont);
    titleFont.setPointSize(titles.titlePointSize);
    QFont bodyFont = p.font();
    bodyFont.setPointSize(8);
    QFont headFont = bodyFont;
    headFont.setBold(true);
    const int titleHeight = QFontMetrics(titleFont, &printer).height() * 2;
    const int lineHeight = QFontMetrics(bodyFont, &printer).height() + int(2 * dpiScale);
    const int footerHeight = titles.footerRight.isEmpty() ? 0 : lineHeight * 2;
    const int pad = int(2 * dpiScale);
    const int bottom = area.bottom() - footerHeight;
    const int perPage = std::max(1, (bottom - area.top() - titleHeight - lineHeight) / lineHeight);
    const int pages = std::max(1, int((rows.size() + perPage - 1) / perPage));
    int pageNo = 1;

    auto header = [&](int &y) {
        p.setFont(titleFont);
        p.drawText(QRect(area.left(), area.top(), area.width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, title);
        if (!titles.headerRight.isEmpty()) {
            p.setFont(bodyFont);
            p.drawText(QRect(area.left(), area.top(), area.width(), titleHeight), Qt::AlignRight | Qt::AlignTop,
                       pageTitle(titles.headerRight, pageNo, pages, printedAt));
        }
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
    auto footer = [&] {
        if (titles.footerRight.isEmpty())
            return;
        p.setFont(bodyFont);
        p.drawText(QRect(area.left(), bottom, area.width(), footerHeight), Qt::AlignRight | Qt::AlignVCenter,
                   pageTitle(titles.footerRight, pageNo, pages, printedAt));
    };

    int y = 0;
    header(y);
    int onPage = 0;
    for (int row : rows) {
        if (onPage == perPage) {
            footer();
            printer.newPage();
            ++pageNo;
            header(y);
            onPage = 0;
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
        ++onPage;
    }
    footer();
}

GridPreviewShower SetGridPreviewShower(GridPreviewShower shower)
{
    GridPreviewShower previous = std::move(previewShower());
    previewShower() = shower ? std::move(shower) : [](QPrintPreviewDialog &dialog) { dialog.exec(); };
    return previous;
}

void PreviewGrid(tov::grid::GridView &grid, const QString &title, const GridPrintTitles &titles)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, grid.window());
    dialog.setObjectName(QStringLiteral("dxComponentPrinter1Preview"));
    dialog.setWindowTitle(title);
    QString failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        try {
            PrintGrid(grid, *target, title, titles);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    previewShower()(dialog);
    if (!failure.isEmpty())
        throw ExportError(failure);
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
