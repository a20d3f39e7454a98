// The report tree as a designer uses it, on each engine: what the rights group sees, moving,
// dropping, renumbering, adding, renaming, deleting, cloning and finding nodes, each written to
// RT_REPORTS at once; and the copy of a module's reports from the central database.
#include "ReportRowsFixture.h"
#include "platform/ui/Guard.h"
#include "reporttool/FilterFrame.h"
#include "reporttool/ReportTree.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tov::test {
namespace {

using tov::reporttool::TfrmTree;
using tov::ui::Answer;

const QString C1 = QStringLiteral("{C1000000-0000-0000-0000-000000000001}");
const QString C2 = QStringLiteral("{C2000000-0000-0000-0000-000000000002}");
const QString C3 = QStringLiteral("{C3000000-0000-0000-0000-000000000003}");
const QString R1 = QStringLiteral("{A1000000-0000-0000-0000-000000000001}");
const QString R2 = QStringLiteral("{A2000000-0000-0000-0000-000000000002}");
const QString R3 = QStringLiteral("{A3000000-0000-0000-0000-000000000003}");
const QString R4 = QStringLiteral("{A4000000-0000-0000-0000-000000000004}");
const QString R5 = QStringLiteral("{A5000000-0000-0000-0000-000000000005}");

class ReportTreeTest : public ReportRowsTest {
protected:
    void SetUp() override
    {
        ReportRowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Ön Büro { Misafir Listesi, Oda Durumu, Alt { Gelir } }, Muhasebe { Gizli }; Başka Modül in module 2.
        addRow(C1, QStringLiteral("Ön Büro"), 0, {}, 0);
        const int r1 = addRow(R1, QStringLiteral("Misafir Listesi"), 1, C1, 1);
        addRow(R2, QStringLiteral("Oda Durumu"), 1, C1, 2);
        addRow(C2, QStringLiteral("Alt"), 0, C1, 3);
        addRow(R3, QStringLiteral("Gelir"), 1, C2, 4);
        addRow(C3, QStringLiteral("Muhasebe"), 0, {}, 5);
        const int r4 = addRow(R4, QStringLiteral("Gizli"), 1, C3, 6);
        addRow(R5, QStringLiteral("Başka Modül"), 1, {}, 0, 2);
        auto &db = sdm().DB;
        const QString rights = QStringLiteral("INSERT INTO RAZEZOVURI..RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES (?, ?, ?)");
        db.exec(rights, {QStringLiteral("RES"), 0, r4});
        db.exec(rights, {QStringLiteral("RES"), 1, r1});
        db.exec(rights, {QStringLiteral("MUH"), 0, r1});
        // A rights row that names no report hides nothing.
        db.exec(rights, {QStringLiteral("RES"), 0, QVariant()});
        tree = std::make_unique<TfrmTree>();
        tree->resize(400, 500);
        tree->show();
        tree->PrepareReports(&db, nullptr, 1, QStringLiteral("RAZEZOVURI"), nullptr, QStringLiteral("RES"));
    }
    void TearDown() override
    {
        tree.reset();
        ReportRowsTest::TearDown();
    }

    // The tree as text: titles depth first, children in braces.
    QString shape(QTreeWidgetItem *parent = nullptr) const
    {
        QStringList parts;
        const int n = parent ? parent->childCount() : tree->TTree->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem *item = parent ? parent->child(i) : tree->TTree->topLevelItem(i);
            parts << item->text(0) + (item->childCount() ? u'{' + shape(item) + u'}' : QString());
        }
        return parts.join(u',');
    }
    void focus(const QString &guid)
    {
        QTreeWidgetItem *item = tree->findNode(guid);
        ASSERT_NE(item, nullptr);
        tree->TTree->setCurrentItem(item);
    }
    void run(QAction *action) { action->trigger(); }
    // Types a title into the open in-place editor and presses Enter.
    void typeTitle(const QString &title)
    {
        auto *editor = openEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(title);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits and closes queued
    }

    // The in-place editor open now (closed ones are deleted first).
    QLineEdit *openEditor() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLineEdit *e : tree->TTree->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    std::unique_ptr<TfrmTree> tree;
};

