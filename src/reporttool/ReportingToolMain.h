#pragma once
// TFReportingToolMain ("Raporlama Aracı"): the report tool's window. Browsing (ShowReports), it
// shows the report tree of a module, one window per program run, from which reports run and are
// designed; designing (DesignReport), it edits one definition modally in the design frame. It
// also copies a module's definitions from the central report database into the setup database.
#include "StdForms/FormML.h"

#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace tov::db {
class Connection;
}

namespace tov::reporttool {

class Ribbon;
class TfrmDesign;
class TfrmTree;
class TTovReportDesigner;

class TFReportingToolMain : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFReportingToolMain(QWidget *parent = nullptr);
    ~TFReportingToolMain() override;

    // The browse window of a module's reports (one per program run; a second call brings it
    // forward and ignores its arguments). listDb null: db.
    static TFReportingToolMain *ShowReports(tov::db::Connection *db, int module, const QString &databaseName,
                                            tov::db::Connection *listDb, const QString &userGroup);
    // Edits the definition modally (it stays the caller's).
    static void DesignReport(TTovReportDesigner *dsg, const QString &databaseName);
    // After a Yes to the question, copies the module's definitions from the central database.
    static void DownloadReportsFromServer(tov::db::Connection *serverCnn, tov::db::Connection *localCnn, int module);
    // The browse window while it exists.
    static TFReportingToolMain *browseWindow();

    void setDatabaseName(const QString &name);
    QString databaseName() const { return FDatabaseName; }

    // Handlers.
    void RaporlaExecute();
    void RaporDuzenleExecute();
    void YetkilendirmeExecute();
    void DownloadExecute();
    void DefaultOutputChosen(int type);
    void ColumnCaptionEdited(const QString &text);
    void RibbonTabChanged(int tab);
    void designGridEntered();
    void designGridLeft();

    void FormCreate() override;
    void FormClose(tov::stdforms::CloseAction &action) override;
    void FormDestroy() override;
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    tov::db::Connection *DB = nullptr;
    tov::db::Connection *DBList = nullptr;
    QString FUserG;

    Ribbon *dxRibbon1 = nullptr;
    // Tabs of the ribbon.
    int tabRapor = -1, tabTasarim = -1, tabGridTasarim = -1, tabServis = -1, tabAgacTasarim = -1, tabAgac = -1;
    QStackedWidget *PC = nullptr;
    QWidget *tsTree = nullptr, *tsDesign = nullptr;
    TfrmTree *frmTree1 = nullptr;
    TfrmDesign *frmDesign1 = nullptr;
    QPushButton *btnRaporla = nullptr;
    QLineEdit *txtColumnCaption = nullptr;
    QAction *ARaporla = nullptr, *ARaporDuzenle = nullptr, *AYetkilendirme = nullptr, *ADownload = nullptr;
    QMenu *mnuDefaultOutput = nullptr, *mnuTipAta = nullptr;
    QActionGroup *grpDefaultOutput = nullptr;

private:
    void buildRibbon();
    void wireFrames();
    void showDefaultOutput();

    QString FDatabaseName = QStringLiteral("RAZEZOVURI");
};


} // namespace tov::reporttool
