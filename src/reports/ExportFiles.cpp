#include "reports/ExportFiles.h"
#include "reports/Export.h"

#include "core/SDM.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tov::reports {

namespace {
FileOpener &opener()
{
    static FileOpener o = [](const QString &file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    return o;
}
} // namespace

FileOpener SetFileOpener(FileOpener o)
{
    FileOpener previous = opener();
    opener() = std::move(o);
    return previous;
}

void OpenWithDesktop(const QString &file)
{
    if (opener())
        opener()(file);
}

namespace detail {

QString exportFolder()
{
    try {
        return tov::core::ExportDir();
    } catch (const std::exception &e) {
        throw ExportError(QStringLiteral("Dışa aktarma dizini oluşturulamadı: ") + QString::fromUtf8(e.what()));
    }
}

void ensureWritableFolder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        throw ExportError(QStringLiteral("Dizin oluşturulamadı: ") + folder);
    QTemporaryFile probe(folder + QStringLiteral("/.yazma_denemesi_XXXXXX"));
    if (!probe.open())
        throw ExportError(QStringLiteral("Dizine yazılamıyor: ") + folder + QStringLiteral(" (") + probe.errorString() + u')');
}

QString partName(const QString &file) { return file + QStringLiteral(".part"); }

void commitPart(const QString &file)
{
    const QString part = partName(file);
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(part);
        throw ExportError(QStringLiteral("Dosya yazılamadı: ") + file + QStringLiteral(" (") + why + u')');
    }
}

} // namespace detail
} // namespace tov::reports
