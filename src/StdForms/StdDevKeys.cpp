// The standard list form's keys and mouse wheel: the application event filter, form keys, list cell-editor keys.
#include "StdForms/StdDev.h"

#include "StdForms/DataControls.h"
#include "StdForms/LookupFields.h"
#include "StdForms/SolarDatePicker.h"
#include "StdForms/StdDevInternal.h"
#include "core/Session.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWheelEvent>

namespace tov::stdforms {

using namespace tov::core;
using namespace stddev;

namespace {

// The standard forms' view of the application's events: keys go to the form they belong to
// before its controls see them, and mouse-wheel turns move the focused list. One object serves
// every standard form; it lives while any exists.
class StdDevAppEvent : public QObject {
public:
    static void attach()
    {
        if (count_++ == 0) {
            instance_ = new StdDevAppEvent;
            qApp->installEventFilter(instance_);
        }
    }
    static void detach()
    {
        if (--count_ == 0) {
            delete instance_;
            instance_ = nullptr;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Wheel)
            return TFStdDev::AppEventMessage(static_cast<QWheelEvent *>(event));
        if (type != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        // A key goes first to the focused control and then, when ignored, to its parents: the
        // form looks at it once, at its first stop.
        auto *w = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        if (w != focus && !(focus == nullptr && w->isWindow()))
            return false;
        auto *form = qobject_cast<TFStdDev *>(w->window());
        if (!form)
            return false;
        bool swallowed = false;
        tov::ui::guarded([&] { swallowed = form->FormKeyDown(static_cast<QKeyEvent *>(event), w); });
        return swallowed;
    }

private:
    static inline int count_ = 0;
    static inline StdDevAppEvent *instance_ = nullptr;
};

template <class T>
bool inside(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const T *>(w))
            return true;
    return false;
}

} // namespace

void stddev::attachAppEvents() { StdDevAppEvent::attach(); }

void stddev::detachAppEvents() { StdDevAppEvent::detach(); }

bool TFStdDev::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    SetStatusText(focused ? focused->objectName() : QString());
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    if (mods == ctrlShift && key == Qt::Key_F12) {
        RunCalculator();
        return true;
    }
    if (mods == ctrlShift && key == Qt::Key_F11) {
        if (const auto phoneBook = FindFormClass(QStringLiteral("TFRehber"))) {
            QWidget *form = nullptr;
            OpenFormChecked(*phoneBook, form, 0, 0);
        }
        return true;
    }
    const int page = currentPage();
    if ((key == Qt::Key_Home || key == Qt::Key_End) && mods == Qt::NoModifier) {
        // The list (or the detail list) goes to its first or last row; the control still gets the key.
        if (page == 0 && tGrid->isActive()) {
            key == Qt::Key_Home ? tGrid->first() : tGrid->last();
            selectCurrentInGrid();
        } else if (page == 2 && tDetay && tDetay->isActive()) {
            key == Qt::Key_Home ? tDetay->first() : tDetay->last();
            followDataSet(DBD, tDetay);
        }
        return false;
    }
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier)
        return true;
    // A box bound to a field (a lookup's box is bound to its key): Delete clears the field in
    // edit state, Up and Down open the closed list.
    if (auto *combo = qobject_cast<QComboBox *>(focused); combo && mods == Qt::NoModifier)
        for (DataControls *controls : findChildren<DataControls *>()) {
            const QString field = controls->fieldOf(combo);
            if (field.isEmpty() || !controls->dataSet() || !controls->dataSet()->isActive())
                continue;
            if (key == Qt::Key_Delete && HasValueToClear(controls->dataSet()->fieldByName(field))) {
                ClearForDelete(controls->dataSet()->fieldByName(field));
                controls->refresh();
                return true;
            }
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && !combo->view()->isVisible()) {
                combo->showPopup();
                return true;
            }
            break;
        }
    // Delete on a lookup cell of a grid clears the lookup (its key).
    if (key == Qt::Key_Delete && mods == Qt::NoModifier && focused)
        for (const char *view : {"DBG", "RDBD", "DBD"})
            if (auto *grid = findChild<tov::grid::GridView *>(QString::fromLatin1(view));
                grid && (grid == focused || grid->isAncestorOf(focused)))
                if (TDDSet *ds = dataSetOf(grid); ds && ClearLookupCell(*grid, *ds))
                    return true;
    if (key == Qt::Key_Insert && mods == Qt::ControlModifier && page == 1) {
        static const QStringList ownInsert = {QStringLiteral("FAdisyon"), QStringLiteral("FMuhFisi"), QStringLiteral("FStokFis"),
                                              QStringLiteral("FFaturaT"), QStringLiteral("FSiparis"), QStringLiteral("FUretimTalep")};
        if (ownInsert.contains(objectName(), Qt::CaseInsensitive) || !tGrid->isActive())
            return false;
        tGrid->edit();
        tGrid->post();
        tGrid->insert();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!focused)
            return false;
        // A list with its popup open takes the key itself; so does a solar picker Ctrl+Enter,
        // which switches its calendar.
        if (focused->window() != this || ((mods & Qt::ControlModifier) && qobject_cast<TSolarDatePicker *>(focused)))
            return false;
        // Grids and multi-line texts use Enter themselves.
        if (inside<tov::grid::GridView>(focused) || inside<QAbstractItemView>(focused) || inside<QTextEdit>(focused) ||
            inside<QPlainTextEdit>(focused)) {
            if (page == 0)
                RecordNoShow();
            return false;
        }
        // Anywhere else Enter moves to the next control (Shift+Enter: the previous one), tab stop or not.
        const bool forward = !(mods & Qt::ShiftModifier);
        for (QWidget *w = forward ? focused->nextInFocusChain() : focused->previousInFocusChain(); w && w != focused;
             w = forward ? w->nextInFocusChain() : w->previousInFocusChain())
            if (takesFocus(w, this) && !inside<QTabBar>(w)) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                break;
            }
        return true;
    }
    return false;
}

