// SMS sending against a gateway stand-in on loopback (Python's http.server with scripted
// replies): the request bodies of the three protocols, escaping, the reply codes, the credit
// reply, timeouts and garbage, the batch, and the daily log with the password hidden.
#include "ReportsFixture.h"
#include "reports/SendSMS.h"
#include "platform/ui/Guard.h"
#include "platform/text/IniFile.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QMap>
#include <QApplication>
#include <QImage>
#include <QSet>

using namespace tov::reports;

namespace tov::test {
namespace {

// Both functions only take a text apart, so this test needs neither the database nor the gateway.
TEST(SmsReplies, CodeTableAndCreditSplit)
{
    // A reply counts as a code only when nothing but white space surrounds it: " 05\r\n" is one,
    // "02 tamam" is not. The single digit "1" does not stand for "01", and 00 and 17 have no text.
    struct Code {
        const char *reply;
        const char *text; // nullptr: not a code
    } codes[] = {
        {"01", "Hatalı Kullanıcı Adı/Parola"},
        {"02", "Yetersiz kredi"},
        {"10", "SMS gönderilemedi"},
        {"16", "User başarıyla eklendi"},
        {" 05\r\n", "XML Düğümü eksik ve ya hatalı"},
        {"00", nullptr},
        {"17", nullptr},
        {"1", nullptr},
        {"02 tamam", nullptr},
        {"", nullptr},
    };
    for (const Code &c : codes) {
        const auto text = SmsReplyCodeText(QString::fromUtf8(c.reply));
        if (c.text)
            EXPECT_EQ(text.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.text)) << c.reply;
        else
            EXPECT_FALSE(text) << c.reply;
    }
    // The first line is the credit, and each further piece that ends in a line feed is an
    // originator. "1500\r\nOTEL\r\nYARIM" gives the credit 1500 and only OTEL, since nothing ends
    // the last piece. Without at least one originator the whole reply is rejected.
    struct Credit {
        const char *reply;
        bool ok;
        const char *credit;
        QStringList originators;
    } credits[] = {
        {"1500\nOTEL\nRESEPSIYON\n", true, "1500", {QStringLiteral("OTEL"), QStringLiteral("RESEPSIYON")}},
        {"1500\r\nOTEL\r\nYARIM", true, "1500", {QStringLiteral("OTEL")}}, // an unfinished last piece is no originator
        {"1500", false, "", {}},                                           // no line feed
        {"1500\n", false, "", {}},                                         // no originator
        {"<html>hata</html>", false, "", {}},
    };
    for (const Credit &c : credits) {
        const auto parsed = ParseSmsCredit(QString::fromUtf8(c.reply));
        // Has to be fatal: the checks below read the parsed value, which must not happen when the
        // outcome is not the expected one.
        ASSERT_EQ(bool(parsed), c.ok) << c.reply;
        if (parsed) {
            EXPECT_EQ(parsed->credit, QString::fromUtf8(c.credit));
            EXPECT_EQ(parsed->originators, c.originators);
        }
    }
}

// Covers the two request bodies and the masking for the log, without sending anything.
TEST(SmsBodies, ValuesAreEscapedAndPasswordsMasked)
{
    // The user name contains the placeholder of the password on purpose. It must come out
    // unchanged, which shows that inserted values are not searched again; otherwise the password
    // would land in the user field. The message tries the same with closing tags.
    const QString body = FillSmsTemplate(DefaultSmsMessageTemplate(), {{QStringLiteral("[UNAME]"), QStringLiteral("otel[PWD]")},
                                                                      {QStringLiteral("[PWD]"), QStringLiteral("a<b&c")},
                                                                      {QStringLiteral("[KONU]"), QStringLiteral("X")},
                                                                      {QStringLiteral("[MESAJ]"), QStringLiteral("</metin><x>")},
                                                                      {QStringLiteral("[TELNO]"), QStringLiteral("0532")}});
    EXPECT_EQ(body, QStringLiteral("<SMS><oturum><kullanici>otel[PWD]</kullanici><sifre>a&lt;b&amp;c</sifre></oturum><mesaj>"
                                   "<baslik>X</baslik><metin>&lt;/metin&gt;&lt;x&gt;</metin><alicilar>0532</alicilar></mesaj></SMS>"));
    // User and company are joined by a hyphen into one field. Both kinds of quotation marks are
    // escaped here too, besides the ampersand.
    EXPECT_EQ(ProviderSendBody(QStringLiteral("u\"1"), QStringLiteral("c'"), QStringLiteral("p"), QStringLiteral("a&b"),
                               QStringLiteral("1")),
              QStringLiteral("<MainmsgBody><UserName>u&quot;1-c&apos;</UserName><PassWord>p</PassWord><Action>0</Action>"
                             "<Mesgbody>a&amp;b</Mesgbody><Numbers>1</Numbers><Originator></Originator><SDate></SDate></MainmsgBody>"));
    // Two rules work together. The content of a password field is hidden whatever it is, as with
    // the x in PassWord, and the given password is hidden wherever else it stands, as in the b
    // element. In a form body the mask ends at the next &, so the field after it stays readable.
    struct Mask {
        QString text, expected;
    } masks[] = {
        {QStringLiteral("<sifre>gizli</sifre>"), QStringLiteral("<sifre>********</sifre>")},
        {QStringLiteral("<PassWord>x</PassWord><b>gizli</b>"), QStringLiteral("<PassWord>********</PassWord><b>********</b>")},
        {QStringLiteral("apiNo=2&user=u&pass=gizli&x=1"), QStringLiteral("apiNo=2&user=u&pass=********&x=1")},
        {QStringLiteral("pass=p%26q"), QStringLiteral("pass=********")},
        {QStringLiteral("yok"), QStringLiteral("yok")},
    };
    for (const Mask &m : masks)
        EXPECT_EQ(MaskSmsSecrets(m.text, QStringLiteral("gizli")), m.expected);
    // The parameter editor and the logs hide the account's password.
    EXPECT_TRUE(tov::core::IsSecretParamKey(QStringLiteral("SMS Şifre")));
    EXPECT_EQ(tov::core::ShownParamValue(QStringLiteral("SMS Şifre"), QStringLiteral("gizli")), QStringLiteral("********"));
}

// Base of the tests that talk to the gateway. startGateway creates the form after the server, and
// TearDown removes them in the opposite order. The replies and the request log are files in a
// temporary folder that goes away with the test.
class SmsTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // The base class has returned by now even if it skipped the test, so the state is asked
        // for once more.
        if (IsSkipped())
            return;
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        // The form goes while the server and the base fixture still stand. A test that never
        // created one deletes a null pointer, which does nothing.
        delete form_;
        server_.stop();
        ReportsTest::TearDown();
    }
    // Starts the gateway with the replies and points every address setting at it.
    void startGateway(const QJsonArray &replies, const char *protocol)
    {
        // The gateway gives out these replies in order, one for each request, so a test lists them
        // in the order in which its clicks will ask.
        writeFile(dir_.filePath(QStringLiteral("replies.json")), QJsonDocument(replies).toJson());
        QString error;
        // A failed start leaves this helper before the form is made, so form_ does not point to a
        // new form then.
        ASSERT_TRUE(server_.start(QStringLiteral("sms_server.py"),
                                  {QStringLiteral("--replies"), dir_.filePath(QStringLiteral("replies.json")), QStringLiteral("--log"),
                                   dir_.filePath(QStringLiteral("requests.jsonl"))},
                                  &error))
            << error.toStdString();
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server_.port());
        const QString crm = QStringLiteral("CRMSMS");
        // The comparison goes through string_view because two plain char pointers would be
        // compared by address. "form" and "xml" each switch on one flag; "provider" leaves both at
        // 0.
        setParam(crm, QStringLiteral("URL Post SMS Aktif"), protocol == std::string_view("form") ? QStringLiteral("1") : QStringLiteral("0"));
        setParam(crm, QStringLiteral("XML Post SMS Aktif"), protocol == std::string_view("xml") ? QStringLiteral("1") : QStringLiteral("0"));
        // The paths show which setting a request used. The tests below find form and template
        // messages at /gonder and the provider's requests at /xml.
        setParam(crm, QStringLiteral("URL Post SMS Adresi"), base + QStringLiteral("/gonder"));
        setParam(crm, QStringLiteral("URL Bakiye SMS Adresi"), base + QStringLiteral("/bakiye"));
        setParam(crm, QStringLiteral("XML SMS Servis Adresi"), base + QStringLiteral("/xml"));
        // Made only after the settings are written, so that nothing it reads on creation can be an
        // older address.
        form_ = tov::stdforms::TFormML::Create<TFSendSMS>();
        form_->txtUser->setText(QStringLiteral("otel"));
        // Contains characters that XML and form encoding must escape, so each protocol's escaping
        // is tested along the way.
        form_->txtPw->setText(QStringLiteral("Gizli<&>1"));
        form_->txtCompany->setText(QStringLiteral("VIRA"));
    }
    // Describes one answer of the gateway. Together with a client timeout of 800 milliseconds a
    // delay of 3 makes the request time out.
    static QJsonObject reply(const QString &body, int status = 200, double delay = 0)
    {
        return QJsonObject{{QStringLiteral("body"), body}, {QStringLiteral("status"), status}, {QStringLiteral("delay"), delay}};
    }
    // The log holds one JSON object per line, and the empty piece after the last line feed is
    // dropped. Before the first request there is no file to read, so the list is empty, which
    // tests use to prove that nothing was sent.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        for (const QByteArray &line : readFile(dir_.filePath(QStringLiteral("requests.jsonl"))).split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object();
        return out;
    }
    // The day in the file name is fixed, so this finds the log only while the program's date in
    // the tests is that day.
    QString dailyLog() const { return QString::fromUtf8(readFile(path(QStringLiteral("Actions/Sms_05.03.24.log")))); }
    // Returns the texts of the dialogs in the order they appeared, including questions and input
    // prompts.
    QStringList messages() const
    {
        QStringList out;
        for (const auto &r : script_.log())
            out << r.text;
        return out;
    }

    QTemporaryDir dir_;
    LocalServer server_;
    TFSendSMS *form_ = nullptr;
};

