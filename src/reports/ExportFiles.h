#pragma once
// File handling the exports share.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tov::reports::detail {

// The program's export folder; ExportError when it cannot be made.
QString exportFolder();
// Makes the folder of file when missing; ExportError when it cannot be made or written into.
void ensureWritableFolder(const QString &file);
// The name a file is written under before it takes its final name.
QString partName(const QString &file);
// Appends text as UTF-8, each '"' doubled when doubleQuotes; no allocation beyond out's growth.
void appendUtf8(QByteArray &out, QStringView text, bool doubleQuotes = false);

// Puts the finished part file in place of file (an older file replaced); ExportError on failure.
void commitPart(const QString &file);

} // namespace tov::reports::detail
