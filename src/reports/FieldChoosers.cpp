#include "FieldChoosers.h"

#include "core/Globals.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Dialect.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace tov::reports {

using namespace tov::core;

namespace {
QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The table box text as a name the engine reads as one table: each dotted part quoted, so
// whatever is typed there names a table and nothing else.
QString quotedTableName(tov::db::Dialect &dialect, const QString &table)
{
    QStringList parts = table.trimmed().split(u'.');
    for (QString &p : parts) {
        p = p.trimmed();
        if (p.size() > 1 && ((p.front() == u'[' && p.back() == u']') || (p.front() == u'"' && p.back() == u'"')))
            p = p.mid(1, p.size() - 2);
        p = dialect.quoteIdentifier(p);
    }
    return parts.join(u'.');
}
} // namespace

TFAlanSec::TFAlanSec(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FAlanSec"));
    setWindowTitle(QStringLiteral("Alan Seçimi"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Alan Seçenekleri"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Seçilenler"), this), 0, 2);
    SrcList = new QListWidget(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    DstList = new QListWidget(this);
    DstList->setObjectName(QStringLiteral("DstList"));
    for (QListWidget *l : {SrcList, DstList})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(SrcList, 1, 0);
    grid->addWidget(DstList, 1, 2);
    auto *arrows = new QVBoxLayout;
    IncludeBtn = tov::stdforms::FormButton(this, "IncludeBtn", QStringLiteral(">"));
    IncAllBtn = tov::stdforms::FormButton(this, "IncAllBtn", QStringLiteral(">>"));
    ExcludeBtn = tov::stdforms::FormButton(this, "ExcludeBtn", QStringLiteral("<"));
    ExAllBtn = tov::stdforms::FormButton(this, "ExAllBtn", QStringLiteral("<<"));
    for (QPushButton *b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        arrows->addWidget(b);
    arrows->addStretch();
    grid->addLayout(arrows, 1, 1);
    auto *moves = new QVBoxLayout;
    UpBtn = tov::stdforms::FormButton(this, "UpBtn", QStringLiteral("^"));
    DownBtn = tov::stdforms::FormButton(this, "DownBtn", QStringLiteral("v"));
    moves->addWidget(UpBtn);
    moves->addWidget(DownBtn);
    moves->addStretch();
    grid->addLayout(moves, 1, 3);
    auto *sortRow = new QHBoxLayout;
    sortRow->addWidget(new QLabel(QStringLiteral("Sıralama"), this));
    cbSiralama = new QComboBox(this);
    cbSiralama->setObjectName(QStringLiteral("cbSiralama"));
    cbSiralama->setEditable(true);
    sortRow->addWidget(cbSiralama, 1);
    grid->addLayout(sortRow, 2, 0, 1, 4);
    Hepsi = new QCheckBox(QStringLiteral("Tüm Alanları Seç (*)"), this);
    Hepsi->setObjectName(QStringLiteral("Hepsi"));
    grid->addWidget(Hepsi, 3, 0, 1, 4);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    BtnAktar = tov::stdforms::FormButton(this, "BtnAktar", QStringLiteral("&Aktar"));
    BtnAktar->setDefault(true);
    BtnVazgec = tov::stdforms::FormButton(this, "BtnVazgec", QStringLiteral("&Vazgeç"));
    bottom->addWidget(BtnAktar);
    bottom->addWidget(BtnVazgec);
    grid->addLayout(bottom, 4, 0, 1, 4);
    setSizeGripEnabled(false);

    connect(IncludeBtn, &QPushButton::clicked, this, [this] { IncludeBtnClick(); });
    connect(ExcludeBtn, &QPushButton::clicked, this, [this] { ExcludeBtnClick(); });
    connect(IncAllBtn, &QPushButton::clicked, this, [this] { IncAllBtnClick(); });
    connect(ExAllBtn, &QPushButton::clicked, this, [this] { ExAllBtnClick(); });
    connect(UpBtn, &QPushButton::clicked, this, [this] { UpBtnClick(); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { DownBtnClick(); });
    connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { IncludeBtnClick(); });
    connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { ExcludeBtnClick(); });
    connect(BtnAktar, &QPushButton::clicked, this, [this] { AktarClick(); });
    connect(BtnVazgec, &QPushButton::clicked, this, [this] { done(tov::stdforms::mrCancel); });
    setButtons();
}

void TFAlanSec::FormShow()
{
    TFormML::FormShow();
    SrcList->clear();
    DstList->clear();
    cbSiralama->clear();
    if (!q || !q->connection() || TableName.trimmed().isEmpty()) {
        setButtons();
        return;
    }
    // No rows, every field: only the names are wanted.
    q->close();
    q->setCommandText(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(quotedTableName(q->connection()->dialect(), TableName)));
    q->open();
    QStringList names;
    for (int i = 0; i < q->fieldCount(); ++i)
        names << q->field(i).fieldName();
    q->close();
    q->setCommandText(QString());
    SrcList->addItems(names);
    cbSiralama->addItems(names);
    cbSiralama->setCurrentIndex(-1);
    cbSiralama->setEditText(QString());
    setButtons();
}

void TFAlanSec::setButtons()
{
    const bool src = SrcList->count() > 0, dst = DstList->count() > 0;
    IncludeBtn->setEnabled(src);
    IncAllBtn->setEnabled(src);
    ExcludeBtn->setEnabled(dst);
    ExAllBtn->setEnabled(dst);
}

