#pragma once
// TFSendSMS ("Viravaz SMS"): one message to one number, the account's credit and sender names,
// and the batch to the contacts selected in the phone book.
#include "StdForms/FormML.h"
#include "reports/Sms.h"
#include "platform/net/Http.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace tov::reports {

class TFSendSMS : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFSendSMS(QWidget *parent = nullptr);

    QTabWidget *Pages = nullptr;
    QPlainTextEdit *memMsg = nullptr;
    QPushButton *BitBtn1 = nullptr;   // "&Mesajı Gönder"
    QPushButton *btnCancel = nullptr; // "&Vazgeç"
    QLineEdit *txtCredit = nullptr;
    QComboBox *cmbOriginator = nullptr;
    QPushButton *btnGetCreditOriginator = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPw = nullptr;
    QLineEdit *txtCompany = nullptr;
    QLineEdit *txtGSMNu = nullptr;
    QPushButton *btnSend = nullptr;

    // The phone book while it is open: for each selected contact from the last selected to the
    // first, makes its row current and hands its mobile number to send (which returns false to
    // stop the batch). Without it the batch button does nothing.
    std::function<void(const std::function<bool(const QString &phone)> &send)> ForEachSelectedPhone;

    int ReplyTimeoutMs = 5000;  // the form-field protocol
    int XmlTimeoutMs = 30000;   // the two XML protocols

    void FormCreate() override;
    void FormShow() override {}
    void btnGetCreditOriginatorClick();
    // One message to txtGSMNu; false when a check refused it or the gateway answered with one
    // of the provider's codes.
    bool btnSendClick();
    void BitBtn1Click();

    QString URLPostSMS(const QStringList &parameters);
    QString XMLPOST(const QString &Body, const QString &Address);
    QString GetInfo(const QString &Body);

    const SmsSettings &settings() const { return settings_; }
    // The batch file of the last batch ("Actions/SMS....Txt"); empty before one ran.
    QString BatchFile;

private:
    QString requireSetting(const QString &value, const QString &key) const;
    // GetInfo; a transport failure's message starts with failureLead when one is given.
    QString providerExchange(const QString &Body, const QString &failureLead);
    void logDaily(const QString &prefix, const QString &text);
    // Sends one request; a failure is logged and ends the operation with the gateway's address.
    QString postLogged(tov::net::HttpClient &client, const tov::net::HttpRequest &request);
    SmsSettings settings_;
    tov::net::HttpClient formClient_;
    tov::net::HttpClient xmlClient_;
    QString batchName_;
};

inline TFSendSMS *FSendSMS = nullptr;

} // namespace tov::reports