// Three clicks use up three replies: the credit query, a message that is accepted and one that is
// refused.
TEST_P(SmsTest, ProviderCreditSendAndReplyCodes)
{
    startGateway({reply(QStringLiteral("1500\nOTEL\nRESEPSIYON\n")), reply(QStringLiteral("MSG-991")), reply(QStringLiteral("02"))}, "provider");
    form_->btnGetCreditOriginatorClick();
    EXPECT_EQ(form_->txtCredit->text(), QStringLiteral("1500"));
    // Both originators fill the list, and the first becomes the current one.
    ASSERT_EQ(form_->cmbOriginator->count(), 2);
    EXPECT_EQ(form_->cmbOriginator->currentText(), QStringLiteral("OTEL"));

    form_->memMsg->setPlainText(QStringLiteral("Hoş geldiniz & iyi tatiller <3"));
    form_->txtGSMNu->setText(QStringLiteral("05321112233"));
    // "MSG-991" is not one of the reply codes, and such a reply counts as success.
    EXPECT_TRUE(form_->btnSendClick());
    // Queued before the click, because the message box opens and takes its answer while the click
    // is still running.
    script_.answer(tov::ui::Answer::Ok);
    EXPECT_FALSE(form_->btnSendClick()); // "02": told, nothing else
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Yetersiz kredi")});

    const auto reqs = requests();
    ASSERT_EQ(reqs.size(), 3);
    // The credit query is a GET request that nevertheless carries an XML body, which the next
    // check reads.
    EXPECT_EQ(reqs[0][QStringLiteral("method")].toString(), QStringLiteral("GET"));
    EXPECT_EQ(reqs[0][QStringLiteral("path")].toString(), QStringLiteral("/xml"));
    EXPECT_EQ(reqs[0][QStringLiteral("body")].toString(),
              QStringLiteral("<MainReportRoot><UserName>otel-VIRA</UserName><PassWord>Gizli&lt;&amp;&gt;1</PassWord>"
                             "<Action>4</Action></MainReportRoot>"));
    EXPECT_TRUE(reqs[1][QStringLiteral("body")].toString().contains(
        QStringLiteral("<Mesgbody>Hoş geldiniz &amp; iyi tatiller &lt;3</Mesgbody><Numbers>05321112233</Numbers>")));
    // The cookie the gateway set goes back.
    EXPECT_EQ(reqs[1][QStringLiteral("headers")].toObject()[QStringLiteral("cookie")].toString(), QStringLiteral("oturum=abc123"));
}

