#include "core/Startup.h"
#include "core/Connections.h"
#include "core/Globals.h"
#include "core/SDM.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <optional>
#include <sqlite3.h>

namespace tov::core {

using tov::db::DbError;
using tov::db::ErrorKind;
using tov::ui::Answer;
using tov::ui::Buttons;
using tov::ui::MessageKind;

namespace {

QString folderText(const QString &folder)
{
    return QStringLiteral("Program klasörüne yazılamıyor:\n%1\n\nİstasyon kart kayıtlarını, ayarlarını ve günlüklerini bu klasöre "
                          "yazar;\nsalt okunur bir klasörde çalışamaz ve kapanacak.\nKlasöre yazma izni verin ya da programı "
                          "yazılabilir bir klasörde çalıştırın,\nsonra programı yeniden başlatın.")
        .arg(QDir::toNativeSeparators(folder));
}

QString readOnlyFileText(const QString &file)
{
    return QStringLiteral("Dosyaya yazılamıyor:\n%1\n\nİstasyon bu dosyaya yazmadan çalışamaz ve kapanacak.\nDosyaya ve bulunduğu "
                          "klasöre yazma izni verin (salt okunur bir diskteyse dosyayı yazılabilir\nbir yere taşıyın), sonra "
                          "programı yeniden başlatın.")
        .arg(QDir::toNativeSeparators(file));
}

QString damagedFileText(const QString &file)
{
    return QStringLiteral("Veritabanı dosyası bozuk:\n%1\n\nİstasyon bu dosyayla çalışamaz ve kapanacak.\nDosyayı son yedeğinden geri "
                          "yükleyin; yedek yoksa bozuk dosyayı başka bir klasöre taşıyın\nve bilgi işlem sorumlusuna haber verin. "
                          "Sonra programı yeniden başlatın.")
        .arg(QDir::toNativeSeparators(file));
}

bool folderWritable(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".yazma-denemesi-XXXXXX")));
    return probe.open();
}

bool fileWritable(const QString &file)
{
    QFile f(file);
    if (!f.exists())
        return true;
    return f.open(QIODevice::ReadWrite);
}

// The embedded database files of the configured connection (main file first); none on a server.
QStringList sqliteFiles()
{
    LoadConnectionSettings();
    if (MainEngine != tov::db::Engine::SQLite)
        return {};
    const auto cs = tov::db::ConnectionString::parse(BuildConnectionString());
    QStringList files;
    if (!cs.database().isEmpty())
        files << cs.database();
    const QString attach = cs.value(QStringLiteral("Attach"));
    const qsizetype eq = attach.indexOf(u'=');
    if (eq > 0)
        files << attach.mid(eq + 1).trimmed();
    return files;
}

// SQLite's primary result code of an error, when the error came from an embedded database.
std::optional<int> sqliteCode(const DbError &e)
{
    if (MainEngine != tov::db::Engine::SQLite)
        return std::nullopt;
    bool ok = false;
    const int code = e.nativeCode().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return code & 0xff;
}

bool damagedCode(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }
bool fileCode(int code)
{
    return damagedCode(code) || code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_FULL ||
           code == SQLITE_PERM;
}

