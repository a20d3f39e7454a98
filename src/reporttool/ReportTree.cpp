/*
 * Shows report definitions as a tree of categories and reports, and lets the user search, arrange,
 * rename, add, clone and delete them. Rows read through listDb_ become items in fillTree, which
 * nests them by GUID and master GUID; each item then carries its row's values in data roles. Edits
 * run the other way: a handler changes the focused item, and writeNode or Reorder stores the
 * result through listDb_. Items are destroyed on every Refresh, so code that reloads must hold
 * GUIDs, not item pointers. PrepareReports has to supply the connections before anything is read
 * or stored.
 */
#include "reporttool/ReportTree.h"

#include "core/Language.h"
#include "core/Messages.h"
#include "platform/db/Connection.h"
#include "reporttool/FilterFrame.h"
#include "reporttool/ReportGrid.h"
#include "platform/text/TurkishCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace tov::reporttool {

using tov::core::Translate;

namespace {

// Each NodeValue gets its own role: GUID is 7 in the enum, so it sits at Qt::UserRole + 107.
// Reordering the enum moves the roles, which is harmless as they live only in memory. TITLE has no
// role of its own because it is the item's text.
constexpr int kValueRole = Qt::UserRole + 100; // + NodeValue
constexpr int kTitleLength = 100;              // RT_REPORTS.TITLE

// Draws the part of each title that contains the search text highlighted.
class SearchHighlight : public QStyledItemDelegate {
public:
    SearchHighlight(QLineEdit *search, QObject *parent) : QStyledItemDelegate(parent), search_(search) {}

    // The normal item is painted first and a translucent bar is laid over it, so the title stays
    // readable. A match anywhere in the title is marked, whereas searchFrom accepts only titles
    // that start with the text.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString needle = QString(search_->text()).remove(u'%');
        if (needle.isEmpty())
            return;
        const QString title = index.data(Qt::DisplayRole).toString();
        // Both sides are folded so that case does not matter. The offset is then used in the
        // unfolded title, which relies on folding keeping the number of characters.
        const qsizetype at = tov::text::turkishFold(title).indexOf(tov::text::turkishFold(needle));
        if (at < 0)
            return;
        // The option is const and lacks the item's own data. The copy filled by initStyleOption
        // has the icon and the bold font of categories, and both shift where the text lies.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        const QFontMetrics fm(opt.font);
        // The bar starts after the width of the text before the match. With title "Stok Raporu"
        // and search text "Rap", at is 5, so the bar begins after "Stok " and is as wide as "Rap".
        const int left = text.left() + 2 + fm.horizontalAdvance(title.left(at));
        const int width = fm.horizontalAdvance(title.mid(at, needle.size()));
        painter->save();
        painter->fillRect(QRect(left, text.top() + 1, width, text.height() - 2), QColor(255, 230, 0, 110));
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Limits typing to the column's length, so an edited title cannot outgrow
        // RT_REPORTS.TITLE.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(kTitleLength);
        return editor;
    }

private:
    // Not owned. It is read on every paint, so a change of the search text shows only after the
    // tree's viewport is repainted; the search handlers ask for that themselves.
    QLineEdit *search_;
};

// The GUID is made here rather than by the database, so a new node can be identified before its
// row exists.
QString newGuid()
{
    QUuid id;
    NewGuid(id);
    return TTovReportDesigner::GuidText(id);
}

// The owner deletes the action as its QObject parent. The name is read as Latin-1, so keep it
// plain ASCII.
QAction *action(QWidget *owner, const char *name, const QString &caption)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

ReportTreeWidget::ReportTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

// Refuses empty space, reports and the dragged node itself while the mouse moves. A category
// dragged over its own descendant is still accepted here; DropOnNode turns that down.
void ReportTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (!target || TfrmTree::isReport(target) || target == currentItem()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// With IgnoreAction as the outcome, the view that started the drag does not remove the dragged row
// afterwards. With MoveAction it would remove rows itself, on top of the move that onDrop has
// already made.
void ReportTreeWidget::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // The move is the frame's: the widget's own would not write the row.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The result of onDrop is not used: DropOnNode refuses before it touches the tree, so there is
    // nothing to undo.
    if (target && onDrop)
        tov::ui::guarded([&] { onDrop(target); });
}