// Four bad answers to the credit query: a reply without originators, an HTTP error, a reply code
// and a timeout. Each must give one message and leave credit and originators empty.
TEST_P(SmsTest, BadCreditRepliesAndTransportFailuresAreClearErrors)
{
    // Transport failures begin with this line and then name the step that failed, so the number at
    // the end tells the cases apart.
    const QString noServer = QStringLiteral("Sunucudan bilgi alınamıyor. (393)\n");
    struct Case {
        QJsonObject reply;
        QString message;
    } cases[] = {
        {reply(QStringLiteral("1500")), QStringLiteral("Rapor bilgisi işlenemiyor. (397)")},
        {reply(QStringLiteral("<html>500</html>"), 500), noServer + QStringLiteral("Sorgu bilgisi gönderilemedi. (285)")},
        {reply(QStringLiteral("01")), QStringLiteral("Hatalı Kullanıcı Adı/Parola")},
        {reply(QStringLiteral("1500\nOTEL\n"), 200, 3), noServer + QStringLiteral("Dönüş bilgisi alınamadı. (287)")},
    };
    // The replies must be in the order of the cases, since each pass of the loop uses up the next
    // one.
    startGateway({cases[0].reply, cases[1].reply, cases[2].reply, cases[3].reply}, "provider");
    // Less than the delay in the last case, so that request times out without holding up the tests
    // for long.
    form_->XmlTimeoutMs = 800;
    for (const Case &c : cases) {
        script_.answer(tov::ui::Answer::Ok);
        const int before = int(script_.log().size());
        // Some of these failures throw SilentAbort and others may simply return. Both are
        // accepted, because what counts is the single message checked below.
        try {
            form_->btnGetCreditOriginatorClick();
        } catch (const tov::ui::SilentAbort &) {
        }
        // Exactly one new entry: the failure is neither kept quiet nor reported twice.
        ASSERT_EQ(script_.log().size(), before + 1) << c.message.toStdString();
        EXPECT_TRUE(script_.log().back().text.startsWith(c.message)) << script_.log().back().text.toStdString();
        EXPECT_TRUE(form_->txtCredit->text().isEmpty());
        EXPECT_EQ(form_->cmbOriginator->count(), 0);
    }
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

// In this protocol the credit reply is shown as it comes, without being split into credit and
// originators. The originator is therefore typed in by hand.
TEST_P(SmsTest, FormFieldsAreEncodedAndTheLogHidesThePassword)
{
    startGateway({reply(QStringLiteral("Kredi: 40")), reply(QStringLiteral("OK 1 mesaj"))}, "form");
    form_->btnGetCreditOriginatorClick();
    EXPECT_EQ(form_->txtCredit->text(), QStringLiteral("Kredi: 40"));
    form_->cmbOriginator->setEditText(QStringLiteral("OTEL"));
    // The & and = in the message would split the field or start a new one if they were sent
    // unencoded.
    form_->memMsg->setPlainText(QStringLiteral("Oda 12 hazır & temiz=evet"));
    form_->txtGSMNu->setText(QStringLiteral("+90 532"));
    EXPECT_TRUE(form_->btnSendClick());

    const auto reqs = requests();
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[1][QStringLiteral("method")].toString(), QStringLiteral("POST"));
    const auto headers = reqs[1][QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("accept")].toString(),
              QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    EXPECT_EQ(headers[QStringLiteral("content-type")].toString(), QStringLiteral("application/x-www-form-urlencoded"));
    QMap<QString, QString> fields; // decoded as a web server decodes a form
    for (const QString &pair : reqs[1][QStringLiteral("body")].toString().split(u'&')) {
        // A plus sign becomes a space before the percent codes are decoded. The other way round,
        // the encoded plus of "+90 532" would be lost and read as a space.
        const auto decode = [](QString s) { return QUrl::fromPercentEncoding(s.replace(u'+', u' ').toLatin1()); };
        // Takes everything after the first equals sign, so a value may contain further ones.
        fields[decode(pair.section(u'=', 0, 0))] = decode(pair.section(u'=', 1));
    }
    auto field = [&](const char *name) { return fields.value(QString::fromLatin1(name)); };
    EXPECT_EQ(field("apiNo"), QStringLiteral("1"));
    EXPECT_EQ(field("pass"), QStringLiteral("Gizli<&>1"));
    EXPECT_EQ(field("mesaj"), QStringLiteral("Oda 12 hazır & temiz=evet"));
    EXPECT_EQ(field("numaralar"), QStringLiteral("+90 532"));
    EXPECT_EQ(field("baslik"), QStringLiteral("OTEL"));

    const QString log = dailyLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Sms Sonuç:OK 1 mesaj"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("pass=********")));
    EXPECT_FALSE(log.contains(QStringLiteral("Gizli")));
    // The encoded spelling must be missing too. A mask that looked only for the plain password
    // would leave it in the logged form body.
    EXPECT_FALSE(log.contains(QStringLiteral("Gizli%3C")));
}

