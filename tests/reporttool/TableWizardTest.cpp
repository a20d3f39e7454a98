// The table wizard: a SELECT built from a chosen table, ticked fields in their order and the
// sort fields.
#include "StdForms/StdFormsFixture.h"
#include "ReportToolFixture.h"

#include "reporttool/TableWizard.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

using namespace tov::reporttool;

namespace tov::test {
namespace {

// Each case gets two tables that share the field KODU and differ in the rest, which lets a change
// of table show what is kept and what is dropped. The helpers work on the visible texts of the
// wizard's widgets, so the tests drive it as a user would.
class TableWizard : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be checked again here
        // before the connection is used.
        if (IsSkipped())
            return;
        // KODU comes before ADI on purpose: the table's own order differs from the alphabetical
        // one, and the tests can tell which was used.
        createTestTable(sdm().DB, "CARI", {{"KODU"}, {"ADI"}, {"UNVAN"}});
        createTestTable(sdm().DB, "STOK", {{"KODU"}, {"BIRIM"}});
    }
    static QListWidgetItem *item(QListWidget *list, const QString &text)
    {
        // Null when no item has exactly this text; the tests dereference the result directly, so
        // the text must exist.
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QStringList texts(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        // ASSERT needs a function returning void and leaves only this helper. After a failure the
        // calling test goes on with the old selection.
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
};

TEST_P(TableWizard, TickedFieldsAndSortsMakeTheSelect)
{
    TFReportingTableWizard w;
    w.setConnection(&sdm().DB);
    w.RefreshTables();
    EXPECT_GE(w.txtTables->findText(QStringLiteral("CARI")), 0);
    // Filling the table list must not select a table by itself.
    EXPECT_EQ(w.txtTables->currentIndex(), -1);
    choose(w.txtTables, QStringLiteral("CARI"));
    // Fields are listed alphabetically below the entry for all of them, not in table order.
    EXPECT_EQ(texts(w.lstFields), (QStringList{QStringLiteral("* (Tümü)"), QStringLiteral("ADI"), QStringLiteral("KODU"), QStringLiteral("UNVAN")}));
    item(w.lstFields, QStringLiteral("KODU"))->setCheckState(Qt::Checked);
    item(w.lstFields, QStringLiteral("ADI"))->setCheckState(Qt::Checked);
    item(w.lstFields, QStringLiteral("UNVAN"))->setCheckState(Qt::Checked);
    // Unticking takes the field out again, and the remaining two keep the order in which they were
    // ticked: KODU, then ADI.
    item(w.lstFields, QStringLiteral("UNVAN"))->setCheckState(Qt::Unchecked);
    EXPECT_EQ(texts(w.lstVisibleFlds), (QStringList{QStringLiteral("KODU"), QStringLiteral("ADI")}));
    choose(w.txtSort[0], QStringLiteral("ADI"));
    // The comparison is exact, including the bare carriage returns and the padding. Only the
    // filled sort box reaches ORDER BY.
    EXPECT_EQ(w.BuildSql(), QStringLiteral("SELECT TOP 100 PERCENT \r     KODU,ADI  \rFROM CARI\rORDER BY ADI"));
    // The text runs on the connection.
    EXPECT_NO_THROW(sdm().DB.query(w.BuildSql()));

    // Moving: the first cannot go up, the last cannot go down.
    w.lstVisibleFlds->setCurrentRow(0);
    EXPECT_FALSE(w.actUp->isEnabled());
    EXPECT_TRUE(w.actDown->isEnabled());
    // The selection follows the moved field: KODU is now in the last row, so down is disabled and
    // the next up moves the same field back.
    w.actDown->trigger();
    EXPECT_EQ(texts(w.lstVisibleFlds), (QStringList{QStringLiteral("ADI"), QStringLiteral("KODU")}));
    EXPECT_FALSE(w.actDown->isEnabled());
    w.actUp->trigger();
    EXPECT_EQ(texts(w.lstVisibleFlds), (QStringList{QStringLiteral("KODU"), QStringLiteral("ADI")}));
    // Removing unticks the field.
    w.lstVisibleFlds->setCurrentRow(1);
    w.actRemove->trigger();
    EXPECT_EQ(texts(w.lstVisibleFlds), QStringList{QStringLiteral("KODU")});
    EXPECT_EQ(item(w.lstFields, QStringLiteral("ADI"))->checkState(), Qt::Unchecked);
}

TEST_P(TableWizard, AllFieldsTakeTheConnectionsOrderAndLockTheItems)
{
    TFReportingTableWizard w;
    w.setConnection(&sdm().DB);
    w.RefreshTables();
    choose(w.txtTables, QStringLiteral("CARI"));
    item(w.lstFields, QStringLiteral("UNVAN"))->setCheckState(Qt::Checked);
    // Ticking all replaces the single UNVAN with every field in table order, KODU, ADI, UNVAN, and
    // not in the alphabetical order of the list.
    item(w.lstFields, QStringLiteral("* (Tümü)"))->setCheckState(Qt::Checked);
    EXPECT_EQ(texts(w.lstVisibleFlds), (QStringList{QStringLiteral("KODU"), QStringLiteral("ADI"), QStringLiteral("UNVAN")}));
    EXPECT_FALSE(item(w.lstFields, QStringLiteral("ADI"))->flags() & Qt::ItemIsEnabled);
    w.lstVisibleFlds->setCurrentRow(0);
    // While all fields are taken, single ones can be neither unticked nor removed.
    EXPECT_FALSE(w.actRemove->isEnabled());
    item(w.lstFields, QStringLiteral("* (Tümü)"))->setCheckState(Qt::Unchecked);
    EXPECT_EQ(texts(w.lstVisibleFlds), QStringList{QStringLiteral("UNVAN")}) << "the ticked field stays";
    EXPECT_TRUE(item(w.lstFields, QStringLiteral("ADI"))->flags() & Qt::ItemIsEnabled);
}

TEST_P(TableWizard, ChangingTheTableKeepsOnlySortsItHas)
{
    TFReportingTableWizard w;
    w.setConnection(&sdm().DB);
    w.RefreshTables();
    choose(w.txtTables, QStringLiteral("CARI"));
    choose(w.txtSort[0], QStringLiteral("KODU"));
    choose(w.txtSort[1], QStringLiteral("ADI"));
    item(w.lstFields, QStringLiteral("ADI"))->setCheckState(Qt::Checked);
    // STOK has KODU but no ADI, so the first sort survives and the second is cleared. Ticked
    // fields are dropped altogether.
    choose(w.txtTables, QStringLiteral("STOK"));
    EXPECT_EQ(w.txtSort[0]->currentText(), QStringLiteral("KODU"));
    EXPECT_EQ(w.txtSort[1]->currentText(), QString());
    EXPECT_EQ(w.lstVisibleFlds->count(), 0);
    // Nothing chosen: an empty field list, which the server refuses when the report runs.
    EXPECT_EQ(w.BuildSql(), QStringLiteral("SELECT TOP 100 PERCENT \r       \rFROM STOK\rORDER BY KODU"));
    // An item with a space or a quote is put in quotes and an inner quote is doubled, so D"E
    // becomes "D""E"; a plain C stays bare.
    EXPECT_EQ(TFReportingTableWizard::CommaText({QStringLiteral("A B"), QStringLiteral("C"), QStringLiteral("D\"E")}),
              QStringLiteral("\"A B\",C,\"D\"\"E\""));
}

TEST_P(TableWizard, ShowWizardGivesTheTextOnlyOnOk)
{
    QString result = QStringLiteral("SELECT 1");
    // Queued before ShowWizard, because the wizard has to be operated while that call is still
    // running.
    modal_.then([&](QWidget *w) {
        auto *wizard = qobject_cast<TFReportingTableWizard *>(w);
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Tablo/View Seç"));
        // A complete choice is made before cancelling, so the unchanged result shows that Cancel
        // discards a usable statement.
        choose(wizard->txtTables, QStringLiteral("STOK"));
        item(wizard->lstFields, QStringLiteral("BIRIM"))->setCheckState(Qt::Checked);
        wizard->btnCancel->click();
    });
    TFReportingTableWizard::ShowWizard(sdm().DB, result);
    EXPECT_EQ(result, QStringLiteral("SELECT 1"));
    modal_.then([&](QWidget *w) {
        auto *wizard = qobject_cast<TFReportingTableWizard *>(w);
        ASSERT_NE(wizard, nullptr);
        choose(wizard->txtTables, QStringLiteral("STOK"));
        item(wizard->lstFields, QStringLiteral("BIRIM"))->setCheckState(Qt::Checked);
        saveScreenshot(wizard, QStringLiteral("reporttool_table_wizard.png"));
        wizard->btnOk->click();
    });
    TFReportingTableWizard::ShowWizard(sdm().DB, result);
    // With no sort chosen the ORDER BY line is left out, together with the carriage return before
    // it.
    EXPECT_EQ(result, QStringLiteral("SELECT TOP 100 PERCENT \r     BIRIM  \rFROM STOK"));
    EXPECT_EQ(modal_.unexpected, 0);
}

// TEST_P bodies run only once their suite is instantiated.
TOV_ENGINE_TEST_SUITE(TableWizard);

} // namespace
} // namespace tov::test
