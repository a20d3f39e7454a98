/*
 * Carries a window from creation through show and close to deletion, with the one-time steps
 * behind flags. DoCreate runs FormCreate once; showEvent calls it if nobody has, then runs
 * FormShow; done lets FormClose decide whether the window stays, hides or is freed. Deletion by
 * release, by deleteLater or by a plain delete meets in runDestroy, so FormDestroy runs once
 * whichever way is taken. Mouse presses on captions go from eventFilter to RelabelMouseDown and
 * EtiketOku, and both shortcuts go through FormKeyUp. The caption helpers hide the differences
 * between labels, buttons, group boxes and actions from that code.
 */
#include "StdForms/FormTexts.h"
#include "StdForms/FormML.h"
#include "StdForms/FormOpeners.h"
#include "core/Dictionary.h"
#include "core/Globals.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

namespace tov::stdforms {

using namespace tov::core;

namespace {

// The function-local static is built on first use, so a handler can be installed before this
// file's own statics would have been initialised. An empty function means that no dictionary
// editor is installed.
std::function<void(QWidget *)> &languageDictionaryHandler()
{
    static std::function<void(QWidget *)> h;
    return h;
}

// Qt reports class names with their namespaces. "tov::stdforms::TFStdDev" has its last "::" at
// index 13, so the text from index 15, "TFStdDev", is returned; a name without "::" comes back
// whole.
QString unqualified(const char *className)
{
    const QString name = QString::fromLatin1(className);
    const qsizetype at = name.lastIndexOf(QStringLiteral("::"));
    return at < 0 ? name : name.mid(at + 2);
}

// The controls a user can relabel.
bool relabelable(const QWidget *w)
{
    // QLabel derives from QFrame, so the panel test below compares the exact class. Other widgets
    // built on QFrame, such as scroll areas and text editors, are not taken for panels.
    if (qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QGroupBox *>(w))
        return true;
    // A plain panel.
    return w->metaObject() == &QFrame::staticMetaObject;
}

// The TFormML the control belongs to that has the callback, starting at the opener itself.
template <class Member>
void notifyOpener(QWidget *opener, Member member, QWidget *form)
{
    if (!opener)
        return;
    // member points to one of the std::function fields, so this also tests that a callback is set.
    // A form without one is passed over and the search goes on to its parents; the first form that
    // has one is told, and no other.
    if (auto *f = qobject_cast<TFormML *>(opener); f && (f->*member)) {
        (f->*member)(form);
        return;
    }
    for (QWidget *p = opener->parentWidget(); p; p = p->parentWidget())
        if (auto *f = qobject_cast<TFormML *>(p); f && (f->*member)) {
            (f->*member)(form);
            return;
        }
}

QString objectText(const QObject *o)
{
    if (!o)
        return {};
    // The first property that exists decides, even if its text is empty. A plain frame has neither
    // "text" nor "title", so its window title is used.
    for (const char *p : {"text", "title", "windowTitle"}) {
        const QVariant v = o->property(p);
        if (v.isValid())
            return v.toString();
    }
    return {};
}

} // namespace

bool InheritsClassNamed(const QObject *obj, const char *name)
{
    if (!obj)
        return false;
    const QString wanted = QString::fromLatin1(name);
    // The walk starts at the object's own class and climbs to QObject. Comparing names lets this
    // code recognise a form class without including its header.
    for (const QMetaObject *m = obj->metaObject(); m; m = m->superClass())
        if (unqualified(m->className()) == wanted)
            return true;
    return false;
}

QString ControlCaption(const QObject *control)
{
    if (auto *l = qobject_cast<const QLabel *>(control))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(control))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(control))
        return g->title();
    if (auto *a = qobject_cast<const QAction *>(control))
        return a->text();
    return objectText(control);
}

