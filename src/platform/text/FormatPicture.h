#pragma once
// Date-time format pictures in the form the program's texts use (yyyy, mm, dd, hh, nn, ss, zzz):
// "mm" right after an hour ("hh:mm") stands for minutes, as the platform it came from reads it.
#include <QDateTime>
#include <QString>

namespace tov::text {

QString formatDateTime(const QString &picture, const QDateTime &moment);

} // namespace tov::text
