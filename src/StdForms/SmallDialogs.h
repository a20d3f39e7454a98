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
class QTabWidget;
class QTextEdit;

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

// "Help": a form's manual page (Help/<LDosya>) and the user's notes on it (the same path with
// "Ek" appended). One window, "FHelp", shown without blocking.
class TFHelp : public TFormML {
    Q_OBJECT
public:
    explicit TFHelp(QWidget *parent = nullptr);
    QLabel *LDosya = nullptr;
    QTabWidget *PC = nullptr;
    QTextEdit *HelpText = nullptr;
    QTextEdit *KullaniciText = nullptr;
    QPushButton *BtnKapat = nullptr;
    QAction *Kaydet = nullptr;
    QAction *Yazlabilir1 = nullptr;

    void FormShow() override;
    // Closing hides the window: the next help request shows it again.
    void FormClose(CloseAction &action) override;
    void BtnKapatClick();
    void KaydetClick();
    void Yazlabilir1Click();

    // The manual and notes files of the name in LDosya (reduced to a bare file name).
    QString manualFile() const;
    QString notesFile() const;

private:
    void saveNotes();
};

// "TL-YTL Dönüsüm": old lira amounts to new lira and back, computed in whole kuruş.
class TFYTLCevir : public TFormML {
    Q_OBJECT
public:
    explicit TFYTLCevir(QWidget *parent = nullptr);
    QLineEdit *ETL = nullptr;
    QLineEdit *EYTL = nullptr;
    QPushButton *Btncevir = nullptr;
    QPushButton *BitBtn1 = nullptr;

    // Converts from the box that has the focus (the TL box when neither has it).
    void BtncevirClick();
    // 1,234,567 TL -> 123 kuruş (half a kuruş and more rounds up); kuruş -> TL.
    static qint64 TLToYTLKurus(qint64 tl);
    static qint64 YTLKurusToTL(qint64 kurus) { return kurus * 10000; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fromTL_ = true;
};

} // namespace tov::stdforms
