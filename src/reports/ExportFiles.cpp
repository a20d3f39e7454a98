/*
 * Gives an export its file steps: the folder to write into, a check that it takes files, UTF-8
 * encoding, and the move to the final name. A writer calls ensureWritableFolder, writes to
 * partName(file) and then calls commitPart with the same final name, because commitPart works out
 * the part name itself. Failures of these steps leave as ExportError. Showing a finished file goes
 * through one process-wide opener, which SetFileOpener swaps and OpenWithDesktop calls.
 */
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
    // An empty opener turns showing off; calling an empty std::function would throw.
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
    // An existing folder passes mkpath even when it is read-only, so a real file is created; it
    // vanishes with probe.
    QTemporaryFile probe(folder + QStringLiteral("/.yazma_denemesi_XXXXXX"));
    if (!probe.open())
        throw ExportError(QStringLiteral("Dizine yazılamıyor: ") + folder + QStringLiteral(" (") + probe.errorString() + u')');
}

void appendUtf8(QByteArray &out, QStringView text, bool doubleQuotes)
{
    const qsizetype n = text.size();
    const char16_t *p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            if (c == u'"' && doubleQuotes)
                out += '"';
            out += char(c);
            continue;
        }
        // Joins a surrogate pair and steps past its second half: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = U+1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (p[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // a lone surrogate
        // The lead byte tells the length, and the last byte is added after the branches: U+015F
        // becomes C5 9F.
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
}

QString partName(const QString &file) { return file + QStringLiteral(".part"); }

void commitPart(const QString &file)
{
    const QString part = partName(file);
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
        // errno is read before the remove, which could overwrite it.
        const QString why = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(part);
        throw ExportError(QStringLiteral("Dosya yazılamadı: ") + file + QStringLiteral(" (") + why + u')');
    }
}

} // namespace detail
} // namespace tov::reports
