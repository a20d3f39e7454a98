// The solar month calendar and the date picker, driven by keys and mouse presses offscreen.
#include "StdFormsFixture.h"
#include "StdForms/SolarCalendar.h"
#include "StdForms/SolarDatePicker.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace tov::stdforms;
using TP = TPublicUtils;

namespace {

// sendEvent delivers the event before it returns, so a check on the next line already sees the
// result. The key goes straight to the given widget, whether or not it has the focus or is shown.
void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent e(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &e);
}

// Typed characters as the keyboard sends them.
void type(QWidget *w, const QString &chars)
{
    // For Latin letters and digits a Qt key code equals the code of the upper-case character: 'a'
    // is sent as 0x41 (Qt::Key_A) and '1' as 0x31. The text keeps the character as typed, since a
    // line edit inserts the text and not the key code.
    for (QChar c : chars) {
        int k = c.toUpper().unicode();
        if (c == u'/')
            k = Qt::Key_Slash;
        key(w, k, Qt::NoModifier, QString(c));
    }
}

// Sends a single event and no release, so what the tests expect from a click has to happen on the
// press. The position is local to the widget that receives it, and no hit testing takes place: the
// caller picks the receiver. Another event type turns this into a double-click.
void click(QWidget *w, const QPoint &at, QEvent::Type type = QEvent::MouseButtonPress)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Taking the point from CellRect keeps the column numbers valid in both calendars, although column
// 0 lies at the right in one and at the left in the other.
void clickCell(TCustomSolarCalendar &cal, int col, int row) { click(cal.FGrid, cal.FGrid->CellRect(col, row).center()); }

// The cell array is indexed by column first, then row, in the same order as the arguments.
QString cell(const TCustomSolarCalendar &cal, int col, int row) { return cal.FGrid->SGr_Cells[col][row].cl_Text; }

// Ends what closing a drop-down leaves pending. processEvents does not carry out deleteLater
// requests made at this level, so they are sent by hand; the first pass lets queued calls make
// such requests, and the last handles what the deletions posted.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Saves a picture beside the build's programs (<build>/screenshots) for a look by eye.
void shoot(QWidget *w, const QString &name)
{
    // A failed save is reported but does not stop the test, so the checks after a picture still
    // run.
    EXPECT_TRUE(tov::test::saveScreenshot(w, name)) << name.toStdString();
}

class SolarControls : public ::testing::Test {
protected:
    // Fixes the form's size, because the outside press in a later test relies on a point at (200,
    // 250) lying on the form.
    void SetUp() override { host.resize(400, 300); }
    void TearDown() override
    {
        // A drop-down may still be open when a test ends early on a failed ASSERT. It is closed
        // and its deletion run here, while the fixed clock and the scripted prompts are still in
        // force. Problems recorded by the prompts then fail the test.
        ClosePopupCalendar();
        settle();
        EXPECT_TRUE(prompts.problems().isEmpty()) << prompts.problems().join(u'\n').toStdString();
    }
    // Today is 1403/01/06 (2024-03-25, a Monday).
    tov::ui::FixedClock clock{QDateTime(QDate(2024, 3, 25), QTime(10, 0))};
    // Declared after the clock it refers to. Members are destroyed in reverse order, so the scope
    // ends before its clock goes; the prompts and their scope follow the same rule.
    tov::ui::ScopedClock clockScope{clock};
    tov::ui::ScriptedPrompts prompts;
    tov::ui::ScopedPrompts promptScope{prompts};
    // Parent of the controls under test. As the last member it is destroyed first, so children it
    // still owns go while the clock and prompts are in place. Controls made on a test's stack are
    // gone before that and have left the parent's child list.
    QWidget host;
};

} // namespace