// The template protocol sends with an empty company and without a credit query before it. One
// request is all the gateway sees, and the originator's element stays empty.
TEST_P(SmsTest, XmlTemplateNeedsNoCompanyCreditOrOriginator)
{
    startGateway({reply(QStringLiteral("<sonuc>1</sonuc>"))}, "xml");
    form_->txtCompany->clear();
    form_->memMsg->setPlainText(QStringLiteral("Fatura <hazır>"));
    form_->txtGSMNu->setText(QStringLiteral("0532"));
    EXPECT_TRUE(form_->btnSendClick());
    const auto reqs = requests();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_EQ(reqs[0][QStringLiteral("path")].toString(), QStringLiteral("/gonder"));
    EXPECT_EQ(reqs[0][QStringLiteral("body")].toString(),
              QStringLiteral("<SMS><oturum><kullanici>otel</kullanici><sifre>Gizli&lt;&amp;&gt;1</sifre></oturum><mesaj><baslik></baslik>"
                             "<metin>Fatura &lt;hazır&gt;</metin><alicilar>0532</alicilar></mesaj></SMS>"));
    const QString log = dailyLog();
    // Both sides of the exchange are logged, the body that was sent and the gateway's reply, with
    // the password masked in the body.
    EXPECT_TRUE(log.contains(QStringLiteral("Gönderilen :<SMS>")));
    EXPECT_TRUE(log.contains(QStringLiteral("<sifre>********</sifre>")));
    EXPECT_TRUE(log.contains(QStringLiteral("Sms Sonuç:<sonuc>1</sonuc>")));
    EXPECT_FALSE(log.contains(QStringLiteral("Gizli")));
}

