/*
 * Builds the printer dialog in code and ends it with a result code. The print button gives mrOk
 * only when a printer is chosen, the cancel button gives mrCancel, and the choice stays readable
 * in PCB. A double click on the form takes a separate path to its language file.
 */
#include "reports/DosCikti.h"

#include "core/Messages.h"
#include "core/SDM.h"
#include "StdForms/TextFiles.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tov::reports {

TFDosCikti::TFDosCikti(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FDosCikti"));
    setWindowTitle(QStringLiteral("Yazici Seçimi"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Lütfen &Yaziciyi Seçiniz :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PCB = new tov::print::TPrnComboBox(this);
    PCB->setObjectName(QStringLiteral("PCB"));
    PCB->setMinimumWidth(260);
    // The buddy makes the label's shortcut, Alt+Y, move the focus to the printer list.
    Label1->setBuddy(PCB);
    layout->addWidget(Label1);
    layout->addWidget(PCB);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("Ya&zdir"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Vazgeç"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // With no printer chosen the dialog stays open after the warning, so mrOk implies a
        // non-empty printer name.
        if (PCB->currentText().isEmpty()) {
            tov::ui::guarded([] { tov::core::ShowWarningMsg(QStringLiteral("Lütfen bir yazıcı seçiniz.")); });
            return;
        }
        done(tov::stdforms::mrOk);
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(tov::stdforms::mrCancel); });
}

void TFDosCikti::mouseDoubleClickEvent(QMouseEvent *event)
{
    tov::ui::guarded([this] { FormDblClick(); });
    TFormML::mouseDoubleClickEvent(event);
}

void TFDosCikti::FormDblClick()
{
    // Only the first eight characters of the object name count: "FDosCikti" opens FDosCikt.Lng.
    // Renaming the object changes the file.
    tov::stdforms::OpenInNotepad(tov::core::AppSubDir(QStringLiteral("Lng")) + objectName().left(8) + QStringLiteral(".Lng"));
}

} // namespace tov::reports
