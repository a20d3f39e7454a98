// The standard list form with the solar calendar on: record-page date edits become solar
// pickers that show the row's date in the solar calendar and write the Gregorian date back.
#include "StdFormsFixture.h"
#include "StdForms/SolarDatePicker.h"
#include "StdForms/StdDev.h"

#include "core/Globals.h"
#include "core/SqlRoutines.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QMouseEvent>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::StdFormsTest;

namespace stddev_solar_test {

// A list of guests with their arrival; the record page holds a bound arrival edit, an unbound
// date edit and a hidden bound one.
class TFGunler : public TFStdDev {
    Q_OBJECT
public:
    TFGunler()
    {
        setObjectName(QStringLiteral("FGunler"));
        tDBG->eTableName = QStringLiteral("GUNLER");
        auto *l = new QFormLayout(TSR);
        arrival = new QDateEdit(TSR);
        arrival->setObjectName(QStringLiteral("EGiris"));
        arrival->setProperty("dataField", QStringLiteral("GIRIS"));
        plain = new QDateEdit(TSR);
        plain->setObjectName(QStringLiteral("EPlain"));
        hiddenEdit = new QDateEdit(TSR);
        hiddenEdit->setObjectName(QStringLiteral("EGizli"));
        hiddenEdit->setProperty("dataField", QStringLiteral("GIRIS"));
        hiddenEdit->hide();
        l->addRow(QStringLiteral("Giriş"), arrival);
        l->addRow(QStringLiteral("Tarih"), plain);
    }
    QDateEdit *arrival, *plain, *hiddenEdit;
};

} // namespace stddev_solar_test
using stddev_solar_test::TFGunler;

class StdDevSolarTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        if (IsSkipped())
            return;
        using tov::db::FieldType;
        auto column = [](const char *name, FieldType type) {
            tov::db::ColumnInfo c;
            c.name = QString::fromLatin1(name);
            c.type = type;
            c.size = type == FieldType::Text ? 50 : 0;
            c.nullable = type != FieldType::Integer;
            return c;
        };
        tov::db::TableSpec guests;
        guests.name = QStringLiteral("GUNLER");
        guests.keyColumn = QStringLiteral("GUNID");
        guests.keyKind = tov::db::KeyKind::Integer;
        guests.columns = {column("GUNID", FieldType::Integer), column("ADI", FieldType::Text), column("GIRIS", FieldType::DateTime)};
        sdm().DB.dialect().createTable(guests);
        ExecSql(QStringLiteral("INSERT INTO GUNLER (GUNID,ADI,GIRIS) VALUES (1,'Ali','2025-03-20 14:00:00')"), &sdm().DB);
        ExecSql(QStringLiteral("INSERT INTO GUNLER (GUNID,ADI,GIRIS) VALUES (2,'Veli',NULL)"), &sdm().DB);
        SolarCalendarOn = true;
    }
    void TearDown() override
    {
        SolarCalendarOn = false;
        StdFormsTest::TearDown();
    }
    QDateTime arrivalOf(int id)
    {
        return SqlLookupDate(QStringLiteral("SELECT GIRIS FROM GUNLER WHERE GUNID=") + QString::number(id), &sdm().DB);
    }
    static void leave(TSolarDatePicker *picker)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(picker, &out);
    }
};

TEST_P(StdDevSolarTest, BoundDateEditsGiveWayToSolarPickers)
{
    TFGunler form;
    form.DoCreate();
    ASSERT_EQ(form.SolarPickers.size(), 1);
    TSolarDatePicker *picker = form.SolarPickers.first();
    EXPECT_EQ(picker->parentWidget(), form.TSR);
    EXPECT_EQ(picker->placeholderText(), QStringLiteral("GIRIS"));
    EXPECT_EQ(picker->DateKind, dkSolar);
    EXPECT_EQ(picker->FDividerStr, QStringLiteral("."));
    EXPECT_TRUE(form.arrival->isHidden());
    EXPECT_FALSE(picker->isHidden());
    EXPECT_FALSE(form.plain->isHidden());
    // The picker took the edit's place in the page's layout.
    EXPECT_GE(form.TSR->layout()->indexOf(picker), 0);
    EXPECT_LT(form.TSR->layout()->indexOf(form.arrival), 0);

    SolarCalendarOn = false;
    TFGunler gregorian;
    gregorian.DoCreate();
    EXPECT_TRUE(gregorian.SolarPickers.isEmpty());
    EXPECT_FALSE(gregorian.arrival->isHidden());
}

