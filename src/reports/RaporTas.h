#pragma once
// TFRaporTas ("Rapor Tasarim "): the workbench of text-template query reports. Line 1 of the
// memo is the report SQL, run into the grid below; from the grid's columns a template skeleton
// is written; the report is tried in the query dialog, saved as a report file, translated, and
// the grid's layout kept with the SQL in a design file under RprX/. One instance, FRaporTas.
#include "StdForms/FormML.h"

#include <QFont>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPrinter;
class QToolBar;

namespace tov::core {
class TDDSet;
}
namespace tov::grid {
class GridView;
}
namespace tov::stdforms {
class StdDevModel;
}

namespace tov::reports {

class TFRaporTas : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFRaporTas(QWidget *parent = nullptr);
    ~TFRaporTas() override;

    // ---- components ----
    QLabel *Ruler = nullptr;
    QPlainTextEdit *MM = nullptr;
    tov::core::TDDSet *q = nullptr; // replaced by a fresh dataset at every run of the SQL
    tov::stdforms::StdDevModel *ds = nullptr;
    tov::grid::GridView *DBG = nullptr;
    QComboBox *tableCB = nullptr;
    QLabel *RCLABEL = nullptr;
    QLineEdit *EBaslik = nullptr;
    QCheckBox *cb1 = nullptr, *CBOto = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *F1RaporuSec = nullptr, *F2SQLCalistir = nullptr, *F3SablonuOlustur = nullptr, *F4RaporuGoster = nullptr,
            *F5TasarimiKaydet = nullptr, *F6DilDegistir = nullptr, *YeniRapor = nullptr, *Kapat1 = nullptr,
            *ListeDegisiklik = nullptr, *FontDegistir = nullptr, *CiktiEkranda = nullptr, *CiktiDos = nullptr, *XMLKaydet = nullptr,
            *SQLOlustur = nullptr, *SatirBirlestir = nullptr, *BuyukHarf = nullptr, *TabloYapisi = nullptr, *AlanlariSec = nullptr,
            *HTMLGonder = nullptr, *ExcelStd = nullptr, *ATovarinExcel = nullptr, *Yazdir = nullptr, *OtoGenislik = nullptr,
            *RefreshColumns = nullptr, *TasarimKaydet = nullptr, *TasarimAc = nullptr;

    // The file last opened with F1, proposed by F5.
    QString LastReportFile;

    void FormShow() override;
    void FormClose(tov::stdforms::CloseAction &action) override;

    // ---- commands ----
    void F1RaporuSecClick();
    // Runs line 1: a query into the grid, any other statement on the database.
    void F2SQLCalistirClick();
    void F3SablonuOlusturClick();
    void F4RaporuGosterClick();
    void F5TasarimiKaydetClick();
    void F6DilDegistirClick();
    void YeniRaporClick();
    void CloseButtonClick();
    void ListeDegisiklikClick();
    void FontDegistirClick();
    void CiktiEkrandaClick();
    void CiktiDosClick();
    void XMLKaydetClick();
    void SQLOlusturClick();
    void SatirBirlestirClick();
    void BuyukHarfClick();
    void TabloYapisiClick();
    // The field chooser on the table box's table; its modal result.
    int AlanlariSecClick();
    void HTMLGonderClick();
    void ExcelStdClick();
    void ATovarinExcelExecute();
    void YazdirClick();
    void OtoGenislikClick();
    void RefreshColumnsClick();
    void TasarimKaydetClick();
    void TasarimAcClick();

    // Fills the table box with the main database's tables and views (when it drops down).
    void FillTableList();
    // Where the ruler's text starts: over the memo's first column as it is scrolled.
    int RulerOffset() const;
    // The memo's font, kept for this computer.
    void SetMemoFont(const QFont &font);
    // The grid on the printer, its page header the title.
    void PrintGrid(QPrinter &printer);
    // One text of F6: the proposal of the sentence dictionary, changed by the user in the
    // replace-word prompt and stored in the dictionary. Tests replace it.
    std::function<QString(const QString &text)> TranslateText;
    // Asked by "Font Degistir"; nothing chosen: nothing. Tests replace it.
    std::function<std::optional<QFont>(const QFont &current)> ChooseFont;
    // Asked by "Yazdır" to set the printer up; false: not printed. Tests replace it.
    std::function<bool(QPrinter &printer)> PrintDialog;

    // Whether the user may run statements that are not queries from the SQL line.
    bool MayRunStatements() const;
    // The folder of the design files, made when missing.
    static QString DesignFolder();

private:
    QString sqlLine() const;
    void placeRuler();
    void newDataSet();
    void makeColumns();
    void runStatement(const QString &sql);
    QString translateWithDictionary(const QString &text);
    QString tableBoxName() const;
    // Runs work with the dataset's fields shown as the grid's columns are, all shown again after.
    void withFieldsOfTheGrid(const std::function<void()> &work);
};

// Registers the designer's form class "TFRaporTas", so the list forms and the record history,
// which cannot link the reports, find it by name (and its memo as "MM").
void InstallTemplateDesigner();

// The single designer window (FRaporTas), or null when none is open.
TFRaporTas *FindRaporTas();

// The list screens' way in: the SQL becomes a new line of the memo and the designer is shown
// modally and freed. When a designer is already open it is raised with the line added.
void ShowRaporTasWithSql(const QString &sql);

// The query dialog's way in: the report file fills the memo and the designer is shown modally
// and freed; when it is already open (the query dialog was opened from it) it is only raised.
void ShowRaporTasOnFile(const QString &reportFile);

// How F4 tries a report: by default the query dialog TFFilitre, shown modally on the report file
// just written. Tests replace it; an empty one puts the query dialog back. Returns the one replaced.
using ReportTrial = std::function<void(const QString &reportPath)>;
ReportTrial SetReportTrial(ReportTrial trial);

} // namespace tov::reports