// Builds the widgets first, then the actions, then the connections, because the later steps use
// pointers set by the earlier ones. The closing updateActions gives the actions their state for an
// empty tree.
TfrmTree::TfrmTree(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTree"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *search = new QHBoxLayout;
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    btnNext = new QPushButton(QStringLiteral("Sonraki"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnClear = new QPushButton(QStringLiteral("X"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    search->addWidget(txtSearch, 1);
    search->addWidget(btnNext);
    search->addWidget(btnClear);
    layout->addLayout(search);

    TTree = new ReportTreeWidget(this);
    TTree->setObjectName(QStringLiteral("TTree"));
    TTree->setColumnCount(1);
    TTree->setHeaderHidden(true);
    // No click or key opens a title editor; editing starts only through ARenameExecute, which
    // records the node being edited.
    TTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // txtSearch must already exist, as the delegate keeps the pointer. The tree is the delegate's
    // parent and deletes it.
    TTree->setItemDelegate(new SearchHighlight(txtSearch, TTree));
    TTree->installEventFilter(this);
    TTree->onDrop = [this](QTreeWidgetItem *target) { return DropOnNode(target); };
    layout->addWidget(TTree, 1);

    pnlFilter = new QWidget(this);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    auto *filter = new QVBoxLayout(pnlFilter);
    frmFilter1 = new TfrmFilter(pnlFilter);
    frmFilter1->setObjectName(QStringLiteral("frmFilter1"));
    filter->addWidget(frmFilter1);
    auto *outputs = new QHBoxLayout;
    // Sets the member passed by reference and appends the button to the row, so the order of the
    // calls below is the order on screen.
    const auto button = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, pnlFilter);
        b->setObjectName(QString::fromLatin1(name));
        outputs->addWidget(b);
    };
    button(btnGrid, "btnGrid", QStringLiteral("Liste (Grid)"));
    button(btnGridPre, "btnGridPre", QStringLiteral("Liste (Önizle)"));
    button(btnCustom, "btnCustom", QStringLiteral("Özel Tasarım"));
    button(btnDynLaser, "btnDynLaser", QStringLiteral("Dinamik (Lazer)"));
    button(btnDynDot, "btnDynDot", QStringLiteral("Dinamik (Nokta Vuruşlu)"));
    button(btnExcel, "btnExcel", QStringLiteral("Excel'e Gönder"));
    filter->addLayout(outputs);
    layout->addWidget(pnlFilter);

    AYeniKategori = action(this, "AYeniKategori", QStringLiteral("Yeni Kategori"));
    AYeniAltKategori = action(this, "AYeniAltKategori", QStringLiteral("Yeni Alt Kategori"));
    ATreeNewReport = action(this, "ATreeNewReport", QStringLiteral("Rapor Ekle"));
    AKategoriSil = action(this, "AKategoriSil", QStringLiteral("Kategori Sil"));
    ARaporSil = action(this, "ARaporSil", QStringLiteral("Rapor Sil"));
    AIsimDegistir = action(this, "AIsimDegistir", QStringLiteral("İsim Değiştir"));
    AGenislet = action(this, "AGenislet", QStringLiteral("Genişlet"));
    ADaralt = action(this, "ADaralt", QStringLiteral("Daralt"));
    AYukariTasi = action(this, "AYukariTasi", QStringLiteral("Yukarı Taşı"));
    AAsagiTasi = action(this, "AAsagiTasi", QStringLiteral("Aşağı Taşı"));
    AUstKategoriyeTasi = action(this, "AUstKategoriyeTasi", QStringLiteral("Üst Kategoriye Taşı"));
    ASiralamayiDuzenle = action(this, "ASiralamayiDuzenle", QStringLiteral("Sıralamayı Düzenle"));
    ACogalt = action(this, "ACogalt", QStringLiteral("Çoğalt"));

    using tov::ui::connectGuarded;
    connectGuarded(AYeniKategori, &QAction::triggered, this, [this] { ANewCategoryExecute(false); });
    connectGuarded(AYeniAltKategori, &QAction::triggered, this, [this] { ANewCategoryExecute(true); });
    connectGuarded(ATreeNewReport, &QAction::triggered, this, [this] { ATreeNewReportExecute(); });
    // Both delete actions share one handler, which looks at the focused node to choose the
    // question it asks.
    connectGuarded(AKategoriSil, &QAction::triggered, this, [this] { ADeleteExecute(); });
    connectGuarded(ARaporSil, &QAction::triggered, this, [this] { ADeleteExecute(); });
    connectGuarded(AIsimDegistir, &QAction::triggered, this, [this] { ARenameExecute(); });
    connectGuarded(AGenislet, &QAction::triggered, this, [this] { AExpandExecute(); });
    connectGuarded(ADaralt, &QAction::triggered, this, [this] { ACollapseExecute(); });
    connectGuarded(AYukariTasi, &QAction::triggered, this, [this] { AMoveUpExecute(); });
    connectGuarded(AAsagiTasi, &QAction::triggered, this, [this] { AMoveDownExecute(); });
    connectGuarded(AUstKategoriyeTasi, &QAction::triggered, this, [this] { AMoveToParentExecute(); });
    connectGuarded(ASiralamayiDuzenle, &QAction::triggered, this, [this] { Reorder(); });
    connectGuarded(ACogalt, &QAction::triggered, this, [this] { ACloneExecute(); });
    // textEdited fires for typing but not for clear(), so btnClearClick starts no search and
    // repaints on its own.
    connectGuarded(txtSearch, &QLineEdit::textEdited, this, [this] { txtSearchChanged(); });
    connectGuarded(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connectGuarded(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connectGuarded(TTree, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    // Double-clicking a category emits this too. A receiver can tell the cases apart with
    // GetSelectedReportUUID(true), which returns an empty string for a category.
    connectGuarded(TTree, &QTreeWidget::itemDoubleClicked, this, [this] { emit reportActivated(); });
    // On a commit the delegate emits commitData before closeEditor, so the item already has the
    // new title when titleEditEnded runs. The connection belongs to this delegate object: setting
    // another delegate on the tree would lose it.
    connectGuarded(TTree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                   [this](QWidget *editor, QAbstractItemDelegate::EndEditHint hint) { titleEditEnded(editor, int(hint)); });
    updateActions();
}

TfrmTree::~TfrmTree() = default;

// A null item gives an invalid QVariant, so nodeGuid(nullptr) is an empty string. addNewNode and
// afterMove rely on this to give top-level nodes an empty MASTERGUID.
QVariant TfrmTree::nodeValue(const QTreeWidgetItem *item, NodeValue value)
{
    if (!item)
        return {};
    if (value == TITLE)
        return item->text(0);
    return item->data(0, kValueRole + value);
}

void TfrmTree::setNodeValue(QTreeWidgetItem *item, NodeValue value, const QVariant &v)
{
    if (value == TITLE)
        item->setText(0, v.toString());
    else
        item->setData(0, kValueRole + value, v);
}

// Null is neither report nor category, yet it returns false like a category does. Callers that act
// on !isReport must check for null first.
bool TfrmTree::isReport(const QTreeWidgetItem *item) { return item && nodeValue(item, REPORTTYPE).toInt() != kCategoryType; }

// Each call starts with a fresh designer and no prepared GUID, so the next
// GetSelectedReportUUID(true) loads its report again even if it is the same one. The tree is read
// last, when the settings it depends on are in place.
void TfrmTree::PrepareReports(tov::db::Connection *db, QWidget *frameDesign, int module, const QString &databaseName,
                              tov::db::Connection *listDb, const QString &userGroup)
{
    Q_UNUSED(frameDesign);
    db_ = db;
    listDb_ = listDb ? listDb : db;
    FAktif_Modul = module;
    FDatabaseName = databaseName;
    userGroup_ = userGroup;
    dsg = std::make_unique<TTovReportDesigner>();
    dsg->FDBName = databaseName;
    dsg->setCnn(db_);
    dsg->setCnnList(listDb_);
    preparedGuid.clear();
    Refresh();
}

// The tree is emptied before the query, so a query that throws leaves it empty rather than stale.
// Clearing deletes the items, hence editingItem_ is reset to keep it from dangling.
void TfrmTree::Refresh()
{
    TTree->clear();
    editingItem_ = nullptr;
    if (!listDb_)
        return;
    fillTree(LoadReportTreeRows(*listDb_, FDatabaseName, FAktif_Modul, userGroup_));
}

// The open state belongs to items that Refresh deletes, so it is carried over by GUID, in upper
// case because GUIDs are compared without regard to case throughout.
void TfrmTree::Reload(const QString &focusGuid)
{
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(TTree); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(nodeGuid(*it).toUpper());
    Refresh();
    for (QTreeWidgetItemIterator it(TTree); *it; ++it)
        if (expanded.contains(nodeGuid(*it).toUpper()))
            (*it)->setExpanded(true);
    QTreeWidgetItem *item = findNode(focusGuid);
    if (!item)
        item = TTree->topLevelItem(0);
    if (!item)
        return;
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    TTree->setCurrentItem(item);
    TTree->scrollToItem(item);
}

// The returned item belongs to the caller until it is added to the tree. ORDERNO and ORDERNO2
// start equal; later writes change ORDERNO alone, so ORDERNO2 keeps the number that was read. Any
// type other than kCategoryType is stored as kReportType.
QTreeWidgetItem *TfrmTree::makeNode(const ReportTreeRow &row)
{
    auto *item = new QTreeWidgetItem;
    setNodeValue(item, PARENTID, row.parentId);
    setNodeValue(item, REPORTID, row.reportId);
    setNodeValue(item, TITLE, row.title);
    setNodeValue(item, IMGINDEX, row.imgIndex);
    setNodeValue(item, ORDERNO, row.orderNo);
    setNodeValue(item, ORDERNO2, row.orderNo);
    setNodeValue(item, REPORTTYPE, row.reportType == kCategoryType ? kCategoryType : kReportType);
    setNodeValue(item, GUID, row.guid);
    setNodeValue(item, MASTERGUID, row.masterGuid);
    // Must come after REPORTTYPE is set, since the style is chosen through isReport.
    styleNode(item);
    return item;
}

void TfrmTree::styleNode(QTreeWidgetItem *item)
{
    const bool category = !isReport(item);
    QFont f = item->font(0);
    f.setBold(category);
    item->setFont(0, f);
    item->setIcon(0, style()->standardIcon(category ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    // ItemIsEditable is needed even though the edit triggers are off: without it editItem would
    // open no editor.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEditable;
    if (category)
        flags |= Qt::ItemIsDropEnabled;
    item->setFlags(flags);
}

void TfrmTree::fillTree(const QVector<ReportTreeRow> &rows)
{
    // Rows arrive in ORDERNO order, so each parent's children are in sibling order as added.
    QHash<QString, int> byGuid;
    // The index covers every row before any parent is looked up, so a child may come before its
    // category in the list. If a GUID occurs twice, the last row gets the children, but both rows
    // are shown.
    for (int i = 0; i < rows.size(); ++i)
        byGuid.insert(rows[i].guid.toUpper(), i);
    QVector<QVector<int>> children(rows.size());
    QVector<int> top;
    for (int i = 0; i < rows.size(); ++i) {
        const auto parent = byGuid.constFind(rows[i].masterGuid.toUpper());
        // Rows whose master is absent from the list go to the top, as does a row that names
        // itself.
        if (parent == byGuid.constEnd() || parent.value() == i)
            top << i;
        else
            children[parent.value()] << i;
    }
    QVector<bool> placed(rows.size(), false);
    // A std::function because the lambda calls itself. placed stops endless recursion: if A names
    // B and B names A, neither is in top, the last loop adds A at the top, B goes under it, and A
    // is skipped as B's child because it is already placed.
    std::function<void(QTreeWidgetItem *, int)> add = [&](QTreeWidgetItem *parent, int i) {
        placed[i] = true;
        QTreeWidgetItem *item = makeNode(rows[i]);
        if (parent)
            parent->addChild(item);
        else
            TTree->addTopLevelItem(item);
        for (int c : children[i])
            if (!placed[c])
                add(item, c);
    };
    for (int i : top)
        add(nullptr, i);
    // Rows whose categories name each other in a ring reach no top-level node; they are shown at
    // the top rather than lost.
    for (int i = 0; i < rows.size(); ++i)
        if (!placed[i])
            add(nullptr, i);
    updateActions();
}

// Collapsed branches count as well. A category with two reports followed by another category gives
// 0, 1, 2 and 3.
int TfrmTree::absolutePosition(const QTreeWidgetItem *item) const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(TTree); *it; ++it, ++n)
        if (*it == item)
            return n;
    return -1;
}

QTreeWidgetItem *TfrmTree::findNode(const QString &guid) const
{
    for (QTreeWidgetItemIterator it(TTree); *it; ++it)
        if (nodeGuid(*it).compare(guid, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

// The item must already be in its final place, as its position comes from walking the tree.
// MASTERGUID is taken from the stored value, not from the actual parent, so a move has to update
// it first. ORDERNO changes only after the write has returned.
void TfrmTree::writeNode(QTreeWidgetItem *item)
{
    if (!listDb_)
        return;
    ReportNodeValues v;
    v.title = nodeValue(item, TITLE).toString();
    v.guid = nodeGuid(item);
    v.masterGuid = nodeValue(item, MASTERGUID).toString();
    v.reportType = isReport(item) ? kReportType : kCategoryType;
    const int position = absolutePosition(item);
    WriteReportNode(*listDb_, FDatabaseName, v, FAktif_Modul, position);
    setNodeValue(item, ORDERNO, position);
}

// With onlyReport the focused report is also loaded into dsg and its filter built, unless it is
// the one prepared last. Without it the GUID is returned and nothing is loaded.
QString TfrmTree::GetSelectedReportUUID(bool onlyReport)
{
    QTreeWidgetItem *item = focusedNode();
    if (!item || (onlyReport && !isReport(item)))
        return {};
    const QString guid = nodeGuid(item);
    if (onlyReport && guid.compare(preparedGuid, Qt::CaseInsensitive) != 0) {
        FLoading = true;
        // Resets FLoading on every way out, including an exception from LoadReport; otherwise
        // isLoading() would stay true.
        struct Done {
            bool &loading;
            ~Done() { loading = false; }
        } done{FLoading};
        // The designer is gone after FreeAll, so it is built again with the same settings as in
        // PrepareReports.
        if (!dsg) {
            dsg = std::make_unique<TTovReportDesigner>();
            dsg->FDBName = FDatabaseName;
            dsg->setCnn(db_);
            dsg->setCnnList(listDb_);
        }
        dsg->LoadReport(guid, true);
        // Set after the load but before the filter: a load that throws is tried again on the next
        // call, while a filter that fails does not cause another load.
        preparedGuid = guid;
        try {
            frmFilter1->PrepareFilter(dsg.get());
        } catch (const tov::ui::SilentAbort &) {
            frmFilter1->FreeAll();
        } catch (const std::exception &) {
            // A report whose filter cannot be prepared still runs or opens for design.
            frmFilter1->FreeAll();
        }
    }
    return guid;
}

// Numbers run through the whole tree, not per parent, and match absolutePosition. The nodes take
// their new ORDERNO only after the table has been written.
void TfrmTree::Reorder()
{
    if (!listDb_)
        return;
    QVector<QPair<QString, int>> positions;
    int n = 0;
    for (QTreeWidgetItemIterator it(TTree); *it; ++it, ++n)
        positions << qMakePair(nodeGuid(*it), n);
    WriteReportOrder(*listDb_, FDatabaseName, positions);
    n = 0;
    for (QTreeWidgetItemIterator it(TTree); *it; ++it, ++n)
        setNodeValue(*it, ORDERNO, n);
}

// The filter frame was prepared from the raw dsg pointer, so it is emptied before the designer is
// destroyed. The tree itself stays, and the next report asked for builds a new designer.
void TfrmTree::FreeAll()
{
    preparedGuid.clear();
    frmFilter1->FreeAll();
    dsg.reset();
}

// A subcategory goes inside a focused category. In the other cases the new category becomes a
// sibling of the focused node, so with a report focused both actions do the same; with no focus it
// goes to the top.
void TfrmTree::ANewCategoryExecute(bool subCategory)
{
    QTreeWidgetItem *focused = focusedNode();
    QTreeWidgetItem *parent = nullptr;
    if (focused)
        parent = (subCategory && !isReport(focused)) ? focused : focused->parent();
    addNewNode(parent, kCategoryType);
}

// A focused category receives the report; a focused report gets it as a sibling.
void TfrmTree::ATreeNewReportExecute()
{
    QTreeWidgetItem *focused = focusedNode();
    addNewNode(focused ? (isReport(focused) ? focused->parent() : focused) : nullptr, kReportType);
}

// A new node under parent (null: the top), focused, with its title editor open; making it
// current ends a pending title edit (whose text is kept and written).
void TfrmTree::addNewNode(QTreeWidgetItem *parent, int reportType)
{
    // Nothing is stored here. The row is first written by titleEditEnded, when the title editor
    // closes with a commit.
    ReportTreeRow row;
    row.guid = newGuid();
    row.masterGuid = nodeGuid(parent);
    row.imgIndex = kNewNodeImage;
    row.reportType = reportType;
    QTreeWidgetItem *item = makeNode(row);
    (parent ? parent->addChild(item) : TTree->addTopLevelItem(item));
    if (parent)
        parent->setExpanded(true);
    // Has to precede ARenameExecute, which edits whichever node is focused.
    TTree->setCurrentItem(item);
    ARenameExecute();
}

// Declining throws SilentAbort instead of returning, so a caller does not carry on as if the node
// were gone. The row is deleted before the item, so a failing delete leaves the tree as it was.
void TfrmTree::ADeleteExecute()
{
    QTreeWidgetItem *item = focusedNode();
    if (!item)
        return;
    const QString question = isReport(item) ? QStringLiteral("Rapor kaydını silmek istediğinizden emin misiniz ?")
                                            : QStringLiteral("Kırılımı silmek istediğinizden emin misiniz ?");
    if (!tov::core::AskConfirm(question))
        throw tov::ui::SilentAbort();
    if (!listDb_) {
        delete item;
        updateActions();
        return;
    }
    DeleteReportRow(*listDb_, FDatabaseName, nodeGuid(item));
    if (nodeGuid(item).compare(preparedGuid, Qt::CaseInsensitive) == 0)
        preparedGuid.clear();
    // The focus goes to a neighbour. The rows under a deleted category stay in the table, so the
    // tree is read again and shows them where every later reading will: at the top.
    QTreeWidgetItem *parent = item->parent();
    // The next sibling is preferred, then the previous one, then the parent. Deleting the last of
    // three (at is 2) finds no child 3 and takes child 1; an only child leaves the focus to its
    // parent.
    const int at = parent ? parent->indexOfChild(item) : TTree->indexOfTopLevelItem(item);
    QTreeWidgetItem *next = parent ? parent->child(at + 1) : TTree->topLevelItem(at + 1);
    QTreeWidgetItem *before = at > 0 ? (parent ? parent->child(at - 1) : TTree->topLevelItem(at - 1)) : nullptr;
    // Kept as a GUID because Reload replaces all items.
    const QString focus = nodeGuid(next ? next : before ? before : parent);
    delete item;
    Reload(focus);
}

void TfrmTree::ARenameExecute()
{
    QTreeWidgetItem *item = focusedNode();
    if (!item)
        return;
    // Recorded before the editor opens, so isEditingTitle() and the Enter check in eventFilter are
    // right from the start.
    editingItem_ = item;
    TTree->editItem(item, 0);
}

// RevertModelCache means the edit was cancelled, and nothing is written. Other endings write the
// row, even if the title is unchanged. The pointer is cleared first, so a failing write does not
// leave the tree marked as editing.
void TfrmTree::titleEditEnded(QWidget *, int hint)
{
    QTreeWidgetItem *item = editingItem_;
    editingItem_ = nullptr;
    if (!item || hint == QAbstractItemDelegate::RevertModelCache)
        return;
    writeNode(item);
}

void TfrmTree::AExpandExecute()
{
    if (QTreeWidgetItem *item = focusedNode())
        item->setExpanded(true);
}

void TfrmTree::ACollapseExecute()
{
    if (QTreeWidgetItem *item = focusedNode())
        item->setExpanded(false);
}

namespace {

// Takes the item out of its parent (or the top level); its place there.
int takeOut(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // The caller owns the item afterwards and must put it back. Taking it out loses its expanded
    // state, which is why the move methods save that beforehand.
    if (QTreeWidgetItem *p = item->parent()) {
        const int at = p->indexOfChild(item);
        p->takeChild(at);
        return at;
    }
    const int at = tree->indexOfTopLevelItem(item);
    tree->takeTopLevelItem(at);
    return at;
}

// A null parent means the top level. The index counts siblings without the item, since takeOut has
// already removed it.
void putIn(QTreeWidget *tree, QTreeWidgetItem *parent, int at, QTreeWidgetItem *item)
{
    if (parent)
        parent->insertChild(at, item);
    else
        tree->insertTopLevelItem(at, item);
}

int siblingCount(QTreeWidget *tree, QTreeWidgetItem *parent) { return parent ? parent->childCount() : tree->topLevelItemCount(); }

} // namespace

// Called once the item is in its new place. The parent's GUID goes into MASTERGUID before
// writeNode, which stores that value; at the top level it is empty.
void TfrmTree::afterMove(QTreeWidgetItem *item)
{
    const bool expanded = item->isExpanded();
    TTree->setCurrentItem(item);
    item->setExpanded(expanded);
    setNodeValue(item, MASTERGUID, nodeGuid(item->parent()));
    writeNode(item);
    // The node's new place number ties with the sibling it passed, and the tree is read in
    // place order: every node is numbered anew so the next reading shows the move.
    Reorder();
}

// Moves within the same parent and stops at the first place. With A, B, C and C focused, at is 2:
// taking C out leaves A, B, and inserting at 1 gives A, C, B.
void TfrmTree::AMoveUpExecute()
{
    QTreeWidgetItem *item = focusedNode();
    if (!item)
        return;
    QTreeWidgetItem *parent = item->parent();
    const int at = parent ? parent->indexOfChild(item) : TTree->indexOfTopLevelItem(item);
    if (at <= 0)
        return;
    const bool expanded = item->isExpanded();
    takeOut(TTree, item);
    putIn(TTree, parent, at - 1, item);
    item->setExpanded(expanded);
    afterMove(item);
}

void TfrmTree::AMoveDownExecute()
{
    QTreeWidgetItem *item = focusedNode();
    if (!item)
        return;
    QTreeWidgetItem *parent = item->parent();
    const int at = parent ? parent->indexOfChild(item) : TTree->indexOfTopLevelItem(item);
    if (at + 1 >= siblingCount(TTree, parent))
        return;
    const bool expanded = item->isExpanded();
    takeOut(TTree, item);
    // Since the item is already out, at + 1 lands just past the sibling that followed it. With A,
    // B, C and A focused, B, C remain and inserting at 1 gives B, A, C.
    putIn(TTree, parent, at + 1, item);
    item->setExpanded(expanded);
    afterMove(item);
}

void TfrmTree::AMoveToParentExecute()
{
    QTreeWidgetItem *item = focusedNode();
    if (!item || !item->parent())
        return;
    QTreeWidgetItem *grandParent = item->parent()->parent();
    const bool expanded = item->isExpanded();
    takeOut(TTree, item);
    // The node becomes the first child of its grandparent, or the first top-level node when there
    // is no grandparent.
    putIn(TTree, grandParent, 0, item);
    item->setExpanded(expanded);
    afterMove(item);
}

// Every refusal comes before takeOut, so a false result means an unchanged tree. Dropping category
// A on its own child B is caught by walking up from B to A; otherwise A would be taken out
// together with its target. An accepted node becomes the target's last child, even if it was
// already under it.
bool TfrmTree::DropOnNode(QTreeWidgetItem *target)
{
    QTreeWidgetItem *item = focusedNode();
    if (!item || !target || isReport(target) || target == item)
        return false;
    // A category cannot go under one of its own descendants.
    for (QTreeWidgetItem *p = target; p; p = p->parent())
        if (p == item)
            return false;
    const bool expanded = item->isExpanded();
    takeOut(TTree, item);
    target->addChild(item);
    target->setExpanded(true);
    item->setExpanded(expanded);
    afterMove(item);
    return true;
}

void TfrmTree::ACloneExecute()
{
    QTreeWidgetItem *item = focusedNode();
    if (!item || !listDb_)
        return;
    const auto title = tov::ui::prompts().enterText(Translate(QStringLiteral("Rapor Çoğalt")),
                                                    Translate(QStringLiteral("Yeni oluşacak rapor için başlık yazınız")),
                                                    QStringLiteral("Kopyası - ") + nodeValue(item, TITLE).toString());
    // No title means the prompt was cancelled; nothing has been written yet.
    if (!title)
        return;
    // Read before Reload, which deletes the item it comes from.
    const QString source = nodeGuid(item);
    const QString copy = CloneReportRow(*listDb_, FDatabaseName, source, *title);
    // The copy appears at once, focused, right after its source (it has the source's place
    // number, so the order is written for it to stay there).
    Reload(copy);
    QTreeWidgetItem *copyNode = findNode(copy), *sourceNode = findNode(source);
    // If either node is missing or they have different parents, the copy stays where Reload put it
    // and the order is not rewritten.
    if (copyNode && sourceNode && copyNode->parent() == sourceNode->parent()) {
        QTreeWidgetItem *parent = copyNode->parent();
        takeOut(TTree, copyNode);
        // The source's index is looked up after the copy is out. If the copy was at 0 and the
        // source at 1, the source is now at 0 and the copy goes to 1.
        putIn(TTree, parent, (parent ? parent->indexOfChild(sourceNode) : TTree->indexOfTopLevelItem(sourceNode)) + 1, copyNode);
        TTree->setCurrentItem(copyNode);
        TTree->scrollToItem(copyNode);
        Reorder();
    }
    tov::ui::prompts().message(tov::ui::MessageKind::Information, QString(), QStringLiteral("Kopya rapor oluşturuldu!"),
                               tov::ui::Buttons::Ok);
}

// The start node itself is tested too, and the search does not wrap. Empty text finds nothing,
// although every title would start with it.
QTreeWidgetItem *TfrmTree::searchFrom(QTreeWidgetItem *start, const QString &text) const
{
    if (text.isEmpty())
        return nullptr;
    const QString needle = tov::text::turkishFold(text);
    QTreeWidgetItemIterator it(TTree);
    if (start)
        while (*it && *it != start)
            ++it;
    for (; *it; ++it)
        if (tov::text::turkishFold((*it)->text(0)).startsWith(needle))
            return *it;
    return nullptr;
}

namespace {

void reveal(QTreeWidget *tree, QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
}

} // namespace

// Starting at the focused node keeps the focus in place while the longer text still matches it.
// The repaint is needed even without a hit, because the highlight depends on the search text,
// which the tree's model does not know.
void TfrmTree::txtSearchChanged()
{
    if (QTreeWidgetItem *hit = searchFrom(focusedNode(), txtSearch->text()))
        reveal(TTree, hit);
    TTree->viewport()->update();
}

// Begins one node past the focus, as searchFrom would otherwise return the focused node again.
// When nothing follows, it wraps: with matches at 1, 4 and 6 and the focus on 6, it goes to 1. A
// single match simply keeps the focus.
void TfrmTree::btnNextClick()
{
    QTreeWidgetItem *start = nullptr;
    if (QTreeWidgetItem *focused = focusedNode()) {
        QTreeWidgetItemIterator it(focused);
        ++it;
        start = *it;
    }
    QTreeWidgetItem *hit = start ? searchFrom(start, txtSearch->text()) : nullptr;
    if (!hit)
        hit = searchFrom(nullptr, txtSearch->text());
    if (hit)
        reveal(TTree, hit);
    TTree->viewport()->update();
}

void TfrmTree::btnClearClick()
{
    txtSearch->clear();
    TTree->viewport()->update();
}

// Covers the actions that need nothing but a focused node. The delete and clone actions are not
// switched here; their handlers return when no node is focused.
void TfrmTree::updateActions()
{
    const bool focused = focusedNode() != nullptr;
    for (QAction *a : {AIsimDegistir, AGenislet, ADaralt, AYukariTasi, AAsagiTasi, AUstKategoriyeTasi})
        a->setEnabled(focused);
}

bool TfrmTree::eventFilter(QObject *watched, QEvent *event)
{
    // While a title is edited, Enter is left to the editor and does not activate a report.
    // Otherwise it is consumed here, so the tree does not handle it as well; like a double click,
    // it also fires on a category.
    if (watched == TTree && event->type() == QEvent::KeyPress && !editingItem_) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)) {
            tov::ui::guarded([this] { emit reportActivated(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tov::reporttool
