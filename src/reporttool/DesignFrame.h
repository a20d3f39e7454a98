#pragma once
// TfrmDesign: edits one report definition: its SQL, title, key field, the arrangement and editors
// of its result columns on a grid over real data, the columns' summaries, the default output,
// the page settings and the banded layout; clones, saves, sends to and refreshes from the
// central report database. The report tool's main window carries its actions on its ribbon.
#include "platform/grid/FilterNode.h"
#include "reporttool/ReportPrintLink.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;

namespace tov::db {
class DataSet;
class DataSetModel;
} // namespace tov::db

namespace tov::grid {
struct GridColumn;
struct GridLayout;
} // namespace tov::grid


namespace tov::reporttool {

class PropertyGrid;
class ReportGridView;
class SqlMemo;
class TTovReportDesigner;

class TfrmDesign : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDesign(QWidget *parent = nullptr);
    ~TfrmDesign() override;

    // Edits this definition (not owned).
    void Load(TTovReportDesigner *designer);
    // Runs the memo's SQL into the design grid.
    void ExecuteQuery();
    // Drops the definition and the grid's columns and data.
    void FreeAll();
    bool isLoading() const { return FLoading; }
    TTovReportDesigner *designer() const { return FDesigner; }
    int GetDefatulReportType() const;
    void SetDefaultReportType(int type);

    QString DatabaseName() const { return FDatabaseName; }
    void setDatabaseName(const QString &name) { FDatabaseName = name; }

    // Raised after "Kaydet" with the saved definition.
    std::function<void(TTovReportDesigner *)> OnReportSaved;
    // Raised when the focused column changes (not while loading); null when none.
    std::function<void(const tov::grid::GridColumn *)> OnFocusedColumnChanged;

    // The columns selected in the design grid, by field name; the property grid and the
    // summary menu act on them.
    QStringList FSelectedCells;
    // Selection as a click on a cell of that column does (ctrl: toggles it).
    void CellClick(const QString &fieldName, bool ctrl);
    // Summary kind at a position (0 footer, 1 group footer, 2 group row) for the columns it acts on.
    void ApplySummaryKind(int kind, int position);
    // The summary menu opened over a footer (position 0) or group-footer (1) cell of a column:
    // the kind of that column's summary there is checked.
    void OpenSummaryMenu(const QString &fieldName, int position, bool ctrl);
    // Property grid rows of the focused column / of its summaries.
    void ShowColumnProperties();
    void ShowSummaryProperties();
    // The design grid's focused column (field name), empty when none.
    QString focusedField() const;
    void setFocusedField(const QString &fieldName);
    // The component name of a column that summary items refer to.
    QString columnComponentName(const QString &fieldName) const;
    // Whether the clipboard holds a copied design.
    bool canPasteDesign() const;
    // The focused column's caption / editor class ("Tip Ata" and "Sütun Başlığı" of the window).
    void SetFocusedColumnCaption(const QString &caption);
    void SetFocusedColumnEditor(const QString &propertiesClass);
    // The design grid's view (null while there is none) and its query.
    ReportGridView *gridView() const { return FGridView; }
    tov::db::DataSet *query() const { return Q.get(); }
    // The page settings of the grid's printout.
    ReportPrintLink &printLink() { return printLink_; }

    // Handlers.
    void AKaydetExecute();
    void ASunucuyaGonderExecute();
    void ASunucudanGuncelleExecute();
    void ACogaltExecute();
    void ARprDosyasiAcExecute();
    void ASqlSihirbaziExecute();
    void ARaporuGosterExecute();
    void AFastReportGosterExecute();
    void ACreateDefaultDesignExecute(int kind);
    void AFRAcExecute();
    void AFRTemizleExecute();
    void ASayfaAyarlariExecute();
    void AOnizleExecute();
    void ASutunlariSifirlaExecute();
    void AShowAllColumns(bool visible);
    void AEnUygunGenislikExecute();
    void AFocusNeighbour(int step);
    void AMoveColumn(int step);
    void ACopyDesignExecute();
    void APasteDesignExecute();
    void txtReportIdButtonClick();
    void updateActions();

    // Components.
    SqlMemo *FMemo = nullptr;
    QLineEdit *txtReportTitle = nullptr;
    QTabWidget *DPage = nullptr;
    QWidget *cxGrid1 = nullptr; // the grid level: holds the view
    QComboBox *cbKeyFields = nullptr;
    QLineEdit *txtReportId = nullptr;
    QToolButton *btnReportId = nullptr;
    PropertyGrid *cxVerticalGrid1 = nullptr;
    QWidget *Pivot = nullptr;
    QMenu *mnuSummary = nullptr, *mnuContent = nullptr;

    // Actions, with the captions the ribbon shows.
    QAction *ACalistir = nullptr, *AKaydet = nullptr, *ASunucuyaGonder = nullptr, *ASunucudanGuncelle = nullptr,
            *ACogalt = nullptr, *ARprDosyasiAc = nullptr, *ASqlSihirbazi = nullptr, *ARaporuGoster = nullptr,
            *AFastReportGoster = nullptr, *AFRLazer = nullptr, *AFRNokta = nullptr, *AFRAc = nullptr, *AFRTemizle = nullptr,
            *ASayfaAyarlari = nullptr, *AOnizle = nullptr, *ASutunlariSifirla = nullptr, *ATumSutunlariGizle = nullptr,
            *ATumSutunlariGoster = nullptr, *AEnUygunGenislik = nullptr, *AOncekiSutun = nullptr, *ASonrakiSutun = nullptr,
            *ASolaTasi = nullptr, *ASagaTasi = nullptr, *AColCaption = nullptr, *AColFilterCaption = nullptr,
            *ATumAyarlariKopyala = nullptr, *AYapistir = nullptr;
    // The summary menu's kinds: Yok, Toplam, En Az, En Fazla, Adet, Ortalama (by kind number).
    QVector<QAction *> summaryKinds;

    // Value lists of the property grid.
    static const QStringList &repCurrFormat();
    static const QStringList &repDateFormat();
    static const QStringList &repTypeCaptions();
    static const QStringList &repTypeClasses();
    static const QStringList &summaryKindTexts();

signals:
    // Entering the design grid (the main window shows its context tab).
    void gridEntered();
    void gridLeft();

private:
    void buildActions();
    void setUpView();
    void focusedColumnChanged();
    void columnPropertyEdited(const QString &name, const QString &value);
    void summaryPropertyEdited(const QString &name, const QString &value);
    void rebuildTypeRows(const QString &fieldName);
    void markChanged();
    void freeView();
    void setLayoutKeepingFocus(const tov::grid::GridLayout &layout);
    void bindView();
    void removeColumnsWithoutField();
    // Opens Q again when the grid's order or filter differs from its statement's; true when it
    // did. A statement the database refuses leaves the rows and the grid's filter as they were.
    bool applyGridQuery();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TTovReportDesigner *FDesigner = nullptr;
    QString FDatabaseName = QStringLiteral("RAZEZOVURI");
    bool FLoading = false;
    bool FDestroying = false;
    int summaryPosition_ = 0; // where the summary menu was opened
    ReportGridView *FGridView = nullptr;
    std::unique_ptr<tov::db::DataSet> Q;
    std::unique_ptr<tov::db::DataSetModel> model_;
    ReportPrintLink printLink_;
    QString focused_; // the focused column's field
    QString openOrder_;  // the ORDER BY list of the statement Q is open on
    QString openFilter_; // and its condition on the grid's filter
    tov::grid::FilterNode openFilterNode_; // the grid filter that condition stands for
    bool executing_ = false;
};

} // namespace tov::reporttool
