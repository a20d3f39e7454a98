#pragma once
// TFManual "Manual": the manual table MANUAL (topics by index, page, text and picture) on the
// older standard form. "Hafızadan Al" pastes the clipboard's picture into the topic; Delete on
// the picture removes it.
#include "StdForms/StdAdo.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace tov::stdforms {

class TFManual : public TFStdAdo {
    Q_OBJECT
public:
    explicit TFManual(QWidget *parent = nullptr);

    QLineEdit *DBEKonuNo, *DBEKonu, *DBESayfa;
    QTabWidget *PCManual;
    QPlainTextEdit *DBMMetin;
    QLabel *DBImage1;

    // "Hafızadan Al": the clipboard's picture into RESIM.
    void SatirSilClick() override;
    void DBImage1KeyUp(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Registers "TFManual" for the openers (the standard forms' manual command).
void InstallManualForm();

} // namespace tov::stdforms
