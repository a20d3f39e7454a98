/*
 * Builds the common dialog frame and gives it its behaviour on show, on close and on Enter.
 * FormShow reads the window title and, with the rights parameter on, walks the child widgets, so a
 * descendant must have set its caption and made its controls by then. The buttons go through
 * virtual handlers which, unless overridden, end the dialog with mrOk or mrCancel. FormClose then
 * hides or frees it depending on Modal.
 */
#include "StdForms/Simple.h"
#include "StdForms/FormOpeners.h"
#include "core/Globals.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "platform/ui/Guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tov::stdforms {

using namespace tov::core;

namespace {

bool isDataGrid(const QWidget *w)
{
    // A null widget gives false: the cast fails and property() is not reached. FormKeyDown relies
    // on this when nothing has the focus.
    return qobject_cast<const QAbstractItemView *>(w) && w->property("dataAware").toBool();
}

} // namespace

bool IsDataAwareControl(const QWidget *widget)
{
    if (!widget)
        return false;
    if (widget->property("dataAware").toBool())
        return true;
    // The property can only add a widget: one set to false does not exclude a class with TDB in
    // its name.
    return QString::fromLatin1(widget->metaObject()->className()).contains(QStringLiteral("TDB"));
}

TFSimple::TFSimple(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FSimple"));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    Panel2 = new QGroupBox(QStringLiteral("Adı"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *top = new QHBoxLayout(Panel2);
    top->addStretch();
    SBHelp = new QToolButton(Panel2);
    SBHelp->setObjectName(QStringLiteral("SBHelp"));
    SBHelp->setText(QStringLiteral("&Help"));
    SBHelp->setAutoRaise(true);
    SBHelp->setFocusPolicy(Qt::NoFocus);
    top->addWidget(SBHelp);
    btnStartDesign = new QToolButton(Panel2);
    btnStartDesign->setObjectName(QStringLiteral("btnStartDesign"));
    btnStartDesign->hide();

    Panel3 = new QGroupBox(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));

    Panel1 = new QGroupBox(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->addStretch();
    Panel44 = new QGroupBox(Panel1);
    Panel44->setObjectName(QStringLiteral("Panel44"));
    Panel44->setFlat(true);
    auto *buttons = new QHBoxLayout(Panel44);
    buttons->setContentsMargins(0, 0, 0, 0);
    BtnPost = new QPushButton(QStringLiteral("&Kaydet"), Panel44);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    // Buttons in a QDialog are autoDefault unless told otherwise, and Enter could then press one
    // from a field instead of moving on.
    BtnPost->setAutoDefault(false);
    BtnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), Panel44);
    BtnVazgec->setObjectName(QStringLiteral("BtnVazgec"));
    BtnVazgec->setAutoDefault(false);
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    bottom->addWidget(Panel44);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel2);
    layout->addWidget(Panel3, 1);
    layout->addWidget(Panel1);

    // The lambda makes a virtual call at click time, so a descendant's override runs although the
    // connection is made in the base constructor.
    tov::ui::connectGuarded(BtnPost, &QPushButton::clicked, this, [this] { BtnPostClick(); });
    tov::ui::connectGuarded(BtnVazgec, &QPushButton::clicked, this, [this] { BtnVazgecClick(); });
    tov::ui::connectGuarded(SBHelp, &QToolButton::clicked, this, [this] { SBHelpClick(); });
}

void TFSimple::FormShow()
{
    Panel2->setTitle(windowTitle());
    TFormML::FormShow();
    if (GetParam(QStringLiteral("Sipmle Formlar"), QStringLiteral("Yetkilendirme"), QStringLiteral("0")) == u"1")
        Yetkilendirme(FSDM ? FSDM->UserG : QString(), RightsCaption());
    CaptionKaydet();
}

