/*
 * Brings the hotel database to the shape the station needs: the guest list's view, the
 * room-to-lock table, two key tables and some indexes. GuestViewBody only supplies SQL text, which
 * EnsureStationSchema hands to EnsureView with the version from the header. Steps meant to happen
 * once are guarded by parameters under KaleKilit, read before the step and set to 1 after it.
 * Tables come before indexes because two of the indexes are on ANAHTARLOG, which is made here.
 */
#include "doorcard/StationSchema.h"
#include "core/Screens.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "core/SchemaUpkeep.h"
#include "core/SqlRoutines.h"

namespace tov::doorcard {

using namespace tov::core;

// BAKIYE is KLIMITI, with NULL counted as 0, less the sum of BORC over the FOLYOISL rows of the
// same KNO and person: a KLIMITI of 500 with BORC values of 200 and 100 gives 200. A NULL SIRA is
// matched as person 1. The joins are inner, so a booking whose ACENTAID has no ACENTA row does not
// appear.
QString GuestViewBody()
{
    return QStringLiteral(
        " SELECT dbo.REZKISI.REZKISIID, dbo.REZKISI.SIRA, dbo.REZKISI.KNO, dbo.REZKISI.MID, dbo.REZKISI.KLIMITI, dbo.RES.CITARIHI AS KCIN, "
        "dbo.RES.COUTTARIHI AS KCO, ISNULL(dbo.REZKISI.KLIMITI, 0) - (SELECT SUM(BORC) AS Expr1 FROM dbo.FOLYOISL WHERE (FOLYONO = "
        "dbo.REZKISI.KNO) AND (KISINO = CAST(ISNULL(dbo.REZKISI.SIRA, N'1') AS NVARCHAR))) AS BAKIYE, dbo.REZKISI.MKARTNO, dbo.RES.DURUM, "
        "dbo.RES.KISI, dbo.RES.ODANO, dbo.ACENTA.KODU, dbo.RES.CITARIHI, dbo.RES.COUTTARIHI, dbo.REZKISI.CI AS GELDI, dbo.REZKISI.CO AS "
        "AYRILDI, ISNULL(dbo.REZKISI.AD, '') + ' ' + ISNULL(dbo.REZKISI.SOYAD, '') AS ADI, dbo.RES.CISAATI, dbo.RES.COSAATI, "
        "dbo.RES.SHARENO, dbo.RES.ODA, dbo.RES.ANAHTAR FROM dbo.REZKISI INNER JOIN dbo.RES ON dbo.REZKISI.KNO = dbo.RES.KNO INNER JOIN "
        "dbo.ACENTA ON dbo.RES.ACENTAID = dbo.ACENTA.ACENTAID WHERE (dbo.RES.DURUM IN ('R', 'I')) AND (ISNULL(dbo.RES.ODANO, N'') <> N'') ");
}

void EnsureStationSchema()
{
    EnsureView(GuestViewVersion, QStringLiteral("VWFO_REZKISI"), GuestViewBody(), false);
    screens().closePleaseWait();

    if (GetParam(QStringLiteral("KaleKilit"), QStringLiteral("KAPIKILITODALAR Tablosu Olusturuldu"), QStringLiteral("0")) == u"0") {
        EnsureTable(QStringLiteral("KAPIKILITODALAR"), QStringLiteral("ODANO"),
                    QStringLiteral("[ODANO] [nvarchar](10) NOT NULL, [KAPIKILITODANO] [nvarchar](10) NULL, [LOCKNO] [nvarchar](20) NULL, "
                                   "CONSTRAINT [PK_KAPIKILITODALAR] PRIMARY KEY CLUSTERED ([ODANO] ASC) ) ON [PRIMARY] "));
        // Each room starts with its own number on the lock side: room 101 gets KAPIKILITODANO 101
        // and a NULL LOCKNO. ODANO is the primary key, so a second fill would collide with the
        // first; the parameter set below prevents the repeat.
        RunSql(QStringLiteral("INSERT INTO [KAPIKILITODALAR] (ODANO,KAPIKILITODANO) \n\r SELECT ODANO,ODANO FROM ODALAR  "));
        SetParam(QStringLiteral("KaleKilit"), QStringLiteral("KAPIKILITODALAR Tablosu Olusturuldu"), QStringLiteral("1"));
    }
    // Older tables kept the lock numbers in DAINO; they move into LOCKNO once. A table made
    // above has LOCKNO already and nothing to move.
    if (GetParam(QStringLiteral("KaleKilit"), QStringLiteral("KAPIKILITODALAR Veri Duzenle"), QStringLiteral("0")) == u"0") {
        tov::db::Dialect &d = FSDM->DB.dialect();
        if (d.columnExists(QStringLiteral("KAPIKILITODALAR"), QStringLiteral("DAINO"))) {
            if (!d.columnExists(QStringLiteral("KAPIKILITODALAR"), QStringLiteral("LOCKNO")))
                RunSql(QStringLiteral("ALTER TABLE KAPIKILITODALAR ADD LOCKNO NVARCHAR(10)"));
            // The copy must run before the drop, which removes the old numbers for good. It has no
            // WHERE, so LOCKNO is overwritten in every row, with NULL where DAINO is NULL.
            RunSql(QStringLiteral("UPDATE KAPIKILITODALAR SET LOCKNO=DAINO"));
            RunSql(QStringLiteral("ALTER TABLE KAPIKILITODALAR DROP COLUMN DAINO"));
        }
        SetParam(QStringLiteral("KaleKilit"), QStringLiteral("KAPIKILITODALAR Veri Duzenle"), QStringLiteral("1"));
    }

    EnsureTable(QStringLiteral("ANAHTARLOG"), QStringLiteral("ANAHTARLOGID"),
                QStringLiteral("[ANAHTARLOGID] [int] IDENTITY(1,1) NOT NULL, [KNO] [int] NULL, [ODANO] [nvarchar](15) NULL, [COUTTARIH] "
                               "[datetime] NULL, [COUTSAAT] [datetime] NULL, [URETIMNO] [int] NULL, [ANAHTARNO] [nvarchar](50) NULL, [EKHAK1] "
                               "[bit] NULL, [EKHAK2] [bit] NULL, [EKHAK3] [bit] NULL, [EKHAK4] [bit] NULL, [EKHAK5] [bit] NULL, [KAYDEDEN] "
                               "[nvarchar](15) NULL, [KAYITTARIH] [datetime] NULL, [VERNO] [nvarchar](50) NULL ) ON [PRIMARY] "));
    EnsureTable(QStringLiteral("ANAHTAR"), QStringLiteral("KNO"),
                QStringLiteral("[KNO] [float] NULL, [ODANO] [nvarchar](10) NULL, [COUTTARIH] [datetime] NULL, [SAYISI] [int] NULL, [URETIMNO] "
                               "[nvarchar](50) NULL, [EK1] [nvarchar](50) NULL, [EK2] [nvarchar](50) NULL, [EK3] [nvarchar](50) NULL ) ON "
                               "[PRIMARY] "));

    // A hotel's tables hold years of stays: the booking, the reading and erasing of a card and
    // the guest list find their rows through these instead of reading whole tables. A table that
    // is not there, or a login that may not make indexes, leaves the station running.
    struct Index {
        const char *table, *name;
        QStringList columns;
    };
    // Column order matters: DURUM and ODANO lead because the guest view filters RES on them, and
    // KNO follows for its join to REZKISI.
    const Index indexes[] = {
        {"REZKISI", "IX_REZKISI_KNO_SIRA", {QStringLiteral("KNO"), QStringLiteral("SIRA")}},
        {"REZKISI", "IX_REZKISI_MKARTNO", {QStringLiteral("MKARTNO")}},
        {"RES", "IX_RES_DURUM_ODANO", {QStringLiteral("DURUM"), QStringLiteral("ODANO"), QStringLiteral("KNO")}},
        {"ANAHTARLOG", "IX_ANAHTARLOG_KNO", {QStringLiteral("KNO")}},
        {"ANAHTARLOG", "IX_ANAHTARLOG_VERNO", {QStringLiteral("VERNO")}},
    };
    for (const Index &ix : indexes) {
        // The try stands inside the loop so that one refused index does not keep the rest from
        // being made. Only DbError is swallowed.
        try {
            FSDM->DB.dialect().ensureIndex(QString::fromLatin1(ix.table), QString::fromLatin1(ix.name), ix.columns);
        } catch (const tov::db::DbError &) {
        }
    }
}

} // namespace tov::doorcard
