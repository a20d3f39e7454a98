#pragma once
// TFSimple: the base of the small OK/Cancel dialogs (password change and entry, printer setup,
// report choosers, mail ...). A title strip shows the window caption, the descendant puts its
// controls into Panel3, and the bottom strip holds "&Kaydet" and "&Vazgeç". Enter moves to the
// next field; with simple-form rights switched on a user without the insert right gets a
// read-only dialog; the caption can be recorded into Users.Cfg for the rights editor.
//
// Data-aware editors are the ones the rights make read-only: widgets whose class name contains
// "TDB", or that carry the dynamic property "dataAware" set to true. A QAbstractItemView with
// "dataAware" is the plain data grid: its editing is switched instead, and Enter stays with it.
#include "StdForms/FormML.h"

class QGroupBox;
class QPushButton;
class QToolButton;
class QKeyEvent;

namespace tov::stdforms {

class TFSimple : public TFormML {
    Q_OBJECT
public:
    explicit TFSimple(QWidget *parent = nullptr);

    QGroupBox *Panel1 = nullptr;   // button strip
    QGroupBox *Panel2 = nullptr;   // title strip
    QGroupBox *Panel3 = nullptr;   // the descendant's controls
    QGroupBox *Panel44 = nullptr;  // holds the two buttons
    QPushButton *BtnPost = nullptr;
    QPushButton *BtnVazgec = nullptr;
    QToolButton *SBHelp = nullptr;
    QToolButton *btnStartDesign = nullptr;

    // Set by an opener that shows the dialog modally: the dialog is not freed on close then.
    bool Modal = false;

    void FormShow() override;
    void FormClose(CloseAction &action) override;
    void FormDestroy() override;

    // The rights of user group UG for the dialog captioned FC.
    void Yetkilendirme(const QString &UG, const QString &FC);
    // Records the caption in Users.Cfg when "Form Adı Kaydet Modu" is on.
    void CaptionKaydet();

    virtual void FormTasariminiYukle() {}
    virtual void FExcuteScript(const QString &) {}

protected:
    virtual void BtnPostClick();
    virtual void BtnVazgecClick();
    void SBHelpClick();
    // Enter to the next control in tab order; true when the key was used.
    virtual bool FormKeyDown(QKeyEvent *event);
    void keyPressEvent(QKeyEvent *event) override;
};

// Whether a widget counts as data-aware for the rights (see above).
bool IsDataAwareControl(const QWidget *widget);

// The help window "FHelp" (made when missing) on the manual page of the form's name, not modal.
void ShowFormHelp(const QString &formName);

} // namespace tov::stdforms
