#pragma once
// TTranPrn: copies a file unchanged to a named printer of the print system as one raw job (no
// filter touches the bytes). Each failure has its own event and text; without a handler the
// text is shown in a message box when DefaultMessage is on.
#include <QObject>
#include <QString>
#include <functional>

namespace tov::print {

class TTranPrn : public QObject {
    Q_OBJECT
public:
    explicit TTranPrn(QObject *parent = nullptr) : QObject(parent) {}

    QString FileName;
    QString PrinterName;   // a destination name, "name/instance" for an instance
    QString DocumentName;  // the job's title; FileName when empty
    bool DefaultMessage = true;

    using Event = std::function<void(TTranPrn &)>;
    Event OnBeforePrint, OnAfterPrint, OnAfterReadByte;
    Event OnOpenPrinterError, OnOpenFileError, OnStartDocPrinterError, OnWritePrinterError;

    // True when the whole file reached the print system and the job ended well. An empty file
    // is a success that starts no job.
    bool Print();

    // The text of the last failure ("Error:OpenPrinter!" ...), empty after a success.
    const QString &lastError() const { return lastError_; }
    // Bytes handed to the print system so far in this job (OnAfterReadByte reads it).
    qint64 bytesSent() const { return sent_; }
    qint64 fileSize() const { return size_; }

private:
    void report(const Event &event, const char *text);
    QString lastError_;
    qint64 sent_ = 0, size_ = 0;
};

} // namespace tov::print
