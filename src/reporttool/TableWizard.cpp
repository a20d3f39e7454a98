#include "reporttool/TableWizard.h"

#include "StdForms/FormOpeners.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tov::reporttool {

namespace {
const QString kAll = QStringLiteral("* (Tümü)");
}

TFReportingTableWizard::TFReportingTableWizard(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FReportingTableWizard"));
    setWindowTitle(QStringLiteral("Tablo/View Seç"));
    resize(620, 480);
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *tableLabel = new QLabel(QStringLiteral("Tablo/View Adı :"), this);
    txtTables = new QComboBox(this);
    txtTables->setObjectName(QStringLiteral("txtTables"));
    txtTables->setEditable(false);
    txtTables->setMinimumWidth(280);
    tableLabel->setBuddy(txtTables);
    btnRefresh = new QPushButton(QStringLiteral("Yenile"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    top->addWidget(tableLabel);
    top->addWidget(txtTables, 1);
    top->addWidget(btnRefresh);
    outer->addLayout(top);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    lstFields = new QListWidget(pages);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    // Three columns of check boxes, filled from top to bottom.
    lstFields->setFlow(QListView::TopToBottom);
    lstFields->setWrapping(true);
    lstFields->setResizeMode(QListView::Adjust);
    lstFields->setGridSize(QSize(190, 20));
    pages->addTab(lstFields, QStringLiteral("Alan Listesi"));

    auto *chosenPage = new QWidget(pages);
    auto *chosenLayout = new QHBoxLayout(chosenPage);
    lstVisibleFlds = new QListWidget(chosenPage);
    lstVisibleFlds->setObjectName(QStringLiteral("lstVisibleFlds"));
    chosenLayout->addWidget(lstVisibleFlds, 1);
    auto *moves = new QVBoxLayout;
    auto action = [this](const char *name, const QString &text, const QKeySequence &key, QPushButton *&button, auto handler) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        tov::ui::connectGuarded(a, &QAction::triggered, this, handler);
        button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, button, [a, button] { button->setEnabled(a->isEnabled()); });
        return a;
    };
    actUp = action("Up", QStringLiteral("&Yukarı Taşı"), QKeySequence(Qt::CTRL | Qt::Key_Up), btnUp, [this] { MoveUp(); });
    actDown = action("Down", QStringLiteral("&Aşağı Taşı"), QKeySequence(Qt::CTRL | Qt::Key_Down), btnDown, [this] { MoveDown(); });
    actRemove = action("Remove", QStringLiteral("&Kaldır"), QKeySequence(), btnRemove, [this] { RemoveSelected(); });
    moves->addWidget(btnUp);
    moves->addWidget(btnDown);
    moves->addWidget(btnRemove);
    moves->addStretch();
    chosenLayout->addLayout(moves);
    pages->addTab(chosenPage, QStringLiteral("Seçilen Alanlar"));
    outer->addWidget(pages, 1);

    auto *sortGroup = new QGroupBox(QStringLiteral("Sıralama"), this);
    auto *sortGrid = new QGridLayout(sortGroup);
    for (int i = 0; i < 6; ++i) {
        auto *box = new QComboBox(sortGroup);
        box->setObjectName(QStringLiteral("txtSort%1").arg(i + 1));
        box->setEditable(false);
        auto *label = new QLabel(QStringLiteral("Sıralama %1").arg(i + 1), sortGroup);
        label->setBuddy(box);
        sortGrid->addWidget(label, i / 3, (i % 3) * 2);
        sortGrid->addWidget(box, i / 3, (i % 3) * 2 + 1);
        txtSort[size_t(i)] = box;
    }
    outer->addWidget(sortGroup);

    auto *buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    outer->addWidget(buttons);

    tov::ui::connectGuarded(btnOk, &QPushButton::clicked, this, [this] { done(tov::stdforms::mrOk); });
    tov::ui::connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { done(tov::stdforms::mrCancel); });
    tov::ui::connectGuarded(btnRefresh, &QPushButton::clicked, this, [this] { RefreshTables(); });
    tov::ui::connectGuarded(txtTables, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            TableChanged();
    });
    tov::ui::connectGuarded(lstFields, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!filling_)
            FieldItemChanged(item);
    });
    tov::ui::connectGuarded(lstVisibleFlds, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

void TFReportingTableWizard::ShowWizard(tov::db::Connection &Cnn, QString &Result)
{
    auto *w = TFormML::Create<TFReportingTableWizard>();
    w->setConnection(&Cnn);
    try {
        w->RefreshTables();
    } catch (...) {
        tov::stdforms::FreeForm(w);
        throw;
    }
    QString built;
    // The text is read before the dialog is freed.
    QObject::connect(w, &QDialog::finished, w, [w, &built](int result) {
        if (result == tov::stdforms::mrOk)
            built = w->BuildSql();
    });
    const int result = tov::stdforms::ShowModalAndFree(w);
    if (result == tov::stdforms::mrOk)
        Result = built;
}

void TFReportingTableWizard::RefreshTables()
{
    const QString current = txtTables->currentText();
    QStringList names;
    if (FCnn) {
        FCnn->ensureOpen();
        names = FCnn->dialect().tableAndViewNames();
    }
    filling_ = true;
    txtTables->clear();
    txtTables->addItems(names);
    const int at = names.indexOf(current);
    txtTables->setCurrentIndex(at);
    filling_ = false;
    if (at < 0)
        TableChanged();
}

QListWidgetItem *TFReportingTableWizard::allItem() const { return lstFields->count() ? lstFields->item(0) : nullptr; }

void TFReportingTableWizard::TableChanged()
{
    filling_ = true;
    lstFields->clear();
    lstVisibleFlds->clear();
    fields_.clear();
    const QString table = txtTables->currentText();
    if (!table.isEmpty() && FCnn) {
        for (const tov::db::ColumnInfo &c : FCnn->dialect().columns(table))
            fields_ << c.name;
    }
    for (QComboBox *box : txtSort) {
        const QString kept = box->currentText();
        box->clear();
        box->addItem(QString());
        box->addItems(fields_);
        box->setCurrentIndex(fields_.contains(kept) ? box->findText(kept) : 0);
    }
    if (!table.isEmpty()) {
        QStringList sorted = fields_;
        sorted.sort(Qt::CaseInsensitive);
        for (const QString &name : QStringList{kAll} + sorted) {
            auto *item = new QListWidgetItem(name, lstFields);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    filling_ = false;
    UpdateActions();
}

QStringList TFReportingTableWizard::chosen() const
{
    QStringList out;
    for (int i = 0; i < lstVisibleFlds->count(); ++i)
        out << lstVisibleFlds->item(i)->text();
    return out;
}

void TFReportingTableWizard::appendChosen(const QString &field)
{
    if (!chosen().contains(field))
        lstVisibleFlds->addItem(field);
}

void TFReportingTableWizard::FieldItemChanged(QListWidgetItem *item)
{
    if (!item)
        return;
    filling_ = true;
    if (item == allItem()) {
        const bool all = item->checkState() == Qt::Checked;
        lstVisibleFlds->clear();
        if (all)
            for (const QString &f : fields_)
                lstVisibleFlds->addItem(f);
        for (int i = 1; i < lstFields->count(); ++i) {
            QListWidgetItem *field = lstFields->item(i);
            field->setFlags(all ? field->flags() & ~Qt::ItemIsEnabled : field->flags() | Qt::ItemIsEnabled);
            if (field->checkState() == Qt::Checked)
                appendChosen(field->text());
        }
    } else if (item->checkState() == Qt::Checked) {
        appendChosen(item->text());
    } else {
        for (int i = lstVisibleFlds->count() - 1; i >= 0; --i)
            if (lstVisibleFlds->item(i)->text() == item->text())
                delete lstVisibleFlds->takeItem(i);
    }
    filling_ = false;
    UpdateActions();
}

void TFReportingTableWizard::MoveUp()
{
    const int row = lstVisibleFlds->currentRow();
    if (row <= 0)
        return;
    QListWidgetItem *item = lstVisibleFlds->takeItem(row);
    lstVisibleFlds->insertItem(row - 1, item);
    lstVisibleFlds->setCurrentRow(row - 1);
    UpdateActions();
}

void TFReportingTableWizard::MoveDown()
{
    const int row = lstVisibleFlds->currentRow();
    if (row < 0 || row >= lstVisibleFlds->count() - 1)
        return;
    QListWidgetItem *item = lstVisibleFlds->takeItem(row);
    lstVisibleFlds->insertItem(row + 1, item);
    lstVisibleFlds->setCurrentRow(row + 1);
    UpdateActions();
}

void TFReportingTableWizard::RemoveSelected()
{
    const int row = lstVisibleFlds->currentRow();
    QListWidgetItem *all = allItem();
    if (row < 0 || (all && all->checkState() == Qt::Checked))
        return;
    const QString field = lstVisibleFlds->item(row)->text();
    filling_ = true;
    for (int i = 1; i < lstFields->count(); ++i)
        if (lstFields->item(i)->text() == field)
            lstFields->item(i)->setCheckState(Qt::Unchecked);
    filling_ = false;
    delete lstVisibleFlds->takeItem(row);
    UpdateActions();
}

void TFReportingTableWizard::UpdateActions()
{
    const int row = lstVisibleFlds->currentRow();
    const int n = lstVisibleFlds->count();
    QListWidgetItem *all = allItem();
    actUp->setEnabled(row > 0);
    actDown->setEnabled(row >= 0 && row < n - 1);
    actRemove->setEnabled(row >= 0 && !(all && all->checkState() == Qt::Checked));
    btnUp->setEnabled(actUp->isEnabled());
    btnDown->setEnabled(actDown->isEnabled());
    btnRemove->setEnabled(actRemove->isEnabled());
}

QString TFReportingTableWizard::CommaText(const QStringList &entries)
{
    QStringList out;
    for (const QString &e : entries) {
        if (e.contains(u' ') || e.contains(u',') || e.contains(u'"'))
            out << u'"' + QString(e).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            out << e;
    }
    return out.join(u',');
}

QString TFReportingTableWizard::BuildSql() const
{
    QString sql = QStringLiteral("SELECT TOP 100 PERCENT \r     %1  \rFROM %2").arg(CommaText(chosen()), txtTables->currentText());
    QStringList sorts;
    for (QComboBox *box : txtSort)
        if (!box->currentText().isEmpty())
            sorts << box->currentText();
    if (!sorts.isEmpty())
        sql += QStringLiteral("\rORDER BY ") + CommaText(sorts);
    return sql;
}

} // namespace tov::reporttool
