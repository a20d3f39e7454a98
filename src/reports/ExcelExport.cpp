// Workbooks through libxlsxwriter in its constant-memory mode: rows go to disk as they are
// written, so the largest list costs one row of memory beyond the dataset itself. The title
// block and the column titles come first, the data after them, in row order.
#include "reports/Export.h"
#include "reports/GridOutput.h"
#include "platform/grid/GridView.h"
#include "reports/ExportFiles.h"

#include "core/Globals.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "StdForms/WaitWindow.h"
#include "platform/db/DataSet.h"
#include "platform/report/XlsxApi.h"
#include "platform/ui/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>

namespace tov::reports {

using namespace tov::core;
using tov::stdforms::RestoreCursor;
using tov::stdforms::ShowBusyCursor;
using tov::db::FieldType;
using tov::stdforms::RestoreCursor;
using tov::stdforms::ShowBusyCursor;

// Column numbers start at 1, and the letters form a base-26 system without a zero. Results stay
// between A and ZZ: zero or less gives A, 703 or more gives ZZ.
QString ExcelColumnName(int n)
{
    if (n <= 0)
        return QStringLiteral("A");
    if (n >= 703)
        return QStringLiteral("ZZ");
    auto letter = [](int i) { return QChar(u'A' + i - 1); };
    if (n <= 26)
        return QString(letter(n));
    // A multiple of 26 ends in Z and borrows one from the first letter: 52 gives 2 and remainder
    // 0, so first drops to 1 and the name is AZ. 53 gives 2 and 1, which is BA.
    int first = n / 26;
    if (n % 26 == 0)
        --first;
    const int second = n % 26 == 0 ? 26 : n % 26;
    return QString(letter(first)) + letter(second);
}

// Drops the forbidden characters and cuts to 30, within Excel's limit of 31 for sheet names: "Oda:
// 1/2" becomes "Oda 12". A blank result becomes "Rapor". The exports that choose their own file
// name use this result for it too, so equal titles lead to the same file.
QString ExcelSheetName(const QString &title)
{
    static const QString forbidden = QStringLiteral(",\\/*[]?():\"'");
    QString name;
    for (QChar c : title)
        if (!forbidden.contains(c))
            name += c;
    name = name.left(30);
    return name.trimmed().isEmpty() ? QStringLiteral("Rapor") : name;
}

namespace {

// Library calls go through here, so a library that reports an error ends the export with an
// ExportError before the first call.
const tov::report::XlsxApi &xl()
{
    const tov::report::XlsxApi &api = tov::report::libxlsxwriter();
    if (!api.error.isEmpty())
        throw ExportError(api.error);
    return api;
}

// Colours as the exporter was designed with (the platform's BGR numbers turned to RGB).
constexpr lxw_color_t kTitleBack = 0x004080;   // 8404992
constexpr lxw_color_t kDataBack = 0xFFFFCC;    // 13434879
constexpr lxw_color_t kHeadingBlue = 0x000080; // 8388608
constexpr qsizetype kMaxCellText = 32767;           // characters a cell holds

enum class CellKind { Text, Integer, Number, Boolean, Date, DateTime, Time, None };

// Blobs map to None and are written as blank cells; types not named here are written as text.
CellKind kindOf(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::SmallInt:
        return CellKind::Integer;
    case FieldType::Float:
    case FieldType::Decimal:
        return CellKind::Number;
    case FieldType::Boolean:
        return CellKind::Boolean;
    case FieldType::Date:
        return CellKind::Date;
    case FieldType::DateTime:
        return CellKind::DateTime;
    case FieldType::Time:
        return CellKind::Time;
    case FieldType::Blob:
        return CellKind::None;
    default:
        return CellKind::Text;
    }
}

// Milliseconds become part of the seconds: 12 s and 250 ms give 12.25.
lxw_datetime toLxw(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second()) + t.msec() / 1000.0};
}

// field is the index in the dataset, which differs from the sheet column once a hidden field is
// skipped. width starts as a minimum and is adjusted while text cells are written. The format
// belongs to the workbook.
struct Column {
    int field;
    CellKind kind;
    lxw_format *format;
    int width;
};

