#include "platform/net/Http.h"
#include "platform/net/CurlCommon.h"

#include <QUrl>

namespace tov::net {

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
        curl_easy_setopt(h_->easy.curl, CURLOPT_COOKIEFILE, "");
    }
    CURL *c = h_->easy.curl;
    HttpReply reply;
    const QByteArray urlBytes = url.toEncoded();
    const QByteArray method = request.method.toUpper().toLatin1();
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.timeoutMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    if (method == "POST" || !request.body.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, (method == "POST" || (method == "GET" && request.body.isEmpty())) ? nullptr : method.constData());
    detail::StringList headers;
    headers.append(QStringLiteral("Expect:"));
    for (const QString &h : request.headers)
        headers.append(h);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    try {
        detail::performWhileWaiting(h_->easy);
    } catch (...) {
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
        throw;
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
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
        out += QUrl::toPercentEncoding(name, " ").replace(' ', '+');
        out += '=';
        out += QUrl::toPercentEncoding(value, " ").replace(' ', '+');
    }
    return out;
}

} // namespace tov::net
