// The field chooser over a real table and the output-type chooser.
#include "ReportsFixture.h"
#include "reports/FieldChoosers.h"

#include "core/Globals.h"
#include "core/SDM.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>

using namespace tov::reports;
using tov::core::ListOutputType;

namespace {

// Every test starts from the same state: a new three-column table, a three-line memo and a shown
// form pointed at both. The button handlers are called directly as methods, and the tests then
// read the lists, the memo and the dialog result.
class FieldChoosers : public tov::test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked again here
        // before the session is touched.
        if (IsSkipped())
            return;
        auto &db = sdm().DB;
        db.execNative(QStringLiteral("CREATE TABLE CHOOSER_CARI (KODU varchar(10), ADI varchar(40), BAKIYE float)"));
        memo_.setPlainText(QStringLiteral("SELECT eski FROM X\nSatır 2\nSatır 3"));
        form_ = tov::stdforms::TFormML::Create<TFAlanSec>();
        form_->q = &sdm().q;
        form_->TableName = QStringLiteral("CHOOSER_CARI");
        // The form keeps only the address of memo_, so TearDown deletes the form while the
        // fixture's members still exist.
        form_->Memo = &memo_;
        form_->show();
    }
    void TearDown() override
    {
        // The form goes before the base fixture because it points at the session's query. After a
        // skipped SetUp form_ is still null and the delete does nothing.
        delete form_;
        ReportsTest::TearDown();
    }
    static QStringList items(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // Rows are indexes into the list as it stands now, and each must exist because item() gives
    // null beyond the end.
    void select(QListWidget *l, std::initializer_list<int> rows)
    {
        // setSelected adds to a multiple selection, so without this the rows of an earlier step
        // would take part in the next move.
        l->clearSelection();
        for (int r : rows)
            l->item(r)->setSelected(true);
    }
    QStringList fields() const { return {QStringLiteral("KODU"), QStringLiteral("ADI"), QStringLiteral("BAKIYE")}; }

    QPlainTextEdit memo_;
    TFAlanSec *form_ = nullptr;
};

TEST_P(FieldChoosers, ListsTheTablesFieldsAndLeavesTheDatasetClosed)
{
    EXPECT_EQ(items(form_->SrcList), fields());
    EXPECT_EQ(form_->cbSiralama->count(), 3);
    // The form reads the field names through the session's shared query, which other code uses
    // too, so it must not be left open.
    EXPECT_FALSE(sdm().q.isActive());
    EXPECT_TRUE(form_->IncludeBtn->isEnabled());
    EXPECT_FALSE(form_->ExcludeBtn->isEnabled());
    EXPECT_FALSE(form_->ExAllBtn->isEnabled());
}

TEST_P(FieldChoosers, ChosenFieldsAndSortingMakeTheFirstMemoLine)
{
    select(form_->SrcList, {0, 1});
    form_->IncludeBtnClick();
    EXPECT_EQ(items(form_->DstList), (QStringList{QStringLiteral("KODU"), QStringLiteral("ADI")}));
    EXPECT_EQ(items(form_->SrcList), QStringList{QStringLiteral("BAKIYE")});
    // The entry at the old index of the first selection, here the last one left, is selected.
    ASSERT_EQ(form_->SrcList->selectedItems().size(), 1);
    EXPECT_EQ(form_->SrcList->selectedItems().first()->text(), QStringLiteral("BAKIYE"));
    form_->cbSiralama->setCurrentText(QStringLiteral("ADI"));
    form_->AktarClick();
    EXPECT_EQ(form_->result(), tov::stdforms::mrOk);
    // Only the first block of the memo is replaced; lines two and three stay. The comparison is
    // exact, down to the double spaces before FROM and ORDER BY.
    EXPECT_EQ(memo_.toPlainText(), QStringLiteral("SELECT KODU,ADI  FROM CHOOSER_CARI WHERE 1=1  ORDER BY ADI\nSatır 2\nSatır 3"));
    // The statement runs on the engine as it stands.
    EXPECT_NO_THROW(sdm().DB.query(memo_.document()->firstBlock().text()));
}

TEST_P(FieldChoosers, AllFieldsTickedGivesAStar)
{
    // DstList is still empty here, so the tick alone is enough for a statement, unlike in the next
    // test.
    form_->Hepsi->setChecked(true);
    form_->AktarClick();
    // No sorting was picked, so the text ends after the condition with its trailing space and has
    // no ORDER BY.
    EXPECT_EQ(memo_.document()->firstBlock().text(), QStringLiteral("SELECT * FROM CHOOSER_CARI WHERE 1=1 "));
}

