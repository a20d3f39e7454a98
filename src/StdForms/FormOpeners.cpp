/*
 * Creates windows by registered class, checks the user's rights on them and shows them modally or
 * with a tab in the main window. The openers share one order: create, run FormCreate, choose the
 * page, ask for rights by the form's caption, set the list's filter, show. The caller's form
 * reference is set as soon as the window exists and cleared when it is freed here. A window is
 * found again by its object name, and its tab by the QPointer in the tab's data. List forms are
 * driven through StdListForm; a form without it is just shown.
 */
#include "StdForms/Screens.h"
#include "StdForms/FormOpeners.h"
#include "platform/text/TurkishCase.h"
#include "StdForms/FormML.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Rights.h"
#include "core/SDM.h"
#include "core/Session.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace tov::stdforms {

using namespace tov::core;

namespace {

// Keys are upper case, both on insertion and on lookup, so class names match in any case.
// Registering a name again replaces the earlier entry.
QHash<QString, FormClass> &registry()
{
    static QHash<QString, FormClass> r;
    return r;
}

TableEditor &tableEditor()
{
    static TableEditor e;
    return e;
}

QString owner() { return FSDM ? FSDM->UserG : QString(); }

QString rightsCaptionOf(QWidget *form)
{
    if (auto *f = qobject_cast<TFormML *>(form))
        return f->RightsCaption();
    return form->windowTitle();
}

// A text in NoRightsMessage replaces the whole sentence. Otherwise the flag chooses between two
// spellings of the same refusal, with or without Turkish letters.
QString refusal(const QString &caption, bool withTurkishLetters)
{
    if (!NoRightsMessage.isEmpty())
        return NoRightsMessage;
    return owner() + (withTurkishLetters ? QStringLiteral(" Kodlu Grup veya Kullanıcının ") : QStringLiteral(" Kodlu Grup veya Kullanicinin ")) +
           caption + (withTurkishLetters ? QStringLiteral(" Formunu Açma Yetkisi Yok") : QStringLiteral(" Formunu Acma Yetkisi Yok"));
}

// The cast starts from the widget's run-time class, so a form needs no common base beyond QWidget.
// Null tells the callers that the form is no list.
StdListForm *listForm(QWidget *form) { return dynamic_cast<StdListForm *>(form); }

// The page control "PC" of a form shows the given page.
void showPage(QWidget *form, int page)
{
    if (auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("PC")))
        tabs->setCurrentIndex(page);
    else if (auto *stack = form->findChild<QStackedWidget *>(QStringLiteral("PC")))
        stack->setCurrentIndex(page);
}

bool hasUnpostedChanges(QWidget *form)
{
    auto *f = qobject_cast<TFormML *>(form);
    return f && f->HasUnpostedChanges();
}

void bringForward(QWidget *form)
{
    // A plain show would leave a minimized window minimized, so it is restored first.
    if (form->isMinimized())
        form->showNormal();
    else
        form->show();
    form->raise();
    form->activateWindow();
}

void createStep(QWidget *form)
{
    if (auto *f = qobject_cast<TFormML *>(form))
        f->DoCreate();
}

// Shows a form modally and gives its modal result.
int showModal(QWidget *form)
{
    if (auto *dialog = qobject_cast<QDialog *>(form))
        return dialog->exec();
    // A widget that is no dialog gets its own event loop, ended by its hiding, closing or
    // destruction. The guard is needed because the form may be deleted inside the loop; the result
    // is then 0, as it is when no "modalResult" property was set.
    QPointer<QWidget> guard(form);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    QEventLoop loop;
    struct HideWatcher : QObject {
        QEventLoop *loop;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
                loop->quit();
            return false;
        }
    } watcher;
    watcher.loop = &loop;
    form->installEventFilter(&watcher);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    if (guard)
        guard->removeEventFilter(&watcher);
    return guard ? guard->property("modalResult").toInt() : 0;
}

// ShowModalAndFree, then the caller's reference is cleared.
int showModalThenFree(QWidget *created, QWidget *&form)
{
    try {
        const int result = ShowModalAndFree(created);
        form = nullptr;
        return result;
    } catch (...) {
        // The window is freed even when its modal run throws, so the reference is cleared before
        // the exception goes on.
        form = nullptr;
        throw;
    }
}

