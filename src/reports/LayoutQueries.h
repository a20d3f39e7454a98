#pragma once
// SQL that a layout carries (its detail queries) and the detail rows it links to the main rows.
// A layout may come from a download, so its SQL only reads: it must be one SELECT, and it runs
// in a read-only session where the engine has one (Connection::setReadOnly: SQLite query_only,
// PostgreSQL read-only transactions).
#include "platform/report/ReportData.h"

#include <QString>
#include <QStringList>

namespace tov::db {
class Connection;
class DataSet;
} // namespace tov::db

namespace tov::reports {

// True for one SELECT (or WITH ... SELECT) that names no statement that writes or runs code;
// comments and quoted texts are skipped. whyNot gets the reason when false.
bool IsReadOnlySelect(const QString &sql, QString *whyNot = nullptr);

// Opens dataSet with sql on connection, reading every row, in a read-only session. Throws
// tov::report::ReportError when the SQL is not a plain SELECT, DbError when it fails.
void OpenLayoutQuery(tov::db::DataSet &dataSet, tov::db::Connection &connection, const QString &sql);

// The rows of a detail whose fields (detailFields, ';'-separated) equal the master's current
// values of masterFields; without fields every row.
class LinkedDetailSource : public tov::report::ReportDataSource {
public:
    LinkedDetailSource(tov::db::DataSet &detail, tov::report::ReportDataSource *master, const QString &masterFields,
                       const QString &detailFields);

    int fieldCount() const override;
    QString fieldName(int index) const override;
    tov::report::FieldKind fieldKind(int index) const override;
    void first() override;
    void next() override { ++pos_; }
    void prior() override { pos_ = qMax(0, pos_ - 1); }
    bool eof() const override { return pos_ >= int(rows_.size()); }
    QVariant value(int field) const override;
    int recordCount() override { return int(rows_.size()); }
    int recNo() const override { return rows_.isEmpty() ? 0 : qMin(pos_, int(rows_.size()) - 1) + 1; }

private:
    tov::db::DataSet &detail_;
    tov::report::ReportDataSource *master_;
    QVector<int> masterCols_, detailCols_;
    QVector<int> rows_;
    int pos_ = 0;
};

} // namespace tov::reports
