#pragma once
// An SMTP connection that stays open between mails: open() connects, says EHLO, negotiates TLS
// and logs in; send() hands one message over the open connection (it reconnects by itself when
// the server closed it meanwhile).
#include "platform/net/Net.h"

#include <memory>

namespace tov::net {

// How the connection is encrypted: none; TLS from the first byte (port 465); STARTTLS that must
// succeed; STARTTLS when the server offers it.
enum class SmtpSecurity { None = 0, Implicit = 1, Required = 2, Explicit = 3 };

struct SmtpSettings {
    QString host;
    int port = 587;
    QString user;
    QString password;
    SmtpSecurity security = SmtpSecurity::None;
    // A login over a connection that is not encrypted is refused unless this is on.
    bool allowPlainLogin = false;
    int connectTimeoutSeconds = 15;
    // A transfer that moves no byte, or a command the server does not answer, for this long fails.
    int stallSeconds = 30;
};

class SmtpSession {
public:
    SmtpSession();
    ~SmtpSession();
    SmtpSession(const SmtpSession &) = delete;
    SmtpSession &operator=(const SmtpSession &) = delete;

    // Connects with the settings (an open connection is closed first). Throws NetError.
    void open(const SmtpSettings &settings);
    bool isConnected() const { return connected_; }
    // Says QUIT and closes; nothing when not connected.
    void close();
    // One message (complete RFC 5322 text with CRLF line ends) to the envelope recipients.
    // Throws NetError; a refused recipient refuses the whole message.
    void send(const QString &from, const QStringList &recipients, const QByteArray &message);

private:
    struct Handle;
    std::unique_ptr<Handle> h_;
    SmtpSettings settings_;
    bool connected_ = false;
};

} // namespace tov::net
