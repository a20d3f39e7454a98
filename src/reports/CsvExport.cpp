/*
 * Turns a dataset into semicolon-separated text with one header record and one CRLF-ended record
 * per row. WriteCsv walks the rows by index through valueAt and hands each value with its column's
 * type to appendCell, which adds a quoted cell to a shared byte buffer. The buffer goes to a part
 * file whenever it passes 64 KiB, and commitPart is reached only after the last write and the
 * flush have succeeded. Failures leave as ExportError.
 */
#include "reports/Export.h"
#include "reports/ExportFiles.h"

#include "core/Params.h"
#include "platform/db/DataSet.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <charconv>

namespace tov::reports {

using tov::db::FieldType;

namespace {

// The digits come out lowest first and are copied back in reverse, with zeros added up to width: 7
// with width 2 gives "07". A longer value is not cut. The value must not be negative and width
// must not exceed the 12 bytes of buf.
void appendDigits(QByteArray &out, int value, int width)
{
    char buf[12];
    int n = 0;
    do {
        buf[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < width);
    while (n > 0)
        out += buf[--n];
}

// One value in double quotes followed by ';': dates as dd.mm.yyyy [hh:mm:ss], numbers with the
// decimal comma, everything else as its text with quotes doubled.
void appendCell(QByteArray &out, const QVariant &v, FieldType type)
{
    // A null still yields an empty pair of quotes, so the later columns keep their places.
    out += '"';
    if (!v.isNull() && v.isValid()) {
        switch (type) {
        case FieldType::Date:
        case FieldType::DateTime: {
            const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            const QDate d = dt.date();
            const QTime t = dt.time();
            // Leaves the switch with nothing written, so an invalid date becomes an empty cell.
            if (!d.isValid())
                break;
            appendDigits(out, d.day(), 2);
            out += '.';
            appendDigits(out, d.month(), 2);
            out += '.';
            appendDigits(out, d.year(), 4);
            // Midnight counts as "no time": 5 March 2024 00:00:00 becomes 05.03.2024 even in a
            // DateTime column.
            if (type == FieldType::DateTime && t != QTime(0, 0)) {
                out += ' ';
                appendDigits(out, t.hour(), 2);
                out += ':';
                appendDigits(out, t.minute(), 2);
                out += ':';
                appendDigits(out, t.second(), 2);
            }
            break;
        }
        case FieldType::Integer:
        case FieldType::BigInt:
        case FieldType::SmallInt: {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (ok) {
                char buf[24];
                // to_chars ignores the locale and writes no terminating zero, hence the length
                // from r.ptr. The longest 64-bit value takes 20 characters.
                const auto r = std::to_chars(buf, buf + sizeof buf, n);
                out.append(buf, r.ptr - buf);
                break;
            }
            detail::appendUtf8(out, v.toString(), true);
            break;
        }
        case FieldType::Float:
        case FieldType::Decimal: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) {
                char buf[32];
                // Gives the shortest text that reads back as the same double: 1234.5 becomes
                // 1234,5 after the swap below, with no grouping.
                const auto r = std::to_chars(buf, buf + sizeof buf, d);
                for (char *c = buf; c < r.ptr; ++c)
                    out += *c == '.' ? ',' : *c;
                break;
            }
            detail::appendUtf8(out, v.toString(), true);
            break;
        }
        default:
            if (v.typeId() == QMetaType::QString)
                detail::appendUtf8(out, *static_cast<const QString *>(v.constData()), true);
            else
                detail::appendUtf8(out, v.toString(), true);
        }
    }
    out += "\";";
}

} // namespace

QString WriteCsv(const QString &FileName, tov::db::DataSet &DataSet)
{
    const QFileInfo info(FileName);
    // Upper case comes first so that the removals also catch lower-case extensions: "liste.xls"
    // ends as "LISTE.csv".
    QString base = info.fileName().toUpper();
    base.remove(QStringLiteral(".XLS"));
    base.remove(QStringLiteral(".RPR"));
    const QString folder = info.path();
    // For a bare name path() returns ".", so the folder is added only when the caller gave one.
    const QString file = (FileName.contains(u'/') ? folder + u'/' : QString()) + base + QStringLiteral(".csv");
    detail::ensureWritableFolder(file);
    const QString part = detail::partName(file);
    {
        // This block closes the file before commitPart takes it over.
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ExportError(QStringLiteral("Dosya yazılamadı: ") + file + QStringLiteral(" (") + out.errorString() + u')');
        // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding.
        QByteArray line("\xEF\xBB\xBF");
        const int fields = DataSet.fieldCount();
        QVector<FieldType> types;
        for (int i = 0; i < fields; ++i) {
            appendCell(line, DataSet.field(i).fieldName(), FieldType::Text);
            types << DataSet.field(i).dataType();
        }
        line += "\r\n";
        const int rows = DataSet.recordCount();
        bool ok = true;
        for (int r = 0; r < rows && ok; ++r) {
            for (int c = 0; c < fields; ++c)
                appendCell(line, DataSet.valueAt(r, c), types[c]);
            line += "\r\n";
            if (line.size() > (1 << 16)) {
                ok = out.write(line) == line.size();
                line.clear();
            }
        }
        // Also writes what is left below the 64 KiB mark. The error text is read before close(),
        // which resets it.
        if (!ok || out.write(line) != line.size() || !out.flush()) {
            const QString why = out.errorString();
            out.close();
            QFile::remove(part);
            throw ExportError(QStringLiteral("Dosya yazılamadı: ") + file + QStringLiteral(" (") + why + u')');
        }
    }
    detail::commitPart(file);
    if (tov::core::GetComputerParam(QStringLiteral("Excel"), QStringLiteral("CSV formatini Open Office ile ac"), QStringLiteral("0")) == u"1")
        OpenWithDesktop(file);
    return file;
}

} // namespace tov::reports