bool TFStdDev::DBGEditKeyDown(const tov::grid::GridView::EditKey &key, QKeyEvent *event)
{
    const int k = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key.column < 0 || key.column >= DBG->columns().size())
        return false;
    const QString field = DBG->columns()[key.column].fieldName;
    if (key.filterRow) {
        // In a date column Down and Up step the filter's day, from today when it is empty, and
        // the list follows at once.
        const tov::grid::ValueType type = DBG->columnType(field);
        auto *editor = qobject_cast<QLineEdit *>(key.editor);
        if (editor && mods == Qt::NoModifier && (k == Qt::Key_Down || k == Qt::Key_Up) &&
            (type == tov::grid::ValueType::Date || type == tov::grid::ValueType::DateTime)) {
            QDate day = tov::ui::today();
            const QString text = editor->text().trimmed();
            if (!text.isEmpty()) {
                const auto value = tov::grid::parseValue(text, tov::grid::ValueType::Date, DBG->locale());
                if (!value)
                    return false;
                day = value->typeId() == QMetaType::QDateTime ? value->toDateTime().date() : value->toDate();
                day = day.addDays(k == Qt::Key_Down ? 1 : -1);
            }
            const QString next = tov::grid::valueToText(day, tov::grid::ValueType::Date, DBG->locale());
            editor->setText(next);
            editor->setModified(false);
            DBG->setFilterRowText(field, next);
            return true;
        }
        return false; // Enter hands a modified value on by itself
    }
    // Enter on the last column adds a row.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && mods == Qt::NoModifier) {
        int last = -1;
        for (int c = 0; c < DBG->columns().size(); ++c)
            if (DBG->columns()[c].visible && DBG->columns()[c].groupIndex < 0)
                last = c;
        if (key.column == last) {
            DBG->commitEdit();
            AEkleExecute();
            return true;
        }
    }
    return false;
}

bool TFStdDev::AppEventMessage(QWheelEvent *event)
{
    // One notch is 120; finer wheels add up to it.
    static int pending = 0;
    auto *view = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
    const int dy = event->angleDelta().y();
    if (!view || !view->model() || dy == 0)
        return false;
    if ((pending > 0) != (dy > 0))
        pending = 0;
    pending += dy;
    const int steps = pending / 120;
    pending -= steps * 120;
    for (int i = 0; i < std::abs(steps); ++i) {
        const bool down = steps < 0; // turned towards the user
        const int row = view->currentIndex().row();
        const int rows = view->model()->rowCount();
        // The wheel moves within the rows: it neither adds a row at the end nor leaves them at the top.
        if ((down && row >= rows - 1 && !view->model()->canFetchMore({})) || (!down && row <= 0))
            break;
        QKeyEvent press(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
    }
    return true;
}

} // namespace tov::stdforms
