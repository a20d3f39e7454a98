#pragma once
// Scanners and cameras as image sources: the list of sources, one acquisition into an image,
// and the clean-up of a scanned page (its plain border cut away). The default backend is SANE,
// loaded at the first question (the program starts without libsane); tests install a backend
// of their own, or point SANE at its test backend.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tov::scan {

// A source that could not be asked or read; the text says why.
class ScanError : public std::runtime_error {
public:
    explicit ScanError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

struct AcquireSettings {
    int resolution = 100;   // dots per inch, both ways
    QString mode;           // the source's colour mode ("Color", "Gray", ...); empty: its default
    QString paperSource;    // flatbed, feeder ...; empty: the source's default
};

// A choice the source offers for a setting (its mode and paper source lists).
struct SourceChoices {
    QStringList modes;
    QStringList paperSources;
};

class ScannerBackend {
public:
    virtual ~ScannerBackend() = default;
    // The names of the sources present now.
    virtual QStringList sources() = 0;
    // One page from the source; a null image when the user or the source stopped it (no page,
    // cover open). Throws ScanError when the source cannot be reached.
    virtual QImage acquire(const QString &source, const AcquireSettings &settings) = 0;
    virtual SourceChoices choices(const QString &source) = 0;
};

// The backend in use (SANE unless one was installed).
ScannerBackend &scanner();
// Installs a backend (nullptr: back to SANE); returns the one it replaces.
ScannerBackend *setScanner(ScannerBackend *backend);

// The image without the rows and columns along its edges whose every pixel is within
// tolerance (0..255 per channel) of background; an image that is all background stays as it is.
QImage cropBorder(const QImage &image, const QColor &background, int tolerance);

} // namespace tov::scan
