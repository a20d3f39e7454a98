#pragma once
// Fonts and text measures of the report, in pixels at 96 dpi whatever the device: the engine
// breaks and measures texts with these, and the renderers draw with fonts made to the same size.
#include "ReportModel.h"

#include <QFont>
#include <QFontMetricsF>

namespace tov::report {

// A font of the FontSpec's size for a device of the given logical dpi whose painter is scaled to
// 96-dpi pixels.
QFont makeFont(const FontSpec &spec, double deviceDpi = kDpi);
// Cached per font spec; valid for the life of the process.
const QFontMetricsF &metricsFor(const FontSpec &spec);
// The widest line of a text that may hold '\n'.
double textWidth(const QFontMetricsF &fm, const QString &text);
// Breaks a text into lines no wider than width at blanks (a word longer than a line is cut),
// joined by '\n'.
QString wrapText(const QFontMetricsF &fm, const QString &text, double width);

} // namespace tov::report
