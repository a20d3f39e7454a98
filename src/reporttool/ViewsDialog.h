#pragma once
// TFReportingViews ("Rapor Görünümleri"): the five view slots of a report, one row each with its
// caption and whether it is filled; the focused row is the slot the preview saves into.
#include "StdForms/FormML.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>

class QStandardItemModel;
class QPushButton;

namespace tov::grid {
class GridView;
}

namespace tov::reporttool {

class TFReportingViews : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFReportingViews(QWidget *parent = nullptr);
    ~TFReportingViews() override;

    // Row n (0 to 4): the slot's caption (empty leaves the row's name empty) and whether it holds a view.
    void setSlot(int row, const QString &caption, bool filled);
    void focusSlot(int row);
    // The focused row's slot number, 1 to 5.
    int focusedSlot() const;

    tov::grid::GridView *grid = nullptr;
    QPushButton *btnTamam = nullptr;
    QPushButton *btnVazgec = nullptr;
    void btnTamamClick();

private:
    std::unique_ptr<QStandardItemModel> model_;
};

} // namespace tov::reporttool
