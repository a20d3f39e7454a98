/*
 * Shows the prompts of the program as modal Qt dialogs and turns what the user did into plain
 * return values. Each method here builds its dialog on the stack, runs it with exec and reads the
 * outcome before the dialog is destroyed, so a call blocks its caller until the dialog closes. The
 * methods that return an optional give nullopt on cancel, which callers must tell apart from an
 * accepted but empty value. No state is kept between calls: the parent window is looked up anew
 * for each dialog.
 */
#include "platform/dialogs/QtPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tov::ui {

namespace {

// Null when no window of the application is active; the dialog then opens as a top-level window
// without a parent.
QWidget *dialogParent() { return QApplication::activeWindow(); }

QString captionOr(const QString &caption)
{
    // Qt falls back to the application name when no display name has been set.
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

} // namespace

QtPrompts &installQtPromptsAsDefault()
{
    // Built on the first call and kept until the program ends, so the pointer given to
    // setDefaultPrompts stays valid. A later call reuses the same object and makes it the default
    // again.
    static QtPrompts service;
    setDefaultPrompts(&service);
    return service;
}

Answer QtPrompts::message(MessageKind kind, const QString &caption, const QString &text, Buttons buttons)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MessageKind::Information:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageKind::Confirmation:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    // Escape and the window's close button count as a click on this button: No for YesNo, Cancel
    // for YesNoCancel, Ok when it stands alone. Keep these cases in step with the fallback at the
    // end of the method.
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok:
        break;
    case Buttons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    }
    QMessageBox box(icon, captionOr(caption), text, standard, dialogParent());
    box.setEscapeButton(escape);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        break;
    }
    // Closed some other way: its escape button.
    return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

namespace {

// Shared by enterPassword and enterText, which differ in the echo mode and the starting value.
// Pressing OK on an empty line returns an empty string, not nullopt.
std::optional<QString> askLine(const QString &caption, const QString &prompt, const QString &value,
                               QLineEdit::EchoMode echo)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(captionOr(caption));
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(value);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

std::optional<QString> QtPrompts::enterPassword(const QString &caption, const QString &prompt)
{
    return askLine(caption, prompt, {}, QLineEdit::Password);
}

std::optional<QString> QtPrompts::enterText(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    return askLine(caption, prompt, defaultValue, QLineEdit::Normal);
}

// Returns the path of one chosen file, or nullopt on cancel. The mode decides whether the name
// must exist: Save takes a new name, while the other branch accepts just an existing file.
std::optional<QString> QtPrompts::chooseFile(FileDialogMode mode, const QString &caption, const QString &filter,
                                             const QString &startPath, const QString &defaultSuffix)
{
    QFileDialog dialog(dialogParent(), captionOr(caption));
    // In Save mode the path of an existing file comes back without a question, so asking before it
    // is overwritten is left to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (mode == FileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt adds this suffix to a typed name that has none: with "xml", "report" becomes
        // "report.xml".
        dialog.setDefaultSuffix(defaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const QString qtFilter = qtFileFilter(filter);
    if (!qtFilter.isEmpty())
        dialog.setNameFilters(qtFilter.split(QStringLiteral(";;")));
    // A directory is opened with no file selected. Any other path, existing or not, is split:
    // "/data/report.xml" opens "/data" with "report.xml" filled in. A bare file name resolves
    // against the current directory.
    if (!startPath.isEmpty()) {
        const QFileInfo info(startPath);
        if (info.isDir()) {
            dialog.setDirectory(startPath);
        } else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    // The check for an empty selection guards constFirst, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtPrompts::showException(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, captionOr({}), text, QMessageBox::Ok, dialogParent());
    box.exec();
}

// Returns one flag for each item, in the order of items, or nullopt on cancel. The layout, list
// and buttons have the dialog as parent and go with it.
std::optional<QVector<bool>> QtPrompts::chooseItems(const QString &caption, const QStringList &items,
                                                        const QVector<bool> &ticked)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption.isEmpty() ? QCoreApplication::applicationName() : caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QListWidgetItem(items[i], list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The ticked list may be shorter than items; the bounds check leaves the rest unticked.
        // Three items with ticked = {true} start as on, off, off.
        item->setCheckState(i < ticked.size() && ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Row i of the list is still item i, as the rows were appended in order and the list is not
    // sorted.
    QVector<bool> result(items.size());
    for (int i = 0; i < items.size(); ++i)
        result[i] = list->item(i)->checkState() == Qt::Checked;
    return result;
}

} // namespace tov::ui