// A rights query for a form just made; a query that fails frees the form before it goes on.
template <class Query>
bool rightOf(QWidget *created, QWidget *&form, Query &&query)
{
    try {
        return query();
    } catch (...) {
        // The form has not been shown yet, so no close would ever free it.
        FreeForm(created);
        form = nullptr;
        throw;
    }
}

// "A=1" and "B=2" give "A=1 AND B=2"; an empty current filter gives "B=2" alone. No parentheses
// are added, so a filter containing OR must bring its own.
QString appendFilter(const QString &current, const QString &filter)
{
    return current.trimmed().isEmpty() ? filter : current + QStringLiteral(" AND ") + filter;
}

// The tab bar follows the bottom of a main window that has no layout to put it in.
class BottomDock : public QObject {
public:
    // Parented to the bar, so it is deleted with it. With a main window of 800 x 600 the bar lies
    // at y = 575, 800 wide and 25 high.
    BottomDock(QWidget *main, QTabBar *bar) : QObject(bar), main_(main), bar_(bar)
    {
        main->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    void place() { bar_->setGeometry(0, main_->height() - 25, main_->width(), 25); }
    QWidget *main_;
    QTabBar *bar_;
};

// Null once the form is deleted, since the tab holds a QPointer and does not own the window.
QWidget *tabForm(QTabBar *bar, int index) { return bar->tabData(index).value<QPointer<QWidget>>(); }

} // namespace

void RegisterFormClass(const FormClass &formClass) { registry().insert(formClass.name.toUpper(), formClass); }

std::optional<FormClass> FindFormClass(const QString &name)
{
    const auto it = registry().constFind(name.toUpper());
    if (it == registry().constEnd())
        return std::nullopt;
    return *it;
}

QWidget *FindOpenForm(const QString &name)
{
    // Top-level widgets include hidden ones, so a form that was only hidden is still found and can
    // be shown again. A form waiting for deletion is skipped, so that nobody reuses it.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (auto *f = qobject_cast<TFormML *>(w); f && f->isBeingFreed())
            continue;
        return w;
    }
    return nullptr;
}

int ShowModalAndFree(QWidget *form)
{
    QPointer<QWidget> guard(form);
    int result = 0;
    try {
        result = showModal(form);
    } catch (...) {
        // The form may have freed itself during the loop, which empties the guard. If it is only
        // waiting for its deferred deletion it is released now, and runDestroy still lets
        // FormDestroy run once.
        if (guard)
            FreeForm(guard);
        throw;
    }
    if (guard)
        FreeForm(guard);
    return result;
}

void FreeForm(QWidget *form)
{
    if (!form)
        return;
    // release runs FormDestroy while the object is complete; a widget of another class has no such
    // step.
    if (auto *f = qobject_cast<TFormML *>(form))
        f->release();
    else
        delete form;
}