// Owns the library's workbook and its part file. Output reaches its final name only through
// finish(); leaving the scope any other way, such as by an exception, closes the workbook and
// deletes the part file.
class Workbook {
public:
    explicit Workbook(const QString &file) : file_(file)
    {
        detail::ensureWritableFolder(file);
        part_ = detail::partName(file);
        // Removes a part file left by an earlier run.
        QFile::remove(part_);
        // The temporary row files go to the target's own folder. The byte array must stay alive
        // until workbookNewOpt returns, because options holds only a pointer into it.
        const QByteArray tmp = QFile::encodeName(QFileInfo(file).absolutePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char *>(tmp.constData());
        // Lets the zip container grow past the 4 GB limit of the classic format.
        options.use_zip64 = LXW_TRUE;
        wb_ = xl().workbookNewOpt(QFile::encodeName(part_).constData(), &options);
        if (!wb_)
            throw ExportError(QStringLiteral("Excel dosyası oluşturulamadı: ") + file);
    }
    ~Workbook()
    {
        if (wb_) { // not finished: nothing is left behind
            xl().close(wb_);
            QFile::remove(part_);
        }
    }
    lxw_workbook *get() const { return wb_; }
    lxw_format *format() { return xl().addFormat(wb_); }
    void finish()
    {
        // Closing assembles the file, so write errors such as a full disk can surface here.
        const lxw_error err = xl().close(wb_);
        // The library has released the workbook even when close fails. Clearing the pointer before
        // the throw keeps the destructor from closing it twice.
        wb_ = nullptr;
        if (err != LXW_NO_ERROR) {
            QFile::remove(part_);
            throw ExportError(QStringLiteral("Excel dosyası yazılamadı: ") + file_ + QStringLiteral(" (") +
                              QString::fromUtf8(xl().strerror(err)) + u')');
        }
        detail::commitPart(file_);
    }

private:
    QString file_, part_;
    lxw_workbook *wb_ = nullptr;
};

// Each call creates a new format, owned by the workbook and freed with it. Callers share one per
// kind of value instead of making one per cell. A null numberFormat leaves Excel's general format.
lxw_format *dataFormat(Workbook &wb, bool colours, const char *numberFormat)
{
    lxw_format *f = wb.format();
    xl().setFontName(f, "Arial");
    xl().setFontSize(f, 8);
    xl().setBorder(f, LXW_BORDER_THIN);
    if (colours)
        xl().setBgColor(f, kDataBack);
    if (numberFormat)
        xl().setNumFormat(f, numberFormat);
    return f;
}

// visibleOnly skips fields whose isVisible() is false; by default hidden fields are written too.
struct Sheet {
    QString file;
    QString sheetName;
    bool visibleOnly = false;
};

// Writes the workbook: title block (rows 1 to 3), column titles (row 5), data from row 6.
void writeWorkbook(tov::db::DataSet &ds, const QString &title, const Sheet &sheet)
{
    // Created first, so that a throw further down discards the part file.
    Workbook wb(sheet.file);
    const bool colours = GetParam(QStringLiteral("Excel"), QStringLiteral("Excelde Background Renkleri Kullan"), QStringLiteral("1")) == u"1";
    lxw_worksheet *ws = xl().addWorksheet(wb.get(), sheet.sheetName.toUtf8().constData());
    if (!ws)
        throw ExportError(QStringLiteral("Geçersiz sayfa adı: ") + sheet.sheetName);

    QVector<Column> columns;
    lxw_format *text = dataFormat(wb, colours, nullptr);
    lxw_format *integer = dataFormat(wb, colours, "0");
    lxw_format *number = dataFormat(wb, colours, "#,##0.00");
    lxw_format *date = dataFormat(wb, colours, "dd.mm.yyyy");
    lxw_format *dateTime = dataFormat(wb, colours, "dd.mm.yyyy hh:mm:ss");
    lxw_format *time = dataFormat(wb, colours, "hh:mm:ss");
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const tov::db::Field &f = ds.field(i);
        if (sheet.visibleOnly && !f.isVisible())
            continue;
        const CellKind k = kindOf(f.dataType());
        lxw_format *fmt = text;
        int width = 8;
        switch (k) {
        case CellKind::Integer: fmt = integer; break;
        case CellKind::Number: fmt = number; width = 12; break;
        case CellKind::Date: fmt = date; width = 10; break;
        case CellKind::DateTime: fmt = dateTime; width = 18; break;
        case CellKind::Time: fmt = time; break;
        default: break;
        }
        // The column name plus two characters can raise the minimum: an integer column named with
        // 10 letters starts at 12 instead of 8.
        columns.append({i, k, fmt, std::max<int>(width, int(f.fieldName().size()) + 2)});
    }
    const int last = int(columns.size()); // L, the last table column (1-based)
    // The zero-based index of the last column: 30 columns give "AD" and 29. With no columns
    // ExcelColumnName(0) gives "A", so the title block still has column 0 to go to.
    const lxw_col_t lastCol = xl().nameToCol(ExcelColumnName(last).toLatin1().constData());

