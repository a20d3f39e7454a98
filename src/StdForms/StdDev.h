#pragma once
// TFStdDev: the standard list/record/detail screen every list of the system derives from. The
// list page shows the rows of its list dataset on a GridView; every filter, date range, tab,
// branch choice and sort becomes SQL on the dataset, which re-queries the server. The record
// page completes inserts and edits, the detail page shows a second dataset linked to the
// current row. Each form reads its settings from its FORMLAR row (made on first creation) and
// switches its actions by the user's rights digits.
#include "StdForms/FormML.h"
#include "StdForms/FormOpeners.h"
#include "core/TDDSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QDate>
#include <QStringList>

class QDateEdit;
class QLabel;
class QLineEdit;
class QMenuBar;
class QTabBar;
class QTabWidget;
class QToolBar;

namespace tov::stdforms {

// A dataset model that also tells the grid each column's field name and value type.
class StdDevModel : public tov::db::DataSetModel {
    Q_OBJECT
public:
    using tov::db::DataSetModel::DataSetModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

class TFStdDev : public TFormML, public StdListForm {
    Q_OBJECT
public:
    explicit TFStdDev(QWidget *parent = nullptr);
    ~TFStdDev() override;

    // ---- components ----
    QTabWidget *PC = nullptr;
    QWidget *TSG = nullptr, *TSR = nullptr, *TSD = nullptr;
    tov::grid::GridView *DBG = nullptr;
    tov::grid::GridView *DBD = nullptr;
    QToolBar *BMBarSmlStd = nullptr;
    QWidget *PStdT = nullptr;
    QDateEdit *SDTP1 = nullptr, *SDTP2 = nullptr;
    QTabBar *TabG = nullptr;
    QLineEdit *BESubeler = nullptr;
    QLabel *mnuFormCaption = nullptr, *mnuRecInfo = nullptr, *SBarPanel0 = nullptr;
    tov::core::TDDSet *tDBG = nullptr, *TDBD = nullptr;
    StdDevModel *dsDBG = nullptr, *dsDBD = nullptr;
    int SDTP1Tag = 1; // the initial date range number

    QAction *AFilitre, *ASec, *AEkle, *AYenile, *AGor, *ASil, *ACogalt, *ADetay, *AKaydet, *ADgeri, *ADYenile,
        *AOnceki, *ASonraki, *AIlkKayit, *ASonKayit, *AYazdir, *AListele, *Kapat;

    // ---- fields ----
    tov::core::TDDSet *FtRec = nullptr;
    QString FGridFilter;
    QStringList FIgnoreList;
    bool YetkiEkle = true, YetkiYenile = true, YetkiSil = true, YetkiSec = true, YetkiCogalt = true,
         YetkiYazdir = true, YetkiListele = true, YetkiDetay = true;
    bool TasarimAktif = true, KayitSayfasiAktif = false;
    QString DETAYTABLO, DETAYKEY, MASTERKEY;
    QString FormMaxKayitSayisi;
    bool Modal = false;
    QString TnmFile, TnmFile2;
    QString FCSRFilitre;
    QString FilitrelemeAlani, TarihFilitresi, TabFilitresi;
    int TabGenisligi = 0;
    QString TabSql, Tabs;
    bool TarihFiltresiAktif = false;
    QString TarihFilitrelemeAlani;
    QString CTSG, CTSR, CTSD;
    int AP = 0;
    bool SecModu = false, Secildi = false;
    QString IslemMode;
    QString StdKayitFormCaption, StdDetayFormCaption;
    QString ZorunluAlan;
    QStringList ZorunluAlanlar;
    bool Browser = false, KaydettenSonraKapatma = false;
    tov::core::TDDSet *tGrid = nullptr;
    tov::core::TDDSet *tDetay = nullptr;
    bool Maximized = false; // the form opens maximized (FORMLAR.WSTATE 2)
    int FormWidth = 0, FormHeight = 0;

    // ---- creation, show, close ----
    void FormCreate() override;
    void FormShow() override;
    void FormClose(CloseAction &action) override;
    bool HasUnpostedChanges() const override;
    void ReadFormValues();
    void Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *SMenu = nullptr);
    void SetTarihAralik();
    void KapatExecute();
    void SettRec(tov::core::TDDSet *value);

    // ---- list ----
    virtual void Filitrele();
    virtual void RecordNoShow();
    void AFilitreExecute();
    // The grid's filter changed: it becomes FGridFilter and the list is read again.
    void DBGDataControllerFilterBeforeChange();
    void DBGDataControllerSortingChanged();
    void mnuDatePeriodsClick(const QString &period);
    void SDTP1Change();
    void TabGChange(int index);
    void ASecExecute();
    bool ASecUpdate();

    // ---- records ----
    virtual void BtnVazgecClick();
    virtual void RecordShow();
    virtual void PCChange();
    virtual void ADetayExecute();
    virtual void UpdateBatch_DigerDetayTablolar() {}
    virtual void CancelBatch_DigerDetayTablolar() {}
    void AEkleExecute();
    void AYenileExecute();
    void AGorExecute();
    void ASilExecute();
    void ACogaltExecute();
    void AKaydetExecute();
    void ADgeriExecute();
    void ADYenileExecute();
    void AIlkKayitExecute();
    void AOncekiExecute();
    void ASonrakiExecute();
    void ASonKayitExecute();
    void AddCloneIgnore(const QString &s) { FIgnoreList << s; }
    void ZorunluAlanKontrol();
    QString CTSD_Olustur();
    // Enabled states by rights and the list dataset's state (also run when the app is idle).
    bool AEkleUpdate();
    bool AYenileUpdate();
    bool ASilUpdate();
    bool ACogaltUpdate();
    bool AKaydetUpdate();
    void UpdateActions();
    int currentPage() const;
    void showPage(int page);

    // ---- StdListForm ----
    QString listFilter() const override;
    void setListFilter(const QString &filter) override;
    void setBaseFilter(const QString &filter) override;
    void clearListCommandText() override;
    QString listCommandText() const override;
    bool reopenList() override;
    void repairListTable() override;
    void closeList() override;
    bool listIsEmpty() const override;
    bool listReadOnly() const override;
    bool listAllowsModify() const override;
    void insertRecord() override;
    void editRecord() override;
    void setRunsModal(bool modal) override;
    void enterSelectionMode(const QString &filter) override;

protected:
    bool hasCurrentRow() const;
    bool browsing() const;
    bool recordGridShown() const { return false; } // the record grid is filled by descendants
    void selectCurrentInGrid();
    void postErrorHandler(const tov::db::DbError &error, tov::db::PostErrorAction &action);

private:
    QAction *makeAction(const char *name, const QString &caption);
    QTimer *idle_ = nullptr;
};

// Installs the generic table editor (ShowTableEditor) on the standard list form; the program
// entry calls it once.
void InstallStdDevTableEditor();

} // namespace tov::stdforms
