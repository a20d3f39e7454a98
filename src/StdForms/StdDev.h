#pragma once
// TFStdDev: the standard list/record/detail screen every list of the system derives from. The
// list page shows the rows of its list dataset on a GridView; every filter, date range, tab,
// branch choice and sort becomes SQL on the dataset, which re-queries the server. The record
// page completes inserts and edits, the detail page shows a second dataset linked to the
// current row. Each form reads its settings from its FORMLAR row (made on first creation) and
// switches its actions by the user's rights digits.
//
// The record page can hold a record grid (RDBD) over a second dataset (FtRec): a descendant
// gives RDBD a model over its dataset (a StdDevModel) in its constructor, and the grid is shown
// exactly when it has one. Descendants that want to hear about the list dataset's events
// override the tDBG... handlers and call them as inherited; tDBG's event callbacks are the
// form's own.
//
// Keys: the form sees every key of its controls first (FormKeyDown), and while any standard
// form exists a turn of the mouse wheel moves the focused row of the focused list by one.
#include "StdForms/FormML.h"
#include "StdForms/FormOpeners.h"
#include "core/TDDSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QDate>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <span>

class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTabBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWheelEvent;

namespace tov::stdforms {

class TSolarDatePicker;

// The value type (a QMetaType id) the grid works with for a field type.
int FieldMetaType(tov::db::FieldType type);

// A dataset model that also tells the grid each column's field name and value type, and takes
// the values typed into the grid's cells: the dataset moves to the edited row and, when it is
// browsing, starts an edit by itself only with auto-edit on (a data source's AutoEdit).
class StdDevModel : public tov::db::DataSetModel {
    Q_OBJECT
public:
    using tov::db::DataSetModel::DataSetModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Replaces the shown text of a cell (row, column, text as the dataset gives it); none: as given.
    std::function<QString(int row, int column, const QString &text)> displayText;
    void setAutoEdit(bool on) { autoEdit_ = on; }
    bool autoEdit() const { return autoEdit_; }

private:
    bool autoEdit_ = true;
};

// One column of a list grid as a list form declares it: field name, caption (UTF-8), width.
struct StdListColumn {
    const char *field;
    const char *caption;
    int width;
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
    QWidget *Panel1 = nullptr, *GBAlt = nullptr; // hidden panels of the list page for descendants
    QLabel *LCount = nullptr;
    tov::grid::GridView *DBD = nullptr;
    // The record page: Panel3 holds the record grid RDBD and the panels PAltToplam and Panel5;
    // LC is the (hidden) layout area. Panel3 goes into TSR's layout at the first show.
    QWidget *Panel3 = nullptr, *PAltToplam = nullptr, *Panel5 = nullptr, *LC = nullptr;
    tov::grid::GridView *RDBD = nullptr;
    QWidget *BMBarCaption = nullptr;
    QToolBar *BMBarSmlStd = nullptr;
    // "&Araçlar" on the small bar: the form's tools.
    QToolButton *mnuSTools = nullptr;
    QWidget *PStdT = nullptr;
    QToolButton *mnuDateSetter = nullptr, *BBBuay = nullptr, *bbOncekGun = nullptr;
    QMenu *mnuDatePeriods = nullptr;
    QDateEdit *SDTP1 = nullptr, *SDTP2 = nullptr;
    QTabBar *TabG = nullptr;
    QLineEdit *BESubeler = nullptr;
    QLabel *mnuFormCaption = nullptr, *mnuRecInfo = nullptr;
    // The status bar (hidden, two panels); panel 0 shows the list dataset's state.
    QWidget *SBar = nullptr;
    QLabel *SBarPanel0 = nullptr, *SBarPanel1 = nullptr;
    tov::core::TDDSet *tDBG = nullptr, *TDBD = nullptr;
    StdDevModel *dsDBG = nullptr, *dsDBD = nullptr;
    int SDTP1Tag = 1; // the initial date range number

    QAction *AFilitre, *ASec, *AEkle, *AYenile, *AGor, *ASil, *ACogalt, *ADetay, *AKaydet, *ADgeri, *ADYenile,
        *AOnceki, *ASonraki, *AIlkKayit, *ASonKayit, *AYazdir, *AListele, *Kapat, *ARecSatirSil, *ADYazdir, *AZorunlu;

