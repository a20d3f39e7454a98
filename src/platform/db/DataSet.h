#pragma once
// A dataset over one statement of a connection: fields with types, a cursor over the rows the
// statement returned, and lookups by field name that ignore case.
#include "platform/db/Connection.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace tov::db {

class DataSet;

class Field {
public:
    const QString &fieldName() const { return info_.name; }
    FieldType dataType() const { return info_.type; }
    int size() const { return info_.size; }
    const ColumnInfo &info() const { return info_; }
    int index() const { return index_; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;

private:
    friend class DataSet;
    DataSet *owner_ = nullptr;
    int index_ = 0;
    ColumnInfo info_;
};

class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection *connection) { connection_ = connection; }
    Connection *connection() const { return connection_; }
    void setCommandText(const QString &tsql) { commandText_ = tsql; }
    const QString &commandText() const { return commandText_; }
    void setParameters(const QVariantList &params) { params_ = params; }
    // Seconds a statement may run; 0 keeps the connection's setting.
    void setCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    int commandTimeout() const { return commandTimeout_; }

    // Runs the command text and keeps its rows. Throws DbError.
    void open();
    void close();
    bool isActive() const { return active_; }

    bool eof() const { return !active_ || row_ >= rows_.size(); }
    bool bof() const { return !active_ || row_ <= 0; }
    bool isEmpty() const { return rows_.isEmpty(); }
    void first() { row_ = 0; }
    void next()
    {
        if (row_ < rows_.size())
            ++row_;
    }
    void prior()
    {
        if (row_ > 0)
            --row_;
    }
    void last() { row_ = rows_.isEmpty() ? 0 : int(rows_.size()) - 1; }
    int recordCount() const { return int(rows_.size()); }
    int recNo() const { return row_ + 1; } // 1-based, as the platform's datasets count

    int fieldCount() const { return int(fields_.size()); }
    Field &field(int index) { return *fields_[index]; }
    Field *findField(const QString &name);
    Field &fieldByName(const QString &name); // throws DbError(MissingObject)

    QVariant valueAt(int row, int column) const { return rows_[row][column]; }

private:
    friend class Field;
    Connection *connection_ = nullptr;
    QString commandText_;
    QVariantList params_;
    int commandTimeout_ = 0;
    bool active_ = false;
    int row_ = 0;
    QVector<std::shared_ptr<Field>> fields_;
    QVector<QVector<QVariant>> rows_;
};

} // namespace tov::db
