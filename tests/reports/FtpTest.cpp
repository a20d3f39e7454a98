// Transfer of report designs against a real FTP server on loopback (pyftpdlib), plain and TLS.
#include "ReportsFixture.h"
#include "StdForms/StdFormsFixture.h"
#include "reports/Filitre.h"
#include "reports/ReportChoosers.h"
#include "reports/StdFtp.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tov::reports;

namespace tov::test {
namespace {

TEST(FtpNames, ListRuleAndRefusedNames)
{
    QStringList problems;
    QStringList names;
    for (int i = 1; i <= 22; ++i)
        names << QStringLiteral("f%1.fr3").arg(i);
    auto entries = ParseFtpFileList(names.join(u';'), QStringLiteral("FR3"), problems);
    ASSERT_EQ(entries.size(), 20);
    EXPECT_EQ(entries[0].folder, QStringLiteral("FR3/"));
    EXPECT_EQ(entries[19].name, QStringLiteral("f20.fr3"));
    ASSERT_EQ(problems.size(), 2); // one line per name left out
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("f21.fr3"))) << problems[0].toStdString();
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral("f22.fr3")));

    problems.clear();
    entries = ParseFtpFileList(QStringLiteral(";RPR\\Alt\\a.rpr; ..\\..\\etc\\passwd;/etc/passwd;C:\\x.fr3;a\r\nDELE b;") +
                                   QString(120, u'x') + QStringLiteral(";b.fr3"),
                               QString(), problems);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].folder, QStringLiteral("RPR/Alt/"));
    EXPECT_EQ(entries[0].name, QStringLiteral("a.rpr"));
    EXPECT_EQ(entries[1].folder, QString());
    EXPECT_EQ(problems.size(), 5);

    const std::pair<const char *, bool> bare[] = {{"Fatura.fr3", true}, {"a b.fr3", true}, {"../x", false}, {"..", false},
                                                  {"x/y", false},       {"/etc", false},   {"C:x", false},  {"a\nb", false}};
    for (const auto &[name, ok] : bare)
        EXPECT_EQ(IsSafeRelativeName(QString::fromLatin1(name), false), ok) << name;
}

class FtpTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        if (!pythonHas(QStringLiteral("pyftpdlib")))
            GTEST_SKIP() << "python3-pyftpdlib is not installed";
        ASSERT_TRUE(root_.isValid() && certDir_.isValid());
    }
    void TearDown() override
    {
        if (TFStdFtp *w = FStdFtp())
            delete w;
        server_.stop();
        ReportsTest::TearDown();
    }
    void startServer(bool tls, bool evil = false)
    {
        QStringList args{QStringLiteral("--root"), root_.path()};
        if (tls) {
            cert_ = makeCertificate(certDir_.path());
            ASSERT_FALSE(cert_.isEmpty());
            args << QStringLiteral("--cert") << cert_ << QStringLiteral("--key") << certDir_.filePath(QStringLiteral("key.pem"));
        }
        if (evil)
            args << QStringLiteral("--evil");
        QString error;
        ASSERT_TRUE(server_.start(QStringLiteral("ftp_server.py"), args, &error)) << error.toStdString();
        pointAt(QStringLiteral("127.0.0.1:%1").arg(server_.port()), tls);
    }
    void pointAt(const QString &host, bool tls)
    {
        const QString s = QStringLiteral("ftp params");
        setParam(s, QStringLiteral("host II"), host);
        setParam(s, QStringLiteral("username II"), QStringLiteral("tasarim"));
        setParam(s, QStringLiteral("password II"), QStringLiteral("gizli"));
        setParam(s, QStringLiteral("product folder II"), QStringLiteral("urun"));
        setParam(s, QStringLiteral("ftps"), tls ? QStringLiteral("1") : QStringLiteral("0"));
        setParam(QStringLiteral("Internet"), QStringLiteral("CA Sertifika Dosyasi"), cert_);
    }
    QString remote(const QString &name) const { return root_.filePath(QStringLiteral("urun/") + name); }
    static QStringList lines(QPlainTextEdit *m) { return m->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
    QStringList infos() const
    {
        QStringList out;
        for (const auto &r : script_.log())
            if (r.kind == tov::ui::PromptKind::Message && r.messageKind != tov::ui::MessageKind::Confirmation)
                out << r.text;
        return out;
    }

    QTemporaryDir root_, certDir_;
    QString cert_;
    LocalServer server_;
};