TEST_F(SolarControls, MonthsStartInTheirWeekdayColumnAndShowTheirLength)
{
    TCustomSolarCalendar cal(&host);
    EXPECT_EQ(cal.size(), QSize(217, 170));
    EXPECT_EQ(cal.OutDate, QStringLiteral("1403/01/06"));
    // The grid covers y 50 to 145 of the 170 pixels. Column 0 then starts at 217 - 30 - 4 = 183
    // and ends 4 pixels short of the right edge, the mirror image of the Gregorian grid, whose
    // column 0 starts at x = 4.
    EXPECT_EQ(cal.FGrid->geometry(), QRect(0, 50, 217, 96));
    // Solar column 0 (Saturday) is at the right, Gregorian column 0 (Sunday) at the left.
    EXPECT_EQ(cal.FGrid->CellRect(0, 0), QRect(217 - 30 - 4, 0, 30, 15));

    // The two branches below check something just for months that start on a Saturday or a Friday.
    // The flags prove that the 48 months include both, so the loop cannot pass by skipping them.
    bool sawSaturday = false, sawFriday = false;
    for (int y = 1402; y <= 1405; ++y)
        for (int m = 1; m <= 12; ++m) {
            const QString first = TP::ConcatenateDate(y, m, 1, dkSolar);
            cal.setInDate(first);
            // The solar column is the weekday number less 2, with Friday wrapping round: Saturday
            // 2 gives column 0, Friday 1 gives column 6. These are the two ends of the row, where
            // a shift by one would show.
            const int weekday = TP::IntDayOfWeek(first, dkSolar); // Friday 1, Saturday 2 ...
            if (weekday == 2) {
                sawSaturday = true;
                EXPECT_EQ(cal.FFirstCell, 0) << first.toStdString();
            } else if (weekday == 1) {
                sawFriday = true;
                EXPECT_EQ(cal.FFirstCell, 6) << first.toStdString();
            }
            // FFirstCell is a column of row 0, so the 1st stands in the top row whatever weekday
            // it falls on. The cell of FLastCell must then hold the month's length.
            ASSERT_EQ(cell(cal, cal.FFirstCell, 0), QStringLiteral("1"));
            EXPECT_EQ(cell(cal, cal.FLastCell.Col, cal.FLastCell.Row), QString::number(TP::DaysOfMonth(dkSolar, y, m)));
        }
    EXPECT_TRUE(sawSaturday && sawFriday);

    cal.setInDate(QStringLiteral("1404/12/10"));
    EXPECT_EQ(cell(cal, cal.FLastCell.Col, cal.FLastCell.Row), QStringLiteral("30"));
    cal.setInDate(QStringLiteral("1403/12/10"));
    EXPECT_EQ(cell(cal, cal.FLastCell.Col, cal.FLastCell.Row), QStringLiteral("29"));
    // A Farvardin after a leap Esfand ends its leading cells with the 30th.
    bool sawLeading = false;
    // The month shown is the one after the leap year's last: for 1404 it is 1405/01. A month that
    // starts in column 0 has no leading cell to look at, hence the condition, and sawLeading
    // proves that at least one year got past it.
    for (int leap : {1391, 1395, 1399, 1404, 1408}) {
        cal.setInDate(TP::ConcatenateDate(leap + 1, 1, 1, dkSolar));
        if (cal.FFirstCell > 0) {
            sawLeading = true;
            EXPECT_EQ(cell(cal, cal.FFirstCell - 1, 0), QStringLiteral("30")) << leap;
            EXPECT_TRUE(cal.IsOutsideMonth(cal.FFirstCell - 1, 0));
        }
    }
    EXPECT_TRUE(sawLeading);

    // February 2026 starts on a Sunday: rows 0-3 hold it, rows 4 and 5 the 1st to 14th of March.
    cal.setDateKind(dkGregorian);
    EXPECT_EQ(cal.FGrid->CellRect(0, 0), QRect(4, 0, 30, 15));
    // The month has 28 days and starts in column 0, so it fills exactly four rows: its last day is
    // at column 6, row 3. The cell at column 6, row 5 has index 5 * 7 + 6 = 41, and 41 - 27 = 14
    // gives the 14th of March.
    cal.setInDate(QStringLiteral("2026/02/10"));
    EXPECT_EQ(cal.FFirstCell, 0);
    EXPECT_EQ(cal.FLastCell.Col, 6);
    EXPECT_EQ(cal.FLastCell.Row, 3);
    EXPECT_EQ(cell(cal, 0, 4), QStringLiteral("1"));
    EXPECT_EQ(cell(cal, 6, 5), QStringLiteral("14"));
    EXPECT_TRUE(cal.IsOutsideMonth(0, 4));
    cal.setInDate(QStringLiteral("2024/02/10"));
    EXPECT_EQ(cell(cal, cal.FLastCell.Col, cal.FLastCell.Row), QStringLiteral("29"));
    // Without a month chooser the cells of other months stay blank.
    cal.setMonthObject(moNone);
    EXPECT_TRUE(cell(cal, 0, 0).isEmpty()); // 2024-02-01 is a Thursday
    EXPECT_EQ(cell(cal, 4, 0), QStringLiteral("1"));
    EXPECT_TRUE(cell(cal, 6, 5).isEmpty());
    // isHidden tells whether the label itself was hidden. isVisible would be false here in either
    // case, because the form is not shown in this test.
    EXPECT_FALSE(cal.FMonth->isHidden());
}

