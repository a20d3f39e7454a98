#pragma once
// Every screen is opened through these routines: they build the form from its registered class,
// apply the logged-in user's rights to it, hand it its filter and mode, show it modally or as a
// reusable window with a tab in the main window's open-forms bar, and free it afterwards.
// A refusal for lack of rights is announced with ShowInfo and the caller goes on.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QTabBar;

namespace tov::stdforms {

// A form class: the class name it is known by ("TFConfig") and how one is built bare, owned by
// the application (a top-level window).
struct FormClass {
    QString name;
    std::function<QWidget *()> create;
};

template <class T>
FormClass formClass(const QString &name)
{
    return FormClass{name, [] { return static_cast<QWidget *>(new T()); }};
}

// The registry of form classes, for the screens that open forms they do not link against (the
// rights editor from the base form's shortcut, menus built from data).
void RegisterFormClass(const FormClass &formClass);
std::optional<FormClass> FindFormClass(const QString &name);

// What the openers need of a standard list form (TFStdDev, TFStdAdo); those forms implement it.
class StdListForm {
public:
    virtual ~StdListForm() = default;
    // The newer standard list form (TFStdDev): it takes the opener's filter as its base filter.
    virtual bool isStdDev() const { return true; }
    // The list dataset's filter (eFilter) and its query.
    virtual QString listFilter() const = 0;
    virtual void setListFilter(const QString &filter) = 0;
    // Base and current filter of the list.
    virtual void setBaseFilter(const QString &filter) = 0;
    virtual void clearListCommandText() = 0;
    virtual QString listCommandText() const = 0;
    // Opens the list again; false when the open failed.
    virtual bool reopenList() = 0;
    // Adds the columns the list's table lacks (after a failed open).
    virtual void repairListTable() = 0;
    virtual void closeList() = 0;
    virtual bool listIsEmpty() const = 0;
    virtual bool listReadOnly() const = 0;
    virtual bool listAllowsModify() const = 0;
    virtual void insertRecord() = 0;
    virtual void editRecord() = 0;
    virtual void setRunsModal(bool modal) = 0;
    // The page the form opens on (0 list, 1 record, 2 detail), before it is shown.
    virtual void setStartPage(int page) { (void)page; }
    // Selection mode on the first page, with filter as its base filter; the form sets
    // SelectedValue and the modal result 99 when the user picks a record.
    virtual void enterSelectionMode(const QString &filter) = 0;
};

// Modes of OpenForm: -1 new record, 0 list, 1 edit the record(s) of the filter, any other value
// the list with the filter added to its own.
void OpenForm(const FormClass &formClass, QWidget *&form, int mode, const QString &filter, bool modal, int tag);
// Modal, with the page index of its page control "PC"; the modal result, 0 when refused.
int OpenFormChecked(const FormClass &formClass, QWidget *&form, int pageIndex, int tag);
// A list form in selection mode; its modal result (99: a record was picked), 0 when refused.
int SelectFromForm(const FormClass &formClass, QWidget *&form, const QString &filter);
// The generic editor of one table or SELECT on the standard list form; 0 when refused. The
// standard list form installs the editor with SetTableEditor; until then the editor is refused
// with a message.
int ShowTableEditor(const QString &tableOrSelect, const QString &filter, const QString &caption);
using TableEditor = std::function<int(const QString &tableOrSelect, const QString &filter, const QString &caption)>;
void SetTableEditor(TableEditor editor);

// Shows the open form named after the sender (a menu item) from its fifth character on.
void ShowNavForm(QObject *sender);

// The open-forms bar "PCForms" at the bottom of the main window, while there is one.
inline QTabBar *FormTabBar = nullptr;
// The bar, made when missing (null without a main window).
QTabBar *EnsureFormTabBar();
void AddFormTab(const QString &caption, QWidget *form);
// A caption with "-": the part before it and at most 20 characters from it on.
void SetFormTabCaption(const QString &caption, QWidget *form);
void SelectFormTab(QWidget *form);
void RemoveFormTab(QWidget *form);
int FormTabIndex(QWidget *form);
// The bar's click handler: shows the active tab's form (a tab whose form is gone goes).
void PCFFormShow();

// In caption record mode, adds the caption to Users.Cfg in the program folder (once).
void RecordFormCaption(const QString &caption);
// Adds the caption to Users.Cfg unless a line holds it already (compared without regard to
// case, Turkish letters included); the file's lines end with CR LF.
void AppendCaptionLine(const QString &caption);

// Frees a form as the openers do (a TFormML runs its FormDestroy first).
void FreeForm(QWidget *form);
// Shows a form modally and frees it afterwards, also when its code threw; gives the modal result.
int ShowModalAndFree(QWidget *form);
// The open form with that name (case-insensitive), not counting forms being freed.
QWidget *FindOpenForm(const QString &name);

} // namespace tov::stdforms
