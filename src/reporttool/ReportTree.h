#pragma once
// TfrmTree: the report definitions of one module as a tree of categories and reports, from
// RT_REPORTS of the setup database or the central report database, without what the user's
// rights group may not see. The user finds a report by its title, arranges, renames, adds,
// clones and deletes nodes; every change is written to the table at once.
#include "reporttool/ReportDesigner.h"
#include "reporttool/ReportTreeStore.h"

#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QPushButton;

namespace tov::db {
class Connection;
}

namespace tov::reporttool {

// The visible tree; drops only onto categories.
class ReportTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReportTreeWidget(QWidget *parent = nullptr);
    // Handles a drop of the focused node onto target (the frame writes it); false refuses it.
    std::function<bool(QTreeWidgetItem *target)> onDrop;

protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class TfrmFilter;

class TfrmTree : public QWidget {
    Q_OBJECT
public:
    // What each node holds, in this order (the title is also its text).
    enum NodeValue { PARENTID, REPORTID, TITLE, IMGINDEX, ORDERNO, ORDERNO2, REPORTTYPE, GUID, MASTERGUID };

    explicit TfrmTree(QWidget *parent = nullptr);
    ~TfrmTree() override;

    // Remembers the connections, module and rights group and (re)reads the tree from
    // listDb (db when null). Throws DbError when the tree query fails; the tree is then empty.
    void PrepareReports(tov::db::Connection *db, QWidget *frameDesign, int module, const QString &databaseName,
                        tov::db::Connection *listDb, const QString &userGroup);
    // Reads the tree again with the settings of the last PrepareReports.
    void Refresh();
    // Refresh keeping the expanded categories open; then the node of focusGuid, when it is
    // there, is focused with its categories opened (else the first node).
    void Reload(const QString &focusGuid);
    // The focused node's GUID when it is a report (onlyReport) or any node; empty otherwise.
    // The report is prepared first when it is not the one prepared last.
    QString GetSelectedReportUUID(bool onlyReport);
    // Numbers every node by its place in the tree into ORDERNO.
    void Reorder();
    void FreeAll();

    QString DatabaseName() const { return FDatabaseName; }
    void setDatabaseName(const QString &name) { FDatabaseName = name; }
    int Aktif_Modul() const { return FAktif_Modul; }
    tov::db::Connection *listConnection() const { return listDb_; }
    tov::db::Connection *dataConnection() const { return db_; }
    bool isLoading() const { return FLoading; }
    // A title is being edited in place.
    bool isEditingTitle() const { return editingItem_ != nullptr; }

    // The working definition: the focused report once prepared (loaded for preview).
    std::unique_ptr<TTovReportDesigner> dsg;
    // The GUID prepared last (the working definition's).
    QString preparedGuid;

    // Node values.
    static QVariant nodeValue(const QTreeWidgetItem *item, NodeValue value);
    static void setNodeValue(QTreeWidgetItem *item, NodeValue value, const QVariant &v);
    static bool isReport(const QTreeWidgetItem *item);
    static QString nodeGuid(const QTreeWidgetItem *item) { return nodeValue(item, GUID).toString(); }
    // Place of the node among all nodes, depth first from 0; -1 when not in this tree.
    int absolutePosition(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *findNode(const QString &guid) const;
    QTreeWidgetItem *focusedNode() const { return TTree->currentItem(); }

    // The actions (the main window's ribbon shows them).
    void ANewCategoryExecute(bool subCategory);
    void ATreeNewReportExecute();
    void ADeleteExecute();
    void ARenameExecute();
    void AExpandExecute();
    void ACollapseExecute();
    void AMoveUpExecute();
    void AMoveDownExecute();
    void AMoveToParentExecute();
    void ACloneExecute();
    // Moves the focused node under target (a category) and writes it; false when refused.
    bool DropOnNode(QTreeWidgetItem *target);

    // Search.
    void txtSearchChanged();
    void btnNextClick();
    void btnClearClick();
    // From start (nullptr: the top) on, the first node whose title starts with text.
    QTreeWidgetItem *searchFrom(QTreeWidgetItem *start, const QString &text) const;

    QLineEdit *txtSearch = nullptr;
    QPushButton *btnNext = nullptr, *btnClear = nullptr;
    ReportTreeWidget *TTree = nullptr;
    // The filter frame's place and the six output buttons, kept hidden by the main window.
    QWidget *pnlFilter = nullptr;
    TfrmFilter *frmFilter1 = nullptr;
    QPushButton *btnGrid = nullptr, *btnGridPre = nullptr, *btnCustom = nullptr, *btnDynLaser = nullptr,
                *btnDynDot = nullptr, *btnExcel = nullptr;

    QAction *AYeniKategori = nullptr, *AYeniAltKategori = nullptr, *ATreeNewReport = nullptr, *AKategoriSil = nullptr,
            *ARaporSil = nullptr, *AIsimDegistir = nullptr, *AGenislet = nullptr, *ADaralt = nullptr, *AYukariTasi = nullptr,
            *AAsagiTasi = nullptr, *AUstKategoriyeTasi = nullptr, *ASiralamayiDuzenle = nullptr, *ACogalt = nullptr;

signals:
    // A report node was activated (double click, or Enter while no title is edited).
    void reportActivated();

private:
    void fillTree(const QVector<ReportTreeRow> &rows);
    QTreeWidgetItem *makeNode(const ReportTreeRow &row);
    void addNewNode(QTreeWidgetItem *parent, int reportType);
    void styleNode(QTreeWidgetItem *item);
    void writeNode(QTreeWidgetItem *item);
    void afterMove(QTreeWidgetItem *item);
    void updateActions();
    void titleEditEnded(QWidget *editor, int hint);
    bool eventFilter(QObject *watched, QEvent *event) override;

    tov::db::Connection *db_ = nullptr;
    tov::db::Connection *listDb_ = nullptr;
    QString FDatabaseName = QStringLiteral("RAZEZOVURI");
    int FAktif_Modul = -1;
    QString userGroup_;
    bool FLoading = false;
    QTreeWidgetItem *editingItem_ = nullptr;
};

} // namespace tov::reporttool