TEST_F(SolarControls, ClickingADaySelectsItAndOtherMonthsCellsMoveThere)
{
    TCustomSolarCalendar cal(&host);
    int clicks = 0;
    cal.OnDayClick = [&] { ++clicks; };
    // The grid's click handler is replaced with one that calls OnDayClick, so the counter shows
    // how often a press reaches it: once for the first press below.
    cal.FGrid->onClick = [&] { cal.OnDayClick(); };
    cal.setInDate(QStringLiteral("1403/01/15"));
    ASSERT_GT(cal.FFirstCell, 0); // 1403/01/01 is a Wednesday
    // A leading cell of Farvardin: the same day of Esfand of the year before.
    const QString leading = cell(cal, cal.FFirstCell - 1, 0);
    clickCell(cal, cal.FFirstCell - 1, 0);
    EXPECT_EQ(cal.OutDate, QStringLiteral("1402/12/") + leading);
    EXPECT_EQ(cal.FCurrMonth, 12);
    EXPECT_EQ(cal.FCurrYear, 1402);
    // The selection moves with the month: the selected cell now shows the same number, but as a
    // day of the month on display and no longer as a greyed neighbour's.
    EXPECT_EQ(cell(cal, cal.FGrid->SGr_Col, cal.FGrid->SGr_Row), leading);
    EXPECT_FALSE(cal.IsOutsideMonth(cal.FGrid->SGr_Col, cal.FGrid->SGr_Row));
    EXPECT_EQ(clicks, 1);
    // A trailing cell of Esfand: Farvardin of the next year.
    clickCell(cal, 6, 5);
    EXPECT_TRUE(cal.OutDate.startsWith(QStringLiteral("1403/01/"))) << cal.OutDate.toStdString();
    // A day of the month.
    int col = 0, row = 0;
    // Searches for the 20th instead of fixing its cell. With the 1st in column 4 it has index 4 +
    // 19 = 23, which is row 3, column 2. The goto leaves both loops at once with col and row still
    // naming the cell.
    for (row = 0; row < 6; ++row)
        for (col = 0; col < 6; ++col)
            if (cell(cal, col, row) == u"20" && !cal.IsOutsideMonth(col, row))
                goto found;
found:
    clickCell(cal, col, row);
    EXPECT_EQ(cal.OutDate, QStringLiteral("1403/01/20"));
    EXPECT_EQ(cal.FGrid->toolTip(), QStringLiteral("20 فروردين ماه 1403"));
    EXPECT_EQ(cal.MonthName(), QStringLiteral("فروردين ماه"));
    // Fridays disabled: a press there selects nothing.
    cal.EnabledDays = AllMonthCaptions & ~MonthCaptionBit(mcFriday);
    clickCell(cal, 6, 2);
    EXPECT_EQ(cal.OutDate, QStringLiteral("1403/01/20"));
    // SelectCell reports a refusal through its third argument. It starts as true, so the false
    // checked below can come just from the call.
    bool may = true;
    cal.SelectCell(6, 2, may);
    EXPECT_FALSE(may);
}

TEST_F(SolarControls, KeysAndButtonsMoveByDayMonthAndYear)
{
    TCustomSolarCalendar cal(&host);
    int next = 0, prev = 0;
    cal.OnNextClick = [&] { ++next; };
    cal.OnPrevClick = [&] { ++prev; };
    cal.setInDate(QStringLiteral("1403/01/01"));
    // The label holds the number before the word here, and the word before the number once the
    // keys below have run. The two checks pin both orders.
    EXPECT_EQ(cal.FTopPanel->FYear->text(), QStringLiteral("1403 سال"));
    // The rows form one chain, each starting from the date the row before it left. Left goes
    // forward, because solar columns run from right to left. Plain arrows step a day or a week,
    // Ctrl a month and Shift a year. Stepping back from 1403/01/01 gives 1402/12/29, as 1402 has
    // no 30th of that month. Tab leaves the date alone.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char *want;
    } keys[] = {
        {Qt::Key_Left, Qt::NoModifier, "1403/01/02"},       {Qt::Key_Right, Qt::NoModifier, "1403/01/01"},
        {Qt::Key_Right, Qt::NoModifier, "1402/12/29"},      {Qt::Key_Left, Qt::NoModifier, "1403/01/01"},
        {Qt::Key_Down, Qt::NoModifier, "1403/01/08"},       {Qt::Key_Up, Qt::NoModifier, "1403/01/01"},
        {Qt::Key_Left, Qt::ControlModifier, "1403/02/01"},  {Qt::Key_Right, Qt::ControlModifier, "1403/01/01"},
        {Qt::Key_Left, Qt::ShiftModifier, "1404/01/01"},    {Qt::Key_Right, Qt::ShiftModifier, "1403/01/01"},
        {Qt::Key_Tab, Qt::NoModifier, "1403/01/01"},
    };
    for (const auto &k : keys) {
        key(cal.FGrid, k.key, k.mods);
        EXPECT_EQ(cal.OutDate, QString::fromLatin1(k.want)) << k.key << " " << int(k.mods);
    }
    EXPECT_EQ(cal.FTopPanel->FYear->text(), QStringLiteral("سال 1403"));

    // The point (10, 7) lies within the button, and the press alone has to do the work, as no
    // release follows.
    auto press = [](TSolarButton *b) { click(b, QPoint(10, 7)); };
    press(cal.FTopPanel->btnNextYear);
    EXPECT_EQ(cal.OutDate, QStringLiteral("1404/01/01"));
    EXPECT_EQ(next, 1);
    press(cal.FTopPanel->btnPriorYear);
    EXPECT_EQ(cal.OutDate, QStringLiteral("1403/01/01"));
    EXPECT_EQ(prev, 1);
    // One month forward and two back cross the new year: 1403/02/01, 1403/01/01, 1402/12/01. These
    // presses leave the year counters alone, which is why prev goes from 1 to just 2 further down.
    press(cal.FTopPanel->btnNextMonth);
    EXPECT_EQ(cal.OutDate, QStringLiteral("1403/02/01"));
    press(cal.FTopPanel->btnPriorMonth);
    press(cal.FTopPanel->btnPriorMonth);
    EXPECT_EQ(cal.OutDate, QStringLiteral("1402/12/01"));
    // In Gregorian the left year button goes back.
    cal.setDateKind(dkGregorian);
    EXPECT_EQ(cal.OutDate, QStringLiteral("2024/02/20"));
    // The button keeps its name and place but changes direction with the calendar, and its tool
    // tip and event follow: it now goes to 2023 and raises OnPrevClick. Code that handles these
    // buttons must look at the calendar kind as well.
    press(cal.FTopPanel->btnNextYear);
    EXPECT_EQ(cal.OutDate, QStringLiteral("2023/02/20"));
    EXPECT_EQ(prev, 2);
    EXPECT_EQ(cal.FTopPanel->btnNextYear->toolTip(), QStringLiteral("Prior Year"));
    EXPECT_EQ(cal.FTopPanel->FYear->text(), QStringLiteral("Year 2023"));
    // Disabled year buttons do nothing.
    cal.setEnableYearButtons(false);
    press(cal.FTopPanel->btnPriorYear);
    EXPECT_EQ(cal.OutDate, QStringLiteral("2023/02/20"));
    // A leap day that the next year lacks becomes the month's last day.
    cal.setEnableYearButtons(true);
    cal.setInDate(QStringLiteral("2024/02/29"));
    // In the Gregorian calendar this is the button that goes forward, hence 2025.
    press(cal.FTopPanel->btnPriorYear);
    EXPECT_EQ(cal.OutDate, QStringLiteral("2025/02/28"));
}

