#include "platform/ui/Prompt.h"
#include <QVBoxLayout>
#include <QListWidget>
#include <QDialogButtonBox>
#include <QDialog>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>

namespace tov::ui {

namespace {

std::atomic<PromptService *> installed{nullptr};

QtPrompts &qtPrompts()
{
    static QtPrompts service;
    return service;
}

QWidget *dialogParent() { return QApplication::activeWindow(); }

QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

QString buttonsName(Buttons b)
{
    switch (b) {
    case Buttons::Ok:
        return QStringLiteral("OK");
    case Buttons::YesNo:
        return QStringLiteral("Yes/No");
    case Buttons::YesNoCancel:
        return QStringLiteral("Yes/No/Cancel");
    }
    return {};
}

bool offers(Buttons buttons, Answer a)
{
    switch (buttons) {
    case Buttons::Ok:
        return a == Answer::Ok;
    case Buttons::YesNo:
        return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel:
        return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
    }
    return false;
}

QString describe(const PromptRecord &r)
{
    return promptKindName(r.kind) + QStringLiteral(" \"") + r.caption + QStringLiteral("\": ") + r.text;
}

} // namespace

PromptService &prompts()
{
    PromptService *p = installed.load();
    return p ? *p : qtPrompts();
}

PromptService *setPrompts(PromptService *service) { return installed.exchange(service); }

ScopedPrompts::ScopedPrompts(PromptService &service)
    : previous_(setPrompts(&service))
{
}

ScopedPrompts::~ScopedPrompts() { setPrompts(previous_); }

QString promptKindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Message:
        return QStringLiteral("message box");
    case PromptKind::Password:
        return QStringLiteral("password entry");
    case PromptKind::Text:
        return QStringLiteral("text entry");
    case PromptKind::OpenFile:
        return QStringLiteral("open dialog");
    case PromptKind::SaveFile:
        return QStringLiteral("save dialog");
    case PromptKind::Exception:
        return QStringLiteral("exception box");
    case PromptKind::CheckList:
        return QStringLiteral("check list");
    }
    return {};
}

