#include "StdForms/SmallDialogs.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tov::stdforms {

TFLCSecim::TFLCSecim(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FLCSecim"));
    setWindowTitle(QStringLiteral("Liste"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Listeden Seçip Aktar Tuşuna Basınız"), this);
    auto *inner = new QVBoxLayout(box);
    CLB = new QListWidget(box);
    CLB->setObjectName(QStringLiteral("CLB"));
    inner->addWidget(CLB);
    layout->addWidget(box);
    CBTumu = new QCheckBox(QStringLiteral("&Tümünü Seç"), this);
    CBTumu->setObjectName(QStringLiteral("CBTumu"));
    layout->addWidget(CBTumu);
    auto *buttons = new QHBoxLayout;
    auto *sb1 = new QPushButton(QStringLiteral("Seçili Olanları &Aktar"), this);
    sb1->setObjectName(QStringLiteral("SB1"));
    sb1->setDefault(true);
    auto *post = new QPushButton(QStringLiteral("&Kapat"), this);
    post->setObjectName(QStringLiteral("BtnPost"));
    buttons->addStretch();
    buttons->addWidget(sb1);
    buttons->addWidget(post);
    layout->addLayout(buttons);
    tov::ui::connectGuarded(sb1, &QPushButton::clicked, this, [this] { SB1Click(); });
    tov::ui::connectGuarded(post, &QPushButton::clicked, this, [this] { BtnPostClick(); });
    tov::ui::connectGuarded(CBTumu, &QCheckBox::toggled, this, [this] { CBTumuClick(); });
    resize(380, 420);
}

void TFLCSecim::SB1Click() { accept(); }
void TFLCSecim::BtnPostClick() { reject(); }

void TFLCSecim::CBTumuClick()
{
    const Qt::CheckState state = CBTumu->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < CLB->count(); ++i)
        CLB->item(i)->setCheckState(state);
}

TFRakamGir::TFRakamGir(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FRakamGir"));
    setWindowTitle(QStringLiteral("Sayı Girişi"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    edtTutar = new QLabel(this);
    edtTutar->setObjectName(QStringLiteral("edtTutar"));
    edtTutar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtTutar->setFrameShape(QFrame::Panel);
    edtTutar->setMinimumHeight(36);
    QFont big = edtTutar->font();
    big.setPointSize(big.pointSize() + 6);
    edtTutar->setFont(big);
    layout->addWidget(edtTutar);
    auto *pad = new QGridLayout;
    const char *keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ","};
    int n = 0;
    for (const char *k : keys) {
        const QString caption = QString::fromLatin1(k);
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QStringLiteral("cxButton%1").arg(++n));
        pad->addWidget(b, (n - 1) / 3, (n - 1) % 3);
        tov::ui::connectGuarded(b, &QPushButton::clicked, this, [this, caption] { cxButton1Click(caption); });
    }
    auto *ce = new QPushButton(QStringLiteral("CE"), this);
    ce->setObjectName(QStringLiteral("cxButton12"));
    pad->addWidget(ce, 3, 2);
    tov::ui::connectGuarded(ce, &QPushButton::clicked, this, [this] { cxButton12Click(); });
    layout->addLayout(pad);
    auto *bottom = new QHBoxLayout;
    auto *quit = new QPushButton(QStringLiteral("Çık"), this);
    quit->setObjectName(QStringLiteral("BtnCik"));
    auto *go = new QPushButton(QStringLiteral("Devam"), this);
    go->setObjectName(QStringLiteral("BtnDevam"));
    go->setDefault(true);
    bottom->addWidget(quit);
    bottom->addWidget(go);
    layout->addLayout(bottom);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
}

void TFRakamGir::showEvent(QShowEvent *event)
{
    edtTutar->clear();
    TFormML::showEvent(event);
}

void TFRakamGir::cxButton1Click(const QString &caption) { edtTutar->setText(edtTutar->text() + caption); }
void TFRakamGir::cxButton12Click() { edtTutar->clear(); }

TFBilgiSor::TFBilgiSor(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FBilgiSor"));
    setWindowTitle(QStringLiteral("Bilgi Giriş"));
    auto *layout = new QVBoxLayout(this);
    GBBaslik = new QGroupBox(this);
    GBBaslik->setObjectName(QStringLiteral("GBBaslik"));
    auto *inner = new QVBoxLayout(GBBaslik);
    EBilgi = new QLineEdit(GBBaslik);
    EBilgi->setObjectName(QStringLiteral("EBilgi"));
    inner->addWidget(EBilgi);
    layout->addWidget(GBBaslik);
    auto *buttons = new QHBoxLayout;
    BtnPost = new QPushButton(QStringLiteral("&Tamam"), this);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    BtnPost->setDefault(true);
    BtnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), this);
    BtnVazgec->setObjectName(QStringLiteral("BtnVazgec"));
    buttons->addStretch();
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    layout->addLayout(buttons);
    connect(BtnPost, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 130);
}

} // namespace tov::stdforms
