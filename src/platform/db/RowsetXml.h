#pragma once
// The rows of a dataset as the persisted-recordset XML the ADO platform writes (a schema of
// typed attributes, then one z:row element per row whose attributes are its non-null values),
// and such a file read back. Files written by existing installations read the same way.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tov::db {

class DataSet;

// Every row of data, from the first; the cursor is on the first row afterwards. The file is
// replaced only when complete. Throws std::runtime_error naming the file.
void writeRowsetXml(DataSet &data, const QString &path);

// The rows of a file: the column names in schema order (a column's rs:name when it has one),
// and per row one value per column, a null QVariant where the row has no attribute. Values are
// the attribute texts as written. Throws std::runtime_error for a file that cannot be read or is
// not such XML.
struct XmlRowset {
    QStringList columns;
    QVector<QVector<QVariant>> rows;
    int indexOf(const QString &column) const; // case-insensitive, -1 when absent
};
XmlRowset readRowsetXml(const QString &path);

} // namespace tov::db
