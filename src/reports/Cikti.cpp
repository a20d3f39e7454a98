/*
 * Shows a finished report as text in a window and passes it on to a file, a printer, the DOS print
 * path or a mail. The editor M holds the only copy of the text: SetLines() replaces it and Lines()
 * reads it back, so whatever the user has edited is what gets saved or printed. Toolbar actions
 * and function keys run their handlers inside guarded(), so an exception ends in the exception box
 * and not in Qt's event loop. FormShow() must run before printing, because it fills the line count
 * and font size fields that PrintOnPrinter() reads.
 */
#include "reports/Cikti.h"
#include "reports/Rehber.h"

#include "core/Globals.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompt.h"
#include "reports/DosCikti.h"
#include "reports/PrnSetup.h"
#include "reports/ReportSettings.h"
#include "reports/TextReports.h"
#include "reports/template/TemplateFiles.h"
#include "StdForms/FormOpeners.h"

#include <QAction>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace tov::reports {

using namespace tov::core;

namespace {

// Blanks around the number are ignored, so " 75 " gives 75, while an empty text or "9pt" gives the
// fallback. Zero and negative numbers pass through unchanged; callers that cannot use them must
// test for themselves.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

// Expects bare LF line ends, as the editor's toPlainText() delivers them; a CR LF already in the
// text would become CR CR LF.
QUrl MailtoWithBody(const QString &body)
{
    // Line ends of the report text as CR LF, as mail bodies have them.
    return MailtoAddress({}, QString(body).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

// Reports align their columns by character count, so a family that is not installed is replaced by
// the system's fixed-width font and not left to Qt's general substitution. A size of zero or less
// keeps the font's own size, as Qt accepts only positive point sizes.
QFont TFCikti::FixedFont(const QString &family, int pointSize)
{
    QFont font;
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        font = QFont(family);
    else
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

TFCikti::TFCikti(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FCikti"));
    setWindowTitle(QStringLiteral("Rapor Çiktisi"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Ties a toolbar action to a member function. The handler is captured by value, because the
    // parameter is gone by the time the action fires.
    auto add = [this](const char *name, const QString &text, void (TFCikti::*handler)()) {
        QAction *a = ToolBar1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { tov::ui::guarded([&] { (this->*handler)(); }); });
        return a;
    };
    ToolButton6 = add("ToolButton6", QStringLiteral("F1 : Kaydet"), &TFCikti::ToolButton6Click);
    ToolButton9 = add("ToolButton9", QStringLiteral("F2 : Büyüt"), &TFCikti::ToolButton9Click);
    ToolButton1 = add("ToolButton1", QStringLiteral("F3 : Aç"), &TFCikti::ToolButton1Click);
    ToolButton7 = add("ToolButton7", QStringLiteral("F4 : Grafik"), &TFCikti::ToolButton7Click);
    ToolButton4 = add("ToolButton4", QStringLiteral("F5 : Text"), &TFCikti::ToolButton4Click);
    ToolButton11 = add("ToolButton11", QStringLiteral("F7 EMail..."), &TFCikti::MailReport);
    ToolButton10 = add("ToolButton10", QStringLiteral("F8 : Ayarlar"), &TFCikti::ToolButton10Click);
    ToolButton2 = add("ToolButton2", QStringLiteral("F9 : Kapat"), &TFCikti::ToolButton2Click);
    // Double clicks on the bar have no signal of their own; eventFilter() picks them out.
    ToolBar1->installEventFilter(this);
    top->addWidget(ToolBar1, 1);
    auto *group = new QGroupBox(QStringLiteral("Windowsta Yazdirirken"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QHBoxLayout(group);
    g->setContentsMargins(4, 0, 4, 0);
    g->addWidget(new QLabel(QStringLiteral("Satir"), group));
    ESS = new QLineEdit(group);
    ESS->setObjectName(QStringLiteral("ESS"));
    ESS->setMaximumWidth(40);
    g->addWidget(ESS);
    g->addWidget(new QLabel(QStringLiteral("Font"), group));
    EFB = new QLineEdit(group);
    EFB->setObjectName(QStringLiteral("EFB"));
    EFB->setMaximumWidth(40);
    g->addWidget(EFB);
    top->addWidget(group);
    layout->addLayout(top);
    M = new QPlainTextEdit(this);
    M->setObjectName(QStringLiteral("M"));
    M->setLineWrapMode(QPlainTextEdit::NoWrap);
    M->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M->setToolTip(QStringLiteral("Sag tus menüsü ile fontu degistirebilirsiniz."));
    // Replaces the editor's standard context menu by the signal handled below. Dismissing that
    // menu makes exec() return null, which does not equal the font action, so nothing happens.
    M->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(M, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *font = menu.addAction(QStringLiteral("Fontu Degistir"));
        if (menu.exec(M->mapToGlobal(at)) == font)
            tov::ui::guarded([this] { FontuDeitir1Click(); });
    });
    layout->addWidget(M, 1);
}

void TFCikti::FormCreate()
{
    TFormML::FormCreate();
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Settings are read again at each showing, so changes made meanwhile take effect the next time the
// window opens. The fields and the font are set after the base class has done its part.
void TFCikti::FormShow()
{
    TFormML::FormShow();
    ESS->setText(PrinterSetting(QStringLiteral("Windows Çıktısında Satır Sayısı"), QStringLiteral("75")));
    EFB->setText(PrinterSetting(QStringLiteral("Windows Çıktısındaki Font Büyüklüğü"), QStringLiteral("9")));
    const QString family = PrinterSetting(QStringLiteral("Ekran Çıktı Font Adı"), QStringLiteral("Courier"));
    // The last 9 covers a stored value that is not a number.
    const int size = numberOr(PrinterSetting(QStringLiteral("Ekran Çıktı Font Büyüklüğü"), QStringLiteral("9")), 9);
    setEditorFont(FixedFont(family, size));
    M->setReadOnly(ScreenOutputReadOnly);
    M->setFocus();
}

// The font goes to the widget and to its document, so that the text is laid out in the same font
// that M->font() reports to the font dialog and to later callers.
void TFCikti::setEditorFont(const QFont &font)
{
    M->setFont(font);
    M->document()->setDefaultFont(font);
}

void TFCikti::SetLines(const QStringList &lines)
{
    M->setPlainText(lines.join(u'\n'));
}

// The inverse of SetLines(): "a", "", "b" is joined with line feeds and split into the same three
// lines, empty ones included. An empty editor gives one empty line, not an empty list.
QStringList TFCikti::Lines() const
{
    return M->toPlainText().split(u'\n');
}

void TFCikti::keyPressEvent(QKeyEvent *event)
{
    // Combinations with Alt go to the base class, or Alt+F4 would start printing as plain F4 does.
    if (event->modifiers() & Qt::AltModifier) {
        TFormML::keyPressEvent(event);
        return;
    }
    void (TFCikti::*handler)() = nullptr;
    switch (event->key()) {
    case Qt::Key_F1: handler = &TFCikti::ToolButton6Click; break;
    case Qt::Key_F2: handler = &TFCikti::ToolButton9Click; break;
    case Qt::Key_F3: handler = &TFCikti::ToolButton1Click; break;
    case Qt::Key_F4: handler = &TFCikti::ToolButton7Click; break;
    case Qt::Key_F5: handler = &TFCikti::ToolButton4Click; break;
    case Qt::Key_F6: handler = &TFCikti::ToolButton5Click; break;
    case Qt::Key_F7: handler = &TFCikti::ToolButton11Click; break;
    case Qt::Key_F8: handler = &TFCikti::ToolButton10Click; break;
    case Qt::Key_F9: handler = &TFCikti::ToolButton2Click; break;
    default: break;
    }
    // Keys without a function here keep the base form's behaviour.
    if (!handler) {
        TFormML::keyPressEvent(event);
        return;
    }
    tov::ui::guarded([&] { (this->*handler)(); });
}

bool TFCikti::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ToolBar1 && event->type() == QEvent::MouseButtonDblClick) {
        tov::ui::guarded([this] { ToolBar1DblClick(); });
        // Returning true ends the handling of the double click; other events go on to the base
        // class.
        return true;
    }
    return TFormML::eventFilter(watched, event);
}

void TFCikti::ToolButton6Click()
{
    const auto path = tov::ui::prompts().saveFile({}, QStringLiteral("Text|*.txt"), AppSubDir(QStringLiteral("Text")),
                                                  QStringLiteral("TXT"));
    if (!path)
        return;
    // The file dialog does not ask about overwriting, so this question is the last stop before the
    // file is written. It comes for new and existing files alike.
    if (!AskYesNoBox(*path + u' ' + Translate(QStringLiteral("Kaydedilsin mi ?"))))
        return;
    writeTemplateFile(*path, Lines());
}

void TFCikti::ToolButton9Click()
{
    FontuDeitir1Click();
}

void TFCikti::FontuDeitir1Click()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, M->font(), this);
    if (!ok)
        return;
    // Reached only after OK, so cancelling changes neither the editor nor the settings. Family and
    // size are stored under the names that FormShow() reads, which brings the font back at the
    // next showing.
    setEditorFont(font);
    SetComputerParam(QStringLiteral("Printer"), QStringLiteral("Ekran Çıktı Font Adı"), font.family());
    SetComputerParam(QStringLiteral("Printer"), QStringLiteral("Ekran Çıktı Font Büyüklüğü"), QString::number(font.pointSize()));
}

void TFCikti::ToolButton1Click()
{
    const auto path = tov::ui::prompts().openFile({}, QStringLiteral("Text|*.txt|*.*|*.*"), AppSubDir(QStringLiteral("Text")));
    if (!path)
        return;
    // The loaded file replaces the whole text in the editor; a cancelled dialog leaves it as it
    // was.
    SetLines(readTemplateFile(*path));
}

void TFCikti::ToolButton7Click()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The printer object carries the choices of the dialog, among them the orientation that
    // PrintOnPrinter() starts from.
    PrintOnPrinter(printer);
}

// Settles the orientation first, then lays out the lines and draws them. The order matters: the
// page layout depends on the orientation, and the painter takes its page size from the printer
// when it begins.
void TFCikti::PrintOnPrinter(QPrinter &printer)
{
    const QStringList lines = Lines();
    const int limit = numberOr(PrinterSetting(QStringLiteral("Windows Çıktısında Yatay Baskıya Geçiş Sınırı"), QStringLiteral("105")), 105);
    const int fontSize = numberOr(EFB->text(), 9);
    const int width = reportWidth(lines);
    if (orientationOffer(lines, limit, printer.pageLayout().orientation() == QPageLayout::Landscape, fontSize)
            == OrientationOffer::Landscape
        && AskYesNoBox(QString::number(width) + QStringLiteral(" : ")
                       + Translate(QStringLiteral("Rapor genişliği çok fazla, yatay baskı yapılsın mı ?"))))
        printer.setPageOrientation(QPageLayout::Landscape);
    // The orientation is read afresh, so this test sees a switch to landscape that the user has
    // just accepted. The && keeps the question from appearing unless the offer applies.
    if (orientationOffer(lines, limit, printer.pageLayout().orientation() == QPageLayout::Landscape, fontSize)
            == OrientationOffer::Portrait
        && AskYesNoBox(QString::number(width) + QStringLiteral(" : ")
                       + Translate(QStringLiteral("Rapor genişliği dikey baskı için uygun , dikey baskı yapılsın mı ? "))))
        printer.setPageOrientation(QPageLayout::Portrait);
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    printer.setDocName(QStringLiteral("Ekrandan Yazıcıya"));
    // With this setting at 1, Qt prints the editor's document with its own page breaks; the line
    // count field, the printer font and the bold lines of the layout below play no part.
    if (PrinterSetting(QStringLiteral("Rich Editten Direk Yazdır"), QStringLiteral("0")) == u"1") {
        M->print(&printer);
        return;
    }
    QFont font = FixedFont(PrinterSetting(QStringLiteral("Windows Çıktısındaki Font Adı"), QStringLiteral("Courier New")), fontSize);
    if (PrinterSetting(QStringLiteral("Font Genişliğini Sabitle"), QStringLiteral("1")) == u"1")
        font.setFixedPitch(true);
    // The line count comes from the field on the window, so a number typed there applies at once;
    // 75 stands in for text that is not a number.
    const QVector<PrintedLine> printed = layoutWindowsPages(lines, numberOr(ESS->text(), 75), landscape);
    QPainter painter;
    if (!painter.begin(&printer))
        StopWithError(QStringLiteral("Yazıcı açılamadı: ") + printer.printerName());
    QFont boldFont = font;
    boldFont.setBold(true);
    // Measured for the printer, since screen metrics would be far too small at its resolution. The
    // bold font's spacing serves for all lines, which keeps the distance even where bold and
    // normal lines mix.
    const int lineHeight = QFontMetrics(boldFont, &printer).lineSpacing();
    const int pageHeight = painter.viewport().height();
    // The lower edge of the last line drawn, in printer pixels. With lines of 100 on a page of
    // 250, y goes to 100 and 200; the third line would end at 300 and so starts a new page.
    int y = 0;
    for (const PrintedLine &line : printed) {
        // A sheet that is full goes out even where the report's own paging did not end it.
        if (y + lineHeight > pageHeight) {
            printer.newPage();
            y = 0;
        }
        painter.setFont(line.bold ? boldFont : font);
        y += lineHeight;
        // drawText() places the baseline, so the descent is taken off the lower edge: at y 100 and
        // a descent of 20 the baseline lies at 80 and the letters' tails stay inside the line.
        painter.drawText(0, y - QFontMetrics(painter.font(), &printer).descent(), line.text);
        if (line.pageEnd) {
            printer.newPage();
            y = 0;
        }
    }
    painter.end();
}

void TFCikti::ToolButton4Click()
{
    auto *dialog = TFormML::Create<TFDosCikti>();
    QString chosen;
    // The choice is copied out while the dialog is being accepted, because the dialog must not be
    // touched after ShowModalAndFree(). Capturing chosen by reference works since that call
    // returns before this method ends.
    QObject::connect(dialog, &QDialog::accepted, [&chosen, dialog] { chosen = dialog->PCB->currentText(); });
    if (tov::stdforms::ShowModalAndFree(dialog) != QDialog::Accepted)
        return;
    PrintTextDos(Lines(), PageHeaderLine1, PageHeaderLine2, chosen);
}

void TFCikti::ToolButton5Click()
{
    ShowInfo(QStringLiteral("Filitreleme Ekranindayken Cikti Turu Olarak Excel Seciniz"));
}

void TFCikti::ToolButton11Click()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:")));
}

void TFCikti::MailReport()
{
    QDesktopServices::openUrl(MailtoWithBody(M->toPlainText()));
}

void TFCikti::ToolButton10Click()
{
    QWidget *form = nullptr;
    tov::stdforms::OpenFormChecked(tov::stdforms::formClass<TFPrnSetup>(QStringLiteral("TFPrnSetup")), form, 0, 0);
}

void TFCikti::ToolButton2Click()
{
    close();
}

// Estimates the pages by whole division: at a setting of 55 a page counts 53 lines, so 200 lines
// give 3 and 40 lines give 0. A setting of 2 or less leaves no lines for a page and reports 0
// pages instead of dividing by zero or a negative number.
QString TFCikti::CountText() const
{
    const int count = M->document()->blockCount();
    const int perPage = numberOr(PrinterSetting(QStringLiteral("DOS Çıktı Satır Sayısı"), QStringLiteral("55")), 55) - 2;
    return Translate(QStringLiteral("Satir Sayisi:")) + QString::number(count) + QStringLiteral("  ")
           + Translate(QStringLiteral("Yaklaşık Sayfa Sayısı:")) + QString::number(perPage > 0 ? count / perPage : 0);
}

void TFCikti::ToolBar1DblClick()
{
    tov::ui::prompts().message(tov::ui::MessageKind::Information, {}, CountText(), tov::ui::Buttons::Ok);
}

} // namespace tov::reports
