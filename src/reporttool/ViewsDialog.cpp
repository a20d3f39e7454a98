#include "reporttool/ViewsDialog.h"

#include "platform/grid/GridView.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tov::reporttool {

TFReportingViews::TFReportingViews(QWidget *parent)
    : TFormML(parent)
    , model_(std::make_unique<QStandardItemModel>(5, 2))
{
    setObjectName(QStringLiteral("FReportingViews"));
    setWindowTitle(QStringLiteral("Rapor Görünümleri"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    model_->setHeaderData(0, Qt::Horizontal, QStringLiteral("Görünüm Adı"));
    model_->setHeaderData(0, Qt::Horizontal, QStringLiteral("GORUNUMADI"), tov::grid::FieldNameRole);
    model_->setHeaderData(1, Qt::Horizontal, QString());
    model_->setHeaderData(1, Qt::Horizontal, QStringLiteral("DOLU"), tov::grid::FieldNameRole);
    model_->setHeaderData(1, Qt::Horizontal, int(QMetaType::Bool), tov::grid::FieldTypeRole);
    for (int r = 0; r < 5; ++r) {
        model_->setItem(r, 0, new QStandardItem);
        auto *filled = new QStandardItem;
        filled->setData(false, Qt::EditRole);
        filled->setEditable(false);
        model_->setItem(r, 1, filled);
    }
    auto *layout = new QVBoxLayout(this);
    grid = new tov::grid::GridView(this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setModel(model_.get());
    grid->setColumnCaption(QStringLiteral("DOLU"), QString());
    grid->setColumnWidth(QStringLiteral("GORUNUMADI"), 220);
    grid->setColumnWidth(QStringLiteral("DOLU"), 40);
    grid->setEditable(true);
    grid->setFilterRowVisible(false);
    grid->setFilterBoxVisible(false);
    grid->setGroupPanelVisible(false);
    layout->addWidget(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnTamam = tov::stdforms::FormButton(this, "btnTamam", QStringLiteral("Tamam"));
    btnVazgec = tov::stdforms::FormButton(this, "btnVazgec", QStringLiteral("Vazgeç"));
    buttons->addWidget(btnTamam);
    buttons->addWidget(btnVazgec);
    layout->addLayout(buttons);
    connect(btnTamam, &QPushButton::clicked, this, [this] { tov::ui::guarded([&] { btnTamamClick(); }); });
    connect(btnVazgec, &QPushButton::clicked, this, [this] { done(tov::stdforms::mrCancel); });
    resize(320, 240);
}

TFReportingViews::~TFReportingViews()
{
    delete grid; // before the model it shows
}

void TFReportingViews::setSlot(int row, const QString &caption, bool filled)
{
    model_->item(row, 0)->setData(caption, Qt::EditRole);
    model_->item(row, 1)->setData(filled, Qt::EditRole);
}

void TFReportingViews::focusSlot(int row) { grid->setCurrentRow(row); }

int TFReportingViews::focusedSlot() const { return std::clamp(grid->currentRow(), 0, 4) + 1; }

void TFReportingViews::btnTamamClick() { done(tov::stdforms::mrOk); }

} // namespace tov::reporttool