void SetControlCaption(QObject *control, const QString &caption)
{
    if (auto *l = qobject_cast<QLabel *>(control))
        l->setText(caption);
    else if (auto *b = qobject_cast<QAbstractButton *>(control))
        b->setText(caption);
    else if (auto *g = qobject_cast<QGroupBox *>(control))
        g->setTitle(caption);
    else if (auto *a = qobject_cast<QAction *>(control))
        a->setText(caption);
    else if (control && control->property("text").isValid())
        control->setProperty("text", caption);
}

void SetLanguageDictionaryHandler(std::function<void(QWidget *)> handler) { languageDictionaryHandler() = std::move(handler); }

TFormML::TFormML(QWidget *parent) : QDialog(parent)
{
    // Both shortcuts pass fixed modifiers to FormKeyUp, so an override of that method sees them
    // the same way as a direct call.
    auto *dictionary = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), this);
    dictionary->setContext(Qt::WindowShortcut);
    tov::ui::connectGuarded(dictionary, &QShortcut::activated, this, [this] { FormKeyUp(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier); });
    auto *rights = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y), this);
    rights->setContext(Qt::WindowShortcut);
    tov::ui::connectGuarded(rights, &QShortcut::activated, this, [this] { FormKeyUp(Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier); });
}

// By now the derived part of the object is gone, so a FormDestroy started here is the one of this
// class. release and the deferred delete event call runDestroy earlier, while overrides can still
// be reached.
TFormML::~TFormML() { runDestroy(); }

void TFormML::DoCreate()
{
    if (created_)
        return;
    // Set before FormCreate runs, so a show or a second DoCreate from inside FormCreate does not
    // start it again.
    created_ = true;
    FormCreate();
}

void TFormML::release()
{
    runDestroy();
    delete this;
}

void TFormML::runDestroy()
{
    if (destroyed_)
        return;
    // Set before the call, so the later runDestroy from the destructor returns at once, and so
    // does one reached from within FormDestroy.
    destroyed_ = true;
    tov::ui::guarded([this] { FormDestroy(); });
}

// FormShow fills the property from the text of mnuFormCaption. While it is empty the window title
// answers, which is what a rights query before the first show normally gets.
QString TFormML::RightsCaption() const
{
    const QString kept = property("rightsCaption").toString();
    return kept.isEmpty() ? windowTitle() : kept;
}

void TFormML::FormCreate()
{
    // The eight handles around a control being relabelled, with the cursors of a frame.
    static const Qt::CursorShape cursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                               Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    for (int i = 0; i < 8; ++i) {
        auto *node = new QFrame(this);
        node->setObjectName(QStringLiteral("Node%1").arg(i));
        node->setFixedSize(5, 5);
        node->setFrameShape(QFrame::NoFrame);
        node->setAutoFillBackground(true);
        QPalette p = node->palette();
        p.setColor(QPalette::Window, Qt::black);
        node->setPalette(p);
        node->setCursor(cursors[i]);
        node->hide();
        FNodes << node;
    }
    // Widgets made after this point get no filter, so a form's captions must exist before
    // FormCreate of this class runs. The handles are exact QFrames and would pass relabelable,
    // hence the test against FNodes.
    for (QWidget *w : findChildren<QWidget *>())
        if (!FNodes.contains(w) && relabelable(w))
            w->installEventFilter(this);
    // The lists' filter-row hint in the user's language.
    if (ForeignLanguage)
        for (tov::grid::GridView *grid : findChildren<tov::grid::GridView *>())
            if (!grid->filterRowHint().isEmpty())
                grid->setFilterRowHint(Translate(grid->filterRowHint()));
}

void TFormML::FormShow()
{
    notifyOpener(FCSRSender, &TFormML::StdFormOnShow, this);
    QObject *captionItem = findChild<QObject *>(QStringLiteral("mnuFormCaption"));
    // Read before TranslateForm can change the item, because rights are looked up by this text. It
    // is kept only while the property is empty; on a later show the item may already hold a
    // translation.
    const QString untranslated = objectText(captionItem);
    TranslateForm(this);
    if (!NoShowInWindowList && captionItem) {
        if (property("rightsCaption").toString().isEmpty())
            setProperty("rightsCaption", untranslated);
        setWindowTitle(objectText(captionItem));
    }
}

