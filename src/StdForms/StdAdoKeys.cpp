// The older standard form's keys, the resizing of its button bars and the mouse wheel.
#include "StdForms/StdAdo.h"
#include "StdForms/LookupFields.h"
#include "StdForms/SolarCalendar.h"
#include "StdForms/StdAdoRules.h"
#include "StdForms/WaitWindow.h"
#include "core/Session.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>

namespace tov::stdforms {

using namespace tov::core;
using tov::db::DataSetState;
using tov::db::FieldType;
using tov::ui::connectGuarded;

namespace {

// Spreads buttons over equal slots of the bar, each centred in its slot.
void spread(QWidget *bar, const QVector<QPushButton *> &buttons)
{
    if (buttons.isEmpty())
        return;
    const int slot = bar->width() / int(buttons.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *b = buttons[i];
        const int w = std::min(b->sizeHint().width(), std::max(slot - 4, 20));
        b->setGeometry(i * slot + (slot - w) / 2, (bar->height() - 27) / 2, w, 27);
    }
}

} // namespace

// ------------------------------------------------------------------ keys, bars, wheel

bool TFStdAdo::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter sees the whole application's events; only this form's count.
    if (!w || w->window() != this)
        return false;
    if (event->type() == QEvent::MouseButtonPress && w->property("generatedLabel").toBool()) {
        tov::ui::guarded([&] { LClickEvent(static_cast<QLabel *>(w)); });
        return true;
    }
    if (event->type() == QEvent::Resize && watched == PFilter) {
        // The clear button stands at the right end of the filter boxes.
        PFilitreSil->move(PFilter->width() - PFilitreSil->width() - 2, 3);
        PFilitreSil->raise();
    } else if (event->type() == QEvent::Resize && (watched == Panel4 || watched == Panel8)) {
        watched == Panel4 ? Panel4Resize() : Panel8Resize();
    } else if (event->type() == QEvent::MouseButtonDblClick && (watched == PFilter || watched == SBSil)) {
        tov::ui::guarded([this] { ClearFilterBoxes(); });
        return true;
    } else if (event->type() == QEvent::KeyPress && isVisible() && (w == QApplication::focusWidget() || (!QApplication::focusWidget() && w == this))) {
        bool swallowed = false;
        tov::ui::guarded([&] { swallowed = FormKeyDown(static_cast<QKeyEvent *>(event), QApplication::focusWidget()); });
        if (swallowed)
            return true;
    } else if (event->type() == QEvent::Wheel) {
        for (tov::grid::GridView *grid : {DBG, RDBD, DBD})
            if (grid && (grid == w || grid->isAncestorOf(w))) {
                tov::ui::guarded([&] { DBGridMouseWheel(grid, static_cast<QWheelEvent *>(event)->angleDelta().y()); });
                return true;
            }
    } else if (event->type() == QEvent::FocusIn && watched == RDBD) {
        tov::ui::guarded([this] { RDBDEnter(); });
    } else if (event->type() == QEvent::FocusOut && watched == DBD) {
        tov::ui::guarded([this] { DBDExit(); });
    }
    return TFormML::eventFilter(watched, event);
}

