#pragma once
// Mail sending: one shared SMTP connection configured from the "MailServer" settings, renewed
// every "Mail Server Max Mail Sayısı" mails of a batch, the recipients dialog when no recipient
// is given, the exported file as attachment, the progress in the please-wait window.
#include "StdForms/Simple.h"
#include "platform/net/Smtp.h"

#include <QDateTime>
#include <QStringList>
#include <stdexcept>

class QLineEdit;
class QPlainTextEdit;

namespace tov::reports {

// A failure raised to the caller (RaiseErrors); the text is the one the user reads.
class MailError : public std::runtime_error {
public:
    explicit MailError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// The encryption the settings ask for: none unless "Mail Server SSL Aktif" and "TLS Kullan" are
// on; then "SSL Turu" when it is 0 to 3, else the port: 465 TLS from the first byte, 587
// STARTTLS when offered, any other STARTTLS required.
tov::net::SmtpSecurity ChooseSmtpSecurity(bool sslActive, bool tlsOn, int sslType, int port);

// One mail as handed to the server.
struct MailContent {
    QString fromAddress, fromName;
    QStringList to, cc;
    QString subject, body;
    bool html = false;
    QString attachment; // a file path; none when empty
    QDateTime date;
    QString messageId;  // without the angle brackets
};

// The RFC 5322 text of a mail: UTF-8 headers as encoded words, a multipart/mixed body with the
// text part (base64) and the attachment (base64, named by its file name). Line breaks in header
// values are dropped, so no value can add a header.
QByteArray BuildMailMessage(const MailContent &mail);
// Addresses of a recipients text: separated by ';' or ','.
QStringList SplitAddresses(const QString &text);

// Sends one mail (see the routine's steps in the notes of Mail.cpp). MailIndex counts the mails
// of a batch from 1. Failures read "Mail Gönderilemedi. Nedeni: ..." and are raised as
// MailError when RaiseErrors, else shown as information. True when the server took the mail.
bool SendMail(const QString &To, const QString &Subject, const QString &Body, int IsHtml, const QString &AttachmentFile,
              int MailIndex, bool RaiseErrors, const QStringList *BodyLines = nullptr);
// Reads the settings and connects the shared client. False (after the message) when no host
// is set; connection failures throw tov::net::NetError.
bool PrepareSmtp(bool RaiseErrors);
// The recipients dialog over mail; false when cancelled.
bool AskMailRecipients(MailContent &mail);
// Closes the shared connection (also done when the shared data module goes).
void CloseSmtp();
// How many times the shared client connected since the program started (for the batch tests).
int SmtpConnectCount();

// "Mail Form": recipients, copy, subject and body of the mail to send.
class TFMailForm : public tov::stdforms::TFSimple {
    Q_OBJECT
public:
    explicit TFMailForm(QWidget *parent = nullptr);
    QLineEdit *eKime = nullptr;
    QLineEdit *eCC = nullptr;
    QLineEdit *eKonu = nullptr;
    QPlainTextEdit *eIcerik = nullptr;

protected:
    void BtnPostClick() override;
};

} // namespace tov::reports
