#include "doorcard/LockLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tov::doorcard;

namespace {

// The encoder stand-in built beside the tests, with its card folder in a fresh folder.
class LockLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cards_.isValid());
        qputenv("LOCKSIM_DIR", cards_.path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("LOCKSIM_DIR"); }
    static QString stand_in() { return QCoreApplication::applicationDirPath() + QStringLiteral("/LockSDK.so"); }
    void injectNext(int code)
    {
        QFile f(cards_.filePath(QStringLiteral("next_result")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(code));
    }
    QTemporaryDir cards_;
};

TEST_F(LockLibraryTest, WritesReadsAndErasesACard)
{
    LockLibrary lib(stand_in());
    lib.load();
    ASSERT_EQ(lib.configure(5), 1);
    QString card;
    ASSERT_EQ(lib.makeGuestCard(QStringLiteral("1012"), QStringLiteral("2024-03-05 14:00:00"), QStringLiteral("2024-03-07 12:00:00"), 0, card), 1);
    EXPECT_EQ(card.size(), 8);
    CardInfo info;
    ASSERT_EQ(lib.readGuestCard(info), 1);
    EXPECT_EQ(info.card, card);
    EXPECT_EQ(info.lock, QStringLiteral("1012"));
    EXPECT_EQ(info.arrival, QStringLiteral("2024-03-05 14:00:00"));
    EXPECT_EQ(info.departure, QStringLiteral("2024-03-07 12:00:00"));
    QString erased;
    EXPECT_EQ(lib.cancelCard(erased), 1);
    EXPECT_EQ(erased, card);
    EXPECT_EQ(lib.readGuestCard(info), -1); // no card any more
}

TEST_F(LockLibraryTest, LibraryCodesComeBackAsTheyAre)
{
    LockLibrary lib(stand_in());
    lib.load();
    ASSERT_EQ(lib.configure(5), 1);
    QString card;
    EXPECT_EQ(lib.makeGuestCard(QString(), QStringLiteral("2024-03-05 14:00:00"), QStringLiteral("2024-03-07 12:00:00"), 0, card), -8);
    for (int code : {-1, -2, -3, -4, -5, -8, -77}) {
        injectNext(code);
        EXPECT_EQ(lib.makeGuestCard(QStringLiteral("1"), QStringLiteral("2024-03-05 14:00:00"), QStringLiteral("2024-03-07 12:00:00"), 0, card),
                  code);
    }
}

TEST_F(LockLibraryTest, MissingOrBrokenLibrariesAreClearErrors)
{
    LockLibrary missing(cards_.filePath(QStringLiteral("LockSDK.so")));
    try {
        missing.load();
        FAIL();
    } catch (const LockLibraryError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("DLL Bulunamadı"));
    }
    EXPECT_THROW(missing.configure(5), LockLibraryError);

    QFile junk(cards_.filePath(QStringLiteral("junk.so")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    LockLibrary broken(junk.fileName());
    try {
        broken.load();
        FAIL();
    } catch (const LockLibraryError &e) {
        EXPECT_TRUE(e.message().contains(junk.fileName()));
    }

    // A real library without the entry points: each operation names the one it lacks.
    const QString libm = QStringLiteral("/lib/x86_64-linux-gnu/libm.so.6");
    if (!QFile::exists(libm))
        GTEST_SKIP() << "no libm to load";
    LockLibrary other(libm);
    other.load();
    try {
        other.configure(5);
        FAIL();
    } catch (const LockLibraryError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("TP_Configuration")));
    }
}

} // namespace
