/*
 * Forwards the template reader's calls to a DataSet. The dataset's own cursor is the reading
 * position, so first() and next() move it for everyone sharing the dataset, and value() reads the
 * current record.
 */
#pragma once
// A dataset of the database layer as the rows a text template reads.
#include "platform/db/DataSet.h"
#include "reports/template/TemplateEngine.h"

namespace tov::reports {

class DataSetRows : public TemplateData {
public:
    explicit DataSetRows(tov::db::DataSet &data) : data_(data) {}
    tov::db::DataSet &dataSet() const { return data_; }

    int fieldCount() const override { return data_.fieldCount(); }
    QString fieldName(int index) const override { return data_.field(index).fieldName(); }
    FieldKind fieldKind(int index) const override;
    bool isCurrency(int index) const override;
    QVariant value(int index) override { return data_.field(index).value(); }
    void first() override { data_.first(); }
    bool atEnd() const override { return data_.eof(); }
    void next() override { data_.next(); }
    void disableControls() override { data_.disableControls(); }
    void enableControls() override { data_.enableControls(); }
    int indexOf(const QString &name) const override;

private:
    // Held by reference and not owned: the dataset must outlive this object.
    tov::db::DataSet &data_;
};

} // namespace tov::reports
