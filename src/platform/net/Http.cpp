/*
 * Sends HTTP requests through a libcurl handle that is made at the first valid request and then
 * kept, so cookies carry over to later ones. The handle keeps its options as well, so send() sets
 * the varying ones afresh each time and drops the header and body pointers before it returns or
 * throws. formEncode() builds a body for form posts.
 */
#include "platform/net/Http.h"
#include "platform/net/CurlCommon.h"

#include <QUrl>

namespace tov::net {

using detail::libcurl;

struct HttpClient::Handle {
    detail::EasyHandle easy;
};

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

namespace {
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}
} // namespace

HttpReply HttpClient::send(const HttpRequest &request)
{
    const QUrl url(request.url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw NetError(NetErrorKind::Connect, QStringLiteral("geçersiz adres: ") + request.url);
    if (!h_) {
        h_ = std::make_unique<Handle>();
        // Cookies kept in memory for the life of the client.
        libcurl().easy_setopt(h_->easy.curl, CURLOPT_COOKIEFILE, "");
    }
    CURL *c = h_->easy.curl;
    HttpReply reply;
    const QByteArray urlBytes = url.toEncoded();
    const QByteArray method = request.method.toUpper().toLatin1();
    libcurl().easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    libcurl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: a 302 comes back as an ordinary reply, since only 400 and above
    // throws.
    libcurl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    libcurl().easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    libcurl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.timeoutMs));
    libcurl().easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    libcurl().easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    if (method == "POST" || !request.body.isEmpty()) {
        libcurl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        // libcurl keeps this pointer without copying the bytes, so the request must stay alive
        // until the transfer ends.
        libcurl().easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    } else {
        libcurl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    // The override is needed when the verb differs from what the options above imply: GET with a
    // body goes out as a post renamed "GET", while a plain GET or POST clears a verb left by an
    // earlier request.
    libcurl().easy_setopt(c, CURLOPT_CUSTOMREQUEST, (method == "POST" || (method == "GET" && request.body.isEmpty())) ? nullptr : method.constData());
    detail::StringList headers;
    // An empty value removes the "Expect: 100-continue" header, so a larger body is not held back
    // for an interim answer.
    headers.append(QStringLiteral("Expect:"));
    for (const QString &h : request.headers)
        headers.append(h);
    libcurl().easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    try {
        detail::performWhileWaiting(h_->easy);
    } catch (...) {
        // The header list is freed when this scope ends, so the kept handle must let go of it on
        // the failure path too.
        libcurl().easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
        libcurl().easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
        throw;
    }
    libcurl().easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    libcurl().easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
    libcurl().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    if (reply.status >= 400)
        throw NetError(NetErrorKind::Refused, QStringLiteral("HTTP %1: %2").arg(reply.status).arg(QString::fromUtf8(reply.body.left(200)).trimmed()));
    return reply;
}

QByteArray formEncode(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        // Blanks are spared from the encoding and then become '+', while a real plus is already
        // %2B: the pair "a b", "1+1" gives a+b=1%2B1.
        out += QUrl::toPercentEncoding(name, " ").replace(' ', '+');
        out += '=';
        out += QUrl::toPercentEncoding(value, " ").replace(' ', '+');
    }
    return out;
}

} // namespace tov::net