void OpenForm(const FormClass &formClass, QWidget *&form, int mode, const QString &filter, bool modal, int tag)
{
    // The leading letter is dropped: the class "TFLogin" gets the window name "FLOGIN".
    // FindOpenForm searches for this name, and the login test below compares it.
    const QString name = formClass.name.mid(1).toUpper();
    if (!modal && MdiMode) {
        EnsureFormTabBar();
        if (QWidget *open = FindOpenForm(name)) {
            // The open window comes forward; a list with unposted changes keeps its rows.
            StdListForm *list = listForm(open);
            // The rows are read again only if the filter differs. With the same filter the window
            // just comes forward as it is, even when mode is 1.
            if (list && list->isStdDev() && !hasUnpostedChanges(open) && list->listFilter() != filter) {
                list->setListFilter(filter);
                list->clearListCommandText();
                if (!list->reopenList())
                    list->repairListTable();
                if (mode == 1)
                    list->editRecord();
            }
            bringForward(open);
            SelectFormTab(open);
            form = open;
            return;
        }
    } else if (QWidget *open = FindOpenForm(name)) {
        // Freeing a window with unposted changes would lose them: it comes forward instead.
        if (hasUnpostedChanges(open)) {
            bringForward(open);
            form = open;
            return;
        }
        // A modal opening, or one outside MDI mode, starts with a fresh window, so an older one of
        // the same name goes first.
        tov::ui::guarded([&] { FreeForm(open); });
    }

    QWidget *created = formClass.create();
    form = created;
    created->setObjectName(name);
    createStep(created);
    StdListForm *list = listForm(created);
    if (list && list->isStdDev())
        list->setBaseFilter(filter);
    if (auto *f = qobject_cast<TFormML *>(created)) {
        f->Tag = tag;
        f->RunsModal = modal;
    }
    // With CurrentBranchId "7" the condition reads SUBEID=07 OR SUBEID IS NULL OR SUBEID=0: rows
    // of the branch and rows that belong to none. Without a branch it is true for every row.
    BranchCondition = CurrentBranchId.isEmpty() ? QStringLiteral(" 1=1 ")
                                                : QStringLiteral(" (SUBEID=0") + CurrentBranchId + QStringLiteral(" OR SUBEID IS NULL OR SUBEID=0) ");
    // The sign of mode only separates inserting from editing: -1 and 1 both show page 1. The start
    // page told to a list is limited to 0 to 2, so mode 3 shows page 3 but reports 0.
    showPage(created, std::abs(mode));
    if (list) {
        list->setStartPage(std::abs(mode) <= 2 ? std::abs(mode) : 0);
        list->setRunsModal(modal || !MdiMode);
    }

    const QString caption = rightsCaptionOf(created);
    // The login forms are opened before anyone has rights.
    const bool loginForm = name == u"FLOGIN" || name == u"FLOGIN2";
    if (FormRightsActive && !loginForm) {
        const bool allowed = rightOf(created, form, [&] {
            // A list opened on its list page needs the list right; any other mode needs the edit
            // right or at least the select right. A form that is no list needs the edit right. The
            // caption comes from the form, which is why it is built before the question is asked.
            if (list)
                return mode == 0 ? HasListRight(owner(), caption) : HasEditRight(owner(), caption) || HasSelectRight(owner(), caption);
            return HasEditRight(owner(), caption);
        });
        if (!allowed) {
            FreeForm(created);
            form = nullptr;
            ShowInfo(refusal(caption, true));
            return;
        }
    }

    SelectedValue.clear();
    if (list) {
        if (mode == -1) {
            // A condition that no row meets opens the list empty, so the new record is inserted
            // without loading the table.
            list->setListFilter(QStringLiteral("1=0"));
            list->reopenList();
            list->insertRecord();
        } else if (mode == 1) {
            // Here the filter replaces the list's own instead of being added to it, so the wanted
            // record is found whatever the list normally hides.
            list->setListFilter(filter);
            if (!list->reopenList())
                list->repairListTable();
            if (list->listIsEmpty()) {
                // The text is put together before FreeForm, because list points into the form
                // being freed.
                const QString text = QStringLiteral("Aradığınız kayıt bulunmadı ! (") + list->listCommandText() + u')';
                FreeForm(created);
                form = nullptr;
                ShowWarningMsg(text);
                return;
            }
            // A record that may not be changed is still shown, just not put into edit state.
            if (!list->listReadOnly() && list->listAllowsModify())
                list->editRecord();
        } else if (!filter.isEmpty()) {
            // The list is closed before its filter changes and is not reopened at this point. An
            // empty filter leaves the list and its own filter untouched.
            list->closeList();
            list->setListFilter(appendFilter(list->listFilter(), filter));
        }
    } else {
        RecordFormCaption(caption);
    }

    if (modal || !MdiMode) {
        showModalThenFree(created, form);
    } else {
        // Shown first, because FormShow can set the window title; the tab then takes the final
        // caption.
        created->show();
        AddFormTab(created->windowTitle(), created);
    }
}

int OpenFormChecked(const FormClass &formClass, QWidget *&form, int pageIndex, int tag)
{
    QWidget *created = formClass.create();
    form = created;
    createStep(created);
    showPage(created, pageIndex);
    if (StdListForm *list = listForm(created))
        list->setStartPage(pageIndex);
    bool allowed = true;
    // Only TFormML forms are checked here, and the login form is exempt. Page 0 asks for the list
    // right, any other page for the edit right.
    if (auto *f = qobject_cast<TFormML *>(created); f && FormRightsActive &&
                                                     created->objectName().compare(u"FLogin", Qt::CaseInsensitive) != 0) {
        const QString caption = f->RightsCaption();
        allowed = rightOf(created, form, [&] { return pageIndex != 0 ? HasEditRight(owner(), caption) : HasListRight(owner(), caption); });
    }
    // The tag is kept twice, as the member of a TFormML and as a property that any widget can
    // carry. Zero leaves both as they were.
    if (tag != 0) {
        if (auto *f = qobject_cast<TFormML *>(created))
            f->Tag = tag;
        created->setProperty("Tag", tag);
    }
    if (!allowed) {
        const QString caption = rightsCaptionOf(created);
        FreeForm(created);
        form = nullptr;
        ShowInfo(refusal(caption, false));
        return 0;
    }
    return showModalThenFree(created, form);
}

