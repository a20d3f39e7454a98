#pragma once
// Report tool tests over rows of RT_REPORTS written straight into the setup database (and the
// central repository): categories and reports of a tree.
#include "ReportToolFixture.h"

namespace tov::test {

class ReportRowsTest : public ReportToolTest {
protected:
    // One row of RT_REPORTS (reports get a small SQL); its REPORTID.
    int addRow(const QString &guid, const QString &title, int type, const QString &master, int order, int module = 1,
               const QString &database = QStringLiteral("RAZEZOVURI"), tov::db::Connection *c = nullptr)
    {
        tov::db::Connection &db = c ? *c : sdm().DB;
        db.exec(QStringLiteral("INSERT INTO %1..RT_REPORTS (GUID, TITLE, REPORTTYPE, MASTERGUID, ORDERNO, MODULEID, SQL) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)")
                    .arg(database),
                {guid, title, type, master.isEmpty() ? QVariant() : QVariant(master), order, module,
                 type == 1 ? QVariant(QStringLiteral("SELECT 1 AS A")) : QVariant()});
        return db.scalar(QStringLiteral("SELECT REPORTID FROM %1..RT_REPORTS WHERE GUID = ?").arg(database), {guid}).toInt();
    }
    QVariant rowValue(const QString &guid, const QString &column, const QString &database = QStringLiteral("RAZEZOVURI"))
    {
        return sdm().DB.scalar(QStringLiteral("SELECT %1 FROM %2..RT_REPORTS WHERE GUID = ?").arg(column, database), {guid});
    }
    int rowCount(const QString &where = QStringLiteral("1=1"))
    {
        return sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM RAZEZOVURI..RT_REPORTS WHERE ") + where).toInt();
    }
    // A connection to the central repository (made first).
    std::unique_ptr<tov::db::Connection> openCentral()
    {
        makeCentralRepository();
        auto c = std::make_unique<tov::db::Connection>();
        c->open(centralConnectionString_);
        return c;
    }
};

} // namespace tov::test