    // Title block.
    lxw_format *small = wb.format();
    xl().setFontSize(small, 8);
    lxw_format *smallDate = wb.format();
    xl().setFontSize(smallDate, 8);
    xl().setAlign(smallDate, LXW_ALIGN_RIGHT);
    xl().setNumFormat(smallDate, "dd.mm.yyyy");
    lxw_format *smallTime = wb.format();
    xl().setFontSize(smallTime, 8);
    xl().setAlign(smallTime, LXW_ALIGN_RIGHT);
    xl().setNumFormat(smallTime, "hh:mm:ss");
    lxw_format *heading = wb.format();
    xl().setFontSize(heading, 14);
    xl().setFontColor(heading, kHeadingBlue);
    xl().setAlign(heading, LXW_ALIGN_CENTER);
    xl().setAlign(heading, LXW_ALIGN_VERTICAL_CENTER);
    const QDateTime now = tov::ui::now();
    lxw_datetime today = toLxw(QDateTime(now.date(), QTime(0, 0)));
    // A zero date tells the library to store a time of day only.
    lxw_datetime clock = lxw_datetime{0, 0, 0, now.time().hour(), now.time().minute(), double(now.time().second())};
    // In constant-memory mode a row is flushed once a later one begins, and cells written to it
    // afterwards are lost. Keep the writes from here on in ascending row order.
    xl().writeString(ws, 0, 0, "Tovarin", small);
    xl().writeDatetime(ws, 0, lastCol, &today, smallDate);
    xl().writeString(ws, 1, 0, CurrentHotelName.toUtf8().constData(), small);
    xl().writeDatetime(ws, 1, lastCol, &clock, smallTime);
    const QByteArray titleText = title.trimmed().toUtf8();
    // The library refuses to merge a single cell, so a one-column sheet gets a plain string.
    if (lastCol > 0)
        xl().mergeRange(ws, 2, 0, 2, lastCol, titleText.constData(), heading);
    else
        xl().writeString(ws, 2, 0, titleText.constData(), heading);

    // Column titles.
    lxw_format *titleFormat = wb.format();
    xl().setBold(titleFormat);
    xl().setFontName(titleFormat, "Arial");
    xl().setFontSize(titleFormat, 10);
    xl().setFontColor(titleFormat, LXW_COLOR_WHITE);
    xl().setBorder(titleFormat, LXW_BORDER_THIN);
    if (colours)
        xl().setBgColor(titleFormat, kTitleBack);
    for (int c = 0; c < columns.size(); ++c)
        xl().writeString(ws, 4, lxw_col_t(c), ds.field(columns[c].field).fieldName().toUtf8().constData(), titleFormat);