TEST_P(FtpTest, DownloadOverTlsKeepsADatedBackupAndSkipsMissingAndSilNames)
{
    startServer(true);
    writeFile(remote(QStringLiteral("FR3/Fatura.fr3")), "yeni fatura");
    writeFile(remote(QStringLiteral("FR3/Yeni Şablon.fr3")), "yeni şablon");
    writeFile(remote(QStringLiteral("FR3/SIL_Eski.fr3")), "silinmiş");
    writeFile(path(QStringLiteral("FR3/Fatura.fr3")), "eski fatura");
    writeFile(path(QStringLiteral("FR3/Yok.fr3")), "yerel kalır");
    script_.answer(tov::ui::Answer::Yes);
    ASSERT_TRUE(FtpDownloadFiles(QStringLiteral("FR3\\Fatura.fr3;Yeni Şablon.fr3;SIL_Eski.fr3;Yok.fr3"), QStringLiteral("FR3")));
    EXPECT_TRUE(script_.log().first().text.startsWith(QStringLiteral("ftp sitesinden dosyalar indirilecek. Emin misiniz?\r\n")));
    EXPECT_EQ(readFile(path(QStringLiteral("FR3/Fatura.fr3"))), QByteArray("yeni fatura"));
    EXPECT_EQ(readFile(path(QStringLiteral("FR3/Fatura.fr3_05_03_2024__14_30_00"))), QByteArray("eski fatura"));
    EXPECT_EQ(readFile(path(QStringLiteral("FR3/Yeni Şablon.fr3"))), QByteArray("yeni şablon"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("FR3/SIL_Eski.fr3"))));
    // A file missing on the server leaves the local one as it was and no temporary file.
    EXPECT_EQ(readFile(path(QStringLiteral("FR3/Yok.fr3"))), QByteArray("yerel kalır"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("FR3/temp_Yok.fr3"))));
    TFStdFtp *w = FStdFtp();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ftp bağlantısı"));
    EXPECT_EQ(lines(w->mmGeldi).size(), 2);
    ASSERT_EQ(lines(w->mmGelmedi).size(), 1) << w->mmGelmedi->toPlainText().toStdString();
    EXPECT_TRUE(lines(w->mmGelmedi)[0].endsWith(QStringLiteral("Yok.fr3 alınamadı..Nedeni: FTP sitesinde bu dosya yok ")))
        << lines(w->mmGelmedi)[0].toStdString();
    EXPECT_EQ(w->pnlStatus->text(), QStringLiteral("Aktarım Bitti"));
    EXPECT_FALSE(w->btnKapat->isHidden());
    w->btnKapat->click();
    EXPECT_FALSE(w->ftp.isConnected());
}

TEST_P(FtpTest, ReportRunsFetchLayoutsThroughTheInstalledTransfer)
{
    startServer(true);
    writeFile(remote(QStringLiteral("FR3/Folio/Fatura.FR3")), "<report/>");
    const ReportFtpTransfer before = ReportFtpDownload();
    InstallReportFtpTransfers();
    const ReportFtpTransfer download = ReportFtpDownload();
    ASSERT_TRUE(bool(download));
    script_.answer(tov::ui::Answer::Yes);
    EXPECT_TRUE(download(QStringLiteral("FR3/Folio/Fatura.FR3"), QStringLiteral("FR3/Folio/")));
    EXPECT_EQ(readFile(path(QStringLiteral("FR3/Folio/Fatura.FR3"))), QByteArray("<report/>"));
    SetReportFtpTransfers(before, ReportFtpUpload());
}

TEST_P(FtpTest, UploadKeepsTheServersOldCopyUnderSil)
{
    startServer(false);
    writeFile(remote(QStringLiteral("RPR/Liste.rpr")), "sunucudaki eski");
    writeFile(remote(QStringLiteral("RPR/Alt/Yeni.rpr")), "alttaki eski");
    writeFile(path(QStringLiteral("RPR/Liste.rpr")), "yereldeki yeni");
    writeFile(path(QStringLiteral("RPR/Alt/Yeni.rpr")), "alt klasör");
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Ok);
    ASSERT_TRUE(FtpUploadFiles(QStringLiteral("Liste.rpr;RPR\\Alt\\Yeni.rpr"), QStringLiteral("RPR"))) << infos().join(u'\n').toStdString();
    EXPECT_EQ(infos().last(), QStringLiteral("Dosyalar başarı ile yüklendi."));
    EXPECT_EQ(readFile(remote(QStringLiteral("RPR/Liste.rpr"))), QByteArray("yereldeki yeni"));
    EXPECT_EQ(readFile(remote(QStringLiteral("RPR/SIL_Liste.rpr_05_03_2024__14_30_00"))), QByteArray("sunucudaki eski"));
    EXPECT_EQ(readFile(remote(QStringLiteral("RPR/Alt/Yeni.rpr"))), QByteArray("alt klasör"));
    EXPECT_EQ(readFile(remote(QStringLiteral("RPR/Alt/SIL_Yeni.rpr_05_03_2024__14_30_00"))), QByteArray("alttaki eski"));
    EXPECT_EQ(FStdFtp(), nullptr); // freed at the end

    // One file missing locally: the success message is not given.
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Ok);
    EXPECT_FALSE(FtpUploadFiles(QStringLiteral("Liste.rpr;Olmayan.rpr"), QStringLiteral("RPR")));
    EXPECT_TRUE(infos().last().startsWith(QStringLiteral("Dosyalar yüklenemedi:"))) << infos().last().toStdString();
    EXPECT_TRUE(infos().last().contains(QStringLiteral("Olmayan.rpr gönderilemedi.Nedeni: ")));
}

