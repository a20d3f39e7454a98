/*
 * Lets the user edit a report definition: its SQL in a memo, its rows in a live grid, and the
 * focused column or its summaries in a property panel. Load attaches a definition, builds the grid
 * view and calls ExecuteQuery; later sorting and filtering reopen the query through
 * applyGridQuery. Some edits go straight into the definition, while the grid's layout is gathered
 * by SaveGridDesign before each rerun and before saving. FLoading and executing_ keep the frame
 * from reacting to its own changes, and focused_ and FSelectedCells name the columns that edits
 * apply to.
 */
#include "reporttool/DesignFrame.h"

#include "core/Language.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/grid/GridView.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportEngine.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"
#include "reports/FastReportHost.h"
#include "reporttool/GridFilterSql.h"
#include "reporttool/PreviewSql.h"
#include "reporttool/PropertyGrid.h"
#include "reporttool/ReportDesigner.h"
#include "reporttool/ReportGrid.h"
#include "reporttool/EntryRoutines.h"
#include "reporttool/ReportToolDM.h"
#include "reporttool/ReportToolEntries.h"
#include "reporttool/TableWizard.h"
#include "reporttool/ToolHosts.h"
#include "reports/GridOutput.h"
#include "platform/report/ReportPreview.h"
#include "reporttool/ReportTreeStore.h"
#include "reporttool/SqlMemo.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tov::reporttool {

using tov::grid::GridColumn;
using tov::grid::SummaryKind;
using tov::grid::SummaryPosition;

namespace {

// Marks clipboard text as a copied report: ACopyDesignExecute writes this prefix and the report
// id, and canPasteDesign looks for the prefix.
const QString kCopyPrefix = QStringLiteral("~copyReport:");
// These texts are both shown and compared: an edited value equal to kYes means yes, and any other
// text counts as no.
const QString kYes = QStringLiteral("Evet");
const QString kNo = QStringLiteral("Hayır");
// Alignment texts of the property grid in their order, and the editor's alignment values.
const QStringList kAlignTexts{QStringLiteral("SolaDayalı"), QStringLiteral("Ortalı"), QStringLiteral("SağaDayalı")};
// Runs in step with kAlignTexts, and the order is not numeric: the second text, "Ortalı", is
// stored as 2 and the third, "SağaDayalı", as 1. Changing one list without the other would swap
// stored alignments.
const int kAlignValues[] = {0, 2, 1};
// Rows of a column's summaries, by position.
const char *const kKindRows[] = {"DipHesaplama", "GrupDipHesaplama", "GrupHesaplama"};
const char *const kFormatRows[] = {"DipFormat", "GrupDipFormat", "GrupFormat"};
const char *const kSummaryCategories[] = {" Dip Toplam", " Grup Dip Toplam", " Grup Toplam"};

// The filter without its conditions on fields the result does not have (a filtered column the
// new SQL dropped).
tov::grid::FilterNode FilterOnFields(const tov::grid::FilterNode &node, const std::function<bool(const QString &)> &hasField)
{
    // Copying the node first keeps its own settings; only its children are rebuilt.
    tov::grid::FilterNode kept = node;
    kept.children.clear();
    for (const tov::grid::FilterNode &child : node.children) {
        if (child.isGroup()) {
            // A group that has lost all its conditions is left out too, so no empty group remains
            // in the result.
            if (tov::grid::FilterNode inner = FilterOnFields(child, hasField); !inner.isEmpty())
                kept.children.push_back(std::move(inner));
        } else if (hasField(child.field)) {
            kept.children.push_back(child);
        }
    }
    return kept;
}

// The owner becomes the Qt parent and deletes the action; the object name lets it be found with
// findChild.
QAction *action(QObject *owner, const char *name, const QString &caption)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The editor class name stored in a column's properties decides which extra rows the panel shows.
// An empty name matches none of these three tests, so such a column has no number, date or lookup
// rows.
bool isNumberEditor(const QString &cls) { return cls == u"TcxCurrencyEditProperties"; }
bool isDateEditor(const QString &cls) { return cls == u"TcxDateEditProperties"; }
bool isLookupEditor(const QString &cls) { return cls == u"TcxLookupComboBoxProperties"; }

} // namespace

const QStringList &TfrmDesign::repCurrFormat()
{
    static const QStringList f{QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00(A);#,##0.00(B);''"),
                               QStringLiteral("#,##0.00 ;-#,##0.00 ;''"), QStringLiteral("#,##0.00 TL;-#,##0.00 TL; "),
                               QStringLiteral("###0")};
    return f;
}

const QStringList &TfrmDesign::repDateFormat()
{
    static const QStringList f{QStringLiteral("dd.MM.yyyy"),          QStringLiteral("dd.MM.yy"),
                               QStringLiteral("dd.MMM.yyyy"),         QStringLiteral("dd.MMMM.yyyy, ddd"),
                               QStringLiteral("dd.MMMM.yyyy, dddd"),  QStringLiteral("yyyy-MM-dd")};
    return f;
}

// Runs in step with repTypeClasses: index 1, "Sayı", belongs to TcxCurrencyEditProperties. The
// empty first entry in both stands for a column with no editor assigned. Add or move entries in
// both lists together.
const QStringList &TfrmDesign::repTypeCaptions()
{
    static const QStringList c{QString(), QStringLiteral("Sayı"), QStringLiteral("Tarih"), QStringLiteral("Açılan Liste"),
                               QStringLiteral("İşaret Kutusu"), QStringLiteral("Metin")};
    return c;
}

const QStringList &TfrmDesign::repTypeClasses()
{
    static const QStringList c{QString(), QStringLiteral("TcxCurrencyEditProperties"), QStringLiteral("TcxDateEditProperties"),
                               QStringLiteral("TcxLookupComboBoxProperties"), QStringLiteral("TcxCheckBoxProperties"),
                               QStringLiteral("TcxTextEditProperties")};
    return c;
}

// The position in this list is the SummaryKind number. ShowSummaryProperties indexes the list by
// kind and summaryPropertyEdited turns the chosen text back with indexOf, so "Adet" is 4 in both
// directions. Reordering the texts would give existing summaries another meaning.
const QStringList &TfrmDesign::summaryKindTexts()
{
    static const QStringList k{QStringLiteral("Yok"), QStringLiteral("Toplam"), QStringLiteral("En Az"), QStringLiteral("En Çok"),
                               QStringLiteral("Adet"), QStringLiteral("Ortalama")};
    return k;
}

