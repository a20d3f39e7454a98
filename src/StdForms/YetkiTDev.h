#pragma once
// TFYetkiTDev ("Yetki Tanımlama"): the rights rows of USERD for one form, a standard list form.
// Its openers (the base form's Ctrl+Alt+Y, the list forms' rights action, the report query
// dialog) set RightsTargetForm to the caption of the form whose rights are edited and filter the
// list on FORM; they empty the rights cache after it closes. The pop-up menu of the list adds
// every user or group that has no row for the form yet, with all nine rights, and gives or takes
// all rights of the current row.
#include "StdForms/StdDev.h"

class QMenu;

namespace tov::stdforms {

class TFYetkiTDev : public TFStdDev {
    Q_OBJECT
public:
    explicit TFYetkiTDev(QWidget *parent = nullptr);

    QMenu *PopupMenu1 = nullptr;
    QAction *KullanclarEkle1 = nullptr, *GruplarEkle1 = nullptr, *HepsiniVer1 = nullptr, *mYetkileriAl1 = nullptr,
            *KullancTanmlarFormu1 = nullptr;

    void FormShow() override;
    void tDBGNewRecord() override;

    void KullanclarEkle1Click();
    void GruplarEkle1Click();
    void HepsiniVer1Click();
    void mYetkileriAl1Click();

private:
    // Adds a row with all rights for every user (groups: false) or group that has none for the
    // form, after asking.
    void addMissing(bool groups);
    // All nine rights of the current row on or off; the cursor moves on to the next row.
    void setAllRights(bool on, const QString &emptyListMessage);
};

// Registers the form with the form openers ("TFYetkiTDev"); the program entry calls it once.
void InstallRightsEditor();

} // namespace tov::stdforms
