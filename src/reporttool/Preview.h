#pragma once
// TFReportingToolPreview: the result of one report after its filter, as a read-only grid, as a
// banded report document (generated from the grid or the report's own design) and as a
// spreadsheet; exports, printing, five saved grid views, and the grid's column filter and sort
// turned into SQL in grid mode. Several previews may be open; each frees itself on close.
#include "reporttool/GridFilterSql.h"
#include "reporttool/ReportDesigner.h"
#include "reporttool/ReportPrintLink.h"

#include "StdForms/FormML.h"

#include <QPointer>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QStandardItemModel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QWidget;

namespace tov::db {
class DataSet;
class DataSetModel;
} // namespace tov::db
namespace tov::grid {
class GridView;
}
namespace tov::report {
class PreparedReport;
class ReportEngine;
class ReportPreview;
} // namespace tov::report

namespace tov::reporttool {

class ReportGridView;
class TfrmFilter;
class ToolRibbon;

class TFReportingToolPreview : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    enum Tab { GridTab = 0, PivotTab = 1, FastReportTab = 2, ExcelTab = 3 };

    explicit TFReportingToolPreview(QWidget *parent = nullptr);
    ~TFReportingToolPreview() override;

    // Opens a preview window for the definition. With AReload the window works on its own copies
    // of the definition and the filter; without it the window takes the definition over (and
    // frees it when it closes) and builds its own filter from AFilter. The window, or null when
    // it closed already (output types 1 and 5).
    static TFReportingToolPreview *ShowReport(TTovReportDesigner *&ADesigner, TfrmFilter *AFilter, TTovReportTypes AType,
                                              bool AReload);

    TTovReportDesigner *Designer = nullptr;    // freed with the window
    TTovReportDesigner *OrgDesigner = nullptr; // the caller's definition
    std::unique_ptr<TfrmFilter> FFilter;
    QString FGridFilter;
    QString FGridOrder;
    bool FBusy = false;

    const QString &FinalSql() const { return FFinalSql; }
    // Stores the text after the BUGUN macro replacement.
    void setFinalSql(const QString &sql);
    // A new filter frame of the window, prepared for Designer, with the given frame's settings.
    void setFilter(const TfrmFilter &filter);

    // ---- data ----
    std::unique_ptr<tov::db::DataSet> Q;    // the server-mode source (definitions with key fields)
    std::unique_ptr<tov::db::DataSet> QAdo; // the dataset grid's query
    bool serverMode() const { return serverModeView_; }
    bool gridMode() const { return gridMode_; }
    void setGridMode(bool on);
    // The query the dataset grid opens (filter and order of the grid around the final SQL).
    QString dataSql() const;
    void openData();  // opens the query of the view
    void closeData();

    // ---- components ----
    ToolRibbon *ribbon = nullptr;
    QStackedWidget *pages = nullptr;
    QLabel *txtTitle = nullptr;      // above the grid
    QLabel *txtTitleExcel = nullptr; // above the spreadsheet
    ReportGridView *cxGrid1 = nullptr; // the report's view, made by ShowReport
    QWidget *gridPage = nullptr;
    QLabel *pivot = nullptr;
    tov::report::ReportPreview *frxPreview = nullptr;
    QTableView *spreadsheet = nullptr;
    QLineEdit *txtPageNo = nullptr;
    QComboBox *cbZoom = nullptr;
    std::array<QLabel *, 3> statusText{}; // panels 0 and 2 (1 unused)
    QWidget *statusProgressPanel = nullptr; // panel 1
    QProgressBar *progress = nullptr;
    QProgressBar *queryProgress = nullptr;
    QWidget *statusGridPanel = nullptr; // panel 3
    QPushButton *btnGridMode = nullptr;

    QAction *AFiltrele, *AOnizle, *AYazdir, *AExcel, *AWeb, *APdf, *ASayfaAyarlari, *AGorunumKaydet, *AKapat;
    std::array<QAction *, 6> AGorunum{}; // 1 to 5
    QActionGroup *views = nullptr;
    QAction *AOzelTasarim, *ADinamikLazer, *ADinamikNokta, *ADurdur, *AMail;
    QAction *AIlkSayfa, *AOncekiSayfa, *ASonrakiSayfa, *ASonSayfa, *AKucult, *ABuyut;
    QAction *AYenidenYukle, *AKaydet, *ATumunuGizle, *ATumunuGoster, *AEnUygunGenislik, *ATasarla;

    // ---- commands ----
    void AFiltreleExecute();
    void AOnizleExecute();
    void AYazdirExecute();
    void AExcelExecute();
    void AWebExecute();
    void APdfExecute();
    void AMailExecute();
    void ASayfaAyarlariExecute();
    void AGorunumKaydetExecute();
    void AGorunumExecute(int number);
    void AOzelTasarimExecute();
    void ADinamikExecute(int kind); // 0 laser, 1 dot matrix
    void ADurdurExecute();
    void AYenidenYukleExecute();
    void AKaydetExecute();
    void ATasarlaExecute();
    void tabChanged(int tab);
    void fillSpreadsheet(bool forceExport);
    // The file behind the spreadsheet page.
    QString spreadsheetFile() const;
    void zoomChosen(const QString &text);
    void showZoom();
    void pageNumberTyped();
    void updateActions();

    // The grid's column filter turned into SQL (grid mode), and the grid mode sort.
    void gridFilterChanged();
    // How the grid filter becomes the query's condition (the dataset's types, the columns' formats).
    GridFilterSqlOptions gridFilterOptions() const;
    void gridSortingChanged();

    // FastReport progress.
    void progressStart();
    void progressStep(const QString &what);
    void progressStop();

    void FormShow() override;
    void FormClose(tov::stdforms::CloseAction &action) override;
    void FormDestroy() override;

    // Previews working on copies of a definition that is being freed stop writing into it.
    static void ForgetDefinition(const TTovReportDesigner *definition);
    // While a modal window is open (the filter form, the design window, the query dialog
    // under them) a window takes input only as one of its windows: the preview belongs to the
    // topmost modal window, and as that one closes, to the next one still open, and at last
    // to the application.
    void BelongToModalWindow();
    QWidget *modalOwner() const { return modalOwner_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setGridModeFlag(bool on);
    void runEngine(tov::report::ReportEngine &engine);
    void printSheet(QPrinter &printer, const QString &caption);
    void buildRibbon();
    void buildStatusBar(QWidget *bar);
    void setupView();
    void prepareData();
    void showReport(tov::report::PreparedReport report);
    QString title() const;

    QString FFinalSql;
    ReportPrintLink CompPrinterLink1; // the grid's page setup
    bool serverModeView_ = false;
    bool gridMode_ = true;
    std::unique_ptr<tov::db::DataSetModel> model_;
    std::unique_ptr<QStandardItemModel> sheet_; // the spreadsheet page's table
    bool cancelRequested_ = false;
    QPointer<QWidget> modalOwner_;
};

} // namespace tov::reporttool