TEST_F(SolarControls, TheYearEditorTakesYearsInRange)
{
    TCustomSolarCalendar cal(&host);
    int next = 0;
    cal.OnNextClick = [&] { ++next; };
    cal.setInDate(QStringLiteral("1403/05/10"));
    TYearEdit *editor = cal.FTopPanel->FYearEdit;
    // The lowest year taken is 1341 in the solar calendar and 1900 in the Gregorian one. A typed
    // year below that is raised to it, not refused: 1340 gives 1341. The last row leaves the
    // calendar in 1900, where the arrow steps after the loop begin.
    const struct {
        TDateKind kind;
        const char *typed;
        int want;
    } cases[] = {{dkSolar, "1341", 1341}, {dkSolar, "1340", 1341}, {dkGregorian, "1900", 1900}, {dkGregorian, "1899", 1900}};
    for (const auto &c : cases) {
        cal.setDateKind(c.kind);
        // A press on the year label opens the editor, filled with the current year. It is cleared
        // before typing so that the result depends on the typed characters alone.
        click(cal.FTopPanel->FYear, QPoint(2, 2));
        ASSERT_FALSE(editor->isHidden());
        EXPECT_EQ(editor->text(), QString::number(cal.FCurrYear));
        editor->clear();
        type(editor, QString::fromLatin1(c.typed) + QStringLiteral("x"));
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.typed)); // letters are dropped
        key(editor, Qt::Key_Return);
        EXPECT_TRUE(editor->isHidden());
        EXPECT_EQ(cal.FCurrYear, c.want) << c.typed;
    }
    // Arrows step the shown year; Escape goes back to the year the editor opened with.
    click(cal.FTopPanel->FYear, QPoint(2, 2));
    // An arrow moves the calendar at once, before Enter, and raises the same event as the year
    // button. Escape therefore has to undo a change that was already made: 1901 goes back to 1900.
    key(editor, Qt::Key_Up);
    EXPECT_EQ(editor->text(), QStringLiteral("1901"));
    EXPECT_EQ(cal.FCurrYear, 1901);
    EXPECT_EQ(next, 1);
    key(editor, Qt::Key_Escape);
    EXPECT_EQ(cal.FCurrYear, 1900);
    EXPECT_TRUE(editor->isHidden());
    // Without year buttons the label opens nothing.
    cal.setEnableYearButtons(false);
    click(cal.FTopPanel->FYear, QPoint(2, 2));
    EXPECT_TRUE(editor->isHidden());
}

