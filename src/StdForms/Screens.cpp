/*
 * Lets the core reach the program's windows, finding them and their controls by object name and
 * passing over what is not there. InstallScreens connects it: the core gets one WidgetScreens
 * object and ShowStatusText as its status handler, and its calls then arrive here. Both SQL memo
 * methods start from MainForm, while captions, the picture and status texts search the top-level
 * widgets themselves.
 */
#include "StdForms/Screens.h"
#include "StdForms/WaitWindow.h"
#include "platform/dialogs/QtPrompts.h"
#include "platform/dialogs/Skins.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStatusBar>
#include "core/Session.h"
#include <QPointer>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>

namespace tov::stdforms {

namespace {

QPointer<QWidget> &registeredMainForm()
{
    // The QPointer turns null when the form is destroyed, so MainForm then falls back to the
    // search by name instead of returning a dangling pointer.
    static QPointer<QWidget> w;
    return w;
}

// False without an application object, and with a plain QCoreApplication, where there are no
// widgets to ask for.
bool haveWidgets() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

QList<QWidget *> topLevelNamed(std::initializer_list<const char *> names)
{
    QList<QWidget *> out;
    if (!haveWidgets())
        return out;
    for (QWidget *w : QApplication::topLevelWidgets())
        for (const char *n : names)
            if (w->objectName() == QLatin1String(n))
                out << w;
    return out;
}

} // namespace

void SetMainForm(QWidget *form) { registeredMainForm() = form; }

QWidget *MainForm()
{
    if (QWidget *w = registeredMainForm())
        return w;
    const QList<QWidget *> forms = topLevelNamed({"FMain"});
    return forms.isEmpty() ? nullptr : forms.first();
}

bool WidgetScreens::formOpen(const QString &name)
{
    if (!haveWidgets())
        return false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return true;
    return false;
}

void WidgetScreens::setMainCaption(const QString &caption)
{
    for (QWidget *w : topLevelNamed({"FMain", "FMainS"}))
        w->setWindowTitle(caption);
}

void WidgetScreens::showDatabasePicture(const QString &file)
{
    if (!haveWidgets())
        return;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // findChild looks only below top, so a label that is itself the top-level widget is tested
        // first.
        auto *image = top->objectName() == u"MainImage" ? qobject_cast<QLabel *>(top) : top->findChild<QLabel *>(QStringLiteral("MainImage"));
        if (image) {
            image->setPixmap(QPixmap(file));
            break;
        }
    }
}

void WidgetScreens::debugEcho(const QString &line, bool toErrorMemo)
{
    QWidget *main = MainForm();
    if (!main)
        return;
    QString target = QStringLiteral("mmoSQL");
    // Page 0 takes ordinary lines and page 1 errors; an error arriving while page 0 is in front is
    // dropped. Without the tabs every line goes to mmoSQL.
    if (auto *pages = main->findChild<QTabWidget *>(QStringLiteral("PCMain"))) {
        if (pages->currentIndex() == 0 && !toErrorMemo)
            target = QStringLiteral("mmoSQL");
        else if (pages->currentIndex() == 1 && toErrorMemo)
            target = QStringLiteral("mmoSQLError");
        else
            return;
    }
    auto *memo = main->findChild<QPlainTextEdit *>(target);
    if (!memo || !memo->isVisible())
        return;
    if (memo->document()->blockCount() > 5000)
        memo->clear();
    QTextCursor c(memo->document());
    // Newest line first. The line break is added only when there is older text to push down, so
    // the first line leaves no empty one below it.
    c.movePosition(QTextCursor::Start);
    c.insertText(memo->document()->isEmpty() ? line : line + u'\n');
}

void WidgetScreens::appendToSqlMemo(const QString &text)
{
    if (QWidget *main = MainForm())
        if (auto *memo = main->findChild<QPlainTextEdit *>(QStringLiteral("mmoSQL")))
            memo->appendPlainText(text);
}

void WidgetScreens::showPleaseWait(const QString &text) { ShowPleaseWait(text); }
void WidgetScreens::closePleaseWait() { ClosePleaseWait(); }
void WidgetScreens::applySkin(const QString &name) { tov::ui::applySkin(name); }

void ShowStatusText(int panel, const QString &text)
{
    if (panel < 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() != u"FMain" && w->objectName() != u"FMainS")
            continue;
        auto *bar = w->findChild<QStatusBar *>(QStringLiteral("SB"));
        if (!bar)
            continue;
        // One label per panel, made as far as the panel asked for.
        for (int i = 0; i <= panel; ++i) {
            // Asking for panel 2 on an empty bar makes panels 0, 1 and 2, which keeps them in
            // numeric order.
            const QString name = QStringLiteral("SBPanel%1").arg(i);
            if (!bar->findChild<QLabel *>(name)) {
                auto *label = new QLabel(bar);
                label->setObjectName(name);
                bar->addWidget(label, i == 0 ? 0 : 1);
            }
        }
        bar->findChild<QLabel *>(QStringLiteral("SBPanel%1").arg(panel))->setText(text);
        // Paints at once, so the text shows even if the caller works on without returning to the
        // event loop.
        bar->repaint();
    }
}

void InstallScreens()
{
    // Static, so the address given to the core stays valid after this function returns.
    static WidgetScreens service;
    tov::core::setScreens(&service);
    tov::ui::installQtPromptsAsDefault();
    tov::core::SetStatusTextHandler(ShowStatusText);
}

} // namespace tov::stdforms
