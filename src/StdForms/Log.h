#pragma once
// TFLog "Log Listesi": the record history (view LOGLISTESI over LOG), newest first, read only.
// The list forms open it filtered to one table and record. A deleted record can be put back
// into its table from the logged field values, and a logged statement can be handed to the
// text template designer.
#include "StdForms/StdDev.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tov::stdforms {

class TFLog : public TFStdDev {
    Q_OBJECT
public:
    explicit TFLog(QWidget *parent = nullptr);

    QLineEdit *DBTarih = nullptr, *DBSaat = nullptr, *DBDosya = nullptr, *DBKullanici = nullptr, *DBDegisiklik = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QAction *RaporTasarmaGnder1 = nullptr;

    void FormShow() override;
    void RecordShow() override;
    void tDBGAfterScroll() override;
    void SelectRecClick() { RecordShow(); }
    void EditRecClick() { RecordShow(); }
    // "Silinen Kayıdı Geri Al"
    void SpeedButton1Click();
    // "SQL Rapor Tasarıma Gönder"
    void RaporTasarmaGnder1Click();

private:
    void showCurrentRow();
};

} // namespace tov::stdforms
