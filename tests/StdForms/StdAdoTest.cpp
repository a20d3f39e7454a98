/*
 * Runs the list form against a real database table of four guests and checks its filtering,
 * sorting, editing, history rows, user rights, printing, detail pages and lookup columns. The
 * fixture fills the table before each test; a test then writes a layout file, creates the form and
 * calls its click handlers directly. Answers to questions and actions inside modal windows are
 * queued beforehand, because the call that opens them does not return until they close. Results
 * are read back from the dataset, the database, the layout file and the widgets.
 */
#include "StdFormsFixture.h"
#include "support/FailingConnection.h"
#include "StdForms/FormOpeners.h"
#include "StdForms/Manual.h"
#include "StdForms/StdAdo.h"
#include "StdForms/StdAdoRules.h"

#include "core/Params.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "platform/text/IniFile.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::StdFormsTest;
using tov::ui::Answer;

namespace stdado_test {

// A guest list with one box of its own on the record page.
class TFKonuk : public TFStdAdo {
    Q_OBJECT
public:
    TFKonuk()
    {
        // The layout file takes the first eight characters of this name: FKonukListesi is read
        // from FKonukLi, the name that layout() in the fixture writes to. A subclass that sets
        // another name reads another file.
        setObjectName(QStringLiteral("FKonukListesi"));
        setWindowTitle(QStringLiteral("Konuklar"));
        tDBG->eTableName = QStringLiteral("KONUK");
        // Ordering by the key makes row numbers predictable: grid row 0 is guest 1 and row 3 is
        // guest 4. It is also the order the list returns to when a title sort is taken away.
        tDBG->eOrder = QStringLiteral("KONUKID");
        dsDBG->setDisplayLabel(QStringLiteral("ADI"), QStringLiteral("Adı"));
        name = new QLineEdit(Panel3);
        name->setObjectName(QStringLiteral("EAdi"));
        // The cast relies on Panel3 having a QVBoxLayout. With a control of its own on this panel
        // the form keeps its record page; a form without one loses it, as
        // RecordPageGoesWithoutOwnControlsAndIsGenerated shows.
        static_cast<QVBoxLayout *>(Panel3->layout())->insertWidget(0, name);
        // The binding listens to textEdited, which QLineEdit emits for typing but not for setText.
        // Tests that set the text therefore emit the signal themselves to get the value into the
        // field.
        RecordControls = new DataControls(tDBG, this);
        RecordControls->bind(name, QStringLiteral("ADI"));
    }
    QLineEdit *name;
};

// The output-type chooser of the list print, answering as the test says.
class TFLCTuruStub : public TFormML {
    Q_OBJECT
public:
    TFLCTuruStub() { setObjectName(QStringLiteral("FLCTuru")); }
};

// The guest list with each city's region looked up and two calculated columns.
class TFKonukBolge : public TFKonuk {
    Q_OBJECT
public:
    // The object name of the base class is kept, so this form reads the same layout file as the
    // plain guest list. The fields have to be added before DoCreate, which builds the grid from
    // them.
    TFKonukBolge()
    {
        tBolge = new TDDSet(this);
        tBolge->eTableName = QStringLiteral("BOLGE");
        tDBG->addField(tov::test::RegionLookup(tBolge));
        for (const char *name : {"HESAPKODU", "ETIKET"})
            tDBG->addField(tov::db::FieldDef::calculated(QString::fromLatin1(name), tov::db::FieldType::Text));
        // Both values come from the row's own fields, so they follow every edit of it. Guest 2
        // gives HESAPKODU K2 and ETIKET AYŞE.
        tDBG->events().onCalcFields = [](tov::db::DataSet &d) {
            d.fieldByName(QStringLiteral("HESAPKODU")).setValue(QStringLiteral("K") + d.fieldByName(QStringLiteral("KONUKID")).asString());
            d.fieldByName(QStringLiteral("ETIKET")).setValue(d.fieldByName(QStringLiteral("ADI")).asString().toUpper());
        };
    }
    TDDSet *tBolge;
};

} // namespace stdado_test
using stdado_test::TFKonuk;
using stdado_test::TFKonukBolge;

// Owns the guest table's contents and the print hooks for the length of one test. Expected counts
// all over the file depend on the four rows inserted in SetUp, so a change to a row has to be
// traced through the tests.
class StdAdoTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        // Saved before the skip check, because TearDown runs for a skipped test too and would
        // otherwise put empty hooks in place.
        savedOutputs_ = listOutputs();
        if (IsSkipped())
            return;
        sdm();
        using tov::db::FieldType;
        tov::db::TableSpec spec;
        spec.name = QStringLiteral("KONUK");
        spec.keyColumn = QStringLiteral("KONUKID");
        spec.keyKind = tov::db::KeyKind::Integer;
        const std::pair<const char *, FieldType> columns[] = {
            {"KONUKID", FieldType::Integer}, {"ADI", FieldType::Text},         {"SEHIR", FieldType::Text},
            {"YAS", FieldType::Integer},     {"TARIH", FieldType::DateTime},   {"OTOIDNO", FieldType::Integer},
            {"AKTIF", FieldType::Boolean}};
        for (const auto &[name, type] : columns) {
            tov::db::ColumnInfo c;
            c.name = QString::fromLatin1(name);
            c.type = type;
            c.size = type == FieldType::Text ? 50 : 0;
            c.nullable = c.name != u"KONUKID";
            spec.columns << c;
        }
        sdm().DB.dialect().createTable(spec);
        // The values are picked to tell rules apart. As text, 45 would pass ">=100", as a number
        // it does not. Guests 3 and 4 share the time 10:30, but guest 4 has it on 1899-12-30, the
        // day zero of a time without a date. O'Neil breaks a statement that pastes text without
        // quoting it.
        const char *rows[][5] = {
            {"1", "Ali", "Ankara", "30", "2024-03-05 08:00:00"},
            {"2", "Ayşe", "İzmir", "100", "2024-03-05 23:59:00"},
            {"3", "Veli", "Ankara", "101", "2024-03-06 10:30:00"},
            {"4", "O'Neil", "Bursa", "45", "1899-12-30 10:30:00"},
        };
        // The arg call with several strings replaces the places in one pass, so a percent sign in
        // a value is not taken for a place. Name and city have no quotes in the template because
        // SqlQuote supplies them; the date has its own.
        for (const auto &r : rows)
            ExecSql(QStringLiteral("INSERT INTO KONUK (KONUKID,ADI,SEHIR,YAS,TARIH,OTOIDNO) VALUES (%1,%2,%3,%4,'%5',9)")
                        .arg(QString::fromUtf8(r[0]), SqlQuote(QString::fromUtf8(r[1])), SqlQuote(QString::fromUtf8(r[2])),
                             QString::fromUtf8(r[3]), QString::fromUtf8(r[4])),
                    &sdm().DB);
        // AKTIF ends up in three states: true for guest 1, false for guest 2 and NULL for guests 3
        // and 4. The layout test needs all three to tell an unticked mark from an empty cell.
        ExecSql(QStringLiteral("UPDATE KONUK SET AKTIF=1 WHERE KONUKID=1"), &sdm().DB);
        ExecSql(QStringLiteral("UPDATE KONUK SET AKTIF=0 WHERE KONUKID=2"), &sdm().DB);
        // Tests rely on this figure: it is the record limit the form writes to a new layout file,
        // and the lost connection test recognises the list's statement by it.
        ListRecordLimit = QStringLiteral("100");
    }
    void TearDown() override
    {
        // The hooks a test installs hold references to its local variables, which are gone by now.
        // Putting the saved ones back first keeps the base class's TearDown from reaching them.
        listOutputs() = savedOutputs_;
        StdFormsTest::TearDown();
    }
    ListOutputs savedOutputs_;
    int count(const QString &condition)
    {
        // The condition is placed in the statement unchanged, so whatever a filter box produced is
        // tried out by the database itself.
        return SqlLookup(QStringLiteral("SELECT COUNT(*) FROM KONUK WHERE ") + condition).toInt();
    }
    // The layout file of the guest list with the given list columns.
    void layout(const QStringList &columns, const QStringList &extra = {})
    {
        // Loading first keeps the entries that are already in the file. This has to be called
        // before the form is created, or the form has read its layout without them.
        tov::text::IniFile ini(TnmFilePath(QStringLiteral("FKonukLi")));
        ini.load();
        for (const QString &c : columns)
            ini.writeString(QStringLiteral("Alanlar"), c.section(u'=', 0, 0), c.section(u'=', 1));
        // An extra entry is written as section/key=value. "Genel/Tarih Filitresi Aktif=1" gives
        // section Genel, key Tarih Filitresi Aktif and value 1. The value runs from the first
        // equals sign to the end, so it may contain more of them, but the section may not contain
        // a slash.
        for (const QString &e : extra)
            ini.writeString(e.section(u'/', 0, 0), e.section(u'/', 1).section(u'=', 0, 0), e.section(u'=', 1));
        ini.save();
    }
    std::unique_ptr<TFKonuk> shown()
    {
        // DoCreate reads the layout and opens the list, then the form is shown and the pending
        // events are handled, so that a test sees finished positions and visibility. The caller
        // owns the form.
        auto form = std::make_unique<TFKonuk>();
        form->DoCreate();
        form->show();
        QApplication::processEvents();
        return form;
    }
};

