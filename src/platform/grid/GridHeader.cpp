// GridView's header: bands, captions, the filter row's editors, the new-item row, and column drag and drop.
#include "platform/grid/GridParts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QToolTip>

namespace tov::grid::detail {

// ---- GridHeader ----------------------------------------------------------------------------

GridHeader::GridHeader(GridView *grid)
    : QHeaderView(Qt::Horizontal, grid)
    , grid_(grid)
{
    // The base class's own clicking and moving of sections are off because the mouse handlers
    // below sort and drag columns themselves. Resizing is left to QHeaderView, which still gets
    // the presses on a section's edge.
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Each typed character starts this timer again, so a filter is applied 400 ms after the last
    // one rather than at every key. editPending_ holds the column whose text is waiting.
    editTimer_.setSingleShot(true);
    editTimer_.setInterval(400);
    connect(&editTimer_, &QTimer::timeout, this, [this] { applyEditor(editPending_); });
    // The filter editors are child widgets laid over the sections and do not follow them, so they
    // are placed again whenever a section or the whole header changes its size.
    connect(this, &QHeaderView::sectionResized, this, [this] { layoutEditors(); });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { layoutEditors(); });
}

// Zero when bands are switched off or there are none. The strips stack from the top as band,
// caption, filter row and new-item row, and painting, hit tests and editor placement all add these
// heights up, so a hidden strip must give 0.
int GridHeader::bandHeight() const
{
    return grid_->bandHeadersVisible_ && !grid_->layout_.bands.isEmpty() ? fontMetrics().height() + 8 : 0;
}

QSize GridHeader::captionHint() const
{
    // Qt's size hint measures every shown caption, and forgets it at each reset of the rows (a
    // list re-read after every card). It follows from the captions, the font, the style and the
    // sort mark alone, so it is measured again only when one of them changed.
    QString captions;
    // The key tells hidden from shown captions, so hiding a column changes it too: "A" shown and
    // "B" hidden give \x1f A \x1e B. The marks also keep "AB", "C" apart from "A", "BC".
    if (model())
        for (int i = 0; i < count(); ++i)
            captions += (isSectionHidden(i) ? u'\x1e' : u'\x1f') + model()->headerData(i, orientation(), Qt::DisplayRole).toString();
    // -2 stands for no arrow shown, a value that is no section number, so switching the arrow on
    // or off also forces a new measurement.
    const int sort = isSortIndicatorShown() ? sortIndicatorSection() : -2;
    const QFont f = font();
    if (!captionHint_.isValid() || captions != captionTexts_ || f != captionFont_ || style() != captionStyle_ || sort != captionSort_) {
        captionTexts_ = captions;
        captionFont_ = f;
        captionStyle_ = style();
        captionSort_ = sort;
        captionHint_ = QHeaderView::sizeHint();
    }
    return captionHint_;
}

int GridHeader::captionHeight() const { return std::max(captionHint().height(), fontMetrics().height() + 8); }

// The height comes from a throwaway editor, made at the first call with the row shown and then
// kept for every header. layoutEditors and paintEvent take 0 as "no filter row".
int GridHeader::filterHeight() const
{
    if (!grid_->filterRowVisible_)
        return 0;
    static int h = 0;
    if (h == 0)
        h = QLineEdit().sizeHint().height();
    return h;
}

int GridHeader::newItemHeight() const { return grid_->newItemRowShown() ? fontMetrics().height() + 6 : 0; }

// Only the width is Qt's own; the height is the sum of the four strips. With a font height of 16,
// bands shown and a caption hint of at most 24, that is 24 + 24 + the editor's height + 22 for the
// new-item row.
QSize GridHeader::sizeHint() const
{
    QSize s = captionHint();
    s.setHeight(bandHeight() + captionHeight() + filterHeight() + newItemHeight());
    return s;
}

// To be called when a strip appears or disappears: the heights are worked out on demand, so
// nothing else tells the table and the editors that they changed.
void GridHeader::relayout()
{
    updateGeometry();
    emit geometriesChanged(); // the table takes the new height as its viewport margin
    layoutEditors();
    viewport()->update();
}