// Whether SQLite finds the file damaged (a quick check of its pages, read only).
bool sqliteFileDamaged(const QString &file)
{
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return true;
    }
    // The check compares index entries with the program's own collations.
    tov::db::registerSqliteFunctions(h);
    sqlite3_stmt *st = nullptr;
    bool damaged = true;
    if (sqlite3_prepare_v2(h, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        damaged = !text || qstrcmp(text, "ok") != 0;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return damaged;
}

// The first statement error on a database file during the start-up: a damaged, read-only or
// vanished file makes every later statement fail too.
class FileFailureWatch : public tov::db::ConnectionObserver {
public:
    std::optional<DbError> failure;
    void afterStatement(tov::db::Connection &, const QString &, qint64, int, const DbError *error) override
    {
        if (!error || failure)
            return;
        const auto code = sqliteCode(*error);
        if ((code && fileCode(*code)) || error->kind() == ErrorKind::LostConnection)
            failure = *error;
    }
};

// Holds back the boxes the start-up would show, passing questions through; the held ones are
// shown afterwards when the start went on.
class HeldMessages : public tov::ui::PromptService {
public:
    explicit HeldMessages(tov::ui::PromptService &through) : through_(through) {}
    struct Held {
        MessageKind kind;
        QString caption, text;
    };
    std::vector<Held> held;

    Answer message(MessageKind kind, const QString &caption, const QString &text, Buttons buttons) override
    {
        if (buttons != Buttons::Ok)
            return through_.message(kind, caption, text, buttons);
        hold(kind, caption, text);
        return Answer::Ok;
    }
    std::optional<QString> enterPassword(const QString &caption, const QString &prompt) override
    {
        return through_.enterPassword(caption, prompt);
    }
    std::optional<QString> enterText(const QString &caption, const QString &prompt, const QString &defaultValue) override
    {
        return through_.enterText(caption, prompt, defaultValue);
    }
    std::optional<QString> chooseFile(tov::ui::FileDialogMode mode, const QString &caption, const QString &filter, const QString &startPath,
                                      const QString &defaultSuffix) override
    {
        return through_.chooseFile(mode, caption, filter, startPath, defaultSuffix);
    }
    void showException(const QString &text) override { hold(MessageKind::Error, QString(), text); }
    std::optional<QVector<bool>> chooseItems(const QString &caption, const QStringList &items, const QVector<bool> &ticked) override
    {
        return through_.chooseItems(caption, items, ticked);
    }
    std::optional<QString> enterNumber(const QString &caption) override { return through_.enterNumber(caption); }

    const Held *firstError() const
    {
        for (const Held &h : held)
            if (h.kind == MessageKind::Error)
                return &h;
        return nullptr;
    }
    void replay()
    {
        QStringList shown;
        for (const Held &h : held) {
            if (shown.contains(h.text))
                continue;
            shown << h.text;
            through_.message(h.kind, h.caption, h.text, Buttons::Ok);
        }
    }

private:
    void hold(MessageKind kind, const QString &caption, const QString &text) { held.push_back({kind, caption, text}); }
    tov::ui::PromptService &through_;
};

} // namespace

QString ProgramFolderProblem()
{
    const QString folder = tov::text::programFolder();
    if (!folderWritable(folder))
        return folderText(folder);
    if (!fileWritable(ConnectionSettingsPath()))
        return readOnlyFileText(ConnectionSettingsPath());
    const QStringList files = sqliteFiles();
    for (const QString &file : files) {
        if (!folderWritable(QFileInfo(file).absolutePath()))
            return folderText(QFileInfo(file).absolutePath());
        for (const QString &part : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
            if (!fileWritable(part))
                return readOnlyFileText(part);
    }
    return {};
}

QString StartupFailureText(const std::exception &failure)
{
    if (const auto *db = dynamic_cast<const DbError *>(&failure)) {
        if (const auto code = sqliteCode(*db); code && fileCode(*code)) {
            const QStringList files = sqliteFiles();
            if (damagedCode(*code)) {
                for (const QString &file : files)
                    if (sqliteFileDamaged(file))
                        return damagedFileText(file);
                return damagedFileText(files.value(0));
            }
            const QString problem = ProgramFolderProblem();
            if (!problem.isEmpty())
                return problem;
            return readOnlyFileText(files.value(0));
        }
        return QStringLiteral("İstasyon başlatılamadı:\n%1\n\nVeritabanı bağlantı ayarları: %2")
            .arg(db->message(), QDir::toNativeSeparators(ConnectionSettingsPath()));
    }
    return QStringLiteral("İstasyon başlatılamadı:\n%1").arg(QString::fromUtf8(failure.what()));
}

QString RunStartStep(TFSDM &sdm, const std::function<void()> &step)
{
    QString problem;
    FileFailureWatch watch;
    HeldMessages held(tov::ui::prompts());
    {
        tov::ui::ScopedPrompts scope(held);
        sdm.DB.addObserver(&watch);
        sdm.DBSetup.addObserver(&watch);
        try {
            step();
        } catch (const tov::ui::SilentAbort &) {
            problem = QStringLiteral("İstasyon başlatılamadı.");
        } catch (const std::exception &e) {
            problem = StartupFailureText(e);
        }
        sdm.DB.removeObserver(&watch);
        sdm.DBSetup.removeObserver(&watch);
    }
    if (watch.failure)
        return StartupFailureText(*watch.failure);
    if (const auto *error = held.firstError())
        return QStringLiteral("İstasyon başlatılamadı:\n") + error->text;
    if (!problem.isEmpty())
        return problem;
    held.replay();
    return {};
}

QString RunStartup(TFSDM &sdm)
{
    const QString problem = ProgramFolderProblem();
    if (!problem.isEmpty())
        return problem;
    return RunStartStep(sdm, [&sdm] { sdm.DataModuleCreate(); });
}

} // namespace tov::core
