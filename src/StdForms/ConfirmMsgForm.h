#pragma once
// TFConfirmMsgForm: the program's own message and confirmation box. It sizes itself to the
// text, copies the text to the clipboard on request, translates the text and its buttons in a
// foreign-language session, and ends the calling operation with the silent abort after an
// error and after a cancelled three-way question. Each call builds a fresh box, shows it
// modally and frees it.
#include "StdForms/FormML.h"

#include <QStringList>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tov::stdforms {

class TFConfirmMsgForm : public TFormML {
    Q_OBJECT
public:
    enum class Variant {
        Confirm,     // "&Evet" / "&Hayır" (and "&Vazgeç" when it may be cancelled), question picture
        Info,        // "&Tamam", information picture
        Warning,     // "&Tamam", warning picture
        Error,       // "&Tamam", error picture
        FramedError, // the same inside a red frame
    };

    explicit TFConfirmMsgForm(QWidget *parent = nullptr);

    // True when closed with BtnPost ("&Evet").
    static bool Confirm(const QString &msg);
    static bool Confirm(const QString &msg, const QStringList &args);
    // With canCancel, "&Vazgeç" is offered and choosing it (or closing the box) ends the
    // operation with the silent abort.
    static bool Confirm(const QString &msg, bool canCancel);
    static bool Confirm(const QString &msg, bool canCancel, const QStringList &args);
    static void ShowMsg(const QString &msg);
    static void ShowMsg(const QString &msg, const QStringList &args);
    static void ShowWarning(const QString &msg);
    static void ShowWarning(const QString &msg, const QStringList &args);
    // Both end with the silent abort; the variant without arguments shows the red frame.
    [[noreturn]] static void ShowError(const QString &msg);
    [[noreturn]] static void ShowError(const QString &msg, const QStringList &args);

    // A box filled for a variant, not shown yet (the prompt service and tests use it). args
    // null: the text is shown without formatting.
    static TFConfirmMsgForm *Prepare(Variant variant, const QString &msg, const QStringList *args = nullptr, bool canCancel = false);
    // Shows a prepared box modally, frees it and gives its modal result.
    static int Run(TFConfirmMsgForm *box);

    // The text the label shows for msg (translated when the session asks for it, filled with
    // args; placeholders that do not fit never crash).
    static QString MessageText(const QString &msg, const QStringList *args);

    void FormCreate() override;
    void FormShow() override;
    void BitBtn1Click();

    QScrollArea *cxScrollBox1 = nullptr;
    QScrollArea *cxScrollBox2 = nullptr;
    QLabel *Image1 = nullptr; // question
    QLabel *Image2 = nullptr; // information
    QLabel *Image3 = nullptr; // error
    QLabel *Image4 = nullptr; // warning
    QFrame *pTop = nullptr, *pBottom = nullptr, *pLeft = nullptr, *pRight = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QPushButton *BtnPost = nullptr;
    QPushButton *btnNo = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QLabel *lblmsg = nullptr;

    static constexpr int DesignWidth = 450;
    static constexpr int DesignHeight = 150;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFrame();
};

} // namespace tov::stdforms
