/*
 * Checks how the program folder is found, how sub-folders are made inside it and how a path is cut
 * down to a bare file name. The lookup depends on process-wide state: an environment variable, the
 * name registered for it, and a test override that wins over the variable. HomeVariable and
 * ProgramFolderTest each set a part of that state for one scope or one test, so checks that rely
 * on it belong inside them.
 */
#include "platform/text/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace tov::text;

namespace {

std::string str(const QString &s) { return s.toStdString(); }

// The variable a program names for its folder, set or cleared for one test; the old value and
// the old name come back afterwards.
constexpr char kVariable[] = "PROGRAMFOLDERTEST_HOME";
class HomeVariable {
public:
    // Passing nullopt clears the variable but still registers its name, which is how the test
    // reaches the fallback to the executable's folder with a name in place.
    explicit HomeVariable(const std::optional<QString> &value)
    {
        if (value)
            qputenv(kVariable, value->toLocal8Bit());
        else
            qunsetenv(kVariable);
        setProgramFolderVariable(QString::fromLatin1(kVariable));
    }
    ~HomeVariable()
    {
        qunsetenv(kVariable);
        setProgramFolderVariable({});
    }
};

class ProgramFolderTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one gets its own temporary directory.
    // TearDown lifts the override with an empty string before dir_ is destroyed and deletes the
    // directory.
    void SetUp() override { setProgramFolderForTesting(dir_.path()); }
    void TearDown() override { setProgramFolderForTesting({}); }
    QString root() const { return dir_.path() + '/'; }
    QTemporaryDir dir_;
};

} // namespace

TEST(ProgramFolder, TheNamedVariableThenTheExecutableFolder)
{
    QTemporaryDir home;
    {
        HomeVariable env(home.path());
        EXPECT_EQ(str(programFolder()), str(home.path() + '/'));
    }
    {
        HomeVariable env(home.path() + "//"); // one trailing slash, however it was written
        EXPECT_EQ(str(programFolder()), str(home.path() + '/'));
    }
    {
        HomeVariable env(std::nullopt);
        EXPECT_EQ(str(programFolder()), str(QCoreApplication::applicationDirPath() + '/'));
    }
    {
        // Without a name given, the variable means nothing.
        qputenv(kVariable, home.path().toLocal8Bit());
        EXPECT_EQ(str(programFolder()), str(QCoreApplication::applicationDirPath() + '/'));
        qunsetenv(kVariable);
    }
    {
        HomeVariable env(home.path());
        // The override beats the variable, and clearing it puts the variable back in force.
        setProgramFolderForTesting(home.path() + "/elsewhere");
        EXPECT_EQ(str(programFolder()), str(home.path() + "/elsewhere/"));
        setProgramFolderForTesting({});
        EXPECT_EQ(str(programFolder()), str(home.path() + '/'));
    }
}

TEST_F(ProgramFolderTest, SubFoldersAreCreatedWithTheirParents)
{
    struct Case {
        const char *name, *expected;
    };
    // Results use forward slashes and end in one slash. A leading "./" drops out, and the empty
    // name gives the program folder itself.
    const Case cases[] = {
        {"Tnm", "Tnm/"},
        {"Users/S", "Users/S/"},
        {"Users\\K\\Raporlar", "Users/K/Raporlar/"}, // backslash paths of the old installations
        {"RprX\\", "RprX/"},
        {"./Errors", "Errors/"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = appSubDir(c.name);
        EXPECT_EQ(str(dir), str(root() + c.expected));
        EXPECT_TRUE(QFileInfo(dir).isDir());
    }
    // Existing folders are fine.
    EXPECT_EQ(str(appSubDir("Users/S")), str(root() + "Users/S/"));
}

TEST_F(ProgramFolderTest, SubFolderNamesCannotLeaveTheProgramFolder)
{
    // "Users/../../x" goes one level down and two up, so it ends outside even though it starts
    // with a harmless part. Backslashes count as separators here too.
    for (const char *name : {"..", "../x", "Users/../../x", "Users\\..\\..\\x", "/etc", "\\\\server\\share", "C:\\Otel",
                             "c:Otel"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(appSubDir(name), std::invalid_argument);
    }
    // A refused name must not leave half a path on disk: creating Users before noticing the second
    // ".." would show up here.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(ProgramFolderTest, SubFolderThatIsAFileIsAnError)
{
    QFile f(root() + "Tnm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A failure on disk is a runtime_error, which callers can tell from the invalid_argument given
    // for a bad name.
    EXPECT_THROW(appSubDir("Tnm/x"), std::runtime_error);
}

TEST(SafeFileName, ReducesToBareName)
{
    struct Case {
        const char *input, *expected;
    };
    const Case cases[] = {
        {"Rapor.rpr", "Rapor.rpr"},
        {"Misafir Listesi Ağustos", "Misafir Listesi Ağustos"},
        {"RPR/Rapor.rpr", "Rapor.rpr"},
        {"C:\\Otel\\RPR\\Rapor.rpr", "Rapor.rpr"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\Database.ini", "Database.ini"},
        {"/etc/shadow", "shadow"},
        {"..rpr", "..rpr"},
        {" .. ", " .. "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(str(safeFileName(QString::fromUtf8(c.input))), c.expected) << c.input;

    // "RPR/" and "a\" have nothing after their last separator. The others end in a part that names
    // a folder rather than a file, so there is no bare name to return.
    for (const char *bad : {"", ".", "..", "RPR/", "a\\", "a/..", "x\\.", "/"})
        EXPECT_THROW(safeFileName(bad), std::invalid_argument) << bad;
}
