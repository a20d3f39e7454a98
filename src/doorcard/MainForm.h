#pragma once
// The station's main screen: the reservations and in-house guests that have a room, and the
// card buttons "Kart Yaz", "Kart Oku" and "Kart Sil".
#include "core/TDDSet.h"
#include "doorcard/CardOperations.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QLabel;

namespace tov::db {
class DataSetModel;
}
namespace tov::grid {
class GridView;
}

namespace tov::doorcard {

class StationMessages;

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMain(const QString &libraryPath = LockLibrary::defaultPath(), QWidget *parent = nullptr);
    ~TFMain() override;

    // The station's tables and view, then the list's settings.
    void FormCreate();
    // Options, the list and the encoder library; the station keeps running when the library
    // cannot be used (the clerk is told why).
    void FormShow();

    // The entry point another program uses (Windows: WM_USER with the reservation number).
    void SelectReservation(qint64 reservation);

    GuestRow SelectedRow() const;

    // The login dialog opens first (off for tests that log in themselves).
    bool LoginOnShow = true;

    // Components under their names.
    tov::core::TDDSet tDBG;
    tov::grid::GridView *DBG = nullptr;
    QCheckBox *cbRez = nullptr, *cbCin = nullptr, *cbRack = nullptr, *cbMaster = nullptr, *cbKlima = nullptr;
    QTabWidget *PCKartYaz = nullptr;
    QLineEdit *edtOdano = nullptr;
    QDateTimeEdit *dtCin = nullptr, *dtCout = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *cxButton1 = nullptr;
    QLabel *lblGuest = nullptr;

    CardStation &station() { return station_; }

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void cxButton1Click();
    void PCKartYazChange(int index);
    void cbRackClick();
    void requery();

private:
    void tDBGBeforeOpen();
    void showGuest();

    CardStation station_;
    std::unique_ptr<tov::db::DataSetModel> model_;
    StationMessages *messages_ = nullptr;
    bool libraryReady_ = false;
};

} // namespace tov::doorcard