TEST_P(ReportTreeTest, ShowsTheModulesNodesWithoutWhatTheGroupMayNotSee)
{
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro{Misafir Listesi,Oda Durumu,Alt{Gelir}},Muhasebe"));
    EXPECT_TRUE(tree->findNode(C1)->font(0).bold());
    EXPECT_FALSE(tree->findNode(R1)->font(0).bold());
    EXPECT_EQ(TfrmTree::nodeValue(tree->findNode(R3), TfrmTree::MASTERGUID).toString(), C2);

    // Another group: its own hidden report goes, the other comes back.
    tree->PrepareReports(&sdm().DB, nullptr, 1, QStringLiteral("RAZEZOVURI"), nullptr, QStringLiteral("MUH"));
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro{Oda Durumu,Alt{Gelir}},Muhasebe{Gizli}"));

    // A row whose category is not loaded stands at the top; rows naming each other are not lost.
    sdm().DB.exec(QStringLiteral("UPDATE RAZEZOVURI..RT_REPORTS SET MASTERGUID = ? WHERE GUID = ?"), {R2, C2});
    sdm().DB.exec(QStringLiteral("UPDATE RAZEZOVURI..RT_REPORTS SET MASTERGUID = ? WHERE GUID = ?"), {C2, R2});
    sdm().DB.exec(QStringLiteral("UPDATE RAZEZOVURI..RT_REPORTS SET MASTERGUID = '{YOK}' WHERE GUID = ?"), {R1});
    tree->Refresh();
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro,Muhasebe{Gizli},Oda Durumu{Alt{Gelir}}"));
    EXPECT_NE(tree->findNode(R3), nullptr);
}

TEST_P(ReportTreeTest, MovesAreWrittenWithTheirNewPlaceAndCategory)
{
    focus(R1);
    run(tree->AYukariTasi); // the first child stays
    focus(C2);
    run(tree->AAsagiTasi); // the last child stays
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro{Misafir Listesi,Oda Durumu,Alt{Gelir}},Muhasebe"));

    focus(R2);
    run(tree->AYukariTasi);
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro{Oda Durumu,Misafir Listesi,Alt{Gelir}},Muhasebe"));
    EXPECT_EQ(rowValue(R2, QStringLiteral("ORDERNO")).toInt(), 1);
    EXPECT_EQ(tree->focusedNode(), tree->findNode(R2));

    focus(R3);
    run(tree->AUstKategoriyeTasi);
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro{Gelir,Oda Durumu,Misafir Listesi,Alt},Muhasebe"));
    EXPECT_EQ(rowValue(R3, QStringLiteral("MASTERGUID")).toString(), C1);
    EXPECT_EQ(rowValue(R3, QStringLiteral("ORDERNO")).toInt(), 1);
    run(tree->AUstKategoriyeTasi);
    EXPECT_EQ(shape(), QStringLiteral("Gelir,Ön Büro{Oda Durumu,Misafir Listesi,Alt},Muhasebe"));
    EXPECT_TRUE(rowValue(R3, QStringLiteral("MASTERGUID")).isNull());
    run(tree->AUstKategoriyeTasi); // already at the top
    EXPECT_EQ(tree->TTree->indexOfTopLevelItem(tree->findNode(R3)), 0);

    focus(C1);
    run(tree->AAsagiTasi); // a category moves with its children
    EXPECT_EQ(shape(), QStringLiteral("Gelir,Muhasebe,Ön Büro{Oda Durumu,Misafir Listesi,Alt}"));
    EXPECT_EQ(rowValue(C1, QStringLiteral("ORDERNO")).toInt(), 2);
    // The next reading shows every move.
    tree->Refresh();
    EXPECT_EQ(shape(), QStringLiteral("Gelir,Muhasebe,Ön Büro{Oda Durumu,Misafir Listesi,Alt}"));
}

TEST_P(ReportTreeTest, DropsGoOnlyOntoCategories)
{
    focus(R1);
    EXPECT_FALSE(tree->DropOnNode(tree->findNode(R2)));
    focus(C1);
    EXPECT_FALSE(tree->DropOnNode(tree->findNode(C2))) << "a category under its own child";
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro{Misafir Listesi,Oda Durumu,Alt{Gelir}},Muhasebe"));

    focus(R1);
    EXPECT_TRUE(tree->DropOnNode(tree->findNode(C3)));
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro{Oda Durumu,Alt{Gelir}},Muhasebe{Misafir Listesi}"));
    EXPECT_EQ(rowValue(R1, QStringLiteral("MASTERGUID")).toString(), C3);
    tree->Refresh();
    EXPECT_EQ(tree->findNode(R1)->parent(), tree->findNode(C3));
}