    // ---- fields ----
    tov::core::TDDSet *FtRec = nullptr;
    // FtRec's own before-insert handler, kept while SettRec hooks it.
    std::function<void(tov::db::DataSet &)> tRecOrgBeforeInsert;
    QString FGridFilter;
    QStringList FIgnoreList;
    bool YetkiEkle = true, YetkiYenile = true, YetkiSil = true, YetkiSec = true, YetkiCogalt = true,
         YetkiYazdir = true, YetkiListele = true, YetkiDetay = true;
    bool TasarimAktif = true, KayitSayfasiAktif = false;
    QString DETAYTABLO, DETAYKEY, MASTERKEY;
    QString FormMaxKayitSayisi;
    bool Modal = false;
    QString TnmFile, TnmFile2;
    QString RaporDizin; // the print chooser's report folder
    // The list print's titles: the page footer's right title and the page header's right one.
    QString PrintFooterRightTitle, PrintHeaderRightTitle;
    QVector<QVariant> OldRecord; // the row's values before the last delete or copy of KayitSil/CloneRecClick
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
    // The grid (and view: one component here) and dataset of the page in front.
    tov::grid::GridView *AktifGrid = nullptr, *AktifTblView = nullptr;
    tov::core::TDDSet *AktifTable = nullptr;
    bool Maximized = false; // the form opens maximized (FORMLAR.WSTATE 2)
    int FormWidth = 0, FormHeight = 0;

    // Adds the columns to the list grid DBG, in order.
    void AddListColumns(std::span<const StdListColumn> columns);

    // ---- creation, show, close ----
    void FormCreate() override;
    void FormShow() override;
    void FormClose(CloseAction &action) override;
    // Closing from the record page while the list row is being edited asks first (Yes cancels
    // the edit, No keeps the form open). Not yet called when the form closes.
    void FormCloseQuery(bool &CanClose);
    void FormResize();
    bool HasUnpostedChanges() const override;
    void ReadFormValues();
    void FormTasariminiYukle();
    void Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *SMenu = nullptr);
    void SetTarihAralik();
    void KapatExecute();
    void SettRec(tov::core::TDDSet *value);
    void AktifGridBul();
    void AktifTblViewBul();
    void AktifTableBul();

    // ---- the list dataset's events (descendants call them as inherited) ----
    virtual void tDBGBeforeOpen() {}
    // Reports "Grid After Open" to the timing trace.
    virtual void tDBGAfterOpen();
    virtual void tDBGBeforePost() {}
    virtual void tDBGAfterPost() {}
    virtual void tDBGAfterCancel();
    virtual void tDBGBeforeDelete() {}
    virtual void tDBGAfterScroll();
    virtual void tDBGNewRecord() {}
    virtual void tDBGPostError(const tov::db::DbError &error, tov::db::PostErrorAction &action);
    void dsDBGStateChange();

    // ---- solar calendar ----
    // With the solar calendar on, each shown date edit of the form bound to a field (dynamic
    // property "dataField") gives way to a solar date picker in its place (FormCreate).
    QList<QPointer<TSolarDatePicker>> SolarPickers;
    void CreateSolarPickers();
    // The record page shows each picker's field as solar text.
    void FillSolarPickers();
    // A picker was left: its date goes into the list dataset's field.
    void PersianDateExit(TSolarDatePicker *Sender);

    // ---- keys ----
    // Every key of the form's controls, before the control: true swallows it.
    virtual bool FormKeyDown(QKeyEvent *event, QWidget *focused);
    // Keys in the list grid's cell and filter row editors; true swallows the key.
    bool DBGEditKeyDown(const tov::grid::GridView::EditKey &key, QKeyEvent *event);
    // A mouse-wheel turn anywhere in the application while a standard form exists: the focused
    // list moves by one row per notch. True when the turn was used so.
    static bool AppEventMessage(QWheelEvent *event);

