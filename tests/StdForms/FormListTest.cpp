#include "StdFormsFixture.h"
#include "StdForms/FormList.h"
#include "StdForms/FormOpeners.h"

#include "core/SqlRoutines.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::StdFormsTest;

class FormListTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        if (IsSkipped())
            return;
        sdm();
        InstallFormSettingsEditors();
    }
    void constant(const QString &name, const QString &section, int active, int deleted)
    {
        sdm().DBSetup.exec(QStringLiteral("INSERT INTO OPTIONS (NAME,VALUE,ACTIVE,SECTION,DELETED) VALUES (?,?,?,?,?)"),
                           {name, name, active, section, deleted});
    }
};

TEST_P(FormListTest, NewFormRowGetsItsDefaultsAndTheBoxesStoreOneAndZero)
{
    ListRecordLimit = QStringLiteral("250");
    TFFormList form;
    form.DoCreate();
    form.show();
    QApplication::processEvents();
    form.AEkleExecute();
    ASSERT_EQ(form.tDBG->state(), tov::db::DataSetState::Insert);
    EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("CLASSNAME")).asString(), QStringLiteral("TFStdDev"));
    EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("TASARIMAKTIF")).asInteger(), 1);
    EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("MAXKAYIT")).asInteger(), 250);
    auto *check = qobject_cast<QCheckBox *>(form.Editors.value(QStringLiteral("TASARIMAKTIF")));
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->text(), QStringLiteral("Tasarım Aktif"));
    auto *listEntry = qobject_cast<QCheckBox *>(form.Editors.value(QStringLiteral("LGIRIS")));
    ASSERT_TRUE(listEntry);
    EXPECT_EQ(listEntry->text(), QStringLiteral("Listeden Giriş Yapılamasın"));
    listEntry->click();
    EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("LGIRIS")).asInteger(), 1);
    // The record-page switch is the column the standard form reads.
    auto *recordPage = qobject_cast<QCheckBox *>(form.Editors.value(QStringLiteral("KAYITSAYFASIAKTIF")));
    ASSERT_TRUE(recordPage);
    EXPECT_EQ(recordPage->text(), QStringLiteral("Kayıt Sayfası Aktif"));
    form.tDBG->fieldByName(QStringLiteral("FORMADI")).setValue(QStringLiteral("FYENI"));
    form.AKaydetExecute();
    EXPECT_EQ(SqlLookup(QStringLiteral("SELECT CLASSNAME FROM FORMLAR WHERE FORMADI='FYENI'")), QStringLiteral("TFStdDev"));

    // "All designed fields" go for the current form only.
    for (const char *f : {"FYENI", "FYENI", "FBASKA"})
        ExecSql(QStringLiteral("INSERT INTO FORMDETAY (FORMADI,ALANADI) VALUES ('%1','X')").arg(QString::fromLatin1(f)));
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("FORMADI"), QStringLiteral("FYENI")));
    form.tFormDetay->close();
    script_.answer(tov::ui::Answer::Yes);
    form.cxButton1Click();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Tüm Tasarlanan Alanlar Silinecektir ; Emin misiniz ?"));
    EXPECT_EQ(SqlLookup(QStringLiteral("SELECT COUNT(*) FROM FORMDETAY WHERE FORMADI='FYENI'")).toInt(), 0);
    EXPECT_EQ(SqlLookup(QStringLiteral("SELECT COUNT(*) FROM FORMDETAY WHERE FORMADI='FBASKA'")).toInt(), 1);
}

TEST_P(FormListTest, ConstantsArePostedIntoTheLookupsSection)
{
    OptionsSection = QStringLiteral("tDBG.OdemeTipi");
    TFSabitler form;
    form.DoCreate();
    form.show();
    QApplication::processEvents();
    form.AEkleExecute();
    form.tDBG->fieldByName(QStringLiteral("NAME")).setValue(QStringLiteral("Nakit"));
    form.AKaydetExecute();
    auto row = OpenSql(QStringLiteral("SELECT VALUE,SECTION,ACTIVE,DELETED,CREATED,MODIFIED FROM OPTIONS WHERE NAME='Nakit'"), &sdm().DBSetup);
    ASSERT_EQ(row->recordCount(), 1);
    EXPECT_EQ(row->fieldByName(QStringLiteral("VALUE")).asString(), QStringLiteral("Nakit"));
    EXPECT_EQ(row->fieldByName(QStringLiteral("SECTION")).asString(), QStringLiteral("TDBG.ODEMETIPI"));
    EXPECT_TRUE(row->fieldByName(QStringLiteral("ACTIVE")).asBoolean());
    EXPECT_FALSE(row->fieldByName(QStringLiteral("DELETED")).asBoolean());
    EXPECT_EQ(row->fieldByName(QStringLiteral("CREATED")).asDateTime(), tov::ui::now());
    EXPECT_TRUE(row->fieldByName(QStringLiteral("MODIFIED")).isNull()) << "an insert is no modification";
}

TEST_P(FormListTest, LookupListsItsSectionsActiveConstantsAndF3Chooses)
{
    constant(QStringLiteral("Nakit"), QStringLiteral("TDBG.ODEMETIPI"), 1, 0);
    constant(QStringLiteral("Kredi"), QStringLiteral("TDBG.ODEMETIPI"), 0, 0);
    constant(QStringLiteral("Havale"), QStringLiteral("TDBG.ODEMETIPI"), 1, 1);
    constant(QStringLiteral("Çek"), QStringLiteral("TDBG.BASKA"), 1, 0);
    TDDSet bound;
    bound.setObjectName(QStringLiteral("tDBG"));
    QWidget holder;
    auto *boxPtr = new QComboBox(&holder);
    QComboBox &box = *boxPtr;
    box.setEditable(true);
    auto *lookup = new ConstantsLookup(&box, &bound, QStringLiteral("ODEMETIPI"));
    PrepareConstantLookups(&holder);
    EXPECT_EQ(box.toolTip(), QStringLiteral("Kayıt seçimi için F3 e basınız"));
    lookup->Filter();
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Nakit"));
    EXPECT_EQ(OptionsSection, QStringLiteral("TDBG.ODEMETIPI"));

    // F3: the constants editor picks one; its condition stays on TSABITLER.
    modal_.then([](QWidget *w) {
        auto *f = static_cast<TFSabitler *>(w);
        EXPECT_EQ(f->tDBG->recordCount(), 1);
        tov::ui::guarded([f] { f->ASecExecute(); });
    });
    lookup->ChooseConstant();
    EXPECT_EQ(box.currentText(), QStringLiteral("Nakit"));
    EXPECT_EQ(sdm().TSABITLER.eFilter, ConstantsCondition(QStringLiteral("TDBG.ODEMETIPI")));

    // A lookup of another section starts from the whole list again.
    QComboBox other;
    auto *second = new ConstantsLookup(&other, &bound, QStringLiteral("BASKA"));
    second->Filter();
    ASSERT_EQ(other.count(), 1);
    EXPECT_EQ(other.itemText(0), QStringLiteral("Çek"));
    EXPECT_EQ(modal_.unexpected, 0);
}

TOV_ENGINE_TEST_SUITE(FormListTest);