int SelectFromForm(const FormClass &formClass, QWidget *&form, const QString &filter)
{
    QWidget *created = formClass.create();
    form = created;
    createStep(created);
    StdListForm *list = listForm(created);
    // Selection mode is entered before the page and the rights are settled, and the same filter is
    // added to the list's own further down. The method returns the modal result, or 0 when the
    // right is missing.
    if (list)
        list->enterSelectionMode(filter);
    showPage(created, 0);
    const QString caption = rightsCaptionOf(created);
    bool allowed = true;
    if (FormRightsActive)
        allowed = rightOf(created, form, [&] { return list ? HasListRight(owner(), caption) : HasEditRight(owner(), caption); });
    if (!allowed) {
        FreeForm(created);
        form = nullptr;
        ShowInfo(refusal(caption, false));
        return 0;
    }
    // An empty filter becomes a condition that is true for every row, so it can be joined with AND
    // like any other.
    const QString f = filter.isEmpty() ? QStringLiteral(" 1=1 ") : filter;
    SelectedValue.clear();
    if (list)
        list->setListFilter(appendFilter(list->listFilter(), f));
    else
        RecordFormCaption(caption);
    return showModalThenFree(created, form);
}

void SetTableEditor(TableEditor editor) { tableEditor() = std::move(editor); }

int ShowTableEditor(const QString &tableOrSelect, const QString &filter, const QString &caption)
{
    // The text up to the first space is taken as the name: "CARI ORDER BY KOD" gives "CARI".
    EditorTableName = tableOrSelect.section(u' ', 0, 0);
    const QString title = caption.isEmpty() ? tableOrSelect : caption;
    // The name has to stay set while the editor runs and be cleared afterwards. The destructor
    // does this on the refusals, on the normal return and on an exception.
    struct ClearName {
        ~ClearName() { EditorTableName.clear(); }
    } clear;
    if (FormRightsActive && !HasListRight(owner(), title)) {
        ShowInfo(owner() + QStringLiteral(" Kodlu Grup veya Kullanıcının ") + title + QStringLiteral(" Formunu Açma Yetkisi Yok"));
        return 0;
    }
    if (!tableEditor()) {
        ShowInfo(QStringLiteral("Tablo düzenleme ekranı (standart liste formu) bu programda henüz yok; ") + title +
                 QStringLiteral(" açılamadı."));
        return 0;
    }
    return tableEditor()(tableOrSelect, filter, caption);
}

void ShowNavForm(QObject *sender)
{
    if (!sender)
        return;
    // The first four characters of the sender's name are a prefix: a sender named "abcdFSTOK"
    // brings the window "FSTOK" forward. Nothing happens if that window is not open.
    if (QWidget *form = FindOpenForm(sender->objectName().mid(4)))
        bringForward(form);
}

QTabBar *EnsureFormTabBar()
{
    QWidget *main = MainForm();
    if (!main)
        return nullptr;
    if (auto *bar = main->findChild<QTabBar *>(QStringLiteral("PCForms"))) {
        FormTabBar = bar;
        return bar;
    }
    auto *bar = new QTabBar(main);
    bar->setObjectName(QStringLiteral("PCForms"));
    bar->setFixedHeight(25);
    bar->setTabsClosable(true);
    bar->setExpanding(false);
    bar->setDocumentMode(true);
    // The bar goes where the main window can hold it: a bottom tool bar of a QMainWindow, the end
    // of a top-to-bottom box layout, or else a fixed strip kept in place by BottomDock.
    if (auto *window = qobject_cast<QMainWindow *>(main)) {
        auto *holder = new QToolBar(window);
        holder->setObjectName(QStringLiteral("PCFormsHolder"));
        holder->setMovable(false);
        holder->setFloatable(false);
        holder->addWidget(bar);
        window->addToolBar(Qt::BottomToolBarArea, holder);
    } else if (auto *box = qobject_cast<QBoxLayout *>(main->layout()); box && box->direction() == QBoxLayout::TopToBottom) {
        box->addWidget(bar);
    } else {
        new BottomDock(main, bar);
    }
    bar->show();
    // This signal also comes for the tab that is already current, so clicking it brings its window
    // back to the front. The index is -1 for a click beside the tabs. The clicked tab is made
    // current first because PCFFormShow works on the current one.
    QObject::connect(bar, &QTabBar::tabBarClicked, bar, [bar](int index) {
        tov::ui::guarded([&] {
            if (index >= 0 && index != bar->currentIndex())
                bar->setCurrentIndex(index);
            PCFFormShow();
        });
    });
    QObject::connect(bar, &QTabBar::tabCloseRequested, bar, [bar](int index) {
        tov::ui::guarded([&] {
            // Closing goes through the form's own FormClose, which may refuse. The tab is
            // therefore not removed here; FormDestroy does that once the form really goes.
            if (QWidget *form = tabForm(bar, index))
                form->close();
        });
    });
    QObject::connect(bar, &QObject::destroyed, [bar] {
        // The test keeps a newer bar from being forgotten when an older one is destroyed.
        if (FormTabBar == bar)
            FormTabBar = nullptr;
    });
    FormTabBar = bar;
    return bar;
}