// The checks run in a fixed order: account, then credit and originator, then message, then phone
// number. Each case fills in one step more than the one before and so reaches the next message.
TEST_P(SmsTest, ChecksBeforeSendingAndEmptyAddressSetting)
{
    startGateway({reply(QStringLiteral("x"))}, "provider");
    struct Case {
        std::function<void(TFSendSMS &)> prepare;
        QString message;
    } cases[] = {
        {[](TFSendSMS &f) { f.txtCompany->clear(); }, QStringLiteral("Lütfen kullanıcı bilgilerinizi tam olarak giriniz")},
        {[](TFSendSMS &) {}, QStringLiteral("Lütfen \"Bilgileri İste\" butonuna basarak\nKredi ve Originator bilgilerinizi ayarlayınız")},
        {[](TFSendSMS &f) { f.txtCredit->setText(QStringLiteral("5")); f.cmbOriginator->setEditText(QStringLiteral("O")); },
         QStringLiteral("Lütfen mesajınızı giriniz")},
        {[](TFSendSMS &f) { f.txtCredit->setText(QStringLiteral("5")); f.cmbOriginator->setEditText(QStringLiteral("O"));
                            f.memMsg->setPlainText(QStringLiteral("m")); },
         QStringLiteral("Lütfen telefon numarasını giriniz")},
    };
    for (const Case &c : cases) {
        // A new form for each case, so that nothing filled in earlier satisfies a later check.
        TFSendSMS *f = tov::stdforms::TFormML::Create<TFSendSMS>();
        f->txtUser->setText(QStringLiteral("u"));
        f->txtPw->setText(QStringLiteral("p"));
        f->txtCompany->setText(QStringLiteral("c"));
        c.prepare(*f);
        script_.answer(tov::ui::Answer::Ok);
        EXPECT_FALSE(f->btnSendClick());
        EXPECT_EQ(script_.log().back().text, c.message);
        delete f;
    }
    // The gateway has been running all along, so an empty log proves that the checks stopped each
    // message before it was sent.
    EXPECT_TRUE(requests().isEmpty());

    // No address set: its own message, nothing sent.
    setParam(QStringLiteral("CRMSMS"), QStringLiteral("XML SMS Servis Adresi"), QString());
    TFSendSMS *f = tov::stdforms::TFormML::Create<TFSendSMS>();
    f->txtUser->setText(QStringLiteral("u"));
    f->txtPw->setText(QStringLiteral("p"));
    f->txtCompany->setText(QStringLiteral("c"));
    script_.answer(tov::ui::Answer::Ok);
    // Unlike the failed checks above, which return false, a missing address ends the action by an
    // exception after its message was shown.
    EXPECT_THROW(f->btnGetCreditOriginatorClick(), tov::ui::SilentAbort);
    EXPECT_TRUE(script_.log().back().text.contains(QStringLiteral("XML SMS Servis Adresi")));
    delete f;
    EXPECT_TRUE(requests().isEmpty());
}

