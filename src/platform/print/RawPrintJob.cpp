/*
 * Sends a file unchanged to a CUPS destination as one raw job. Print() checks the printer and the
 * file before it creates a job, then streams the file in blocks and closes the document. Failures
 * go through report(), and once a job exists, a failure to start or write the document also
 * cancels it.
 */
#include "platform/print/RawPrintJob.h"

#include "platform/print/CupsApi.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QFile>

namespace tov::print {

namespace {

// Whether the print system knows the destination.
bool destinationExists(const detail::CupsApi &cups, const QByteArray &name, const QByteArray &instance)
{
    cups_dest_t *dests = nullptr;
    const int count = cups.getDests2(CUPS_HTTP_DEFAULT, &dests);
    const bool found = cups.getDest(name.constData(), instance.isEmpty() ? nullptr : instance.constData(), count, dests);
    cups.freeDests(count, dests);
    return found;
}

} // namespace

// The text is stored first, so a handler can already read it. The message box appears only when no
// handler is set and DefaultMessage is on.
void TTranPrn::report(const Event &event, const char *text)
{
    lastError_ = QString::fromLatin1(text);
    if (event)
        event(*this);
    else if (DefaultMessage)
        tov::ui::prompts().message(tov::ui::MessageKind::Information, {}, lastError_, tov::ui::Buttons::Ok);
}

bool TTranPrn::Print()
{
    lastError_.clear();
    sent_ = size_ = 0;
    // The names are read after this call, so a change the handler makes to them still counts.
    if (OnBeforePrint)
        OnBeforePrint(*this);
    const QByteArray title = (DocumentName.isEmpty() ? FileName : DocumentName).toUtf8();
    // Splits the "name/instance" form at the first slash: "office/draft" gives "office" and
    // "draft".
    const qsizetype slash = PrinterName.indexOf(u'/');
    const QByteArray printer = (slash < 0 ? PrinterName : PrinterName.left(slash)).toUtf8();
    const QByteArray instance = slash < 0 ? QByteArray() : PrinterName.mid(slash + 1).toUtf8();
    const detail::CupsApi *cups = detail::libcups();
    if (printer.isEmpty() || !cups || !destinationExists(*cups, printer, instance)) {
        report(OnOpenPrinterError, "Error:OpenPrinter!");
        return false;
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        report(OnOpenFileError, "Error:OpenFile!");
        return false;
    }
    size_ = file.size();
    // An empty file counts as printed: no job is created, but OnAfterPrint still runs.
    if (size_ == 0) {
        if (OnAfterPrint)
            OnAfterPrint(*this);
        return true;
    }
    http_t *http = CUPS_HTTP_DEFAULT;
    const int job = cups->createJob(http, printer.constData(), title.constData(), 0, nullptr);
    if (job <= 0) {
        report(OnStartDocPrinterError, "Error:StartDocPrinter!");
        return false;
    }
    if (cups->startDocument(http, printer.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        // The job already exists at this point and would otherwise stay behind without a document.
        cups->cancelJob2(http, printer.constData(), job, 0);
        report(OnStartDocPrinterError, "Error:StartDocPrinter!");
        return false;
    }
    // Blocks rather than single bytes: every write is a request chunk; the window is still
    // served before each one and the progress follows.
    char buffer[4096];
    // A file of 10000 bytes goes out as 4096, 4096 and 1808, with a progress call after each; the
    // next read gives 0 and ends the loop.
    while (true) {
        QCoreApplication::processEvents();
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0 || (n > 0 && cups->writeRequestData(http, buffer, size_t(n)) != HTTP_STATUS_CONTINUE)) {
            // The open document request has to be finished before the cancel request can use the
            // same connection.
            cups->finishDocument(http, printer.constData());
            cups->cancelJob2(http, printer.constData(), job, 0);
            report(OnWritePrinterError, "Error:WritePrinter!");
            return false;
        }
        if (n == 0)
            break;
        sent_ += n;
        if (OnAfterReadByte)
            OnAfterReadByte(*this);
    }
    file.close();
    // The server's verdict on the whole document arrives only here, so success is not reported
    // before it.
    if (cups->finishDocument(http, printer.constData()) != IPP_STATUS_OK) {
        report(OnWritePrinterError, "Error:EndDocPrinter!");
        return false;
    }
    if (OnAfterPrint)
        OnAfterPrint(*this);
    return true;
}

} // namespace tov::print