TfrmDesign::TfrmDesign(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDesign"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, this);
    FMemo = new SqlMemo(split);
    auto *lower = new QWidget(split);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    txtReportTitle = new QLineEdit(lower);
    txtReportTitle->setObjectName(QStringLiteral("txtReportTitle"));
    txtReportTitle->setAlignment(Qt::AlignCenter);
    lowerLayout->addWidget(txtReportTitle);
    DPage = new QTabWidget(lower);
    DPage->setObjectName(QStringLiteral("DPage"));
    auto *list = new QSplitter(Qt::Horizontal);
    list->setObjectName(QStringLiteral("Liste"));
    cxGrid1 = new QWidget(list);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    new QVBoxLayout(cxGrid1);
    cxGrid1->layout()->setContentsMargins(0, 0, 0, 0);
    auto *side = new QWidget(list);
    auto *form = new QFormLayout;
    cbKeyFields = new QComboBox(side);
    cbKeyFields->setObjectName(QStringLiteral("cbKeyFields"));
    cbKeyFields->setEditable(true);
    form->addRow(QStringLiteral("Anahtar Alan"), cbKeyFields);
    auto *idRow = new QHBoxLayout;
    txtReportId = new QLineEdit(side);
    txtReportId->setObjectName(QStringLiteral("txtReportId"));
    txtReportId->setReadOnly(true);
    btnReportId = new QToolButton(side);
    btnReportId->setObjectName(QStringLiteral("btnReportId"));
    btnReportId->setText(QStringLiteral("..."));
    idRow->addWidget(txtReportId, 1);
    idRow->addWidget(btnReportId);
    form->addRow(QStringLiteral("Rapor Id"), idRow);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addLayout(form);
    cxVerticalGrid1 = new PropertyGrid(side);
    cxVerticalGrid1->setObjectName(QStringLiteral("cxVerticalGrid1"));
    sideLayout->addWidget(cxVerticalGrid1, 1);
    list->setStretchFactor(0, 3);
    list->setStretchFactor(1, 1);
    DPage->addTab(list, QStringLiteral("Liste"));
    // The pivot page is there for the definition's pivot design, which this frame does not edit.
    Pivot = new QWidget;
    Pivot->setObjectName(QStringLiteral("Pivot"));
    DPage->addTab(Pivot, QStringLiteral("Çapraz"));
    lowerLayout->addWidget(DPage, 1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    layout->addWidget(split);

    // The handlers connected below end in updateActions, which touches the actions, so these must
    // exist before any handler can run.
    buildActions();

    using tov::ui::connectGuarded;
    // QLineEdit sends textEdited only for the user's typing, not for setText, so Load can fill in
    // the title without an FLoading test here.
    connectGuarded(txtReportTitle, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (FDesigner)
            FDesigner->setReportCaption(text);
        updateActions();
    });
    // While Load puts the definition's SQL into the memo, FLoading is set and nothing is written
    // back.
    connectGuarded(FMemo, &SqlMemo::textEdited, this, [this] {
        if (FDesigner && !FLoading)
            FDesigner->SetReportSql(FMemo->text());
        updateActions();
    });
    connectGuarded(cbKeyFields, &QComboBox::textActivated, this, [this](const QString &text) {
        if (FDesigner && !FLoading)
            FDesigner->setKeyFields(text);
        updateActions();
    });
    connectGuarded(btnReportId, &QToolButton::clicked, this, [this] { txtReportIdButtonClick(); });
    // The panel shows either column rows or summary rows. The "summaryRows" property, set by
    // whichever method filled the panel last, tells which handler an edit belongs to.
    connectGuarded(cxVerticalGrid1, &PropertyGrid::rowEdited, this, [this](const QString &name, const QString &value) {
        if (cxVerticalGrid1->property("summaryRows").toBool())
            summaryPropertyEdited(name, value);
        else
            columnPropertyEdited(name, value);
    });
    connectGuarded(cxVerticalGrid1, &PropertyGrid::ellipsisClicked, this, [this](const QString &name) {
        // Typing a lookup query only stores its text; the button on that row builds the lookup
        // data from it and makes the grid show the new texts.
        if (name == u"Sorgu" && FGridView && FDesigner && !focusedField().isEmpty()) {
            BuildLookupDataset(*FGridView, focusedField(), *FDesigner);
            FGridView->refreshLookups();
        }
    });
    updateActions();
}

TfrmDesign::~TfrmDesign()
{
    // FreeAll must leave the panel and the actions alone from here on. The view is freed now
    // because the members Q and model_ are destroyed before QWidget deletes its remaining
    // children, and a view still alive then would read a model that is gone.
    FDestroying = true;
    FreeAll();
}

void TfrmDesign::buildActions()
{
    ACalistir = action(this, "ACalistir", QStringLiteral("Çalıştır"));
    AKaydet = action(this, "AKaydet", QStringLiteral("Kaydet"));
    ASunucuyaGonder = action(this, "ASunucuyaGonder", QStringLiteral("Sunucuya Gönder"));
    ASunucudanGuncelle = action(this, "ASunucudanGuncelle", QStringLiteral("Sunucudan Güncelle"));
    ACogalt = action(this, "ACogalt", QStringLiteral("Çoğalt"));
    ARprDosyasiAc = action(this, "ARprDosyasiAc", QStringLiteral("Rpr Dosyası Aç..."));
    ASqlSihirbazi = action(this, "ASqlSihirbazi", QStringLiteral("Sql Sihirbazı"));
    ARaporuGoster = action(this, "ARaporuGoster", QStringLiteral("Raporu Göster"));
    AFastReportGoster = action(this, "AFastReportGoster", QStringLiteral("FastReport Olarak Göster"));
    AFRLazer = action(this, "AFRLazer", QStringLiteral("Varsayılan FastReport Tasarımını Lazer Formatta Oluştur"));
    AFRNokta = action(this, "AFRNokta", QStringLiteral("Varsayılan FastReport Tasarımını Nokta Vuruşlu Formatta Oluştur"));
    AFRAc = action(this, "AFRAc", QStringLiteral("FastReport Tasarımını Aç..."));
    AFRTemizle = action(this, "AFRTemizle", QStringLiteral("FastReport Tasarımını Temizle"));
    ASayfaAyarlari = action(this, "ASayfaAyarlari", QStringLiteral("Sayfa Ayarları"));
    AOnizle = action(this, "AOnizle", QStringLiteral("Önizle"));
    ASutunlariSifirla = action(this, "ASutunlariSifirla", QStringLiteral("Sütunları Sıfırla"));
    ATumSutunlariGizle = action(this, "ATumSutunlariGizle", QStringLiteral("Tüm Sütunları Gizle"));
    ATumSutunlariGoster = action(this, "ATumSutunlariGoster", QStringLiteral("Tüm Sütunları Göster"));
    AEnUygunGenislik = action(this, "AEnUygunGenislik", QStringLiteral("En Uygun Genişlik"));
    AOncekiSutun = action(this, "AOncekiSutun", QStringLiteral("Önceki Sütun"));
    ASonrakiSutun = action(this, "ASonrakiSutun", QStringLiteral("Sonraki Sütun"));
    ASolaTasi = action(this, "ASolaTasi", QStringLiteral("Sola Taşı"));
    ASagaTasi = action(this, "ASagaTasi", QStringLiteral("Sağa Taşı"));
    AColCaption = action(this, "AColCaption", QString());
    AColFilterCaption = action(this, "AColFilterCaption", QStringLiteral("Tip Ata"));
    ATumAyarlariKopyala = action(this, "ATumAyarlariKopyala", QStringLiteral("Tüm Ayarlamaları Kopyala"));
    AYapistir = action(this, "AYapistir", QStringLiteral("Yapıştır"));

    mnuSummary = new QMenu(this);
    mnuSummary->setObjectName(QStringLiteral("mnuSummary"));
    // Menu order: Toplam, En Az, En Fazla, Adet, Ortalama, Yok; kept by kind number.
    summaryKinds.resize(6);
    const std::pair<int, const char *> items[] = {{1, "Toplam"}, {2, "En Az"}, {3, "En Fazla"}, {4, "Adet"}, {5, "Ortalama"}, {0, "Yok"}};
    auto *group = new QActionGroup(this);
    for (const auto &[kind, text] : items) {
        QAction *a = mnuSummary->addAction(QString::fromUtf8(text));
        a->setCheckable(true);
        group->addAction(a);
        summaryKinds[kind] = a;
        // The kind goes to summaryPosition_, which OpenSummaryMenu sets. The menu must therefore
        // be opened through that method, or the choice would land in the position used last.
        tov::ui::connectGuarded(a, &QAction::triggered, this, [this, kind] {
            ApplySummaryKind(kind, summaryPosition_);
            ShowSummaryProperties();
        });
    }
    mnuContent = new QMenu(this);
    mnuContent->setObjectName(QStringLiteral("mnuContent"));
    mnuContent->addAction(ATumAyarlariKopyala);
    mnuContent->addAction(AYapistir);
    // The clipboard can change in another program without any call to updateActions, so the paste
    // action is checked again each time the menu opens.
    connect(mnuContent, &QMenu::aboutToShow, this, [this] { AYapistir->setEnabled(canPasteDesign()); });

    using tov::ui::connectGuarded;
    connectGuarded(ACalistir, &QAction::triggered, this, [this] { ExecuteQuery(); });
    connectGuarded(AKaydet, &QAction::triggered, this, [this] { AKaydetExecute(); });
    connectGuarded(ASunucuyaGonder, &QAction::triggered, this, [this] { ASunucuyaGonderExecute(); });
    connectGuarded(ASunucudanGuncelle, &QAction::triggered, this, [this] { ASunucudanGuncelleExecute(); });
    connectGuarded(ACogalt, &QAction::triggered, this, [this] { ACogaltExecute(); });
    connectGuarded(ARprDosyasiAc, &QAction::triggered, this, [this] { ARprDosyasiAcExecute(); });
    connectGuarded(ASqlSihirbazi, &QAction::triggered, this, [this] { ASqlSihirbaziExecute(); });
    connectGuarded(ARaporuGoster, &QAction::triggered, this, [this] { ARaporuGosterExecute(); });
    connectGuarded(AFastReportGoster, &QAction::triggered, this, [this] { AFastReportGosterExecute(); });
    connectGuarded(AFRLazer, &QAction::triggered, this, [this] { ACreateDefaultDesignExecute(0); });
    connectGuarded(AFRNokta, &QAction::triggered, this, [this] { ACreateDefaultDesignExecute(1); });
    connectGuarded(AFRAc, &QAction::triggered, this, [this] { AFRAcExecute(); });
    connectGuarded(AFRTemizle, &QAction::triggered, this, [this] { AFRTemizleExecute(); });
    connectGuarded(ASayfaAyarlari, &QAction::triggered, this, [this] { ASayfaAyarlariExecute(); });
    connectGuarded(AOnizle, &QAction::triggered, this, [this] { AOnizleExecute(); });
    connectGuarded(ASutunlariSifirla, &QAction::triggered, this, [this] { ASutunlariSifirlaExecute(); });
    connectGuarded(ATumSutunlariGizle, &QAction::triggered, this, [this] { AShowAllColumns(false); });
    connectGuarded(ATumSutunlariGoster, &QAction::triggered, this, [this] { AShowAllColumns(true); });
    connectGuarded(AEnUygunGenislik, &QAction::triggered, this, [this] { AEnUygunGenislikExecute(); });
    connectGuarded(AOncekiSutun, &QAction::triggered, this, [this] { AFocusNeighbour(-1); });
    connectGuarded(ASonrakiSutun, &QAction::triggered, this, [this] { AFocusNeighbour(1); });
    connectGuarded(ASolaTasi, &QAction::triggered, this, [this] { AMoveColumn(-1); });
    connectGuarded(ASagaTasi, &QAction::triggered, this, [this] { AMoveColumn(1); });
    connectGuarded(ATumAyarlariKopyala, &QAction::triggered, this, [this] { ACopyDesignExecute(); });
    connectGuarded(AYapistir, &QAction::triggered, this, [this] { APasteDesignExecute(); });
}

