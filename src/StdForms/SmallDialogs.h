#pragma once
// Small dialogs of one task each: ticking items of a list, typing a number on a pad, answering a
// one-line question.
#include "StdForms/FormML.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tov::stdforms {

// "Liste": the caller fills CLB, shows the form modally and reads the ticked items after OK.
class TFLCSecim : public TFormML {
    Q_OBJECT
public:
    explicit TFLCSecim(QWidget *parent = nullptr);
    QListWidget *CLB = nullptr;
    QCheckBox *CBTumu = nullptr;

private:
    void SB1Click();
    void BtnPostClick();
    void CBTumuClick();
};

// "Sayı Girişi": a display and a pad of digits, ",", "CE", "Çık" and "Devam".
class TFRakamGir : public TFormML {
    Q_OBJECT
public:
    explicit TFRakamGir(QWidget *parent = nullptr);
    QLabel *edtTutar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cxButton1Click(const QString &caption);
    void cxButton12Click();
};

// The one-line question: the title strip GBBaslik holds the question, EBilgi the answer.
class TFBilgiSor : public TFormML {
    Q_OBJECT
public:
    explicit TFBilgiSor(QWidget *parent = nullptr);
    QGroupBox *GBBaslik = nullptr;
    QLineEdit *EBilgi = nullptr;
    QPushButton *BtnPost = nullptr;
    QPushButton *BtnVazgec = nullptr;
};

} // namespace tov::stdforms