TEST_P(StdAdoTest, FilterBoxesGiveConditionsThatSelectTheRightRows)
{
    using tov::db::FieldType;
    struct Case {
        const char *column;
        FieldType type;
        const char *text;
        int rows; // -1: no condition
        bool dayOnly = false;
    } cases[] = {
        {"YAS", FieldType::Integer, ">=100", 2},
        {"YAS", FieldType::Integer, "<>30", 3},
        {"YAS", FieldType::Integer, "=abc", -1},
        {"YAS", FieldType::Integer, "1 OR 1=1", -1},
        {"ADI", FieldType::Text, "a", 2},           // Ali, Ayşe: LIKE 'a%' without case
        {"ADI", FieldType::Text, "O'N", 1},         // quoted, not pasted
        {"ADI", FieldType::Text, "=Veli", 1},
        {"TARIH", FieldType::DateTime, "10:30", 1}, // a time of day on day zero
        {"TARIH", FieldType::DateTime, ">=06.03.2024", 1},
        {"TARIH", FieldType::DateTime, "05.03.2024", 2, true},
        {"TARIH", FieldType::DateTime, "31.02.2024", -1},
    };
    // Running each condition proves more than comparing its text. With dayOnly, 05.03.2024 has to
    // find both 08:00 and 23:59, so the whole day counts and not just midnight; ">=06.03.2024"
    // leaves guest 3 alone.
    for (const Case &c : cases) {
        const QString condition = FilterBoxCondition(QString::fromLatin1(c.column), c.type, QString::fromUtf8(c.text), c.dayOnly);
        // Text that is no valid value for the column's type gives no condition at all: "1 OR 1=1"
        // is not a whole number and 31 February is not a date. The box then restricts nothing
        // instead of sending its text to the server.
        if (c.rows < 0) {
            EXPECT_TRUE(condition.isEmpty()) << c.text << " -> " << qPrintable(condition);
            continue;
        }
        EXPECT_EQ(count(condition), c.rows) << c.text << " -> " << qPrintable(condition);
    }
    // The typed text is searched inside both names, and its quote is doubled so that it stays
    // within the literal.
    EXPECT_EQ(BothNamesCondition(QStringLiteral("O'N")), QStringLiteral("((MADI1 LIKE '%O''N%') OR (MADI2 LIKE '%O''N%'))"));
}

TEST_P(StdAdoTest, LayoutFileGivesColumnsFilterBoxesAndTitles)
{
    layout({QStringLiteral("ADI=Konuğun Adı,120"), QStringLiteral("YAS=Yaş,60"), QStringLiteral("TARIH=Tarih,56"),
            QStringLiteral("AKTIF=Aktif,40")},
           {QStringLiteral("Başlık/Liste Başlığı=Konuk Listesi")});
    auto form = shown();
    // The grid takes its columns, their order, captions and widths from the section Alanlar, so
    // the table's other three columns stay out.
    ASSERT_EQ(form->DBG->columns().size(), 4);
    EXPECT_EQ(form->DBG->columns()[0].caption, QStringLiteral("Konuğun Adı"));
    // Booleans are the grid's own marks, an empty value none.
    EXPECT_NE(form->DBG->cellText(0, 3), form->DBG->cellText(1, 3));
    // Guest 3 has NULL in AKTIF, which must not look like the false of guest 2.
    EXPECT_TRUE(form->DBG->cellText(2, 3).isEmpty());
    EXPECT_EQ(form->DBG->columns()[0].width, 120);
    QLineEdit *adi = form->filterBox(QStringLiteral("ADI"));
    QLineEdit *yas = form->filterBox(QStringLiteral("YAS"));
    ASSERT_TRUE(adi && yas);
    EXPECT_EQ(adi->x(), 13);
    // The boxes stand above their columns. The first starts at 13, and the next one follows after
    // the column's 120 pixels and one pixel of grid line, at 134.
    EXPECT_EQ(yas->x(), 13 + 120 + 1);
    // TARIH is given 56 pixels on purpose, the smallest width above the limit of 55.
    EXPECT_EQ(form->filterBox(QStringLiteral("TARIH"))->property("tag").toInt(), 99) << "a date column wider than 55";
    EXPECT_EQ(form->Panel1Caption->text(), QStringLiteral("Konuk Listesi"));
    EXPECT_EQ(form->CTSR, QStringLiteral("Konuklar")) << "a missing title is the caption";
    EXPECT_TRUE(form->BBul->text().endsWith(QStringLiteral("Konuğun Adı")));
    tov::test::saveScreenshot(form.get(), QStringLiteral("stdado_list.png"));

    // Every missing key was written back.
    tov::text::IniFile ini(form->TnmFormFile());
    // Read from disk after the form was created, so these values can only come from the form: the
    // titles fall back to the window title, and the record limit is the one set by the fixture.
    ini.load();
    EXPECT_EQ(ini.readString(QStringLiteral("Başlık"), QStringLiteral("Kart Başlığı")), QStringLiteral("Konuklar"));
    EXPECT_EQ(ini.readString(QStringLiteral("Genel"), QStringLiteral("Tarih Filitresi Aktif")), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("Max"), QStringLiteral("Açılırken Max Kayıt")), QStringLiteral("100"));

    // Saving the design drops columns of 10 pixels or less.
    form->DBG->setColumnWidth(QStringLiteral("YAS"), 10);
    // YAS now stands exactly at the limit of 10 and is dropped from the file, while 120, 56 and 40
    // are kept. The grid is rebuilt at once, which is why it shows three columns without being
    // reopened.
    form->ListeAlanlarnKaydet1Click();
    ini.load();
    EXPECT_EQ(ini.keys(QStringLiteral("Alanlar")), (QStringList{QStringLiteral("ADI"), QStringLiteral("TARIH"), QStringLiteral("AKTIF")}));
    EXPECT_EQ(form->DBG->columns().size(), 3);
}

TEST_P(StdAdoTest, ListQueryHonoursTopFiltersTabsAndRunsOnlyWhenChanged)
{
    layout({QStringLiteral("ADI=Adı,100"), QStringLiteral("SEHIR=Şehir,100"), QStringLiteral("YAS=Yaş,60")},
           {QStringLiteral("Ilk Formdaki Tab Ayarlari/Tab de kullanilacak Alan=SEHIR"), QStringLiteral("Ilk Formdaki Tab Ayarlari/1=Ankara"),
            QStringLiteral("Ilk Formdaki Tab Ayarlari/2=Bursa")});
    // The limit equals the number of guests. All four rows are read, yet the count line says "İlk
    // 4", since a full TOP cannot tell whether more rows exist.
    ListRecordLimit = QStringLiteral("4");
    auto form = shown();
    EXPECT_TRUE(form->tDBG->commandText().contains(QStringLiteral("TOP 4 ")));
    EXPECT_EQ(form->tDBG->recordCount(), 4);
    EXPECT_TRUE(form->LCount->text().startsWith(QStringLiteral("İlk 4"))) << qPrintable(form->LCount->text());

    // "%" in a text box: every row with a value, no TOP.
    form->filterBox(QStringLiteral("SEHIR"))->setText(QStringLiteral("%"));
    form->Filitrele();
    // A filter lifts the limit, so the count is now known to be the whole result and the line
    // changes to "Toplam".
    EXPECT_FALSE(form->tDBG->commandText().contains(QStringLiteral("TOP")));
    EXPECT_EQ(form->LCount->text(), QStringLiteral("Toplam : 4 Kayıt"));

    // The observer sees every statement sent over the connection. It is taken off right after the
    // check, so that it neither counts the later queries nor stays registered after this local
    // object is gone.
    tov::test::StatementCounter counter;
    sdm().DB.addObserver(&counter);
    form->Filitrele();
    EXPECT_EQ(counter.statements, 0) << "unchanged boxes run nothing";
    sdm().DB.removeObserver(&counter);

    // The box is emptied first because all boxes with text are combined; what is checked next is
    // the effect of the age alone.
    form->filterBox(QStringLiteral("SEHIR"))->clear();
    form->filterBox(QStringLiteral("YAS"))->setText(QStringLiteral(">=100"));
    form->Filitrele();
    EXPECT_EQ(form->tDBG->recordCount(), 2);
    form->filterBox(QStringLiteral("YAS"))->clear();

    // Value tabs.
    ASSERT_FALSE(form->TabG->isHidden());
    // One tab for all rows comes before the two values of the layout file, so index 1 is Ankara
    // with guests 1 and 3. Changing the tab runs the query by itself, without a call of Filitrele.
    ASSERT_EQ(form->TabG->count(), 3);
    form->TabG->setCurrentIndex(1);
    EXPECT_EQ(form->tDBG->recordCount(), 2);
    form->TabG->setCurrentIndex(0);
    EXPECT_EQ(form->tDBG->recordCount(), 4);

    // A title click sorts on the server; a second one takes the sort away.
    form->DBGTitleClick(QStringLiteral("YAS"));
    EXPECT_TRUE(form->tDBG->commandText().contains(QStringLiteral("ORDER BY YAS")));
    // The second click on the same title goes back to the form's own order, not to a descending
    // sort.
    form->DBGTitleClick(QStringLiteral("YAS"));
    EXPECT_TRUE(form->tDBG->commandText().contains(QStringLiteral("ORDER BY KONUKID")));
}