QLineEdit *GridHeader::editor(int column) const
{
    return column >= 0 && column < editors_.size() ? editors_[column] : nullptr;
}

// Keeps one editor per layout column, matched by index and not by field name. After columns change
// places the editors stay where they are, and updateEditors brings in the texts that now belong
// there.
void GridHeader::layoutEditors()
{
    const int n = int(grid_->layout_.columns.size());
    while (editors_.size() < n) {
        // The lambdas below keep this index for the editor's whole life. That holds because
        // editors are added and removed only at the end of the list.
        const int i = int(editors_.size());
        auto *e = new QLineEdit(viewport());
        e->setFrame(false);
        e->hide();
        e->installEventFilter(this);
        // textEdited comes from the user's typing alone, so the setText in updateEditors starts no
        // filter. There is room for one waiting column; if another still waits, its text is
        // applied before this one takes the place.
        connect(e, &QLineEdit::textEdited, this, [this, i] {
            if (editPending_ >= 0 && editPending_ != i)
                applyEditor(editPending_);
            editPending_ = i;
            editTimer_.start();
        });
        // Plain Enter is taken by eventFilter before the editor sees it. This serves Enter pressed
        // with a modifier, such as Shift.
        connect(e, &QLineEdit::returnPressed, this, [this, i] {
            editTimer_.stop();
            applyEditor(i);
        });
        editors_.push_back(e);
    }
    while (editors_.size() > n)
        delete editors_.takeLast();
    const int fh = filterHeight();
    const int top = bandHeight() + captionHeight();
    bool hintGiven = false;
    for (int i = 0; i < n; ++i) {
        QLineEdit *e = editors_[i];
        if (fh == 0 || isSectionHidden(i) || i >= count()) {
            e->hide();
            continue;
        }
        // The position is relative to the viewport, so it includes the horizontal scroll. One
        // pixel is left free at the right to keep neighbouring editors apart.
        e->setGeometry(sectionViewportPosition(i), top, sectionSize(i) - 1, fh);
        // Only the first shown editor, in column order, carries the hint; the others are cleared,
        // since an earlier layout may have given it to them.
        e->setPlaceholderText(hintGiven ? QString() : grid_->filterRowHint_);
        hintGiven = true;
        e->show();
    }
}

// Brings the grid's filter texts into the editors. It leaves alone the editor being typed in,
// since setText would throw away the unapplied text and move the cursor.
void GridHeader::updateEditors()
{
    for (int i = 0; i < editors_.size() && i < grid_->layout_.columns.size(); ++i) {
        QLineEdit *e = editors_[i];
        if (e->hasFocus() && (editPending_ == i || e->isModified()))
            continue; // the user is typing here
        const QString t = grid_->filterRowText(grid_->layout_.columns[i].fieldName);
        if (e->text() != t)
            e->setText(t);
        // Only a mark of a refused text is taken away: setting them anew costs a style and an
        // event per editor at every batch of rows.
        if (!e->styleSheet().isEmpty())
            e->setStyleSheet({});
        if (!e->toolTip().isEmpty())
            e->setToolTip({});
    }
}

