/*
 * Builds the replace-word dialog at fixed positions and runs it modally. Sizes are given in dialog
 * units and scaled by the average character of the dialog's font, and each row is placed below the
 * real height of the one above. AskReplaceText finds the controls again by object name, so those
 * names are part of the contract between the two functions.
 */
#include "reports/ReplaceText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace tov::reports {

// Whole division drops the fraction: 52 letters that are 350 pixels wide together give 6.
QSize AverageCharSize(const QFont &font)
{
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += QChar(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QChar(c);
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(letters) / 52, metrics.height()};
}

QDialog *CreateReplaceTextDialog(const QString &Caption, const QString &Prompt, const QString &Value)
{
    auto *form = new QDialog;
    form->setObjectName(QStringLiteral("ReplaceTextForm"));
    form->setWindowTitle(Caption);
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // With an average character of 6 by 13 pixels, hu(164) is (984 + 2) / 4 = 246 and vu(14) is
    // (182 + 4) / 8 = 23.
    const QSize unit = AverageCharSize(form->font());
    // Dialog units: multiply first, divide last, to the nearest pixel.
    auto hu = [&](int n) { return (n * unit.width() + 2) / 4; };
    auto vu = [&](int n) { return (n * unit.height() + 4) / 8; };
    auto *label = new QLabel(Prompt, form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    label->setMaximumWidth(hu(164));
    label->move(hu(8), vu(8));
    label->setFixedWidth(hu(164));
    // The wrapped height is known only once the width is fixed, and the rows below are placed from
    // it.
    label->adjustSize();
    auto *edit = new QLineEdit(Value, form);
    edit->setObjectName(QStringLiteral("Edit"));
    // A longer word is cut to 255 characters as well, not just further typing.
    edit->setMaxLength(255);
    edit->setGeometry(hu(8), label->y() + label->height() + 5, hu(164), edit->sizeHint().height());
    edit->selectAll();
    auto *check = new QCheckBox(QStringLiteral("Tüm aynı kelimeleri değiştir."), form);
    check->setObjectName(QStringLiteral("ReplaceAll"));
    check->setGeometry(hu(8), edit->y() + edit->height() + 5, hu(164), check->sizeHint().height());
    const int buttonTop = check->y() + check->height() + 15;
    auto *ok = new QPushButton(QStringLiteral("Tamam"), form);
    ok->setObjectName(QStringLiteral("Ok"));
    ok->setDefault(true);
    ok->setGeometry(hu(38), buttonTop, hu(50), vu(14));
    auto *cancel = new QPushButton(QStringLiteral("İptal"), form);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(hu(92), buttonTop, hu(50), vu(14));
    QObject::connect(ok, &QPushButton::clicked, form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
    // Must precede the centring, which uses the form's final size.
    form->setFixedSize(hu(180), buttonTop + vu(14) + 13);
    if (QScreen *screen = QApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    edit->setFocus();
    return form;
}

// Cancel leaves both Value and ReplaceAll untouched.
bool AskReplaceText(const QString &Caption, const QString &Prompt, QString &Value, bool &ReplaceAll)
{
    QDialog *form = CreateReplaceTextDialog(Caption, Prompt, Value);
    // Setting a parent resets the window flags unless they are passed again; without them the
    // dialog would become a child widget inside the active window.
    form->setParent(QApplication::activeWindow(), form->windowFlags());
    const bool confirmed = form->exec() == QDialog::Accepted;
    if (confirmed) {
        Value = form->findChild<QLineEdit *>(QStringLiteral("Edit"))->text();
        ReplaceAll = form->findChild<QCheckBox *>(QStringLiteral("ReplaceAll"))->isChecked();
    }
    delete form;
    return confirmed;
}

} // namespace tov::reports