TEST_P(StdAdoTest, InsertSaveRequiredFieldsAndHistoryRow)
{
    // The section Zorunlu Alanlar names the fields that must be filled before a save, each with
    // the caption to show. SEHIR is not among the list columns, so the rule does not depend on
    // what the grid displays.
    layout({QStringLiteral("ADI=Adı,100")}, {QStringLiteral("Zorunlu Alanlar/SEHIR=Şehir")});
    RecordLogActive = true;
    LocalHostName.clear();
    auto form = shown();
    ASSERT_TRUE(form->hasRecordPage());
    form->NewRecClick();
    EXPECT_EQ(form->currentPage(), 1);
    EXPECT_EQ(form->IslemMode, QStringLiteral("EKLE"));
    form->tDBG->fieldByName(QStringLiteral("KONUKID")).setValue(5);
    form->name->setText(QStringLiteral("Zeynep"));
    // Stands for the typing that setText does not report; without it the binding would leave the
    // field empty.
    emit form->name->textEdited(form->name->text());
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("ADI")).asString(), QStringLiteral("Zeynep"));
    try {
        // The save has to throw before anything is sent. FAIL is reached only if it does not, and
        // the count below confirms that no row was written.
        form->BtnKaydetClick();
        FAIL() << "saved without the required city";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("SEHIR Alanı Doldurulması Zorunludur\rLütfen Kaydetmeden Önce Bu Alanı Doldurunuz"));
    }
    EXPECT_EQ(count(QStringLiteral("KONUKID=5")), 0);
    // The refused save left the record in insert state with its values, so filling in the city and
    // saving again is enough.
    form->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Van"));
    form->BtnKaydetClick();
    EXPECT_EQ(count(QStringLiteral("KONUKID=5 AND ADI='Zeynep'")), 1);
    EXPECT_EQ(form->currentPage(), 0);
    // The history row is written by this separate call after the save. It still knows the
    // operation and the old values of the record just saved.
    form->LogTut();

    // An edit records what changed.
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KONUKID"), 5));
    // The save went back to the list page, so the row was looked up again before editing. The old
    // values for the history are those the record has when the edit starts.
    form->EditRecClick();
    EXPECT_EQ(form->IslemMode, QStringLiteral("YENILE"));
    form->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Muş"));
    form->BtnKaydetClick();
    form->LogTut();
    // TABLE is a reserved word in SQL and needs the brackets. Sorting by LOGID puts the insert
    // before the edit.
    auto rows = OpenSql(QStringLiteral("SELECT ISLEM,KAYITNO,DEGISIKLIK,ICERIK1,[TABLE] FROM LOG ORDER BY LOGID"));
    ASSERT_EQ(rows->recordCount(), 2);
    rows->first();
    EXPECT_EQ(rows->fieldByName(QStringLiteral("ISLEM")).asString(), QStringLiteral("EKLE"));
    EXPECT_EQ(rows->fieldByName(QStringLiteral("KAYITNO")).asString(), QStringLiteral("5"));
    EXPECT_EQ(rows->fieldByName(QStringLiteral("TABLE")).asString(), QStringLiteral("KONUK"));
    rows->next();
    // SEHIR is the one field that changed, so the change text holds this pair alone, with its
    // trailing space.
    EXPECT_EQ(rows->fieldByName(QStringLiteral("DEGISIKLIK")).asString(), QStringLiteral("Van->Muş "));
    EXPECT_TRUE(rows->fieldByName(QStringLiteral("ICERIK1")).asString().contains(QStringLiteral(": \"Van\"\t-->\t \"Muş\"")));
    RecordLogActive = false;
}

TEST_P(StdAdoTest, DeleteCountsTheCurrentRowAndCopyLeavesIdsEmpty)
{
    auto form = shown();
    form->HepsiniSe1Click(); // from the first row on: all four
    // The whole selection is dropped again so that the loop below can choose rows 1 to 3 and leave
    // row 0 out.
    form->DBG->clearSelection();
    QTableView *view = form->DBG->tableView();
    for (int row : {1, 2, 3})
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(form->DBG->selectedRows().size(), 3);
    // The current row is now row 0, which is not selected. The question must speak of four
    // records: the three selected ones and the one the cursor stands on.
    form->tDBG->first();
    // The answer has to be waiting before KayitSil runs, since the question is asked inside that
    // call.
    script_.answer(Answer::No);
    form->KayitSil();
    EXPECT_EQ(script_.log().last().text, QStringLiteral("4 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    EXPECT_EQ(count(QStringLiteral("1=1")), 4);

    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KONUKID"), 3));
    form->CloneRecClick();
    EXPECT_EQ(form->IslemMode, QStringLiteral("COGALT"));
    EXPECT_NE(form->tDBG->fieldByName(QStringLiteral("KONUKID")).asInteger(), 3) << "the copy gets an id of its own";
    // Guest 3 has OTOIDNO 9 and the copy has none, while the name is carried over. The copy is not
    // in the table yet, so cancelling it leaves four rows.
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("OTOIDNO")).isNull());
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("ADI")).asString(), QStringLiteral("Veli"));
    form->BtnVazgecClick();
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_EQ(count(QStringLiteral("1=1")), 4);

    form->DBG->clearSelection();
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KONUKID"), 4));
    script_.answer(Answer::Yes);
    form->KayitSil();
    EXPECT_EQ(count(QStringLiteral("1=1")), 3);
    EXPECT_EQ(form->LCount->text(), QStringLiteral("Toplam : 3 Kayıt"));
    // recNo counts from 1 and the grid's rows from 0, hence the subtraction.
    EXPECT_EQ(form->DBG->selectedRows(), QList<int>{form->tDBG->recNo() - 1}) << "the row the list stands on is shown selected";
}

// Two desks on one guest: the later save of the column the other desk changed is refused with
// the message that another user changed the record, keeps what was typed and writes no history
// row; when the server has ended the session the save says so and the next one writes the row.
TEST_P(StdAdoTest, TwoDesksOnOneRowAndASaveWithTheServerGoneLoseNothing)
{
    RecordLogActive = true;
    auto deskA = shown();
    auto deskB = shown();
    // Both forms stand on guest 3 with the city Ankara before either one saves. Desk B keeps that
    // old value, which is what makes its later save a conflict.
    for (TFKonuk *desk : {deskA.get(), deskB.get()})
        ASSERT_TRUE(desk->tDBG->locate(QStringLiteral("KONUKID"), 3));
    deskA->EditRecClick();
    deskA->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Van"));
    deskA->BtnKaydetClick();
    deskA->LogTut();
    // Taken after desk A's history row, so that any further row could only come from desk B's
    // failed save.
    const int historyRows = SqlLookup(QStringLiteral("SELECT COUNT(*) FROM LOG")).toInt();

    deskB->EditRecClick();
    deskB->tDBG->fieldByName(QStringLiteral("SEHIR")).setValue(QStringLiteral("Muş"));
    // The failure is reported in a message box that waits for OK; unlike a missing required field,
    // it does not reach the caller as an exception.
    script_.answer(Answer::Ok);
    deskB->BtnKaydetClick();
    ASSERT_FALSE(script_.log().isEmpty());
    EXPECT_EQ(script_.log().last().text,
              QStringLiteral("Kayıt yapılamadı : Kayıt başka bir kullanıcı tarafından değiştirilmiş ya da silinmiş."));
    // After the refusal desk B is still on the record page, in edit state and with the typed city,
    // while the table keeps desk A's value.
    EXPECT_EQ(deskB->currentPage(), 1);
    EXPECT_EQ(deskB->tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(deskB->tDBG->fieldByName(QStringLiteral("SEHIR")).asString(), QStringLiteral("Muş"));
    EXPECT_EQ(count(QStringLiteral("KONUKID=3 AND SEHIR='Van'")), 1);
    EXPECT_EQ(SqlLookup(QStringLiteral("SELECT COUNT(*) FROM LOG")).toInt(), historyRows) << "no history of a save that failed";

    // Giving up the edit is not enough: the dataset still holds the old city in memory. Only after
    // reading the rows again does desk B start from Van, so that its next save meets no conflict.
    deskB->BtnVazgecClick();
    deskB->tDBG->CloseOpen(); // read again
    ASSERT_TRUE(deskB->tDBG->locate(QStringLiteral("KONUKID"), 3));
    deskB->EditRecClick();
    deskB->tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Veli Can"));
    {
        // The faults last until the end of this block. The first UPDATE fails as if the server had
        // dropped the session, and the save after the block runs on a working connection.
        tov::test::FailingConnection faults(sdm().DB);
        faults.failStatement(1, tov::test::FailingConnection::lost(), QStringLiteral("UPDATE"));
        script_.answer(Answer::Ok);
        deskB->BtnKaydetClick();
    }
    // The start of the message alone is compared, since the text after the colon comes from the
    // failure itself.
    EXPECT_TRUE(script_.log().last().text.startsWith(QStringLiteral("Kayıt yapılamadı : Veritabanı sunucusuyla bağlantı koptu: ")))
        << script_.log().last().text.toStdString();
    EXPECT_EQ(deskB->tDBG->state(), tov::db::DataSetState::Edit);
    // Nothing is typed again: the edit survived the failure, so the same click now writes the name
    // beside the city that desk A saved.
    deskB->BtnKaydetClick();
    EXPECT_EQ(count(QStringLiteral("KONUKID=3 AND SEHIR='Van' AND ADI='Veli Can'")), 1);
    EXPECT_EQ(deskB->currentPage(), 0);
    RecordLogActive = false;
}

TEST_P(StdAdoTest, RightsFromUserdAndTheLevelDefaults)
{
    FormRightsActive = true;
    // No row of USERD exists for this form yet, so the user's level decides: level 2 may add
    // records here but neither change nor delete them.
    UserLevel = 2;
    {
        auto form = shown();
        EXPECT_TRUE(form->NewRec->isEnabled());
        EXPECT_FALSE(form->EditRec->isEnabled());
        EXPECT_FALSE(form->DeleteRec->isEnabled());
        EXPECT_THROW(form->KayitSil(), std::runtime_error) << "the right is checked where the action runs";
        form->close();
    }
    // A row in USERD replaces the level's defaults completely, in both directions: adding is now
    // refused and changing and deleting are allowed. FORM holds the window title in capitals, not
    // the object name.
    sdm().DB.exec(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY) VALUES "
                                 "('RESEPSIYON','KONUKLAR',1,0,1,1,1,0,1,1,1)"));
    // A form created after the insert is needed, because the first one was opened under the old
    // rights.
    auto form = shown();
    EXPECT_FALSE(form->NewRec->isEnabled());
    EXPECT_TRUE(form->EditRec->isEnabled());
    EXPECT_TRUE(form->DeleteRec->isEnabled());
    EXPECT_FALSE(form->CloneRec->isEnabled());
    // Calling the handler directly passes by the disabled button, so the refusal must come from
    // the action itself.
    EXPECT_THROW(form->NewRecClick(), std::runtime_error);
}

