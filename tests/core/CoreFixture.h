#pragma once
// A fresh program folder and shared data module per test, on each engine of the run. The
// settings file points the main connection at the test's scratch database; messages are
// answered by a script and time comes from a fixed clock.
#include "core/Globals.h"
#include "core/SDM.h"
#include "core/Screens.h"
#include "platform/db/ConnectionString.h"
#include "platform/text/IniFile.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tov::test {

// Counts the statements a connection runs.
struct StatementCounter : tov::db::ConnectionObserver {
    int statements = 0;
    QStringList texts;
    void afterStatement(tov::db::Connection &, const QString &sql, qint64, int, const tov::db::DbError *) override
    {
        ++statements;
        texts << sql;
    }
};

// Records what the core asks of the windows (please-wait texts, skins) for the life of the
// object, in place of the installed screens.
class RecordedScreens : public tov::core::ScreenService {
public:
    RecordedScreens() : previous_(tov::core::setScreens(this)) {}
    ~RecordedScreens() override { tov::core::setScreens(previous_); }
    RecordedScreens(const RecordedScreens &) = delete;
    RecordedScreens &operator=(const RecordedScreens &) = delete;

    void showPleaseWait(const QString &text) override { pleaseWait = text; }
    void closePleaseWait() override { pleaseWait.clear(); }
    void applySkin(const QString &name) override { skins << name; }
    void appendToSqlMemo(const QString &text) override { sqlMemo << text; }

    QString pleaseWait; // the text of the please-wait form while it is shown
    QStringList skins;  // the skins applied, in order
    QStringList sqlMemo; // texts for the main form's SQL memo

private:
    tov::core::ScreenService *previous_;
};

class CoreTest : public ::testing::TestWithParam<tov::db::Engine> {
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ENGINE(GetParam());
        ASSERT_TRUE(home_.isValid());
        tov::text::setProgramFolderForTesting(home_.path());
        resetGlobals();
        if (GetParam() == tov::db::Engine::PostgreSQL) {
            scratch_ = std::make_unique<ScratchDatabase>(GetParam());
            const auto cs = tov::db::ConnectionString::parse(scratch_->connectionString());
            writeSettings({{"Database", "Engine", "PostgreSQL"},
                           {"SQL Server Params", "Server Name", cs.server() + u',' + cs.value(QStringLiteral("Port"))},
                           {"SQL Server Params", "Login Name", cs.user()},
                           {"SQL Server Params", "Database Name", cs.database()}});
        }
        prompts_ = std::make_unique<tov::ui::ScopedPrompts>(script_);
        clockScope_ = std::make_unique<tov::ui::ScopedClock>(clock_);
    }

    void TearDown() override
    {
        sdm_.reset();
        clockScope_.reset();
        prompts_.reset();
        scratch_.reset();
        tov::text::setProgramFolderForTesting({});
    }

    struct Setting {
        const char *section, *key;
        QString value;
    };
    void writeSettings(std::initializer_list<Setting> settings)
    {
        tov::text::IniFile ini(home_.filePath(QStringLiteral("Database.Ini")));
        ini.load();
        for (const Setting &s : settings)
            ini.writeString(QString::fromUtf8(s.section), QString::fromUtf8(s.key), s.value);
        ini.save();
    }
    QString readSetting(const char *section, const char *key)
    {
        tov::text::IniFile ini(home_.filePath(QStringLiteral("Database.Ini")));
        ini.load();
        return ini.readString(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("<missing>"));
    }

    // The shared data module, created as the program entry creates it.
    tov::core::TFSDM &sdm()
    {
        if (!sdm_) {
            tov::core::ConfigProgName = QStringLiteral("HOTEL");
            tov::core::ProgramIniSection = QStringLiteral("Hotel");
            tov::core::ProductCaption = QStringLiteral("Tovarin v4");
            tov::core::ModuleNo = 1;
            sdm_ = std::make_unique<tov::core::TFSDM>();
        }
        return *sdm_;
    }
    // Ends this "run" of the program and starts the next one in the same folder.
    void restart()
    {
        sdm_.reset();
        resetGlobals();
    }

    static void resetGlobals();

    QTemporaryDir home_;
    std::unique_ptr<ScratchDatabase> scratch_;
    tov::ui::ScriptedPrompts script_;
    tov::ui::FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(14, 30)), QStringLiteral("PC1"), QStringLiteral("resepsiyon")};
    std::unique_ptr<tov::ui::ScopedPrompts> prompts_;
    std::unique_ptr<tov::ui::ScopedClock> clockScope_;
    std::unique_ptr<tov::core::TFSDM> sdm_;
};

} // namespace tov::test
