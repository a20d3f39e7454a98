#include "StdForms/FrameworkPrompts.h"
#include "core/Globals.h"
#include "core/SqlRoutines.h"
#include <QLocale>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include "StdForms/SmallDialogs.h"
#include "StdForms/ConfirmMsgForm.h"
#include "StdForms/Passwords.h"
#include <QGroupBox>
#include <QLineEdit>

namespace tov::stdforms {

using tov::ui::Answer;
using tov::ui::Buttons;
using tov::ui::MessageKind;

Answer FrameworkPrompts::message(MessageKind kind, const QString &caption, const QString &text, Buttons buttons)
{
    using V = TFConfirmMsgForm::Variant;
    // A box with a caption of its own is the platform's plain box, its text as it stands.
    if (!caption.isEmpty() && buttons != Buttons::YesNo)
        return QtPrompts::message(kind, caption, text, buttons);
    switch (buttons) {
    case Buttons::YesNoCancel:
        switch (TFConfirmMsgForm::Run(TFConfirmMsgForm::Prepare(V::Confirm, text, nullptr, true))) {
        case mrOk:
            return Answer::Yes;
        case mrNo:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    case Buttons::YesNo:
        return TFConfirmMsgForm::Run(TFConfirmMsgForm::Prepare(V::Confirm, text)) == mrOk ? Answer::Yes : Answer::No;
    case Buttons::Ok:
        break;
    }
    const V variant = kind == MessageKind::Error ? V::FramedError : kind == MessageKind::Warning ? V::Warning : V::Info;
    TFConfirmMsgForm::Run(TFConfirmMsgForm::Prepare(variant, text));
    return Answer::Ok;
}

void InstallFrameworkPrompts()
{
    static FrameworkPrompts service;
    tov::ui::setPrompts(&service);
}

std::optional<QVector<bool>> FrameworkPrompts::chooseItems(const QString &caption, const QStringList &items, const QVector<bool> &ticked)
{
    TFLCSecim form(QApplication::activeWindow());
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QListWidgetItem(items[i], form.CLB);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i < ticked.size() && ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    QVector<bool> result(items.size());
    for (int i = 0; i < items.size(); ++i)
        result[i] = form.CLB->item(i)->checkState() == Qt::Checked;
    return result;
}

std::optional<QString> FrameworkPrompts::enterNumber(const QString &caption)
{
    TFRakamGir form(QApplication::activeWindow());
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.edtTutar->text();
}

std::optional<QString> FrameworkPrompts::enterPassword(const QString &caption, const QString &)
{
    TFSifreGir form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    form.Modal = true;
    form.exec();
    if (!form.SifreGirildi)
        return std::nullopt;
    return form.Sifre;
}

std::optional<QString> FrameworkPrompts::askQuestion(const QString &question)
{
    TFBilgiSor form(QApplication::activeWindow());
    form.GBBaslik->setTitle(question);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.EBilgi->text();
}

QLocale SessionLocale()
{
    if (tov::core::SessionIsTurkish())
        return QLocale(QLocale::Turkish, QLocale::Turkey);
    const QLocale named(tov::core::LanguageCode.trimmed().toLower());
    return named.language() == QLocale::C ? QLocale::system() : named;
}

bool InstallQtTranslations()
{
    QLocale::setDefault(SessionLocale());
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (!tov::core::SessionIsTurkish())
        return true;
    auto *qt = new QTranslator;
    if (!qt->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    installed = qt;
    return true;
}

} // namespace tov::stdforms
