#pragma once
// TFormML: the base of nearly every window of the system. It translates the window's texts when
// it is shown, lets a foreign-language user relabel a caption (Ctrl+Shift+click) and stores the
// new text in the dictionary, tells the form that opened it when it is shown and destroyed,
// frees itself on close (except the standard list form, which governs its own closing), leaves
// the open-forms tab bar when destroyed, and opens the dictionary editor (Ctrl+Alt+L) and the
// rights editor (Ctrl+Alt+Y) for itself.
//
// Constructors only build widgets. FormCreate runs once after construction (Create, the form
// openers, or at the latest the first show), so a form can be built bare.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

class QPushButton;

namespace tov::stdforms {

// Modal results, as the dialogs and their callers agree on them.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

enum class CloseAction { None, Hide, Free, Minimize };

// Unqualified class name of obj or one of its ancestors equals name ("TFStdDev").
bool InheritsClassNamed(const QObject *obj, const char *name);

class TFormML : public QDialog {
    Q_OBJECT
public:
    using TStdFormOnShow = std::function<void(QWidget *form)>;
    using TStdFormOnDestroy = std::function<void(QWidget *form)>;

    explicit TFormML(QWidget *parent = nullptr);
    ~TFormML() override;

    // Builds a form and runs its FormCreate.
    template <class T, class... Args>
    static T *Create(Args &&...args)
    {
        T *form = new T(std::forward<Args>(args)...);
        form->DoCreate();
        return form;
    }
    void DoCreate();
    bool created() const { return created_; }

    // Runs FormDestroy, then deletes the form.
    void release();
    // Closed with the free action and waiting to be deleted.
    bool isBeingFreed() const { return beingFreed_; }

    // Callbacks a form sets on itself to hear about forms it opened.
    TStdFormOnShow StdFormOnShow;
    TStdFormOnDestroy StdFormOnDestroy;

    bool inReposition = false;
    QList<QWidget *> FNodes;                  // the eight relabel handles
    QPointer<QWidget> FCurrentNodeControl;    // the control the handles surround
    QPointer<QWidget> FCSRSender;             // the form (or control) that opened this one
    QString OrgMsg;                           // untranslated text of a message form
    bool NoShowInWindowList = false;          // no tab in the open-forms bar, caption kept
    int Tag = 0;
    bool RunsModal = false;                   // set by the form openers

    // The caption rights are checked against: the form's own caption before any translation.
    QString RightsCaption() const;

    // A form with changes not yet posted (list forms say so); the openers never free it.
    virtual bool HasUnpostedChanges() const { return false; }

    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose(CloseAction &action);
    virtual void FormDestroy();
    // The shortcuts: L and Y with Ctrl and Alt and nothing else.
    virtual void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // Relabels sender: asks the new caption and stores it as its translation.
    virtual void EtiketOku(QWidget *sender);
    void Label20DblClick(QWidget *sender) { EtiketOku(sender); }

    // The relabel handler of the form's labels, buttons, check and radio boxes, group boxes:
    // acts while Ctrl and Shift are both held.
    void RelabelMouseDown(QWidget *control, Qt::KeyboardModifiers modifiers);
    // Puts the eight handles around a control.
    void ShowNodes(QWidget *control);
    void HideNodes();

    void done(int result) override;
    void reject() override;

protected:
    // Enter on a focused button presses it (the forms' Enter otherwise moves to the next box).
    // True when a button took it.
    bool PressFocusedButton();
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runDestroy();
    bool created_ = false;
    bool destroyed_ = false;
    bool beingFreed_ = false;
};

// A push button of a form, named as its component; it is no auto-default button, so Enter in
// the form's boxes does not press it.
QPushButton *FormButton(QWidget *parent, const char *name, const QString &text);

// Hooks for the editors the shortcuts open; the dictionary editor installs itself here.
void SetLanguageDictionaryHandler(std::function<void(QWidget *form)> handler);
// The dictionary editor for the form (a message when the program has none).
void ShowLanguageDictionary(QWidget *form);
// After the system password, the rights editor (TFYetkiTDev) on the rows of the form's caption
// and of its menu, modal; clearCache empties the rights cache afterwards.
void EditFormRights(const QString &caption, bool clearCache);

// The caption text of a control the relabel handler and the dictionary work with.
QString ControlCaption(const QObject *control);
void SetControlCaption(QObject *control, const QString &caption);

} // namespace tov::stdforms
