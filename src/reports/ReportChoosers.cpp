/*
 * Asks the user how a report layout is to be run, or which record form to prepare, and reports the
 * answer as the dialog's result code. The FTP buttons act on the current layout and leave the
 * chooser open, so a run can still be picked afterwards. Their transfers go through two
 * replaceable slots, which hold the FTP routines until others are set.
 */
#include "ReportChoosers.h"

#include "core/Globals.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/Params.h"
#include "core/Session.h"
#include "StdForms/TextFiles.h"
#include "reports/StdFtp.h"
#include "platform/ui/Prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tov::reports {

using namespace tov::core;

namespace {
// Returned by reference so that SetReportFtpTransfers can overwrite the slot; the static is filled
// on first use.
ReportFtpTransfer &downloadSlot()
{
    static ReportFtpTransfer f = FtpDownloadFiles;
    return f;
}
ReportFtpTransfer &uploadSlot()
{
    static ReportFtpTransfer f = FtpUploadFiles;
    return f;
}
} // namespace

// Each slot is handled on its own: an empty argument restores that slot's FTP routine, so neither
// slot is ever left empty by this call.
void SetReportFtpTransfers(ReportFtpTransfer download, ReportFtpTransfer upload)
{
    downloadSlot() = download ? std::move(download) : ReportFtpTransfer(FtpDownloadFiles);
    uploadSlot() = upload ? std::move(upload) : ReportFtpTransfer(FtpUploadFiles);
}
ReportFtpTransfer ReportFtpDownload() { return downloadSlot(); }
ReportFtpTransfer ReportFtpUpload() { return uploadSlot(); }

TFRSor::TFRSor(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FRSor"));
    setWindowTitle(QStringLiteral("Rapor"));
    auto *layout = new QVBoxLayout(this);
    auto button = [&](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Push buttons in a dialog otherwise take over Enter when focused; with this off, Enter
        // stays with btnEkran, the default button.
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    btnEkran = button(QStringLiteral("btnEkran"), QStringLiteral("&Ekranda Göster"));
    btnEkran->setDefault(true);
    SBYazdir = button(QStringLiteral("SBYazdir"), QStringLiteral("&Yazdır"));
    SBMail = button(QStringLiteral("SBMail"), QStringLiteral("E-&Mail"));
    BtnDizayn = button(QStringLiteral("BtnDizayn"), QStringLiteral("&Dizayn"));
    BtnVazgec = button(QStringLiteral("BtnVazgec"), QStringLiteral("&Vazgeç"));
    auto *ftp = new QHBoxLayout;
    btnftpguncelle = new QToolButton(this);
    btnftpguncelle->setObjectName(QStringLiteral("btnftpguncelle"));
    btnftpguncelle->setText(QStringLiteral("FTP"));
    btnftpguncelle->setToolTip(QStringLiteral("FTP den Güncelle"));
    btnUpload = new QToolButton(this);
    btnUpload->setObjectName(QStringLiteral("btnUpload"));
    btnUpload->setText(QStringLiteral("&Upload"));
    ftp->addWidget(btnftpguncelle);
    ftp->addWidget(btnUpload);
    layout->addLayout(ftp);
    connect(btnEkran, &QPushButton::clicked, this, [this] { btnEkranClick(); });
    connect(BtnVazgec, &QPushButton::clicked, this, [this] { BtnVazgecClick(); });
    connect(BtnDizayn, &QPushButton::clicked, this, [this] { BtnDizaynClick(); });
    connect(SBYazdir, &QPushButton::clicked, this, [this] { SBYazdirClick(); });
    connect(SBMail, &QPushButton::clicked, this, [this] { SBMailClick(); });
    connect(btnftpguncelle, &QToolButton::clicked, this, [this] { btnftpguncelleClick(); });
    connect(btnUpload, &QToolButton::clicked, this, [this] { btnUploadClick(); });
}

// The layout name is read at showing time, so the tooltip follows a CurrentReportFile set after
// construction.
void TFRSor::FormShow()
{
    TFormML::FormShow();
    BtnDizayn->setToolTip(CurrentReportFile);
    btnEkran->setFocus();
}

// The system password comes first, and a refusal ends the call before any transfer. The layout is
// named relative to "FR3/", with an empty default folder.
void TFRSor::btnftpguncelleClick()
{
    if (!AskSystemPassword())
        return;
    const ReportFtpTransfer download = ReportFtpDownload();
    download(QStringLiteral("FR3/") + CurrentReportFile, QString());
}

void TFRSor::btnUploadClick()
{
    const auto typed = tov::ui::prompts().enterText(QStringLiteral("Pirvo"), Translate(QStringLiteral("ftp upload şifresi")));
    // The upload code is a setting of the installation; without one nothing is uploaded.
    const QString code = GetParam(QStringLiteral("ftp params"), QStringLiteral("Upload Kodu"), QString());
    // A cancelled prompt holds no text and has to be tested before it is read. The empty-code test
    // is needed because an empty entry would otherwise match a missing setting. The comparison is
    // exact, letter case included.
    if (!typed || code.isEmpty() || *typed != code)
        return;
    const ReportFtpTransfer upload = ReportFtpUpload();
    upload(QStringLiteral("FR3/") + CurrentReportFile, QString());
}

TFRPFSec::TFRPFSec(QWidget *parent) : TFSimple(parent)
{
    setObjectName(QStringLiteral("FRPFSec"));
    setWindowTitle(QStringLiteral("Formu Seçiniz"));
    auto *layout = new QVBoxLayout(Panel3);
    LDosya = new QLabel(Panel3);
    LDosya->setObjectName(QStringLiteral("LDosya"));
    LB = new QListWidget(Panel3);
    LB->setObjectName(QStringLiteral("LB"));
    SpeedButton1 = new QToolButton(Panel3);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    SpeedButton1->setToolTip(QStringLiteral("Yeni Rapor Ekle"));
    layout->addWidget(LDosya);
    layout->addWidget(LB);
    layout->addWidget(SpeedButton1);
    BtnPost->setText(QStringLiteral("Seçili Olanı &Hazırla"));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    // A double click takes the same path as the button, so both end with the same result.
    connect(LB, &QListWidget::itemDoubleClicked, this, [this] { BtnPostClick(); });
}

void TFRPFSec::FormShow()
{
    TFSimple::FormShow();
    LB->setFocus();
}

// The inherited work runs first and done(11) last, so 11 is the final result. It says only that a
// form was confirmed; which one is still to be read from LB.
void TFRPFSec::BtnPostClick()
{
    TFSimple::BtnPostClick();
    done(11);
}

// Result 10 stands for leaving without a choice, distinct from the 11 of a confirmed one.
void TFRPFSec::BtnVazgecClick() { done(10); }

// The label is more than display: its text is the path of the file handed to the editor, so it
// must hold just that. The system password is asked before the file opens.
void TFRPFSec::SpeedButton1Click()
{
    if (AskSystemPassword())
        tov::stdforms::OpenInNotepad(LDosya->text());
}

} // namespace tov::reports