// ------------------------------------------------------------------ loading and running

void TfrmDesign::freeView()
{
    // The view's own focus events must not reach eventFilter while it is being torn down, since
    // entering the grid marks the report as changed.
    if (FGridView)
        FGridView->removeEventFilter(this);
    FreeGridView(FGridView);
}

// Attaches a definition, or detaches the present one when given null, which leaves the fields
// blank and no query run. The definition must outlive its stay in the frame, because only the
// pointer is kept. A failing query leaves by exception after the texts and the view have been set
// up.
void TfrmDesign::Load(TTovReportDesigner *designer)
{
    FLoading = true;
    // Resets the flag on every way out, also when the SQL fails and ExecuteQuery throws. A flag
    // left set would stop edits of the memo from reaching the definition.
    struct Done {
        TfrmDesign *f;
        ~Done() { f->FLoading = false; }
    } done{this};
    FSelectedCells.clear();
    focused_.clear();
    FDesigner = designer;
    freeView();
    if (Q)
        Q->close();
    FMemo->setText(designer ? designer->ReportSqlText() : QString());
    txtReportTitle->setText(designer ? designer->ReportCaption() : QString());
    txtReportId->setText(designer ? designer->ReportIdText() : QString());
    cbKeyFields->clear();
    if (!designer) {
        updateActions();
        return;
    }
    if (!Q) {
        Q = std::make_unique<tov::db::DataSet>();
        Q->setReadsOnly(true);
        model_ = std::make_unique<tov::db::DataSetModel>(Q.get());
    }
    Q->setConnection(designer->Cnn());
    // The stored design has to be in the view before ExecuteQuery runs, because that method first
    // saves the view's design into the definition. An empty view would overwrite the stored
    // columns.
    FGridView = CreateServerModeView(cxGrid1, model_.get());
    setUpView();
    LoadGridDesign(FGridView, *designer);
    // Each report starts from the default page: a report without page settings of its own does
    // not take those of the report shown before it.
    printLink_ = ReportPrintLink();
    LoadPageDesign(printLink_, *designer);
    ExecuteQuery();
    removeColumnsWithoutField();
    // Must be reset before the next call and not left to Done: focusedColumnChanged returns at
    // once while FLoading is set, and the panel would stay empty.
    FLoading = false;
    focusedColumnChanged();
    updateActions();
}