TEST_P(StdAdoTest, OpenersStartOnTheirPageAndSelectionReturns99)
{
    // The openers work with a registered class and create the form themselves, which is why the
    // tests reach it through the window passed to the queued callback.
    RegisterFormClass(formClass<TFKonuk>(QStringLiteral("TFKonukListesi")));
    const FormClass konuk = *FindFormClass(QStringLiteral("TFKonukListesi"));

    // A new record: the record page in insert state; saving closes the form with OK.
    modal_.then([this](QWidget *w) {
        // This body runs later, while OpenForm is waiting in its modal loop. The cast is valid
        // because the registered class creates a TFKonuk.
        auto *f = static_cast<TFKonuk *>(w);
        EXPECT_EQ(f->currentPage(), 1);
        EXPECT_EQ(f->IslemMode, QStringLiteral("EKLE"));
        f->tDBG->fieldByName(QStringLiteral("KONUKID")).setValue(8);
        f->tDBG->fieldByName(QStringLiteral("ADI")).setValue(QStringLiteral("Can"));
        tov::ui::guarded([f] { f->BtnKaydetClick(); });
    });
    QWidget *form = nullptr;
    // Mode -1 opens the form on a new record. The call returns once the save has closed the form,
    // and SelectedValue then holds the key of the saved row.
    OpenForm(konuk, form, -1, QString(), true, 0);
    EXPECT_EQ(count(QStringLiteral("KONUKID=8")), 1);
    EXPECT_EQ(SelectedValue, QStringLiteral("8"));

    // Mode 1 with a filter that selects nothing opens nothing.
    script_.answer(Answer::Ok);
    // No modal action is queued here: with no row to show, the message is all that appears. A form
    // opened anyway would be caught by the check of unexpected windows at the end.
    OpenForm(konuk, form, 1, QStringLiteral("KONUKID=99"), true, 0);
    EXPECT_TRUE(script_.log().last().text.startsWith(QStringLiteral("Aradığınız kayıt bulunmadı ! (")));

    // Selection: search text first filters; then the choice gives 99 and the first field.
    modal_.then([](QWidget *w) {
        auto *f = static_cast<TFKonuk *>(w);
        f->EAra->setText(QStringLiteral("Vel"));
        f->EAra->setFocus();
        // The layout file that gives this box is written further down, but before SelectFromForm
        // starts the form, so the box exists when this runs.
        if (auto *box = f->filterBox(QStringLiteral("ADI"))) {
            box->setText(QStringLiteral("V"));
            box->setFocus();
        }
        QApplication::processEvents();
        // The focus is in a box with text, so choosing filters first and keeps the form open. This
        // spares the user from picking a row that the search was meant to replace.
        tov::ui::guarded([f] { f->SelectRecClick(); });
        EXPECT_TRUE(f->isVisible()) << "a box with text filters first";
        // With the focus out of the box the same click takes the current row and ends the
        // selection.
        f->SelectRec->setFocus();
        ASSERT_TRUE(f->tDBG->locate(QStringLiteral("ADI"), QStringLiteral("Veli")));
        tov::ui::guarded([f] { f->SelectRecClick(); });
    });
    layout({QStringLiteral("ADI=Adı,100")});
    // The return value 99 says that a row was chosen; which one is told by SelectedValue, the
    // first field of the row, here KONUKID 3 of Veli.
    EXPECT_EQ(SelectFromForm(konuk, form, QString()), 99);
    EXPECT_EQ(SelectedValue, QStringLiteral("3"));
    EXPECT_EQ(modal_.unexpected, 0);
}

TEST_P(StdAdoTest, RecordPageGoesWithoutOwnControlsAndIsGenerated)
{
    // A bare older form: the record page goes and the list edits in place.
    auto bare = std::make_unique<TFStdAdo>();
    // A plain TFStdAdo has no control of its own on the record page. DoCreate removes the page in
    // that case, and the detail page as well, as no dataset is set for it.
    bare->setObjectName(QStringLiteral("FKonukCiplak"));
    bare->tDBG->eTableName = QStringLiteral("KONUK");
    bare->DoCreate();
    bare->show();
    QApplication::processEvents();
    EXPECT_FALSE(bare->hasRecordPage());
    EXPECT_FALSE(bare->hasDetailPage());
    bare->close();

    // The generated page: one label and editor per field, bound to the list row.
    auto form = std::make_unique<TFStdAdo>();
    form->setObjectName(QStringLiteral("FKonukUretilen"));
    form->tDBG->eTableName = QStringLiteral("KONUK");
    // The tag has to be set before the page is generated. 99 leaves a field out, the same rule
    // that PlanRecordPage applies.
    form->FieldTags.insert(QStringLiteral("OTOIDNO"), 99);
    form->DoCreate();
    // Generates the page after DoCreate, when the fields of the table are known, and brings the
    // record page into being for a form that would have none.
    form->RFOlustur();
    form->show();
    QApplication::processEvents();
    ASSERT_TRUE(form->hasRecordPage());
    ASSERT_TRUE(form->SCB->widget());
    const QList<QLineEdit *> editors = form->SCB->widget()->findChildren<QLineEdit *>();
    // Of the seven columns OTOIDNO is left out by its tag and AKTIF gets a check box, which leaves
    // five line edits. Editors are named E and the field name, labels L and the field name.
    EXPECT_EQ(editors.size(), 5);
    EXPECT_FALSE(form->SCB->widget()->findChild<QLineEdit *>(QStringLiteral("EOTOIDNO")));
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KONUKID"), 2));
    auto *city = form->SCB->widget()->findChild<QLineEdit *>(QStringLiteral("ESEHIR"));
    ASSERT_TRUE(city);
    // The editor follows the list's current row without a call of refresh, because it is bound to
    // the same dataset.
    EXPECT_EQ(city->text(), QStringLiteral("İzmir"));
    form->EditRecClick();
    city->setText(QStringLiteral("Van"));
    emit city->textEdited(city->text());
    form->BtnKaydetClick();
    EXPECT_EQ(count(QStringLiteral("KONUKID=2 AND SEHIR='Van'")), 1);
    // The label's caption is changed for the screen only.
    auto *label = form->SCB->widget()->findChild<QLabel *>(QStringLiteral("LSEHIR"));
    ASSERT_TRUE(label);
    script_.enter(QStringLiteral("Memleket"));
    // The new caption comes from the queued entry.
    form->LClickEvent(label);
    EXPECT_EQ(label->text(), QStringLiteral("Memleket"));
}

TEST_P(StdAdoTest, PrintingThroughTheReportHooks)
{
    layout({QStringLiteral("ADI=Adı,120"), QStringLiteral("YAS=Yaş,40")});
    QStringList printed;
    ListOutputs hooks;
    hooks.runTextTemplate = [&](const QString &file, tov::db::DataSet *header, tov::db::DataSet *detail) {
        // Each call leaves one line of the form file:header rows:detail rows, with -1 for a
        // dataset that was not given. "FKonukLi.Lst:4:4" thus says that list and detail both had
        // four rows.
        printed << file + u':' + QString::number(header ? header->recordCount() : -1) + u':' + QString::number(detail ? detail->recordCount() : -1);
        // Only the list's columns are visible while the list prints.
        if (file.endsWith(QStringLiteral(".Lst")))
            EXPECT_FALSE(header->fieldByName(QStringLiteral("SEHIR")).isVisible());
        return true;
    };
    hooks.runBandedForm = [&](const QString &name, tov::db::DataSet *, tov::db::DataSet *, tov::db::DataSet *) { printed << name; };
    // Chooses by name from the keys of the section Raporlar. If the entry is missing, indexOf
    // gives -1, the value of no choice.
    hooks.choosePrintForm = [](const QStringList &keys) { return int(keys.indexOf(QStringLiteral("Fatura Formu"))); };
    // The hooks are copied here; later changes to the local object would not reach the form.
    listOutputs() = hooks;
    RegisterFormClass(formClass<stdado_test::TFLCTuruStub>(QStringLiteral("TFLCTuru")));
    auto form = shown();

    // Cancelling the output type prints nothing and asks nothing.
    modal_.then(tov::test::ModalScript::close(mrCancel));
    // Closing the chooser with cancel has to stop everything. No answer is queued for a question,
    // and the layout for the printed list must not be created either.
    form->ReportClick();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_FALSE(QFile::exists(TsrDir() + QStringLiteral("FKonukLi.Lst")));

    modal_.then(tov::test::ModalScript::close(mrOk));
    // After OK the form asks one more question, and this answer lets the print go on.
    script_.answer(Answer::Yes);
    form->ReportClick();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0], QStringLiteral("FKonukLi.Lst:4:4"));
    QFile lst(TsrDir() + QStringLiteral("FKonukLi.Lst"));
    ASSERT_TRUE(lst.open(QIODevice::ReadOnly));
    // ADI with 120 pixels gets 15 characters, which are 13 for the padded name and two brackets.
    // YAS is a number, so it has the > marker and is never narrower than its name.
    EXPECT_TRUE(QString::fromUtf8(lst.readAll()).contains(QStringLiteral("{[ADI          ] [>YAS]}")));
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("SEHIR")).isVisible()) << "every field visible again";

    // The record print: with no print forms the form's own name, and the banded form by default.
    form->PrintRecClick();
    // With the section Raporlar empty, the form writes an entry for itself and prints that one;
    // the ending FR3 marks the banded design.
    EXPECT_EQ(printed.last(), QStringLiteral("FKonukListesi.FR3"));
    tov::text::IniFile ini(form->TnmFormFile());
    ini.load();
    EXPECT_EQ(ini.readString(QStringLiteral("Raporlar"), QStringLiteral("FKonukListesi Formu")), QStringLiteral("FKonukListesi"));
    ini.writeString(QStringLiteral("Raporlar"), QStringLiteral("Fatura Formu"), QStringLiteral("FATURA"));
    // Switching the banded design off sends the record print through the text template instead, so
    // the next file ends in Rpf and the row counts appear again.
    ini.writeString(QStringLiteral("Yazdır"), QStringLiteral("FRF Dizaynı Kullan"), QStringLiteral("0"));
    ini.save();
    // The form was not created anew, so the new entry and the switch are read from the file at the
    // moment of printing.
    form->PrintRecClick();
    EXPECT_EQ(printed.last(), QStringLiteral("FATURA.Rpf:4:4"));

    // Without a layout file nothing is printed.
    QFile::remove(form->TnmFormFile());
    // With the file gone there are no print forms to choose from. The print must neither fall back
    // to the form's name nor write the file again and go on.
    const qsizetype before = printed.size();
    form->PrintRecClick();
    EXPECT_EQ(printed.size(), before);
}