bool TFStdAdo::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Delete && (mods & Qt::ControlModifier))
        return true;
    if (key == Qt::Key_F12 && mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        RunCalculator();
        return true;
    }
    if (key == Qt::Key_F11 && mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (const auto phoneBook = FindFormClass(QStringLiteral("TFRehber"))) {
            QWidget *form = nullptr;
            OpenFormChecked(*phoneBook, form, 0, 0);
        }
        return true;
    }
    // The filter boxes: day steps in a date box, Enter filters.
    if (focused && focused->parentWidget() == PFilter) {
        auto *box = qobject_cast<QLineEdit *>(focused);
        if (box && box->property("tag").toInt() == 99 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            QDateTime m = ReadTypedMoment(box->text());
            const QDate d = m.isValid() ? m.date().addDays(key == Qt::Key_Up ? -1 : 1) : tov::ui::today();
            box->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto *picker = qobject_cast<QDateEdit *>(focused);
            if (picker)
                if (QLineEdit *b = filterBox(picker->objectName().mid(3)))
                    b->setText(picker->date().toString(QStringLiteral("dd.MM.yyyy")));
            const bool hadText = (box && !box->text().isEmpty()) || picker;
            Filitrele();
            return hadText;
        }
    }
    if (focused == EAra && EAraKeyUp(key))
        return true;
    if (key == Qt::Key_Escape && tDBG->state() == DataSetState::Browse) {
        if (currentPage() == 0)
            close();
        else if (AP < 1) {
            showPage(0);
            PCChange();
        } else {
            close();
        }
        return true;
    }
    const bool inBottom = focused && GBALt->isAncestorOf(focused);
    if (inBottom)
        return false;
    if (currentPage() == 0 && (key == Qt::Key_End || key == Qt::Key_Home) && !qobject_cast<QLineEdit *>(focused)) {
        key == Qt::Key_End ? tDBG->last() : tDBG->first();
        return true;
    }
    if (key == Qt::Key_Insert && mods == Qt::ControlModifier && currentPage() == 1) {
        static const QStringList exempt = {QStringLiteral("FAdisyon"), QStringLiteral("FMuhFisi"), QStringLiteral("FStokFis"),
                                           QStringLiteral("FFaturaT"), QStringLiteral("FSiparis"), QStringLiteral("FUretimTalep")};
        if (!exempt.contains(objectName(), Qt::CaseInsensitive)) {
            BitBtn10Click();
            return true;
        }
    }
    if (auto *combo = qobject_cast<QComboBox *>(focused)) {
        if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
            // A bound box clears its field (a lookup's box is bound to the key) in edit state.
            const QString bound = RecordControls ? RecordControls->fieldOf(combo) : QString();
            if (!bound.isEmpty() && tDBG->isActive() && HasValueToClear(tDBG->fieldByName(bound))) {
                ClearForDelete(tDBG->fieldByName(bound));
                RecordControls->refresh();
            }
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(QString());
            return false;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::NoModifier) {
            combo->showPopup();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        for (tov::grid::GridView *grid : {DBG, RDBD, DBD})
            if (grid && focused && (grid == focused || grid->isAncestorOf(focused))) {
                tov::db::DataSet *ds = grid == DBG ? tDBG : grid == RDBD ? recordDetailDataSet() : detailDataSet();
                if (ds && ClearLookupCell(*grid, *ds))
                    return true;
            }
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentPage() == 0 && SecModu && focused == SelectRec) {
        SecModu = false;
        done(mrOk);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        tov::grid::GridView *grid = nullptr;
        for (tov::grid::GridView *g : {DBG, RDBD, DBD})
            if (g && focused && (g == focused || g->isAncestorOf(focused)))
                grid = g;
        if (grid) {
            if (grid->isEditing())
                grid->commitEdit();
            int next = grid->currentColumn() + 1;
            while (next < grid->columns().size() && !grid->columns()[next].visible)
                ++next;
            if (next < grid->columns().size()) {
                grid->setCurrentColumn(next);
            } else {
                auto *model = qobject_cast<tov::db::DataSetModel *>(grid->model());
                tov::db::DataSet *ds = model ? model->dataSet() : nullptr;
                if (ds && ds->isActive() && grid->editable() && ds->objectName() != u"tHESAPISL") {
                    if (ds->state() != DataSetState::Browse)
                        ds->post();
                    ds->append();
                }
                grid->setCurrentColumn(grid->firstVisibleColumn());
            }
            if (grid == DBG)
                RecordNoShow();
            return true;
        }
        if (qobject_cast<QAbstractButton *>(focused))
            return PressFocusedButton();
        if (qobject_cast<QPlainTextEdit *>(focused))
            return false;
        if (focused && isAncestorOf(focused)) {
            focusNextChild();
            return true;
        }
    }
    return false;
}

void TFStdAdo::Panel4Resize()
{
    spread(Panel4, {NewRec, EditRec, DeleteRec, SelectRec, CloneRec, BtnDetay, PrintRec, Report, btnFilitrele, BtnPost});
}

void TFStdAdo::Panel8Resize() { spread(Panel8, {BtnAdd, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn9, BitBtn8, BitBtn1}); }

void TFStdAdo::PCResize()
{
    // The record area fills its page; the layouts keep it centred as the form is resized.
}

void TFStdAdo::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
    tov::ui::guarded([this] { PCResize(); });
}

void TFStdAdo::DBGridMouseWheel(tov::grid::GridView *grid, int delta)
{
    auto *model = qobject_cast<tov::db::DataSetModel *>(grid->model());
    tov::db::DataSet *ds = model ? model->dataSet() : nullptr;
    if (!ds || !ds->isActive() || ds->isEmpty() || delta == 0)
        return;
    const int lines = std::max(1, QApplication::wheelScrollLines());
    ds->moveBy(delta < 0 ? lines : -lines);
    grid->setCurrentRow(ds->recNo() - 1);
}

} // namespace tov::stdforms
