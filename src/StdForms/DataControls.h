#pragma once
// Editors bound to the fields of a dataset's current row: line edits, memos, check boxes, spin
// boxes, combo boxes (their items are values; an item's data, when set, is the stored value) and
// picture labels. Each shows the current row's value and writes what the user types into the
// field, putting a browsing dataset into edit first. The owner calls refresh() when the row
// changes by scrolling; edits, inserts and re-opens refresh by themselves.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QWidget;

namespace tov::db {
class DataSet;
}

namespace tov::stdforms {

class DataControls : public QObject {
    Q_OBJECT
public:
    explicit DataControls(tov::db::DataSet *dataSet, QObject *parent = nullptr);

    // A check box stores checkedValue/uncheckedValue ("1"/"0" unless given).
    void bind(QWidget *editor, const QString &fieldName, const QString &checkedValue = QStringLiteral("1"),
              const QString &uncheckedValue = QStringLiteral("0"));
    void unbind(QWidget *editor);
    // Shows the values of the current row (empty editors on a closed or empty dataset).
    void refresh();
    tov::db::DataSet *dataSet() const { return dataSet_; }
    QString fieldOf(const QWidget *editor) const;
    QVector<QWidget *> editors() const;

private:
    struct Binding {
        QPointer<QWidget> editor;
        QString field;
        QString checked, unchecked;
    };
    void write(QWidget *editor);
    void show(const Binding &b);
    Binding *find(const QWidget *editor);

    QPointer<tov::db::DataSet> dataSet_;
    QVector<Binding> bindings_;
    bool showing_ = false;
    QWidget *writing_ = nullptr;
};

} // namespace tov::stdforms
