#pragma once
// Report designs exchanged with the update FTP server: the progress window "ftp bağlantısı" and
// the three entry routines, each behind a named password and a confirmation. A download goes
// into a temporary file first and replaces the local design only when it arrived whole, keeping
// the old one beside it under a dated name; an upload keeps the server's old copy under "SIL_".
//
// Names from a file list or from the server's listing are bare relative names: one with "..",
// an absolute prefix, a drive or a control character is refused, and every local path stays
// under the program folder.
#include "StdForms/FormML.h"
#include "platform/net/Ftp.h"

#include <QStringList>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tov::reports {

class TFStdFtp : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFStdFtp(QWidget *parent = nullptr);
    ~TFStdFtp() override;

    QProgressBar *Image1 = nullptr;      // moves while working
    QPlainTextEdit *mmGeldi = nullptr;   // files transferred
    QPlainTextEdit *mmGelmedi = nullptr; // files that failed
    QLabel *pnlStatus = nullptr;
    QPushButton *btnKapat = nullptr;
    tov::net::FtpSession ftp;

    // The program folder and the server's product folder, set by ftpConnect.
    QString LocalBase, RemoteBase;

    // Empty arguments mean the "ftp params" settings.
    bool ftpConnect(const QString &Host = {}, const QString &User = {}, const QString &Password = {});
    bool ftpChangeDir(const QString &Path);
    bool ftpMakeDir(const QString &Path);
    bool DosyaIndir(const QString &RemoteFile, const QString &LocalFile);
    void DosyaIndir_ftpSetup(const QString &RemoteName, const QString &LocalName, const QString &Folder);
    bool DosyaYukle(const QString &RemoteFile, const QString &LocalFile);
    void DosyaYukle_ftpSetup(const QString &RemoteName, const QString &LocalName, const QString &Folder);
    bool DizinIndir(const QString &RemoteFolder, const QString &LocalFolder);

    void btnKapatClick();
    void FormDestroy() override;

    void setBusy(bool busy);
    // A line in the failures memo.
    void failed(const QString &line);

private:
    bool dizinIndir(const QString &remoteFolder, const QString &localFolder, int depth);
    bool uploadsFailed_ = false;
    friend bool FtpUploadFiles(const QString &, const QString &);
};

bool FtpDownloadFiles(const QString &FileList, const QString &DefaultFolder);
bool FtpUploadFiles(const QString &FileList, const QString &DefaultFolder);
bool FtpDownloadFolder(const QString &RemoteFolder, const QString &LocalFolder);
// The upload code asked in the box "Pirvo" ("ftp upload şifresi"); true when the answer is the
// installation's code ("Rapor Seç"/"Ftp Upload Şifresi").
bool AskFtpUploadCode();

// Hands FtpDownloadFiles and FtpUploadFiles to the banded report runs and choosers, which
// fetch a missing or outdated layout and upload layouts through them.
void InstallReportFtpTransfers();

// The open progress window, when there is one.
TFStdFtp *FStdFtp();

// One entry of a file list: its folder (relative, '/' at the end, may be empty) and file name.
struct FtpListEntry {
    QString folder, name;
};
// Entries of a ';'-separated list, the first 20; refusals and skipped names as lines in
// problems (an empty default folder means the program folder itself).
QList<FtpListEntry> ParseFtpFileList(const QString &fileList, const QString &defaultFolder, QStringList &problems);
// Whether a name from outside is a relative path without "..", absolute prefix or control
// characters ('/' allowed only when allowFolders).
bool IsSafeRelativeName(const QString &name, bool allowFolders);

// Whether the computer has a network connection other than loopback (replaceable for tests;
// a loopback server needs none).
using NetworkCheck = std::function<bool(const QString &host)>;
NetworkCheck SetNetworkCheck(NetworkCheck check);

} // namespace tov::reports
