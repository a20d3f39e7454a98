#pragma once
// TFRehber ("Rehber"): the contact list over REHBER, with SMS to the selected contacts, the mail
// program for them, address labels and envelopes over the whole list, and a contact's web page.
#include "StdForms/StdDev.h"

#include <QUrl>
#include <functional>

class QComboBox;
class QMenu;

namespace tov::reports {

class TFRehber : public tov::stdforms::TFStdDev {
    Q_OBJECT
public:
    explicit TFRehber(QWidget *parent = nullptr);

    QComboBox *DBGrup = nullptr; // GRUBU
    QComboBox *DBCins = nullptr; // CINSIYETI
    QMenu *mnuRehber = nullptr;
    QAction *F2SMSGnder1 = nullptr, *MCari = nullptr, *F4EMailAt1 = nullptr, *EtiketBas = nullptr, *KZarfBas = nullptr,
            *BZarfBas = nullptr;
    QPushButton *btnWeb = nullptr, *btnEMail = nullptr;
    QToolButton *SpeedButton1 = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void F2SMSGnder1Click();
    void MCariClick();
    void F4EMailAt1Click();
    // "Etiket", "KZarf" or "BZarf" over every row of the list.
    void PrintAddresses(const QString &formName, const QString &question);
    void btnWebClick();
    void btnEMailClick();
    void SpeedButton1Click();

    // The selected rows' source indexes from the last selected to the first.
    QList<int> SelectedRowsLastFirst() const;
};

// Creates REHBER when it is missing.
void EnsureRehberTable();
// The address "Web" opens: http and https only, "http://" added when no scheme is given;
// invalid for anything else.
QUrl WebAddress(const QString &text);
// "mailto:" with the addresses (';' between them, each followed by one) and an optional body,
// every part percent-encoded.
QUrl MailtoAddress(const QStringList &addresses, const QString &body = {});

// How the desktop opens an address (the default web browser or mail program); replaceable for tests.
using UrlOpener = std::function<void(const QUrl &)>;
UrlOpener SetUrlOpener(UrlOpener opener);
void OpenUrl(const QUrl &url);

// Opens the phone book (one instance).
void OpenRehber();

} // namespace tov::reports
