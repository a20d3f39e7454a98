/*
 * Edits a filter as a tree of groups and conditions, with the widgets in the tree rows holding the
 * state being edited. setFilter builds the rows from a FilterNode, and read walks them back into
 * one, throwing FilterError at the first condition it cannot accept. Edits in the rows and changes
 * to the tree run updatePreview, which reads the whole tree and shows either the filter as text or
 * the error. accept reads the tree once more and closes the dialog only if that and the optional
 * check_ succeed.
 */
#include "platform/grid/FilterBuilderDialog.h"

#include "platform/grid/GridLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tov::grid {

namespace {

// Column 0 of a tree item holds its kind under this role: "G" for a group, "C" for a condition.
// read and targetGroup depend on it.
constexpr int kKindRole = Qt::UserRole;

struct OpText {
    FilterOp op;
    const char *text;
};
// The order here is the order in the compare box. The box stores the operator itself as item data,
// so reordering the table does not change what read returns.
const OpText kOps[] = {
    {FilterOp::Equal, "="},
    {FilterOp::NotEqual, "<>"},
    {FilterOp::Less, "<"},
    {FilterOp::LessOrEqual, "<="},
    {FilterOp::Greater, ">"},
    {FilterOp::GreaterOrEqual, ">="},
    {FilterOp::Like, "benzer (LIKE)"},
    {FilterOp::NotLike, "benzer değil"},
    {FilterOp::Between, "arasında"},
    {FilterOp::NotBetween, "arasında değil"},
    {FilterOp::IsNull, "boş"},
    {FilterOp::IsNotNull, "boş değil"},
    {FilterOp::In, "içinde"},
    {FilterOp::NotIn, "içinde değil"},
};

// Value boxes of an operator: a list of values is typed into one box.
int valueCount(FilterOp op)
{
    const int n = expectedValues(op);
    // A negative count stands for a list of any length and becomes one box; 0 means that the
    // operator takes no value.
    return n < 0 ? 1 : n;
}

bool isGroupItem(const QTreeWidgetItem *item) { return item && item->data(0, kKindRole).toString() == u"G"; }

} // namespace