    // Data, from the first row.
    const int rows = ds.recordCount();
    // Five rows lie above the data, which leaves 1048576 - 5 = 1048571 rows. A longer list is
    // refused before any data row is written.
    if (rows > int(LXW_ROW_MAX) - 5)
        throw ExportError(QStringLiteral("Excel sayfası en fazla %1 satır alır; bu liste %2 satır.").arg(LXW_ROW_MAX - 5).arg(rows));
    // One buffer serves all text cells, which saves an allocation per cell.
    QByteArray utf8;
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 5);
        for (int c = 0; c < columns.size(); ++c) {
            Column &col = columns[c];
            const QVariant v = ds.valueAt(r, col.field);
            const lxw_col_t x = lxw_col_t(c);
            if (v.isNull() || !v.isValid() || col.kind == CellKind::None) {
                // A blank cell with a format keeps the border and background, so the table shows
                // no gaps.
                xl().writeBlank(ws, row, x, col.format);
                continue;
            }
            switch (col.kind) {
            case CellKind::Integer:
            case CellKind::Number: {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok) {
                    xl().writeNumber(ws, row, x, d, col.format);
                    break;
                }
                // A value that does not convert to a number is written as its text instead of
                // being lost.
                [[fallthrough]];
            }
            case CellKind::Text:
            default: {
                const QString s = v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData()) : v.toString();
                // The library rejects a longer string, so the text is cut to fit.
                const QStringView text = QStringView(s).left(kMaxCellText);
                // Text of 20 characters asks for a width of 22; growth stops at 80. Numbers and
                // dates keep the starting width.
                if (text.size() + 2 > col.width)
                    col.width = std::min<int>(int(text.size()) + 2, 80);
                utf8.clear();
                detail::appendUtf8(utf8, text);
                xl().writeString(ws, row, x, utf8.constData(), col.format);
                break;
            }
            case CellKind::Boolean:
                xl().writeBoolean(ws, row, x, v.toBool(), col.format);
                break;
            case CellKind::Date:
            case CellKind::DateTime:
            case CellKind::Time: {
                // QDate and QTime values are converted by hand below. A QTime has no day, so it
                // borrows one to form a valid QDateTime.
                QDateTime dt = v.toDateTime();
                if (v.typeId() == QMetaType::QDate)
                    dt = QDateTime(v.toDate(), QTime(0, 0));
                else if (v.typeId() == QMetaType::QTime)
                    dt = QDateTime(QDate(1899, 12, 31), v.toTime());
                if (!dt.isValid()) {
                    xl().writeBlank(ws, row, x, col.format);
                    break;
                }
                lxw_datetime value = toLxw(dt);
                // Drops the day again for time columns, leaving the fraction of a day: 12:00 is
                // stored as 0.5.
                if (col.kind == CellKind::Time)
                    value.year = value.month = value.day = 0;
                xl().writeDatetime(ws, row, x, &value, col.format);
                break;
            }
            }
        }
    }
    // The widths are known only after the last row. The library keeps column settings until the
    // file is assembled, so they may come after the data.
    for (int c = 0; c < columns.size(); ++c)
        xl().setColumn(ws, lxw_col_t(c), lxw_col_t(c), columns[c].width, nullptr);
    wb.finish();
}

// The destructor restores the cursor on exceptions too.
struct BusyScope {
    BusyScope() { ShowBusyCursor(); }
    ~BusyScope() { RestoreCursor(); }
};

} // namespace

// Writes hidden fields as well, under a fixed sheet name, and returns the path of the file.
QString ExportDatasetToExcel(tov::db::DataSet &DataSet, const QString &Title)
{
    BusyScope busy;
    // The setting asks to save without opening, so "0" is the value that opens the file.
    const bool show = GetParam(QStringLiteral("Excel"), QStringLiteral("Exceli Açmadan Kaydet"), QStringLiteral("0")) == u"0";
    Sheet sheet;
    sheet.file = detail::exportFolder() + ExcelSheetName(Title) + QStringLiteral(".xlsx");
    sheet.sheetName = QStringLiteral("Tovarin");
    writeWorkbook(DataSet, Title, sheet);
    if (show)
        OpenWithDesktop(sheet.file);
    return sheet.file;
}

// The caller chooses the file, which is not opened here; hidden fields are left out.
void ExportGridToExcel(tov::db::DataSet &DataSet, const QString &Title, const QString &File)
{
    BusyScope busy;
    Sheet sheet;
    sheet.file = File;
    sheet.sheetName = ExcelSheetName(Title);
    sheet.visibleOnly = true;
    writeWorkbook(DataSet, Title, sheet);
}

