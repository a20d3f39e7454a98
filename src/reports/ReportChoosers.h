#pragma once
// The two small choosers a report run asks: TFRSor (how a layout is run: screen, printer,
// mail, design, and the FTP update and upload of the layout) and TFRPFSec (which record print
// form to prepare).
#include "StdForms/FormML.h"
#include "StdForms/Simple.h"

#include <functional>

class QListWidget;
class QLabel;
class QPushButton;
class QToolButton;

namespace tov::reports {

// Results of TFRSor.
enum FRSorResult : int { frsEkran = 11, frsVazgec = 12, frsDizayn = 13, frsYazdir = 14, frsMail = 15 };

class TFRSor : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFRSor(QWidget *parent = nullptr);

    void FormShow() override;
    void btnEkranClick() { done(frsEkran); }
    void BtnVazgecClick() { done(frsVazgec); }
    void BtnDizaynClick() { done(frsDizayn); }
    void SBYazdirClick() { done(frsYazdir); }
    void SBMailClick() { done(frsMail); }
    void btnftpguncelleClick();
    void btnUploadClick();

    QPushButton *btnEkran, *BtnVazgec, *BtnDizayn, *SBYazdir, *SBMail;
    QToolButton *btnftpguncelle, *btnUpload;

protected:
    // The close box and Escape choose "Vazgeç": closing the window must not run the report.
    void reject() override { done(frsVazgec); }
};

class TFRPFSec : public tov::stdforms::TFSimple {
    Q_OBJECT
public:
    explicit TFRPFSec(QWidget *parent = nullptr);

    void FormShow() override;
    void BtnPostClick() override;
    void BtnVazgecClick() override;
    void SpeedButton1Click();

    QListWidget *LB;
    QLabel *LDosya;
    QToolButton *SpeedButton1;
};

// The FTP transfer of report designs: (file list, default folder) -> success. The FTP routines
// by default; tests put stand-ins here (an empty function puts the FTP routines back).
using ReportFtpTransfer = std::function<bool(const QString &fileList, const QString &defaultFolder)>;
void SetReportFtpTransfers(ReportFtpTransfer download, ReportFtpTransfer upload);
ReportFtpTransfer ReportFtpDownload();
ReportFtpTransfer ReportFtpUpload();

} // namespace tov::reports