FilterBuilderDialog::FilterBuilderDialog(const QVector<FilterField> &fields, const QLocale &locale, QWidget *parent)
    : QDialog(parent)
    , fields_(fields)
    , locale_(locale)
    , tree_(new QTreeWidget(this))
    , preview_(new QLabel(this))
{
    setObjectName(QStringLiteral("FilterBuilder"));
    setWindowTitle(QStringLiteral("Filtre Oluştur"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->header()->setStretchLastSection(true);
    preview_->setWordWrap(true);
    // Operators such as "<>" and typed values must show as they are, and QLabel would otherwise
    // guess whether the text is markup.
    preview_->setTextFormat(Qt::PlainText);

    auto *buttons = new QHBoxLayout;
    auto *addCond = new QPushButton(QStringLiteral("Koşul Ekle"), this);
    auto *addGrp = new QPushButton(QStringLiteral("Grup Ekle"), this);
    auto *remove = new QPushButton(QStringLiteral("Sil"), this);
    buttons->addWidget(addCond);
    buttons->addWidget(addGrp);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    connect(addCond, &QPushButton::clicked, this, [this] { addCondition(); });
    connect(addGrp, &QPushButton::clicked, this, [this] { addGroup(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeSelected(); });

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    connect(box, &QDialogButtonBox::accepted, this, &FilterBuilderDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &FilterBuilderDialog::reject);

    auto *l = new QVBoxLayout(this);
    l->addLayout(buttons);
    l->addWidget(tree_, 1);
    l->addWidget(preview_);
    l->addWidget(box);
    resize(640, 380);
    // Gives root_ its first item, which the add buttons and the preview rely on. It comes last
    // because it uses both tree_ and preview_.
    setFilter(FilterNode{});
}

// Adds a group row under parent, or at the top level when parent is null, as setFilter does for
// the root.
QTreeWidgetItem *FilterBuilderDialog::groupItem(QTreeWidgetItem *parent, GroupOp op, bool negated)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setData(0, kKindRole, QStringLiteral("G"));
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(2, 1, 2, 1);
    auto *opBox = new QComboBox(w);
    // read finds the row's widgets by these object names, so a name changed here must change there
    // too.
    opBox->setObjectName(QStringLiteral("op"));
    opBox->addItem(QStringLiteral("VE"), int(GroupOp::And));
    opBox->addItem(QStringLiteral("VEYA"), int(GroupOp::Or));
    // Relies on the order of the two addItem calls above: index 0 is And, index 1 is Or.
    opBox->setCurrentIndex(op == GroupOp::And ? 0 : 1);
    auto *notBox = new QCheckBox(QStringLiteral("DEĞİL"), w);
    notBox->setObjectName(QStringLiteral("not"));
    notBox->setChecked(negated);
    h->addWidget(opBox);
    h->addWidget(notBox);
    h->addStretch(1);
    // Connected after the starting values are set, so building a row does not run updatePreview.
    // During setFilter that would read root_ while it still points at a deleted item.
    connect(opBox, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(notBox, &QCheckBox::toggled, this, [this] { updatePreview(); });
    // The tree takes ownership of the widget. The item must already be in the tree, which its
    // constructor saw to.
    tree_->setItemWidget(item, 0, w);
    item->setExpanded(true);
    return item;
}

// Adds a row for condition c under parent. It can also append to fields_, which is why the row's
// boxes refer to fields by index.
QTreeWidgetItem *FilterBuilderDialog::conditionItem(QTreeWidgetItem *parent, const FilterNode &c)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setData(0, kKindRole, QStringLiteral("C"));
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(2, 1, 2, 1);
    auto *field = new QComboBox(w);
    field->setObjectName(QStringLiteral("field"));
    int fieldIndex = 0;
    for (int i = 0; i < fields_.size(); ++i) {
        // The item data is the index into fields_. Rows are added in the same order, so the box
        // index and the field index agree.
        field->addItem(fields_[i].caption.isEmpty() ? fields_[i].fieldName : fields_[i].caption, i);
        if (foldFieldName(fields_[i].fieldName) == foldFieldName(c.field))
            fieldIndex = i;
    }
    // With three known fields, an unknown one gets index 3 in both fields_ and this box. Later
    // rows then find it like any other field. An empty field name skips this and keeps index 0.
    if (!c.field.isEmpty() && std::none_of(fields_.begin(), fields_.end(), [&](const FilterField &f) {
            return foldFieldName(f.fieldName) == foldFieldName(c.field);
        })) {
        // A condition on a field the grid does not show stays editable.
        fields_.push_back(FilterField{c.field, c.field, c.type == ValueType::Auto ? ValueType::Text : c.type});
        fieldIndex = int(fields_.size()) - 1;
        field->addItem(c.field, fieldIndex);
    }
    field->setCurrentIndex(fieldIndex);
    auto *compare = new QComboBox(w);
    compare->setObjectName(QStringLiteral("compare"));
    for (const OpText &o : kOps) {
        compare->addItem(QString::fromUtf8(o.text), int(o.op));
        if (o.op == c.compare)
            compare->setCurrentIndex(compare->count() - 1);
    }
    // fieldIndex is 0 even when there are no fields, hence the test before indexing.
    const ValueType type = fields_.isEmpty() ? ValueType::Text : fields_[fieldIndex].type;
    // Text for value box i, empty when the condition has no such value. For In and NotIn the whole
    // list goes into the first box: 1, 2 and 3 become "1; 2; 3", which read splits at the
    // semicolons again.
    auto text = [&](int i) {
        if (i >= c.values.size())
            return QString();
        if (c.compare == FilterOp::In || c.compare == FilterOp::NotIn) {
            QStringList parts;
            for (const QVariant &v : c.values)
                parts << valueToText(v, type, locale_);
            return parts.join(QStringLiteral("; "));
        }
        return valueToText(c.values[i], type, locale_);
    };
    auto *v1 = new QLineEdit(text(0), w);
    v1->setObjectName(QStringLiteral("value1"));
    auto *andLabel = new QLabel(QStringLiteral("ve"), w);
    andLabel->setObjectName(QStringLiteral("and"));
    auto *v2 = new QLineEdit(c.compare == FilterOp::Between || c.compare == FilterOp::NotBetween ? text(1) : QString(), w);
    v2->setObjectName(QStringLiteral("value2"));
    h->addWidget(field, 2);
    h->addWidget(compare, 1);
    h->addWidget(v1, 2);
    h->addWidget(andLabel);
    h->addWidget(v2, 2);
    connect(field, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    // The editors are adjusted to the new operator before the preview reads the row.
    connect(compare, &QComboBox::currentIndexChanged, this, [this, item] {
        updateEditors(item);
        updatePreview();
    });
    connect(v1, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    connect(v2, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    tree_->setItemWidget(item, 0, w);
    // Must follow setItemWidget, since updateEditors looks the widget up through the tree and
    // returns at once if there is none.
    updateEditors(item);
    return item;
}

// Shows as many value boxes as the chosen operator needs: with 2 both boxes and the label between
// them, with 1 just the first, with 0 none. Hidden boxes keep their text, so switching from
// Between to "=" and back brings the second value back.
void FilterBuilderDialog::updateEditors(QTreeWidgetItem *item)
{
    QWidget *w = tree_->itemWidget(item, 0);
    if (!w)
        return;
    const auto op = FilterOp(w->findChild<QComboBox *>(QStringLiteral("compare"))->currentData().toInt());
    const int n = valueCount(op);
    w->findChild<QLineEdit *>(QStringLiteral("value1"))->setVisible(n >= 1);
    w->findChild<QLabel *>(QStringLiteral("and"))->setVisible(n == 2);
    w->findChild<QLineEdit *>(QStringLiteral("value2"))->setVisible(n == 2);
}

// Adds rows for the children of node, going down into nested groups. The row for node itself must
// already exist and is passed as parent.
void FilterBuilderDialog::fill(QTreeWidgetItem *parent, const FilterNode &node)
{
    for (const FilterNode &c : node.children) {
        if (c.isGroup())
            fill(groupItem(parent, c.op, c.negated), c);
        else
            conditionItem(parent, c);
    }
}

// Replaces the whole tree. Clearing deletes the old items, so root_ is invalid until it is
// assigned again, and nothing in between may read the tree.
void FilterBuilderDialog::setFilter(const FilterNode &filter)
{
    tree_->clear();
    // The root row is always a group, so there is a place to add to. A lone condition such as a =
    // 1 becomes an And group with that one child.
    const FilterNode root = filter.isGroup() ? filter : FilterNode::group(GroupOp::And, {filter});
    root_ = groupItem(nullptr, root.op, root.negated);
    fill(root_, root);
    tree_->expandAll();
    updatePreview();
}

// Turns a row and all rows below it into a FilterNode. FilterError leaves the recursion at once,
// so the user sees one problem at a time, the topmost first.
FilterNode FilterBuilderDialog::read(QTreeWidgetItem *item) const
{
    QWidget *w = tree_->itemWidget(item, 0);
    if (isGroupItem(item)) {
        FilterNode g = FilterNode::group(GroupOp(w->findChild<QComboBox *>(QStringLiteral("op"))->currentData().toInt()), {},
                                         w->findChild<QCheckBox *>(QStringLiteral("not"))->isChecked());
        for (int i = 0; i < item->childCount(); ++i)
            g.children.push_back(read(item->child(i)));
        return g;
    }
    const int fi = w->findChild<QComboBox *>(QStringLiteral("field"))->currentData().toInt();
    // Also covers an empty field box: its missing data reads as 0, which is not below a size of 0.
    if (fi < 0 || fi >= fields_.size())
        throw FilterError("a condition without a column");
    const FilterField &f = fields_[fi];
    const auto op = FilterOp(w->findChild<QComboBox *>(QStringLiteral("compare"))->currentData().toInt());
    const QString caption = f.caption.isEmpty() ? f.fieldName : f.caption;
    // LIKE patterns stay text whatever the field type, since "12%" is no number. Other typed
    // values are parsed with locale_, the same locale that conditionItem writes them with.
    auto parse = [&](const QString &text) -> QVariant {
        if (op == FilterOp::Like || op == FilterOp::NotLike || f.type == ValueType::Text || f.type == ValueType::Auto)
            return text.trimmed();
        const auto v = parseValue(text, f.type, locale_);
        if (!v)
            throw FilterError(QStringLiteral("%1: \"%2\" geçerli bir değer değil").arg(caption, text.trimmed()).toStdString());
        return *v;
    };
    const QString t1 = w->findChild<QLineEdit *>(QStringLiteral("value1"))->text();
    const QString t2 = w->findChild<QLineEdit *>(QStringLiteral("value2"))->text();
    QVariantList values;
    // Blank parts are dropped, so "1; 2;; 3" gives three values. The second value box is not used
    // here.
    if (op == FilterOp::In || op == FilterOp::NotIn) {
        for (const QString &part : t1.split(u';', Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty())
                values << parse(part);
        if (values.isEmpty())
            throw FilterError(QStringLiteral("%1: değer listesi boş").arg(caption).toStdString());
    } else {
        // Counts the values by operator rather than by what the boxes contain, so text left in a
        // hidden box is ignored.
        const int n = valueCount(op);
        if (n >= 1)
            values << parse(t1);
        if (n == 2)
            values << parse(t2);
    }
    // Stores the field name, not the caption that the user sees, together with the field's type.
    FilterNode c = FilterNode::condition(f.fieldName, op, values, f.type);
    // Called for its effect alone: a FilterError from it reaches the callers of read like the ones
    // thrown above.
    validateFilter(c);
    return c;
}

// Throws FilterError while a condition is incomplete or wrong, so callers must be ready to catch
// it.
FilterNode FilterBuilderDialog::filter() const { return read(root_); }

// The group that a new row goes into: the selected group, the group around a selected condition,
// or the root when nothing is selected. Conditions are created under groups, so the parent is not
// null.
QTreeWidgetItem *FilterBuilderDialog::targetGroup() const
{
    QTreeWidgetItem *sel = tree_->currentItem();
    if (!sel)
        return root_;
    return isGroupItem(sel) ? sel : sel->parent();
}

// Adds an "=" condition on the first field, without a value, and selects it. With no fields the
// name is empty, and the preview then reports the missing column.
QTreeWidgetItem *FilterBuilderDialog::addCondition()
{
    FilterNode c = FilterNode::condition(fields_.isEmpty() ? QString() : fields_.front().fieldName, FilterOp::Equal);
    QTreeWidgetItem *item = conditionItem(targetGroup(), c);
    item->parent()->setExpanded(true);
    tree_->setCurrentItem(item);
    updatePreview();
    return item;
}

// The new group becomes the current item, so the next added condition or group lands inside it.
QTreeWidgetItem *FilterBuilderDialog::addGroup()
{
    QTreeWidgetItem *item = groupItem(targetGroup(), GroupOp::Or, false);
    item->parent()->setExpanded(true);
    tree_->setCurrentItem(item);
    updatePreview();
    return item;
}

void FilterBuilderDialog::removeSelected()
{
    QTreeWidgetItem *sel = tree_->currentItem();
    // The root must stay, as root_ is used without a null check elsewhere.
    if (!sel || sel == root_)
        return;
    // Deleting an item takes it out of the tree together with its children, so removing a group
    // removes all its conditions.
    delete sel;
    updatePreview();
}

// Reads the whole tree again after a change. A half-typed value is a normal state here: the error
// text takes the place of the filter text until the input is valid.
void FilterBuilderDialog::updatePreview()
{
    try {
        const FilterNode f = filter();
        // Translates field names to captions for display. Names are compared in folded form, and
        // one that matches no field is shown unchanged.
        const QString text = filterToText(f, [this](const QString &field) {
            for (const FilterField &ff : fields_)
                if (foldFieldName(ff.fieldName) == foldFieldName(field))
                    return ff.caption;
            return field;
        }, locale_);
        // Clears the red that an earlier error may have left.
        preview_->setStyleSheet({});
        preview_->setText(text.isEmpty() ? QStringLiteral("(filtre yok)") : text);
    } catch (const FilterError &e) {
        preview_->setStyleSheet(QStringLiteral("color: #c00000;"));
        preview_->setText(QString::fromStdString(e.what()));
    }
}

void FilterBuilderDialog::accept()
{
    FilterNode f;
    try {
        f = filter();
    } catch (const FilterError &) {
        // Reading again puts the error into the preview, and returning without the base accept
        // keeps the dialog open.
        updatePreview();
        return;
    }
    // The extra check is optional and is skipped for an empty filter. Its error goes straight to
    // the preview label, because updatePreview does not run check_; the next edit replaces it.
    if (check_ && !f.isEmpty()) {
        try {
            check_(f);
        } catch (const FilterError &e) {
            preview_->setStyleSheet(QStringLiteral("color: #c00000;"));
            preview_->setText(QString::fromStdString(e.what()));
            return;
        }
    }
    QDialog::accept();
}

} // namespace tov::grid