void TfrmDesign::setUpView()
{
    ReportGridView *v = FGridView;
    cxGrid1->layout()->addWidget(v);
    v->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // The settings of every report view, and the group-by box for designing groups.
    v->setMultiSelect(true);
    v->setFooterVisible(true);
    v->setGroupPanelVisible(true);
    v->setFilterRowVisible(true);
    v->setNavigatorVisible(true);
    v->setNavigatorInfoFormat(QStringLiteral("[RecordIndex] / [RecordCount]"));
    // Paints the selected columns in highlight colours. FSelectedCells is read at paint time, so a
    // changed selection shows only after a repaint, which CellClick asks for.
    v->setCellStyler([this](int, int column, const QModelIndex &) {
        tov::grid::CellStyle style;
        if (FGridView && column >= 0 && column < FGridView->columns().size() &&
            FSelectedCells.contains(FGridView->columns()[column].fieldName, Qt::CaseInsensitive)) {
            style.background = palette().color(QPalette::Highlight);
            style.foreground = palette().color(QPalette::HighlightedText);
        }
        return style;
    });
    // A click on the footer works on position 0, the grand total. The grid calls this handler
    // directly and not through connectGuarded, so it wraps its own work in guarded.
    v->setSummaryMenuHandler([this](int column, const QPoint &globalPos) {
        tov::ui::guarded([&] {
            OpenSummaryMenu(FGridView->columns()[column].fieldName, 0, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
            mnuSummary->popup(globalPos);
        });
        return true;
    });
    v->installEventFilter(this);
    v->tableView()->installEventFilter(this);
    v->tableView()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on a group footer opens the summary menu for that column with position 1, the
    // group footer. Anywhere else in the table it opens the menu for copying and pasting the
    // design.
    tov::ui::connectGuarded(v->tableView(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTableView *table = FGridView->tableView();
        const QModelIndex index = table->indexAt(pos);
        if (index.isValid() && FGridView->displayRowKind(index.row()) == tov::grid::RowKind::GroupFooter &&
            index.column() < FGridView->columns().size()) {
            OpenSummaryMenu(FGridView->columns()[index.column()].fieldName, 1,
                            QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
            mnuSummary->popup(table->viewport()->mapToGlobal(pos));
            return;
        }
        mnuContent->popup(table->viewport()->mapToGlobal(pos));
    });
    tov::ui::connectGuarded(v->tableView(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() < FGridView->columns().size())
            CellClick(FGridView->columns()[index.column()].fieldName, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    // The server-mode grid sorts and filters nothing itself: a header click orders the query,
    // the filter row and the filter builder filter it. The order is part of the design
    // "Kaydet" stores, and the title row takes no focus that would mark it; the filter is not.
    tov::ui::connectGuarded(v, &tov::grid::GridView::sortingChanged, this, [this] {
        // applyGridQuery returns true only when the rows were fetched again, so a signal raised
        // while ExecuteQuery rebuilds the grid, or a sort giving the same SQL, does not mark the
        // report as changed.
        if (applyGridQuery())
            markChanged();
    });
    // A filter the query cannot take is refused before the grid takes it: the filter row shows
    // it red with the reason, and the rows stay those of the filter the grid keeps.
    v->setFilterCheck([this](const tov::grid::FilterNode &filter) {
        // The SQL text is thrown away; only the exception matters. Without an open result there
        // are no field types to test against, so the filter is let through.
        if (Q && Q->isActive())
            GridFilterToSql(filter, GridFilterOptionsFor(Q.get(), *FGridView));
    });
    tov::ui::connectGuarded(v, &tov::grid::GridView::filterChanged, this, [this] { applyGridQuery(); });
    tov::ui::connectGuarded(v, &tov::grid::GridView::focusedColumnChanged, this, [this](int column) {
        if (column < 0 || column >= FGridView->columns().size())
            return;
        // The frame's own methods set focused_ before they move the grid's column. The signal that
        // follows ends here, and the panel is not rebuilt twice.
        if (FGridView->columns()[column].fieldName == focused_)
            return;
        focused_ = FGridView->columns()[column].fieldName;
        focusedColumnChanged();
    });
}

// Runs the definition's SQL and fits the grid to its result. The SQL is checked and its fields are
// read while the old result is still open. Then the view's design is saved, the query is opened
// without a filter, missing columns are added, the design is read back and columns without a field
// are removed. The filter comes last, through applyGridQuery, as it needs the field types of the
// open result.
void TfrmDesign::ExecuteQuery()
{
    if (!FDesigner)
        return;
    if (!Q) {
        Q = std::make_unique<tov::db::DataSet>();
        Q->setReadsOnly(true);
        model_ = std::make_unique<tov::db::DataSetModel>(Q.get());
    }
    // The memo's text is the definition's (every edit is written into it).
    const QString sql = FDesigner->GetSql();
    // With no SQL there is nothing to run: the result is closed, and the grid's columns, the
    // selection and the focus are cleared. The rest of the layout is kept by emptying only the
    // columns of a copy.
    if (sql.trimmed().isEmpty()) {
        if (FGridView) {
            Q->close();
            tov::grid::GridLayout empty = FGridView->gridLayout();
            empty.columns.clear();
            FGridView->setGridLayout(empty);
            FSelectedCells.clear();
            focused_.clear();
            focusedColumnChanged();
        }
        return;
    }
    // The lines below dereference Cnn(), so this relies on ShowErrorMsg not returning.
    if (!FDesigner->Cnn())
        tov::core::ShowErrorMsg(QStringLiteral("Raporun veri bağlantısı yok."));
    // A SQL that fails leaves the grid as it was.
    CheckReportSql(sql, *FDesigner->Cnn());
    // Asked for before the old result is closed, so a failure here still leaves the shown rows
    // alone.
    const QStringList fields = GetSqlFieldList(sql, *FDesigner->Cnn());
    Q->close();
    Q->setConnection(FDesigner->Cnn());
    {
        const QSignalBlocker block(cbKeyFields);
        cbKeyFields->clear();
        cbKeyFields->addItems(fields);
        // The definition keeps its key fields; the grid takes the first field when they are gone.
        cbKeyFields->setCurrentText(fields.contains(FDesigner->KeyFields(), Qt::CaseInsensitive) ? FDesigner->KeyFields()
                                                                                                 : fields.value(0));
    }
    // The grid's own signals while the query is opened change nothing (an error leaves it off).
    QScopedValueRollback<bool> executing(executing_, true);
    // Column changes not yet saved would otherwise be lost, because LoadGridDesign further down
    // reads the design back from the definition.
    if (FGridView)
        SaveGridDesign(FGridView, *FDesigner);
    // The rows come in the grid's order, on the fields the result still has; its filter is
    // applied below, once the result tells the fields' types.
    const QString order =
        FGridView ? GridOrderToSql(*FGridView, [&](const QString &f) { return fields.contains(f, Qt::CaseInsensitive); }) : QString();
    Q->setCommandText(PreviewDataSql(sql, {}, order));
    // openOrder_ and openFilter_ describe the query that is open now. applyGridQuery compares
    // against them to decide whether it has to be reopened, so they must change together with the
    // command text.
    openOrder_ = order;
    openFilter_.clear();
    Q->open();
    CaptionsFromFieldNames(*model_);
    if (FGridView) {
        AddMissingColumns(*FGridView);
    } else {
        // Without a view, one is made from the open result, and a selection left from an earlier
        // view no longer applies.
        FSelectedCells.clear();
        FGridView = CreateServerModeView(cxGrid1, model_.get());
        AddMissingColumns(*FGridView);
        setUpView();
        LoadGridDesign(FGridView, *FDesigner);
    }
    FGridView->setDataSource(model_.get());
    LoadGridDesign(FGridView, *FDesigner);
    PrettifyColumnCaptions(*FGridView);
    PrepareLookupColumns(*FGridView, *FDesigner);
    removeColumnsWithoutField();
    // The property panel and the selection leave the columns that went with their fields.
    FSelectedCells.removeIf([this](const QString &f) { return FGridView->columnIndex(f) < 0; });
    if (!focused_.isEmpty() && FGridView->columnIndex(focused_) < 0)
        focused_.clear();
    focusedColumnChanged();
    updateActions();
    // The grid's filter keeps its conditions on the fields the result still has; one the new
    // result's types cannot take is dropped, so the rows shown are always those of the filter
    // the grid holds.
    try {
        const tov::grid::FilterNode kept = FilterOnFields(FGridView->filter(), [this](const QString &f) { return Q->findField(f) != nullptr; });
        GridFilterToSql(kept, GridFilterOptionsFor(Q.get(), *FGridView));
        if (!(kept == FGridView->filter()))
            FGridView->setFilter(kept);
    } catch (const tov::grid::FilterError &) {
        FGridView->clearFilter();
    }
    // This filter is the one to return to if the reopening below fails.
    openFilterNode_ = FGridView->filter();
    // Cleared by hand before the rollback object goes, because applyGridQuery does nothing while
    // it is set.
    executing_ = false;
    // The design just read may sort otherwise than the grid did, and the filter applies now.
    applyGridQuery();
}

// Reopens the query when the grid's order or filter gives SQL other than the open one, and tells
// whether it did. If the new query fails, the old one is opened again, the grid gets its old
// filter back and the error goes on to the caller.
bool TfrmDesign::applyGridQuery()
{
    if (executing_ || !FDesigner || !FGridView || !Q || !Q->isActive())
        return false;
    // Both texts are made before the result is closed. A filter that cannot be turned into SQL
    // throws here with the rows still in place.
    const QString order = GridOrderToSql(*FGridView, [this](const QString &f) { return Q->findField(f) != nullptr; });
    const QString filter = GridFilterToSql(FGridView->effectiveFilter(), GridFilterOptionsFor(Q.get(), *FGridView));
    // Different filter trees can give the same text. The rows then stay, but the tree is
    // remembered, so that a later failure goes back to the filter the grid really holds.
    if (order == openOrder_ && filter == openFilter_) {
        openFilterNode_ = FGridView->filter();
        return false;
    }
    // Taken before the command text is replaced; it is the only way back to the rows shown.
    const QString previous = Q->commandText();
    Q->close();
    Q->setCommandText(PreviewDataSql(FDesigner->GetSql(), filter, order));
    try {
        Q->open();
    } catch (...) {
        // The rows stay as they were shown, and the grid's filter with them.
        Q->setCommandText(previous);
        Q->open();
        CaptionsFromFieldNames(*model_);
        if (!(FGridView->filter() == openFilterNode_)) {
            // setFilter sends filterChanged, which would call this method again in the middle of
            // the recovery; executing_ makes that call return at once.
            const QScopedValueRollback<bool> quiet(executing_, true);
            FGridView->setFilter(openFilterNode_);
        }
        throw;
    }
    // Recorded only after a successful open. Setting these earlier would make a failed order or
    // filter look like the current one, and a second try would be skipped.
    openOrder_ = order;
    openFilter_ = filter;
    openFilterNode_ = FGridView->filter();
    // Each open of Q in this frame is followed by this call, so the captions are set again for the
    // new result.
    CaptionsFromFieldNames(*model_);
    FGridView->refreshLookups();
    return true;
}

// Without an open result there are no fields to compare with, so the columns are left as they are.
void TfrmDesign::removeColumnsWithoutField()
{
    if (!FGridView || !Q || !Q->isActive())
        return;
    tov::grid::GridLayout layout = FGridView->gridLayout();
    bool changed = false;
    // Going backwards keeps the indexes still to be visited valid after removeAt.
    for (int i = int(layout.columns.size()) - 1; i >= 0; --i)
        if (!Q->findField(layout.columns[i].fieldName)) {
            layout.columns.removeAt(i);
            changed = true;
        }
    // Setting a layout rebuilds the columns and loses the grid's focus, so it is done only when
    // something was removed.
    if (changed)
        setLayoutKeepingFocus(layout);
}

void TfrmDesign::FreeAll()
{
    // The definition is let go, not deleted. Clearing the pointer first means that handlers
    // started by freeing the view find no definition to write to.
    FDesigner = nullptr;
    freeView();
    if (Q)
        Q->close();
    if (!FDestroying) {
        cxVerticalGrid1->clearRows();
        updateActions();
    }
}

// Gives 0 when no definition is loaded.
int TfrmDesign::GetDefatulReportType() const { return FDesigner ? int(FDesigner->DefaultReportType()) : 0; }

void TfrmDesign::SetDefaultReportType(int type)
{
    if (!FDesigner)
        return;
    FDesigner->setDefaultReportType(ReportTypeFromOrdinal(type));
    FDesigner->SetDesigned(true);
    updateActions();
}

// Marks the definition as changed, which enables Kaydet. While Load is filling the frame nothing
// is marked, as those changes come from the definition itself.
void TfrmDesign::markChanged()
{
    if (FDesigner && !FLoading)
        FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::updateActions()
{
    const bool d = FDesigner != nullptr;
    // A design no larger than MinDesignBytes counts as none: the two actions that create a default
    // design stay enabled, and those that open or clear it stay disabled.
    const bool fr = d && FDesigner->FastReportDesign().size() > MinDesignBytes;
    AKaydet->setEnabled(d && FDesigner->isDesigned());
    for (QAction *a : {ACalistir, ASunucuyaGonder, ASunucudanGuncelle, ACogalt, ARprDosyasiAc, ASqlSihirbazi, ARaporuGoster,
                       AFastReportGoster, ASayfaAyarlari, AOnizle, ASutunlariSifirla, ATumSutunlariGizle, ATumSutunlariGoster,
                       AEnUygunGenislik, AOncekiSutun, ASonrakiSutun, ASolaTasi, ASagaTasi, ATumAyarlariKopyala})
        a->setEnabled(d);
    AFRLazer->setEnabled(d && !fr);
    AFRNokta->setEnabled(d && !fr);
    AFRAc->setEnabled(fr);
    AFRTemizle->setEnabled(fr);
    AYapistir->setEnabled(d && canPasteDesign());
}

// ------------------------------------------------------------------ columns

// The grid forgets its focused column whenever its columns are rebuilt; the frame keeps it.
QString TfrmDesign::focusedField() const
{
    if (!FGridView)
        return {};
    if (const GridColumn *c = focused_.isEmpty() ? nullptr : FGridView->column(focused_))
        return c->fieldName;
    // Used when no field is remembered or its column is gone. The result is empty when the grid
    // has no current column either.
    const int c = FGridView->currentColumn();
    return c >= 0 && c < FGridView->columns().size() ? FGridView->columns()[c].fieldName : QString();
}

void TfrmDesign::setFocusedField(const QString &fieldName)
{
    if (!FGridView)
        return;
    // Set before the grid moves, so that the grid's signal for the same column is ignored and the
    // panel is built once, by the call below.
    focused_ = fieldName;
    FGridView->setCurrentColumn(FGridView->columnIndex(fieldName));
    focusedColumnChanged();
}

void TfrmDesign::setLayoutKeepingFocus(const tov::grid::GridLayout &layout)
{
    FGridView->setGridLayout(layout);
    if (!focused_.isEmpty() && FGridView->columnIndex(focused_) >= 0) {
        // Putting the focus back is no new focus, so the grid's signals are held while it happens.
        const QSignalBlocker block(FGridView);
        FGridView->setCurrentColumn(FGridView->columnIndex(focused_));
    }
}

QString TfrmDesign::columnComponentName(const QString &fieldName) const { return ColumnComponentName(fieldName); }

// A plain click selects this column alone, and a Ctrl click adds it or takes it out. With A and B
// selected, a Ctrl click on B leaves A. The focus moves to the clicked column in both cases, so
// the focused column need not be a selected one.
void TfrmDesign::CellClick(const QString &fieldName, bool ctrl)
{
    if (!ctrl) {
        FSelectedCells = {fieldName};
    } else if (FSelectedCells.contains(fieldName, Qt::CaseInsensitive)) {
        FSelectedCells.removeIf([&](const QString &f) { return f.compare(fieldName, Qt::CaseInsensitive) == 0; });
    } else {
        FSelectedCells << fieldName;
    }
    if (FGridView) {
        focused_ = fieldName;
        FGridView->setCurrentColumn(FGridView->columnIndex(fieldName));
        FGridView->tableView()->viewport()->update();
    }
    focusedColumnChanged();
}

// Brings all that shows the focused column up to date: the panel, the captions of the two column
// actions and the outside listener, which gets null when there is no column. It does nothing
// during loading, so Load calls it again at its end.
void TfrmDesign::focusedColumnChanged()
{
    if (FLoading)
        return;
    ShowColumnProperties();
    const QString field = focusedField();
    const GridColumn *c = FGridView && !field.isEmpty() ? FGridView->column(field) : nullptr;
    AColCaption->setText(c ? c->caption : QString());
    AColFilterCaption->setText(c && !c->properties.isEmpty() ? c->properties : QStringLiteral("Tip Ata"));
    if (OnFocusedColumnChanged)
        OnFocusedColumnChanged(c);
}

namespace {

// Names are compared in folded form, so a difference in case does not hide a stored value. A field
// with no entry gives an empty text.
QString defaultValueOf(const QVector<TTovReportDesigner::DefaultValue> &list, const QString &field)
{
    for (const auto &v : list)
        if (tov::grid::foldFieldName(v.fieldName) == tov::grid::foldFieldName(field))
            return v.expression;
    return {};
}

// Replaces the field's entry or adds one. Clearing a value keeps the entry with an empty
// expression.
void setDefaultValue(QVector<TTovReportDesigner::DefaultValue> &list, const QString &field, const QString &expression)
{
    for (auto &v : list)
        if (tov::grid::foldFieldName(v.fieldName) == tov::grid::foldFieldName(field)) {
            v.expression = expression;
            return;
        }
    list.append({field, expression});
}

} // namespace

void TfrmDesign::ShowColumnProperties()
{
    // Set together with the rows, since the edit handler reads it to choose between
    // columnPropertyEdited and summaryPropertyEdited.
    cxVerticalGrid1->setProperty("summaryRows", false);
    cxVerticalGrid1->clearRows();
    const QString field = focusedField();
    const GridColumn *c = FGridView && !field.isEmpty() ? FGridView->column(field) : nullptr;
    if (!c || !FDesigner)
        return;
    using E = PropertyGrid::Editor;
    PropertyGrid *g = cxVerticalGrid1;
    g->addRow(nullptr, QStringLiteral("Alan Adı"), c->fieldName, E::ReadOnly);
    g->addRow(nullptr, QStringLiteral("Başlık"), c->caption, E::Text);
    // Default values are shown from the definition's lists and not from the column, though an edit
    // writes both.
    g->addRow(nullptr, QStringLiteral("VarsayılanDeğer1"), defaultValueOf(FDesigner->FDefaultValues, field), E::Text);
    g->addRow(nullptr, QStringLiteral("VarsayılanDeğer2"), defaultValueOf(FDesigner->FDefaultValues2, field), E::Text);
    g->addRow(nullptr, QStringLiteral("Görünürlük"), c->visible ? kYes : kNo, E::List, {kYes, kNo});
    g->addRow(nullptr, QStringLiteral("FiltredeOtomatikGörünür"), c->tag == 1 ? kYes : kNo, E::List, {kYes, kNo});
    g->addRow(nullptr, QStringLiteral("Tip"), c->properties, E::List, repTypeClasses());
    rebuildTypeRows(field);
}

// Replaces only the rows below "Tip", so the rest of the panel stays as it is when the editor
// class changes. A column without an editor class gets none.
void TfrmDesign::rebuildTypeRows(const QString &fieldName)
{
    QTreeWidgetItem *tip = cxVerticalGrid1->findRow(QStringLiteral("Tip"));
    const GridColumn *c = FGridView ? FGridView->column(fieldName) : nullptr;
    if (!tip || !c)
        return;
    cxVerticalGrid1->clearChildren(tip);
    if (c->properties.isEmpty())
        return;
    using E = PropertyGrid::Editor;
    PropertyGrid *g = cxVerticalGrid1;
    // Turns the stored alignment back into a list position: a stored 2 is found at position 1,
    // "Ortalı". A negative alignment means none was chosen and shows as empty text.
    int align = 0;
    for (int i = 0; i < 3; ++i)
        if (kAlignValues[i] == c->alignment)
            align = i;
    g->addRow(tip, QStringLiteral("Hizalama"), c->alignment >= 0 ? kAlignTexts[align] : QString(), E::List, kAlignTexts);
    if (isNumberEditor(c->properties))
        g->addRow(tip, QStringLiteral("GörüntüBiçimi"), c->displayFormat, E::EditableList, repCurrFormat());
    if (isDateEditor(c->properties)) {
        g->addRow(tip, QStringLiteral("GörüntüBiçimi"), c->displayFormat, E::EditableList, repDateFormat());
        const QStringList kinds{QStringLiteral("ckTarih"), QStringLiteral("ckTarihSaat")};
        // Only 1 means date with time; 0 and the unset -1 both show as date.
        g->addRow(tip, QStringLiteral("Tür"), c->dateKind == 1 ? kinds[1] : kinds[0], E::List, kinds);
    }
    if (isLookupEditor(c->properties)) {
        // The lookup's query text is stored in the column's alternateCaption.
        g->addRow(tip, QStringLiteral("Sorgu"), c->alternateCaption, E::Text, {}, true);
        g->addRow(tip, QStringLiteral("AnahtarAlan"), c->keyFieldNames, E::Text);
        g->addRow(tip, QStringLiteral("ListelenecekAlan"), c->listFieldNames, E::Text);
    }
}

// Applies one edited row to all selected columns, or to the focused one when nothing is selected.
// The panel shows the focused column's values, but with A and B selected a new format reaches
// both. The changes are made on a copy of the layout, which is then set in one go.
void TfrmDesign::columnPropertyEdited(const QString &name, const QString &value)
{
    if (!FGridView || !FDesigner)
        return;
    const QString focused = focusedField();
    QStringList targets = FSelectedCells;
    if (targets.isEmpty() && !focused.isEmpty())
        targets << focused;
    tov::grid::GridLayout layout = FGridView->gridLayout();
    for (const QString &field : targets) {
        const int i = layout.indexOf(field);
        if (i < 0)
            continue;
        GridColumn &c = layout.columns[i];
        if (name == u"Başlık") {
            c.caption = value;
        } else if (name == u"VarsayılanDeğer1") {
            // The value goes to two places: the definition's list, which the panel reads, and the
            // column, which belongs to the grid's layout.
            setDefaultValue(FDesigner->FDefaultValues, c.fieldName, value);
            c.defaultValue1 = value;
        } else if (name == u"VarsayılanDeğer2") {
            setDefaultValue(FDesigner->FDefaultValues2, c.fieldName, value);
            c.defaultValue2 = value;
        } else if (name == u"Görünürlük") {
            c.visible = value == kYes;
        } else if (name == u"FiltredeOtomatikGörünür") {
            c.tag = value == kYes ? 1 : 0;
        } else if (name == u"Tip") {
            c.properties = value;
            // Taking the editor away also drops the alignment, which is offered only below an
            // editor class.
            if (value.isEmpty())
                c.alignment = -1;
            // Only date editors have a date kind. A column that becomes a date starts with 0, date
            // alone, while one that already had a kind keeps it.
            if (!isDateEditor(value))
                c.dateKind = -1;
            else if (c.dateKind < 0)
                c.dateKind = 0;
        } else if (name == u"Hizalama") {
            // A text that is not in the list leaves the alignment as it was.
            const int at = int(kAlignTexts.indexOf(value));
            if (at >= 0)
                c.alignment = kAlignValues[at];
        } else if (name == u"GörüntüBiçimi") {
            c.displayFormat = value;
        } else if (name == u"Tür") {
            c.dateKind = value == u"ckTarihSaat" ? 1 : 0;
        } else if (name == u"Sorgu") {
            c.alternateCaption = value;
        } else if (name == u"AnahtarAlan") {
            c.keyFieldNames = value;
        } else if (name == u"ListelenecekAlan") {
            c.listFieldNames = value;
        }
    }
    setLayoutKeepingFocus(layout);
    markChanged();
    // No other property changes which rows hang below "Tip", so for other edits the panel rows are
    // left standing.
    if (name == u"Tip")
        rebuildTypeRows(focused);
    if (name == u"Başlık" && OnFocusedColumnChanged)
        OnFocusedColumnChanged(FGridView->column(focused));
}

// Unlike an edit in the panel, this changes the focused column alone, whatever is selected.
void TfrmDesign::SetFocusedColumnCaption(const QString &caption)
{
    const QString field = focusedField();
    if (!FGridView || field.isEmpty())
        return;
    FGridView->setColumnCaption(field, caption);
    markChanged();
    // The panel is refilled only while it shows column rows; summary rows stay open.
    if (QTreeWidgetItem *row = cxVerticalGrid1->findRow(QStringLiteral("Başlık")); row && !cxVerticalGrid1->property("summaryRows").toBool())
        ShowColumnProperties();
}

void TfrmDesign::SetFocusedColumnEditor(const QString &propertiesClass)
{
    const QString field = focusedField();
    if (!FGridView || field.isEmpty())
        return;
    // columnPropertyEdited works on the selection, so the selection is narrowed to this one column
    // for the call and put back afterwards.
    const QStringList before = FSelectedCells;
    FSelectedCells = {field};
    columnPropertyEdited(QStringLiteral("Tip"), propertiesClass);
    FSelectedCells = before;
    ShowColumnProperties();
}

// ------------------------------------------------------------------ summaries

void TfrmDesign::ApplySummaryKind(int kind, int position)
{
    // This range test also catches an unknown kind text, for which indexOf gives -1. Kinds run
    // from 0 to 5 and positions from 0 to 2.
    if (!FGridView || !FDesigner || kind < 0 || kind > 5 || position < 0 || position > 2)
        return;
    const QString focused = focusedField();
    QStringList targets;
    if (position == 2) {
        // A group summary, position 2, goes to the focused column only. For the group footer the
        // focused column joins the selection first, and that change of the selection remains after
        // the call.
        targets << focused;
    } else {
        if (position == 1 && !focused.isEmpty() && !FSelectedCells.contains(focused, Qt::CaseInsensitive))
            FSelectedCells << focused;
        targets = FSelectedCells;
        if (targets.isEmpty() && !focused.isEmpty())
            targets << focused;
    }
    for (const QString &field : targets) {
        const GridColumn *c = FGridView->column(field);
        if (!c)
            continue;
        // The format is read first and passed on, so changing the kind does not lose it.
        const QString format = c->summary(SummaryPosition(position)).format;
        FGridView->setColumnSummary(field, SummaryPosition(position), SummaryKind(kind), format);
        const QString name = ColumnComponentName(c->fieldName);
        // The definition's list mirrors the grid and holds one item per column name and position.
        // Kind 0 removes the item, and any other kind updates it or adds it when there is none
        // yet.
        auto &items = FDesigner->SummaryItems;
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const TTovGridSumItem &s) { return s.ColumnName == name && s.Position == position; });
        if (kind == 0) {
            if (it != items.end())
                items.erase(it);
        } else if (it == items.end()) {
            items << TTovGridSumItem::CreateItem(name, format, kind, position);
        } else {
            it->Kind = kind;
            it->Format = format;
        }
    }
    markChanged();
}

// Prepares the menu and the panel for one column and position; the caller then pops the menu up.
// Unlike CellClick, it keeps the selection when the column is already part of it, so a kind can be
// given to several columns at once: with A and B selected, a right click on B still applies to
// both.
void TfrmDesign::OpenSummaryMenu(const QString &fieldName, int position, bool ctrl)
{
    summaryPosition_ = position;
    if (!FGridView)
        return;
    if (!FSelectedCells.contains(fieldName, Qt::CaseInsensitive)) {
        if (ctrl)
            FSelectedCells << fieldName;
        else
            FSelectedCells = {fieldName};
    }
    focused_ = fieldName;
    FGridView->setCurrentColumn(FGridView->columnIndex(fieldName));
    const GridColumn *c = FGridView->column(fieldName);
    const int kind = c ? int(c->summary(SummaryPosition(position)).kind) : 0;
    // setChecked does not send triggered, so moving the check mark applies nothing.
    for (int k = 0; k < summaryKinds.size(); ++k)
        summaryKinds[k]->setChecked(k == kind);
    ShowSummaryProperties();
}

// Fills the panel with a category for each summary position, holding a kind row and a format row.
// The row names come from kKindRows and kFormatRows, by which summaryPropertyEdited finds the
// position again.
void TfrmDesign::ShowSummaryProperties()
{
    cxVerticalGrid1->setProperty("summaryRows", true);
    cxVerticalGrid1->clearRows();
    const QString field = focusedField();
    const GridColumn *c = FGridView && !field.isEmpty() ? FGridView->column(field) : nullptr;
    if (!c)
        return;
    using E = PropertyGrid::Editor;
    const QString name = ColumnComponentName(c->fieldName);
    // The column's type decides the suggested formats: currency formats for numbers, date formats
    // for dates, and a plain text row for the rest.
    const tov::grid::ValueType type = FGridView->columnType(c->fieldName);
    const bool number = type == tov::grid::ValueType::Integer || type == tov::grid::ValueType::Float;
    const bool date = type == tov::grid::ValueType::Date || type == tov::grid::ValueType::DateTime;
    for (int p = 0; p < 3; ++p) {
        QTreeWidgetItem *cat = cxVerticalGrid1->addCategory(name + QString::fromUtf8(kSummaryCategories[p]));
        const tov::grid::Summary &s = c->summary(SummaryPosition(p));
        cxVerticalGrid1->addRow(cat, QString::fromLatin1(kKindRows[p]), summaryKindTexts()[int(s.kind)], E::List, summaryKindTexts());
        if (number || date)
            cxVerticalGrid1->addRow(cat, QString::fromLatin1(kFormatRows[p]), s.format, E::EditableList,
                                    number ? repCurrFormat() : repDateFormat());
        else
            cxVerticalGrid1->addRow(cat, QString::fromLatin1(kFormatRows[p]), s.format, E::Text);
    }
}

void TfrmDesign::summaryPropertyEdited(const QString &name, const QString &value)
{
    const QString field = focusedField();
    if (!FGridView || field.isEmpty())
        return;
    for (int p = 0; p < 3; ++p) {
        if (name == QLatin1String(kKindRows[p])) {
            ApplySummaryKind(int(summaryKindTexts().indexOf(value)), p);
        } else if (name == QLatin1String(kFormatRows[p])) {
            const GridColumn *c = FGridView->column(field);
            const SummaryKind kind = c->summary(SummaryPosition(p)).kind;
            // The format must be in the grid first, because ApplySummaryKind reads it back from
            // the column and copies it into the definition. Only the focused column takes the new
            // format; other selected columns keep theirs.
            FGridView->setColumnSummary(field, SummaryPosition(p), kind, value);
            ApplySummaryKind(int(kind), p);
        }
    }
}

// ------------------------------------------------------------------ commands

void TfrmDesign::AKaydetExecute()
{
    if (!FDesigner)
        return;
    // The layout lives in the grid until now, so it has to be copied into the definition before
    // SaveReport stores that.
    SaveGridDesign(FGridView, *FDesigner);
    try {
        FDesigner->PreviewDesign() = printLink_.toDesign();
    } catch (const std::exception &) {
        // The page settings are not worth losing the rest of the save.
    }
    FDesigner->SaveReport();
    updateActions();
    if (OnReportSaved)
        OnReportSaved(FDesigner);
}

void TfrmDesign::ASunucuyaGonderExecute()
{
    if (FDesigner)
        FDesigner->SaveReportToPirvoServer();
}

// Replaces the definition with the central server's copy of the same report id. The definition is
// pointed at the central database just for LoadReport and then gets its own connections back. The
// result stays in memory until Kaydet stores it.
void TfrmDesign::ASunucudanGuncelleExecute()
{
    if (!FDesigner)
        return;
    if (!FDesigner->isThereServerCopy())
        throw std::runtime_error(tov::core::Translate(QStringLiteral("Sunucuda kopyası bulunamadı!")).toStdString());
    TTovReportDesigner *d = FDesigner;
    if (Q)
        Q->close();
    freeView();
    tov::db::Connection *cnn = d->Cnn(), *list = d->CnnList();
    const QString dbName = d->FDBName;
    // Puts the connections and the database name back when opening the central database or loading
    // the report throws. On the normal way it sets the same values once more at the end.
    struct Restore {
        TTovReportDesigner *d;
        tov::db::Connection *cnn, *list;
        QString dbName;
        ~Restore()
        {
            d->setCnn(cnn);
            d->setCnnList(list);
            d->FDBName = dbName;
        }
    } restore{d, cnn, list, dbName};
    tov::db::Connection &central = tov::core::FSDM->dbTOVARIN;
    if (!central.isOpen())
        central.open(CentralReportConnectionString());
    d->setCnn(&central);
    d->setCnnList(&central);
    d->FDBName = QStringLiteral("STD_REPORTS");
    d->LoadReport(d->ReportIdText(), false);
    // Cannot wait for Restore: Load below runs the report's query, and that has to go to the
    // report's own database.
    d->setCnn(cnn);
    d->setCnnList(list);
    d->FDBName = dbName;
    d->setNew(false);
    d->SetDesigned(true);
    Load(d);
    d->SetDesigned(true);
    updateActions();
}

// The copy is made in the database from the report id, so edits not yet saved are not part of it.
// A cancelled prompt gives no title and ends the command.
void TfrmDesign::ACogaltExecute()
{
    if (!FDesigner || !FDesigner->CnnList())
        return;
    const auto title = tov::ui::prompts().enterText(tov::core::Translate(QStringLiteral("Rapor Çoğalt")),
                                                    tov::core::Translate(QStringLiteral("Yani oluşacak rapor için başlık yazınız")),
                                                    QStringLiteral("Kopyası - ") + FDesigner->ReportCaption());
    if (!title)
        return;
    CloneReportRow(*FDesigner->CnnList(), FDatabaseName, FDesigner->ReportIdText(), *title);
    tov::core::ShowInfo(QStringLiteral("Kopya rapor oluşturuldu!"));
}

void TfrmDesign::ARprDosyasiAcExecute()
{
    if (!FDesigner)
        return;
    auto imported = TTovReportDesigner::CreateNewReportFromRprFile(FDesigner->Aktif_Modul, QString(),
                                                                  FDesigner->MasterGuid().isNull()
                                                                      ? QString()
                                                                      : TTovReportDesigner::GuidText(FDesigner->MasterGuid()));
    if (!imported)
        return;
    // The definition in the frame becomes the imported report (a new one, on the same
    // connections) and stays the caller's: nothing of the report it was is carried over.
    TTovReportDesigner *d = FDesigner;
    // The imported report comes without this report's connections. It gets them before CopyFrom,
    // so that the definition still has a database to run on afterwards.
    imported->setCnn(d->Cnn());
    imported->setCnnList(d->CnnList());
    imported->FDBName = d->FDBName;
    for (QByteArray *stream : {&d->GridDesign(), &d->FastReportDesign(), &d->PreviewDesign(), &d->PivotDesign()})
        stream->clear();
    for (int n = 1; n <= 5; ++n)
        d->Preview(n).clear();
    d->CopyFrom(*imported);
    d->FDefaultValues.clear();
    d->FDefaultValues2.clear();
    d->SummaryItems.clear();
    Load(d);
    d->SetDesigned(true);
    updateActions();
}

void TfrmDesign::ASqlSihirbaziExecute()
{
    if (!FDesigner)
        return;
    if (!FDesigner->Cnn())
        tov::core::ShowErrorMsg(QStringLiteral("Raporun veri bağlantısı yok."));
    QString sql;
    TFReportingTableWizard::ShowWizard(*FDesigner->Cnn(), sql);
    // An empty text means the wizard gave no query, and the memo keeps what it had.
    if (!sql.isEmpty())
        FMemo->setText(sql);
    // Handed over directly, so the definition has the new SQL whether or not the memo reports
    // setText as an edit.
    FDesigner->SetReportSql(FMemo->text());
    updateActions();
}

// Only the id and the connections are passed on, not the definition being edited.
void TfrmDesign::ARaporuGosterExecute()
{
    if (!FDesigner)
        return;
    ShowReportByGuid(FDesigner->ReportIdText(), FDesigner->Cnn(), FDesigner->CnnList());
}

void TfrmDesign::AFastReportGosterExecute()
{
    if (!FDesigner)
        return;
    if (FDesigner->FastReportDesign().size() > MinDesignBytes) {
        FDesigner->PrepareAdoQuery();
        FDesigner->PreviewAsFastReport();
        return;
    }
    // The laser layout of the grid, shown at once.
    TfReportToolDM &dm = ReportToolDM();
    // The default design is made from this grid and these page settings, so both must be set
    // before the call that creates it.
    dm.DBG = FGridView;
    dm.CompPrinterLink1 = printLink_;
    FDesigner->PrepareAdoQuery();
    dm.ACreateFRDesingExecute(FDesigner, 0, false);
    tov::report::ReportPreviewDialog dialog;
    dialog.preview()->setEngine(&dm.frx);
    dialog.preview()->setReport(dm.frx.prepare());
    tov::reports::reportHostActions().showPreview(dialog);
}

// Makes a default design, kind 0 for laser and 1 for dot matrix. It refuses to run when a design
// above MinDesignBytes exists, so that design has to be cleared first.
void TfrmDesign::ACreateDefaultDesignExecute(int kind)
{
    if (!FDesigner || FDesigner->FastReportDesign().size() > MinDesignBytes)
        return;
    TfReportToolDM &dm = ReportToolDM();
    dm.DBG = FGridView;
    dm.CompPrinterLink1 = printLink_;
    dm.ACreateFRDesingExecute(FDesigner, kind, true);
    updateActions();
}

void TfrmDesign::AFRAcExecute()
{
    if (!FDesigner || FDesigner->FastReportDesign().isEmpty())
        return;
    TTovReportDesigner *d = FDesigner;
    tov::report::ReportEngine &engine = d->frx();
    d->LoadFRDesign(engine);
    tov::report::ReportDesigner designer(engine, this);
    // Saving in the designer window only replaces the design in the definition and marks it as
    // changed; the report is stored later by Kaydet. The handler captures the definition and not
    // the frame's pointer to it.
    designer.setSaveHandler([d](const tov::report::Layout &layout) {
        d->FastReportDesign() = layout.toXml().toUtf8();
        d->SetDesigned(true);
        return true;
    });
    tov::reports::reportHostActions().showDesigner(designer);
    updateActions();
}

void TfrmDesign::AFRTemizleExecute()
{
    if (!FDesigner || FDesigner->FastReportDesign().isEmpty())
        return;
    if (!tov::core::AskConfirm(QStringLiteral("Rapor tasarımını silmek istediğinizden emin misiniz ?")))
        return;
    // Clears the design in memory only. updateActions then offers the two default designs again.
    FDesigner->FastReportDesign().clear();
    FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::ASayfaAyarlariExecute()
{
    if (!FDesigner)
        return;
    if (!reportToolHosts().pageSetup)
        tov::core::ShowErrorMsg(QStringLiteral("Sayfa ayarları bu programda yok."));
    // Works directly on printLink_, which AKaydetExecute writes into the definition. The report
    // counts as changed even when the dialog altered nothing.
    reportToolHosts().pageSetup(printLink_);
    FDesigner->SetDesigned(true);
    updateActions();
}

void TfrmDesign::AOnizleExecute()
{
    if (!FDesigner || !FGridView)
        return;
    if (!reportToolHosts().printPreview)
        tov::core::ShowErrorMsg(QStringLiteral("Önizleme bu programda yok."));
    QPrinter printer;
    ApplyPrintLink(printer, printLink_);
    const QString title = txtReportTitle->text();
    // title is captured by reference, so the callback may be used only while this call is running.
    reportToolHosts().printPreview(printer, [this, &title](QPrinter &p) { tov::reports::PrintGrid(*FGridView, p, title); });
}

// Drops the stored design and lets the query build the columns again. The grid has to be emptied
// as well as the definition, because ExecuteQuery first saves the grid's layout into the
// definition and the old columns would come straight back.
void TfrmDesign::ASutunlariSifirlaExecute()
{
    if (!FDesigner)
        return;
    if (FGridView) {
        tov::grid::GridLayout empty = FGridView->gridLayout();
        empty.columns.clear();
        FGridView->setGridLayout(empty);
    }
    FSelectedCells.clear();
    FDesigner->FDefaultValues.clear();
    FDesigner->FDefaultValues2.clear();
    FDesigner->SummaryItems.clear();
    FDesigner->GridDesign().clear();
    FDesigner->SetDesigned(true);
    ExecuteQuery();
}

void TfrmDesign::AShowAllColumns(bool visible)
{
    if (!FGridView)
        return;
    // Goes through a copy, so changing the view's columns cannot disturb the loop.
    for (const GridColumn &c : QVector<GridColumn>(FGridView->columns()))
        FGridView->setColumnVisible(c.fieldName, visible);
    markChanged();
}

void TfrmDesign::AEnUygunGenislikExecute()
{
    if (!FGridView)
        return;
    FGridView->bestFitColumns();
    markChanged();
}

void TfrmDesign::AFocusNeighbour(int step)
{
    if (!FGridView || FGridView->columns().isEmpty())
        return;
    const int n = int(FGridView->columns().size());
    // Stops at both ends: from the first column a step of -1 stays at 0. With no current column,
    // -1, either step leads to the first one.
    const int at = qBound(0, FGridView->currentColumn() + step, n - 1);
    setFocusedField(FGridView->columns()[at].fieldName);
}

void TfrmDesign::AMoveColumn(int step)
{
    const QString field = focusedField();
    if (!FGridView || field.isEmpty())
        return;
    // A move past either end is ignored, not wrapped around, and marks nothing as changed.
    const int at = FGridView->columnIndex(field) + step;
    if (at < 0 || at >= FGridView->columns().size())
        return;
    FGridView->moveColumn(field, at);
    // The grid can lose its focused column when its columns are rearranged, so the focus is set
    // again on the moved field.
    setFocusedField(field);
    markChanged();
}

void TfrmDesign::txtReportIdButtonClick()
{
    if (!FDesigner)
        return;
    // The id is copied inside a ShowReport call, ready to be pasted as a whole.
    QGuiApplication::clipboard()->setText(QStringLiteral("ShowReport('") + FDesigner->ReportIdText() + QStringLiteral("')"));
    tov::core::ShowInfo(QStringLiteral("Rapor Id bilgisi panoya kopyalandı."));
}

bool TfrmDesign::canPasteDesign() const
{
    const QClipboard *c = QGuiApplication::clipboard();
    // Tests only the prefix; whether the id behind it exists is found out when APasteDesignExecute
    // loads the report.
    return c && c->text().startsWith(kCopyPrefix);
}

// Puts the report id on the clipboard and not the design itself. Pasting therefore takes the
// source report as it was last stored, without edits still open there.
void TfrmDesign::ACopyDesignExecute()
{
    if (FDesigner)
        QGuiApplication::clipboard()->setText(kCopyPrefix + FDesigner->ReportIdText());
}

void TfrmDesign::APasteDesignExecute()
{
    if (!FDesigner || !FGridView || !canPasteDesign())
        return;
    const QString guid = QGuiApplication::clipboard()->text().mid(kCopyPrefix.size()).trimmed();
    // The source is loaded into a temporary definition on this report's connections and database
    // name, so it is looked up where this report lives. Its SQL is not taken over; only the grid
    // design, summaries and default values are.
    TTovReportDesigner source;
    source.setCnn(FDesigner->Cnn());
    source.setCnnList(FDesigner->CnnList());
    source.FDBName = FDesigner->FDBName;
    source.LoadReport(guid, false);
    LoadGridDesign(FGridView, source);
    // The copied summaries and default values become this report's.
    FDesigner->SummaryItems = source.SummaryItems;
    FDesigner->FDefaultValues = source.FDefaultValues;
    FDesigner->FDefaultValues2 = source.FDefaultValues2;
    // The source may have columns for fields that this report's query does not return.
    removeColumnsWithoutField();
    markChanged();
}

// Watches the focus of the view and its table without consuming the event, which still goes to the
// base class. Entering the grid already marks the report as changed, even before anything is
// edited.
bool TfrmDesign::eventFilter(QObject *watched, QEvent *event)
{
    if (FGridView && (watched == FGridView || watched == FGridView->tableView())) {
        if (event->type() == QEvent::FocusIn) {
            tov::ui::guarded([this] {
                markChanged();
                emit gridEntered();
            });
        } else if (event->type() == QEvent::FocusOut) {
            tov::ui::guarded([this] { emit gridLeft(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tov::reporttool