void TFormML::FormClose(CloseAction &action)
{
    // The standard list form governs its own closing.
    if (!InheritsClassNamed(this, "TFStdDev"))
        action = CloseAction::Free;
}

void TFormML::FormDestroy()
{
    // The opener is told first, while the form is still usable. The tab must also go here, because
    // it is found by comparing its QPointer with this form.
    notifyOpener(FCSRSender, &TFormML::StdFormOnDestroy, this);
    if (!NoShowInWindowList)
        RemoveFormTab(this);
}

void TFormML::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // The four modifier bits are masked out and must equal Ctrl+Alt exactly. Ctrl+Alt+Shift+L is
    // refused, while a bit outside the mask, such as the keypad flag, makes no difference.
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)) !=
        (Qt::ControlModifier | Qt::AltModifier))
        return;
    if (key == Qt::Key_L) {
        ShowLanguageDictionary(this);
    } else if (key == Qt::Key_Y) {
        EditFormRights(RightsCaption(), true);
    }
}

void ShowLanguageDictionary(QWidget *form)
{
    if (languageDictionaryHandler())
        languageDictionaryHandler()(form);
    else
        ShowInfo(QStringLiteral("Dil sözlüğü ekranı bu programda yok."));
}

void EditFormRights(const QString &caption, bool clearCache)
{
    if (!AskSystemPassword())
        return;
    // RightsTargetForm is set before the editor is built, so the editor can read it while opening.
    // For the caption "Stok" the filter selects the rows of "Stok" and "Stok Menu"; its outer
    // parentheses keep the OR together when OpenForm joins it to another condition with AND.
    RightsTargetForm = caption;
    const auto editor = FindFormClass(QStringLiteral("TFYetkiTDev"));
    if (!editor) {
        ShowInfo(QStringLiteral("Yetki tanımlama ekranı bu programda yok."));
        return;
    }
    QWidget *form = nullptr;
    OpenForm(*editor, form, 0,
             QStringLiteral("(FORM=") + SqlQuote(caption) + QStringLiteral(" OR FORM=") + SqlQuote(caption + QStringLiteral(" Menu")) + u')',
             true, 0);
    if (clearCache)
        ClearRightsCache();
}

void TFormML::EtiketOku(QWidget *sender)
{
    if (LanguageCode.toUpper() == u"TR")
        return;
    if (GetParam(QStringLiteral("Language"), QStringLiteral("Etikete DblClick Ile Translation Gir"), QStringLiteral("1")) != u"1")
        return;
    const bool messageForm = InheritsClassNamed(this, "TFConfirmMsgForm") || InheritsClassNamed(this, "TFMesajForm");
    const QString current = ControlCaption(sender);
    // The dictionary is keyed by the Turkish text, not by what is on screen. A message form keeps
    // that text in OrgMsg; for other forms it is looked up from the current caption. Cancelling,
    // an empty entry or the Turkish text itself stores nothing and leaves the caption alone.
    const QString turkish = messageForm ? OrgMsg : OriginalOfTranslation(current);
    const auto typed = tov::ui::prompts().enterText(Translate(QStringLiteral("Yeni Etiket")), turkish, current);
    if (!typed || typed->isEmpty() || *typed == turkish)
        return;
    if (messageForm)
        SaveDictionaryText(AsciiUpper(OrgMsg).toUpper(), MessageText, *typed);
    else
        SaveDictionaryText(AsciiUpper(turkish), UiText, *typed);
    SetControlCaption(sender, *typed);
}

