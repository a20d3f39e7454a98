/*
 * Decides who answers the program's modal questions and supplies two answerers that open no
 * window. prompts() tries the installed service, then the fallback, then a NoPrompts object that
 * writes to stderr and cancels. ScriptedPrompts works from a queue: a question is logged, the
 * front answer is checked against it, and only a fitting answer is removed and returned. The rest
 * turns enum values into words for its error texts and converts file filters into Qt's form.
 */
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>

namespace tov::ui {

namespace {

// Neither pointer owns its service: whoever sets one must keep the object alive until the pointer
// is exchanged again. They are separate so that installing and removing a test service leaves the
// program's default in place.
std::atomic<PromptService *> installed{nullptr};
std::atomic<PromptService *> fallback{nullptr};

// A program without windows: every question is written to the error output and counts as
// cancelled (a message box as its escape button), so nothing waits for an answer.
class NoPrompts : public PromptService {
public:
    Answer message(MessageKind, const QString &caption, const QString &text, Buttons buttons) override
    {
        tell(caption, text);
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    std::optional<QString> enterPassword(const QString &caption, const QString &prompt) override
    {
        tell(caption, prompt);
        return std::nullopt;
    }
    std::optional<QString> enterText(const QString &caption, const QString &prompt, const QString &) override
    {
        tell(caption, prompt);
        return std::nullopt;
    }
    std::optional<QString> chooseFile(FileDialogMode, const QString &caption, const QString &, const QString &,
                                      const QString &) override
    {
        tell(caption, {});
        return std::nullopt;
    }
    void showException(const QString &text) override { tell({}, text); }

private:
    static void tell(const QString &caption, const QString &text)
    {
        // An empty caption is replaced by the application's name, so the text "Saved" in a program
        // named "app" gives "app: Saved". The line is written as bytes, not as a format string, so
        // percent signs in a message come out unchanged.
        const QByteArray line = (caption.isEmpty() ? QCoreApplication::applicationName() : caption).toUtf8() + ": " + text.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
};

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

// Tells whether a box with these buttons could return the answer at all; message() uses it to
// refuse a scripted Cancel for a Yes/No box, for example.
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
    if (PromptService *p = installed.load())
        return *p;
    if (PromptService *p = fallback.load())
        return *p;
    static NoPrompts none;
    return none;
}

PromptService *setDefaultPrompts(PromptService *service) { return fallback.exchange(service); }

PromptService *setPrompts(PromptService *service) { return installed.exchange(service); }

// The service is kept by address and must outlive this object. Nested scopes have to end in
// reverse order, or an outer service would be put back too early.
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

// Reads the filter as pairs of description and patterns and writes each as "description
// (patterns)". "Images (*.png;*.jpg)|*.png;*.jpg" has its bracketed patterns cut off the
// description, leaving "Images", and becomes "Images (*.png *.jpg)", since Qt separates patterns
// by spaces.
QString qtFileFilter(const QString &filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A last description without a partner is used as its own pattern: the "*.b" in
        // "A|*.a|*.b" becomes "*.b (*.b)".
        const QString raw = i + 1 < parts.size() ? parts[i + 1].trimmed() : description;
        QStringList patterns;
        for (QString p : raw.split(u';', Qt::SkipEmptyParts)) {
            p = p.trimmed();
            // As a wildcard "*.*" demands a dot in the name; "*" also shows files without an
            // extension.
            patterns << (p == u"*.*" ? QStringLiteral("*") : p);
        }
        // An empty pattern part, as in "Notes|", would leave empty brackets; it becomes "Notes
        // (*)" instead.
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
        // With no description left, the bare patterns stand alone: "|*.txt" gives "*.txt".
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
    // A cancellation is an Entry without a value, not a button. It therefore fits password, text,
    // file and check-list questions, while a message box needs answer(Answer::Cancel).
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

// Never returns, which the callers rely on: they dereference the pointer they have just tested
// without an else branch.
void ScriptedPrompts::fail(const QString &problem)
{
    problems_ << problem;
    throw ScriptedPromptError(problem.toStdString());
}

// The checks run from the queue to the sort of answer to the button, and each failure throws
// before pop_front(). An answer that did not fit thus stays at the front and is still counted by
// pending().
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
    // Copied first, because the pointer leads into the queue element that pop_front() destroys.
    const Answer result = *a;
    answers_.pop_front();
    return result;
}

// The common path of the questions answered by an Entry, with the same log, check and remove order
// as message(). An Entry without a value is handed on as it is and means cancelled to the caller.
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
    // The record is filled by position, so the message kind and the buttons need values here
    // although a password question has neither.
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
    // Takes nothing from the queue and cannot fail, so an error shown in the middle of a script
    // does not shift the answers that follow.
    log_.push_back(PromptRecord{PromptKind::Exception, {}, text, MessageKind::Error, Buttons::Ok, {}, {}, {}});
}

std::optional<QVector<bool>> PromptService::chooseItems(const QString &, const QStringList &, const QVector<bool> &)
{
    return std::nullopt;
}

// Translates ticks into positions and back. Items A, B, C with A and C ticked are logged with the
// default "0,2"; enter("1") then returns false, true, false. The answer replaces the earlier ticks
// and is not merged with them. An empty text returns all items unticked, which differs from
// cancel().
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
        // Positions run from 0 to the item count less one; text that is no number fails as well.
        // By now nextEntry() has already removed the answer from the queue.
        if (!ok || i < 0 || i >= items.size())
            fail(QStringLiteral("scripted check-list answer '%1' names no item of %2").arg(*e).arg(items.size()));
        result[i] = true;
    }
    return result;
}

} // namespace tov::ui
