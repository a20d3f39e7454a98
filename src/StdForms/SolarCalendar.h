#pragma once
// TCustomSolarCalendar: a fixed-size (217 x 170) month calendar in the solar or the Gregorian
// calendar (DateKind). The top panel moves by year and month and switches the calendar; the
// year label opens an in-place year editor; the 7 x 6 day grid selects a day by mouse or keys;
// the today line jumps to today. The date is kept as a text yyyy/mm/dd (OutDate) in the
// current calendar. It is the drop-down of TSolarDatePicker and can stand on a form alone,
// optionally showing (never writing) a dataset field.
//
// Solar grids run right to left: column 0 (Saturday) is at the right, column 6 (Friday, the
// weekend) at the left. Gregorian grids run left to right from Sunday (the weekend column).
#include "StdForms/SolarDates.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QMenu;

namespace tov::db {
class DataSet;
class Field;
}

namespace tov::stdforms {

enum TMonthObject { moPopupMenu, moComboBox, moNone };
enum TMonthPosition { mpBottomRight, mpBottomCenter, mpRightYear, mpLeftYear };
enum TColorStyle { csCustom, csPinkPink, csBlueBlue, csWhiteGray, csWhiteOrange, csWhiteRed, csWhiteWhite };
enum TButtonStyle { bsRound, bsRectangular };
enum TButtonType { btLeftYear, btRightYear, btLayout, btLeftMonth, btRightMonth };
enum TMonthCaption { mcSaturday, mcSunday, mcMonday, mcTuesday, mcWednesday, mcThursday, mcFriday };
// A set of TMonthCaption: bit n stands for the member of ordinal n.
using TMonthCaptionSet = quint8;
constexpr TMonthCaptionSet AllMonthCaptions = 0x7F;
constexpr TMonthCaptionSet MonthCaptionBit(TMonthCaption c) { return TMonthCaptionSet(1u << c); }
enum TMonthType { mtNumeral, mtAlphabet };
enum TFormat { fLong, fShort };
enum TDivider { dSlash, dBackSlash, dLine, dUnderScore, dDot, dComma };
enum TGlyphType { gtBlackArrowDown, gtCalendar, gtBlueArrowDown, gtGreenArrowDown };

struct TCell {
    int Col = -1, Row = -1;
};

// The nine colours of a calendar.
struct TSolarColors {
    QColor CaptionStart, CaptionStop, BodyStart, BodyStop, TodayLine, SelectBrush, DisableMonth, VacationDay, NormalDay;
};
// The colours of a style; csCustom gives nothing.
bool ColorStyleColors(TColorStyle style, TSolarColors &colors);
// A platform colour number (blue-green-red bytes).
QColor TColorToQColor(quint32 bgr);

// The texts shared with the picker.
QString InvalidDateText(TDateKind kind);
QString SolarMonthLongName(int month);  // "فروردين ماه" ...
QString SolarMonthShortName(int month); // "فروردين" ...
QString GregorianMonthName(int month);  // "January" ...
// Weekday names for a platform weekday (Sunday 1 ... Saturday 7).
QString SolarFullDayName(int weekday);
QString GregorianDayName(int weekday);

// Numbers in Persian words for the calendar and the picker; 0 means the shown part.
QString YearScriptText(int year, TFormat format, int shownYear);
QString MonthScriptText(int month, int shownMonth);
QString DayScriptText(int day, int shownDay);
QString YMDScriptText(TDateKind kind, int year, int month, int day, TMonthType monthType, const QString &divider);

// The read link of a control to one field of a dataset: Changed runs whenever the dataset is
// read again, a row of it changes or its current row moves.
class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    TFieldDataLink(QObject *owner, std::function<void()> changed);
    void setDataSource(tov::db::DataSet *dataSet);
    tov::db::DataSet *DataSource() const;
    QString DataField;
    // The field while the link is usable (a dataset that is open and has it), else null.
    tov::db::Field *Field() const;

private:
    std::function<void()> changed_;
    QPointer<tov::db::DataSet> dataSource_;
    QMetaObject::Connection reset_, row_, scroll_;
};

class TCustomSolarCalendar;
class TSolarTopPanel;

class TSolarButton : public QWidget {
    Q_OBJECT
public:
    TSolarButton(TSolarTopPanel *panel, TButtonType type);
    TSolarTopPanel *FpPanel;
    bool FEnter = false;
    TButtonType FType;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
};

class TYearEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TYearEdit(TSolarTopPanel *panel);
    TSolarTopPanel *FpPanel;
    int yMin = 1300, yMax = 9999;
    int yInt() const { return text().toInt(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

class TSolarTopPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSolarTopPanel(TCustomSolarCalendar *calendar);
    TYearEdit *FYearEdit;
    QLabel *FYear;
    TCustomSolarCalendar *FpCalendar;
    TSolarButton *btnNextYear, *btnLayoutSwitch, *btnPriorYear, *btnPriorMonth, *btnNextMonth;

    void ClickNextBtn();
    void ClickPriorBtn();
    void ClickLayout();
    void CaptionOnClick();
    void SetYearButton(bool enabled);
    void SetMonthButton(bool enabled);
    void SetHint();
    void Panel_Set_Object_Mode();
    // The year editor in place of the label.
    void OpenYearEditor();
    void CloseYearEditor();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

struct TSolarCell {
    QString cl_Text;
    int cl_Col = 0, cl_Row = 0, cl_Left = 0, cl_Top = 0, cl_Width = 0, cl_Height = 0;
};

class TSolarGrid : public QWidget {
    Q_OBJECT
public:
    explicit TSolarGrid(TCustomSolarCalendar *calendar);
    int SGr_Col = 0, SGr_Row = 0;
    int SGr_ColCount = 7, SGr_RowCount = 6;
    int SGr_DefaultColWidth = 20, SGr_DefaultRowHeight = 20;
    TSolarCell SGr_Cells[7][6];
    TCustomSolarCalendar *FpCalendar;
    // Hooks of the grid's owner (the picker's drop-down): a key before the grid's own handling
    // (true: used), and a double-click on a day.
    std::function<bool(QKeyEvent *)> onKeyDown;
    std::function<void()> onDblClick;
    std::function<void()> onClick;

    // The cell at a point of the grid, false outside the cells.
    bool CellAt(const QPoint &p, int &col, int &row) const;
    QRect CellRect(int col, int row) const;
    void SetCellText(int col, int row, const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class TCustomSolarCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TCustomSolarCalendar(QWidget *parent = nullptr);
    ~TCustomSolarCalendar() override;

    // ---- published ----
    QString About() const { return QStringLiteral("Tovarin"); }
    void setAbout(const QString &) {}
    bool EnableYearButtons() const { return enableYearButtons_; }
    void setEnableYearButtons(bool on);
    bool EnableYearMonth() const { return enableYearMonth_; }
    void setEnableYearMonth(bool on);
    TMonthObject MonthObject() const { return monthObject_; }
    void setMonthObject(TMonthObject value);
    QString MiladiDate, SolarDate, HintText;
    TDateKind DateKind() const { return dateKind_; }
    void setDateKind(TDateKind kind);
    QColor DisableCellColor = Qt::white;
    QColor OddRowColor = QColor(0, 0, 0), EvenRowColor = QColor(0, 0, 0);
    TMonthPosition MonthPosition = mpBottomRight;
    QColor CellFontColor = Qt::black;
    QColor SelectedCellFontColor = Qt::red;
    bool ShowToDay() const { return showToDay_; }
    void setShowToDay(bool on);
    bool VisibleLayoutSwitch() const { return visibleLayoutSwitch_; }
    void setVisibleLayoutSwitch(bool on);
    TMonthCaptionSet EnabledDays = AllMonthCaptions;
    const TSolarColors &Colors() const { return colors_; }
    // Each sets one colour and switches the style to csCustom.
    void setColorCaptionStart(const QColor &c);
    void setColorCaptionStop(const QColor &c);
    void setColorBodyStart(const QColor &c);
    void setColorBodyStop(const QColor &c);
    void setColorTodayLine(const QColor &c);
    void setColorSelectBrush(const QColor &c);
    void setColorDisableMonth(const QColor &c);
    void setColorVacationDay(const QColor &c);
    void setColorNormalDay(const QColor &c);
    TColorStyle ColorStyle() const { return colorStyle_; }
    void setColorStyle(TColorStyle style);
    TButtonStyle ButtonStyle() const { return buttonStyle_; }
    void setButtonStyle(TButtonStyle style);
    std::function<void()> OnDayClick, OnNextClick, OnPrevClick, OnLayoutClick;
    // The field shown (read only): its text is set as InDate whenever the row's data change.
    TFieldDataLink *FDataLink = nullptr;
    void setDataSource(tov::db::DataSet *dataSet) { FDataLink->setDataSource(dataSet); }
    void setDataField(const QString &field) { FDataLink->DataField = field; }
    void DataChange();

    // ---- public ----
    void setInDate(const QString &date);
    QString OutDate;
    QString MonthName() const;
    QString DayName() const;

    // Date operations on OutDate.
    QString IncYear(int count);
    QString IncMonth(int count);
    QString IncDay(int count);
    QString DecYear(int count);
    QString DecMonth(int count);
    QString DecDay(int count);
    QString GotoYear(int year);
    QString GotoMonth(int month);
    QString GotoDay(int day);
    QString LIncYear(int count) const { return TPublicUtils::IncYear(OutDate, dateKind_, count); }
    QString LIncMonth(int count) const { return TPublicUtils::IncMonth(OutDate, dateKind_, count); }
    QString LIncDay(int count) const { return TPublicUtils::IncDay(OutDate, dateKind_, count); }
    QString LDecYear(int count) const { return TPublicUtils::DecYear(OutDate, dateKind_, count); }
    QString LDecMonth(int count) const { return TPublicUtils::DecMonth(OutDate, dateKind_, count); }
    QString LDecDay(int count) const { return TPublicUtils::DecDay(OutDate, dateKind_, count); }
    QString ConvertDate() const { return TPublicUtils::ConvertDate(OutDate, dateKind_); }
    int ConvertMonth() const { return TPublicUtils::ConvertMonth(OutDate, dateKind_); }
    int ConvertYear() const { return TPublicUtils::ConvertYear(OutDate, dateKind_); }
    // A blank first date means OutDate; -1 when either is still blank.
    int DaysBetween(const QString &now, const QString &then) const;
    QString GetRawDate() const { return TPublicUtils::IntGetRawDate(OutDate); }
    // The forms of these for any date text and calendar are TPublicUtils' own.
    int GetWeekRemainDays() const { return TPublicUtils::IntGetWeekRemainDays(OutDate, dateKind_); }
    int GetMonthRemainDay() const { return TPublicUtils::IntGetMonthRemainDay(OutDate, dateKind_); }
    int GetYearRemainDays() const { return TPublicUtils::IntGetYearRemainDays(OutDate, dateKind_); }
    int DayOfWeek() const { return TPublicUtils::IntDayOfWeek(OutDate, dateKind_); }
    int WeekOfTheYear() const { return TPublicUtils::GetWeekOfTheYear(OutDate, dateKind_); }
    QString GetDateWithDiv(const QString &divider) const { return TPublicUtils::IntGetDateWithDiv(OutDate, divider); }
    QString YearScript(int year, TFormat format) const;
    QString MonthScript(int month) const;
    QString DayScript(int day) const;
    QString YMDScript(TMonthType monthType, const QString &divider) const;

    // The grid calls this for a chosen cell.
    virtual void SelectCell(int col, int row, bool &canSelect);

    // ---- state (read by the parts and by tests) ----
    int FCurrYear = 0, FCurrMonth = 0, FCurrDay = 0;
    QString FInDate;
    int FPrevMenuItem = 1;
    int FFirstCell = -1;
    TCell FLastCell;
    int LastCol = 0, LastRow = 0;
    int FTempYear = 0;
    int FRoundButton = 8, FRoundSelect = 8;
    TSolarTopPanel *FTopPanel = nullptr;
    TSolarGrid *FGrid = nullptr;
    QMenu *FMenu = nullptr;
    QComboBox *FMonthCombo = nullptr;
    QLabel *FMonth = nullptr, *FToDay = nullptr;
    QLabel *FSat = nullptr, *FSun = nullptr, *FMon = nullptr, *FTus = nullptr, *FWed = nullptr, *FThu = nullptr, *FFri = nullptr;

    void FillMonth();
    // A cell before day 1 or after the month's last day.
    bool IsOutsideMonth(int col, int row) const;
    // Moves the shown date (buttons and keys); refills and sets OutDate.
    void MoveYear(int delta);
    void MoveByText(const QString &date);
    // Makes month m (1-12) the shown month, keeping year and day.
    void ChooseMonth(int month);
    // The grid's key handling.
    bool GridKey(QKeyEvent *event);
    void ClickToday();
    void SwitchKind(bool fireEvent);
    void LayoutControls();
    // The year label's texts.
    void SetYearLabel(bool fromOutside);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setColor(QColor TSolarColors::*which, const QColor &c);
    void rebuildMonthChooser();
    void syncMonthChooser();
    void splitOutDate();

    bool enableYearButtons_ = true, enableYearMonth_ = true, showToDay_ = true, visibleLayoutSwitch_ = true;
    TMonthObject monthObject_ = moPopupMenu;
    TDateKind dateKind_ = dkSolar;
    TColorStyle colorStyle_ = csWhiteGray;
    TButtonStyle buttonStyle_ = bsRound;
    TSolarColors colors_;
    bool laidOut_ = false;
    bool filling_ = false;
};

} // namespace tov::stdforms
