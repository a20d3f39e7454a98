/*
 * Moves files between the program folder and an FTP server, showing progress and results in a
 * window. The Ftp... functions ask for password and confirmation, open a TFStdFtp, connect, and
 * then pass each parsed list entry or a whole folder to the window's transfer methods. ftpConnect
 * must come first, because it sets LocalBase and RemoteBase, from which the paths are built.
 * Transfer errors are caught per file or folder and written to mmGelmedi, so one failure does not
 * stop the rest. theWindow remembers the window that a later download may reuse.
 */
#include "reports/StdFtp.h"

#include "StdForms/FormOpeners.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/Session.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"
#include "reports/NetSettings.h"
#include "reports/ReportChoosers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace tov::reports {

using namespace tov::core;
using tov::net::NetError;
using tov::net::NetErrorKind;

namespace {

const QString kSection = QStringLiteral("ftp params");
// Limits for one semicolon list: the number of names and the characters of one item, its folder
// included. The messages in ParseFtpFileList spell out the same 20 and 100, so change them
// together.
constexpr int kMaxNames = 20;
constexpr int kMaxNameLength = 100;
// The folder asked for is depth 0, so folders down to depth 32 are listed and depth 33 is refused.
constexpr int kMaxDepth = 32;

// A QPointer turns null when the window is destroyed, so a window that is gone is not used again.
QPointer<TFStdFtp> theWindow;

bool isLoopback(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    return ::inet_pton(AF_INET6, text.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// A server on this machine needs no network, so it passes before the interfaces are looked at. For
// other hosts a true result says only that an interface is up; whether the server answers shows
// when ftp.open runs.
bool defaultNetworkCheck(const QString &host)
{
    const QString bare = host.section(u':', 0, 0).trimmed();
    if (isLoopback(bare))
        return true;
    // Some interface other than the loopback is up and running.
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool connected = false;
    for (const ifaddrs *i = list; i && !connected; i = i->ifa_next)
        connected = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
    ::freeifaddrs(list);
    return connected;
}

NetworkCheck &networkCheck()
{
    static NetworkCheck check = defaultNetworkCheck;
    return check;
}

QString slashes(QString s) { return s.replace(u'\\', u'/'); }

// An empty folder stays empty: a slash added to it would turn a relative path into one from the
// root. "a\b" becomes "a/b/".
QString withSlash(QString folder)
{
    folder = slashes(folder);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString stamp(const char *format) { return tov::ui::now().toString(QString::fromLatin1(format)); }

// The path stays under base once "." and ".." are resolved.
bool staysUnder(const QString &base, const QString &path)
{
    // The slash after the base keeps "/opt/app2/f" from passing as a path under "/opt/app". The
    // base itself does not count as under itself.
    const QString b = QDir::cleanPath(base) + u'/';
    return QDir::cleanPath(path).startsWith(b);
}

// Both expect forward slashes. Without one lastIndexOf gives -1, so the folder is empty and the
// name is the whole path.
QString folderOf(const QString &path) { return path.left(path.lastIndexOf(u'/') + 1); }
QString nameOf(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// Password and confirmation in front of every transfer; false when the user said No.
bool passwordAndConfirm(const QString &key, const QString &refusal, const QString &question)
{
    // A failed password ends the operation with an exception, while a No comes back as false. The
    // callers answer that false with true, so a user who declines is not told of a failure.
    if (!AskPassword(key))
        throw std::runtime_error(refusal.toStdString());
    return AskConfirm(question);
}

TFStdFtp *openWindow(bool reuse)
{
    // Downloads share one window. An upload asks for a new one, which it frees at its end without
    // touching the lists of an open download.
    if (reuse)
        if (TFStdFtp *open = FStdFtp())
            return open;
    theWindow = tov::stdforms::TFormML::Create<TFStdFtp>();
    return theWindow;
}

void release(TFStdFtp *w)
{
    if (w)
        tov::stdforms::FreeForm(w);
}

} // namespace

NetworkCheck SetNetworkCheck(NetworkCheck check)
{
    NetworkCheck previous = networkCheck();
    // An empty function restores the built-in check. The earlier one is returned so that the
    // caller can put it back.
    networkCheck() = check ? std::move(check) : NetworkCheck(defaultNetworkCheck);
    return previous;
}

void InstallReportFtpTransfers() { SetReportFtpTransfers(FtpDownloadFiles, FtpUploadFiles); }

TFStdFtp *FStdFtp()
{
    // A window can still exist while it is being freed, so the pointer alone is not enough.
    if (theWindow && !theWindow->isBeingFreed())
        return theWindow;
    // An upload's own window took the name while a download's stayed open: that one is still
    // the application's window, reused by the next download and freed like any other.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *open = qobject_cast<TFStdFtp *>(w); open && !open->isBeingFreed())
            return theWindow = open;
    return nullptr;
}

// Accepts a path only if it stays relative and inside its folder: not blank, no leading slash, no
// drive such as "C:", no control characters. Backslashes are turned first, so both kinds of slash
// meet the same tests.
bool IsSafeRelativeName(const QString &name, bool allowFolders)
{
    const QString n = slashes(name);
    if (n.trimmed().isEmpty() || n.startsWith(u'/') || (n.size() > 1 && n.at(1) == u':'))
        return false;
    for (QChar c : n)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    if (!allowFolders && n.contains(u'/'))
        return false;
    for (const QString &part : n.split(u'/', Qt::SkipEmptyParts))
        if (part == u".." || part == u".")
            return false;
    // Two dots are refused anywhere, even inside a name such as "a..b". The loop above is still
    // needed for a part that is a single dot.
    return !n.contains(QStringLiteral(".."));
}

// With default folder "R", the list "a.txt; F\b.txt" gives R/ with a.txt and F/ with b.txt.
// Refused items go to problems with their reason, and the rest of the list is still read.
QList<FtpListEntry> ParseFtpFileList(const QString &fileList, const QString &defaultFolder, QStringList &problems)
{
    QList<FtpListEntry> out;
    const QString def = withSlash(defaultFolder);
    int taken = 0;
    for (const QString &raw : fileList.split(u';')) {
        const QString item = slashes(raw.trimmed());
        if (item.isEmpty())
            continue;
        if (taken == kMaxNames) {
            problems << item + Translate(QStringLiteral(" aktarılmadı: bir listede en fazla 20 dosya olabilir."));
            continue;
        }
        // Items refused below for length or form have used up a place too; blank items have not.
        ++taken;
        if (item.size() > kMaxNameLength) {
            problems << item + Translate(QStringLiteral(" aktarılmadı: dosya adı 100 karakterden uzun."));
            continue;
        }
        FtpListEntry e;
        const int slash = int(item.lastIndexOf(u'/'));
        // A folder written in the item replaces the default folder, it is not added to it. Either
        // way the folder ends with a slash or is empty, which the _ftpSetup methods rely on when
        // they join paths.
        e.folder = slash >= 0 ? item.left(slash + 1) : def;
        e.name = item.mid(slash + 1);
        // The folder is tested together with the name, so an absolute default folder refuses each
        // item that relies on it. An item ending with a slash has no name and is refused as well.
        if (e.name.isEmpty() || !IsSafeRelativeName(e.folder + e.name, true)) {
            problems << item + Translate(QStringLiteral(" aktarılmadı: geçersiz dosya adı."));
            continue;
        }
        out << e;
    }
    return out;
}

TFStdFtp::TFStdFtp(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FStdFtp"));
    setWindowTitle(QStringLiteral("ftp bağlantısı"));
    auto *layout = new QVBoxLayout(this);
    Image1 = new QProgressBar(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setTextVisible(false);
    Image1->setRange(0, 1);
    layout->addWidget(Image1);
    mmGeldi = new QPlainTextEdit(this);
    mmGeldi->setObjectName(QStringLiteral("mmGeldi"));
    mmGeldi->setReadOnly(true);
    layout->addWidget(mmGeldi, 2);
    mmGelmedi = new QPlainTextEdit(this);
    mmGelmedi->setObjectName(QStringLiteral("mmGelmedi"));
    mmGelmedi->setReadOnly(true);
    layout->addWidget(mmGelmedi, 1);
    pnlStatus = new QLabel(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    layout->addWidget(pnlStatus);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    // Hidden until a transfer has ended; the download functions show it.
    btnKapat->setVisible(false);
    layout->addWidget(btnKapat, 0, Qt::AlignRight);
    tov::ui::connectGuarded(btnKapat, &QPushButton::clicked, this, [this] { btnKapatClick(); });
    resize(520, 420);
}

TFStdFtp::~TFStdFtp() = default;

// A range of 0 to 0 makes the progress bar run without a percentage; 0 to 1 puts it at rest.
void TFStdFtp::setBusy(bool busy) { Image1->setRange(0, busy ? 0 : 1); }

void TFStdFtp::failed(const QString &line) { mmGelmedi->appendPlainText(line); }

// An empty argument falls back to its "ftp params" setting. The false for a missing network comes
// before the two bases are set, so no transfer may follow it.
bool TFStdFtp::ftpConnect(const QString &Host, const QString &User, const QString &Password)
{
    tov::net::FtpSettings s;
    s.host = Host.isEmpty() ? GetParam(kSection, QStringLiteral("host II"), QString()).trimmed() : Host;
    if (!networkCheck()(s.host)) {
        ShowInfo(QStringLiteral("Internet bağlantısı yok."));
        return false;
    }
    s.user = User.isEmpty() ? GetParam(kSection, QStringLiteral("username II"), QString()) : User;
    s.password = Password.isEmpty() ? GetParam(kSection, QStringLiteral("password II"), QString()) : Password;
    // Only "0" turns TLS off; a missing or different value leaves it on.
    s.tls = GetParam(kSection, QStringLiteral("ftps"), QStringLiteral("1")).trimmed() != u"0";
    LocalBase = tov::text::programFolder();
    RemoteBase = withSlash(GetParam(kSection, QStringLiteral("product folder II"), QString()).trimmed());
    // The added x gives the test a file name, since the base ends with a slash or is empty. A
    // refused base is cleared, and remote paths then begin with the entry's own folder.
    if (!IsSafeRelativeName(RemoteBase + u'x', true))
        RemoteBase.clear();
    ApplyTlsSettings();
    pnlStatus->setText(QStringLiteral("Ftp Server a bağlanılıyor..."));
    bool ok = false;
    try {
        // Thrown inside the try, so that an empty host ends in the same error line and status text
        // as a failed connection.
        if (s.host.isEmpty())
            throw NetError(NetErrorKind::Connect, QStringLiteral("ftp params/host II ayarı boş"));
        ftp.open(s);
        ok = true;
    } catch (const NetError &e) {
        failed(Translate(QStringLiteral("FTP ye bağlanılamadı....Nedeni: ")) + e.text() + u' ' + RemoteBase);
    }
    pnlStatus->setText(s.host + QStringLiteral(" FTP Server\"") +
                       (ok ? QStringLiteral("ına Bağlanıldı. ") : QStringLiteral("ına Bağlanılamadı. ")));
    return ok;
}

bool TFStdFtp::ftpChangeDir(const QString &Path)
{
    try {
        // Listing the folder serves as the test that it exists. A failure shows only as a line in
        // mmGelmedi; the result is true either way.
        ftp.list(slashes(Path));
    } catch (const NetError &e) {
        failed(Translate(QStringLiteral("FTP de dizin bulunamadı.....Nedeni: ")) + e.text());
    }
    return true;
}

bool TFStdFtp::ftpMakeDir(const QString &Path)
{
    Q_UNUSED(Path); // uploads make their folders as they go (missing folders are created)
    return true;
}

// Downloads into temp_<name> beside the target and swaps it in only once it is complete, so a
// broken transfer leaves the present file as it was. The old file is kept under a dated name.
bool TFStdFtp::DosyaIndir(const QString &RemoteFile, const QString &LocalFile)
{
    const QString remote = slashes(RemoteFile);
    const QString local = slashes(LocalFile);
    const QString fileName = nameOf(local);
    pnlStatus->setText(fileName + QStringLiteral(" ftp sitesinden indiriliyor."));
    const QString temp = folderOf(local) + QStringLiteral("temp_") + fileName;
    setBusy(true);
    try {
        // Tested before a folder is made or a file is touched.
        if (!staysUnder(LocalBase, local))
            throw NetError(NetErrorKind::Local, QStringLiteral("yerel yol program dizininin dışında"));
        QDir().mkpath(folderOf(local));
        QFile::remove(temp);
        ftp.download(remote, temp);
        // QFile::rename does not overwrite, so the old file must be out of the way before temp can
        // take its name. "a.txt" becomes for example "a.txt_05_03_2024__14_07_09".
        if (QFileInfo::exists(local)) {
            const QString backup = local + u'_' + stamp("dd_MM_yyyy__hh_mm_ss");
            // If the old file can't be renamed, it is copied and then removed. If it can't be
            // removed either, the rename below fails and the download is reported as an error.
            if (!QFile::rename(local, backup)) {
                CopyFileTo(local, backup);
                if (!QFile::remove(local))
                    ShowInfo(QStringLiteral("Eski tasarım silinemedi !"));
            }
        }
        if (!QFile::rename(temp, local))
            throw NetError(NetErrorKind::Local, local + QStringLiteral(" yazılamadı"));
        mmGeldi->appendPlainText(local + Translate(QStringLiteral(" dosyasi indirildi.")));
        setBusy(false);
        return true;
    } catch (const NetError &e) {
        // Also removes a partly written file, so no temp_ file is left from the failure.
        QFile::remove(temp);
        if (e.kind() == NetErrorKind::NotFound)
            failed(local + Translate(QStringLiteral(" alınamadı..Nedeni: FTP sitesinde bu dosya yok ")));
        else
            failed(local + Translate(QStringLiteral(" alınamadı..Nedeni: ")) + e.text());
    }
    setBusy(false);
    return false;
}

// Folder must be empty or end with a slash. The result is dropped, so a failure is seen only in
// mmGelmedi.
void TFStdFtp::DosyaIndir_ftpSetup(const QString &RemoteName, const QString &LocalName, const QString &Folder)
{
    DosyaIndir(RemoteBase + Folder + RemoteName, LocalBase + Folder + LocalName);
}

bool TFStdFtp::DosyaYukle(const QString &RemoteFile, const QString &LocalFile)
{
    const QString remote = slashes(RemoteFile);
    const QString local = slashes(LocalFile);
    pnlStatus->setText(local + QStringLiteral(" internete gönderiliyor."));
    // The server's old copy stays in its folder as SIL_<name>_<date>, which downloads skip.
    const QString old = folderOf(remote) + QStringLiteral("SIL_") + nameOf(remote) + stamp("_dd_MM_yyyy__hh_mm_ss");
    setBusy(true);
    try {
        // Checked before the server is asked for anything, so a missing local file can't lead to
        // the server's copy being renamed.
        if (!QFileInfo(local).isFile())
            throw NetError(NetErrorKind::Local, local + QStringLiteral(" bulunamadı"));
        // RNFR and RNTO are the two halves of an FTP rename and must stay in this order. They move
        // "a.txt" to a name such as "SIL_a.txt_05_03_2024__14_07_09" in the same folder.
        ftp.upload(local, remote, {QStringLiteral("*RNFR ") + ftp.absolutePath(remote), QStringLiteral("*RNTO ") + ftp.absolutePath(old)});
        mmGeldi->appendPlainText(local + Translate(QStringLiteral(" dosyasi yüklendi.")));
        setBusy(false);
        return true;
    } catch (const NetError &e) {
        failed(local + Translate(QStringLiteral(" gönderilemedi.Nedeni: ")) + e.text());
    }
    setBusy(false);
    return false;
}

void TFStdFtp::DosyaYukle_ftpSetup(const QString &RemoteName, const QString &LocalName, const QString &Folder)
{
    // The flag is only ever set here, not cleared, so one failure marks the whole list.
    if (!DosyaYukle(RemoteBase + Folder + RemoteName, LocalBase + Folder + LocalName))
        uploadsFailed_ = true;
}

bool TFStdFtp::DizinIndir(const QString &RemoteFolder, const QString &LocalFolder)
{
    return dizinIndir(RemoteFolder, LocalFolder, 0);
}

// Walks one folder and calls itself for each subfolder. A file or subfolder that fails makes the
// result false while its neighbours are still fetched; an error in listing ends only the folder it
// happened in.
bool TFStdFtp::dizinIndir(const QString &RemoteFolder, const QString &LocalFolder, int depth)
{
    QString remote = slashes(RemoteFolder);
    while (remote.endsWith(u'/'))
        remote.chop(1);
    QString local = slashes(LocalFolder);
    while (local.endsWith(u'/'))
        local.chop(1);
    if (!ftp.isConnected())
        StopWithError(QStringLiteral("Bağlı Değil"));
    try {
        if (depth > kMaxDepth)
            throw NetError(NetErrorKind::Refused, QStringLiteral("dizin derinliği çok fazla"));
        // staysUnder refuses the base itself, so a name is added to let LocalBase be a target too.
        if (!staysUnder(LocalBase, local + QStringLiteral("/x")))
            throw NetError(NetErrorKind::Local, QStringLiteral("yerel yol program dizininin dışında"));
        pnlStatus->setText(remote + QStringLiteral(" dizini indiriliyor."));
        QDir().mkpath(local);
        const QList<tov::net::FtpEntry> entries = ftp.list(remote);
        bool all = true;
        for (const tov::net::FtpEntry &e : entries) {
            // A listed name has to be a plain name in this folder. One holding a slash or two dots
            // could lead the local path elsewhere, so it is reported and counted as a failure.
            if (!IsSafeRelativeName(e.name, false)) {
                failed(e.name + Translate(QStringLiteral(" reddedildi: geçersiz dosya adı")));
                all = false;
                continue;
            }
            const QString r = remote + u'/' + e.name, l = local + u'/' + e.name;
            if (e.isFolder) {
                // The call stands before the && all, so that an earlier failure does not skip this
                // subfolder.
                all = dizinIndir(r, l, depth + 1) && all;
            } else if (!DosyaIndir(r, l)) {
                failed(e.name + Translate(QStringLiteral(" indirilemedi")));
                all = false;
            }
        }
        return all;
    } catch (const NetError &e) {
        failed(remote + Translate(QStringLiteral(" alınamadı...Nedeni: ")) + e.text());
    }
    return false;
}

void TFStdFtp::btnKapatClick()
{
    ftp.close();
    close();
}

void TFStdFtp::FormDestroy()
{
    ftp.close();
    pnlStatus->setText(QStringLiteral("İşlem Tamamlandı."));
    TFormML::FormDestroy();
}

// True means that the list was worked through or the user declined, not that each file arrived:
// failed files stand in mmGelmedi. Only a failed connection gives false. The window stays open so
// that the user can read the lists.
bool FtpDownloadFiles(const QString &FileList, const QString &DefaultFolder)
{
    if (!passwordAndConfirm(QStringLiteral("İnternetten Güncelleme Şifreniz"), QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."),
                            QStringLiteral("ftp sitesinden dosyalar indirilecek. Emin misiniz?") + QStringLiteral("\r\n") + FileList))
        return true;
    TFStdFtp *w = openWindow(true);
    // A reused window still holds the lines of the last download.
    w->mmGeldi->clear();
    w->mmGelmedi->clear();
    w->pnlStatus->clear();
    w->show();
    if (!w->ftpConnect()) {
        w->pnlStatus->setText(QStringLiteral("FTP ye bağlanılamadı"));
        w->btnKapat->setVisible(true);
        return false;
    }
    QStringList problems;
    const QList<FtpListEntry> entries = ParseFtpFileList(FileList, DefaultFolder, problems);
    for (const QString &p : problems)
        w->failed(p);
    for (const FtpListEntry &e : entries) {
        // Old copies set aside by uploads are passed over without a line in either list.
        if (e.name.contains(QStringLiteral("SIL_")) || e.folder.contains(QStringLiteral("SIL_")))
            continue;
        w->DosyaIndir_ftpSetup(e.name, e.name, e.folder);
    }
    w->pnlStatus->setText(QStringLiteral("Aktarım Bitti"));
    w->btnKapat->setVisible(true);
    return true;
}

// Stricter than the download: one refused name or failed file makes the result false, though the
// remaining files are still sent.
bool FtpUploadFiles(const QString &FileList, const QString &DefaultFolder)
{
    if (!passwordAndConfirm(QStringLiteral("İnternete Yükleme Şifreniz"), QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."),
                            QStringLiteral("ftp sitesine dosyalar yüklecek. Emin misiniz?") + QStringLiteral("\r\n") + FileList))
        return true;
    TFStdFtp *w = openWindow(false);
    // Frees the window on each way out, exceptions included. The failed lines are therefore shown
    // in a message before the function returns.
    struct Free {
        TFStdFtp *w;
        ~Free() { release(w); }
    } freeAtEnd{w};
    w->show();
    if (!w->ftpConnect()) {
        ShowInfo(QStringLiteral("ftp sitesine bağlanılamadı."));
        return false;
    }
    QStringList problems;
    const QList<FtpListEntry> entries = ParseFtpFileList(FileList, DefaultFolder, problems);
    for (const QString &p : problems)
        w->failed(p);
    // Must stand before the loop, which can only raise the flag. Refused names count as failures
    // from the start.
    w->uploadsFailed_ = !problems.isEmpty();
    for (const FtpListEntry &e : entries)
        w->DosyaYukle_ftpSetup(e.name, e.name, e.folder);
    if (w->uploadsFailed_) {
        ShowInfo(QStringLiteral("Dosyalar yüklenemedi:") + QStringLiteral("\r\n") + w->mmGelmedi->toPlainText());
        return false;
    }
    ShowInfo(QStringLiteral("Dosyalar başarı ile yüklendi."));
    return true;
}

// The result tells only whether the connection was made, or that the user declined. Files that
// could not be fetched are named in a message and do not change it.
bool FtpDownloadFolder(const QString &RemoteFolder, const QString &LocalFolder)
{
    if (!passwordAndConfirm(QStringLiteral("İnternetten Güncelleme Şifreniz"), QStringLiteral("Dizin Indirme Yetkiniz Sistemde Bulunamadı."),
                            QStringLiteral("ftp sitesinden ") + RemoteFolder + QStringLiteral(" dizini indirilecek. Emin misiniz?")))
        return true;
    TFStdFtp *w = openWindow(true);
    struct Free {
        TFStdFtp *w;
        ~Free() { release(w); }
    } freeAtEnd{w};
    w->show();
    // With "/x" added, an empty folder name becomes "/x" and is refused as absolute, so neither
    // side can stand for its whole base folder.
    if (!IsSafeRelativeName(RemoteFolder + QStringLiteral("/x"), true) || !IsSafeRelativeName(LocalFolder + QStringLiteral("/x"), true))
        throw std::runtime_error(QStringLiteral("Geçersiz dizin adı: %1").arg(RemoteFolder).toStdString());
    bool ok = w->ftpConnect();
    if (ok) {
        // The window goes at the end, so what failed is told before that.
        if (!w->DizinIndir(w->RemoteBase + slashes(RemoteFolder), w->LocalBase + slashes(LocalFolder)))
            ShowInfo(QStringLiteral("Bazı dosyalar indirilemedi:") + QStringLiteral("\r\n") + w->mmGelmedi->toPlainText());
    } else
        ShowInfo(QStringLiteral("ftp sitesine bağlanılamadı."));
    w->btnKapat->setVisible(true);
    return ok;
}

bool AskFtpUploadCode()
{
    const auto typed = tov::ui::prompts().enterPassword(QStringLiteral("Pirvo"), tov::core::Translate(QStringLiteral("ftp upload şifresi")));
    const QString code = tov::core::GetParam(QStringLiteral("Rapor Seç"), QStringLiteral("Ftp Upload Şifresi"), QStringLiteral("4752"));
    // An empty stored code refuses every entry, an empty one included.
    return typed && !code.isEmpty() && *typed == code;
}

} // namespace tov::reports
