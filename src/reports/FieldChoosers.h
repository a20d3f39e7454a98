#pragma once
// Two small dialogs of the text-template reports: TFAlanSec "Alan Seçimi" builds the SELECT of a
// template over one table from the fields the user picks, and TFLCTuru "Çıktı Türünü Seçiniz"
// sets the process-wide output type before a list is printed through a template.
#include "StdForms/FormML.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;

namespace tov::db {
class DataSet;
}

namespace tov::reports {

class TFAlanSec : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFAlanSec(QWidget *parent = nullptr);

    // What the designer hands over before showing: its dataset (used to read the table's
    // fields), the text of its table box, and its memo whose first line receives the SELECT.
    tov::db::DataSet *q = nullptr;
    QString TableName;
    QPlainTextEdit *Memo = nullptr;

    void FormShow() override;
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExAllBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void AktarClick();
    // The statement "&Aktar" writes.
    QString BuildSql() const;

    QListWidget *SrcList, *DstList;
    QPushButton *IncludeBtn, *IncAllBtn, *ExcludeBtn, *ExAllBtn, *UpBtn, *DownBtn, *BtnAktar, *BtnVazgec;
    QComboBox *cbSiralama;
    QCheckBox *Hepsi;

private:
    void moveSelected(QListWidget *from, QListWidget *to);
    void moveAll(QListWidget *from, QListWidget *to);
    void setButtons();
};

// TFKolonD "Kolon Dizayn": the field-choice dialog as the older standard form uses it to choose
// its visible fields. The caller fills both lists and reads the chosen one after OK; the dialog
// only moves fields between them.
class TFKolonD : public TFAlanSec {
    Q_OBJECT
public:
    explicit TFKolonD(QWidget *parent = nullptr);
    void FormShow() override {}
    // The buttons' states after the caller filled the lists.
    void ListsFilled();
};

class TFLCTuru : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFLCTuru(QWidget *parent = nullptr);

    void FormShow() override;
    void RaporlaClick();
    void KapatClick();

    QButtonGroup *RGCiktiTuru;
    QPushButton *Raporla, *Kapat;
};

} // namespace tov::reports
