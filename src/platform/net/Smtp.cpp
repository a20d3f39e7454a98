/*
 * Keeps one SMTP connection in a libcurl handle and sends mails over it. open() checks the
 * settings, then connects and logs in with a harmless command; send() reuses that handle with its
 * address and login, adding only the envelope and the message. Both run through
 * performWhileWaiting(), whose busy flag also keeps open() and close() from replacing a handle in
 * use.
 */
#include "platform/net/Smtp.h"
#include "platform/net/CurlCommon.h"

#include <cstring>

namespace tov::net {

using namespace detail;

struct SmtpSession::Handle : EasyHandle {};

namespace {

struct Reader {
    const QByteArray *data;
    qsizetype pos = 0;
};

// Hands out the next piece of the message; returning 0 marks its end. With 40 bytes and room for
// 16, the calls return 16, 16, 8 and 0.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *r = static_cast<Reader *>(user);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), r->data->size() - r->pos);
    std::memcpy(buffer, r->data->constData() + r->pos, size_t(n));
    r->pos += n;
    return size_t(n);
}

// Any colon makes the host an IPv6 address, so "::1" becomes "[::1]" and the port appended later
// stays distinct. A port therefore belongs in the settings' port, not in the host.
QString hostPart(const QString &host)
{
    return host.contains(u':') && !host.startsWith(u'[') ? u'[' + host + u']' : host;
}

} // namespace

SmtpSession::SmtpSession() = default;
SmtpSession::~SmtpSession() { close(); }

void SmtpSession::open(const SmtpSettings &s)
{
    // Tested before close(), which does nothing while a transfer runs.
    if (h_ && h_->busy)
        throw NetError(NetErrorKind::Local, QStringLiteral("bağlantı başka bir aktarım için kullanılıyor"));
    close();
    if (s.host.trimmed().isEmpty())
        throw NetError(NetErrorKind::Connect, QStringLiteral("no mail server given"));
    const bool login = !s.user.isEmpty();
    if (login && s.security == SmtpSecurity::None && !s.allowPlainLogin)
        throw NetError(NetErrorKind::Login,
                       QStringLiteral("Şifreli olmayan bağlantıda kullanıcı adı ve şifre gönderilmez (TLS ayarlarını kontrol ediniz)"));
    // Encryption is required unless a case below relaxes it. Explicit with a user and
    // allowPlainLogin off stays at ALL, so the password is not sent if STARTTLS fails; without a
    // user it becomes TRY and may go on unencrypted.
    long useSsl = CURLUSESSL_ALL;
    if (s.security == SmtpSecurity::None)
        useSsl = CURLUSESSL_NONE;
    else if (s.security == SmtpSecurity::Explicit && (!login || s.allowPlainLogin))
        useSsl = CURLUSESSL_TRY;

    // Held locally until the login succeeds, so a failed open() leaves the session closed.
    auto h = std::make_unique<Handle>();
    CURL *c = h->curl;
    const QString url = QString::fromLatin1(s.security == SmtpSecurity::Implicit ? "smtps://" : "smtp://") +
                        hostPart(s.host.trimmed()) + u':' + QString::number(s.port);
    libcurl().easy_setopt(c, CURLOPT_URL, url.toUtf8().constData());
    libcurl().easy_setopt(c, CURLOPT_USE_SSL, useSsl);
    if (login) {
        libcurl().easy_setopt(c, CURLOPT_USERNAME, s.user.toUtf8().constData());
        libcurl().easy_setopt(c, CURLOPT_PASSWORD, s.password.toUtf8().constData());
    }
    libcurl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(s.connectTimeoutSeconds));
    // Together with the next option: less than 1 byte per second for stallSeconds ends the
    // transfer.
    libcurl().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    libcurl().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(s.stallSeconds));
    libcurl().easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(s.stallSeconds)); // a server that stops answering
    // NOOP without an upload makes libcurl connect and log in without sending a mail.
    libcurl().easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    libcurl().easy_setopt(c, CURLOPT_UPLOAD, 0L);
    performWhileWaiting(*h);
    h_ = std::move(h);
    settings_ = s;
    connected_ = true;
}

void SmtpSession::close()
{
    if (h_ && h_->busy)
        return; // closed by the transfer's own failure, never under it
    h_.reset(); // the handle's clean-up says QUIT
    connected_ = false;
}

void SmtpSession::send(const QString &from, const QStringList &recipients, const QByteArray &message)
{
    if (!h_)
        throw NetError(NetErrorKind::Connect, QStringLiteral("not connected to the mail server"));
    if (recipients.isEmpty())
        throw NetError(NetErrorKind::Refused, QStringLiteral("no recipient"));
    CURL *c = h_->curl;
    StringList rcpt;
    for (const QString &r : recipients)
        rcpt.append(u'<' + r.trimmed() + u'>');
    const QByteArray sender = (u'<' + from.trimmed() + u'>').toUtf8();
    Reader reader{&message};
    // Clears the NOOP that open() left on the handle.
    libcurl().easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    libcurl().easy_setopt(c, CURLOPT_MAIL_FROM, sender.constData());
    libcurl().easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    libcurl().easy_setopt(c, CURLOPT_UPLOAD, 1L);
    libcurl().easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    libcurl().easy_setopt(c, CURLOPT_READDATA, &reader);
    libcurl().easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // Runs on success and on failure. Declared after rcpt and reader, it is destroyed before them,
    // so the handle drops its pointers while they are still valid.
    struct Reset {
        CURL *c;
        ~Reset()
        {
            libcurl().easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
            libcurl().easy_setopt(c, CURLOPT_READDATA, nullptr);
            libcurl().easy_setopt(c, CURLOPT_UPLOAD, 0L);
        }
    } resetAfter{c};
    performWhileWaiting(*h_);
}

} // namespace tov::net
