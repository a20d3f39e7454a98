#pragma once
// TFDosCikti ("Yazici Seçimi"): the printer choice before raw text printing.
#include "StdForms/FormML.h"
#include "platform/print/PrinterList.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tov::reports {

class TFDosCikti : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFDosCikti(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    tov::print::TPrnComboBox *PCB = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Ya&zdir"
    QPushButton *BitBtn2 = nullptr; // "&Vazgeç"
    QProgressBar *ProgressBar1 = nullptr;

    // Opens the dialog's text file of the language folder in the program's editor.
    void FormDblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace tov::reports
