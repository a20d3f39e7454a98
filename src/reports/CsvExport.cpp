#include "reports/Export.h"
#include "reports/ExportFiles.h"

#include "core/Params.h"
#include "platform/db/DataSet.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace tov::reports {

using tov::db::FieldType;

namespace {

QString csvText(const QVariant &v, FieldType type)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (type) {
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy")) : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case FieldType::Float:
    case FieldType::Decimal: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? QString::number(d, 'g', 15).replace(u'.', u',') : v.toString();
    }
    default:
        return v.toString();
    }
}

void appendQuoted(QByteArray &line, const QString &text)
{
    line += '"';
    QByteArray s = text.toUtf8();
    if (s.contains('"'))
        s.replace("\"", "\"\"");
    line += s;
    line += "\";";
}

} // namespace

QString WriteCsv(const QString &FileName, tov::db::DataSet &DataSet)
{
    const QFileInfo info(FileName);
    QString base = info.fileName().toUpper();
    base.remove(QStringLiteral(".XLS"));
    base.remove(QStringLiteral(".RPR"));
    const QString folder = info.path();
    const QString file = (FileName.contains(u'/') ? folder + u'/' : QString()) + base + QStringLiteral(".csv");
    detail::ensureWritableFolder(file);
    const QString part = detail::partName(file);
    {
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ExportError(QStringLiteral("Dosya yazılamadı: ") + file + QStringLiteral(" (") + out.errorString() + u')');
        QByteArray line("\xEF\xBB\xBF");
        const int fields = DataSet.fieldCount();
        QVector<FieldType> types;
        for (int i = 0; i < fields; ++i) {
            appendQuoted(line, DataSet.field(i).fieldName());
            types << DataSet.field(i).dataType();
        }
        line += "\r\n";
        const int rows = DataSet.recordCount();
        bool ok = true;
        for (int r = 0; r < rows && ok; ++r) {
            for (int c = 0; c < fields; ++c)
                appendQuoted(line, csvText(DataSet.valueAt(r, c), types[c]));
            line += "\r\n";
            if (line.size() > (1 << 16)) {
                ok = out.write(line) == line.size();
                line.clear();
            }
        }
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
