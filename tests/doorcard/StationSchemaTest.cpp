#include "core/CoreFixture.h"
#include "core/Params.h"
#include "core/SchemaUpkeep.h"
#include "core/SqlRoutines.h"
#include "doorcard/DemoData.h"
#include "doorcard/StationSchema.h"

using namespace tov::doorcard;
using namespace tov::core;
using tov::test::CoreTest;

namespace {

class StationSchemaTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sdm().DataModuleCreate();
        for (const char *room : {"101", "102", "S201"})
            sdm().DB.exec(QStringLiteral("INSERT INTO ODALAR (ODANO) VALUES (?)"), {QString::fromLatin1(room)});
    }
    QVariant scalar(const QString &sql) { return sdm().DB.scalar(sql); }
    QString flag(const char *key) { return tov::core::GetParam(QStringLiteral("KaleKilit"), QString::fromLatin1(key), QStringLiteral("<none>")); }
    bool hasColumn(const char *column)
    {
        return sdm().DB.dialect().columnExists(QStringLiteral("KAPIKILITODALAR"), QString::fromLatin1(column));
    }
    QStringList errorsShown()
    {
        QStringList out;
        for (const auto &r : script_.log())
            out << r.text;
        return out;
    }
};

TEST_P(StationSchemaTest, FirstStartMakesTheRoomToLockTableFromTheRoomsOnce)
{
    tov::test::RecordedScreens screens;
    EnsureStationSchema();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KAPIKILITODALAR")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KAPIKILITODALAR WHERE ODANO=KAPIKILITODANO")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KAPIKILITODALAR WHERE LOCKNO IS NOT NULL")).toInt(), 0)
        << "lock numbers are the hotel's to enter";
    EXPECT_EQ(flag("KAPIKILITODALAR Tablosu Olusturuldu"), u"1");
    EXPECT_EQ(flag("KAPIKILITODALAR Veri Duzenle"), u"1");
    EXPECT_TRUE(hasColumn("LOCKNO"));
    for (const char *table : {"ANAHTARLOG", "ANAHTAR"})
        EXPECT_TRUE(sdm().DB.dialect().tableExists(QString::fromLatin1(table))) << table;
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM VWFO_REZKISI")).toInt(), 0);
    EXPECT_TRUE(errorsShown().isEmpty()) << errorsShown().join(u'\n').toStdString();
    EXPECT_TRUE(screens.pleaseWait.isEmpty()) << "the window of the view's creation is closed";

    // A later start neither makes nor fills the table again: a room added since and a row the
    // hotel removed stay as they are.
    sdm().DB.exec(QStringLiteral("INSERT INTO ODALAR (ODANO) VALUES ('103')"));
    sdm().DB.exec(QStringLiteral("DELETE FROM KAPIKILITODALAR WHERE ODANO='102'"));
    sdm().DB.exec(QStringLiteral("UPDATE KAPIKILITODALAR SET LOCKNO='01001' WHERE ODANO='101'"));
    EnsureStationSchema();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KAPIKILITODALAR")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LOCKNO FROM KAPIKILITODALAR WHERE ODANO='101'")).toString(), u"01001");
    EXPECT_TRUE(errorsShown().isEmpty()) << errorsShown().join(u'\n').toStdString();
}

TEST_P(StationSchemaTest, TheOlderLayoutsLockNumbersMoveIntoLockNo)
{
    // A table of the older layout kept the lock numbers in DAINO.
    ASSERT_TRUE(EnsureTable(QStringLiteral("KAPIKILITODALAR"), QStringLiteral("ODANO"),
                            QStringLiteral("[ODANO] [nvarchar](10) NOT NULL, [KAPIKILITODANO] [nvarchar](10) NULL, [DAINO] [nvarchar](10) NULL, "
                                           "CONSTRAINT [PK_KAPIKILITODALAR] PRIMARY KEY CLUSTERED ([ODANO] ASC) ) ON [PRIMARY] ")));
    sdm().DB.exec(QStringLiteral("INSERT INTO KAPIKILITODALAR (ODANO, KAPIKILITODANO, DAINO) VALUES ('101','101','01001')"));
    sdm().DB.exec(QStringLiteral("INSERT INTO KAPIKILITODALAR (ODANO, KAPIKILITODANO, DAINO) VALUES ('102','102','01002')"));
    tov::core::SetParam(QStringLiteral("KaleKilit"), QStringLiteral("KAPIKILITODALAR Tablosu Olusturuldu"), QStringLiteral("1"));

    EnsureStationSchema();
    EXPECT_TRUE(hasColumn("LOCKNO"));
    EXPECT_FALSE(hasColumn("DAINO"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LOCKNO FROM KAPIKILITODALAR WHERE ODANO='102'")).toString(), u"01002");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KAPIKILITODALAR")).toInt(), 2) << "the rooms are not added again";
    EXPECT_EQ(flag("KAPIKILITODALAR Veri Duzenle"), u"1");
    EXPECT_TRUE(errorsShown().isEmpty()) << errorsShown().join(u'\n').toStdString();
}

TEST_P(StationSchemaTest, TheDemoLoadedAfterAFirstStartOnAnEmptyHotelGetsALockForEveryRoom)
{
    // The station ran once on a hotel database without rooms: its room-to-lock table is made empty.
    sdm().DB.exec(QStringLiteral("DELETE FROM ODALAR"));
    EnsureStationSchema();
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KAPIKILITODALAR")).toInt(), 0);
    ASSERT_EQ(flag("KAPIKILITODALAR Tablosu Olusturuldu"), u"1");

    ASSERT_GT(LoadDemoHotel(QDate(2024, 3, 5)), 0);
    const int rooms = scalar(QStringLiteral("SELECT COUNT(*) FROM ODALAR")).toInt();
    EXPECT_GT(rooms, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KAPIKILITODALAR WHERE ISNULL(LOCKNO,'')<>''")).toInt(), rooms);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LOCKNO FROM KAPIKILITODALAR WHERE ODANO='101'")).toString(), u"01001");
}

TOV_ENGINE_TEST_SUITE(StationSchemaTest);

} // namespace