TEST_P(FtpTest, TheQueryDialogSendsItsReportWithTheCodeAndFetchesItBack)
{
    startServer(false);
    tov::core::RprFolder = QStringLiteral("RPR");
    tov::core::Fr3Folder = QStringLiteral("FR3");
    const QByteArray report = "SELECT KODU FROM CARI\r\n0\r\n   CARİ LİSTESİ\r\n{[KODU ]}\r\n";
    writeFile(path(QStringLiteral("RPR/CARI.RPR")), report);
    writeFile(path(QStringLiteral("FR3/CARI.FR3")), "yerel dizayn");
    auto *f = tov::stdforms::TFormML::Create<TFFilitre>();
    f->RaporAdi = QStringLiteral("CARI.RPR");
    f->show();
    // A wrong code sends nothing and opens no connection.
    script_.enter(QStringLiteral("0000"));
    f->btnUpload->click();
    EXPECT_EQ(FStdFtp(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(remote(QStringLiteral("RPR/CARI.RPR"))));
    // The code sends the report and its layout.
    script_.enter(QStringLiteral("4752")).answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Ok);
    f->btnUpload->click();
    EXPECT_EQ(readFile(remote(QStringLiteral("RPR/CARI.RPR"))), report);
    EXPECT_EQ(readFile(remote(QStringLiteral("FR3/CARI.FR3"))), QByteArray("yerel dizayn"));
    // "Güncelle" fetches the server's copy and shows it in the editor.
    writeFile(remote(QStringLiteral("RPR/CARI.RPR")), "SELECT KODU, ADI FROM CARI\r\n0\r\n   CARİ RAPORU\r\n{[KODU ] [ADI ]}\r\n");
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Ok);
    f->btnDownload->click();
    EXPECT_TRUE(f->MMTasarim->toPlainText().startsWith(QStringLiteral("SELECT KODU, ADI FROM CARI"))) << infos().join(u'\n').toStdString();
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
    delete f;
}

TEST_P(FtpTest, FolderDownloadIsRecursiveAndRefusesTraversalNames)
{
    startServer(true, true);
    writeFile(remote(QStringLiteral("FR3/Folio/a.fr3")), "a");
    writeFile(remote(QStringLiteral("FR3/Folio/Alt/b.fr3")), "b");
    writeFile(root_.filePath(QStringLiteral("urun/FR3/evil.txt")), "kötü");
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Ok);
    EXPECT_TRUE(FtpDownloadFolder(QStringLiteral("FR3\\Folio"), QStringLiteral("FR3\\Folio")));
    EXPECT_EQ(readFile(path(QStringLiteral("FR3/Folio/a.fr3"))), QByteArray("a"));
    EXPECT_EQ(readFile(path(QStringLiteral("FR3/Folio/Alt/b.fr3"))), QByteArray("b"));
    // The listing's "../evil.txt" and "/etc" are refused: nothing lands outside the folder.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("FR3/evil.txt"))));
    const QString told = infos().last();
    EXPECT_TRUE(told.contains(QStringLiteral("../evil.txt reddedildi"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("/etc reddedildi"))) << told.toStdString();
    EXPECT_EQ(FStdFtp(), nullptr);
    script_.answer(tov::ui::Answer::Yes);
    EXPECT_THROW(FtpDownloadFolder(QStringLiteral("../.."), QStringLiteral("x")), std::runtime_error);
}

