#pragma once
// The two single-byte Turkish code pages the station meets: CP1254 (Windows Turkish), in which
// files of older installations are written, and CP857 (DOS Turkish), which the receipt and
// slip printers expect for raw output. Conversion goes through the C library's iconv.
#include <QByteArray>
#include <QString>

namespace tov::text {

enum class CodePage {
    Cp1254, // Windows Turkish
    Cp857,  // DOS Turkish (OEM)
};

// The iconv name of a code page ("CP1254", "CP857").
const char *codePageName(CodePage page);

// A character the code page cannot hold becomes '?'; the rest of the text is always converted.
// Throws std::runtime_error only when the C library has no converter for the code page.
QByteArray encode(const QString &text, CodePage page);

// A byte the code page leaves undefined becomes '?'.
QString decode(const QByteArray &bytes, CodePage page);

// True for well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
// Plain ASCII is valid UTF-8.
bool isValidUtf8(const QByteArray &bytes);

} // namespace tov::text
