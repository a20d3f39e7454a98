/*
 * Turns the stored SMS settings into request bodies, reads gateway replies and hides passwords in
 * log text. ReadSmsSettings picks the protocol with its addresses, templates and account; a body
 * then comes from FillSmsTemplate or from one of the fixed provider bodies, and each value put
 * into XML passes through XmlEscape. A reply can be tried as a numbered code or as a credit list,
 * and both answer with an empty optional when it has another shape. Nothing here sends or keeps
 * changing state, so no call depends on an earlier one.
 */
#include "reports/Sms.h"
#include "core/Params.h"
#include "platform/ui/Clock.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace tov::reports {

// The bracketed names must match the caller's list of values letter for letter: FillSmsTemplate
// leaves an unknown one in the text as it stands.
QString DefaultSmsMessageTemplate()
{
    return QStringLiteral("<SMS><oturum><kullanici>[UNAME]</kullanici><sifre>[PWD]</sifre></oturum><mesaj><baslik>[KONU]</baslik>"
                          "<metin>[MESAJ]</metin><alicilar>[TELNO]</alicilar></mesaj></SMS>");
}

QString DefaultSmsCreditTemplate()
{
    return QStringLiteral("<RAPOR><oturum><kullanici>[UNAME]</kullanici><sifre>[PWD]</sifre></oturum></RAPOR>");
}

SmsSettings ReadSmsSettings()
{
    using tov::core::GetParam;
    const QString crm = QStringLiteral("CRMSMS"), sms = QStringLiteral("SMS");
    SmsSettings s;
    // The first flag wins when both are "1". With neither set, the protocol stays at the struct's
    // default, Provider.
    if (GetParam(crm, QStringLiteral("URL Post SMS Aktif"), QStringLiteral("0")) == u"1")
        s.protocol = SmsProtocol::FormFields;
    else if (GetParam(crm, QStringLiteral("XML Post SMS Aktif"), QStringLiteral("0")) == u"1")
        s.protocol = SmsProtocol::XmlTemplate;
    s.postUrl = GetParam(crm, QStringLiteral("URL Post SMS Adresi"), QString()).trimmed();
    s.creditUrl = GetParam(crm, QStringLiteral("URL Bakiye SMS Adresi"), QString()).trimmed();
    s.providerUrl = GetParam(crm, QStringLiteral("XML SMS Servis Adresi"), QString()).trimmed();
    s.messageTemplate = GetParam(crm, QStringLiteral("SMS Mesaj XML Sablon"), DefaultSmsMessageTemplate());
    s.creditTemplate = GetParam(crm, QStringLiteral("SMS Get Kredit XML Sablon"), DefaultSmsCreditTemplate());
    s.user = GetParam(sms, QStringLiteral("SMS Kullanıcı Kodu"), QString());
    s.company = GetParam(sms, QStringLiteral("SMS Şirket"), QString());
    s.password = GetParam(sms, QStringLiteral("SMS Şifre"), QString());
    return s;
}

