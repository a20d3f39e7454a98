// The report library's side of the older standard form: its choosers and layouts.
#include "ReportsFixture.h"
#include "StdForms/StdFormsFixture.h"
#include "StdForms/Manual.h"
#include "StdForms/StdAdo.h"
#include "reports/FieldChoosers.h"
#include "reports/ReportChoosers.h"
#include "reports/StdAdoOutput.h"

#include "core/SDM.h"
#include "core/SqlRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

using namespace tov::reports;
using namespace tov::stdforms;

namespace {

// Adds the library's own choosers and layouts to the reports fixture, so the tests reach them
// through stdAdoReports() as the standard forms do.
class StdAdoOutput : public tov::test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so it has to be asked about
        // here before anything is installed.
        if (IsSkipped())
            return;
        InstallStdAdoReports();
    }
    void TearDown() override
    {
        // An empty set replaces the installed functions, so a later test does not start with them.
        SetStdAdoReports({});
        ReportsTest::TearDown();
    }
    tov::test::ModalScript modal_;
};

TEST_P(StdAdoOutput, ColumnDialogMovesFieldsAndReturnsItsButton)
{
    // The step is queued first because chooseColumns blocks until its dialog closes. Row 1 of the
    // source list is YAS; moving it behind ADI gives the expected ADI, YAS.
    modal_.then([](QWidget *w) {
        auto *d = qobject_cast<TFKolonD *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Kolon Dizayn"));
        EXPECT_TRUE(d->cbSiralama->isHidden());
        EXPECT_TRUE(d->Hepsi->isHidden());
        EXPECT_TRUE(d->ExcludeBtn->isEnabled()) << "the chosen list is not empty";
        d->SrcList->item(1)->setSelected(true);
        d->IncludeBtnClick();
        d->BtnAktar->click();
    });
    QStringList source{QStringLiteral("SEHIR"), QStringLiteral("YAS")}, chosen{QStringLiteral("ADI")};
    EXPECT_TRUE(stdAdoReports().chooseColumns(source, chosen));
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("ADI"), QStringLiteral("YAS")}));

    // The second run starts from ADI, YAS and alters the lists before cancelling, so a dialog that
    // worked directly on the caller's lists would fail the size check.
    modal_.then([](QWidget *w) {
        auto *d = qobject_cast<TFKolonD *>(w);
        d->ExAllBtnClick();
        d->BtnVazgec->click();
    });
    EXPECT_FALSE(stdAdoReports().chooseColumns(source, chosen));
    EXPECT_EQ(chosen.size(), 2) << "a cancelled dialog changes nothing";
    EXPECT_TRUE(FindFormClass(QStringLiteral("TFLCTuru")).has_value());
}

TEST_P(StdAdoOutput, PrintFormChooserGivesTheChosenKey)
{
    modal_.then([](QWidget *w) {
        auto *c = qobject_cast<TFRPFSec *>(w);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->LB->currentRow(), 0);
        c->LB->setCurrentRow(1);
        c->BtnPostClick();
    });
    // The result is the row index, so 0 is a valid choice and a cancelled dialog has to answer -1.
    EXPECT_EQ(stdAdoReports().choosePrintForm({QStringLiteral("A Formu"), QStringLiteral("B Formu")}), 1);
    modal_.then([](QWidget *w) { qobject_cast<TFRPFSec *>(w)->BtnVazgecClick(); });
    EXPECT_EQ(stdAdoReports().choosePrintForm({QStringLiteral("A Formu"), QStringLiteral("B Formu")}), -1);
}

TEST_P(StdAdoOutput, RecordPrintFormIsWrittenFromTheFields)
{
    // The form needs a record to print; listIsEmpty() is checked below before the print is
    // started.
    tov::core::ExecSql(QStringLiteral("INSERT INTO MANUAL (KONUNO,KONU) VALUES ('1','Giriş')"));
    TFManual manual;
    manual.DoCreate();
    manual.show();
    QApplication::processEvents();
    ASSERT_FALSE(manual.listIsEmpty());
    // The answer is queued before the question comes up. Printing is declined, yet the form file
    // must exist afterwards with a field marker for KONUNO.
    script_.answer(tov::ui::Answer::No);
    manual.IslemleriIleYazdir();
    const QByteArray form = readFile(tov::core::TsrDir() + QStringLiteral("FManual.Rpf"));
    EXPECT_TRUE(form.contains("[KONUNO]")) << form.constData();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Kayıt Yazdırılacaktır. Emin misiniz ? "));
}

} // namespace

// TEST_P bodies run only through an instantiation of their suite, so this line has to stay with
// the tests.
TOV_ENGINE_TEST_SUITE(StdAdoOutput);
