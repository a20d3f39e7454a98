#pragma once
// An FTP client connection (passive mode, binary transfers, explicit TLS unless switched off)
// that stays logged in between transfers. Paths are relative to the login folder, '/' between
// folders.
#include "platform/net/Net.h"

#include <QList>
#include <memory>

namespace tov::net {

struct FtpSettings {
    QString host; // name or address, ":port" allowed
    QString user;
    QString password;
    bool tls = true; // AUTH TLS required, data connections protected
    int timeoutMs = 15000;
};

struct FtpEntry {
    QString name;
    bool isFolder = false;
};

class FtpSession {
public:
    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession &) = delete;
    FtpSession &operator=(const FtpSession &) = delete;

    // Connects and logs in (an open connection is closed first). Throws NetError.
    void open(const FtpSettings &settings);
    bool isConnected() const { return bool(h_); }
    void close();

    // The remote file into localFile (created or replaced). Throws NetError; NotFound when the
    // server has no such file. What was written before a failure stays in localFile.
    void download(const QString &remotePath, const QString &localFile);
    // localFile stored under remotePath; the remote folders are made when missing. commandsBefore
    // run first in the login folder (a leading '*' ignores the command's failure).
    void upload(const QString &localFile, const QString &remotePath, const QStringList &commandsBefore = {});
    // path from the login folder as an absolute path, for commands that run wherever the
    // connection's current folder happens to be.
    QString absolutePath(const QString &path) const;
    // The entries of a remote folder, without "." and "..".
    QList<FtpEntry> list(const QString &remoteFolder);

private:
    struct Handle;
    void reset();
    QByteArray url(const QString &path) const;
    void perform();
    std::unique_ptr<Handle> h_;
    FtpSettings settings_;
    QString entryPath_;
};

// The entries of an MLSD reply (facts "type=dir;" or "type=file;" and the name after a blank).
QList<FtpEntry> parseMlsd(const QByteArray &reply);

} // namespace tov::net
