#pragma once
// TFPrnSetup ("Ekran ve Yazici Ayarlari"): the screen and printer settings of this computer
// and the standard output type.
#include "StdForms/Simple.h"

class QComboBox;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QButtonGroup;
class QToolButton;

namespace tov::reports {

class TFPrnSetup : public tov::stdforms::TFSimple {
    Q_OBJECT
public:
    explicit TFPrnSetup(QWidget *parent = nullptr);

    QComboBox *EkranFontName = nullptr, *EkranFontSize = nullptr;
    QComboBox *WinSatS = nullptr, *WinFontName = nullptr, *WinFontSize = nullptr;
    QComboBox *DosSatS = nullptr;
    QLineEdit *DosKoyu = nullptr, *DosDar = nullptr;
    QButtonGroup *RGCikti = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;

    void FormShow() override;
    void BtnPostClick() override;
    void SpeedButton1Click(); // window font from the report window's font dialog
    void SpeedButton2Click(); // page-printer font likewise
};

} // namespace tov::reports