TEST_P(ReportTreeTest, ReorderNumbersEveryNodeInDisplayOrder)
{
    sdm().DB.exec(QStringLiteral("UPDATE RAZEZOVURI..RT_REPORTS SET ORDERNO = 7"));
    run(tree->ASiralamayiDuzenle);
    const QStringList order{C1, R1, R2, C2, R3, C3};
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(rowValue(order[i], QStringLiteral("ORDERNO")).toInt(), i) << i;
    // Rows not in the tree (hidden, other modules) keep theirs.
    EXPECT_EQ(rowValue(R4, QStringLiteral("ORDERNO")).toInt(), 7);
    EXPECT_EQ(rowValue(R5, QStringLiteral("ORDERNO")).toInt(), 7);
}

TEST_P(ReportTreeTest, NewNodesAreStoredOnceTitledOrMoved)
{
    const int before = rowCount();
    focus(C1);
    run(tree->AYeniKategori); // beside the focused category: at the top
    QTreeWidgetItem *fresh = tree->focusedNode();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->parent(), nullptr);
    EXPECT_TRUE(tree->isEditingTitle());
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    EXPECT_EQ(rowCount(), before) << "an untitled category is not stored";
    tree->Refresh();
    EXPECT_EQ(rowCount(), before);

    focus(R1);
    run(tree->AYeniAltKategori); // a report's sub-category goes under the report's category
    fresh = tree->focusedNode();
    EXPECT_EQ(fresh->parent(), tree->findNode(C1));
    typeTitle(QStringLiteral("Yeni Kırılım"));
    const QString guid = TfrmTree::nodeGuid(fresh);
    EXPECT_TRUE(guid.startsWith(u'{') && guid.endsWith(u'}') && guid.size() == 38) << guid.toStdString();
    EXPECT_EQ(rowValue(guid, QStringLiteral("TITLE")).toString(), QStringLiteral("Yeni Kırılım"));
    EXPECT_EQ(rowValue(guid, QStringLiteral("MASTERGUID")).toString(), C1);
    EXPECT_EQ(rowValue(guid, QStringLiteral("REPORTTYPE")).toInt(), 0);
    EXPECT_EQ(rowValue(guid, QStringLiteral("MODULEID")).toInt(), 1);
    EXPECT_EQ(rowValue(guid, QStringLiteral("ORDERNO")).toInt(), 5);

    focus(C2);
    run(tree->ATreeNewReport); // inside the focused category
    fresh = tree->focusedNode();
    EXPECT_EQ(fresh->parent(), tree->findNode(C2));
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    run(tree->AYukariTasi); // a move stores it too
    EXPECT_EQ(rowValue(TfrmTree::nodeGuid(fresh), QStringLiteral("REPORTTYPE")).toInt(), 1);

    focus(R2);
    run(tree->AIsimDegistir);
    typeTitle(QStringLiteral("Oda Durumları"));
    EXPECT_FALSE(tree->isEditingTitle());
    EXPECT_EQ(rowValue(R2, QStringLiteral("TITLE")).toString(), QStringLiteral("Oda Durumları"));
    EXPECT_EQ(rowValue(R2, QStringLiteral("SQL")).toString(), QStringLiteral("SELECT 1 AS A")) << "only the tree's columns change";
}

