#pragma once
// HTTP and HTTPS requests through the connections' TLS policy: one client keeps its cookies
// between requests; a reply with a status of 400 or more is a NetError (Refused), as is any
// transport failure.
#include "platform/net/Net.h"

#include <QList>
#include <QPair>
#include <memory>

namespace tov::net {

struct HttpRequest {
    QString method = QStringLiteral("POST"); // GET, POST
    QString url;                             // http:// or https:// only
    QByteArray body;                         // sent with either method when not empty
    QStringList headers;                     // "Name: value"
    int timeoutMs = 15000;                   // the whole exchange
};

struct HttpReply {
    long status = 0;
    QByteArray body;
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Runs the request while the calling thread keeps processing its events. Throws NetError.
    HttpReply send(const HttpRequest &request);

private:
    struct Handle;
    std::unique_ptr<Handle> h_;
};

// name=value pairs joined by '&', both sides percent-encoded from UTF-8 (blank as '+'), as an
// HTML form posts them.
QByteArray formEncode(const QList<QPair<QString, QString>> &fields);

} // namespace tov::net
