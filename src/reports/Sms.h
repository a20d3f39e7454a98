#pragma once
// The SMS gateways' side of sending: the settings, the three request forms (form fields, an XML
// template, the provider's own XML exchange), the provider's numbered reply codes and its credit
// reply, and the log texts with the password taken out. No widgets here.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace tov::reports {

enum class SmsProtocol { FormFields, XmlTemplate, Provider };

struct SmsSettings {
    SmsProtocol protocol = SmsProtocol::Provider;
    QString postUrl;         // sending, both POST protocols
    QString creditUrl;       // credit query of the XML template protocol
    QString providerUrl;     // the provider's XML exchange
    QString messageTemplate; // placeholders [UNAME] [PWD] [KONU] [MESAJ] [TELNO]
    QString creditTemplate;  // placeholders [UNAME] [PWD]
    QString user, company, password;
};

QString DefaultSmsMessageTemplate();
QString DefaultSmsCreditTemplate();
// Reads CONFIG "CRMSMS" and "SMS" (addresses and accounts have no default).
SmsSettings ReadSmsSettings();

// & < > " ' as XML entities.
QString XmlEscape(const QString &text);
// The template with each placeholder replaced by its XML-escaped value (in one pass, so a value
// holding a placeholder's name is not replaced again).
QString FillSmsTemplate(const QString &templ, const QList<QPair<QString, QString>> &values);

QString ProviderCreditBody(const QString &user, const QString &company, const QString &password);
QString ProviderSendBody(const QString &user, const QString &company, const QString &password, const QString &message,
                         const QString &phone);

// The text of a reply that is one of the provider's codes "01".."16" (blanks and line ends around
// it ignored); nothing for any other reply.
std::optional<QString> SmsReplyCodeText(const QString &reply);

struct SmsCredit {
    QString credit;
    QStringList originators;
};
// The credit before the first line feed, then each piece that ends with a line feed is an
// originator (a carriage return before it dropped). Nothing when there is no line feed or no
// originator.
std::optional<SmsCredit> ParseSmsCredit(const QString &reply);

// The text with the password's value hidden: the contents of <sifre>, <PassWord> and a pass=
// field, and any other place the password (plain, XML-escaped or form-encoded) stands.
QString MaskSmsSecrets(const QString &text, const QString &password);

// "Sms_dd.mm.yy.log" of today.
QString SmsDailyLogName();
// "SMS" + the whole part of (now as days since 30.12.1899 × 1000) + ".Txt".
QString SmsBatchFileName();

} // namespace tov::reports