// Exports the grid as it stands, with its visible columns and its row order, rather than the
// dataset. Titles take row 0 and data starts at row 1. valuesAsShown writes the displayed text;
// otherwise numbers, booleans and dates keep their types, so Excel can sum and sort them.
void ExportGridRowsToExcel(tov::grid::GridView &grid, const QString &file, const QString &title, bool valuesAsShown)
{
    BusyScope busy;
    // Loads the remaining rows first; otherwise the export would end at the last row fetched so
    // far.
    while (grid.canFetchMore())
        grid.fetchMore();
    Workbook wb(file);
    lxw_worksheet *ws = xl().addWorksheet(wb.get(), ExcelSheetName(title).toUtf8().constData());
    if (!ws)
        throw ExportError(QStringLiteral("Geçersiz sayfa adı: ") + title);
    lxw_format *head = wb.format();
    xl().setBold(head);
    lxw_format *date = wb.format();
    xl().setNumFormat(date, "dd.mm.yyyy");
    lxw_format *dateTime = wb.format();
    xl().setNumFormat(dateTime, "dd.mm.yyyy hh:mm:ss");
    QVector<int> columns;
    QVector<int> widths;
    for (int c = 0; c < grid.columns().size(); ++c)
        if (grid.columns()[c].visible) {
            const tov::grid::GridColumn &col = grid.columns()[c];
            const QString caption = col.caption.isEmpty() ? col.fieldName : col.caption;
            // The size of columns is the next free sheet column: with grid columns 0 and 2
            // visible, they land in 0 and 1.
            xl().writeString(ws, 0, lxw_col_t(columns.size()), caption.toUtf8().constData(), head);
            columns << c;
            widths << int(caption.size()) + 2;
        }
    const std::vector<int> &rows = grid.rowOrder();
    // One row is taken by the titles, so the data may fill 1048575.
    if (rows.size() >= size_t(LXW_ROW_MAX))
        throw ExportError(QStringLiteral("Excel sayfası en fazla %1 satır alır; bu liste %2 satır.").arg(LXW_ROW_MAX - 1).arg(rows.size()));
    QAbstractItemModel *model = grid.model();
    lxw_row_t y = 1;
    for (int row : rows) {
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const lxw_col_t x = lxw_col_t(i);
            const QString shown = grid.cellText(row, c);
            // The displayed text sets the width even when a typed value is written: 5 characters
            // ask for 7, and 80 is the cap.
            widths[i] = std::min(80, std::max(widths[i], int(shown.size()) + 2));
            const int mc = grid.modelColumn(c);
            // A grid column without a model column gives an invalid value and falls back to the
            // displayed text below.
            const QVariant v = mc >= 0 && model ? model->index(row, mc).data(Qt::EditRole) : QVariant();
            if (valuesAsShown || !v.isValid() || v.isNull()) {
                // An empty text leaves the cell out altogether; this sheet has no borders that
                // need a blank.
                if (!shown.isEmpty())
                    xl().writeString(ws, y, x, shown.left(kMaxCellText).toUtf8().constData(), nullptr);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
            case QMetaType::Float:
                xl().writeNumber(ws, y, x, v.toDouble(), nullptr);
                break;
            case QMetaType::Bool:
                xl().writeBoolean(ws, y, x, v.toBool(), nullptr);
                break;
            case QMetaType::QDate: {
                lxw_datetime d = toLxw(QDateTime(v.toDate(), QTime(0, 0)));
                xl().writeDatetime(ws, y, x, &d, date);
                break;
            }
            case QMetaType::QDateTime: {
                lxw_datetime d = toLxw(v.toDateTime());
                xl().writeDatetime(ws, y, x, &d, dateTime);
                break;
            }
            // Other types, among them QTime and QString, are written as text.
            default:
                xl().writeString(ws, y, x, v.toString().left(kMaxCellText).toUtf8().constData(), nullptr);
            }
        }
        ++y;
    }
    for (int i = 0; i < columns.size(); ++i)
        xl().setColumn(ws, lxw_col_t(i), lxw_col_t(i), widths[i], nullptr);
    wb.finish();
}

// A computer setting picks the format. The CSV branch writes all fields, and WriteCsv has its own
// setting for opening the file; the workbook branch writes the visible fields only.
QString ExportReportToExcel(tov::db::DataSet &DataSet, const QString &Title)
{
    const QString name = ExcelSheetName(Title);
    if (GetComputerParam(QStringLiteral("Excel"), QStringLiteral("CSV formatinda kaydet"), QStringLiteral("0")) == u"1")
        return WriteCsv(detail::exportFolder() + name, DataSet);
    BusyScope busy;
    const bool show = GetComputerParam(QStringLiteral("Excel"), QStringLiteral("Exceli acmadan kaydet"), QStringLiteral("0")) == u"0";
    Sheet sheet;
    sheet.file = detail::exportFolder() + name + QStringLiteral(".xlsx");
    sheet.sheetName = name;
    sheet.visibleOnly = true;
    writeWorkbook(DataSet, Title, sheet);
    // By now the finished workbook has been committed, so the desktop program opens a complete
    // file.
    if (show)
        OpenWithDesktop(sheet.file);
    return sheet.file;
}

} // namespace tov::reports