TEST_P(StdAdoTest, ManualFormEditsItsTopics)
{
    // Has to run before the form is created and opens its table.
    InstallManualForm();
    TFManual manual;
    manual.DoCreate();
    manual.show();
    QApplication::processEvents();
    ASSERT_TRUE(manual.hasRecordPage());
    manual.resize(900, 600);
    tov::test::saveScreenshot(&manual, QStringLiteral("stdado_manual_list.png"));
    manual.NewRecClick();
    tov::test::saveScreenshot(&manual, QStringLiteral("stdado_manual_record.png"));
    manual.DBEKonuNo->setText(QStringLiteral("1.2"));
    // The line edit needs the signal because setText does not count as typing. The text box below
    // does not, since QPlainTextEdit reports setPlainText through textChanged as well.
    emit manual.DBEKonuNo->textEdited(manual.DBEKonuNo->text());
    manual.DBMMetin->setPlainText(QStringLiteral("Kart nasıl yazılır"));
    manual.BtnKaydetClick();
    EXPECT_EQ(SqlLookup(QStringLiteral("SELECT METIN FROM MANUAL WHERE KONUNO='1.2'")), QStringLiteral("Kart nasıl yazılır"));
    EXPECT_EQ(manual.BitBtn22->text(), QStringLiteral("Hafızadan Al"));
}

TEST_P(StdAdoTest, DateFilterExtraFilterSearchAndFailingTabQuery)
{
    // The date filter is switched on, and the file also says that the column holds times, so the
    // day must be searched as a span. The tab query names a table that does not exist, to show
    // that its failure does not stop the form from opening.
    layout({QStringLiteral("ADI=Adı,100"), QStringLiteral("TARIH=Tarih,80")},
           {QStringLiteral("Genel/Tarih Filitresi Aktif=1"), QStringLiteral("Genel/Tablodaki Tarih Filtresi Alanı Saat Bilgisi İçeriyor=1"),
            QStringLiteral("Ilk Formdaki Tab Ayarlari/Tab de kullanilacak Alan=SEHIR"),
            QStringLiteral("Ilk Formdaki Tab Ayarlari/SQL=SELECT SEHIR FROM OLMAYAN_TABLO")});
    auto form = shown();
    // The day of the clock, whatever the time of the rows.
    EXPECT_EQ(form->filterBox(QStringLiteral("TARIH"))->text(), QStringLiteral("05.03.2024"));
    // The form has filled the box with the day the test clock shows, 05.03.2024. That finds 08:00
    // and 23:59 and leaves two rows, and the date column has a date picker beside its box.
    EXPECT_TRUE(form->PFilter->findChild<QDateEdit *>(QStringLiteral("dtpTARIH")));
    EXPECT_FALSE(form->cbTarihFiltreVar->isHidden());
    EXPECT_EQ(form->tDBG->recordCount(), 2) << qPrintable(form->tDBG->commandText());
    EXPECT_TRUE(form->TabG->isHidden()) << "a failing tab query leaves the tabs hidden";

    // Unticking the date filter empties the box and lists every row.
    form->cbTarihFiltreVar->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand.
    form->cbTarihFiltreVarClick();
    EXPECT_TRUE(form->filterBox(QStringLiteral("TARIH"))->text().isEmpty());
    EXPECT_EQ(form->tDBG->recordCount(), 4);

    // The extra filter is one condition; anything that could end the statement is refused.
    script_.enter(QStringLiteral("YAS < 50"));
    // Ages 30 and 45 are below 50. The condition is typed in by the user and becomes part of the
    // WHERE clause.
    form->SBEkFilitreClick();
    EXPECT_EQ(form->tDBG->recordCount(), 2);
    EXPECT_FALSE(form->EkFilitre->isHidden());
    script_.enter(QStringLiteral("1=1; DELETE FROM KONUK"));
    // The text is refused because of the semicolon, before anything is sent. The four rows still
    // in the table show that the DELETE did not run.
    EXPECT_THROW(form->SBEkFilitreClick(), std::runtime_error);
    EXPECT_EQ(count(QStringLiteral("1=1")), 4);
    script_.enter(QString());
    // An empty entry takes the extra filter away.
    form->SBEkFilitreClick();
    EXPECT_EQ(form->tDBG->recordCount(), 4);

    // The search box finds by the first column; a date column wants the whole date.
    form->EAra->setText(QStringLiteral("vel"));
    // The search ignores case and is content with the start of the name: "vel" finds Veli.
    form->Bul();
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("ADI")).asString(), QStringLiteral("Veli"));
    // This label holds the name of the column to search. A date that does not exist is an error
    // here, while in a filter box it just gives no condition.
    form->LBul->setText(QStringLiteral("TARIH"));
    form->EAra->setText(QStringLiteral("31.02.2024"));
    EXPECT_THROW(form->Bul(), std::runtime_error);
}

namespace stdado_test {
// The guest list with a record-detail grid over a second dataset.
class TFKonukHar : public TFKonuk {
    Q_OBJECT
public:
    // The longer object name gives this form a layout file of its own, FKonukHa, so its columns do
    // not mix with those of the plain list.
    TFKonukHar()
    {
        setObjectName(QStringLiteral("FKonukHareket"));
        moves = new TDDSet(this);
        moves->eTableName = QStringLiteral("KONUK");
        // The model connects the record-detail grid with its dataset. It has the form as parent
        // and is deleted with it.
        RDBD->setModel(new StdDevModel(moves, this));
    }
    TDDSet *moves;
};
} // namespace stdado_test

TEST_P(StdAdoTest, RecordDetailGridColumnsAndParametersComeFromTheFile)
{
    {
        tov::text::IniFile ini(TnmFilePath(QStringLiteral("FKonukHa")));
        // The column is written in small letters on purpose. Everything else is missing from the
        // file, so the form has to fill in the detail columns itself.
        ini.writeString(QStringLiteral("Record Form Detay Parametreleri"), QStringLiteral("Edit Buton Kolonu"), QStringLiteral("sehir"));
        ini.save();
    }
    stdado_test::TFKonukHar form;
    form.DoCreate();
    form.show();
    QApplication::processEvents();
    // The name is matched to the field without regard to case, and the field's own spelling is
    // then written back to the file, as the check after the reload shows.
    EXPECT_EQ(form.FieldEditButton, QStringLiteral("SEHIR"));
    EXPECT_EQ(form.FieldDown, QStringLiteral("ADI")) << "the second key of the written columns";
    tov::text::IniFile ini(form.TnmFormFile());
    ini.load();
    EXPECT_EQ(ini.readString(QStringLiteral("Record Form Detay Parametreleri"), QStringLiteral("Edit Buton Kolonu")), QStringLiteral("SEHIR"));
    // With no columns given, all seven of the table are written, in table order: KONUKID first and
    // ADI second, which is where FieldDown gets its value.
    EXPECT_EQ(ini.keys(QStringLiteral("Record Form Detay Alanlar")).size(), 7);
    EXPECT_EQ(form.RDBD->columns().size(), 7);
    // The form had to open the dataset to learn its columns. It closes it again, so that the rows
    // are read only while the record page shows them.
    EXPECT_FALSE(form.moves->isActive()) << "closed again: the form did not open it";
    form.NewRecClick();
    EXPECT_TRUE(form.moves->isActive()) << "the record page opens the record-detail rows";
    form.BtnVazgecClick();
    EXPECT_FALSE(form.moves->isActive());
}

TEST_P(StdAdoTest, ALostConnectionAtTheFirstOpeningIsOpenedAgainOnce)
{
    layout({QStringLiteral("ADI=Adı,100")});
    // Has to exist before the form is created, because the statement that should fail is the very
    // first one of the list, and it must last until the form is shown.
    tov::test::FailingConnection faults(sdm().DB);
    // The list's own statement (TOP becomes LIMIT on these engines).
    faults.failStatement(1, tov::test::FailingConnection::lost(), QStringLiteral("LIMIT 100"));
    // The failure happens inside DoCreate. The form has to open the connection once more and
    // repeat the query by itself, so no exception reaches this line and all four guests are there.
    auto form = shown();
    EXPECT_EQ(StatusText(), QStringLiteral("Bağlantı Açılıp Kapatıldı"));
    EXPECT_TRUE(form->Panel1->styleSheet().contains(QStringLiteral("#800000"))) << "the title bar tells it";
    EXPECT_EQ(form->tDBG->recordCount(), 4);
}

namespace stdado_test {
// The guest list with a detail page over the rows of the same city.
class TFKonukDetay : public TFKonuk {
    Q_OBJECT
public:
    TFKonukDetay()
    {
        setObjectName(QStringLiteral("FKonukDetay"));
        detail = new TDDSet(this);
        detail->eTableName = QStringLiteral("KONUK");
        detail->setMasterSource(tDBG);
        // The parameter is filled from the field of the same name in the master's current row. For
        // guest 1 the filter becomes the city Ankara, which finds guests 1 and 3.
        detail->eFilter = QStringLiteral("SEHIR=:SEHIR");
        DBD->setModel(new StdDevModel(detail, this));
    }
    TDDSet *detail;
};
} // namespace stdado_test

