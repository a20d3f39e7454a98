// Mail sending against a real SMTP server on loopback (aiosmtpd): plain, STARTTLS and TLS from
// the first byte, with AUTH; the mails are read back with Python's email package.
#include "ReportsFixture.h"
#include "StdForms/StdFormsFixture.h"
#include "StdForms/WaitWindow.h"
#include "reports/Mail.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tov::reports;
using tov::net::SmtpSecurity;

namespace tov::test {
namespace {

// Both switches must be on for any encryption. After that a type from 0 to 3 decides, and any
// other value leaves the choice to the port: 465 is implicit, 587 explicit, and the others tried
// here require TLS. With type 7 on port 465, for example, the type is ignored and the port gives
// Implicit.
TEST(SmtpSecurityChoice, FollowsTheSwitchesTypeAndPort)
{
    struct Case {
        bool ssl, tls;
        int type, port;
        SmtpSecurity expected;
    } cases[] = {
        {false, true, 1, 465, SmtpSecurity::None},      // SSL off: plain whatever the rest says
        {true, false, -1, 465, SmtpSecurity::None},     // TLS negotiation off
        {true, true, -1, 465, SmtpSecurity::Implicit},  // by port
        {true, true, -1, 587, SmtpSecurity::Explicit},
        {true, true, -1, 25, SmtpSecurity::Required},
        {true, true, -1, 2525, SmtpSecurity::Required},
        {true, true, 0, 465, SmtpSecurity::None},       // the type wins over the port
        {true, true, 1, 25, SmtpSecurity::Implicit},
        {true, true, 2, 465, SmtpSecurity::Required},
        {true, true, 3, 25, SmtpSecurity::Explicit},
        {true, true, 7, 465, SmtpSecurity::Implicit},   // out of range: by port
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseSmtpSecurity(c.ssl, c.tls, c.type, c.port), c.expected)
            << c.ssl << c.tls << " type " << c.type << " port " << c.port;
}

// Header values may come from users, so a line break in one must not start a new header line. The
// subject tries CR LF and the sender name a bare LF, as either could end a line.
TEST(MailMessage, HeaderValuesCannotAddHeaders)
{
    MailContent m;
    m.fromAddress = QStringLiteral("otel@example.com");
    m.to = {QStringLiteral("misafir@example.com")};
    m.subject = QStringLiteral("Fatura\r\nBcc: kotu@example.com");
    m.fromName = QStringLiteral("Resepsiyon\nX-Evil: 1");
    m.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    const QByteArray text = BuildMailMessage(m);
    // Only the line break before the word matters; the words themselves may still appear inside
    // the subject.
    EXPECT_FALSE(text.contains("\r\nBcc:"));
    EXPECT_FALSE(text.contains("\nX-Evil"));
    // Both separators work in one list. The text splits into five pieces, two of them empty, and
    // the empty ones are dropped along with the surrounding spaces.
    EXPECT_EQ(SplitAddresses(QStringLiteral(" a@x.com; b@x.com ,, c@x.com;")),
              (QStringList{QStringLiteral("a@x.com"), QStringLiteral("b@x.com"), QStringLiteral("c@x.com")}));
}

// Runs SendMail against a local server process that leaves its records in mailDir_: the connection
// count, and for each mail a message file and a JSON envelope, numbered from 1. The helpers read
// these files, so a check rests on what the server received and not on what the sender believes it
// sent.
class MailTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        if (!pythonHas(QStringLiteral("aiosmtpd")))
            GTEST_SKIP() << "python3-aiosmtpd is not installed";
        ASSERT_TRUE(certDir_.isValid() && mailDir_.isValid());
        // SendMail keeps its connection open between calls, so one left by an earlier test is
        // dropped before this test starts its own server.
        CloseSmtp();
    }
    void TearDown() override
    {
        // The client side is closed while the server is still running, and only then is the server
        // stopped.
        CloseSmtp();
        server_.stop();
        ReportsTest::TearDown();
    }
    // extra holds further options for the server script, and cert_ is filled in for the test. A
    // failed ASSERT here marks the test as failed but returns only from this helper, not from the
    // test that called it.
    void startServer(const QString &mode, QStringList extra = {}, bool withUser = true)
    {
        QString error;
        ASSERT_TRUE(startSmtpServer(server_, mailDir_.path(), certDir_.path(), mode, extra, withUser, &cert_, &error))
            << error.toStdString();
    }
    int connections() const { return readFile(mailDir_.filePath(QStringLiteral("connections"))).toInt(); }
    int mailCount() const { return int(QDir(mailDir_.path()).entryList({QStringLiteral("*.eml")}).size()); }
    QJsonObject envelope(int n) const
    {
        return QJsonDocument::fromJson(readFile(mailDir_.filePath(QStringLiteral("mail-%1.json").arg(n)))).object();
    }
    // The message is decoded by a separate Python script, so an encoding mistake in the sender
    // cannot be hidden by the same mistake in the reader. The wait of up to 30 seconds blocks the
    // test until the script has finished.
    QJsonObject parsed(int n) const
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {serverScript(QStringLiteral("read_mail.py")), mailDir_.filePath(QStringLiteral("mail-%1.eml").arg(n))});
        p.waitForFinished(30000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    // Only plain messages are returned; prompts of another kind in the log are left out.
    QStringList infos() const
    {
        QStringList out;
        for (const auto &r : script_.log())
            if (r.kind == tov::ui::PromptKind::Message)
                out << r.text;
        return out;
    }

    // Members are destroyed in reverse order, so server_ goes before the directories that hold its
    // certificate and mails.
    QTemporaryDir certDir_, mailDir_;
    QString cert_;
    LocalServer server_;
};