// Installed on each filter editor. The grid's key handler gets a key first, then the few plain
// keys handled here, and what remains goes on to the editor.
bool GridHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusIn)
        return QHeaderView::eventFilter(watched, event);
    auto *e = qobject_cast<QLineEdit *>(watched);
    const int i = e ? int(editors_.indexOf(e)) : -1;
    if (i < 0)
        return QHeaderView::eventFilter(watched, event);
    // Entering an editor makes its column the current one, whether by mouse, Tab or
    // focusFilterRow.
    if (event->type() == QEvent::FocusIn) {
        grid_->setCurrentColumn(i);
        return QHeaderView::eventFilter(watched, event);
    }
    auto *key = static_cast<QKeyEvent *>(event);
    if (grid_->editKeyHandler_) {
        // The handler may run code that changes the columns, and layoutEditors can then delete
        // this very editor. The guarded pointer turns null in that case, so e is looked at again
        // only when it still exists and has kept its index.
        QPointer<QLineEdit> alive(e);
        const GridView::EditKey k{true, i, -1, e, e->isModified() || editPending_ == i};
        if (grid_->editKeyHandler_(k, key))
            return true;
        if (!alive || editors_.indexOf(e) != i)
            return false;
    }
    // Keys with Ctrl, Shift or Alt keep their usual meaning in the editor, such as selecting with
    // Shift+Left. The keypad flag is masked out so that the keypad's Enter works like Return.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QHeaderView::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The typed filter applies; the key goes no further (the rows below would take it as
        // opening the current record).
        editTimer_.stop();
        applyEditor(i);
        return true;
    case Qt::Key_Down: {
        // Into the rows, with the typed filter applied first.
        if (editPending_ == i) {
            editTimer_.stop();
            applyEditor(i);
        }
        GridTable *table = grid_->table_;
        // With no current row the focus would land in the table without a record to move from, so
        // the first row in the engine's order is made current.
        if (!table->currentIndex().isValid() && !grid_->engine_.order().empty())
            grid_->setCurrentRow(grid_->engine_.order().front());
        table->setFocus(Qt::OtherFocusReason);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool left = key->key() == Qt::Key_Left;
        // An arrow leaves the editor only from the end of the text and with nothing selected. In
        // "120" with the cursor at 3, Right goes to the next column; at 1 it just moves the
        // cursor.
        if (e->hasSelectedText() || e->cursorPosition() != (left ? 0 : int(e->text().size())))
            break;
        int n = i;
        // Steps over hidden columns. When no shown column is left on that side, the key goes on to
        // the editor instead of wrapping round.
        do
            n += left ? -1 : 1;
        while (n >= 0 && n < count() && isSectionHidden(n));
        if (n < 0 || n >= count())
            break;
        grid_->focusFilterRow(n);
        return true;
    }
    default:
        break;
    }
    return QHeaderView::eventFilter(watched, event);
}

// Hands the editor's text to the grid as the column's filter, from the timer, Enter, Down or
// typing in another column. If the text is refused, the modified flag stays set, so updateEditors
// leaves the text and its red mark in place while the editor keeps the focus.
void GridHeader::applyEditor(int column)
{
    // The timer can fire after columns were removed, so the waiting index may no longer have an
    // editor or a column.
    if (column < 0 || column >= editors_.size() || column >= grid_->layout_.columns.size())
        return;
    if (editPending_ == column)
        editPending_ = -1;
    QLineEdit *e = editors_[column];
    const GridColumn &c = grid_->layout_.columns[column];
    try {
        grid_->setFilterRowText(c.fieldName, e->text());
        e->setModified(false); // applied: the grid's filter holds it now
        e->setStyleSheet({});
        e->setToolTip({});
    } catch (const FilterError &error) {
        // Red, and the reason where the clerk is typing: the text is no value of the column,
        // or the grid's owner refused the filter it makes. Either way the rows are unfiltered
        // by it.
        e->setStyleSheet(QStringLiteral("color: #c00000;"));
        // A FilterRefused brings its own message for the user; for any other FilterError the
        // message is built here from the column's caption and type.
        e->setToolTip(dynamic_cast<const FilterRefused *>(&error)
                          ? QString::fromStdString(error.what())
                          : filterTextProblem(c.caption.isEmpty() ? c.fieldName : c.caption, e->text(), grid_->columnType(c.fieldName)));
        if (e->isVisible())
            QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())), e->toolTip(), e);
    }
}

// Forgets typing that was not applied, without touching the texts. With both the waiting column
// and the modified flags cleared, the next updateEditors may overwrite even the editor that has
// the focus.
void GridHeader::dropPendingEdit()
{
    editTimer_.stop();
    editPending_ = -1;
    for (QLineEdit *e : editors_)
        e->setModified(false);
}

