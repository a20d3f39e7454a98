#pragma once
// TSolarDatePicker: a one-line edit for a date text yyyy/mm/dd in the solar or the Gregorian
// calendar (DateKind), with a button at its end that drops a TCustomSolarCalendar in a
// borderless popup. It offers checked typing (AutoCheck), part-wise editing with the arrow keys
// (MaskEnabled), a check on leaving (CheckInputOnExit), Ctrl+Enter to switch the text between
// the two calendars, Ctrl+Down to drop the calendar, an optional read link to a dataset field
// (written only by a double-click in the drop-down), and date operations on its text.
//
// The drop-down is a Qt popup: a press anywhere outside it, or the application losing the
// focus, closes it without the press reaching the form below, and the form keeps its active
// title. At most one drop-down is open in the program at a time.
#include "StdForms/SolarCalendar.h"

#include <QLineEdit>
#include <QPointer>
#include <functional>

class QToolButton;

namespace tov::db {
class DataSet;
class Field;
}

namespace tov::stdforms {

class TSolarDatePicker;

// An edit with a button inside at its end; the button runs ButtonClick.
class TCustomButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomButtonEdit(QWidget *parent = nullptr);

    QToolButton *FButton = nullptr;
    QString About() const { return QStringLiteral("Tovarin"); }
    void setAbout(const QString &) {}
    bool VisibleLayoutSwitch = true;
    // The bound field: read when the row's data change; see the picker for writing.
    TFieldDataLink *FDataLink = nullptr;
    void setDataSource(tov::db::DataSet *dataSet) { FDataLink->setDataSource(dataSet); }
    void setDataField(const QString &field) { FDataLink->DataField = field; }
    virtual void DataChange();
    // While set, the field's data changes are not read (the picker is writing it).
    bool FDataChangeSuspended = false;

    virtual void ButtonClick() = 0;
    virtual void SetEnabled(bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void placeButton();
    virtual void applyGlyph() {}
};

// The drop-down window of a picker.
class TPopupForm : public QWidget {
    Q_OBJECT
public:
    explicit TPopupForm(TSolarDatePicker *owner);
    ~TPopupForm() override;
    QPointer<TSolarDatePicker> FOwner;
    QPointer<QWidget> FHookedForm;
    TCustomSolarCalendar *Calendar = nullptr;

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TSolarDatePicker : public TCustomButtonEdit {
    Q_OBJECT
public:
    explicit TSolarDatePicker(QWidget *parent = nullptr);
    ~TSolarDatePicker() override;

    // ---- published ----
    TDateKind DateKind = dkSolar;
    QString PersianInvalidDateMessage, EnglishInvalidDateMessage;
    bool CheckInputOnExit = false;
    TDivider Divider() const { return divider_; }
    void setDivider(TDivider divider);
    QString FDividerStr = QStringLiteral("/");
    bool ShowToDay = true;
    TMonthObject MonthObject = moPopupMenu;
    TGlyphType Glyph() const { return glyph_; }
    void setGlyph(TGlyphType glyph);
    bool ShowDefaultDate() const { return showDefaultDate_; }
    void setShowDefaultDate(bool on);
    bool AutoCheck() const { return autoCheck_; }
    void setAutoCheck(bool on);
    bool AutoDeleteDelimiter = false;
    TMonthCaptionSet EnabledDays = AllMonthCaptions;
    bool MaskEnabled = false;
    TSolarColors Colors;
    TColorStyle ColorStyle() const { return colorStyle_; }
    void setColorStyle(TColorStyle style);
    TButtonStyle ButtonStyle = bsRound;
    std::function<void()> OnButtonClick, OnNextClick, OnPrevClick, OnLayoutClick;
    // Leaving the edit (not for the drop-down taking the focus); not run when the exit check
    // refuses the text.
    std::function<void()> OnExit;

    // ---- public ----
    int Year();
    int Month();
    int Day();
    void setYear(int value);
    void setMonth(int value);
    void setDay(int value);
    QString MonthName();
    QString DayName();
    TCustomSolarCalendar *SolarCalendar() const { return FCustomSolarCalendar; }
    int FCurrYear = 0, FCurrMonth = 0, FCurrDay = 0;
    QPointer<TCustomSolarCalendar> FCustomSolarCalendar;

    // ---- operations on the text (a blank text is left alone) ----
    QString IncYear(int count);
    QString IncMonth(int count);
    QString IncDay(int count);
    QString DecYear(int count);
    QString DecMonth(int count);
    QString DecDay(int count);
    QString GotoYear(int value);
    QString GotoMonth(int value);
    QString GotoDay(int value);
    QString ConvertDate() const;
    int ConvertMonth() const;
    int ConvertYear() const;
    int DaysBetween(const QString &now, const QString &then) const;
    QString GetRawDate() const { return TPublicUtils::IntGetRawDate(text()); }
    // The forms of these for any date text and calendar are TPublicUtils' own.
    int GetWeekRemainDays() const { return TPublicUtils::IntGetWeekRemainDays(text(), DateKind); }
    int DayOfWeek() const { return TPublicUtils::IntDayOfWeek(text(), DateKind); }
    int GetMonthRemainDay() const { return TPublicUtils::IntGetMonthRemainDay(text(), DateKind); }
    int GetYearRemainDays() const { return TPublicUtils::IntGetYearRemainDays(text(), DateKind); }
    int WeekOfTheYear() const { return TPublicUtils::GetWeekOfTheYear(text(), DateKind); }
    QString GetDateWithDiv(const QString &divider) const { return TPublicUtils::IntGetDateWithDiv(text(), divider); }
    QString YearScript(int year, TFormat format) const;
    QString MonthScript(int month) const;
    QString DayScript(int day) const;
    QString YMDScript(TMonthType monthType, const QString &divider) const;
    int Len() const { return int(text().size()); }
    void Drop();
    void Close();

    void ButtonClick() override;
    void SetEnabled(bool on) override;

    // The invalid date message of DateKind, in a plain message box.
    void ShowInvalidDate() const;
    // Whether the text is blank or a valid date of DateKind (letters in a solar text: false).
    bool TextIsValidDate() const;
    // The drop-down accepts its date (Enter in its grid; with write, a double-click).
    void AcceptCalendar(bool write);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void applyGlyph() override;

private:
    void splitText();
    bool autoCheckKey(QKeyEvent *event);
    bool maskKey(QKeyEvent *event);
    void layoutSwitchKey();
    QString moved(const QString &date);

    TDivider divider_ = dSlash;
    TGlyphType glyph_ = gtCalendar;
    bool showDefaultDate_ = false, autoCheck_ = false;
    TColorStyle colorStyle_ = csWhiteGray;
};

// Inserts piece into text after the caret position, makes it the picker's text and puts the
// caret one character after the old position; nothing for an empty piece.
void InsertTextAtCaret(TSolarDatePicker *picker, const QString &text, const QString &piece, int caretPosition);
// Closes the open drop-down, if any: the focus goes back to its picker with the whole text
// selected and the drop-down is freed.
void ClosePopupCalendar();
// The open drop-down, if any.
TPopupForm *OpenPopupCalendar();

} // namespace tov::stdforms