// Five contacts, one without a number. The empty one is passed over and the batch goes on, but the
// refusal of 0503 ends it, so 0504 is never reached.
TEST_P(SmsTest, BatchSkipsContactsWithoutMobileAndStopsAtTheFirstRefusal)
{
    // Used up in this order: credit, 0501, 0502, and the refusal for 0503. The fifth reply is
    // there for 0504 and must stay unused.
    startGateway({reply(QStringLiteral("900\nOTEL\n")), reply(QStringLiteral("ok")), reply(QStringLiteral("ok")),
                  reply(QStringLiteral("10")), reply(QStringLiteral("ok"))},
                 "provider");
    setParam(QStringLiteral("SMS"), QStringLiteral("SMS Kullanıcı Kodu"), QStringLiteral("otel"));
    setParam(QStringLiteral("SMS"), QStringLiteral("SMS Şirket"), QStringLiteral("VIRA"));
    // With no stored password the batch has to ask for it, which is why the script below contains
    // an input.
    setParam(QStringLiteral("SMS"), QStringLiteral("SMS Şifre"), QString());
    const QStringList phones{QStringLiteral("0501"), QString(), QStringLiteral("0502"), QStringLiteral("0503"), QStringLiteral("0504")};
    QStringList visited;
    // Stands in for the contact list. The sender tells through its return value whether to go on,
    // and false ends the walk.
    form_->ForEachSelectedPhone = [&](const std::function<bool(const QString &)> &send) {
        for (const QString &p : phones) {
            // Noted before sending, so the list also holds the number that was refused.
            visited << p;
            if (!send(p))
                return;
        }
    };
    form_->memMsg->setPlainText(QStringLiteral("Kampanya"));
    // In order: Yes to the opening question, the password, OK for the refusal and OK for the
    // summary. These are the log entries 0 to 3 read below.
    script_.answer(tov::ui::Answer::Yes).enter(QStringLiteral("pw")).answer(tov::ui::Answer::Ok).answer(tov::ui::Answer::Ok);
    form_->BitBtn1Click();
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
    EXPECT_EQ(visited, (QStringList{QStringLiteral("0501"), QString(), QStringLiteral("0502"), QStringLiteral("0503")}));
    const QStringList msgs = messages();
    ASSERT_GE(msgs.size(), 4);
    EXPECT_EQ(msgs[2], QStringLiteral("SMS gönderilemedi"));
    // The summary counts the two accepted numbers and neither the empty nor the refused one.
    EXPECT_TRUE(msgs[3].contains(QStringLiteral("2 numara"))) << msgs[3].toStdString();
    EXPECT_EQ(form_->txtPw->text(), QStringLiteral("pw"));
    const auto reqs = requests();
    ASSERT_EQ(reqs.size(), 4); // credit, 0501, 0502, 0503 refused
    EXPECT_TRUE(reqs[3][QStringLiteral("body")].toString().contains(QStringLiteral("<Numbers>0503</Numbers>")));

    tov::text::IniFile batch(form_->BatchFile);
    batch.load();
    QStringList values;
    for (const QString &k : batch.keys(QStringLiteral("Liste")))
        values << batch.readString(QStringLiteral("Liste"), k, {});
    // The file begins with the message text, followed by the numbers that were accepted. The
    // refused number must not be recorded as sent.
    ASSERT_GE(values.size(), 3);
    EXPECT_EQ(values.mid(0, 3), (QStringList{QStringLiteral("Kampanya"), QStringLiteral("0501"), QStringLiteral("0502")}));
    EXPECT_FALSE(values.contains(QStringLiteral("0503")));
}