// Text that is already escaped is escaped again: "&lt;" becomes "&amp;lt;". So each value must
// pass through here just once.
QString XmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString FillSmsTemplate(const QString &templ, const QList<QPair<QString, QString>> &values)
{
    QString out;
    qsizetype i = 0;
    while (i < templ.size()) {
        bool replaced = false;
        if (templ[i] == u'[') {
            // The first name that matches is taken, so a name that begins another must stand after
            // it. A name must not be empty, since it would match without moving i and the loop
            // would not end.
            for (const auto &[name, value] : values) {
                if (templ.mid(i, name.size()) == name) {
                    out += XmlEscape(value);
                    i += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += templ[i++];
    }
    return out;
}

// User and company are joined with a hyphen before escaping: "ali" and "abc" give "ali-abc".
QString ProviderCreditBody(const QString &user, const QString &company, const QString &password)
{
    return QStringLiteral("<MainReportRoot><UserName>") + XmlEscape(user + u'-' + company) + QStringLiteral("</UserName>")
           + QStringLiteral("<PassWord>") + XmlEscape(password) + QStringLiteral("</PassWord>")
           + QStringLiteral("<Action>4</Action>") + QStringLiteral("</MainReportRoot>");
}

QString ProviderSendBody(const QString &user, const QString &company, const QString &password, const QString &message,
                         const QString &phone)
{
    return QStringLiteral("<MainmsgBody><UserName>") + XmlEscape(user + u'-' + company) + QStringLiteral("</UserName>")
           + QStringLiteral("<PassWord>") + XmlEscape(password) + QStringLiteral("</PassWord>") + QStringLiteral("<Action>0</Action>")
           + QStringLiteral("<Mesgbody>") + XmlEscape(message) + QStringLiteral("</Mesgbody>") + QStringLiteral("<Numbers>")
           + XmlEscape(phone) + QStringLiteral("</Numbers>") + QStringLiteral("<Originator></Originator>")
           + QStringLiteral("<SDate></SDate>") + QStringLiteral("</MainmsgBody>");
}

// The texts stand in code order, code n at index n - 1, so a new one can't be put in between. Code
// 16 reports a success, so having a text does not by itself mean failure.
std::optional<QString> SmsReplyCodeText(const QString &reply)
{
    static const char *const texts[] = {
        "Hatalı Kullanıcı Adı/Parola",
        "Yetersiz kredi",
        "Tanımsız Action değeri",
        "Gelen XML Yok",
        "XML Düğümü eksik ve ya hatalı",
        "Tanımsız Originator",
        "MsgId yok",
        "Verilen tarihlerde gönderilmiş rapor yok",
        "Tarih alanları boş hatalı",
        "SMS gönderilemedi",
        "Tanımlanamayan hata!!!",
        "Admin yetkisiyle ulaşılan bir alana Adminden başkası ulaşmaya çalıştı",
        "Rapor istenen User yok",
        "Eksik bilgi girişi.Yeni User oluşturulamadı",
        "Eklenmeye çalışılan User mevcut",
        "User başarıyla eklendi",
    };
    const QString code = reply.trimmed();
    // Exactly two digits, so "1", "001" or a longer answer that begins with digits is not taken
    // for a code.
    if (code.size() != 2 || !code[0].isDigit() || !code[1].isDigit())
        return std::nullopt;
    const int n = code.toInt();
    if (n < 1 || n > 16)
        return std::nullopt;
    return QString::fromUtf8(texts[n - 1]);
}

// "150\r\nFIRMA\nTEST" gives credit "150" and the one originator FIRMA: TEST has no line feed
// after it and is left out. Blank pieces are skipped.
std::optional<SmsCredit> ParseSmsCredit(const QString &reply)
{
    const qsizetype first = reply.indexOf(u'\n');
    if (first < 0)
        return std::nullopt;
    SmsCredit c;
    auto piece = [](QString s) {
        if (s.endsWith(u'\r'))
            s.chop(1);
        return s;
    };
    c.credit = piece(reply.left(first)).trimmed();
    qsizetype from = first + 1;
    for (qsizetype next; (next = reply.indexOf(u'\n', from)) >= 0; from = next + 1) {
        const QString o = piece(reply.mid(from, next - from)).trimmed();
        if (!o.isEmpty())
            c.originators << o;
    }
    if (c.originators.isEmpty())
        return std::nullopt;
    return c;
}

QString MaskSmsSecrets(const QString &text, const QString &password)
{
    static const QString mask = QStringLiteral("********");
    QString out = text;
    // The back reference makes the closing tag carry the opening tag's name, and the lazy match
    // stops at the first such tag, so text between two elements stays readable.
    static const QRegularExpression tags(QStringLiteral("(<(sifre|PassWord)>)(.*?)(</\\2>)"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    out.replace(tags, QStringLiteral("\\1") + mask + QStringLiteral("\\4"));
    // The field counts only at the start of the text or after & or a line feed, so "bypass=" is
    // left alone. "a=1&pass=b&c=2" becomes "a=1&pass=********&c=2".
    static const QRegularExpression field(QStringLiteral("(^|[&\\n])(pass=)[^&\\n]*"));
    out.replace(field, QStringLiteral("\\1\\2") + mask);
    // Replacing an empty string would put the mask between all characters.
    if (!password.isEmpty()) {
        const QString forms[] = {password, XmlEscape(password), QString::fromLatin1(QUrl::toPercentEncoding(password))};
        for (const QString &f : forms)
            out.replace(f, mask);
    }
    return out;
}

QString SmsDailyLogName()
{
    return QStringLiteral("Sms_") + tov::ui::now().date().toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(".log");
}

QString SmsBatchFileName()
{
    const QDateTime now = tov::ui::now();
    // One unit of the number is 86.4 seconds, and calls within the same unit give the same name.
    // Noon on 01.01.2024 is day 45292.5, which gives "SMS45292500.Txt".
    const double days = QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    return QStringLiteral("SMS") + QString::number(qint64(std::floor(days * 1000))) + QStringLiteral(".Txt");
}

} // namespace tov::reports