TEST_P(StdAdoTest, DetailPageAndTheFieldChooser)
{
    {
        tov::text::IniFile ini(TnmFilePath(QStringLiteral("FKonukDe")));
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("ADI"), QStringLiteral("Konuk,100"));
        ini.writeString(QStringLiteral("Alanlar"), QStringLiteral("YAS"), QStringLiteral("Yaş,50"));
        // The title may refer to fields of the current row in the same way; ExpandFieldReferences
        // has the rules for it. The file name is the start of FKonukDetay.
        ini.writeString(QStringLiteral("Başlık"), QStringLiteral("Detay Başlığı"), QStringLiteral(":SEHIR konukları"));
        ini.save();
    }
    stdado_test::TFKonukDetay form;
    form.DoCreate();
    form.resize(800, 500);
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.hasDetailPage());
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("KONUKID"), 1));
    // The detail rows are opened by this step, for the row the list stands on, and the title is
    // put together at the same moment.
    form.BtnDetayClick();
    EXPECT_EQ(form.currentPage(), 2);
    EXPECT_EQ(form.Panel1Caption->text(), QStringLiteral("Ankara konukları"));
    EXPECT_EQ(form.detail->recordCount(), 2);
    EXPECT_EQ(form.LCountD->text(), QStringLiteral("Toplam : 2 Kayıt"));
    // An empty detail list sends nothing.
    ListOutputs hooks;
    QString exported;
    hooks.exportDatasetToExcel = [&](tov::db::DataSet &d, const QString &title) { exported = title + u':' + QString::number(d.recordCount()); };
    // The hook reads the dataset while the detail page is open, so the title it receives is the
    // expanded one and not the text of the file.
    listOutputs() = hooks;
    form.BitBtn8Click();
    EXPECT_EQ(exported, QStringLiteral("Ankara konukları:2"));
    // Going back to the list closes the detail dataset again, so walking through the list does not
    // run a detail query for every row.
    form.BitBtn1Click();
    EXPECT_EQ(form.currentPage(), 0);
    EXPECT_FALSE(form.detail->isActive()) << "the detail rows are read only on their page";

    // The field chooser: the chosen fields share the grid's width.
    QStringList offered;
    // Both lists are passed by reference: the first holds the fields still free, the second those
    // now in the list. The hook changes the second, and true accepts the change.
    hooks.chooseColumns = [&](QStringList &source, QStringList &chosen) {
        offered = source;
        EXPECT_EQ(chosen, (QStringList{QStringLiteral("ADI"), QStringLiteral("YAS")}));
        chosen = {QStringLiteral("ADI"), QStringLiteral("SEHIR")};
        return true;
    };
    // Assigned once more because the form uses its own copy of the hooks, which does not have
    // chooseColumns yet.
    listOutputs() = hooks;
    script_.enter(QString()); // the system password (none set)
    form.AlanlarListedenSe1Click();
    EXPECT_FALSE(offered.contains(QStringLiteral("ADI")));
    EXPECT_TRUE(offered.contains(QStringLiteral("SEHIR")));
    tov::text::IniFile ini(form.TnmFormFile());
    ini.load();
    EXPECT_EQ(ini.keys(QStringLiteral("Alanlar")), (QStringList{QStringLiteral("ADI"), QStringLiteral("SEHIR")}));
    // The expected widths come from the same rule the form uses, since the real width of the grid
    // depends on the window. ADI keeps its caption Konuk and gets a new width; SEHIR is new to the
    // list.
    const QVector<int> widths = SpreadColumnWidths(form.DBG->width(), 2);
    EXPECT_EQ(ini.readString(QStringLiteral("Alanlar"), QStringLiteral("ADI")), QStringLiteral("Konuk,%1").arg(widths[0]));
    EXPECT_EQ(ParseCaptionWidth(ini.readString(QStringLiteral("Alanlar"), QStringLiteral("SEHIR"))).width, widths[1]);
    EXPECT_EQ(form.DBG->columns().size(), 2);
    // The filter boxes were built anew together with the columns, without the form being reopened.
    EXPECT_TRUE(form.filterBox(QStringLiteral("SEHIR")));
}

TEST_P(StdAdoTest, SaveAndNewOnARecordFormKeepsItOpenAndTheNextSaveReturnsToTheList)
{
    RegisterFormClass(formClass<TFKonuk>(QStringLiteral("TFKonukListesi")));
    // All steps run in one callback, as OpenForm opens a single modal window and waits until it
    // closes.
    modal_.then([this](QWidget *w) {
        auto *f = static_cast<TFKonuk *>(w);
        f->tDBG->fieldByName(QStringLiteral("KONUKID")).setValue(11);
        // Saves the record and starts the next one at once. In a form opened for one new record a
        // plain save would close the window; this click changes that for the rest of its life.
        tov::ui::guarded([f] { f->BitBtn10Click(); });
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->tDBG->state(), tov::db::DataSetState::Insert) << "a new record follows";
        EXPECT_EQ(f->currentPage(), 1);
        EXPECT_EQ(count(QStringLiteral("KONUKID=11")), 1);
        f->tDBG->fieldByName(QStringLiteral("KONUKID")).setValue(12);
        tov::ui::guarded([f] { f->BtnKaydetClick(); });
        EXPECT_TRUE(f->isVisible()) << "the list comes back instead of the form closing";
        EXPECT_EQ(f->currentPage(), 0);
        // The form no longer closes by itself, so without this line OpenForm would never return.
        f->close();
    });
    QWidget *form = nullptr;
    OpenForm(*FindFormClass(QStringLiteral("TFKonukListesi")), form, -1, QString(), true, 0);
    EXPECT_EQ(count(QStringLiteral("KONUKID IN (11,12)")), 2);
    EXPECT_EQ(modal_.unexpected, 0);
}

TEST_P(StdAdoTest, KeysOfTheFilterBoxesAndEscape)
{
    layout({QStringLiteral("ADI=Adı,100"), QStringLiteral("TARIH=Tarih,80")});
    auto form = shown();
    // Keyboard focus needs an active window, which a shown form does not reliably become in a test
    // run.
    QApplication::setActiveWindow(form.get());
    // Gives the widget the focus first and handles events before and after the key, because the
    // form decides by the focused control what a key means.
    const auto press = [](QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w->setFocus();
        QApplication::processEvents();
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &e);
        QApplication::processEvents();
    };
    // A date box steps by days, starting from today.
    QLineEdit *date = form->filterBox(QStringLiteral("TARIH"));
    // An empty date box starts at the test clock's day, so the first press gives today and no
    // step. After that Down adds a day and Up takes one away.
    press(date, Qt::Key_Down);
    EXPECT_EQ(date->text(), QStringLiteral("05.03.2024"));
    press(date, Qt::Key_Down);
    EXPECT_EQ(date->text(), QStringLiteral("06.03.2024"));
    press(date, Qt::Key_Up);
    EXPECT_EQ(date->text(), QStringLiteral("05.03.2024"));
    // Otherwise the date would be combined with the name below and change the count.
    date->clear();
    // Enter in a box filters.
    QLineEdit *name = form->filterBox(QStringLiteral("ADI"));
    name->setText(QStringLiteral("a"));
    // Enter has the same effect as calling Filitrele: "a" finds Ali and Ayşe.
    press(name, Qt::Key_Return);
    EXPECT_EQ(form->tDBG->recordCount(), 2);
    // Esc on the list page closes the form.
    press(form->DBG, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// Lookup and calculated columns: their title and column colours, filter boxes, the search
// through the lookup's key, title clicks, cloning, the Delete key and the generated page.
TEST_P(StdAdoTest, LookupAndCalculatedColumns)
{
    // The lookup reads this table as soon as the list opens, so it has to exist before the form is
    // created.
    tov::test::MakeRegions(sdm().DB);
    layout({QStringLiteral("ADI=Adı,100"), QStringLiteral("BOLGEADI=Bölge,100"), QStringLiteral("ETIKET=Etiket,80"),
            QStringLiteral("YAS=Yaş,60")});
    // The steps of shown() are repeated here because that helper creates the plain guest list.
    auto form = std::make_unique<TFKonukBolge>();
    form->DoCreate();
    form->show();
    QApplication::processEvents();
    tov::grid::GridView *grid = form->DBG;
    ASSERT_EQ(grid->columns().size(), 4);
    // The region is not a column of the guest table. Ankara in guest 1's row is translated through
    // BOLGE, and the upper case label comes from the calculation.
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("İç Anadolu"));
    EXPECT_EQ(grid->cellText(1, 2), QStringLiteral("AYŞE"));

    // Colours: list titles maroon with white bold text; the lookup and calculated columns keep
    // their own colours; every second row striped.
    const QColor lookupColour(0xFF, 0xFF, 0x80), calcColour(0x80, 0xFF, 0xFF), marker(0xFF, 0xFF, 0xBB);
    const tov::grid::CellStyle title = grid->headerStyle(1);
    EXPECT_EQ(title.background, QColor(0x80, 0, 0));
    EXPECT_EQ(title.foreground, QColor(Qt::white));
    ASSERT_TRUE(title.font);
    EXPECT_TRUE(title.font->bold());
    EXPECT_EQ(form->columnLook(grid, QStringLiteral("BOLGEADI")).color, lookupColour);
    EXPECT_EQ(form->columnLook(grid, QStringLiteral("ETIKET")).color, calcColour);
    EXPECT_EQ(form->columnLook(grid, QStringLiteral("ADI")).color, QColor(Qt::white));
    // Row numbers start at 0, so the second row is striped and the first has no colour of its own.
    EXPECT_EQ(grid->cellStyle(1, 0).background, QColor(0xE6, 0xE6, 0xE6));
    EXPECT_FALSE(grid->cellStyle(0, 0).background);
    tov::test::saveScreenshot(form.get(), QStringLiteral("stdado_lookup_columns.png"));

    // Boxes: data and lookup columns search, the calculated one does not.
    ASSERT_TRUE(form->filterBox(QStringLiteral("BOLGEADI")) && form->filterBox(QStringLiteral("ETIKET")));
    EXPECT_TRUE(form->filterBox(QStringLiteral("BOLGEADI"))->isEnabled());
    // A calculated value exists in the form alone, and the server has no column to compare it
    // with. The box is there, to keep the row of boxes complete, but it takes no text.
    EXPECT_FALSE(form->filterBox(QStringLiteral("ETIKET"))->isEnabled());
    form->filterBox(QStringLiteral("BOLGEADI"))->setText(QStringLiteral("iç"));
    form->Filitrele();
    // The guest table knows just the city, so the region typed is turned into a search for cities:
    // the inner SELECT gives those whose region matches, and the guests are filtered by them. The
    // equals sign used further down asks for the exact name instead.
    EXPECT_TRUE(form->tDBG->commandText().contains(QStringLiteral("(SEHIR IN (SELECT SEHIR FROM BOLGE WHERE [BOLGEADI] LIKE 'iç%'))")))
        << qPrintable(form->tDBG->commandText());
    EXPECT_EQ(form->tDBG->recordCount(), 2) << "Ali and Veli of Ankara";
    form->filterBox(QStringLiteral("BOLGEADI"))->setText(QStringLiteral("=Ege"));
    form->Filitrele();
    EXPECT_EQ(form->tDBG->recordCount(), 1);
    form->filterBox(QStringLiteral("BOLGEADI"))->clear();
    form->Filitrele();
    EXPECT_EQ(form->tDBG->recordCount(), 4);

    // Title clicks: lookup and calculated columns (but the account code) do not sort; a data
    // column takes the marker and the others keep their kind's colour.
    const QString before = form->tDBG->commandText();
    form->DBGTitleClick(QStringLiteral("BOLGEADI"));
    form->DBGTitleClick(QStringLiteral("ETIKET"));
    // Comparing the whole command shows that neither click changed the sort or any other part of
    // it.
    EXPECT_EQ(form->tDBG->commandText(), before);
    form->DBGTitleClick(QStringLiteral("YAS"));
    EXPECT_TRUE(form->tDBG->commandText().contains(QStringLiteral("ORDER BY YAS")));
    // The marker replaces the column's normal colour while the list is sorted by it. Lookup and
    // calculated columns keep theirs, so the kind of a column stays visible.
    EXPECT_EQ(form->columnLook(grid, QStringLiteral("YAS")).color, marker);
    EXPECT_EQ(form->columnLook(grid, QStringLiteral("BOLGEADI")).color, lookupColour);
    form->DBGTitleClick(QStringLiteral("YAS"));
    EXPECT_EQ(form->columnLook(grid, QStringLiteral("YAS")).color, QColor(Qt::white)) << "a second click takes the marker away";

    // Delete on the lookup cell clears the city (its key); the row is in edit.
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KONUKID"), 2));
    // Grid and dataset are brought to the same row by hand, then column 1 is chosen, the region in
    // this layout. The Delete key acts on this cell.
    grid->setCurrentRow(form->tDBG->recNo() - 1);
    grid->setCurrentColumn(1);
    grid->setFocus();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // A lookup has no value of its own to delete. The key field behind it is emptied and the
    // region disappears with it; true says that the key was used up here.
    EXPECT_TRUE(form->FormKeyDown(&del, grid));
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Edit);
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("SEHIR")).isNull());
    // Nothing was posted, so cancelling brings the city back, and the lookup finds Ege again.
    form->tDBG->cancel();
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("BOLGEADI")).asString(), QStringLiteral("Ege"));

    // A copy carries the city and so the region.
    form->CloneRecClick();
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Insert);
    // The lookup field itself is not copied. It follows from the city, which the copy took over
    // from guest 2.
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("BOLGEADI")).asString(), QStringLiteral("Ege"));
    form->tDBG->cancel();
}

