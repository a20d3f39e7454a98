#pragma once
// The data a report runs over: datasets bound under a name (frDB, frDB2 ... Subeler). The engine
// walks a source with first/next; a detail source that follows its master (a dataset whose
// master source is the master's dataset) is walked again from the start for every master row.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tov::db {
class DataSet;
}

namespace tov::report {

enum class FieldKind { Text, Integer, Float, DateTime, Boolean, Other };

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    virtual FieldKind fieldKind(int index) const { return FieldKind::Other; }
    // Case-insensitive; -1 when there is no such field.
    int fieldIndex(const QString &name) const;
    QStringList fieldNames() const;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual QVariant value(int field) const = 0;
    virtual int recordCount() = 0;
    virtual int recNo() const = 0; // 1-based; 0 when empty
};

// Rows held in memory (tests, benchmarks, generated data).
class MemoryDataSource : public ReportDataSource {
public:
    MemoryDataSource(QStringList names, QVector<FieldKind> kinds = {});
    void addRow(QVector<QVariant> row) { rows_.push_back(std::move(row)); }
    void reserve(int rows) { rows_.reserve(rows); }

    int fieldCount() const override { return int(names_.size()); }
    QString fieldName(int index) const override { return names_.value(index); }
    FieldKind fieldKind(int index) const override { return kinds_.value(index, FieldKind::Other); }
    void first() override { pos_ = 0; }
    void next() override
    {
        if (pos_ < int(rows_.size()))
            ++pos_;
    }
    void prior() override
    {
        if (pos_ > 0)
            --pos_;
    }
    bool eof() const override { return pos_ >= int(rows_.size()); }
    QVariant value(int field) const override
    {
        return eof() ? QVariant() : rows_[pos_].value(field);
    }
    int recordCount() override { return int(rows_.size()); }
    int recNo() const override { return rows_.isEmpty() ? 0 : qMin(pos_, int(rows_.size()) - 1) + 1; }

private:
    QStringList names_;
    QVector<FieldKind> kinds_;
    QVector<QVector<QVariant>> rows_;
    int pos_ = 0;
};

// A program dataset: the report moves its cursor, so its detail datasets follow.
class DataSetSource : public ReportDataSource {
public:
    explicit DataSetSource(tov::db::DataSet &dataSet) : ds_(dataSet) {}
    tov::db::DataSet &dataSet() const { return ds_; }

    int fieldCount() const override;
    QString fieldName(int index) const override;
    FieldKind fieldKind(int index) const override;
    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    QVariant value(int field) const override;
    int recordCount() override;
    int recNo() const override;

private:
    tov::db::DataSet &ds_;
    // A dataset stays on its last row when next() runs past it; the report counts that as one
    // step further, so prior() then comes back to the last row itself.
    bool pastEnd_ = false;
};

} // namespace tov::report