TEST_F(SolarControls, SwitchTodayMonthChooserAndInvalidDates)
{
    TCustomSolarCalendar cal(&host);
    int layouts = 0;
    cal.OnLayoutClick = [&] { ++layouts; };
    cal.setInDate(QStringLiteral("1403/01/10"));
    // The switch converts the date as well as the layout: 1403/01/10 is 2024/03/29, a Friday. In
    // the Gregorian calendar the date is also in MiladiDate, while SolarDate is empty.
    click(cal.FTopPanel->btnLayoutSwitch, QPoint(10, 7));
    EXPECT_EQ(cal.DateKind(), dkGregorian);
    EXPECT_EQ(cal.OutDate, QStringLiteral("2024/03/29"));
    EXPECT_EQ(cal.MiladiDate, QStringLiteral("2024/03/29"));
    EXPECT_TRUE(cal.SolarDate.isEmpty());
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(cal.FTopPanel->btnLayoutSwitch->toolTip(), QStringLiteral("Persian"));
    EXPECT_EQ(cal.FSat->text(), QStringLiteral("Sat"));
    EXPECT_EQ(cal.DayName(), QStringLiteral("Fri"));
    click(cal.FTopPanel->btnLayoutSwitch, QPoint(10, 7));
    EXPECT_EQ(cal.OutDate, QStringLiteral("1403/01/10"));
    EXPECT_EQ(cal.DayName(), QStringLiteral("جمعه"));
    EXPECT_EQ(layouts, 2);

    // The today line.
    EXPECT_EQ(cal.FToDay->text(), QStringLiteral("امروز : 1403/01/06"));
    // The line takes its date from the fixed clock, and pressing it brings the calendar back from
    // the 10th to that day.
    click(cal.FToDay, QPoint(2, 2));
    EXPECT_EQ(cal.OutDate, QStringLiteral("1403/01/06"));

    // The month chooser keeps the day, within the new month's length.
    cal.setInDate(QStringLiteral("1403/06/31"));
    ASSERT_EQ(cal.FMenu->actions().size(), 12);
    EXPECT_TRUE(cal.FMenu->actions().at(5)->isChecked());
    // Menu entries are numbered from 0, so entry 6 is month 7. That month has 30 days, and day 31
    // of month 6 becomes 30 instead of running into month 8.
    cal.FMenu->actions().at(6)->trigger();
    EXPECT_EQ(cal.OutDate, QStringLiteral("1403/07/30"));
    EXPECT_TRUE(cal.FMenu->actions().at(6)->isChecked());
    // The combo box takes over the month already chosen, index 6 for month 7, and replaces the
    // label, which is hidden.
    cal.setMonthObject(moComboBox);
    ASSERT_TRUE(cal.FMonthCombo);
    EXPECT_EQ(cal.FMonthCombo->currentIndex(), 6);
    EXPECT_EQ(cal.FMonthCombo->itemText(0), QStringLiteral("فروردين"));
    EXPECT_TRUE(cal.FMonth->isHidden());

    // A date that is no date: the message, and the date stays.
    for (const char *bad : {"1403/12/30", "1403/13/01", "14x3/01/01"}) {
        prompts.answer(tov::ui::Answer::Ok);
        cal.setInDate(QString::fromLatin1(bad));
        EXPECT_EQ(cal.OutDate, QStringLiteral("1403/07/30")) << bad;
        EXPECT_EQ(prompts.log().last().text, InvalidDateText(dkSolar));
    }
    // Pins the text letter for letter, with the full stop at the start of the string. The other
    // checks compare against InvalidDateText itself and would not notice a change of wording.
    EXPECT_EQ(InvalidDateText(dkSolar), QStringLiteral(".تاريخ وارد شده معتبر نميباشد، لطفاً تاريخ صحيح را وارد نمائيد"));
    // Words of the shown date.
    cal.setInDate(QStringLiteral("1403/02/21"));
    // The words come in the order day, month, year with the given separator between them: 21, the
    // second month, 1403. The double spaces belong to the expected text. The short year spells
    // just the last two digits, 03.
    EXPECT_EQ(cal.YMDScript(mtAlphabet, QStringLiteral("/")), QStringLiteral("بيست  و يك /ارديبهشت ماه/يك هزار  و چهارصد  و سه"));
    EXPECT_EQ(cal.YearScript(1403, fShort), QStringLiteral("سه"));
}

TEST_F(SolarControls, CheckedTypingBuildsADateAndRefusesImpossibleParts)
{
    TSolarDatePicker picker(&host);
    picker.setAutoCheck(true);
    // Slashes are put in by the picker once a part is full, and a character that would make a part
    // impossible is dropped. So 140213 stops at month 1, since 13 is no month, and 14021230 loses
    // its 0, since 1402/12 has 29 days while 1404/12 has 30. A typed slash ends a one-digit month
    // early, letters vanish, and digits past the tenth position are ignored.
    const struct {
        const char *typed, *want;
    } cases[] = {
        {"140213", "1402/1"},       {"14020512", "1402/05/12"}, {"14021230", "1402/12/3"},
        {"14041230", "1404/12/30"}, {"14025/", "1402/5/"},     {"14ab02", "1402/"},
        {"1402051299", "1402/05/12"},
    };
    for (const auto &c : cases) {
        picker.clear();
        type(&picker, QString::fromLatin1(c.typed));
        EXPECT_EQ(picker.text(), QString::fromLatin1(c.want)) << c.typed;
    }
    // Backspace never takes a "/" by itself; with AutoDeleteDelimiter one left at the caret goes too.
    picker.setText(QStringLiteral("1402/"));
    // Position 5 is just behind the slash, so Backspace would hit the slash itself and does
    // nothing. At position 6 it removes the 0, and the slash then left at the caret stays or goes
    // with AutoDeleteDelimiter.
    picker.setCursorPosition(5);
    key(&picker, Qt::Key_Backspace);
    EXPECT_EQ(picker.text(), QStringLiteral("1402/"));
    picker.setText(QStringLiteral("1402/0"));
    picker.setCursorPosition(6);
    key(&picker, Qt::Key_Backspace);
    EXPECT_EQ(picker.text(), QStringLiteral("1402/"));
    picker.AutoDeleteDelimiter = true;
    picker.setText(QStringLiteral("1402/0"));
    picker.setCursorPosition(6);
    key(&picker, Qt::Key_Backspace);
    EXPECT_EQ(picker.text(), QStringLiteral("1402"));
    // A selection goes first.
    picker.setText(QStringLiteral("1402/05/12"));
    // Selects the day, characters 8 and 9. The typed 2 replaces both, so the checks work on the
    // text without the selection.
    picker.setSelection(8, 2);
    type(&picker, QStringLiteral("2"));
    EXPECT_EQ(picker.text(), QStringLiteral("1402/05/2"));
}