TEST_P(StdAdoTest, GeneratedRecordPageGivesLookupsABoxOfTheirChoices)
{
    tov::test::MakeRegions(sdm().DB);
    auto form = std::make_unique<TFStdAdo>();
    form->setObjectName(QStringLiteral("FKonukBolgeSayfa"));
    form->tDBG->eTableName = QStringLiteral("KONUK");
    form->tDBG->eOrder = QStringLiteral("KONUKID");
    TDDSet regions;
    regions.eTableName = QStringLiteral("BOLGE");
    // Added before DoCreate and RFOlustur, so that the generated page knows of the lookup and
    // makes a combo box for it instead of a line edit.
    form->tDBG->addField(tov::test::RegionLookup(&regions));
    form->DoCreate();
    form->RFOlustur();
    form->show();
    QApplication::processEvents();
    ASSERT_TRUE(form->SCB->widget());
    auto *box = form->SCB->widget()->findChild<QComboBox *>(QStringLiteral("EBOLGEADI"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width(), 250);
    ASSERT_EQ(box->count(), 3);
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("KONUKID"), 2));
    // Brings the page's controls up to the row just located before the box is read.
    form->RecordControls->refresh();
    EXPECT_EQ(box->currentText(), QStringLiteral("Ege"));

    // Choosing a region writes the city; Delete clears it.
    form->EditRecClick();
    // setCurrentIndex does not count as a choice by the user, so activated is emitted to start the
    // write. Marmara belongs to Bursa, and that city is what goes into the record.
    box->setCurrentIndex(box->findText(QStringLiteral("Marmara")));
    emit box->activated(box->currentIndex());
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("SEHIR")).asString(), QStringLiteral("Bursa"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The box takes part in the same key handling as the grid: the key field is emptied and the
    // box then shows no entry, index -1.
    form->FormKeyDown(&del, box);
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("SEHIR")).isNull());
    EXPECT_EQ(box->currentIndex(), -1);
    form->tDBG->cancel();
}

// A lookup bound by two keys (a room's type is its hotel and its code) in the older form: the
// list's drop-down and the generated page's box list the types and write both keys of the room,
// the filter box takes the rooms whose pair names a matching type, Delete clears both keys.
TEST_P(StdAdoTest, ALookupOfTwoKeysIsChosenFilteredAndCleared)
{
    tov::test::MakeRoomTypes(sdm().DB);
    // Asks the database and not the form, so it confirms that both keys were really stored.
    auto rooms = [](const QString &condition) { return SqlLookup(QStringLiteral("SELECT COUNT(*) FROM ODA WHERE ") + condition).toInt(); };
    auto form = std::make_unique<TFStdAdo>();
    form->setObjectName(QStringLiteral("FOdaTipi"));
    form->tDBG->eTableName = QStringLiteral("ODA");
    form->tDBG->eOrder = QStringLiteral("ODANO");
    TDDSet types;
    types.eTableName = QStringLiteral("ODATIP");
    types.eOrder = QStringLiteral("TIPID");
    form->tDBG->addField(tov::test::RoomTypeLookup(&types));
    // Brings the table to the number of fields from which a record page is generated.
    form->tDBG->addField(tov::db::FieldDef::calculated(QStringLiteral("ETIKET"), tov::db::FieldType::Text));
    form->DoCreate();
    form->RFOlustur();
    form->show();
    QApplication::processEvents();
    tov::grid::GridView *grid = form->DBG;
    // No layout file exists yet, so the position of the column is looked up instead of assumed.
    const int typeColumn = grid->gridLayout().indexOf(QStringLiteral("TIPADI"));
    ASSERT_GE(typeColumn, 0);
    ASSERT_TRUE(grid->lookupItems(QStringLiteral("TIPADI")));
    EXPECT_EQ(grid->lookupItems(QStringLiteral("TIPADI"))->size(), 4);

    // The list's drop-down on room 101 (hotel 1, standard): the other hotel's "Standart".
    grid->setCurrentRow(0);
    grid->setCurrentColumn(typeColumn);
    ASSERT_TRUE(grid->openDropDown());
    QComboBox *combo = nullptr;
    // The grid may hold several combo boxes; the one with an open popup belongs to the current
    // cell.
    for (QComboBox *c : grid->tableView()->findChildren<QComboBox *>())
        if (c->view()->isVisible())
            combo = c;
    ASSERT_TRUE(combo);
    combo->hidePopup();
    // The entries are in the order of TIPID. Room 101 shows entry 0, so its type was found by
    // hotel and code together.
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    QApplication::processEvents();
    // The choice has already written both keys to the record, so leaving the cell editor loses
    // nothing and the post saves them.
    grid->cancelEdit();
    form->tDBG->post();
    EXPECT_EQ(rooms(QStringLiteral("ODANO = 101 AND OTELID = 2 AND TIPKODU = 'DLX'")), 1);

    // The filter box of the type, once the layout file names the list's columns.
    {
        tov::text::IniFile ini(TnmFilePath(QStringLiteral("FOdaTipi")));
        ini.load();
        for (const char *column : {"ODANO=Oda,60", "OTELID=Otel,60", "TIPKODU=Kod,60", "TIPADI=Tip,150"})
            ini.writeString(QStringLiteral("Alanlar"), QString::fromLatin1(column).section(u'=', 0, 0), QString::fromLatin1(column).section(u'=', 1));
        ini.save();
    }
    // Reads the layout again in the open form, so the columns and their filter boxes follow the
    // file just written.
    form->AlanlariOku();
    EXPECT_TRUE(grid->lookupItems(QStringLiteral("TIPADI")));
    QLineEdit *box = form->filterBox(QStringLiteral("TIPADI"));
    ASSERT_TRUE(box);
    box->setText(QStringLiteral("Standart"));
    form->Filitrele();
    // Two keys cannot be compared with a simple IN list, so the filter asks with EXISTS whether a
    // matching type has the same hotel and the same code as the room. The aliases keep the inner
    // names apart from the room's own columns of the same name.
    EXPECT_TRUE(form->tDBG->commandText().contains(QStringLiteral("EXISTS (SELECT 1 FROM (SELECT OTELID AS LK_K1, KODU AS LK_K2 FROM ODATIP")))
        << qPrintable(form->tDBG->commandText());
    EXPECT_EQ(form->tDBG->recordCount(), 2) << "rooms 101 and 202 of hotel 2's deluxe type";
    box->clear();
    form->Filitrele();
    EXPECT_EQ(form->tDBG->recordCount(), 5);

    // The generated page's box shows the type of the room by both keys and writes both.
    ASSERT_TRUE(form->SCB->widget());
    auto *page = form->SCB->widget()->findChild<QComboBox *>(QStringLiteral("ETIPADI"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->count(), 4);
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("ODANO"), 201));
    form->RecordControls->refresh();
    // The quote in the name shows that such text reaches the box unharmed.
    EXPECT_EQ(page->currentText(), QStringLiteral("Kral'ın odası"));
    form->EditRecClick();
    // Entry 1 is the deluxe type of hotel 1. Room 201 belonged to another pair, and both of its
    // keys have to change with one choice.
    page->setCurrentIndex(1);
    emit page->activated(1);
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("OTELID")).asInteger(), 1);
    EXPECT_EQ(form->tDBG->fieldByName(QStringLiteral("TIPKODU")).asString(), QStringLiteral("DLX"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Clearing one key alone would leave half a pair, which names no type or the wrong one.
    form->FormKeyDown(&del, page);
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("OTELID")).isNull());
    EXPECT_TRUE(form->tDBG->fieldByName(QStringLiteral("TIPKODU")).isNull());
    EXPECT_EQ(page->currentIndex(), -1);
    form->tDBG->cancel();

    // Delete on the list's type cell of room 202 clears both keys.
    ASSERT_TRUE(form->tDBG->locate(QStringLiteral("ODANO"), 202));
    grid->setCurrentRow(form->tDBG->recNo() - 1);
    // Looked up again because the layout file has changed the order of the columns since the first
    // time.
    grid->setCurrentColumn(grid->gridLayout().indexOf(QStringLiteral("TIPADI")));
    grid->setFocus();
    EXPECT_TRUE(form->FormKeyDown(&del, grid));
    EXPECT_EQ(form->tDBG->state(), tov::db::DataSetState::Edit);
    form->tDBG->post();
    EXPECT_EQ(rooms(QStringLiteral("ODANO = 202 AND OTELID IS NULL AND TIPKODU IS NULL")), 1);
}