// Runs each protocol into a timeout, an HTTP error or a server that is gone. Sending must then
// throw after one message and leave an error line in the log without the password.
TEST_P(SmsTest, TransportFailuresOfEveryProtocolStopWithTheAddressOrTheStep)
{
    struct Case {
        const char *protocol;
        QJsonObject reply;
        bool serverGone;
        QString message; // start of the error box
    } cases[] = {
        {"form", reply(QStringLiteral("ok"), 200, 3), false, QStringLiteral("/gonder> Sayfa Açılamadı.")},
        {"xml", reply(QStringLiteral("<html>hata</html>"), 500), false, QStringLiteral("/gonder> Sayfa Açılamadı.")},
        {"provider", reply(QStringLiteral("ok"), 200, 3), false, QStringLiteral("Dönüş bilgisi alınamadı. (287)")},
        {"provider", reply(QStringLiteral("ok")), true, QStringLiteral("HTTP isteği yapılamadı. (283)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // startGateway overwrites form_, so the form of the previous pass is deleted first. The
        // old server is stopped as well before the next one starts.
        delete form_;
        server_.stop();
        startGateway({c.reply}, c.protocol);
        form_->ReplyTimeoutMs = form_->XmlTimeoutMs = 800;
        // Stopped only now, because the settings need the port of a server that has run. The
        // address is then valid but nobody answers.
        if (c.serverGone)
            server_.stop();
        // Filled in by hand so that the checks before sending pass. A credit query would use up
        // the only reply.
        form_->txtCredit->setText(QStringLiteral("5"));
        form_->cmbOriginator->setEditText(QStringLiteral("OTEL"));
        form_->memMsg->setPlainText(QStringLiteral("Oda hazır"));
        form_->txtGSMNu->setText(QStringLiteral("0532"));
        script_.answer(tov::ui::Answer::Ok);
        const int before = int(script_.log().size());
        EXPECT_THROW(form_->btnSendClick(), tov::ui::SilentAbort);
        ASSERT_EQ(script_.log().size(), before + 1);
        const QString shown = script_.log().back().text;
        // A message that starts with a slash is the end of the address in angle brackets. The port
        // changes from run to run, so only the beginning and this part are compared.
        if (c.message.startsWith(u'/'))
            EXPECT_TRUE(shown.startsWith(QStringLiteral("<http://127.0.0.1:")) && shown.contains(c.message)) << shown.toStdString();
        else
            EXPECT_TRUE(shown.startsWith(c.message)) << shown.toStdString();
        const QString log = dailyLog();
        EXPECT_TRUE(log.contains(QStringLiteral("Sms Hata:"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Gizli")));
    }
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

// The second number runs into a timeout. The exception must leave the batch without losing the
// record of what was already sent.
TEST_P(SmsTest, ABatchCutByATimeoutKeepsTheNumbersSentAndSaysWhereItStopped)
{
    // The first reply answers the credit query, the second goes to 0501, and the third arrives too
    // late for 0502.
    startGateway({reply(QStringLiteral("Kredi 100")), reply(QStringLiteral("ok")), reply(QStringLiteral("ok"), 200, 3)}, "xml");
    form_->XmlTimeoutMs = 800;
    setParam(QStringLiteral("SMS"), QStringLiteral("SMS Kullanıcı Kodu"), QStringLiteral("otel"));
    setParam(QStringLiteral("SMS"), QStringLiteral("SMS Şirket"), QStringLiteral("VIRA"));
    // A stored password, so this batch does not ask for one and the script needs only the opening
    // Yes and the OK for the error.
    setParam(QStringLiteral("SMS"), QStringLiteral("SMS Şifre"), QStringLiteral("Gizli<&>1"));
    QStringList visited;
    form_->ForEachSelectedPhone = [&](const std::function<bool(const QString &)> &send) {
        for (const QString &p : {QStringLiteral("0501"), QStringLiteral("0502"), QStringLiteral("0503")}) {
            visited << p;
            if (!send(p))
                return;
        }
    };
    form_->memMsg->setPlainText(QStringLiteral("Kampanya"));
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Ok);
    EXPECT_THROW(form_->BitBtn1Click(), tov::ui::SilentAbort);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
    // 0502 was tried but 0503 was not: the exception passes through the loop of the callback and
    // ends it.
    EXPECT_EQ(visited, (QStringList{QStringLiteral("0501"), QStringLiteral("0502")}));
    EXPECT_EQ(form_->txtCredit->text(), QStringLiteral("Kredi 100"));
    EXPECT_EQ(form_->result(), 0); // not closed with OK

    tov::text::IniFile batch(form_->BatchFile);
    batch.load();
    QStringList values;
    for (const QString &k : batch.keys(QStringLiteral("Liste")))
        values << batch.readString(QStringLiteral("Liste"), k, {});
    // The list names 0501 as sent, and a closing entry with the count takes the place of further
    // numbers. 0502 is absent because no reply confirmed it.
    EXPECT_EQ(values, (QStringList{QStringLiteral("Kampanya"), QStringLiteral("0501"),
                                   QStringLiteral("Gönderim durduruldu: 1 numara gönderildi")}));
    EXPECT_FALSE(dailyLog().contains(QStringLiteral("Gizli")));
}

// Fills the dialog through a real credit query, then saves a picture of both pages and checks that
// the password is hidden.
TEST_P(SmsTest, ScreenshotOfTheDialogReadyToSend)
{
    startGateway({reply(QStringLiteral("1500\nOTEL\nRESEPSIYON\n"))}, "provider");
    form_->btnGetCreditOriginatorClick();
    form_->memMsg->setPlainText(QStringLiteral("Sayın misafirimiz, odanız hazırdır. İyi tatiller dileriz."));
    form_->txtGSMNu->setText(QStringLiteral("05321112233"));
    form_->show();
    // Lets the window lay itself out and paint before the picture is taken.
    QApplication::processEvents();
    // The password is never shown in the clear.
    EXPECT_EQ(form_->txtPw->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form_->txtPw->displayText().contains(QStringLiteral("Gizli")));
    // Loads the saved file again, so a picture that was not written shows up as a null image.
    const QImage shot(saveScreenshot(form_, QStringLiteral("SendSMS")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 300);
    // Drawn, not an empty window: many colours of text and frames.
    QSet<QRgb> colours;
    // Every third pixel in both directions is enough to count colours and reads only about a ninth
    // of the picture.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    // The settings page with the credit and originators the gateway gave.
    form_->Pages->setCurrentIndex(1);
    EXPECT_FALSE(QImage(saveScreenshot(form_, QStringLiteral("SendSMS-Ayarlar"))).isNull());
    EXPECT_EQ(form_->cmbOriginator->currentText(), QStringLiteral("OTEL"));
    EXPECT_EQ(form_->txtCredit->text(), QStringLiteral("1500"));
}

// Without this line the parameterised tests above would have no engine to run with.
INSTANTIATE_TEST_SUITE_P(SQLite, SmsTest, ::testing::Values(tov::db::Engine::SQLite));

} // namespace
} // namespace tov::test
