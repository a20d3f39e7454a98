/*
 * Builds a message or question box, runs it modally and turns the pressed button into a bool, or
 * into a silent abort for errors and cancelled questions. The static calls go through Prepare,
 * which creates the box and sets text, picture and buttons, and then through Run, which shows and
 * frees it. FormShow adapts the captions to the language and computes the size from the label, so
 * the text has to be set before the box is shown. The red frame lies outside the layouts and is
 * placed again on every resize.
 */
#include "StdForms/ConfirmMsgForm.h"
#include "StdForms/FormOpeners.h"
#include "core/Dictionary.h"
#include "core/Globals.h"
#include "core/Language.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace tov::stdforms {

using namespace tov::core;

namespace {

// The four pictures lie on top of each other at the same spot of one 32 by 32 holder, all hidden;
// Prepare reveals the one that fits the variant.
QLabel *picture(QWidget *parent, const char *name, QStyle::StandardPixmap which)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(0, 0, 32, 32);
    l->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    l->hide();
    return l;
}

// With no frame shape the widget would paint nothing of its own; the filled background in the
// Window colour is what makes the line visible.
QFrame *redLine(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::NoFrame);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::red);
    f->setPalette(p);
    f->hide();
    return f;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(88);
    return b;
}

// Space left of the label inside the box: margin, picture, spacing and the label's own margin.
constexpr int labelLeft = 12 + 32 + 10 + 6;

} // namespace