TEST_P(ReportTreeTest, DeletingANodeDeletesItsOwnRowOnly)
{
    focus(C2);
    script_.answer(Answer::No);
    run(tree->AKategoriSil);
    EXPECT_EQ(rowCount(), 8);
    EXPECT_NE(tree->findNode(C2), nullptr);

    script_.answer(Answer::Yes);
    run(tree->AKategoriSil);
    EXPECT_EQ(script_.log().back().text, QStringLiteral("Kırılımı silmek istediğinizden emin misiniz ?"));
    EXPECT_EQ(tree->findNode(C2), nullptr);
    EXPECT_EQ(rowCount(), 7);
    EXPECT_EQ(rowValue(R3, QStringLiteral("MASTERGUID")).toString(), C2) << "the child row stays";
    // The tree shows it where every reading does, and the focus is on the neighbour.
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro{Misafir Listesi,Oda Durumu},Gelir,Muhasebe"));
    EXPECT_EQ(tree->focusedNode(), tree->findNode(R2));
    EXPECT_TRUE(tree->findNode(C1)->isExpanded());

    focus(R1);
    script_.answer(Answer::Yes);
    run(tree->ARaporSil);
    EXPECT_EQ(script_.log().back().text, QStringLiteral("Rapor kaydını silmek istediğinizden emin misiniz ?"));
    EXPECT_EQ(rowCount(), 6);
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

TEST_P(ReportTreeTest, CloneCopiesTheRowIntoTheSameCategoryAndPlace)
{
    sdm().DB.exec(QStringLiteral("UPDATE RAZEZOVURI..RT_REPORTS SET RPRNAME = 'MISAFIR.RPR', GRIDDESIGN = 'tasarım', KEYFIELDS = 'ODANO' "
                                 "WHERE GUID = ?"),
                  {R1});
    focus(R1);
    script_.cancel();
    run(tree->ACogalt);
    EXPECT_EQ(rowCount(), 8);

    script_.enter(QStringLiteral("Misafirin 'Kopyası'"));
    script_.answer(Answer::Ok);
    run(tree->ACogalt);
    const auto &asked = script_.log()[script_.log().size() - 2];
    EXPECT_EQ(asked.caption, QStringLiteral("Rapor Çoğalt"));
    EXPECT_EQ(asked.text, QStringLiteral("Yeni oluşacak rapor için başlık yazınız"));
    EXPECT_EQ(asked.defaultValue, QStringLiteral("Kopyası - Misafir Listesi"));
    EXPECT_EQ(script_.log().back().text, QStringLiteral("Kopya rapor oluşturuldu!"));
    EXPECT_EQ(rowCount(), 9);
    const QString clone = sdm().DB.scalar(QStringLiteral("SELECT GUID FROM RAZEZOVURI..RT_REPORTS WHERE TITLE = ?"),
                                          {QStringLiteral("Misafirin 'Kopyası'")}).toString();
    ASSERT_FALSE(clone.isEmpty());
    EXPECT_EQ(rowValue(clone, QStringLiteral("MASTERGUID")).toString(), C1);
    EXPECT_EQ(rowValue(clone, QStringLiteral("GRIDDESIGN")).toString(), QStringLiteral("tasarım"));
    EXPECT_EQ(rowValue(clone, QStringLiteral("KEYFIELDS")).toString(), QStringLiteral("ODANO"));
    EXPECT_TRUE(rowValue(clone, QStringLiteral("RPRNAME")).isNull());
    EXPECT_NE(rowValue(clone, QStringLiteral("REPORTID")).toInt(), rowValue(R1, QStringLiteral("REPORTID")).toInt());
    // The copy is in the tree at once, focused, after its source, and stays there.
    const QString withCopy = QStringLiteral("Ön Büro{Misafir Listesi,Misafirin 'Kopyası',Oda Durumu,Alt{Gelir}},Muhasebe");
    EXPECT_EQ(shape(), withCopy);
    ASSERT_NE(tree->findNode(clone), nullptr);
    EXPECT_EQ(tree->focusedNode(), tree->findNode(clone));
    EXPECT_EQ(rowValue(clone, QStringLiteral("ORDERNO")).toInt(), 2);
    EXPECT_EQ(rowValue(R2, QStringLiteral("ORDERNO")).toInt(), 3);
    tree->Refresh();
    EXPECT_EQ(shape(), withCopy);

    // A copy of a report at the top, and a copy of the copy.
    focus(R3);
    tree->TTree->collapseAll();
    script_.enter(QStringLiteral("Gelir 2"));
    script_.answer(Answer::Ok);
    run(tree->ACogalt);
    EXPECT_EQ(shape(), QStringLiteral("Ön Büro{Misafir Listesi,Misafirin 'Kopyası',Oda Durumu,Alt{Gelir,Gelir 2}},Muhasebe"));
    EXPECT_TRUE(tree->findNode(C2)->isExpanded()) << "the copy is shown";
    EXPECT_FALSE(tree->findNode(C3)->isExpanded()) << "closed categories stay closed";
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

TEST_P(ReportTreeTest, SearchFindsTitlesByTheirStartAndWrapsAround)
{
    tree->TTree->collapseAll();
    tree->TTree->setCurrentItem(nullptr);
    QTest::keyClicks(tree->txtSearch, QStringLiteral("gel"));
    EXPECT_EQ(tree->focusedNode(), tree->findNode(R3));
    EXPECT_TRUE(tree->findNode(C2)->isExpanded() && tree->findNode(C1)->isExpanded());

    tree->txtSearch->setText(QStringLiteral("M"));
    tree->btnNextClick();
    EXPECT_EQ(tree->focusedNode(), tree->findNode(C3));
    tree->btnNextClick(); // nothing after it: from the top
    EXPECT_EQ(tree->focusedNode(), tree->findNode(R1));
    tree->txtSearch->setText(QStringLiteral("ön b"));
    tree->btnNextClick();
    EXPECT_EQ(tree->focusedNode(), tree->findNode(C1)) << "Turkish letters fold";
    tree->txtSearch->setText(QStringLiteral("yok"));
    tree->btnNextClick();
    EXPECT_EQ(tree->focusedNode(), tree->findNode(C1)) << "no hit keeps the focus";
    tree->btnClear->click();
    EXPECT_TRUE(tree->txtSearch->text().isEmpty());
}

TEST_P(ReportTreeTest, ActivatingAReportPreparesItOnce)
{
    focus(C1);
    EXPECT_TRUE(tree->GetSelectedReportUUID(true).isEmpty());
    EXPECT_EQ(tree->GetSelectedReportUUID(false), C1);
    focus(R2);
    EXPECT_EQ(tree->GetSelectedReportUUID(true), R2);
    ASSERT_NE(tree->dsg, nullptr);
    EXPECT_EQ(tree->frmFilter1->Designer, tree->dsg.get());
    tree->dsg->setReportCaption(QStringLiteral("değişti"));
    EXPECT_EQ(tree->GetSelectedReportUUID(true), R2);
    EXPECT_EQ(tree->dsg->ReportCaption(), QStringLiteral("değişti")) << "prepared once";
    tree->preparedGuid.clear();
    EXPECT_EQ(tree->GetSelectedReportUUID(true), R2);
    EXPECT_EQ(tree->dsg->ReportCaption(), QStringLiteral("Oda Durumu"));
    EXPECT_EQ(tree->dsg->ReportSqlText(), QStringLiteral("SELECT 1 AS A"));
}

TOV_ENGINE_TEST_SUITE(ReportTreeTest);

} // namespace
} // namespace tov::test