namespace {
int firstSelected(const QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            return i;
    return -1;
}

void moveItem(QListWidget *list, int from, int to)
{
    QListWidgetItem *item = list->takeItem(from);
    list->insertItem(to, item);
    list->setCurrentItem(item);
    item->setSelected(true);
}
} // namespace

void TFAlanSec::moveSelected(QListWidget *from, QListWidget *to)
{
    const int first = firstSelected(from);
    for (int i = 0; i < from->count();) {
        if (from->item(i)->isSelected()) {
            to->addItem(from->item(i)->text());
            delete from->takeItem(i);
        } else {
            ++i;
        }
    }
    from->clearSelection();
    if (from->count() > 0) {
        const int index = first < 0 ? 0 : std::min(first, from->count() - 1);
        from->setCurrentRow(index);
        from->item(index)->setSelected(true);
        from->setFocus();
    }
    setButtons();
}

void TFAlanSec::moveAll(QListWidget *from, QListWidget *to)
{
    to->addItems(entries(from));
    from->clear();
    setButtons();
}

void TFAlanSec::IncludeBtnClick() { moveSelected(SrcList, DstList); }
void TFAlanSec::ExcludeBtnClick() { moveSelected(DstList, SrcList); }
void TFAlanSec::IncAllBtnClick() { moveAll(SrcList, DstList); }
void TFAlanSec::ExAllBtnClick() { moveAll(DstList, SrcList); }

void TFAlanSec::UpBtnClick()
{
    const int i = firstSelected(DstList);
    if (i > 0)
        moveItem(DstList, i, i - 1);
}

void TFAlanSec::DownBtnClick()
{
    const int i = firstSelected(DstList);
    if (i >= 0 && i < DstList->count() - 1)
        moveItem(DstList, i, i + 1);
}

QString TFAlanSec::BuildSql() const
{
    QString fields;
    if (Hepsi->isChecked())
        fields = QStringLiteral("*");
    else if (DstList->count() > 0)
        fields = entries(DstList).join(u',') + u' ';
    QString sql = QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") + TableName + QStringLiteral(" WHERE 1=1 ");
    if (!cbSiralama->currentText().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + cbSiralama->currentText();
    return sql;
}

void TFAlanSec::AktarClick()
{
    // A SELECT without a field list would only fail when the template runs.
    if (!Hepsi->isChecked() && DstList->count() == 0) {
        ShowWarningMsg(Translate(QStringLiteral("Alan Seçmediniz")));
        return;
    }
    if (Memo) {
        QTextCursor cursor(Memo->document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(BuildSql());
    }
    done(tov::stdforms::mrOk);
}

TFLCTuru::TFLCTuru(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FLCTuru"));
    setWindowTitle(QStringLiteral("Çıktı Türünü Seçiniz"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Çıktı Şekli"), this);
    box->setObjectName(QStringLiteral("RGCiktiTuru"));
    auto *boxLayout = new QVBoxLayout(box);
    RGCiktiTuru = new QButtonGroup(this);
    const QStringList items{QStringLiteral("&1-Ekran I"),          QStringLiteral("&2-Ekran II"),
                            QStringLiteral("&3-Excel Çıktısı"),    QStringLiteral("&4-Dosyaya Ekle"),
                            QStringLiteral("&5-Tasarımı Göster"), QStringLiteral("&6-Fast Report 3")};
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i], box);
        r->setObjectName(QStringLiteral("RGCiktiTuru%1").arg(i));
        RGCiktiTuru->addButton(r, i);
        boxLayout->addWidget(r);
    }
    layout->addWidget(box);
    auto *bottom = new QHBoxLayout;
    Raporla = tov::stdforms::FormButton(this, "Raporla", QStringLiteral("&Raporla"));
    Raporla->setDefault(true);
    Kapat = tov::stdforms::FormButton(this, "Kapat", QStringLiteral("&Kapat"));
    bottom->addWidget(Raporla);
    bottom->addWidget(Kapat);
    layout->addLayout(bottom);
    connect(Raporla, &QPushButton::clicked, this, [this] { RaporlaClick(); });
    connect(Kapat, &QPushButton::clicked, this, [this] { KapatClick(); });
}

void TFLCTuru::FormShow()
{
    TFormML::FormShow();
    if (QAbstractButton *b = RGCiktiTuru->button(ListOutputType))
        b->setChecked(true);
}

void TFLCTuru::RaporlaClick()
{
    // With nothing chosen (a type this chooser does not offer) the type stays as it was.
    if (RGCiktiTuru->checkedId() >= 0)
        ListOutputType = RGCiktiTuru->checkedId();
    done(tov::stdforms::mrOk);
}

void TFLCTuru::KapatClick() { done(tov::stdforms::mrCancel); }

TFKolonD::TFKolonD(QWidget *parent) : TFAlanSec(parent)
{
    setObjectName(QStringLiteral("FKolonD"));
    setWindowTitle(QStringLiteral("Kolon Dizayn"));
    for (QLabel *l : findChildren<QLabel *>())
        if (l->text() == u"Sıralama")
            l->hide();
    cbSiralama->hide();
    Hepsi->hide();
    // OK only ends the dialog: no statement is built.
    disconnect(BtnAktar, nullptr, this, nullptr);
    connect(BtnAktar, &QPushButton::clicked, this, [this] { done(tov::stdforms::mrOk); });
}

void TFKolonD::ListsFilled()
{
    const bool src = SrcList->count() > 0, dst = DstList->count() > 0;
    IncludeBtn->setEnabled(src);
    IncAllBtn->setEnabled(src);
    ExcludeBtn->setEnabled(dst);
    ExAllBtn->setEnabled(dst);
}

} // namespace tov::reports