QString filterTextProblem(const QString &caption, const QString &text, ValueType type)
{
    const QString typed = text.trimmed();
    QString what;
    switch (type) {
    case ValueType::Integer:
        what = QStringLiteral("bir tam sayı değil");
        break;
    case ValueType::Float:
        what = QStringLiteral("bir sayı değil");
        break;
    case ValueType::Date:
    case ValueType::DateTime:
        what = QStringLiteral("bir tarih değil (gg.aa.yyyy)");
        break;
    case ValueType::Time:
        what = QStringLiteral("bir saat değil (ss:dd)");
        break;
    default:
        what = QStringLiteral("geçerli bir değer değil");
        break;
    }
    // The three-argument arg() fills all places in one pass, so a "%3" typed by the user stays as
    // typed. Caption Tutar, text "12x" and type Float give: Tutar: "12x" bir sayı değil; süzme
    // yapılmadı.
    return QStringLiteral("%1: \"%2\" %3; süzme yapılmadı.").arg(caption, typed, what);
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The header can briefly have more sections than the layout has columns; those are left
    // unpainted.
    if (logicalIndex < 0 || logicalIndex >= grid_->layout_.columns.size())
        return;
    const GridColumn &c = grid_->layout_.columns[logicalIndex];
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    // The rectangle passed in spans the header's whole height, so it is cut down to the caption
    // strip; paintEvent draws the other strips.
    opt.rect = QRect(rect.left(), bandHeight(), rect.width(), captionHeight());
    opt.section = logicalIndex;
    opt.text = c.caption;
    opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.position = QStyleOptionHeader::Middle;
    if (c.sortOrder != SortOrder::None) {
        // Qt draws "down" for ascending.
        opt.sortIndicator = c.sortOrder == SortOrder::Ascending ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
        // A sort position is shown only when at least two ungrouped columns are sorted, since with
        // one the arrow says it all. Columns with sortIndex 0 and 1 then read "(1)" and "(2)".
        int sorted = 0;
        for (const GridColumn &o : grid_->layout_.columns)
            sorted += o.sortOrder != SortOrder::None && o.groupIndex < 0 ? 1 : 0;
        if (sorted > 1 && c.groupIndex < 0)
            opt.text += QStringLiteral(" (%1)").arg(c.sortIndex + 1);
    }
    painter->save();
    const CellStyle look = grid_->headerStyle(logicalIndex);
    if (!look.background && !look.foreground && !look.font) {
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    } else {
        // A title of its own colours: the section, its fill, then the caption and the arrow.
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        // One pixel is left at the right and the bottom so that the section's border stays
        // visible.
        if (look.background)
            painter->fillRect(opt.rect.adjusted(0, 0, -1, -1), *look.background);
        QStyleOptionHeader label = opt;
        if (look.foreground)
            label.palette.setColor(QPalette::ButtonText, *look.foreground);
        if (look.font)
            painter->setFont(*look.font);
        label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
        style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
        if (opt.sortIndicator != QStyleOptionHeader::None) {
            QStyleOptionHeader arrow = opt;
            arrow.rect = style()->subElementRect(QStyle::SE_HeaderArrow, &opt, this);
            style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
        }
    }
    painter->restore();
}

