/*
 * Loads libcurl at first use, prepares handles with the common TLS policy and runs their transfers
 * on a worker thread when there is an application object. performWhileWaiting() passes the
 * blocking call to runWhileWaiting(), which keeps an event loop going until the worker ends;
 * check() then turns the result code into a NetError with the kind from kindOf(). The CA file and
 * the trace switch are process-wide and read when a handle is made, so a later change does not
 * touch existing handles.
 */
#include "platform/net/Net.h"
#include "platform/net/CurlCommon.h"
#include "platform/ui/RuntimeLibrary.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QMutex>
#include <atomic>
#include <exception>
#include <thread>

namespace tov::net {

NetError::NetError(NetErrorKind kind, const QString &text) : std::runtime_error(text.toStdString()), kind_(kind), text_(text) {}

namespace {
QMutex caMutex;
QString caPath;
} // namespace

void setCaFile(const QString &path)
{
    QMutexLocker lock(&caMutex);
    caPath = path;
}

QString caFile()
{
    QMutexLocker lock(&caMutex);
    return caPath;
}

namespace {
std::atomic<bool> tracing{false};
}

void setTrace(bool on) { tracing = on; }

void runWhileWaiting(const std::function<void()> &work)
{
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so the quit is handled inside exec() even when the work ends before the loop has
        // started; a direct call could come too early and be lost, leaving the loop running for
        // good.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The join must come before failure is read and before the locals captured by reference go
    // away.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

namespace detail {

const CurlApi &libcurl()
{
    struct Loaded {
        CurlApi api;
        QString error;
    };
    // Initialised once, even with several threads calling. A failed load is remembered as well:
    // every later call throws the same error without trying again.
    static const Loaded loaded = [] {
        Loaded l;
        tov::ui::RuntimeLibrary library(QStringLiteral("curl"), 4);
        CurlApi &a = l.api;
        library.resolve(a.global_init, "curl_global_init");
        library.resolve(a.easy_init, "curl_easy_init");
        library.resolve(a.easy_setopt, "curl_easy_setopt");
        library.resolve(a.easy_getinfo, "curl_easy_getinfo");
        library.resolve(a.easy_perform, "curl_easy_perform");
        library.resolve(a.easy_cleanup, "curl_easy_cleanup");
        library.resolve(a.easy_strerror, "curl_easy_strerror");
        library.resolve(a.slist_append, "curl_slist_append");
        library.resolve(a.slist_free_all, "curl_slist_free_all");
        l.error = library.error();
        // global_init is called only when no symbol is missing, as its pointer could otherwise be
        // null.
        if (l.error.isEmpty() && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            l.error = QStringLiteral("libcurl could not be initialised");
        return l;
    }();
    if (!loaded.error.isEmpty())
        throw NetError(NetErrorKind::Local, loaded.error);
    return loaded.api;
}

CURL *newHandle(char *errorBuffer)
{
    CURL *c = libcurl().easy_init();
    if (!c)
        throw NetError(NetErrorKind::Local, QStringLiteral("libcurl could not be initialised"));
    errorBuffer[0] = '\0';
    // libcurl writes into this buffer during transfers, so it has to live as long as the handle
    // uses it.
    libcurl().easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for timeouts, which do not go together with transfers on a
    // worker thread.
    libcurl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    libcurl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    libcurl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    libcurl().easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    const QString ca = caFile();
    if (!ca.isEmpty())
        libcurl().easy_setopt(c, CURLOPT_CAINFO, ca.toLocal8Bit().constData());
    // Without a write function libcurl would print received data on standard output.
    libcurl().easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    if (tracing)
        libcurl().easy_setopt(c, CURLOPT_VERBOSE, 1L);
    return c;
}

// Sorts by what a caller can do about the failure, not by protocol; codes not listed become Other.
NetErrorKind kindOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return NetErrorKind::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return NetErrorKind::Tls;
    case CURLE_LOGIN_DENIED:
        return NetErrorKind::Login;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return NetErrorKind::NotFound;
    case CURLE_OPERATION_TIMEDOUT:
        return NetErrorKind::Timeout;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return NetErrorKind::Dropped;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_OUT_OF_MEMORY:
        return NetErrorKind::Local;
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_ACCESS_DENIED:
        return NetErrorKind::Refused;
    default:
        return NetErrorKind::Other;
    }
}

void check(CURLcode code, const char *errorBuffer)
{
    if (code == CURLE_OK)
        return;
    QString text = QString::fromUtf8(errorBuffer).trimmed();
    const QString general = QString::fromUtf8(libcurl().easy_strerror(code));
    if (text.isEmpty())
        text = general;
    else if (!text.contains(general, Qt::CaseInsensitive))
        text = general + QStringLiteral(": ") + text;
    throw NetError(kindOf(code), text);
}

size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

void performWhileWaiting(EasyHandle &h)
{
    // The waiting loop still delivers timers and other events, and one of them may ask for a
    // transfer on this same handle, which libcurl does not allow in two threads at once. The test
    // stands before the guard, so a refused call does not clear the flag of the running one.
    if (h.busy)
        throw NetError(NetErrorKind::Local, QStringLiteral("bağlantı başka bir aktarım için kullanılıyor"));
    struct Busy {
        bool &flag;
        explicit Busy(bool &f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(h.busy);
    // Emptied first, so that text from an earlier failure is not reported for this transfer.
    h.error[0] = '\0';
    CURLcode code = CURLE_OK;
    CURL *c = h.curl;
    runWhileWaiting([&] { code = libcurl().easy_perform(c); });
    check(code, h.error);
}

} // namespace detail
} // namespace tov::net
