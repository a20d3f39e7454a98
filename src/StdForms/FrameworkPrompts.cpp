#include "StdForms/FrameworkPrompts.h"
#include "StdForms/ConfirmMsgForm.h"

namespace tov::stdforms {

using tov::ui::Answer;
using tov::ui::Buttons;
using tov::ui::MessageKind;

Answer FrameworkPrompts::message(MessageKind kind, const QString &caption, const QString &text, Buttons buttons)
{
    using V = TFConfirmMsgForm::Variant;
    switch (buttons) {
    case Buttons::YesNoCancel:
        if (!caption.isEmpty())
            return QtPrompts::message(kind, caption, text, buttons);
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

} // namespace tov::stdforms