// The base class paints the captions through paintSection first, and the strips above and below
// are drawn over its result. The editors are child widgets, so they still appear on top of the
// filter row's fill.
void GridHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    QPainter p(viewport());
    const int bh = bandHeight();
    if (bh > 0) {
        // One band cell over each run of adjacent visible columns of the same band.
        int runBand = -2, runStart = -1, runEnd = -1;
        auto flush = [&] {
            if (runStart < 0)
                return;
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = QRect(runStart, 0, runEnd - runStart, bh);
            opt.textAlignment = Qt::AlignCenter;
            opt.position = QStyleOptionHeader::Middle;
            // Columns without a band, or of a hidden one, still get a cell, but an empty one, so
            // the band row has no holes.
            if (runBand >= 0 && runBand < grid_->layout_.bands.size() && grid_->layout_.bands[runBand].visible)
                opt.text = grid_->layout_.bands[runBand].caption;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        };
        for (int v = 0; v < count(); ++v) {
            const int logical = logicalIndex(v);
            // A hidden column is skipped without ending the run, so two columns of one band stay
            // under one cell when the column between them is hidden.
            if (isSectionHidden(logical) || logical >= grid_->layout_.columns.size())
                continue;
            const int band = grid_->layout_.columns[logical].band;
            const int x = sectionViewportPosition(logical);
            if (band != runBand || runStart < 0) {
                flush();
                runBand = band;
                runStart = x;
            }
            runEnd = x + sectionSize(logical);
        }
        flush();
    }
    const int fh = filterHeight();
    // The fill reaches across the whole viewport, so the row also looks complete to the right of
    // the last editor.
    if (fh > 0)
        p.fillRect(QRect(0, bh + captionHeight(), viewport()->width(), fh), palette().base());
    if (const int nh = newItemHeight(); nh > 0) {
        const QRect strip(0, bh + captionHeight() + fh, viewport()->width(), nh);
        p.fillRect(strip, palette().alternateBase());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, grid_->newItemRowText_);
    }
}