TFConfirmMsgForm::TFConfirmMsgForm(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FConfirmMsgForm"));
    setWindowTitle(QStringLiteral("Message"));
    resize(DesignWidth, DesignHeight);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    cxScrollBox1 = new QScrollArea(this);
    cxScrollBox1->setObjectName(QStringLiteral("cxScrollBox1"));
    cxScrollBox1->setFrameShape(QFrame::NoFrame);
    cxScrollBox1->setWidgetResizable(true);
    outer->addWidget(cxScrollBox1);

    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(12, 12, 12, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    auto *pictures = new QWidget(content);
    pictures->setFixedSize(32, 32);
    Image1 = picture(pictures, "Image1", QStyle::SP_MessageBoxQuestion);
    Image2 = picture(pictures, "Image2", QStyle::SP_MessageBoxInformation);
    Image3 = picture(pictures, "Image3", QStyle::SP_MessageBoxCritical);
    Image4 = picture(pictures, "Image4", QStyle::SP_MessageBoxWarning);
    grid->addWidget(pictures, 0, 0, Qt::AlignTop);

    cxScrollBox2 = new QScrollArea(content);
    cxScrollBox2->setObjectName(QStringLiteral("cxScrollBox2"));
    cxScrollBox2->setFrameShape(QFrame::NoFrame);
    cxScrollBox2->setWidgetResizable(true);
    auto *labelHolder = new QWidget;
    auto *labelLayout = new QVBoxLayout(labelHolder);
    labelLayout->setContentsMargins(6, 17, 6, 6);
    lblmsg = new QLabel(labelHolder);
    lblmsg->setObjectName(QStringLiteral("lblmsg"));
    // Plain text keeps a message that contains something like <b> as it is, instead of letting the
    // label detect it as rich text.
    lblmsg->setTextFormat(Qt::PlainText);
    lblmsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblmsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labelLayout->addWidget(lblmsg);
    cxScrollBox2->setWidget(labelHolder);
    grid->addWidget(cxScrollBox2, 0, 1);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);

    Panel1 = new QWidget(content);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *p1 = new QHBoxLayout(Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    BitBtn1 = new QPushButton(Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BitBtn1->setFixedSize(28, 26);
    BitBtn1->setToolTip(QStringLiteral("Mesajı clipboarda kopyalar."));
    // A push button in a dialog is auto-default and would become the Enter button when focused;
    // the copy button must not take that role from BtnPost.
    BitBtn1->setAutoDefault(false);
    p1->addWidget(BitBtn1);
    grid->addWidget(Panel1, 1, 0);

    Panel2 = new QWidget(content);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *p2 = new QHBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->addStretch(1);
    BtnPost = button(Panel2, "BtnPost", QStringLiteral("&Evet"));
    btnNo = button(Panel2, "btnNo", QStringLiteral("&Hayır"));
    btnCancel = button(Panel2, "btnCancel", QStringLiteral("&Vazgeç"));
    btnCancel->hide();
    BtnPost->setDefault(true);
    p2->addWidget(BtnPost);
    p2->addWidget(btnNo);
    p2->addWidget(btnCancel);
    grid->addWidget(Panel2, 1, 1);
    cxScrollBox1->setWidget(content);

    // Children of the form itself and in no layout, so they can run along the outer edge over the
    // scroll area; placeFrame gives them their geometry.
    pTop = redLine(this, "pTop");
    pBottom = redLine(this, "pBottom");
    pLeft = redLine(this, "pLeft");
    pRight = redLine(this, "pRight");

    // These codes are what Run returns and the Confirm overloads test. The copy button has no code
    // and leaves the box open.
    connect(BtnPost, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    tov::ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TFConfirmMsgForm::FormCreate()
{
    TFormML::FormCreate();
    NoShowInWindowList = true;
}

QString TFConfirmMsgForm::MessageText(const QString &msg, const QStringList *args)
{
    const QString shown = MessageBoxText(msg);
    if (!args)
        return shown;
    bool fits = false;
    const QString filled = FormatText(shown, *args, &fits);
    // When the text was not changed by MessageBoxText there is no other wording to fall back on,
    // so the filled result is returned even if the arguments did not fit.
    if (fits || shown == msg)
        return filled;
    // A translation whose placeholders do not fit: the text as passed, filled.
    const QString original = FormatText(msg, *args, &fits);
    // If neither wording takes the arguments, the reader still gets the translated text, with its
    // placeholders unfilled.
    return fits ? original : shown;
}

// The caller holds the box until it is handed to Run. OrgMsg keeps the message as passed, while
// the label gets the translated and filled text.
TFConfirmMsgForm *TFConfirmMsgForm::Prepare(Variant variant, const QString &msg, const QStringList *args, bool canCancel)
{
    auto *box = TFormML::Create<TFConfirmMsgForm>();
    box->OrgMsg = msg;
    box->lblmsg->setText(MessageText(msg, args));
    switch (variant) {
    case Variant::Confirm:
        box->Image1->show();
        box->btnCancel->setVisible(canCancel);
        // Set while the box is still hidden, because changing window flags hides a visible window.
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        break;
    case Variant::Info:
    case Variant::Warning:
    case Variant::Error:
    case Variant::FramedError:
        (variant == Variant::Info ? box->Image2 : variant == Variant::Warning ? box->Image4 : box->Image3)->show();
        // FormShow recognises this caption by exact comparison, so a change here must be made
        // there as well.
        box->BtnPost->setText(QStringLiteral("&Tamam"));
        box->btnNo->hide();
        if (variant == Variant::FramedError)
            for (QFrame *f : {box->pTop, box->pBottom, box->pLeft, box->pRight})
                f->show();
        break;
    }
    return box;
}

// The box is gone when this returns; callers may use only the result, not the pointer.
int TFConfirmMsgForm::Run(TFConfirmMsgForm *box) { return ShowModalAndFree(box); }

// Any result other than mrOk counts as a no, so closing the box is not taken as consent.
bool TFConfirmMsgForm::Confirm(const QString &msg) { return Run(Prepare(Variant::Confirm, msg)) == mrOk; }

bool TFConfirmMsgForm::Confirm(const QString &msg, const QStringList &args) { return Run(Prepare(Variant::Confirm, msg, &args)) == mrOk; }

// With canCancel there are three outcomes: BtnPost gives true, btnNo gives false, and mrCancel
// throws, so false then means an explicit no. Without canCancel, mrCancel also comes back as
// false.
bool TFConfirmMsgForm::Confirm(const QString &msg, bool canCancel)
{
    const int result = Run(Prepare(Variant::Confirm, msg, nullptr, canCancel));
    if (canCancel && result == mrCancel)
        throw tov::ui::SilentAbort();
    return result == mrOk;
}

bool TFConfirmMsgForm::Confirm(const QString &msg, bool canCancel, const QStringList &args)
{
    const int result = Run(Prepare(Variant::Confirm, msg, &args, canCancel));
    if (canCancel && result == mrCancel)
        throw tov::ui::SilentAbort();
    return result == mrOk;
}

void TFConfirmMsgForm::ShowMsg(const QString &msg) { Run(Prepare(Variant::Info, msg)); }
void TFConfirmMsgForm::ShowMsg(const QString &msg, const QStringList &args) { Run(Prepare(Variant::Info, msg, &args)); }
void TFConfirmMsgForm::ShowWarning(const QString &msg) { Run(Prepare(Variant::Warning, msg)); }
void TFConfirmMsgForm::ShowWarning(const QString &msg, const QStringList &args) { Run(Prepare(Variant::Warning, msg, &args)); }

// The throw comes after Run, so the user has closed the box and it has been freed before the
// calling operation unwinds.
void TFConfirmMsgForm::ShowError(const QString &msg)
{
    Run(Prepare(Variant::FramedError, msg));
    throw tov::ui::SilentAbort();
}

void TFConfirmMsgForm::ShowError(const QString &msg, const QStringList &args)
{
    Run(Prepare(Variant::Error, msg, &args));
    throw tov::ui::SilentAbort();
}

void TFConfirmMsgForm::FormShow()
{
    TFormML::FormShow();
    if (ForeignLanguage) {
        if (BtnPost->text() == u"&Evet")
            BtnPost->setText(QStringLiteral("&Yes"));
        else if (BtnPost->text() == u"&Tamam")
            BtnPost->setText(QStringLiteral("&OK"));
        btnNo->setText(QStringLiteral("&No"));
    }
    setWindowTitle(ConfigProgName + QStringLiteral(" Message"));

    // The box grows with its text: wider than the design only for a wide text, never past the
    // screen; as high as its lines need, at most the screen, the label scrolling beyond that.
    const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The label does not wrap, so its size hint is as wide as its longest line.
    const QSize label = lblmsg->sizeHint();
    int width = DesignWidth;
    // The box widens once the label needs more than 334 pixels: 60 + 334 + 6 + 50 is exactly the
    // design width of 450. A label of 500 gives 616.
    const int wanted = labelLeft + label.width() + 6 + 50;
    if (wanted > DesignWidth)
        width = wanted;
    // The limit is measured from where a box of design width would start. On a 1024 wide screen
    // that is 287, so a wanted width of 616 ends at 903 and is kept, while 816 would end at 1103
    // and is replaced by 924.
    const int designLeft = screenArea.left() + (screenArea.width() - DesignWidth) / 2;
    if (designLeft + width > screenArea.right() + 1)
        width = screenArea.width() - 100;
    // Line breaks alone decide the count. Three lines in a font 16 pixels high give 150 + 48 + 2 =
    // 200.
    const int lines = int(lblmsg->text().count(u'\n')) + 1;
    int height = DesignHeight + lines * fontMetrics().height() + 2;
    if (screenArea.height() < height)
        height = screenArea.height();
    resize(width, height);
    // Centred again with the final size, inside the available area, whose left and top need not be
    // zero on a second screen or beside a taskbar.
    move(screenArea.left() + (screenArea.width() - width) / 2, screenArea.top() + (screenArea.height() - height) / 2);
}

void TFConfirmMsgForm::BitBtn1Click()
{
    // Copies what the label shows, translated and filled, not OrgMsg.
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(lblmsg->text());
}

// Qt holds back the resize event of a hidden widget until it is shown, so the resize in the
// constructor does not reach placeFrame before the lines exist.
void TFConfirmMsgForm::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
    placeFrame();
}

// Each line is one pixel thick and lies just inside the edge: at a height of 200 the bottom one is
// at y 199. Raising them keeps the scroll area, which fills the whole box, from covering them.
void TFConfirmMsgForm::placeFrame()
{
    const int w = width(), h = height();
    pTop->setGeometry(0, 0, w, 1);
    pBottom->setGeometry(0, h - 1, w, 1);
    pLeft->setGeometry(0, 0, 1, h);
    pRight->setGeometry(w - 1, 0, 1, h);
    for (QFrame *f : {pTop, pBottom, pLeft, pRight})
        f->raise();
}

} // namespace tov::stdforms