int FormTabIndex(QWidget *form)
{
    QTabBar *bar = FormTabBar;
    if (!bar || !form)
        return -1;
    for (int i = 0; i < bar->count(); ++i)
        if (tabForm(bar, i) == form)
            return i;
    return -1;
}

void AddFormTab(const QString &caption, QWidget *form)
{
    QTabBar *bar = EnsureFormTabBar();
    if (!bar || !form || FormTabIndex(form) >= 0)
        return;
    bar->insertTab(0, QString());
    // The form must be stored before the caption is set, because SetFormTabCaption finds the tab
    // through this data. That is why the tab starts with an empty text.
    bar->setTabData(0, QVariant::fromValue(QPointer<QWidget>(form)));
    SetFormTabCaption(caption, form);
    bar->setCurrentIndex(0);
}

void SetFormTabCaption(const QString &caption, QWidget *form)
{
    const int index = FormTabIndex(form);
    if (index < 0)
        return;
    const qsizetype dash = caption.indexOf(u'-');
    // The part before the first dash stays whole, and from the dash on at most 20 characters
    // follow. With the dash at index 4 the tab shows no more than 24 characters; a caption without
    // a dash is not cut.
    FormTabBar->setTabText(index, dash < 0 ? caption : caption.left(dash) + caption.mid(dash, 20));
    FormTabBar->setTabToolTip(index, form->windowTitle());
}

void SelectFormTab(QWidget *form)
{
    const int index = FormTabIndex(form);
    if (index >= 0)
        FormTabBar->setCurrentIndex(index);
}

void RemoveFormTab(QWidget *form)
{
    if (!FormTabBar)
        return;
    try {
        const int index = FormTabIndex(form);
        if (index >= 0)
            FormTabBar->removeTab(index);
    } catch (const std::exception &e) {
        ShowInfo(QString::fromUtf8(e.what()));
    }
}

void PCFFormShow()
{
    QTabBar *bar = FormTabBar;
    if (!bar)
        return;
    const int index = bar->currentIndex();
    if (index < 0)
        return;
    QWidget *form = tabForm(bar, index);
    auto *f = qobject_cast<TFormML *>(form);
    // A tab can outlast its form or point to one waiting for deletion. Such a tab is removed
    // instead of showing the window.
    if (!form || (f && f->isBeingFreed())) {
        bar->removeTab(index);
        return;
    }
    bringForward(form);
}

void RecordFormCaption(const QString &caption)
{
    if (CaptionRecordMode)
        AppendCaptionLine(caption);
}

void AppendCaptionLine(const QString &caption)
{
    QFile file(tov::text::programFolder() + QStringLiteral("Users.Cfg"));
    // ReadWrite creates the file if it does not exist, so the first caption starts it. If it
    // cannot be opened, the caption is dropped without a message.
    if (!file.open(QIODevice::ReadWrite))
        return;
    QStringList lines;
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    // The comparison ignores case by the Turkish rules, and a caption already listed leaves the
    // file unwritten. The new line itself keeps its original spelling.
    const QString key = tov::text::turkishToUpper(caption);
    for (const QString &line : lines)
        if (tov::text::turkishToUpper(line) == key)
            return;
    lines << caption;
    // Written whole, so a file with older bare line feeds comes out in CR LF throughout.
    file.resize(0);
    // readAll left the position at the old end; writing has to start at the beginning of the
    // emptied file.
    file.seek(0);
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

} // namespace tov::stdforms