TEST_P(FieldChoosers, NothingChosenIsRefusedAndTheMemoKept)
{
    const QString before = memo_.toPlainText();
    // The answer is queued before the click because the message waits for it inside AktarClick.
    script_.answer(tov::ui::Answer::Ok);
    form_->AktarClick();
    EXPECT_EQ(memo_.toPlainText(), before);
    EXPECT_NE(form_->result(), tov::stdforms::mrOk);
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Alan Seçmediniz"));
}

TEST_P(FieldChoosers, MovingAndReordering)
{
    form_->IncAllBtnClick();
    EXPECT_EQ(items(form_->DstList), fields());
    EXPECT_EQ(form_->SrcList->count(), 0);
    EXPECT_FALSE(form_->IncludeBtn->isEnabled());
    EXPECT_TRUE(form_->ExcludeBtn->isEnabled());

    struct Case {
        const char *what;
        bool up;
        std::initializer_list<int> selected;
        QStringList after;
    };
    const QString K = QStringLiteral("KODU"), A = QStringLiteral("ADI"), B = QStringLiteral("BAKIYE");
    // The cases build on each other: each starts from the order the one before it left. From K,A,B
    // the third case moves K down to give A,K,B, the fourth moves K back up, and the fifth lifts B
    // over A to give K,B,A. Reordering the cases changes their expected results.
    const Case cases[] = {
        {"down on the last entry", false, {2}, {K, A, B}},
        {"up on the first entry", true, {0}, {K, A, B}},
        {"down moves the first selected only", false, {0, 2}, {A, K, B}},
        {"up from the middle", true, {1}, {K, A, B}},
        {"up on the last", true, {2}, {K, B, A}},
    };
    for (const Case &c : cases) {
        select(form_->DstList, c.selected);
        c.up ? form_->UpBtnClick() : form_->DownBtnClick();
        EXPECT_EQ(items(form_->DstList), c.after) << c.what;
    }
    // The list is K,B,A at this point, so this lifts B to the top and leaves B,K,A.
    select(form_->DstList, {1});
    form_->UpBtnClick();
    EXPECT_TRUE(form_->DstList->item(0)->isSelected()) << "the moved entry stays selected";

    // Removing the last entries leaves the new last one selected; "<<" empties the list.
    select(form_->DstList, {2});
    form_->ExcludeBtnClick();
    EXPECT_EQ(form_->DstList->count(), 2);
    EXPECT_TRUE(form_->DstList->item(1)->isSelected());
    form_->ExAllBtnClick();
    EXPECT_EQ(form_->DstList->count(), 0);
    EXPECT_EQ(form_->SrcList->count(), 3);
    EXPECT_FALSE(form_->ExAllBtn->isEnabled());
}

TEST_P(FieldChoosers, TableBoxTextCannotRunAStatement)
{
    // The form from SetUp has already read the good table name. The new one takes its place in
    // form_, so TearDown frees it as usual.
    delete form_;
    form_ = tov::stdforms::TFormML::Create<TFAlanSec>();
    form_->q = &sdm().q;
    form_->TableName = QStringLiteral("CHOOSER_CARI; DROP TABLE CHOOSER_CARI");
    // FormShow is called directly, without show(), so that the exception reaches the check.
    EXPECT_ANY_THROW(form_->FormShow());
    // Selecting from the table shows that it still exists and that the second half of the name was
    // not run.
    EXPECT_NO_THROW(sdm().DB.query(QStringLiteral("SELECT KODU FROM CHOOSER_CARI")));
}

using OutputTypeChooser = tov::test::ReportsTest;

TEST_P(OutputTypeChooser, ShowsAndSetsTheOutputType)
{
    ListOutputType = 3;
    auto *form = tov::stdforms::TFormML::Create<TFLCTuru>();
    form->show();
    EXPECT_EQ(form->RGCiktiTuru->checkedId(), 3);
    // Button ids count from zero while the captions count from one, so id 5 carries the number 6.
    EXPECT_EQ(form->RGCiktiTuru->button(5)->text(), QStringLiteral("&6-Fast Report 3"));
    form->RGCiktiTuru->button(5)->setChecked(true);
    form->KapatClick();
    EXPECT_EQ(ListOutputType, 3) << "closing keeps the type";
    EXPECT_EQ(form->result(), tov::stdforms::mrCancel);
    // The same form is shown a second time, so accepting is tested after an earlier cancel.
    form->show();
    form->RGCiktiTuru->button(1)->setChecked(true);
    form->RaporlaClick();
    EXPECT_EQ(ListOutputType, 1);
    EXPECT_EQ(form->result(), tov::stdforms::mrOk);
    delete form;
}

} // namespace

TOV_ENGINE_TEST_SUITE(FieldChoosers);
// This test sends no SQL of its own, so one engine is enough for it.
INSTANTIATE_TEST_SUITE_P(SQLite, OutputTypeChooser, ::testing::Values(tov::db::Engine::SQLite), tov::test::engineParamName);