void TFormML::RelabelMouseDown(QWidget *control, Qt::KeyboardModifiers modifiers)
{
    if (!control || (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) != (Qt::ControlModifier | Qt::ShiftModifier))
        return;
    // The destructor takes the handles away and clears inReposition on every way out, including an
    // exception from EtiketOku. A label gets no handles, but hiding hidden ones does no harm.
    struct HideAfter {
        TFormML *form;
        ~HideAfter()
        {
            form->HideNodes();
            form->inReposition = false;
        }
    } hide{this};
    if (!qobject_cast<QLabel *>(control)) {
        inReposition = true;
        ShowNodes(control);
    }
    EtiketOku(control);
}

void TFormML::ShowNodes(QWidget *control)
{
    if (!control || FNodes.size() != 8 || !control->parentWidget())
        return;
    // Each handle is 5 pixels wide, so an offset of 2 centres it on the edge. For a control at
    // (10, 20) sized 100 x 30, the first handle is at (8, 18), the second at (58, 18) and the
    // fourth at (108, 33). The order is clockwise from the top left, matching the cursors in
    // FormCreate.
    const int l = control->x(), t = control->y(), w = control->width(), h = control->height();
    const QPoint at[8] = {{l - 2, t - 2},         {l - 2 + w / 2, t - 2}, {l + w - 2, t - 2},     {l + w - 2, t - 2 + h / 2},
                          {l + w - 2, t + h - 2}, {l - 2 + w / 2, t + h - 2}, {l - 2, t + h - 2}, {l - 2, t - 2 + h / 2}};
    for (int i = 0; i < 8; ++i) {
        // The points are in the coordinates of the control's parent, but the handles are children
        // of the form, so they are mapped before the move.
        FNodes[i]->move(control->parentWidget()->mapTo(this, at[i]));
        FNodes[i]->raise();
        FNodes[i]->show();
    }
    FCurrentNodeControl = control;
}

void TFormML::HideNodes()
{
    for (QWidget *n : FNodes)
        n->hide();
}

void TFormML::done(int result)
{
    // Hide is the starting value for a form whose FormClose leaves action alone. None returns
    // before QDialog::done, so the window stays open and a modal loop goes on. The window's close
    // button and Escape come here too, through reject.
    CloseAction action = CloseAction::Hide;
    tov::ui::guarded([&] { FormClose(action); });
    if (action == CloseAction::None)
        return;
    QDialog::done(result);
    if (action == CloseAction::Free) {
        // deleteLater leaves the object alive for a while. The flag lets FindOpenForm and the tab
        // bar treat it as gone in the meantime.
        beingFreed_ = true;
        deleteLater();
    }
}

void TFormML::reject() { done(mrCancel); }

bool TFormML::PressFocusedButton()
{
    auto *button = qobject_cast<QAbstractButton *>(focusWidget());
    if (!button || !button->isEnabled() || !isAncestorOf(button))
        return false;
    button->click();
    return true;
}

void TFormML::showEvent(QShowEvent *event)
{
    if (!created_)
        tov::ui::guarded([this] { DoCreate(); });
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window. It must not repeat the opener's callback and the translation.
    if (!event->spontaneous())
        tov::ui::guarded([this] { FormShow(); });
}

bool TFormML::event(QEvent *event)
{
    // Handled before QDialog::event, which deletes the object on this event; here virtual calls
    // still reach the derived FormDestroy.
    if (event->type() == QEvent::DeferredDelete)
        runDestroy();
    return QDialog::event(event);
}

bool TFormML::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
        if ((mouse->modifiers() & both) == both) {
            auto *control = qobject_cast<QWidget *>(watched);
            tov::ui::guarded([&] { RelabelMouseDown(control, mouse->modifiers()); });
            // The press is consumed, so relabelling a button does not also click it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QPushButton *FormButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A push button with a dialog above it is auto-default unless told otherwise.
    b->setAutoDefault(false);
    return b;
}

} // namespace tov::stdforms