// Checks the full path of a mail: two recipients from one text, login over STARTTLS, non-ASCII
// text in the subject, sender, body and file name, and an attachment that must arrive byte for
// byte.
TEST_P(MailTest, StartTlsWithLoginDeliversTextAndAttachment)
{
    startServer(QStringLiteral("starttls"));
    // The numbers add up to some 43 KB, so the attachment spans many encoded lines and a loss at a
    // line join would change the hash.
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 5000; ++i)
        pdf += QByteArray::number(i * 7919) + '\n';
    const QString attachment = path(QStringLiteral("EXPORT/Folyo Şubat.pdf"));
    writeFile(attachment, pdf);
    // The argument after the body selects plain text with 0 and HTML with 1. After the attachment
    // come the number of this mail in its run and whether a failure is raised as MailError or
    // shown as a message.
    ASSERT_TRUE(SendMail(QStringLiteral("misafir@example.com; muhasebe@example.com"), QStringLiteral("Konaklama faturanız – İstanbul"),
                         QStringLiteral("Sayın misafirimiz,\nfaturanız ektedir."), 0, attachment, 1, true));
    ASSERT_EQ(mailCount(), 1);
    const QJsonObject env = envelope(1);
    // The envelope carries the bare address, while the From header checked further down adds the
    // display name.
    EXPECT_EQ(env[QStringLiteral("from")].toString(), QStringLiteral("resepsiyon@otel.example"));
    EXPECT_EQ(env[QStringLiteral("to")].toArray().size(), 2);
    EXPECT_TRUE(env[QStringLiteral("tls")].toBool());
    EXPECT_TRUE(env[QStringLiteral("auth")].toBool());
    const QJsonObject m = parsed(1);
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Konaklama faturanız – İstanbul"));
    EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("Ön Büro <resepsiyon@otel.example>"));
    EXPECT_EQ(m[QStringLiteral("type")].toString(), QStringLiteral("multipart/mixed"));
    const QJsonArray parts = m[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0][QStringLiteral("type")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(parts[0][QStringLiteral("text")].toString().trimmed(), QStringLiteral("Sayın misafirimiz,\nfaturanız ektedir."));
    EXPECT_EQ(parts[1][QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(parts[1][QStringLiteral("filename")].toString(), QStringLiteral("Folyo Şubat.pdf"));
    EXPECT_EQ(parts[1][QStringLiteral("sha256")].toString(),
              QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
    // The wait window must be gone once SendMail returns; the test for refused mails makes the
    // same check after failures.
    EXPECT_EQ(tov::stdforms::PleaseWaitForm(), nullptr);
}

// When body lines are given they replace the body argument, so the word unused must not turn up in
// the mail.
TEST_P(MailTest, ImplicitTlsHtmlWithBodyLinesAndMissingAttachment)
{
    startServer(QStringLiteral("implicit"));
    const QStringList lines{QStringLiteral("<p>Merhaba</p>"), QStringLiteral("<p>Güle güle</p>")};
    ASSERT_TRUE(SendMail(QStringLiteral("a@example.com"), QStringLiteral("Rapor"), QStringLiteral("unused"), 1,
                         path(QStringLiteral("yok.pdf")), 1, true, &lines));
    const QJsonObject m = parsed(1);
    const QJsonArray parts = m[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 1); // the missing file is left out, the mail still goes
    EXPECT_EQ(parts[0][QStringLiteral("type")].toString(), QStringLiteral("text/html"));
    // The lines are joined with CR LF.
    EXPECT_EQ(parts[0][QStringLiteral("text")].toString().trimmed(), QStringLiteral("<p>Merhaba</p>\r\n<p>Güle güle</p>"));
    EXPECT_TRUE(envelope(1)[QStringLiteral("tls")].toBool());
}

// The mail number passed by the caller decides when to reconnect. With a maximum of 2 the
// connection is opened for mails 1, 3 and 5, which makes three; with 25 the first one serves all
// five; with 0 or 1 each mail gets its own.
TEST_P(MailTest, ConnectionIsRenewedEveryMaxMailsAndForEveryMailWithZeroOrOne)
{
    startServer(QStringLiteral("starttls"));
    struct Case {
        const char *max;
        int expected;
    } cases[] = {{"2", 3}, {"0", 5}, {"1", 5}, {"25", 1}};
    int before = 0;
    for (const Case &c : cases) {
        // Without this the first mail of a case could reuse the connection of the case before, and
        // the count would come out one short.
        CloseSmtp();
        setParam(QStringLiteral("MailServer"), QStringLiteral("Mail Server Max Mail Sayısı"), QString::fromLatin1(c.max));
        tov::core::ClearParamCache();
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(SendMail(QStringLiteral("a@example.com"), QStringLiteral("n"), QStringLiteral("b"), 0, {}, i, true)) << c.max;
        // The server's counter runs on through all the cases, so each one is measured from the
        // value where the previous one ended.
        EXPECT_EQ(connections() - before, c.expected) << "max " << c.max;
        before = connections();
    }
    // Four cases of five mails each: renewing the connection must neither lose a mail nor send one
    // twice.
    EXPECT_EQ(mailCount(), 20);
}

// A failure reaches the caller in one of two ways, chosen by the last argument: a MailError, or a
// message on screen with false as the result. Both must begin with the same sentence.
TEST_P(MailTest, RefusedRecipientAndDroppedDataAreReportedNotSent)
{
    startServer(QStringLiteral("starttls"), {QStringLiteral("--refuse"), QStringLiteral("yok@example.com")});
    // Two answers suffice for three failing sends, because the first one raises its error and
    // shows no message.
    script_.answer(tov::ui::Answer::Ok).answer(tov::ui::Answer::Ok);
    try {
        SendMail(QStringLiteral("yok@example.com"), QStringLiteral("s"), QStringLiteral("b"), 0, {}, 1, true);
        ADD_FAILURE() << "no error raised";
    } catch (const MailError &e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.startsWith(QStringLiteral("Mail Gönderilemedi. Nedeni:"))) << e.what();
        // The SMTP reply code of the server has to be part of the text, so that the user can see
        // why the mail was refused.
        EXPECT_TRUE(text.contains(QStringLiteral("550"))) << e.what();
    }
    EXPECT_FALSE(SendMail(QStringLiteral("yok@example.com"), QStringLiteral("s"), QStringLiteral("b"), 0, {}, 1, false));
    ASSERT_FALSE(infos().isEmpty());
    EXPECT_TRUE(infos().last().startsWith(QStringLiteral("Mail Gönderilemedi. Nedeni:")));
    EXPECT_EQ(mailCount(), 0);
    EXPECT_EQ(tov::stdforms::PleaseWaitForm(), nullptr);

    // The new server needs other options, so the old one is stopped and the kept connection closed
    // before it starts.
    server_.stop();
    CloseSmtp();
    startServer(QStringLiteral("starttls"), {QStringLiteral("--drop-data")});
    EXPECT_FALSE(SendMail(QStringLiteral("a@example.com"), QStringLiteral("s"), QStringLiteral("b"), 0, {}, 1, false));
    EXPECT_TRUE(infos().last().startsWith(QStringLiteral("Mail Gönderilemedi. Nedeni:"))) << infos().last().toStdString();
}

// Three refusals and one permitted send run in sequence on the same settings, each step changing
// only what it needs. The mail count stays at zero until the last step, which shows that a refused
// send left nothing on the server.
TEST_P(MailTest, CertificatesAreVerifiedAndLoginsNeverGoOutInTheClear)
{
    startServer(QStringLiteral("starttls"));
    for (int i = 0; i < 4; ++i)
        script_.answer(tov::ui::Answer::Ok);
    // With no certificate file named, the server's certificate can only be checked against the
    // system store, so the handshake has to fail.
    setParam(QStringLiteral("Internet"), QStringLiteral("CA Sertifika Dosyasi"), QString()); // the system store does not know it
    EXPECT_FALSE(SendMail(QStringLiteral("a@example.com"), QStringLiteral("s"), QStringLiteral("b"), 0, {}, 1, false));
    EXPECT_TRUE(infos().last().startsWith(QStringLiteral("Mail Gönderilemedi. Nedeni:")));
    EXPECT_EQ(mailCount(), 0);

    // STARTTLS when offered, with a login configured: a server without STARTTLS is not used.
    server_.stop();
    CloseSmtp();
    startServer(QStringLiteral("plain"));
    const QString type = QStringLiteral("SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)");
    setParam(QStringLiteral("MailServer"), QStringLiteral("Mail Server SSL Aktif"), QStringLiteral("1"));
    setParam(QStringLiteral("MailServer"), QStringLiteral("TLS Kullan"), QStringLiteral("1"));
    // Type 3 is the explicit mode, which takes STARTTLS when the server offers it. This server
    // does not, and with a login to protect, the mail must fail rather than fall back to plain
    // text.
    setParam(QStringLiteral("MailServer"), type, QStringLiteral("3"));
    EXPECT_FALSE(SendMail(QStringLiteral("a@example.com"), QStringLiteral("s"), QStringLiteral("b"), 0, {}, 1, false));
    EXPECT_EQ(mailCount(), 0);

    // No encryption at all: the login is refused before anything is sent, unless allowed.
    CloseSmtp();
    // With SSL switched off the choice is no encryption, whatever type was set above.
    setParam(QStringLiteral("MailServer"), QStringLiteral("Mail Server SSL Aktif"), QStringLiteral("0"));
    EXPECT_FALSE(SendMail(QStringLiteral("a@example.com"), QStringLiteral("s"), QStringLiteral("b"), 0, {}, 1, false));
    EXPECT_TRUE(infos().last().contains(QStringLiteral("Şifreli olmayan bağlantıda"))) << infos().last().toStdString();
    EXPECT_EQ(mailCount(), 0);
    // This setting is the only thing changed between the refused send above and the one that now
    // succeeds.
    setParam(QStringLiteral("MailServer"), QStringLiteral("Sifresiz Baglantida Kullanici Adi Gonderilsin"), QStringLiteral("1"));
    EXPECT_TRUE(SendMail(QStringLiteral("a@example.com"), QStringLiteral("s"), QStringLiteral("b"), 0, {}, 1, false));
    EXPECT_EQ(mailCount(), 1);
    // Confirms that the mail really went over an unencrypted connection, so the permission was
    // what let it through.
    EXPECT_FALSE(envelope(1)[QStringLiteral("tls")].toBool());
}

// No server is started: an empty host has to be noticed before any connection is tried.
TEST_P(MailTest, NoHostAsksForTheSettings)
{
    setParam(QStringLiteral("MailServer"), QStringLiteral("Mail Server Host"), QString());
    // One answer is enough, since the second call raises its error instead of showing a message.
    script_.answer(tov::ui::Answer::Ok);
    EXPECT_FALSE(SendMail(QStringLiteral("a@example.com"), QStringLiteral("s"), QStringLiteral("b"), 0, {}, 1, false));
    ASSERT_FALSE(infos().isEmpty());
    EXPECT_EQ(infos().last(), QStringLiteral("Mail Ayarlarınızı Yapınız"));
    try {
        SendMail(QStringLiteral("a@example.com"), QStringLiteral("s"), QStringLiteral("b"), 0, {}, 1, true);
        ADD_FAILURE() << "no error raised";
    } catch (const MailError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Mail Ayarlarınızı Yapınız")));
    }
}

// An empty recipient makes SendMail open its mail form, so each modal script must be in place
// before the call. The form is first cancelled and then filled in and sent.
TEST_P(MailTest, RecipientsDialogWhenNoneGiven)
{
    startServer(QStringLiteral("starttls"));
    {
        ModalScript modal;
        modal.then([](QWidget *w) {
            auto *f = qobject_cast<TFMailForm *>(w);
            // A failed ASSERT inside the lambda leaves only the lambda, not the test around it.
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->eKonu->text(), QStringLiteral("Günlük rapor"));
            f->done(tov::stdforms::mrCancel);
        });
        // Cancelled without a recipient: nothing sent, nothing said.
        EXPECT_FALSE(SendMail(QString(), QStringLiteral("Günlük rapor"), QStringLiteral("b"), 0, {}, 1, true));
        EXPECT_EQ(modal.unexpected, 0);
    }
    // Cancelling is not an error: although the call asked for errors to be raised, it simply
    // returned false and showed no message.
    EXPECT_TRUE(infos().isEmpty());
    {
        ModalScript modal;
        modal.then([](QWidget *w) {
            auto *f = qobject_cast<TFMailForm *>(w);
            ASSERT_NE(f, nullptr);
            f->eKime->setText(QStringLiteral("mudur@example.com"));
            f->eCC->setText(QStringLiteral("gm@example.com"));
            f->eKonu->setText(QStringLiteral("Değişen konu"));
            const QImage shot(saveScreenshot(f, QStringLiteral("MailForm")));
            EXPECT_GT(shot.width(), 300);
            EXPECT_EQ(f->BtnPost->text(), QStringLiteral("&Gönder"));
            // The click is what ends the dialog and lets the waiting SendMail go on with the
            // values typed in.
            f->BtnPost->click();
        });
        EXPECT_TRUE(SendMail(QString(), QStringLiteral("Günlük rapor"), QStringLiteral("b"), 0, {}, 1, true));
    }
    // This is mail number 1 because the cancelled attempt sent nothing. Its subject is the one
    // typed into the form, not the one passed to SendMail.
    const QJsonObject m = parsed(1);
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Değişen konu"));
    EXPECT_EQ(m[QStringLiteral("cc")].toString(), QStringLiteral("gm@example.com"));
    // The CC address has to be in the envelope as well as in the header, or the server would not
    // deliver to it.
    EXPECT_EQ(envelope(1)[QStringLiteral("to")].toArray().size(), 2);
}

// The parameterised tests run only where they are instantiated. Here that is once, on SQLite,
// since they exercise the mail server and not the differences between database engines.
INSTANTIATE_TEST_SUITE_P(SQLite, MailTest, ::testing::Values(tov::db::Engine::SQLite));

} // namespace
} // namespace tov::test
