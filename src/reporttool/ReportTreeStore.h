#pragma once
// The statements of the report tree over RT_REPORTS: reading a module's categories and reports
// without those the user's rights group may not see, writing one node, numbering the nodes,
// deleting, cloning a row, and copying a module's rows from the central report database.
// Every statement names the table with its database ("RAZEZOVURI" or "STD_REPORTS").
#include "platform/db/Connection.h"

#include <QPair>
#include <QString>
#include <QVector>

namespace tov::reporttool {

// Categories have REPORTTYPE 0 (or NULL), reports 1.
inline constexpr int kCategoryType = 0;
inline constexpr int kReportType = 1;
// The image index a new node gets.
inline constexpr int kNewNodeImage = 206;

// One row of the tree query.
struct ReportTreeRow {
    int parentId = 0;
    int reportId = 0;
    QString title;
    int imgIndex = 0;
    int orderNo = 0;
    int reportType = 0;
    QString guid;
    QString masterGuid;
    int moduleId = 0;
};

// The tree query's text for a database and a rights group code; the module is its parameter
// :MODULEID.
QString ReportTreeSql(const QString &databaseName, const QString &userGroup);
// The rows of a module in ORDERNO order. Throws DbError.
QVector<ReportTreeRow> LoadReportTreeRows(tov::db::Connection &connection, const QString &databaseName, int module,
                                          const QString &userGroup);

// What the tree writes of one node.
struct ReportNodeValues {
    QString title;
    QString guid;
    QString masterGuid;
    int reportType = 0;
};
// Updates the node's row by GUID, or inserts it when there is none.
void WriteReportNode(tov::db::Connection &connection, const QString &databaseName, const ReportNodeValues &node, int module,
                     int orderNo);
// ORDERNO of each row named (GUID, position); other rows keep theirs. One transaction.
void WriteReportOrder(tov::db::Connection &connection, const QString &databaseName,
                      const QVector<QPair<QString, int>> &positions);
// Deletes the row of that GUID only (its child rows stay).
void DeleteReportRow(tov::db::Connection &connection, const QString &databaseName, const QString &guid);

// Copies the row of sourceGuid under a new GUID with the given title and no RPRNAME, in the same
// category with the same order number; the new GUID. Throws DbError.
QString CloneReportRow(tov::db::Connection &connection, const QString &databaseName, const QString &sourceGuid,
                       const QString &title);

// Copies the module's rows of STD_REPORTS on server into RAZEZOVURI on local: a row missing
// locally is inserted with every column both tables have (except the local identity); an
// existing row only takes the central MASTERGUID. Rows posted before a failure stay.
struct DownloadResult {
    int inserted = 0;
    int relinked = 0;
};
DownloadResult DownloadModuleReports(tov::db::Connection &server, tov::db::Connection &local, int module);

} // namespace tov::reporttool