TEST_F(SolarControls, MaskedEditingStepsAndBlanksParts)
{
    TSolarDatePicker picker(&host);
    picker.MaskEnabled = true;
    picker.setText(QStringLiteral("1403/12/01"));
    // Position 6 lies in the month, which holds characters 5 and 6. The key acts on the part under
    // the caret and leaves that part selected. A part at its limit does not wrap round: month 12
    // stays on Up, as day 01 does on Down.
    picker.setCursorPosition(6);
    key(&picker, Qt::Key_Up);
    EXPECT_EQ(picker.text(), QStringLiteral("1403/12/01")); // month 12 stays
    EXPECT_EQ(picker.selectedText(), QStringLiteral("12"));
    key(&picker, Qt::Key_Right);
    EXPECT_EQ(picker.selectedText(), QStringLiteral("01"));
    key(&picker, Qt::Key_Down);
    EXPECT_EQ(picker.text(), QStringLiteral("1403/12/01")); // day 01 stays
    key(&picker, Qt::Key_Up);
    EXPECT_EQ(picker.text(), QStringLiteral("1403/12/02"));
    // Delete fills the part with spaces, so the text keeps its ten characters and the other parts
    // their positions. Stepping a blank part, up or down, starts from today's value: day 06 here
    // and year 1403 below.
    key(&picker, Qt::Key_Delete);
    EXPECT_EQ(picker.text(), QStringLiteral("1403/12/  "));
    EXPECT_EQ(picker.selectionStart(), 8);
    key(&picker, Qt::Key_Up);
    EXPECT_EQ(picker.text(), QStringLiteral("1403/12/06")); // today's day
    key(&picker, Qt::Key_Left);
    key(&picker, Qt::Key_Left);
    EXPECT_EQ(picker.selectedText(), QStringLiteral("1403"));
    key(&picker, Qt::Key_Left);
    EXPECT_EQ(picker.selectedText(), QStringLiteral("1403"));
    key(&picker, Qt::Key_Delete);
    EXPECT_EQ(picker.text(), QStringLiteral("    /12/06"));
    key(&picker, Qt::Key_Down);
    EXPECT_EQ(picker.text(), QStringLiteral("1403/12/06"));
    picker.setText(QStringLiteral("1341/01/01"));
    picker.setCursorPosition(2);
    // The first Down reaches 1340 and the second stays there. The picker's lowest year is thus one
    // below that of the calendar's year editor.
    key(&picker, Qt::Key_Down);
    key(&picker, Qt::Key_Down);
    EXPECT_EQ(picker.text(), QStringLiteral("1340/01/01"));
    // With the whole text selected, Delete blanks the three parts but keeps the slashes, and the
    // selection goes to the year, ready for typing.
    picker.selectAll();
    key(&picker, Qt::Key_Delete);
    EXPECT_EQ(picker.text(), QStringLiteral("    /  /  "));
    EXPECT_EQ(picker.selectedText(), QStringLiteral("    "));
}