    // ---- list ----
    virtual void Filitrele();
    virtual void RecordNoShow();
    void AFilitreExecute();
    // The grid's filter changed: it becomes FGridFilter and the list is read again.
    void DBGDataControllerFilterBeforeChange();
    void DBGDataControllerSortingChanged();
    void mnuDatePeriodsClick(const QString &period);
    void BBBuayClick() { mnuDatePeriodsClick(QStringLiteral("Bu Ay")); }
    void bbOncekGunClick() { mnuDatePeriodsClick(QStringLiteral("Bu Hafta")); }
    void SDTP1Change();
    void BESubelerPropertiesButtonClick();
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
    void ADYazdirExecute() { AYazdir->trigger(); }
    void ARecSatirSilExecute();
    void AZorunluExecute();
    void AddCloneIgnore(const QString &s) { FIgnoreList << s; }
    void ZorunluAlanKontrol();
    QString CTSD_Olustur();
    void tRecBeforeInsert();
    void RDBDDblClick();
    void RDBDNavigatorButtonsButtonClick(tov::grid::GridView::NavigatorButton button, bool &handled);
    void DBDNavigatorButtonsButtonClick(tov::grid::GridView::NavigatorButton button, bool &handled);

    // ---- handlers for descendants' own controls ----
    void KayitSil();
    void CloneRecClick();
    void BtnPostClick();
    void KYazClick();
    void RDBDEnter();
    void BtnDEkleClick();
    void BtnDSilClick();
    void BtnDCogaltClick();
    void DBDExit();
    void cxBtnHazirlaClick() { ADYenileExecute(); }
    void HepsiniSe1Click() { DBG->selectAll(); }
    void DBGCellDblClick() { AYenileExecute(); }
    // Enabled states by rights and the list dataset's state (also run when the app is idle).
    bool AEkleUpdate();
    bool AYenileUpdate();
    bool ASilUpdate();
    bool ACogaltUpdate();
    bool AKaydetUpdate();
    void UpdateActions();
    int currentPage() const;
    void showPage(int page);

    // ---- layouts, printing, exports and the form's tools ----
    QAction *AFormTasKaydet, *AKolonTasSifirla, *AOtoKolonGenis, *AEkranaSig, *AGruplama, *AAltBilgi, *AGrupAltBilgi,
        *AGFilitre, *AHizliMod, *AOtoEdit, *ARaporlama, *AExceleGonder, *ATextGonder, *AHTMLGonder, *AXMLGonder, *AElExcel,
        *ADexcel, *ACopyClip, *AExceldenOku, *ATumunuSec, *ATumBirak, *AKayitGecmisi, *ABelgeler, *AYetkiler, *AFormTasAc,
        *AFormSil, *AFormBoyutlariniKaydet, *AFormCalismaParametreleri, *AShowSQL, *ADilTablo, *BBDosyadanOku;
    // The list-only switches of the navigation bar (hidden on the record and detail pages).
    QToolButton *BBGruplama = nullptr, *BBAltBilgi = nullptr, *BBGrupAltBilgi = nullptr, *BBGFilitre = nullptr,
                *dxBarButton31 = nullptr;
    // The send-list menu under "&Gönder".
    QMenu *mnuListeGonder = nullptr;
    // Set by a descendant (or at the first documents action): the document number of the rows'
    // files in a shared documents folder.
    QString FBelgeBelgeNo;
    // A sub-folder of the report folder for a descendant's own print layouts.
    QString FOzelYazdirDizin;

