#include "StdForms/StdBelge.h"

#include "StdForms/FormOpeners.h"
#include "core/Counters.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/Session.h"
#include "platform/scan/Scanner.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <stdexcept>

namespace tov::stdforms {

using namespace tov::core;

namespace {

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

constexpr int PathRole = Qt::UserRole + 1;

} // namespace

// ------------------------------------------------------------------ ShellListView

ShellListView::ShellListView(QWidget *parent) : QWidget(parent)
{
    model_ = new QStandardItemModel(this);
    selection_ = new QItemSelectionModel(model_, this);
    stack_ = new QStackedWidget(this);
    icons_ = new QListView(stack_);
    icons_->setObjectName(QStringLiteral("SLVIcons"));
    details_ = new QTreeView(stack_);
    details_->setObjectName(QStringLiteral("SLVDetails"));
    details_->setRootIsDecorated(false);
    details_->setSortingEnabled(true);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(icons_), static_cast<QAbstractItemView *>(details_)}) {
        v->setModel(model_);
        v->setSelectionModel(selection_);
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setMouseTracking(true); // hot-tracked
        stack_->addWidget(v);
    }
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(stack_);
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { refresh(); });
    setViewStyle(style_);
}

void ShellListView::setRoot(const QString &folder)
{
    if (!root_.isEmpty())
        watcher_->removePath(root_);
    root_ = folder;
    if (!root_.isEmpty() && QFileInfo(root_).isDir())
        watcher_->addPath(root_);
    refresh();
}

void ShellListView::setMask(const QString &mask)
{
    mask_ = mask;
    refresh();
}

void ShellListView::setViewStyle(ViewStyle style)
{
    style_ = style;
    if (style == ViewStyle::Details) {
        stack_->setCurrentWidget(details_);
        return;
    }
    icons_->setViewMode(style == ViewStyle::Icons ? QListView::IconMode : QListView::ListMode);
    icons_->setIconSize(style == ViewStyle::Icons ? QSize(48, 48) : QSize(16, 16));
    icons_->setResizeMode(QListView::Adjust);
    icons_->setWrapping(style == ViewStyle::Icons);
    icons_->setFlow(style == ViewStyle::Icons ? QListView::LeftToRight : QListView::TopToBottom);
    stack_->setCurrentWidget(icons_);
}