TEST_F(SolarControls, CtrlEnterSwitchesTheTextBetweenTheCalendars)
{
    TSolarDatePicker picker(&host);
    picker.setText(QStringLiteral("1402/01/01"));
    key(&picker, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(picker.text(), QStringLiteral("2023/03/21"));
    EXPECT_EQ(picker.DateKind, dkGregorian);
    EXPECT_EQ(picker.DayName(), QStringLiteral("Tue"));
    key(&picker, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(picker.text(), QStringLiteral("1402/01/01"));
    EXPECT_EQ(picker.DateKind, dkSolar);
    EXPECT_EQ(picker.DayName(), QStringLiteral("سه شنبه"));
    EXPECT_EQ(picker.MonthName(), QStringLiteral("فروردين ماه"));
    // The refusal shows a message, so an answer has to be waiting before the key is sent. The
    // second attempt below needs its own.
    prompts.answer(tov::ui::Answer::Ok);
    picker.setText(QStringLiteral("1403/12/30"));
    key(&picker, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(picker.text(), QStringLiteral("1403/12/30"));
    EXPECT_EQ(prompts.log().last().text, InvalidDateText(dkSolar));
    // A message set on the picker takes the place of the built-in text.
    picker.PersianInvalidDateMessage = QStringLiteral("Tarih geçersiz");
    prompts.answer(tov::ui::Answer::Ok);
    key(&picker, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(prompts.log().last().text, QStringLiteral("Tarih geçersiz"));

    // Date operations on the text.
    picker.setText(QStringLiteral("1403/12/29"));
    // The stepping methods change the picker's text as well as returning it. DecMonth starts from
    // 1404/01/01, the result of IncDay, and so gives 1403/12/01; setDay then works on that.
    // ConvertDate returns the other calendar's date and leaves the text as it is.
    EXPECT_EQ(picker.IncDay(1), QStringLiteral("1404/01/01"));
    EXPECT_EQ(picker.DecMonth(1), QStringLiteral("1403/12/01"));
    EXPECT_EQ(picker.Year(), 1403);
    picker.setDay(15);
    EXPECT_EQ(picker.text(), QStringLiteral("1403/12/15"));
    EXPECT_EQ(picker.ConvertDate(), QStringLiteral("2025/03/05"));
    // An empty first date stands for the picker's own text, so this counts from 1403/12/15 to
    // 1403/12/20. Once the picker is cleared there is nothing to count from and the result is -1.
    EXPECT_EQ(picker.DaysBetween(QString(), QStringLiteral("1403/12/20")), 5);
    picker.clear();
    EXPECT_EQ(picker.IncDay(1), QString());
    EXPECT_EQ(picker.ConvertDate(), QString());
    EXPECT_EQ(picker.DaysBetween(QString(), QStringLiteral("1403/12/20")), -1);
}

TEST_F(SolarControls, TheDropDownOpensOnValidTextsAndEnterTakesItsDay)
{
    host.show();
    TSolarDatePicker picker(&host);
    picker.setGeometry(10, 10, 120, 22);
    picker.show();
    int buttonClicks = 0;
    picker.OnButtonClick = [&] { ++buttonClicks; };

    // A blank picker drops today's month.
    picker.FButton->click();
    EXPECT_EQ(buttonClicks, 1);
    ASSERT_TRUE(OpenPopupCalendar());
    TCustomSolarCalendar *cal = picker.SolarCalendar();
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->OutDate, QStringLiteral("1403/01/06"));
    EXPECT_EQ(cal->MonthObject(), moPopupMenu);
    // Enter in the grid takes the day; the drop-down goes.
    key(cal->FGrid, Qt::Key_Left);
    // Left moves one day on, from the 6th to the 7th, and Enter hands that day to the picker. The
    // events have to be run before the drop-down can be checked as gone.
    key(cal->FGrid, Qt::Key_Return);
    settle();
    EXPECT_FALSE(OpenPopupCalendar());
    EXPECT_EQ(picker.text(), QStringLiteral("1403/01/07"));
    EXPECT_EQ(picker.FCurrDay, 7);

    // Ctrl+Down drops it for the text; the calendar switch there carries over; a double-click takes it.
    key(&picker, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(OpenPopupCalendar());
    // Fetched anew, since each drop has its own calendar and the earlier pointer must not be used
    // after its drop-down has closed.
    cal = picker.SolarCalendar();
    EXPECT_EQ(cal->OutDate, QStringLiteral("1403/01/07"));
    click(cal->FTopPanel->btnLayoutSwitch, QPoint(10, 7));
    EXPECT_EQ(cal->OutDate, QStringLiteral("2024/03/26"));
    click(cal->FGrid, cal->FGrid->CellRect(cal->FGrid->SGr_Col, cal->FGrid->SGr_Row).center(), QEvent::MouseButtonDblClick);
    settle();
    EXPECT_FALSE(OpenPopupCalendar());
    EXPECT_EQ(picker.text(), QStringLiteral("2024/03/26"));
    EXPECT_EQ(picker.DateKind, dkGregorian);

    // Escape closes without taking anything.
    picker.Drop();
    ASSERT_TRUE(OpenPopupCalendar());
    // Moves the selection first, so that Escape has a change to discard.
    key(picker.SolarCalendar()->FGrid, Qt::Key_Right);
    key(picker.SolarCalendar()->FGrid, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(OpenPopupCalendar());
    EXPECT_EQ(picker.text(), QStringLiteral("2024/03/26"));
    EXPECT_EQ(picker.selectedText(), picker.text());

    // A text that is no date drops nothing.
    picker.DateKind = dkSolar;
    for (const char *bad : {"1403/13/01", "14ab/01/01"}) {
        picker.setText(QString::fromLatin1(bad));
        prompts.answer(tov::ui::Answer::Ok);
        picker.Drop();
        EXPECT_FALSE(OpenPopupCalendar()) << bad;
        EXPECT_EQ(prompts.log().last().text, InvalidDateText(dkSolar));
    }
    // A read-only picker drops nothing either, but still tells its button was pressed.
    picker.setText(QStringLiteral("1403/01/01"));
    picker.setReadOnly(true);
    picker.ButtonClick();
    EXPECT_FALSE(OpenPopupCalendar());
    // The three are the first click, Ctrl+Down and the ButtonClick just above. Calls to Drop do
    // not count as button presses.
    EXPECT_EQ(buttonClicks, 3);
}

TEST_F(SolarControls, APressOutsideTheDropDownClosesIt)
{
    host.show();
    QApplication::setActiveWindow(&host);
    TSolarDatePicker picker(&host);
    picker.setGeometry(10, 10, 120, 22);
    picker.show();
    picker.setText(QStringLiteral("1403/01/01"));
    picker.Drop();
    ASSERT_TRUE(OpenPopupCalendar());
    // The press reaches the window system as a press on the form under the drop-down.
    const QPoint at(200, 250);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(host.mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent to the window and not to a widget, so that Qt's own handling of open popups decides
    // where the press goes. Below the picker the drop-down would end at y = 32 + 170 = 202 of the
    // form, so the point at y = 250 lies outside it.
    QApplication::sendEvent(host.windowHandle(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(host.mapToGlobal(at)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(host.windowHandle(), &release);
    settle();
    EXPECT_FALSE(OpenPopupCalendar());
    EXPECT_EQ(picker.text(), QStringLiteral("1403/01/01"));

    // A press that closes the drop-down on the picker's own button drops a fresh one, which stays.
    picker.Drop();
    ASSERT_TRUE(OpenPopupCalendar());
    // The old drop-down is hidden but its deletion has not run yet when the new one opens. settle
    // comes after that on purpose: the late clean-up of the old one must neither close the new one
    // nor clear the pointer to it.
    OpenPopupCalendar()->hide();
    picker.ButtonClick();
    TPopupForm *fresh = OpenPopupCalendar();
    settle();
    EXPECT_TRUE(fresh);
    EXPECT_EQ(OpenPopupCalendar(), fresh);
}

TEST_F(SolarControls, TheDropDownStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget window;
    // The picker's right edge is the screen's.
    window.setGeometry(screen.right() + 1 - 140, screen.bottom() - 60, 140, 40);
    window.show();
    TSolarDatePicker picker(&window);
    picker.setGeometry(20, 10, 120, 22);
    picker.show();
    picker.Drop();
    TPopupForm *popup = OpenPopupCalendar();
    ASSERT_TRUE(popup);
    const QRect at = popup->frameGeometry();
    const QPoint pickerTop = picker.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(at.size(), QSize(217, 170));
    EXPECT_LE(at.right(), screen.right());
    EXPECT_GE(at.left(), screen.left());
    EXPECT_EQ(at.bottom() + 1, pickerTop.y()); // above the picker
    EXPECT_EQ(at.right() + 1, pickerTop.x() + picker.width());
    ClosePopupCalendar();

    // An ordinary place: below the picker, ending 2 pixels past its right edge.
    window.move(screen.left() + 300, screen.top() + 100);
    settle();
    picker.Drop();
    popup = OpenPopupCalendar();
    ASSERT_TRUE(popup);
    const QPoint top = picker.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup->geometry().topLeft(), QPoint(top.x() + picker.width() - 215, top.y() + picker.height()));
}

TEST_F(SolarControls, LeavingWithABadDateIsRefusedUnderTheExitCheck)
{
    TSolarDatePicker picker(&host);
    int exits = 0;
    picker.OnExit = [&] { ++exits; };
    // Sends the loss of focus straight to the picker, so the test does not depend on a window
    // being active or on another control taking the focus.
    auto leave = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&picker, &out);
    };
    picker.setText(QStringLiteral("1403/12/30"));
    leave();
    EXPECT_EQ(exits, 1); // no check asked for
    picker.CheckInputOnExit = true;
    prompts.answer(tov::ui::Answer::Ok);
    // A refused exit does not raise OnExit, so the counter stands still. A valid date and an empty
    // picker both pass the check, which brings it to 3.
    leave();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(prompts.log().last().text, InvalidDateText(dkSolar));
    picker.setText(QStringLiteral("1404/12/30"));
    leave();
    picker.clear();
    leave();
    EXPECT_EQ(exits, 3);
    // The drop-down taking the focus is no exit.
    QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&picker, &toPopup);
    EXPECT_EQ(exits, 3);
}

TEST_F(SolarControls, PicturesOfTheCalendarsAndTheDropDown)
{
    // The widgets of this test are made with new and belong to the form, which deletes them after
    // TearDown has closed the drop-down.
    auto *layout = new QVBoxLayout(&host);
    auto *solar = new TCustomSolarCalendar(&host);
    solar->setInDate(QStringLiteral("1403/01/10"));
    auto *gregorian = new TCustomSolarCalendar(&host);
    gregorian->setDateKind(dkGregorian);
    gregorian->setColorStyle(csBlueBlue);
    gregorian->setInDate(QStringLiteral("2024/03/14"));
    auto *picker = new TSolarDatePicker(&host);
    picker->setText(QStringLiteral("1403/01/10"));
    layout->addWidget(solar);
    layout->addWidget(gregorian);
    layout->addWidget(picker);
    host.show();
    settle();
    shoot(solar, QStringLiteral("solar-calendar.png"));
    shoot(gregorian, QStringLiteral("gregorian-calendar.png"));

    // The selected day is drawn on the select brush.
    const QImage image = solar->grab().toImage();
    // CellRect is relative to the grid, while the picture is of the whole calendar, so the grid's
    // position is added. Using these coordinates as pixel positions holds for a device pixel ratio
    // of 1.
    const QRect selected = solar->FGrid->CellRect(solar->FGrid->SGr_Col, solar->FGrid->SGr_Row).translated(solar->FGrid->pos());
    EXPECT_EQ(QColor(image.pixel(selected.left() + 4, selected.center().y())), solar->Colors().SelectBrush);

    picker->Drop();
    ASSERT_TRUE(OpenPopupCalendar());
    settle();
    shoot(OpenPopupCalendar(), QStringLiteral("date-picker-dropdown.png"));
    shoot(&host, QStringLiteral("date-picker.png"));
}