void TFSimple::Yetkilendirme(const QString &UG, const QString &FC)
{
    if (!FormRightsActive)
        return;
    SetStatusText(QStringLiteral("User : ") + UG + QStringLiteral("    Form : ") + FC + QStringLiteral("  ve  ") + FC +
                  QStringLiteral(" Menu "));
    // The answer when no USERD row is found: level 1 may save, level 0 may not. A row overrides it
    // with its EKLE value, so level 1 with EKLE false is denied.
    bool allowed = UserLevel > 0;
    // A failed rights query denies.
    try {
        const bool found = OpenReportQuery(
            QStringLiteral("SELECT KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY FROM USERD WHERE KODU = ") +
            SqlQuote(UG) + QStringLiteral(" AND ") + QStringLiteral(" FORM ") + QStringLiteral(" = ") + SqlQuote(AsciiUpper(FC).toUpper()));
        if (found && !FSDM->qRapor.isEmpty())
            allowed = FSDM->qRapor.fieldByName(QStringLiteral("EKLE")).asBoolean();
    } catch (...) {
        allowed = false;
    }
    BtnPost->setEnabled(allowed);
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w == BtnPost || w == BtnVazgec)
            continue;
        // Grids come first because IsDataAwareControl accepts them too and would disable them.
        // Switching only the edit triggers leaves a denied user able to scroll and select. When
        // allowed, AllEditTriggers replaces the triggers the grid had.
        if (auto *grid = qobject_cast<QAbstractItemView *>(w); grid && isDataGrid(w))
            grid->setEditTriggers(allowed ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        else if (IsDataAwareControl(w))
            w->setEnabled(allowed);
    }
    BtnVazgec->setEnabled(true);
}

void TFSimple::CaptionKaydet()
{
    if (GetParam(QStringLiteral("Sistem"), QStringLiteral("Form Adı Kaydet Modu"), QStringLiteral("0")) == u"0")
        return;
    AppendCaptionLine(windowTitle());
}

void TFSimple::BtnPostClick() { done(mrOk); }

void TFSimple::BtnVazgecClick() { done(mrCancel); }

void TFSimple::SBHelpClick() { ShowFormHelp(objectName()); }

void ShowFormHelp(const QString &formName)
{
    QWidget *help = FindOpenForm(QStringLiteral("FHelp"));
    if (!help) {
        const auto cls = FindFormClass(QStringLiteral("TFHelp"));
        if (!cls)
            return;
        help = cls->create();
        help->setObjectName(QStringLiteral("FHelp"));
    }
    // Set before show(), since TFHelp picks the files it loads by this label.
    if (auto *label = help->findChild<QLabel *>(QStringLiteral("LDosya")))
        label->setText(formName);
    help->show();
}

void TFSimple::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    // A modal dialog is only hidden, so its opener can still read the fields after it closes. The
    // action is set after the base call so that this choice is the one that stands.
    if (Modal) {
        action = CloseAction::Hide;
        return;
    }
    RemoveFormTab(this);
    action = CloseAction::Free;
}

void TFSimple::FormDestroy()
{
    TFormML::FormDestroy();
    // Also covers a form destroyed without going through the non-modal branch of FormClose.
    RemoveFormTab(this);
}

bool TFSimple::FormKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget *active = focusWidget();
    if (isDataGrid(active))
        return false;
    // Must precede the move to the next field, or Enter on a focused button would leave it
    // unpressed.
    if (PressFocusedButton())
        return true;
    // Every enabled, visible control counts, tab stop or not.
    QList<QWidget *> order;
    QWidget *w = this;
    do {
        // The focus chain is a ring, so the walk ends on coming back to the dialog itself.
        w = w->nextInFocusChain();
        if (w != this && w->isVisibleTo(this) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && isAncestorOf(w))
            order << w;
    } while (w != this);
    if (order.isEmpty())
        return true;
    const qsizetype at = order.indexOf(active);
    // After the last control it wraps to the first: with three, index 2 gives 3 % 3 = 0. A focus
    // outside the list has index -1 and also leads to 0.
    order.at((at + 1) % order.size())->setFocus(Qt::TabFocusReason);
    return true;
}

void TFSimple::keyPressEvent(QKeyEvent *event)
{
    bool used = false;
    tov::ui::guarded([&] { used = FormKeyDown(event); });
    if (used)
        event->accept();
    else
        TFormML::keyPressEvent(event);
}

} // namespace tov::stdforms
