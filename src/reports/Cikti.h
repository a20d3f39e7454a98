#pragma once
// TFCikti ("Rapor Çiktisi"): the screen output of text reports, a maximised plain-text view
// with the F1-F9 bar: save, font, open, print on a page printer with the report's own paging,
// raw print, mail, settings, close. Double click on the bar: the line and page count.
#include "StdForms/FormML.h"
#include "reports/template/WindowsPaging.h"

#include <QFont>
#include <QStringList>
#include <QUrl>

class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QToolBar;
class QAction;

namespace tov::reports {

class TFCikti : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFCikti(QWidget *parent = nullptr);

    QPlainTextEdit *M = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QLineEdit *ESS = nullptr; // lines per page of page-printer output
    QLineEdit *EFB = nullptr; // printer font size
    QAction *ToolButton6 = nullptr, *ToolButton9 = nullptr, *ToolButton1 = nullptr, *ToolButton7 = nullptr,
            *ToolButton4 = nullptr, *ToolButton11 = nullptr, *ToolButton10 = nullptr, *ToolButton2 = nullptr;

    void SetLines(const QStringList &lines);
    QStringList Lines() const;

    void FormCreate() override;
    void FormShow() override;
    // The bar's handlers.
    void ToolButton6Click();  // F1 save
    void ToolButton9Click();  // F2 font
    void ToolButton1Click();  // F3 open
    void ToolButton7Click();  // F4 page printer
    void ToolButton4Click();  // F5 raw printer
    void ToolButton5Click();  // F6
    void ToolButton11Click(); // F7 mail program
    void ToolButton10Click(); // F8 settings
    void ToolButton2Click();  // F9 close
    void ToolBar1DblClick();
    void FontuDeitir1Click();
    // The mail button: a new message holding the report text.
    void MailReport();

    // The line/page count text of the bar's double click.
    QString CountText() const;
    // Prints the lines on a page printer already set up (F4 after its dialog); asks about the
    // orientation first. Public for the tests, which print to a PDF file.
    void PrintOnPrinter(QPrinter &printer);
    // The editor's font from the settings; a font that is not installed becomes the system's
    // fixed-pitch font.
    static QFont FixedFont(const QString &family, int pointSize);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setEditorFont(const QFont &font);
};

inline TFCikti *FCikti = nullptr;

// "mailto:?body=..." with the text URL-encoded.
QUrl MailtoWithBody(const QString &body);

} // namespace tov::reports