    // Grid layouts of DBG, RDBD and DBD in TnmFile2, each under its view's name.
    void AlanlariOku();
    void ListeAlanlariniKaydet();
    void AFormTasKaydetExecute() { ListeAlanlariniKaydet(); }
    void AKolonTasSifirlaExecute();
    void AOtoKolonGenisExecute();
    void AEkranaSigExecute();
    void AGruplamaExecute();
    void AAltBilgiExecute();
    void AGrupAltBilgiExecute();
    void AGFilitreExecute();
    void AHizliModExecute();
    bool AHizliModUpdate() const { return !GridMode; }
    void AOtoEditExecute();
    // The list reads only what it shows while on (the quick mode); off, every row is read.
    bool GridMode = true;
    void AYazdirExecute();
    void AListeleExecute();
    void ARaporlamaExecute();
    void AExceleGonderExecute();
    void ATextGonderExecute();
    void AHTMLGonderExecute();
    void AXMLGonderExecute();
    void AElExcelExecute();
    void ADexcelExecute();
    void ACopyClipExecute();
    void AExceldenOkuExecute() { ExceldenOku(); }
    void ExceldenOku();
    void ATumunuSecExecute();
    void ATumBirakExecute();
    void AKayitGecmisiExecute();
    void ABelgelerExecute();
    void AYetkilerExecute();
    void AFormTasAcExecute();
    void AFormSilExecute();
    void btnFormBoyutlariniKaydetClick();
    void btnFormCalismaParametreleriClick();
    void AShowSQLExecute();
    void ADilTabloExecute();
    // Handlers a descendant may wire to its own menus.
    void KaytTarihesiLog1Click();
    void YetkiTanmlar1Click();
    void LanguageDesign1Click();
    void RaporFormat1Click() { openTemplateFile(QString(), QStringLiteral(".Lst")); }
    void YazdrFormat1Click() { openTemplateFile(QString(), QStringLiteral(".Rpf")); }
    void DetayRaporFormu1Click() { openTemplateFile(QStringLiteral("D"), QStringLiteral(".Lst")); }
    void DetayYazdrFormu1Click() { openTemplateFile(QStringLiteral("D"), QStringLiteral(".Rpf")); }
    void elefonRehberi1Click();
    void HesapMakinesi1Click();
    void Manual1Click();
    void ReportClick();
    // "Dosyadan Oku": the rows of a saved recordset file (XML rowset) into the record grid.
    void BBDosyadanOkuClick();
    void BtnDExcelClick();
    // The file a list export is written to: the user's folder, the caption made a file name.
    QString ExportFileName(const QString &extension) const;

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
    // The form's main menu: the menu bar of its layout, else a menu bar named "StdMenu".
    QMenuBar *formMenu() const;
    bool listAllowsModify() const override;
    void insertRecord() override;
    void editRecord() override;
    void setRunsModal(bool modal) override;
    void enterSelectionMode(const QString &filter) override;

protected:
    bool hasCurrentRow() const;
    bool browsing() const;
    // The record page is in front with the record grid shown.
    bool recordGridShown() const;
    void selectCurrentInGrid();
    void postErrorHandler(const tov::db::DbError &error, tov::db::PostErrorAction &action) { tDBGPostError(error, action); }
    void resizeEvent(QResizeEvent *event) override;
    // Every close asks FormCloseQuery first; a form that may not close stays as it is.
    void done(int result) override;

private:
    QAction *makeAction(const char *name, const QString &caption);
    // The output actions, menus and switches (built with the form).
    void buildOutputActions();
    // The list-only switches are shown on the list page only.
    void showListSwitches();
    // A grid export of the page in front into file, then opened.
    void exportActiveGrid(int kind, const QString &extension);
    void openTemplateFile(const QString &prefix, const QString &extension);
    // Records of the list or the record grid from the lines of a spreadsheet block.
    void importLines(const QStringList &lines, bool withTitles, tov::grid::GridView *target);
    // The dataset of a grid's model (a DataSetModel over a TDDSet), else null.
    static tov::core::TDDSet *dataSetOf(const tov::grid::GridView *grid);
    // The grid's row follows its dataset's current row.
    static void followDataSet(tov::grid::GridView *grid, tov::db::DataSet *ds);
    // Copies the current row of ds into a new row (the copy action's rules with listRules).
    void copyRow(tov::db::DataSet &ds, bool listRules);
    bool deleteSelected(tov::grid::GridView *grid, tov::db::DataSet &ds);
    void appendListRow();
    bool keepRecordPage() const;
    QTimer *idle_ = nullptr;
    bool resizing_ = false;
    bool shownOnce_ = false;
};

// Installs the generic table editor (ShowTableEditor) on the standard list form; the program
// entry calls it once.
void InstallStdDevTableEditor();

} // namespace tov::stdforms