void ShellListView::refresh()
{
    const QStringList keep = selectedFiles();
    model_->clear();
    model_->setHorizontalHeaderLabels({QStringLiteral("Ad"), QStringLiteral("Boyut"), QStringLiteral("Değiştirilme")});
    if (root_.isEmpty())
        return;
    QDir dir(root_);
    const QStringList filters = mask_.isEmpty() ? QStringList() : QStringList{mask_};
    const QFileInfoList files =
        dir.entryInfoList(filters, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    static QFileIconProvider icons;
    for (const QFileInfo &fi : files) {
        auto *name = new QStandardItem(icons.icon(fi), fi.fileName());
        name->setData(fi.absoluteFilePath(), PathRole);
        auto *size = new QStandardItem(QLocale().formattedDataSize(fi.size()));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *date = new QStandardItem(QLocale().toString(fi.lastModified(), QLocale::ShortFormat));
        model_->appendRow({name, size, date});
    }
    details_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (const QString &path : keep)
        selectFile(QFileInfo(path).fileName());
}

QStringList ShellListView::fileNames() const
{
    QStringList out;
    for (int r = 0; r < model_->rowCount(); ++r)
        out << model_->item(r, 0)->text();
    return out;
}

QStringList ShellListView::selectedFiles() const
{
    QStringList out;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (selection_->isRowSelected(r, QModelIndex()))
            out << model_->item(r, 0)->data(PathRole).toString();
    return out;
}

void ShellListView::selectFile(const QString &name, bool add)
{
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->item(r, 0)->text() == name) {
            selection_->select(model_->index(r, 0), (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                                        QItemSelectionModel::Rows);
            return;
        }
}

void ShellListView::clearSelection() { selection_->clearSelection(); }

// ------------------------------------------------------------------ TFStdBelge

TFStdBelge::TFStdBelge(QWidget *parent) : TFSimple(parent)
{
    setObjectName(QStringLiteral("FStdBelge"));
    setWindowTitle(QStringLiteral("İlgili Dökümanlar"));
    setSizeGripEnabled(true);
    resize(640, 420);
    auto *l = new QVBoxLayout(Panel3);
    auto *top = new QHBoxLayout;
    rgtip = new QGroupBox(Panel3);
    rgtip->setObjectName(QStringLiteral("rgtip"));
    auto *styleRow = new QHBoxLayout(rgtip);
    styles_ = new QButtonGroup(this);
    rgtipResim = new QRadioButton(QStringLiteral("Resim"), rgtip);
    rgtipListe = new QRadioButton(QStringLiteral("Liste"), rgtip);
    rgtipDetay = new QRadioButton(QStringLiteral("Detay"), rgtip);
    int id = 0;
    for (QRadioButton *b : {rgtipResim, rgtipListe, rgtipDetay}) {
        styles_->addButton(b, id++);
        styleRow->addWidget(b);
    }
    rgtipDetay->setChecked(true);
    top->addWidget(rgtip, 1);
    BBEkle = FormButton(Panel3, "BBEkle", QStringLiteral("&Ekle"));
    BBSil = FormButton(Panel3, "BBSil", QStringLiteral("&Sil"));
    BBTara = FormButton(Panel3, "BBTara", QStringLiteral("&Tara"));
    for (QPushButton *b : {BBEkle, BBSil, BBTara})
        top->addWidget(b);
    l->addLayout(top);
    SLV = new ShellListView(Panel3);
    SLV->setObjectName(QStringLiteral("SLV"));
    l->addWidget(SLV, 1);
    BtnPost->setVisible(false);
    BtnVazgec->setText(QStringLiteral("&Kapat"));

    using tov::ui::connectGuarded;
    connectGuarded(BBEkle, &QPushButton::clicked, this, [this] { BtnPostClick(); });
    connectGuarded(BBSil, &QPushButton::clicked, this, [this] { BBSilClick(); });
    connectGuarded(BBTara, &QPushButton::clicked, this, [this] { BBTaraClick(); });
    connectGuarded(styles_, &QButtonGroup::idClicked, this, [this](int) { rgtipClick(); });
}

TFStdBelge *TFStdBelge::Instance()
{
    if (auto *open = qobject_cast<TFStdBelge *>(FindOpenForm(QStringLiteral("FStdBelge"))))
        return open;
    return TFormML::Create<TFStdBelge>();
}

void TFStdBelge::FormShow()
{
    TFSimple::FormShow();
    if (!HedefDizin.isEmpty())
        QDir().mkpath(HedefDizin);
    SLV->setMask(HdfFilterFileExt);
    SLV->setRoot(HedefDizin);
    rgtip->setToolTip(HedefDizin);
}

void TFStdBelge::BtnPostClick()
{
    QString filter = GetParam(QStringLiteral("Belge"), QStringLiteral("Izin Verilen Belge Turleri"),
                              QStringLiteral("Word Belge|*.doc*|Excel Belge|*.xls*|Resim Belge|*.jpg|Resim Belge|*.png|Text Belge|*.txt|PDF|*.pdf"));
    const QString defaultType =
        HdfFilterFileExt.isEmpty() ? GetParam(QStringLiteral("Belge"), QStringLiteral("Varsayilan Belge Turu"), QStringLiteral("*")) : HdfFilterFileExt;
    if (filter.isEmpty())
        filter = QStringLiteral("*|") + defaultType;
    // The dialog stays open: it is shown beside the list, not as a question.
    const auto chosen = tov::ui::prompts().openFile(QStringLiteral("Dosyayı Seçiniz"), filter, QDir::homePath());
    if (!chosen || chosen->isEmpty())
        return;
    if (HedefDizin.isEmpty())
        return;
    QDir().mkpath(HedefDizin);
    CopyFileTo(*chosen, HedefDizin + QFileInfo(*chosen).fileName());
    SLV->refresh();
}

void TFStdBelge::BBSilClick()
{
    for (const QString &file : SLV->selectedFiles()) {
        if (tov::ui::prompts().message(tov::ui::MessageKind::Confirmation, QStringLiteral("Dikkat"),
                                       QStringLiteral("Seçilen dosya silinecektir emin misiniz?"), tov::ui::Buttons::YesNo) != tov::ui::Answer::Yes)
            continue;
        if (!QFile::remove(file))
            ShowInfo(QStringLiteral("Dosya silinemedi: ") + QFileInfo(file).fileName());
    }
    SLV->refresh();
}

void TFStdBelge::BBTaraClick()
{
    QWidget *open = FindOpenForm(QStringLiteral("FStdBelgeTara"));
    if (!open)
        open = TFormML::Create<TFStdBelgeTara>();
    open->show();
    open->raise();
}

void TFStdBelge::rgtipClick()
{
    const int id = styles_->checkedId();
    SLV->setViewStyle(id == 0 ? ShellListView::ViewStyle::Icons : id == 1 ? ShellListView::ViewStyle::List : ShellListView::ViewStyle::Details);
}

void TFStdBelge::BtnVazgecClick()
{
    TFSimple::BtnVazgecClick();
    close();
}

// ------------------------------------------------------------------ TFStdBelgeTara

TFStdBelgeTara::TFStdBelgeTara(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FStdBelgeTara"));
    setWindowTitle(QStringLiteral("Belge Tara"));
    resize(720, 560);
    auto *l = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    Label7 = new QLabel(QStringLiteral("Tarayıcı"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    CB_TARAYICISec = new QComboBox(this);
    CB_TARAYICISec->setObjectName(QStringLiteral("CB_TARAYICISec"));
    CB_TARAYICISec->setMinimumWidth(160);
    Label7->setBuddy(CB_TARAYICISec);
    btntara = FormButton(this, "btntara", QStringLiteral("Tara"));
    BtnAyar = FormButton(this, "BtnAyar", QStringLiteral("Ayar"));
    auto *nameLabel = new QLabel(QStringLiteral("Dosya Adı"), this);
    EFormAdi = new QLineEdit(this);
    EFormAdi->setObjectName(QStringLiteral("EFormAdi"));
    EFormAdi->setMinimumWidth(150);
    nameLabel->setBuddy(EFormAdi);
    btnkaydet = FormButton(this, "btnkaydet", QStringLiteral("Kaydet"));
    btnKapat = FormButton(this, "btnKapat", QStringLiteral("Kapat"));
    for (QWidget *w : {static_cast<QWidget *>(Label7), static_cast<QWidget *>(CB_TARAYICISec), static_cast<QWidget *>(btntara),
                       static_cast<QWidget *>(BtnAyar), static_cast<QWidget *>(nameLabel), static_cast<QWidget *>(EFormAdi),
                       static_cast<QWidget *>(btnkaydet), static_cast<QWidget *>(btnKapat)})
        bar->addWidget(w);
    l->addLayout(bar);
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    TabOnYuz = new QWidget;
    TabOnYuz->setObjectName(QStringLiteral("TabOnYuz"));
    Tabokunan = new QWidget;
    Tabokunan->setObjectName(QStringLiteral("Tabokunan"));
    PC->addTab(TabOnYuz, QStringLiteral("Taranan Belge"));
    PC->addTab(Tabokunan, QStringLiteral("Metne Dönüşümü"));
    auto *page = new QVBoxLayout(TabOnYuz);
    page->setContentsMargins(0, 0, 0, 0);
    HedefArea = new QScrollArea(TabOnYuz);
    HedefArea->setObjectName(QStringLiteral("HedefArea"));
    HedefArea->setAlignment(Qt::AlignCenter);
    HedefArea->setBackgroundRole(QPalette::Dark);
    Hedef = new QLabel;
    Hedef->setObjectName(QStringLiteral("Hedef"));
    Hedef->setAlignment(Qt::AlignCenter);
    HedefArea->setWidget(Hedef);
    HedefArea->setWidgetResizable(true);
    page->addWidget(HedefArea);
    l->addWidget(PC, 1);

    using tov::ui::connectGuarded;
    connectGuarded(btntara, &QPushButton::clicked, this, [this] { btntaraClick(); });
    connectGuarded(BtnAyar, &QPushButton::clicked, this, [this] { BtnAyarClick(); });
    connectGuarded(btnkaydet, &QPushButton::clicked, this, [this] { btnkaydetClick(); });
    connectGuarded(btnKapat, &QPushButton::clicked, this, [this] { btnKapatClick(); });
}

void TFStdBelgeTara::FormShow()
{
    TFormML::FormShow();
    RefreshScanners();
}

void TFStdBelgeTara::FormClose(CloseAction &action) { action = CloseAction::Free; }

void TFStdBelgeTara::RefreshScanners()
{
    CB_TARAYICISec->clear();
    QStringList sources;
    try {
        // Network scanners are looked for too, which can take a moment.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Arrow {
            ~Arrow() { QApplication::restoreOverrideCursor(); }
        } arrow;
        sources = tov::scan::scanner().sources();
    } catch (const tov::scan::ScanError &e) {
        ShowInfo(QString::fromUtf8(e.what()));
    }
    CB_TARAYICISec->addItems(sources);
    CB_TARAYICISec->setCurrentIndex(sources.isEmpty() ? -1 : 0);
}

void TFStdBelgeTara::btntaraClick()
{
    const QString source = CB_TARAYICISec->currentText();
    if (CB_TARAYICISec->currentIndex() < 0 || source.isEmpty())
        fail(QStringLiteral("Önce Tarayıcı veya KamerayıSeçiniz"));
    tov::scan::AcquireSettings settings;
    settings.resolution = 100;
    settings.mode = ScanMode;
    settings.paperSource = PaperSource;
    QImage page;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Arrow {
            ~Arrow() { QApplication::restoreOverrideCursor(); }
        } arrow;
        page = tov::scan::scanner().acquire(source, settings);
    }
    if (page.isNull())
        return; // nothing acquired: the image and the name stay
    Image = tov::scan::cropBorder(page, Qt::white, 0);
    fitImage();
    EFormAdi->setText(QStringLiteral("Form") + QString::number(NextCounter(QStringLiteral("TarananForm")) + qint64(100000)));
}

void TFStdBelgeTara::BtnAyarClick()
{
    const QString source = CB_TARAYICISec->currentText();
    if (CB_TARAYICISec->currentIndex() < 0 || source.isEmpty())
        fail(QStringLiteral("Önce Tarayıcı veya KamerayıSeçiniz"));
    const tov::scan::SourceChoices choices = tov::scan::scanner().choices(source);
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FTarayiciAyar"));
    dialog.setWindowTitle(source);
    auto *form = new QFormLayout(&dialog);
    auto *mode = new QComboBox(&dialog);
    mode->setObjectName(QStringLiteral("CBMode"));
    mode->addItem(QString());
    mode->addItems(choices.modes);
    mode->setCurrentText(ScanMode);
    auto *paper = new QComboBox(&dialog);
    paper->setObjectName(QStringLiteral("CBSource"));
    paper->addItem(QString());
    paper->addItems(choices.paperSources);
    paper->setCurrentText(PaperSource);
    form->addRow(QStringLiteral("Renk"), mode);
    form->addRow(QStringLiteral("Kaynak"), paper);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ScanMode = mode->currentText();
    PaperSource = paper->currentText();
}

void TFStdBelgeTara::btnkaydetClick()
{
    const QString name = EFormAdi->text().trimmed();
    if (name.isEmpty())
        fail(QStringLiteral("Önce Form Adını Giriniz !"));
    if (!AskConfirm(QStringLiteral("Kaydetmek İstiyor musunuz ?")))
        return;
    if (Image.isNull())
        fail(QStringLiteral("Kaydedilecek taranmış belge yok."));
    auto *documents = qobject_cast<TFStdBelge *>(FindOpenForm(QStringLiteral("FStdBelge")));
    if (!documents || documents->HedefDizin.isEmpty())
        fail(QStringLiteral("Belgelerin klasörü seçilmemiş."));
    // The typed name names one file in the folder, never a path.
    const QString file = documents->HedefDizin + tov::text::safeFileName(name) + QStringLiteral(".jpg");
    if (tov::text::safeFileName(name).isEmpty() || !Image.save(file, "JPEG"))
        fail(QStringLiteral("Belge kaydedilemedi: ") + file);
    documents->SLV->refresh();
}

void TFStdBelgeTara::fitImage()
{
    if (Image.isNull()) {
        Hedef->clear();
        return;
    }
    const QSize room = HedefArea->viewport()->size() - QSize(4, 4);
    Hedef->setPixmap(QPixmap::fromImage(Image.scaled(room.expandedTo(QSize(16, 16)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFStdBelgeTara::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
    fitImage();
}

} // namespace tov::stdforms