TEST_P(StdDevSolarTest, ThePickerShowsTheRowsDateAndWritesTheGregorianDayBack)
{
    TFGunler form;
    form.DoCreate();
    form.FormShow();
    TSolarDatePicker *picker = form.SolarPickers.first();

    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("GUNID"), 1));
    form.AYenileExecute();
    ASSERT_EQ(form.currentPage(), 1);
    EXPECT_EQ(picker->text(), QStringLiteral("1404/01/01"));
    if (GetParam() == tov::db::Engine::SQLite) {
        form.resize(500, 300);
        EXPECT_TRUE(tov::test::saveScreenshot(&form, QStringLiteral("StdDevSolarRecord.png")));
    }
    // Leaving without a change writes nothing.
    leave(picker);
    EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("GIRIS")).asDateTime(), QDateTime(QDate(2025, 3, 20), QTime(14, 0)));
    // A new day keeps the stored time of day.
    picker->setText(QStringLiteral("1404/01/05"));
    leave(picker);
    EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("GIRIS")).asDateTime(), QDateTime(QDate(2025, 3, 24), QTime(14, 0)));
    form.AKaydetExecute();
    EXPECT_EQ(arrivalOf(1), QDateTime(QDate(2025, 3, 24), QTime(14, 0)));

    // A row without a date shows none; the day typed is stored at midnight.
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("GUNID"), 2));
    form.AYenileExecute();
    EXPECT_EQ(picker->text(), QString());
    leave(picker);
    EXPECT_TRUE(form.tDBG->fieldByName(QStringLiteral("GIRIS")).isNull());
    picker->setText(QStringLiteral("1403/12/29"));
    leave(picker);
    // A day that does not exist is refused and nothing is written.
    script_.answer(tov::ui::Answer::Ok);
    picker->setText(QStringLiteral("1403/12/30"));
    leave(picker);
    EXPECT_EQ(script_.log().last().text, InvalidDateText(dkSolar));
    EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("GIRIS")).asDateTime(), QDateTime(QDate(2025, 3, 19), QTime(0, 0)));
    form.AKaydetExecute();
    EXPECT_EQ(arrivalOf(2), QDateTime(QDate(2025, 3, 19), QTime(0, 0)));

    // A date switched to Gregorian with Ctrl+Enter is stored as it stands.
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("GUNID"), 2));
    form.AYenileExecute();
    EXPECT_EQ(picker->text(), QStringLiteral("1403/12/29"));
    form.show();
    QApplication::setActiveWindow(&form);
    picker->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), picker);
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(picker, &ctrlEnter);
    EXPECT_EQ(picker->text(), QStringLiteral("2025/03/19"));
    EXPECT_EQ(QApplication::focusWidget(), picker); // the form's Enter to the next control left it alone
    picker->setText(QStringLiteral("2025/04/01"));
    leave(picker);
    form.AKaydetExecute();
    EXPECT_EQ(arrivalOf(2), QDateTime(QDate(2025, 4, 1), QTime(0, 0)));

    // A row only looked at is not changed: the picker shows the stored date again.
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("GUNID"), 1));
    form.AGorExecute();
    EXPECT_EQ(picker->text(), QStringLiteral("1404/01/05"));
    picker->setText(QStringLiteral("1404/02/01"));
    leave(picker);
    EXPECT_EQ(picker->text(), QStringLiteral("1404/01/05"));
    EXPECT_EQ(form.tDBG->state(), tov::db::DataSetState::Browse);
    EXPECT_EQ(arrivalOf(1), QDateTime(QDate(2025, 3, 24), QTime(14, 0)));

    // Moving to another row on the record page shows that row's date.
    form.ASonrakiExecute();
    EXPECT_EQ(form.tDBG->fieldByName(QStringLiteral("GUNID")).asInteger(), 2);
    EXPECT_EQ(picker->text(), QStringLiteral("1404/01/13"));
}

// The controls' read link to a field, and the picker's double-click that writes it.
TEST_P(StdDevSolarTest, BoundControlsFollowTheRowAndOnlyADoubleClickWrites)
{
    ExecSql(QStringLiteral("UPDATE GUNLER SET ADI='1403/05/10' WHERE GUNID=1"), &sdm().DB);
    ExecSql(QStringLiteral("UPDATE GUNLER SET ADI='1402/11/30' WHERE GUNID=2"), &sdm().DB);
    TDDSet rows;
    rows.setConnection(&sdm().DB);
    rows.eTableName = QStringLiteral("GUNLER");
    rows.eOrder = QStringLiteral("GUNID");
    QWidget host;
    host.resize(300, 200);
    TCustomSolarCalendar calendar(&host);
    calendar.setDataField(QStringLiteral("ADI"));
    calendar.setDataSource(&rows);
    TSolarDatePicker picker(&host);
    picker.setDataField(QStringLiteral("ADI"));
    picker.setDataSource(&rows);
    rows.open();
    EXPECT_EQ(calendar.OutDate, QStringLiteral("1403/05/10"));
    EXPECT_EQ(picker.text(), QStringLiteral("1403/05/10"));
    rows.next();
    EXPECT_EQ(calendar.OutDate, QStringLiteral("1402/11/30"));
    EXPECT_EQ(picker.text(), QStringLiteral("1402/11/30"));

    host.show();
    // Enter takes the day into the text only.
    picker.Drop();
    ASSERT_TRUE(picker.SolarCalendar());
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(picker.SolarCalendar()->FGrid, &left);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(picker.SolarCalendar()->FGrid, &enter);
    tov::test::processDeferredDeletes();
    EXPECT_EQ(picker.text(), QStringLiteral("1402/12/01"));
    EXPECT_EQ(rows.state(), tov::db::DataSetState::Browse);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("ADI")).asString(), QStringLiteral("1402/11/30"));
    // A double-click writes the field, putting the row into edit.
    picker.Drop();
    TSolarGrid *grid = picker.SolarCalendar()->FGrid;
    const QPoint at = grid->CellRect(grid->SGr_Col, grid->SGr_Row).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(grid->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(grid, &dbl);
    tov::test::processDeferredDeletes();
    EXPECT_EQ(rows.state(), tov::db::DataSetState::Edit);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("ADI")).asString(), QStringLiteral("1402/12/01"));
    rows.post();
    EXPECT_EQ(SqlLookup(QStringLiteral("SELECT ADI FROM GUNLER WHERE GUNID=2"), &sdm().DB), QStringLiteral("1402/12/01"));
    // The calendar never writes.
    EXPECT_EQ(calendar.OutDate, QStringLiteral("1402/12/01"));
}

TOV_ENGINE_TEST_SUITE(StdDevSolarTest);

#include "StdDevSolarTest.moc"