namespace tov::test {
namespace {

using ReportDownloadTest = ReportRowsTest;

TEST_P(ReportDownloadTest, AddsMissingReportsAndRelinksCategoriesOnly)
{
    auto central = openCentral();
    const QString std = QStringLiteral("STD_REPORTS");
    addRow(C1, QStringLiteral("Merkez Kategori"), 0, {}, 0, 1, std, central.get());
    addRow(R1, QStringLiteral("Merkez Misafir"), 1, C1, 1, 1, std, central.get());
    addRow(R2, QStringLiteral("Merkez Oda"), 1, C1, 2, 1, std, central.get());
    addRow(R5, QStringLiteral("Başka Modül"), 1, {}, 0, 2, std, central.get());
    central->exec(QStringLiteral("UPDATE STD_REPORTS..RT_REPORTS SET GRIDDESIGN = ?, KEYFIELDS = 'ODANO', DEFAULTFORMAT = 3 WHERE GUID = ?"),
                  {QStringLiteral("[ODANO]\r\nCaption=Oda"), R2});
    // Locally: the first report exists under another category with its own title and SQL.
    addRow(C3, QStringLiteral("Yerel"), 0, {}, 0);
    addRow(R1, QStringLiteral("Yerel Misafir"), 1, C3, 4);

    const auto result = tov::reporttool::DownloadModuleReports(*central, sdm().DB, 1);
    EXPECT_EQ(result.inserted, 2);
    EXPECT_EQ(result.relinked, 1);
    EXPECT_EQ(rowValue(R1, QStringLiteral("MASTERGUID")).toString(), C1);
    EXPECT_EQ(rowValue(R1, QStringLiteral("TITLE")).toString(), QStringLiteral("Yerel Misafir"));
    EXPECT_EQ(rowValue(R1, QStringLiteral("ORDERNO")).toInt(), 4);
    EXPECT_EQ(rowValue(R2, QStringLiteral("TITLE")).toString(), QStringLiteral("Merkez Oda"));
    EXPECT_EQ(rowValue(R2, QStringLiteral("GRIDDESIGN")).toString(), QStringLiteral("[ODANO]\r\nCaption=Oda"));
    EXPECT_EQ(rowValue(R2, QStringLiteral("KEYFIELDS")).toString(), QStringLiteral("ODANO"));
    EXPECT_EQ(rowValue(R2, QStringLiteral("DEFAULTFORMAT")).toInt(), 3);
    EXPECT_EQ(rowValue(R2, QStringLiteral("SQL")).toString(), QStringLiteral("SELECT 1 AS A"));
    EXPECT_EQ(rowValue(C1, QStringLiteral("TITLE")).toString(), QStringLiteral("Merkez Kategori"));
    EXPECT_FALSE(rowValue(R5, QStringLiteral("TITLE")).isValid()) << "other modules stay on the server";
    EXPECT_EQ(rowCount(), 4);

    // A second run changes nothing.
    const auto again = tov::reporttool::DownloadModuleReports(*central, sdm().DB, 1);
    EXPECT_EQ(again.inserted + again.relinked, 0);
    EXPECT_EQ(rowCount(), 4);
}

TOV_ENGINE_TEST_SUITE(ReportDownloadTest);

} // namespace
} // namespace tov::test
