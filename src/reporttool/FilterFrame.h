#pragma once
// TfrmFilter: the filter of a report of the report tool. Seven criteria rows (a field, a first
// and a last value, a copy button and, between rows, an AND/OR button), a free SQL condition
// and a list of hotels, composed into one condition by GetWhere, which the report SQL routines
// wrap around the report's SELECT. The frame sits in the report tree, in the preview and in the
// modal filter form.
#include "reporttool/FilterEditors.h"
#include "reporttool/FilterWhere.h"
#include "reporttool/ReportDesigner.h"
#include "reporttool/ReportGrid.h"

#include "platform/grid/GridLayout.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace tov::db {
class Connection;
class DataSet;
} // namespace tov::db
namespace tov::grid {
class GridView;
}

namespace tov::reporttool {


// A criterion the session fixes (the user's branch): its row is locked with the value.
struct TFixFilterCriteria {
    QString FieldName;
    QString Value;
    static TFixFilterCriteria CreateCriteria(const QString &AFieldName, const QString &AValue)
    {
        return {AFieldName, AValue};
    }
};

// One field of the report's result, in result order.
struct FilterField {
    QString name;
    tov::db::FieldType type = tov::db::FieldType::Text;
};

class TfrmFilter : public QWidget, public ReportFilterFrame {
    Q_OBJECT
public:
    static constexpr int RowCount = 7;

    explicit TfrmFilter(QWidget *parent = nullptr);
    ~TfrmFilter() override;

    TTovReportDesigner *Designer = nullptr; // not owned

    // (Re)builds the frame for a report: the field list from its SQL, its grid design, the rows of
    // the fixed criteria and of the columns tagged 1.
    void PrepareFilter(TTovReportDesigner *ADesigner);
    // The composed condition; empty when nothing is filled.
    QString GetWhere() override;
    // The field boxes, operators, free condition, hotels and the values of the editors both
    // frames have, from AMaster.
    void AssingSettings(const TfrmFilter &AMaster);
    void FreeAll();
    void CopyFrom(const TfrmFilter &Source);

    // The rows as the composition reads them.
    FilterWhereInput WhereInput() const;

    // The part of PrepareFilter after the report's result and design are read: fields in result
    // order, the hidden view carrying the design, the fixed criteria.
    void SetupFields(const QVector<FilterField> &fields);

    // ---- components (named as their objects) ----
    std::array<QComboBox *, RowCount> TableCB{};
    std::array<QWidget *, RowCount> EDeger{};   // first-value panels Edeger0, EDeger1 ...
    std::array<QWidget *, RowCount> EDegerS{};  // last-value panels Edeger0s, Edeger1s, EDeger2s ...
    std::array<QPushButton *, RowCount> BtnCopy{};
    std::array<QPushButton *, RowCount> butOp{}; // butOp1 .. butOp6 (index 0 unused)
    QPushButton *cxButton1 = nullptr;            // the operator before the free condition
    QLineEdit *txtEkKosul = nullptr;
    QLineEdit *txtOtelAdi = nullptr;
    QToolButton *btnOtelSec = nullptr;
    QLabel *lblReportTitle = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QProgressBar *mnuProgress = nullptr;

    // The editors of a row (null while the row has none).
    QWidget *firstEditor(int row) const;
    QWidget *lastEditor(int row) const;
    // The field a row names, empty when its text names no field of the list.
    QString rowField(int row) const;
    // Puts a field into a row by its item text (the caption), which makes its editors.
    void setRowText(int row, const QString &text);
    // The items of the field list: caption and field name.
    QStringList fieldListTexts() const;
    const QVector<TFixFilterCriteria> &fixedCriteria() const { return FixedFilterCriteria; }
    ReportGridView *hiddenView() const { return FGridView; }
    tov::db::DataSet *query() const { return Q.get(); }

    // Handlers.
    void TableCBPropertiesEditValueChanged(int row);
    void BtnCopyClick(int row);
    void butOpClick(QPushButton *button);
    void txtOtelAdiPropertiesButtonClick();
    void SpeedButton1Click();
    void OpenQ(tov::db::DataSet &query);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearRowEditors(int row);
    void applyDefaultValue(QWidget *editor, const QString &expression);
    QString defaultExpression(const tov::grid::GridColumn &column, bool last) const;
    void stepValue(QLineEdit *editor, bool up);
    LookupItems lookupItems(const tov::grid::GridColumn &column) const;

    QVector<FilterField> fields_;
    QHash<QString, tov::grid::GridColumn> FFields; // upper-case field name -> column
    QVector<TFixFilterCriteria> FixedFilterCriteria;
    QPointer<ReportGridView> FGridView;
    std::unique_ptr<tov::db::DataSet> Q;
    bool qLimited_ = true; // Q still holds only the first row
    QString baseSql_;       // the report SQL the field list came from
    bool filling_ = false;
    std::array<QString, RowCount> builtField_; // the field each row's editors were made for
};

} // namespace tov::reporttool
