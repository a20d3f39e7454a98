#pragma once
// The one way this program talks to remote services: libcurl with one TLS policy (the peer's
// certificate and name verified, TLS 1.2 or later, an optional CA file in place of the system's
// store), errors as NetError with a kind the callers can act on, and the blocking calls run on a
// worker thread while the calling thread keeps processing its events, so a wait window repaints.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace tov::net {

enum class NetErrorKind { Connect, Tls, Login, NotFound, Refused, Timeout, Dropped, Local, Other };

class NetError : public std::runtime_error {
public:
    NetError(NetErrorKind kind, const QString &text);
    NetErrorKind kind() const { return kind_; }
    QString text() const { return text_; }

private:
    NetErrorKind kind_;
    QString text_;
};

// The CA file every connection trusts instead of the system store; empty: the system store.
void setCaFile(const QString &path);
QString caFile();

// Every connection made from now on writes its protocol exchange on standard error (for whoever
// sets up a connection by hand); off by default.
void setTrace(bool on);

// Runs work on a worker thread while this thread processes its events (user input excluded)
// until the work ends; its exception is rethrown here. Without an application object it runs
// the work directly.
void runWhileWaiting(const std::function<void()> &work);

} // namespace tov::net
