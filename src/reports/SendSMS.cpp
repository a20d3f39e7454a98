#include "reports/SendSMS.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/Session.h"
#include "StdForms/TextFiles.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tov::reports {

using tov::core::ShowInfo;
using tov::core::StopWithError;

TFSendSMS::TFSendSMS(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FSendSMS"));
    setWindowTitle(QStringLiteral("Viravaz SMS"));
    auto *top = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    top->addWidget(Pages);

    auto *page1 = new QWidget;
    auto *p1 = new QVBoxLayout(page1);
    auto *msgBox = new QGroupBox(QStringLiteral("Mesajınız"));
    auto *msgLay = new QVBoxLayout(msgBox);
    memMsg = new QPlainTextEdit;
    memMsg->setObjectName(QStringLiteral("memMsg"));
    msgLay->addWidget(memMsg);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("&Mesajı Gönder"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    btnCancel = new QPushButton(QStringLiteral("&Vazgeç"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(btnCancel);
    msgLay->addLayout(buttons);
    p1->addWidget(msgBox);
    Pages->addTab(page1, QStringLiteral("Mesaj"));

    auto *page2 = new QWidget;
    auto *p2 = new QVBoxLayout(page2);
    auto *creditBox = new QGroupBox(QStringLiteral("Kredi - Originator Bilgileri"));
    auto *cl = new QFormLayout(creditBox);
    txtCredit = new QLineEdit;
    txtCredit->setObjectName(QStringLiteral("txtCredit"));
    cmbOriginator = new QComboBox;
    cmbOriginator->setObjectName(QStringLiteral("cmbOriginator"));
    cmbOriginator->setEditable(true);
    btnGetCreditOriginator = new QPushButton(QStringLiteral("Bilgileri İste"));
    btnGetCreditOriginator->setObjectName(QStringLiteral("btnGetCreditOriginator"));
    cl->addRow(QStringLiteral("Kredi"), txtCredit);
    cl->addRow(QStringLiteral("Originator"), cmbOriginator);
    cl->addRow(btnGetCreditOriginator);
    p2->addWidget(creditBox);
    auto *userBox = new QGroupBox(QStringLiteral("Kullanıcı Bilgileri"));
    auto *ul = new QFormLayout(userBox);
    txtUser = new QLineEdit;
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtPw = new QLineEdit;
    txtPw->setObjectName(QStringLiteral("txtPw"));
    txtPw->setEchoMode(QLineEdit::Password);
    txtPw->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    txtCompany = new QLineEdit;
    txtCompany->setObjectName(QStringLiteral("txtCompany"));
    ul->addRow(QStringLiteral("Kullanıcı"), txtUser);
    ul->addRow(QStringLiteral("Şifre"), txtPw);
    ul->addRow(QStringLiteral("Şirket"), txtCompany);
    p2->addWidget(userBox);
    auto *oneBox = new QGroupBox(QStringLiteral("Özel Mesaj"));
    auto *ol = new QFormLayout(oneBox);
    txtGSMNu = new QLineEdit;
    txtGSMNu->setObjectName(QStringLiteral("txtGSMNu"));
    btnSend = new QPushButton(QStringLiteral("Gönder"));
    btnSend->setObjectName(QStringLiteral("btnSend"));
    ol->addRow(QStringLiteral("GSM Numarası"), txtGSMNu);
    ol->addRow(btnSend);
    p2->addWidget(oneBox);
    p2->addStretch();
    Pages->addTab(page2, QStringLiteral("Ayarlar"));

    tov::ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    tov::ui::connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    tov::ui::connectGuarded(btnGetCreditOriginator, &QPushButton::clicked, this, [this] { btnGetCreditOriginatorClick(); });
    tov::ui::connectGuarded(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    resize(460, 420);
}

void TFSendSMS::FormCreate()
{
    TFormML::FormCreate();
    for (QLineEdit *e : {txtCredit, txtUser, txtPw, txtCompany, txtGSMNu})
        e->clear();
    memMsg->clear();
    cmbOriginator->clear();
    settings_ = ReadSmsSettings();
}

QString TFSendSMS::requireSetting(const QString &value, const QString &key) const
{
    if (value.trimmed().isEmpty())
        StopWithError(tov::core::Translate(QStringLiteral("SMS servis adresi tanımlanmamış")) + QStringLiteral(" (") + key
                      + QStringLiteral(")"));
    return value;
}

void TFSendSMS::logDaily(const QString &prefix, const QString &text)
{
    tov::core::WriteActionLog(SmsDailyLogName(), prefix + MaskSmsSecrets(text, txtPw->text()));
}

QString TFSendSMS::URLPostSMS(const QStringList &parameters)
{
    const QString address = requireSetting(settings_.postUrl, QStringLiteral("CRMSMS / URL Post SMS Adresi"));
    QList<QPair<QString, QString>> fields;
    for (const QString &p : parameters) {
        const qsizetype eq = p.indexOf(u'=');
        fields.append({eq < 0 ? p : p.left(eq), eq < 0 ? QString() : p.mid(eq + 1)});
    }
    tov::net::HttpRequest r;
    r.url = address;
    r.body = tov::net::formEncode(fields);
    r.timeoutMs = ReplyTimeoutMs;
    r.headers = {QStringLiteral("Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"),
                 QStringLiteral("Content-Type: application/x-www-form-urlencoded")};
    logDaily(QStringLiteral("Gönderilen :"), QString::fromUtf8(r.body));
    return postLogged(formClient_, r);
}

QString TFSendSMS::postLogged(tov::net::HttpClient &client, const tov::net::HttpRequest &request)
{
    QString reply;
    try {
        reply = QString::fromUtf8(client.send(request).body);
    } catch (const tov::net::NetError &e) {
        logDaily(QStringLiteral("Sms Hata:"), e.text());
        StopWithError(u'<' + request.url + QStringLiteral("> Sayfa Açılamadı.") + e.text());
    }
    logDaily(QStringLiteral("Sms Sonuç:"), reply);
    return reply;
}

QString TFSendSMS::XMLPOST(const QString &Body, const QString &Address)
{
    logDaily(QStringLiteral("Gönderilen :"), Body);
    tov::net::HttpRequest r;
    r.url = Address;
    r.body = Body.toUtf8();
    r.timeoutMs = XmlTimeoutMs;
    r.headers = {QStringLiteral("Content-Type: text/xml; charset=utf-8")};
    return postLogged(xmlClient_, r);
}

QString TFSendSMS::GetInfo(const QString &Body) { return providerExchange(Body, QString()); }

QString TFSendSMS::providerExchange(const QString &Body, const QString &failureLead)
{
    const QString address = requireSetting(settings_.providerUrl, QStringLiteral("CRMSMS / XML SMS Servis Adresi"));
    tov::net::HttpRequest r;
    r.method = QStringLiteral("GET");
    r.url = address;
    r.body = Body.toUtf8();
    r.timeoutMs = XmlTimeoutMs;
    r.headers = {QStringLiteral("Content-Type: text/xml; charset=utf-8")};
    QString reply;
    try {
        reply = QString::fromUtf8(xmlClient_.send(r).body);
    } catch (const tov::net::NetError &e) {
        using K = tov::net::NetErrorKind;
        QString step;
        switch (e.kind()) {
        case K::Connect:
        case K::Tls:
            step = QStringLiteral("HTTP isteği yapılamadı. (283)");
            break;
        case K::Refused:
            step = QStringLiteral("Sorgu bilgisi gönderilemedi. (285)");
            break;
        case K::Local:
            step = QStringLiteral("İstek nesnesi oluşturulamadı. (281)");
            break;
        default:
            step = QStringLiteral("Dönüş bilgisi alınamadı. (287)");
        }
        logDaily(QStringLiteral("Sms Hata:"), e.text());
        const QString lead = failureLead.isEmpty() ? QString() : tov::core::Translate(failureLead) + u'\n';
        StopWithError(lead + tov::core::Translate(step) + u'\n' + e.text());
    }
    if (const auto text = SmsReplyCodeText(reply)) {
        ShowInfo(*text);
        return QString();
    }
    return reply;
}

void TFSendSMS::btnGetCreditOriginatorClick()
{
    if (txtUser->text().isEmpty() || txtPw->text().isEmpty() || txtCompany->text().isEmpty()) {
        ShowInfo(QStringLiteral("Bağlantı parametreleri eksik.Lütfen bilgilerinizi kontrol ediniz"));
        return;
    }
    switch (settings_.protocol) {
    case SmsProtocol::FormFields:
        txtCredit->setText(URLPostSMS({QStringLiteral("apiNo=2"), QStringLiteral("user=") + txtUser->text(),
                                       QStringLiteral("pass=") + txtPw->text()}));
        return;
    case SmsProtocol::XmlTemplate: {
        const QString body = FillSmsTemplate(settings_.creditTemplate, {{QStringLiteral("[UNAME]"), txtUser->text()},
                                                                        {QStringLiteral("[PWD]"), txtPw->text()}});
        txtCredit->setText(XMLPOST(body, requireSetting(settings_.creditUrl, QStringLiteral("CRMSMS / URL Bakiye SMS Adresi"))));
        return;
    }
    case SmsProtocol::Provider: {
        const QString reply = providerExchange(ProviderCreditBody(txtUser->text(), txtCompany->text(), txtPw->text()),
                                               QStringLiteral("Sunucudan bilgi alınamıyor. (393)"));
        if (reply.isEmpty())
            return;
        const auto credit = ParseSmsCredit(reply);
        if (!credit)
            StopWithError(QStringLiteral("Rapor bilgisi işlenemiyor. (397)"));
        txtCredit->setText(credit->credit);
        cmbOriginator->clear();
        cmbOriginator->addItems(credit->originators);
        cmbOriginator->setCurrentIndex(0);
        return;
    }
    }
}

bool TFSendSMS::btnSendClick()
{
    const bool xmlTemplate = settings_.protocol == SmsProtocol::XmlTemplate;
    if (txtUser->text().isEmpty() || txtPw->text().isEmpty() || (!xmlTemplate && txtCompany->text().isEmpty())) {
        ShowInfo(QStringLiteral("Lütfen kullanıcı bilgilerinizi tam olarak giriniz"));
        return false;
    }
    if (!xmlTemplate && (txtCredit->text().isEmpty() || cmbOriginator->currentText().isEmpty())) {
        ShowInfo(QStringLiteral("Lütfen \"Bilgileri İste\" butonuna basarak\nKredi ve Originator bilgilerinizi ayarlayınız"));
        return false;
    }
    const QString message = memMsg->toPlainText();
    if (message.isEmpty()) {
        ShowInfo(QStringLiteral("Lütfen mesajınızı giriniz"));
        return false;
    }
    const QString phone = txtGSMNu->text().trimmed();
    if (phone.isEmpty()) {
        ShowInfo(QStringLiteral("Lütfen telefon numarasını giriniz"));
        return false;
    }
    switch (settings_.protocol) {
    case SmsProtocol::FormFields:
        URLPostSMS({QStringLiteral("apiNo=1"), QStringLiteral("user=") + txtUser->text(), QStringLiteral("pass=") + txtPw->text(),
                    QStringLiteral("mesaj=") + message, QStringLiteral("numaralar=") + phone,
                    QStringLiteral("baslik=") + cmbOriginator->currentText()});
        return true;
    case SmsProtocol::XmlTemplate: {
        const QString body = FillSmsTemplate(settings_.messageTemplate, {{QStringLiteral("[UNAME]"), txtUser->text()},
                                                                         {QStringLiteral("[PWD]"), txtPw->text()},
                                                                         {QStringLiteral("[KONU]"), txtCompany->text()},
                                                                         {QStringLiteral("[MESAJ]"), message},
                                                                         {QStringLiteral("[TELNO]"), phone}});
        XMLPOST(body, requireSetting(settings_.postUrl, QStringLiteral("CRMSMS / URL Post SMS Adresi")));
        if (!batchName_.isEmpty())
            tov::core::WriteActionLog(batchName_, phone);
        return true;
    }
    case SmsProtocol::Provider: {
        const QString body = ProviderSendBody(txtUser->text(), txtCompany->text(), txtPw->text(), message, phone);
        // A provider code (shown by GetInfo) means the gateway did not take the message.
        const QString reply = GetInfo(body);
        if (reply.isEmpty())
            return false;
        if (!batchName_.isEmpty())
            tov::core::WriteActionLog(batchName_, phone);
        return true;
    }
    }
    return false;
}

void TFSendSMS::BitBtn1Click()
{
    if (!ForEachSelectedPhone)
        return;
    if (memMsg->toPlainText().isEmpty()) {
        ShowInfo(QStringLiteral("Lütfen mesajınızı giriniz"));
        return;
    }
    if (!tov::core::AskConfirm(QStringLiteral("Mesaj Seçili Tüm Kişilere Gönderilecektir")))
        return;
    txtUser->setText(tov::core::GetParam(QStringLiteral("SMS"), QStringLiteral("SMS Kullanıcı Kodu"), QString()));
    txtCompany->setText(tov::core::GetParam(QStringLiteral("SMS"), QStringLiteral("SMS Şirket"), QString()));
    QString password = tov::core::GetParam(QStringLiteral("SMS"), QStringLiteral("SMS Şifre"), QString());
    if (password.isEmpty()) {
        const QString title = tov::core::Translate(QStringLiteral("Şifre"));
        const auto typed = tov::ui::prompts().enterPassword(title, title);
        if (!typed)
            return;
        password = *typed;
    }
    txtPw->setText(password);
    btnGetCreditOriginatorClick();

    batchName_ = SmsBatchFileName();
    BatchFile = tov::text::appSubDir(QStringLiteral("Actions")) + batchName_;
    tov::core::WriteActionLog(batchName_, memMsg->toPlainText());
    int sent = 0, skipped = 0;
    bool stopped = false;
    try {
        ForEachSelectedPhone([&](const QString &phone) {
            if (phone.trimmed().isEmpty()) {
                ++skipped;
                return true;
            }
            txtGSMNu->setText(phone.trimmed());
            if (!btnSendClick()) {
                stopped = true;
                return false;
            }
            ++sent;
            return true;
        });
    } catch (...) {
        tov::core::WriteActionLog(batchName_, QStringLiteral("Gönderim durduruldu: %1 numara gönderildi").arg(sent));
        batchName_.clear();
        tov::stdforms::OpenInNotepad(BatchFile);
        throw;
    }
    const QString summary = stopped ? QStringLiteral("Gönderim durduruldu: %1 numara gönderildi").arg(sent)
                                    : QStringLiteral("%1 numaraya mesaj gönderildi, %2 kişinin cep telefonu yok").arg(sent).arg(skipped);
    tov::core::WriteActionLog(batchName_, summary);
    batchName_.clear();
    ShowInfo(summary);
    tov::stdforms::OpenInNotepad(BatchFile);
    if (!stopped)
        accept();
}

} // namespace tov::reports
