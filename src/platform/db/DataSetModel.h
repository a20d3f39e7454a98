#pragma once
// Shows a dataset in Qt's item views: one row per row the dataset's filter lets through, one
// column per field. Rows the dataset has not fetched yet come through canFetchMore/fetchMore,
// and every change of the dataset (open, close, fetched rows, inserts, deletes, edits) reaches
// the views as the matching model signal.
#include "platform/db/DataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace tov::db {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *dataSet = nullptr, QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return dataSet_; }

    // The column header of a field (its name when no label is set); kept across re-opens.
    void setDisplayLabel(const QString &fieldName, const QString &label);
    QString displayLabel(const QString &fieldName) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // Fetching more rows failed (the connection was lost); the rows shown so far stay.
    void fetchFailed(const QString &message);

private:
    QPointer<DataSet> dataSet_;
    QHash<QString, QString> labels_; // upper-case field name -> label
    int columns_ = 0;
};

} // namespace tov::db
