#pragma once
// The door-card station on the demo hotel, per engine: a shared data module logged in as S, the
// encoder stand-in loaded with a card folder of its own, and a fixed clock.
#include "core/CoreFixture.h"
#include "doorcard/CardOperations.h"
#include "doorcard/DemoData.h"
#include "doorcard/GuestRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace tov::test {

class StationTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(cards_.isValid());
        qputenv("LOCKSIM_DIR", cards_.path().toLocal8Bit());
        // Encoder 01: its numbers begin with 01.
        qputenv("LOCKSIM_ENCODER_ID", "1");
        sdm().DataModuleCreate();
        sdm().User = QStringLiteral("S");
        ASSERT_GT(tov::doorcard::LoadDemoHotel(clock_.now().date()), 0);
        station_ = std::make_unique<tov::doorcard::CardStation>(QCoreApplication::applicationDirPath() + QStringLiteral("/LockSDK.so"));
        station_->LoadLibrary();
    }
    void TearDown() override
    {
        station_.reset();
        qunsetenv("LOCKSIM_DIR");
        qunsetenv("LOCKSIM_ENCODER_ID");
        CoreTest::TearDown();
    }
    tov::doorcard::GuestRow row(qint64 kno, int sira) { return guestRow(sdm().DB, kno, sira); }
    QVariant scalar(const QString &sql) { return sdm().DB.scalar(sql); }
    int count(const QString &table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // The next call of the encoder returns code without doing anything.
    void injectNext(int code)
    {
        QFile f(cards_.filePath(QStringLiteral("next_result")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(code));
    }
    QString lockLog()
    {
        QFile f(home_.filePath(QStringLiteral("Actions/KaleKilit_Error.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir cards_;
    std::unique_ptr<tov::doorcard::CardStation> station_;
};

} // namespace tov::test
