// The phone book over REHBER on the embedded database: the table, the batch SMS and mail over
// the selected contacts (last selected first), the current-account import, and the addresses
// handed to the desktop.
#include "ReportsFixture.h"
#include "StdForms/StdFormsFixture.h"
#include "core/SqlRoutines.h"
#include "core/Globals.h"
#include "core/SchemaUpkeep.h"
#include "reports/Rehber.h"
#include "StdForms/FormOpeners.h"
#include "reports/SendSMS.h"
#include "platform/grid/GridView.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportPreview.h"
#include "platform/text/ProgramFolder.h"
#include "reports/FastReportHost.h"
#include "reports/ReportChoosers.h"
#include "core/SDM.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QApplication>
#include <QTimer>

using namespace tov::reports;

namespace tov::test {
namespace {

TEST(RehberAddresses, WebOpensOnlyWebPagesAndMailtoIsEncoded)
{
    struct Case {
        const char *text, *expected; // "" expected: refused
    } cases[] = {
        {"www.otel.com.tr", "http://www.otel.com.tr"},
        {" https://rez.otel.com/a?b=1 ", "https://rez.otel.com/a?b=1"},
        {"HTTP://Otel.com", "http://otel.com"},
        {"javascript:alert(1)", "http://javascript:alert(1)"}, // no "://": taken as a host name, not a script
        {"file:///etc/passwd", ""},
        {"ftp://dosya.otel.com", ""},
        {"smb://sunucu/paylasim", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const QUrl url = WebAddress(QString::fromUtf8(c.text));
        if (*c.expected == 0)
            EXPECT_TRUE(url.isEmpty()) << c.text << " -> " << url.toString().toStdString();
        else if (url.isValid())
            EXPECT_EQ(url.toString(), QString::fromUtf8(c.expected)) << c.text;
        if (!url.isEmpty())
            EXPECT_TRUE(url.scheme() == u"http" || url.scheme() == u"https") << c.text;
    }
    EXPECT_EQ(MailtoAddress({}).toEncoded(), QByteArray("mailto:"));
    EXPECT_EQ(MailtoAddress({QStringLiteral("a@x.com"), QStringLiteral("b@y.com")}).toEncoded(), QByteArray("mailto:a@x.com;b@y.com;"));
    // A body or address cannot add headers (cc, subject) of its own.
    EXPECT_EQ(MailtoAddress({QStringLiteral("a@x.com?cc=kotu@z.com")}, QStringLiteral("Ali & Veli&subject=x")).toEncoded(),
              QByteArray("mailto:a@x.com%3Fcc%3Dkotu@z.com;?body=Ali%20%26%20Veli%26subject%3Dx"));
}

class RehberTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        if (IsSkipped())
            return;
        EnsureRehberTable();
        const char *rows[][4] = {
            {"Ali Kaya", "0501", "ali@x.com", "VIP"},
            {"Veli Can", "", "veli@x.com", "BASIN"},
            {"Ayşe O'Neil", "0503", "", "VIP"},
            {"Zeynep Ak", "0504", "zeynep@x.com", ""},
        };
        for (const auto &r : rows)
            tov::core::RunSql(QStringLiteral("INSERT INTO REHBER (ADISOYADI, CEPTEL, EMAIL, GRUBU, [NOT]) VALUES (%1, %2, %3, %4, %5)")
                                  .arg(tov::core::SqlQuote(QString::fromUtf8(r[0])), tov::core::SqlQuote(QString::fromUtf8(r[1])),
                                       tov::core::SqlQuote(QString::fromUtf8(r[2])), tov::core::SqlQuote(QString::fromUtf8(r[3])),
                                       tov::core::SqlQuote(QStringLiteral("not"))));
        previousOpener_ = SetUrlOpener([this](const QUrl &u) { opened_ << u.toEncoded(); });
    }
    void TearDown() override
    {
        SetUrlOpener(previousOpener_);
        tov::core::ModuleNo = 1;
        StdFormsTest::TearDown();
    }
    TFRehber *openForm()
    {
        auto *f = tov::stdforms::TFormML::Create<TFRehber>();
        f->show();
        QApplication::processEvents();
        return f;
    }
    // Selects the list rows, in that order.
    static void select(TFRehber &f, std::initializer_list<int> rows)
    {
        auto *view = f.DBG->findChild<QAbstractItemView *>();
        ASSERT_TRUE(view);
        view->selectionModel()->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    UrlOpener previousOpener_;
    QList<QByteArray> opened_;
};

TEST_P(RehberTest, SmsAndMailGoToTheSelectedContactsLastFirst)
{
    // The list forms' Ctrl+Shift+F11 finds the phone book by its class name.
    InstallPhoneBook();
    const auto phoneBook = tov::stdforms::FindFormClass(QStringLiteral("TFRehber"));
    ASSERT_TRUE(phoneBook);
    std::unique_ptr<QWidget> made(phoneBook->create());
    EXPECT_EQ(made->objectName(), QStringLiteral("FRehber"));
    made.reset();

    TFRehber *f = openForm();
    ASSERT_TRUE(f->tDBG->isActive());
    ASSERT_EQ(f->tDBG->recordCount(), 4);
    EXPECT_FALSE(f->MCari->isVisible()); // this program's module
    EXPECT_EQ(f->DBGrup->findText(QStringLiteral("ÖĞRENCİ")) >= 0, true);
    EXPECT_EQ(f->DBCins->count(), 2);
    select(*f, {0, 1, 3});
    ASSERT_EQ(f->SelectedRowsLastFirst(), (QList<int>{3, 1, 0}));

    // F2: asked with the count, the SMS dialog walks the selected contacts.
    QStringList phones;
    bool dialogShown = false;
    script_.answer(tov::ui::Answer::Yes);
    QTimer::singleShot(0, [&] {
        dialogShown = FSendSMS != nullptr;
        if (!FSendSMS)
            return;
        FSendSMS->ForEachSelectedPhone([&](const QString &p) {
            phones << p;
            return true;
        });
        FSendSMS->reject();
    });
    f->F2SMSGnder1Click();
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(script_.log().back().text.startsWith(QStringLiteral("3 Adet Seçili Kayıda SMS Gönderilecektir.")));
    auto cell = [&](int row, const char *field) {
        return f->tDBG->valueAt(row, f->tDBG->fieldByName(QString::fromLatin1(field)).index()).toString();
    };
    EXPECT_EQ(phones, (QStringList{cell(3, "CEPTEL"), cell(1, "CEPTEL"), cell(0, "CEPTEL")}));
    EXPECT_EQ(phones.count(QString()), 1); // the contact without a mobile is handed over as empty
    EXPECT_EQ(FSendSMS, nullptr);

    // F4: the addresses of the selected rows that have one.
    int ali = -1, ayse = -1;
    for (int r = 0; r < 4; ++r) {
        if (cell(r, "ADISOYADI") == u"Ali Kaya")
            ali = r;
        else if (cell(r, "ADISOYADI") == u"Ayşe O'Neil")
            ayse = r;
    }
    select(*f, {ayse, ali});
    f->F4EMailAt1Click();
    select(*f, {ayse});
    f->F4EMailAt1Click();
    ASSERT_EQ(opened_.size(), 2);
    EXPECT_EQ(opened_[0], QByteArray("mailto:ali@x.com;"));
    EXPECT_EQ(opened_[1], QByteArray("mailto:"));
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
}

TEST_P(RehberTest, CurrentAccountsAreAddedOnceEvenBesideANamelessContact)
{
    tov::core::RunSql(QStringLiteral("INSERT INTO REHBER (ADISOYADI) VALUES (NULL)"));
    tov::core::EnsureTable(QStringLiteral("CARI"), QStringLiteral("CARIID"),
                           QStringLiteral("[CARIID] [int] IDENTITY(1,1) NOT NULL, [UNVANI] [nvarchar](100) NULL, [ADRES1] [nvarchar](100) NULL, "
                                          "[ADRES2] [nvarchar](100) NULL, [EMAIL] [nvarchar](100) NULL, [GSM] [nvarchar](30) NULL, "
                                          "[FAX] [nvarchar](30) NULL, [TEL1] [nvarchar](30) NULL, [TEL2] [nvarchar](30) NULL, "
                                          "[GRUBU] [nvarchar](30) NULL, [STATUSU] [nvarchar](30) NULL ) ON [PRIMARY] "));
    tov::core::RunSql(QStringLiteral("INSERT INTO CARI (UNVANI, GSM) VALUES ('Ali Kaya', '0599')"));
    tov::core::RunSql(QStringLiteral("INSERT INTO CARI (UNVANI, GSM, EMAIL) VALUES ('Acenta A.Ş.', '0212', 'acenta@x.com')"));
    tov::core::ModuleNo = 2;
    TFRehber *f = openForm();
    EXPECT_TRUE(f->MCari->isVisible());
    script_.answer(tov::ui::Answer::Yes);
    f->MCariClick();
    EXPECT_EQ(tov::core::SqlLookup(QStringLiteral("SELECT COUNT(*) FROM REHBER")).toInt(), 6);
    EXPECT_EQ(tov::core::SqlLookup(QStringLiteral("SELECT CEPTEL FROM REHBER WHERE ADISOYADI = 'Acenta A.Ş.'")),
              QStringLiteral("0212"));
    EXPECT_EQ(tov::core::SqlLookup(QStringLiteral("SELECT COUNT(*) FROM REHBER WHERE ADISOYADI = 'Ali Kaya'")).toInt(), 1);
    script_.answer(tov::ui::Answer::Yes);
    f->MCariClick(); // nothing new the second time
    EXPECT_EQ(tov::core::SqlLookup(QStringLiteral("SELECT COUNT(*) FROM REHBER")).toInt(), 6);
    EXPECT_TRUE(f->tDBG->isActive());
    EXPECT_EQ(f->tDBG->recordCount(), 6);
}

TEST_P(RehberTest, WebAndMailButtonsOfTheCurrentContact)
{
    tov::core::RunSql(QStringLiteral("UPDATE REHBER SET WEB = 'otel.example.com' WHERE ADISOYADI = 'Ali Kaya'"));
    tov::core::RunSql(QStringLiteral("UPDATE REHBER SET WEB = 'file:///etc/passwd' WHERE ADISOYADI = 'Veli Can'"));
    sdm().UserName = QStringLiteral("Resepsiyon & Gece");
    TFRehber *f = openForm();
    ASSERT_TRUE(f->tDBG->locate(QStringLiteral("ADISOYADI"), QStringLiteral("Ali Kaya")));
    f->btnWebClick();
    f->btnEMailClick();
    ASSERT_TRUE(f->tDBG->locate(QStringLiteral("ADISOYADI"), QStringLiteral("Veli Can")));
    script_.answer(tov::ui::Answer::Ok);
    f->btnWebClick();
    EXPECT_EQ(opened_, (QList<QByteArray>{"http://otel.example.com", "mailto:ali@x.com;?body=Resepsiyon%20%26%20Gece"}));
    EXPECT_TRUE(script_.log().back().text.contains(QStringLiteral("file:///etc/passwd")));
}

TEST_P(RehberTest, LabelsAndEnvelopesPrintEveryRowAndTheListsComeFromTheirFiles)
{
    using namespace tov::report;
    tov::reports::resetReportHostActions();
    QList<QStringList> previews;
    tov::reports::reportHostActions().showPreview = [&](ReportPreviewDialog &d) { previews << d.preview()->report().texts(); };
    SetReportFtpTransfers({}, {});
    tov::core::UserLevel = 1;
    for (const char *name : {"Etiket", "KZarf", "BZarf"}) {
        Layout l = Layout::empty();
        Band data;
        data.kind = BandKind::MasterData;
        data.name = QStringLiteral("MasterData1");
        data.dataSet = QStringLiteral("frDB");
        ReportObject o;
        o.name = QStringLiteral("Memo1");
        o.width = 200;
        o.wordWrap = false;
        o.text = QString::fromLatin1(name) + QStringLiteral(": [frDB.\"ADISOYADI\"]");
        data.objects = {o};
        l.pages.front().bands = {data};
        l.saveFile(tov::core::Fr3Dir() + QString::fromLatin1(name));
    }
    for (const auto &[file, text] : {std::pair{"TelGrup.txt", "KONGRE\nSPORCU\n"}, std::pair{"Cins.txt", "Erkek\nKadın\n"}}) {
        QFile out(tov::core::OptDir() + QString::fromLatin1(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    TFRehber *f = openForm();
    EXPECT_EQ(f->DBGrup->count(), 2);
    EXPECT_EQ(f->DBGrup->itemText(1), QStringLiteral("SPORCU"));
    EXPECT_EQ(f->DBCins->itemText(1), QStringLiteral("Kadın"));
    select(*f, {1});

    struct Case {
        QAction *item;
        const char *layout;
        QString question;
    } cases[] = {
        {f->EtiketBas, "Etiket", QStringLiteral("Listedeki Kayıtlara Etiket Basılacaktır ; Onaylar mısınız ?")},
        {f->KZarfBas, "KZarf", QStringLiteral("Listedeki Kayıtlara Küçük Zarf Basılacaktır ; Onaylar mısınız ?")},
        {f->BZarfBas, "BZarf", QStringLiteral("Listedeki Kayıtlara Büyük Zarf Basılacaktır ; Onaylar mısınız ?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        previews.clear();
        script_.answer(tov::ui::Answer::No);
        c.item->trigger();
        EXPECT_EQ(script_.log().back().text, c.question);
        EXPECT_TRUE(previews.isEmpty());
        script_.answer(tov::ui::Answer::Yes);
        c.item->trigger();
        ASSERT_EQ(previews.size(), 1);
        const QString prefix = QString::fromLatin1(c.layout) + QStringLiteral(": ");
        const QStringList texts = previews.front();
        // every contact of the list, not only the one selected
        for (const char *who : {"Ali Kaya", "Veli Can", "Ayşe O'Neil", "Zeynep Ak"})
            EXPECT_TRUE(texts.contains(prefix + QString::fromUtf8(who))) << texts.join(u'|').toStdString();
    }
    EXPECT_TRUE(script_.problems().isEmpty()) << script_.problems().join(u'\n').toStdString();
    tov::reports::resetReportHostActions();
}

TEST_P(RehberTest, CtrlShiftF11OfAListFormOpensThePhoneBook)
{
    InstallPhoneBook();
    TFRehber *f = openForm();
    QString opened;
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            modal->close();
        }
    });
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(f->FormKeyDown(&key, nullptr));
    EXPECT_EQ(opened, QStringLiteral("FRehber"));
}

TOV_ENGINE_TEST_SUITE(RehberTest);

} // namespace
} // namespace tov::test