QString answerName(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QStringLiteral("OK");
    case Answer::Yes:
        return QStringLiteral("Yes");
    case Answer::No:
        return QStringLiteral("No");
    case Answer::Cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

// --- Qt dialogs -------------------------------------------------------------------------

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

std::optional<QString> QtPrompts::chooseFile(FileDialogMode mode, const QString &caption, const QString &filter,
                                             const QString &startPath, const QString &defaultSuffix)
{
    QFileDialog dialog(dialogParent(), captionOr(caption));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (mode == FileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const QString qtFilter = qtFileFilter(filter);
    if (!qtFilter.isEmpty())
        dialog.setNameFilters(qtFilter.split(QStringLiteral(";;")));
    if (!startPath.isEmpty()) {
        const QFileInfo info(startPath);
        if (info.isDir()) {
            dialog.setDirectory(startPath);
        } else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtPrompts::showException(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, captionOr({}), text, QMessageBox::Ok, dialogParent());
    box.exec();
}

QString qtFileFilter(const QString &filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString raw = i + 1 < parts.size() ? parts[i + 1].trimmed() : description;
        QStringList patterns;
        for (QString p : raw.split(u';', Qt::SkipEmptyParts)) {
            p = p.trimmed();
            patterns << (p == u"*.*" ? QStringLiteral("*") : p);
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        const QString joined = patterns.join(u' ');
        // "XML Data (*.xml)|*.xml": the description already shows its patterns.
        for (const QString &shown : {raw, QString(raw).replace(u';', u' '), joined}) {
            const QString group = u'(' + shown + u')';
            if (description.endsWith(group)) {
                description.chop(group.size());
                description = description.trimmed();
                break;
            }
        }
        out << (description.isEmpty() ? joined : description + QStringLiteral(" (") + joined + u')');
    }
    return out.join(QStringLiteral(";;"));
}

// --- scripted answers -------------------------------------------------------------------

ScriptedPrompts &ScriptedPrompts::answer(Answer button)
{
    answers_.emplace_back(button);
    return *this;
}

ScriptedPrompts &ScriptedPrompts::enter(const QString &value)
{
    answers_.emplace_back(Entry(value));
    return *this;
}

ScriptedPrompts &ScriptedPrompts::cancel()
{
    answers_.emplace_back(Entry(std::nullopt));
    return *this;
}

QStringList ScriptedPrompts::exceptions() const
{
    QStringList texts;
    for (const PromptRecord &r : log_)
        if (r.kind == PromptKind::Exception)
            texts << r.text;
    return texts;
}

void ScriptedPrompts::fail(const QString &problem)
{
    problems_ << problem;
    throw ScriptedPromptError(problem.toStdString());
}

Answer ScriptedPrompts::message(MessageKind kind, const QString &caption, const QString &text, Buttons buttons)
{
    PromptRecord r{PromptKind::Message, caption, text, kind, buttons, {}, {}, {}};
    log_.push_back(r);
    if (answers_.empty())
        fail(QStringLiteral("no scripted answer for ") + describe(r));
    const Answer *a = std::get_if<Answer>(&answers_.front());
    if (!a)
        fail(QStringLiteral("the next scripted answer is an entry, but a ") + describe(r) + QStringLiteral(" came"));
    if (!offers(buttons, *a))
        fail(QStringLiteral("scripted answer ") + answerName(*a) + QStringLiteral(" is not a button of the ")
             + buttonsName(buttons) + u' ' + describe(r));
    const Answer result = *a;
    answers_.pop_front();
    return result;
}

std::optional<QString> ScriptedPrompts::nextEntry(const PromptRecord &asked)
{
    log_.push_back(asked);
    if (answers_.empty())
        fail(QStringLiteral("no scripted answer for ") + describe(asked));
    const Entry *e = std::get_if<Entry>(&answers_.front());
    if (!e)
        fail(QStringLiteral("the next scripted answer is a button (")
             + answerName(std::get<Answer>(answers_.front())) + QStringLiteral("), but a ") + describe(asked)
             + QStringLiteral(" came"));
    Entry result = *e;
    answers_.pop_front();
    return result;
}

std::optional<QString> ScriptedPrompts::enterPassword(const QString &caption, const QString &prompt)
{
    return nextEntry(PromptRecord{PromptKind::Password, caption, prompt, MessageKind::Information, Buttons::Ok, {}, {}, {}});
}

std::optional<QString> ScriptedPrompts::enterText(const QString &caption, const QString &prompt,
                                                  const QString &defaultValue)
{
    return nextEntry(
        PromptRecord{PromptKind::Text, caption, prompt, MessageKind::Information, Buttons::Ok, defaultValue, {}, {}});
}

std::optional<QString> ScriptedPrompts::chooseFile(FileDialogMode mode, const QString &caption, const QString &filter,
                                                   const QString &startPath, const QString &defaultSuffix)
{
    const PromptKind kind = mode == FileDialogMode::Open ? PromptKind::OpenFile : PromptKind::SaveFile;
    return nextEntry(
        PromptRecord{kind, caption, {}, MessageKind::Information, Buttons::Ok, startPath, filter, defaultSuffix});
}

void ScriptedPrompts::showException(const QString &text)
{
    log_.push_back(PromptRecord{PromptKind::Exception, {}, text, MessageKind::Error, Buttons::Ok, {}, {}, {}});
}

std::optional<QVector<bool>> PromptService::chooseItems(const QString &caption, const QStringList &items,
                                                        const QVector<bool> &ticked)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption.isEmpty() ? QCoreApplication::applicationName() : caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QListWidgetItem(items[i], list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i < ticked.size() && ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QVector<bool> result(items.size());
    for (int i = 0; i < items.size(); ++i)
        result[i] = list->item(i)->checkState() == Qt::Checked;
    return result;
}

std::optional<QVector<bool>> ScriptedPrompts::chooseItems(const QString &caption, const QStringList &items, const QVector<bool> &ticked)
{
    QStringList before;
    for (int i = 0; i < ticked.size(); ++i)
        if (ticked[i])
            before << QString::number(i);
    const Entry e =
        nextEntry(PromptRecord{PromptKind::CheckList, caption, items.join(u'\n'), MessageKind::Information, Buttons::Ok, before.join(u','), {}, {}});
    if (!e)
        return std::nullopt;
    QVector<bool> result(items.size());
    for (const QString &part : e->split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int i = part.trimmed().toInt(&ok);
        if (!ok || i < 0 || i >= items.size())
            fail(QStringLiteral("scripted check-list answer '%1' names no item of %2").arg(*e).arg(items.size()));
        result[i] = true;
    }
    return result;
}

} // namespace tov::ui