// Delete clears a lookup whose keys name no row of the lookup (keys another program left), in
// the list's cell and in the generated page's box, of one key and of two.
TEST_P(StdAdoTest, DeleteClearsKeysThatNameNoLookupRow)
{
    tov::test::MakeRegions(sdm().DB);
    tov::test::MakeRoomTypes(sdm().DB);
    // Guest 2 keeps the city İzmir, which no longer has a region; room 301 below gets a hotel that
    // has no types. The keys are filled and the lookups find nothing for them.
    ExecSql(QStringLiteral("DELETE FROM BOLGE WHERE SEHIR = 'İzmir'"), &sdm().DB); // guest 2 is of İzmir
    ExecSql(QStringLiteral("INSERT INTO ODA (ODANO, OTELID, TIPKODU) VALUES (301, 3, 'STD')"), &sdm().DB);
    // Declared outside the loop because the lookups refer to these datasets, which have to outlive
    // each form that uses them.
    TDDSet regions, types;
    regions.eTableName = QStringLiteral("BOLGE");
    types.eTableName = QStringLiteral("ODATIP");
    // One case is one table with its lookup: id picks the row with the lost keys, and keys names
    // the fields that Delete has to empty.
    struct Case {
        const char *what, *form, *table, *idField;
        int id;
        tov::db::FieldDef lookup;
        QStringList keys;
    } cases[] = {
        {"one key", "FKonukSehir", "KONUK", "KONUKID", 2, tov::test::RegionLookup(&regions), {QStringLiteral("SEHIR")}},
        {"two keys", "FOdaTipi", "ODA", "ODANO", 301, tov::test::RoomTypeLookup(&types), {QStringLiteral("OTELID"), QStringLiteral("TIPKODU")}},
    };
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto form = std::make_unique<TFStdAdo>();
        form->setObjectName(QString::fromLatin1(c.form));
        form->tDBG->eTableName = QString::fromLatin1(c.table);
        form->tDBG->eOrder = QString::fromLatin1(c.idField);
        form->tDBG->addField(c.lookup);
        // Five fields at least, so that the record page is generated.
        form->tDBG->addField(tov::db::FieldDef::calculated(QStringLiteral("ETIKET"), tov::db::FieldType::Text));
        form->DoCreate();
        form->RFOlustur();
        form->show();
        QApplication::processEvents();
        TDDSet *ds = form->tDBG;
        const QString idField = QString::fromLatin1(c.idField);
        // Reads the current record, posted or not, and is true when all the keys of the case are
        // empty.
        auto keysCleared = [&] {
            bool cleared = true;
            for (const QString &k : c.keys)
                cleared = cleared && ds->fieldByName(k).isNull();
            return cleared;
        };
        // The list's cell.
        ASSERT_TRUE(ds->locate(idField, c.id));
        // The empty lookup is the point of this test: judged by what the cell shows, there would
        // be nothing to delete, though the keys are still there.
        EXPECT_TRUE(ds->fieldByName(c.lookup.name).isNull()) << "the keys name no row";
        const int column = form->DBG->gridLayout().indexOf(c.lookup.name);
        ASSERT_GE(column, 0);
        form->DBG->setCurrentRow(ds->recNo() - 1);
        form->DBG->setCurrentColumn(column);
        form->DBG->setFocus();
        EXPECT_TRUE(form->FormKeyDown(&del, form->DBG));
        EXPECT_EQ(ds->state(), tov::db::DataSetState::Edit);
        EXPECT_TRUE(keysCleared());
        // Puts the lost keys back, so that the box on the record page starts from the same state
        // as the cell did.
        ds->cancel();
        EXPECT_FALSE(keysCleared());
        // The generated page's box, which shows nothing for such keys.
        ASSERT_TRUE(form->SCB->widget());
        auto *box = form->SCB->widget()->findChild<QComboBox *>(u'E' + c.lookup.name);
        ASSERT_TRUE(box);
        ASSERT_TRUE(ds->locate(idField, c.id));
        form->RecordControls->refresh();
        EXPECT_EQ(box->currentIndex(), -1);
        // No edit was started beforehand. The key itself has to put the record into edit state, or
        // the post below would have nothing to save.
        form->FormKeyDown(&del, box);
        EXPECT_TRUE(keysCleared());
        ds->post();
        QStringList nulls;
        for (const QString &k : c.keys)
            nulls << k + QStringLiteral(" IS NULL");
        // The first two places are filled together, then the id, then the conditions of all keys
        // joined with AND. The count of 1 shows that the empty keys reached the table.
        EXPECT_EQ(SqlLookup(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3 AND %4")
                                .arg(QString::fromLatin1(c.table), idField)
                                .arg(c.id)
                                .arg(nulls.join(QStringLiteral(" AND "))))
                      .toInt(),
                  1);
    }
    // Looks for exceptions the script noted along the way, which would not have stopped the test
    // by themselves.
    EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();
}

// A filter box on a lookup the list cannot filter by (its lookup reads a derived table) is red
// with the reason and takes no part in the list's filter; emptied, it is as it was.
TEST_P(StdAdoTest, AFilterBoxTheListCannotUseIsMarked)
{
    tov::test::MakeRegions(sdm().DB);
    layout({QStringLiteral("ADI=Adı,100"), QStringLiteral("BOLGEADI=Bölge,100")});
    auto form = std::make_unique<TFKonukBolge>();
    // Set before DoCreate, so the lookup can show regions as usual but has no plain table name
    // that a filter condition could be built on.
    form->tBolge->eTableName = QStringLiteral("(SELECT SEHIR, BOLGEADI FROM BOLGE) B");
    form->tBolge->eNotUseWithNoLock = true;
    form->DoCreate();
    form->show();
    QApplication::processEvents();
    QLineEdit *region = form->filterBox(QStringLiteral("BOLGEADI"));
    QLineEdit *name = form->filterBox(QStringLiteral("ADI"));
    ASSERT_TRUE(region && name);
    // The normal look is kept for two later comparisons: the name's box has to have it while the
    // region's box is marked, and the region's box has to get it back.
    const QString sheet = region->styleSheet(), hint = region->toolTip();
    name->setText(QStringLiteral("a"));
    region->setText(QStringLiteral("Ege"));
    form->Filitrele();
    // "Ege" would have left Ayşe alone, so two rows show that the region was ignored and the name
    // still filtered. The user learns this from the red box and its hint.
    EXPECT_EQ(form->tDBG->recordCount(), 2) << "Ali and Ayşe, by their names alone";
    EXPECT_TRUE(region->styleSheet().contains(QStringLiteral("#c00000")));
    EXPECT_TRUE(region->toolTip().startsWith(QStringLiteral("'BOLGEADI' sütununda süzme yapılamaz")));
    EXPECT_EQ(name->styleSheet(), sheet) << "the name's box filters";
    form->Filitrele(); // marked once
    region->clear();
    // The filter ran a second time while the box was marked. Had that run stored the red look as
    // the normal one, emptying the box would not bring the first look back.
    form->Filitrele();
    EXPECT_EQ(region->styleSheet(), sheet);
    EXPECT_EQ(region->toolTip(), hint);
}

// Runs the TEST_P cases above for the database engines; without it they would have no parameters
// to run with. The moc file included below belongs to the Q_OBJECT classes declared in this source
// file and has to come after them.
TOV_ENGINE_TEST_SUITE(StdAdoTest);

#include "StdAdoTest.moc"