TEST_P(FtpTest, FailedConnectionsAreToldAndNothingIsTransferred)
{
    writeFile(path(QStringLiteral("FR3/Fatura.fr3")), "eski");
    struct Case {
        const char *what;
        bool serverTls, settingTls, withCa;
    } cases[] = {
        {"certificate not trusted", true, true, false},
        {"TLS required, server plain", false, true, false},
    };
    QPointer<TFStdFtp> shown;
    for (const Case &c : cases) {
        startServer(c.serverTls);
        setParam(QStringLiteral("ftp params"), QStringLiteral("ftps"), c.settingTls ? QStringLiteral("1") : QStringLiteral("0"));
        if (!c.withCa)
            setParam(QStringLiteral("Internet"), QStringLiteral("CA Sertifika Dosyasi"), QString());
        writeFile(remote(QStringLiteral("FR3/Fatura.fr3")), "yeni");
        script_.answer(tov::ui::Answer::Yes);
        EXPECT_FALSE(FtpDownloadFiles(QStringLiteral("Fatura.fr3"), QStringLiteral("FR3"))) << c.what;
        TFStdFtp *w = FStdFtp();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pnlStatus->text(), QStringLiteral("FTP ye bağlanılamadı")) << c.what;
        EXPECT_TRUE(w->mmGelmedi->toPlainText().startsWith(QStringLiteral("FTP ye bağlanılamadı....Nedeni: "))) << c.what;
        EXPECT_EQ(readFile(path(QStringLiteral("FR3/Fatura.fr3"))), QByteArray("eski")) << c.what;
        if (shown)
            EXPECT_EQ(w, shown.data()) << "the window left open is reused";
        shown = w;
        server_.stop();
    }
    // Nothing listens on the port.
    server_.stop();
    pointAt(QStringLiteral("127.0.0.1:1"), false);
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Ok);
    EXPECT_FALSE(FtpUploadFiles(QStringLiteral("Fatura.fr3"), QStringLiteral("FR3")));
    EXPECT_EQ(infos().last(), QStringLiteral("ftp sitesine bağlanılamadı."));

    // No network at all: nothing is attempted.
    const NetworkCheck previous = SetNetworkCheck([](const QString &) { return false; });
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::Ok);
    EXPECT_FALSE(FtpDownloadFiles(QStringLiteral("Fatura.fr3"), QStringLiteral("FR3")));
    SetNetworkCheck(previous);
    EXPECT_EQ(infos().last(), QStringLiteral("Internet bağlantısı yok."));
    // The upload's own window came and went; the download's window, still open, is the one.
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(FStdFtp(), shown.data());
    int open = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        open += qobject_cast<TFStdFtp *>(w) != nullptr;
    EXPECT_EQ(open, 1);
}

TEST_P(FtpTest, PasswordAndConfirmationComeFirst)
{
    setParam(QStringLiteral("Sistem"), QStringLiteral("İnternetten Güncelleme Şifreniz"), QStringLiteral("4711"));
    script_.enter(QStringLiteral("yanlış")).answer(tov::ui::Answer::Ok);
    try {
        FtpDownloadFiles(QStringLiteral("a.fr3"), QStringLiteral("FR3"));
        ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
    }
    script_.enter(QStringLiteral("yanlış")).answer(tov::ui::Answer::Ok);
    try {
        FtpDownloadFolder(QStringLiteral("FR3"), QStringLiteral("FR3"));
        ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Dizin Indirme Yetkiniz Sistemde Bulunamadı."));
    }
    script_.enter(QStringLiteral("4711")).answer(tov::ui::Answer::No);
    EXPECT_TRUE(FtpDownloadFiles(QStringLiteral("a.fr3"), QStringLiteral("FR3"))); // No: nothing done
    EXPECT_EQ(FStdFtp(), nullptr);
    EXPECT_EQ(script_.pending(), 0);
}

TEST_P(FtpTest, AServerThatNeverAnswersTimesOut)
{
    // A socket that listens and never accepts: the connection stands, no greeting comes.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    pointAt(QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port)), false);
    writeFile(path(QStringLiteral("FR3/Fatura.fr3")), "eski");
    script_.answer(tov::ui::Answer::Yes);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(FtpDownloadFiles(QStringLiteral("Fatura.fr3"), QStringLiteral("FR3")));
    EXPECT_LT(t.elapsed(), 40000);
    ::close(fd);
    ASSERT_NE(FStdFtp(), nullptr);
    EXPECT_TRUE(FStdFtp()->mmGelmedi->toPlainText().startsWith(QStringLiteral("FTP ye bağlanılamadı....Nedeni: ")));
    EXPECT_EQ(readFile(path(QStringLiteral("FR3/Fatura.fr3"))), QByteArray("eski"));
}

INSTANTIATE_TEST_SUITE_P(SQLite, FtpTest, ::testing::Values(tov::db::Engine::SQLite));

} // namespace
} // namespace tov::test