bool GridHeader::onHandle(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    if (logical < 0)
        return false;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int x0 = sectionViewportPosition(logical), x1 = x0 + sectionSize(logical);
    // Both edges are equally wide although the comparisons differ. With a grip of 4 and a section
    // from 100 to 200, the left edge is 100 to 103 and the right one 196 to 199.
    return pos.x() - x0 < grip || x1 - pos.x() <= grip;
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int bh = bandHeight();
    const int newItemTop = bh + captionHeight() + filterHeight();
    if (event->button() == Qt::LeftButton && newItemHeight() > 0 && pos.y() >= newItemTop && pos.y() < newItemTop + newItemHeight()) {
        event->accept();
        emit grid_->insertRequested();
        return;
    }
    // A press on a caption is only remembered here: mouseMoveEvent turns it into a drag,
    // mouseReleaseEvent into a sort. The edges are left out so that the base class can resize.
    if (event->button() == Qt::LeftButton && pos.y() >= bh && pos.y() < bh + captionHeight() && !onHandle(pos)) {
        pressed_ = logicalIndexAt(pos);
        pressPos_ = pos;
        event->accept();
        return;
    }
    // Without this, an earlier press whose release never arrived could turn a later release into a
    // sort.
    pressed_ = -1;
    if (pos.y() >= bh) // the band row has no resize handles of its own
        QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (pressed_ >= 0 && (event->buttons() & Qt::LeftButton)) {
        if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return;
        const int col = pressed_;
        // Cleared before the drag because exec() runs its own event loop; otherwise the release
        // that ends the drag could count as a click and sort the column.
        pressed_ = -1;
        if (col >= grid_->layout_.columns.size())
            return;
        auto *drag = new QDrag(this);
        drag->setMimeData(columnMime(grid_, grid_->layout_.columns[col].fieldName, false));
        const QRect r(sectionViewportPosition(col), bandHeight(), sectionSize(col), captionHeight());
        drag->setPixmap(viewport()->grab(r));
        // The picture hangs under the cursor at the point where the caption was pressed, not where
        // the drag began.
        drag->setHotSpot(pressPos_ - r.topLeft());
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (pressed_ >= 0) {
        const int col = pressed_;
        pressed_ = -1;
        // Letting go over another column cancels the click without sorting.
        if (logicalIndexAt(event->position().toPoint()) == col)
            grid_->toggleSortFromHeader(col, event->modifiers());
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

// Only the edges pass a double click on. Elsewhere the second press arrives here and not in
// mousePressEvent, so pressed_ stays -1 and the second release does not sort again.
void GridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (onHandle(event->position().toPoint()))
        QHeaderView::mouseDoubleClickEvent(event);
}

void GridHeader::contextMenuEvent(QContextMenuEvent *event)
{
    const int col = logicalIndexAt(event->pos());
    QMenu menu(this);
    if (col >= 0 && col < grid_->layout_.columns.size()) {
        // The actions capture the field name by value, so they do not rely on the column keeping
        // its index.
        const QString field = grid_->layout_.columns[col].fieldName;
        const bool grouped = grid_->layout_.columns[col].groupIndex >= 0;
        menu.addAction(QStringLiteral("Artan Sırala"), this, [=, this] { grid_->sortBy(field, SortOrder::Ascending); });
        menu.addAction(QStringLiteral("Azalan Sırala"), this, [=, this] { grid_->sortBy(field, SortOrder::Descending); });
        menu.addAction(QStringLiteral("Sıralamayı Kaldır"), this, [=, this] { grid_->sortBy(field, SortOrder::None, true); });
        menu.addSeparator();
        if (grouped)
            menu.addAction(QStringLiteral("Gruplamadan Çıkar"), this, [=, this] { grid_->ungroup(field); });
        else
            menu.addAction(QStringLiteral("Bu Kolona Göre Grupla"), this, [=, this] { grid_->groupBy(field); });
        menu.addAction(QStringLiteral("Kolonu Gizle"), this, [=, this] { grid_->setColumnVisible(field, false); });
        menu.addAction(QStringLiteral("Otomatik Genişlik"), this, [=, this] {
            grid_->tableView()->resizeColumnToContents(col);
        });
        menu.addSeparator();
    }
    auto toggle = [&](const QString &text, bool on, auto apply) {
        QAction *a = menu.addAction(text);
        // The check mark is set before connecting, so showing the current state does not call
        // apply.
        a->setCheckable(true);
        a->setChecked(on);
        connect(a, &QAction::toggled, this, apply);
    };
    toggle(QStringLiteral("Gruplama Paneli"), grid_->groupPanelVisible(), [this](bool on) { grid_->setGroupPanelVisible(on); });
    toggle(QStringLiteral("Alt Bilgi"), grid_->footerVisible(), [this](bool on) { grid_->setFooterVisible(on); });
    toggle(QStringLiteral("Grup Alt Bilgi"), grid_->groupFootersVisible(), [this](bool on) { grid_->setGroupFootersVisible(on); });
    toggle(QStringLiteral("Filtre Satırı"), grid_->filterRowVisible(), [this](bool on) { grid_->setFilterRowVisible(on); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Kolon Seçici..."), this, [this] { grid_->showColumnChooser(); });
    menu.addAction(QStringLiteral("Filtre Oluştur..."), this, [this] { grid_->showFilterBuilder(); });
    menu.exec(event->globalPos());
}

// Gives the index before which a dropped column goes. For section 2 at x 100 with width 80, x 130
// gives 2 and x 150 gives 3; to the right of the last section it is the number of columns.
int GridHeader::dropPosition(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    if (logical < 0)
        return pos.x() < 0 ? 0 : int(grid_->layout_.columns.size());
    const int x0 = sectionViewportPosition(logical);
    return pos.x() > x0 + sectionSize(logical) / 2 ? logical + 1 : logical;
}

void GridHeader::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedField(grid_, event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt asks again while the drag moves, so the test of dragEnterEvent is repeated; otherwise a
// foreign drag would seem welcome here.
void GridHeader::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedField(grid_, event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridHeader::dropEvent(QDropEvent *event)
{
    bool fromPanel = false;
    const QString field = droppedField(grid_, event->mimeData(), &fromPanel);
    if (field.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The target is read before ungroup, which may change the sections under the cursor.
    const int before = dropPosition(event->position().toPoint());
    const int from = grid_->columnIndex(field);
    if (fromPanel)
        grid_->ungroup(field);
    // Taking the column out shifts those after it one to the left. Moving column 1 before column 3
    // therefore means target index 2, while a move to the left needs no correction.
    grid_->moveColumn(field, before > from ? before - 1 : before);
}

} // namespace tov::grid::detail
