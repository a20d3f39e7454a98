#pragma once
// Telling the user to wait: the borderless wait window with a nesting counter (TFLoadingForm),
// the please-wait form FBekle, the busy cursor, and the balloon hint in the corner of the main
// window. Everything runs on the UI thread and returns at once; the windows stay up until they
// are closed. A window repaints only while events are processed: it does not animate while the
// UI thread is blocked.
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QTimer;

namespace tov::stdforms {

class TFLoadingForm : public QWidget {
    Q_OBJECT
public:
    // Shows the wait window, or changes its message, with the translation of s; inc adds one
    // nesting level (a caller that wants its own level later calls CloseWait once).
    static void ShowWait(const QString &s, bool inc = false);
    // Closes one level; the window goes when no level is left. Nothing without a window.
    static void CloseWait();
    static bool isShowing();
    // Puts a shown window on top of all windows, or back among the others, without moving,
    // sizing or activating it.
    static void SetOnTop(bool onTop);
    // Closes one level two seconds later (when the application has gone idle).
    static void IdleApp();

    // The window while one is shown, and the nesting counter (for tests).
    static TFLoadingForm *window();
    static int nesting();

    QGroupBox *cxGroupBox1 = nullptr;
    QLabel *lblMessage = nullptr;
    QWidget *Image1 = nullptr; // busy animation
    QTimer *Timer1 = nullptr;

    explicit TFLoadingForm(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The please-wait form: a picture and a message line. One instance, found by its name "FBekle".
class TFBekle : public QWidget {
    Q_OBJECT
public:
    explicit TFBekle(QWidget *parent = nullptr);
    QLabel *Image1 = nullptr;
    QLabel *Lmsg = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// The SQL-wait cursor; text is not used.
void ShowBusyCursor(const QString &text = {});
// The arrow again (always), and one level of the wait window closed.
void RestoreCursor();
bool BusyCursorShown();

// FBekle, created when missing, with the translation of text. Errors are ignored.
void ShowPleaseWait(const QString &text);
// The message of a shown FBekle, untranslated.
void SetPleaseWaitText(const QString &text);
// Frees FBekle when it exists, then RestoreCursor.
void ClosePleaseWait();
TFBekle *PleaseWaitForm();

// A balloon at (x, y) of the main window (x of -1: its width - 220, y of -1: its height - 100)
// for seconds; a second call restarts the countdown. extra is not used.
void ShowBalloonHint(int x, int y, const QString &title, const QString &text, const QString &extra, int seconds,
                     int maxWidth);
// Hides the balloon and stops its timer.
void HintTimerTimer();
// The balloon window and its timer (for tests); null before the first balloon.
QWidget *BalloonHint();
QTimer *HintTimer();

} // namespace tov::stdforms
