/*
 * Keeps the REHBER contacts in a grid and passes them on to the SMS form, the mail program, the
 * web browser or a printed layout. One column table drives both the SQL that creates REHBER and
 * the grid, so the two stay in step. FormCreate provides the table before the inherited start-up
 * runs, and FormShow then sets what depends on the module and the choice files. The SMS and mail
 * handlers make each selected row the current record and read its fields there. Links leave
 * through one replaceable opener, and a registration at program start lets OpenRehber find the
 * form by class name.
 */
#include "reports/Rehber.h"
#include "reports/FastReportRuns.h"
#include "reports/SendSMS.h"
#include "core/Globals.h"
#include "core/Language.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/SchemaUpkeep.h"
#include "core/SqlRoutines.h"
#include "core/TDDSet.h"
#include "StdForms/FormOpeners.h"
#include "StdForms/TextFiles.h"
#include "platform/grid/GridView.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace tov::reports {

using tov::core::AskConfirm;

namespace {

// One entry serves two readers: EnsureRehberTable takes field and type, the form's constructor
// takes field and caption. The array order is the column order in both.
struct Column {
    const char *field;
    // UTF-8, unlike the other two texts, which are read as Latin-1. An empty caption still adds
    // the column to the grid, but hidden, as with OzelKod1 and OzelKod2.
    const char *caption;
    // SQL Server type and null rule, pasted unchanged behind the bracketed field name, so it has
    // to be valid SQL as it stands.
    const char *type;
};

// Lengths as the hotels' phone books fill them: names and addresses up to a line of a label,
// numbers with their prefixes and extensions, free notes.
constexpr Column columns[] = {
    {"COUNTER", "Counter", "[int] IDENTITY(1,1) NOT NULL"},
    {"ADISOYADI", "Adı Soyadı", "[nvarchar](100) NULL"},
    {"DYERI", "D.Yeri", "[nvarchar](50) NULL"},
    {"BABAADI", "Baba Adı", "[nvarchar](50) NULL"},
    {"DTARIHI", "D. Tarihi", "[datetime] NULL"},
    {"CINSIYETI", "Cins.", "[nvarchar](10) NULL"},
    {"YAZISMA", "Yazış Adr.", "[nvarchar](10) NULL"},
    {"NOT", "Notlar", "[nvarchar](1000) NULL"},
    {"FIRMA", "Firma", "[nvarchar](100) NULL"},
    {"ISADRES", "İş Adresi", "[nvarchar](100) NULL"},
    {"ISADRES2", "İş Adresi", "[nvarchar](100) NULL"},
    {"ISADRES3", "İş Adresi 2", "[nvarchar](100) NULL"},
    {"ISPKODU", "İş PKodu", "[nvarchar](10) NULL"},
    {"VD", "Vergi D", "[nvarchar](50) NULL"},
    {"VDNO", "VD No", "[nvarchar](20) NULL"},
    {"EMAIL", "E Mail", "[nvarchar](100) NULL"},
    {"ISTEL", "İş Tel", "[nvarchar](30) NULL"},
    {"ISTEL2", "İş Tel 2", "[nvarchar](30) NULL"},
    {"ISTEL3", "İş Tel 3", "[nvarchar](30) NULL"},
    {"ISFAXNO", "İş Fax No", "[nvarchar](30) NULL"},
    {"CEPTEL", "Cep Tel", "[nvarchar](30) NULL"},
    {"EVADRES", "Ev Adresi", "[nvarchar](100) NULL"},
    {"EVADRES2", "Ev Adresi 2", "[nvarchar](100) NULL"},
    {"EVADRES3", "Ev Adresi 3", "[nvarchar](100) NULL"},
    {"EVPKODU", "Ev P.Kodu", "[nvarchar](10) NULL"},
    {"EVTEL", "Ev Tel", "[nvarchar](30) NULL"},
    {"EVFAX", "Ev Fax", "[nvarchar](30) NULL"},
    {"GRUBU", "Grubu", "[nvarchar](30) NULL"},
    {"GOREVI", "Görevi", "[nvarchar](50) NULL"},
    {"ARACTEL", "Araç Tel", "[nvarchar](30) NULL"},
    {"NOTLAR", "Notlar 2", "[nvarchar](1000) NULL"},
    {"WEB", "Web Adresi", "[nvarchar](150) NULL"},
    {"OzelKod1", "", "[nvarchar](50) NULL"},
    {"OzelKod2", "", "[nvarchar](50) NULL"},
};

// The opener lives in a function-local static, so it is built on first use whatever the start-up
// order, and the returned reference lets SetUrlOpener replace it in place.
UrlOpener &urlOpener()
{
    static UrlOpener o = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return o;
}

// Reads from the dataset's current record, so callers position it first. A field the dataset does
// not have gives an empty string, the same as a blank value.
QString stringOf(tov::db::DataSet &ds, const char *field)
{
    tov::db::Field *f = ds.findField(QString::fromLatin1(field));
    return f ? f->asString().trimmed() : QString();
}

} // namespace

// Builds the column list as "[COUNTER] [int] IDENTITY(1,1) NOT NULL, [ADISOYADI] [nvarchar](100)
// NULL, " and so on, and leaves it to EnsureTable to decide whether anything is created.
void EnsureRehberTable()
{
    QString defs;
    for (const Column &c : columns)
        defs += u'[' + QString::fromLatin1(c.field) + QStringLiteral("] ") + QString::fromLatin1(c.type) + QStringLiteral(", ");
    // Each column ends in a comma, so the constraint must follow directly. The text also closes
    // the column list with a parenthesis that it does not open itself.
    defs += QStringLiteral("CONSTRAINT [PK_REHBER] PRIMARY KEY CLUSTERED ([COUNTER] ASC) ) ON [PRIMARY] ");
    tov::core::EnsureTable(QStringLiteral("REHBER"), QStringLiteral("COUNTER"), defs);
}

// Returns an empty QUrl for whatever it refuses, so callers need to test only isEmpty.
QUrl WebAddress(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return QUrl();
    // A bare host name would parse as a relative path without a host; the added scheme makes it an
    // absolute address. Text that already holds "://" keeps its own scheme and is judged below.
    if (!t.contains(QStringLiteral("://")))
        t.prepend(QStringLiteral("http://"));
    QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Strict parsing can accept an address that has a scheme but no host, hence the separate host
    // test. The scheme list keeps out file and other kinds of links a contact record might hold.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return QUrl();
    return url;
}

// With two addresses and the body "A B" the text ends in ";?body=A%20B". With no address and no
// body it is just "mailto:", which opens an empty message.
QUrl MailtoAddress(const QStringList &addresses, const QString &body)
{
    QByteArray text = "mailto:";
    // The "@" is exempt from encoding, while a ";" inside an address becomes %3B and so cannot be
    // taken for the separator.
    for (const QString &a : addresses)
        text += QUrl::toPercentEncoding(a.trimmed(), "@") + ';';
    // Encoding turns "&" into %26, so text in the body cannot begin another mail header field.
    if (!body.isEmpty())
        text += "?body=" + QUrl::toPercentEncoding(body);
    // The text is already percent-encoded; fromEncoded takes it as such instead of encoding the
    // percent signs again.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

// Hands back the opener it replaces so that a caller can restore it afterwards. The new one must
// not be empty, because OpenUrl calls it without a test.
UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener previous = urlOpener();
    urlOpener() = std::move(opener);
    return previous;
}

void OpenUrl(const QUrl &url) { urlOpener()(url); }

TFRehber::TFRehber(QWidget *parent) : TFStdDev(parent)
{
    setObjectName(QStringLiteral("FRehber"));
    setWindowTitle(QStringLiteral("Rehber"));
    tDBG->eTableName = QStringLiteral("REHBER");
    for (const Column &c : columns) {
        tov::grid::GridColumn column;
        column.fieldName = QString::fromLatin1(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.visible = *c.caption != 0;
        DBG->addColumn(column);
    }
    DBG->setMultiSelect(true);

    auto *record = new QFormLayout(TSR);
    DBGrup = new QComboBox(TSR);
    DBGrup->setObjectName(QStringLiteral("DBGrup"));
    DBGrup->setEditable(true);
    DBGrup->addItems({QStringLiteral("VIP"), QStringLiteral("TOP VIP"), QStringLiteral("BASIN"), QStringLiteral("PROTOKOL"),
                      QStringLiteral("YURTDISI"), QStringLiteral("YONETICI"), QStringLiteral("BLACK"), QStringLiteral("SAHIBI"),
                      QStringLiteral("ÖĞRENCİ"), QStringLiteral("ÖĞRETMEN"), QStringLiteral("İŞADAMI"), QStringLiteral("MÜHENDİS"),
                      QStringLiteral("AKADEMISYEN")});
    SpeedButton1 = new QToolButton(TSR);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(DBGrup, 1);
    groupRow->addWidget(SpeedButton1);
    record->addRow(QStringLiteral("Grubu"), groupRow);
    DBCins = new QComboBox(TSR);
    DBCins->setObjectName(QStringLiteral("DBCins"));
    DBCins->addItems({QStringLiteral("Bay"), QStringLiteral("Bayan")});
    record->addRow(QStringLiteral("Cins."), DBCins);
    btnWeb = new QPushButton(QStringLiteral("Web"), TSR);
    btnWeb->setObjectName(QStringLiteral("btnWeb"));
    btnEMail = new QPushButton(QStringLiteral("e-mail"), TSR);
    btnEMail->setObjectName(QStringLiteral("btnEMail"));
    auto *links = new QHBoxLayout;
    links->addWidget(btnWeb);
    links->addWidget(btnEMail);
    record->addRow(links);
    // The combo boxes are not data-bound, so their text is copied into the field by hand. The
    // signal also fires when code changes the text, and the state test keeps such changes from
    // writing to a record that is not being edited.
    auto bind = [this](QComboBox *box, const QString &field) {
        tov::ui::connectGuarded(box, &QComboBox::currentTextChanged, this, [this, field](const QString &text) {
            if (tDBG->state() == tov::db::DataSetState::Edit || tDBG->state() == tov::db::DataSetState::Insert)
                tDBG->fieldByName(field).setValue(text);
        });
    };
    bind(DBGrup, QStringLiteral("GRUBU"));
    bind(DBCins, QStringLiteral("CINSIYETI"));

    mnuRehber = new QMenu(QStringLiteral("Rehber"), this);
    mnuRehber->setObjectName(QStringLiteral("mnuRehber"));
    auto action = [this](QMenu *menu, const char *name, const QString &text, const QKeySequence &key, auto handler) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the form as well ties its key to the window itself, so F2 to F4 do
        // not depend on formMenu() giving a menu bar.
        addAction(a);
        tov::ui::connectGuarded(a, &QAction::triggered, this, handler);
        return a;
    };
    F2SMSGnder1 = action(mnuRehber, "F2SMSGnder1", QStringLiteral("F2 SMS Gönder"), QKeySequence(Qt::Key_F2), [this] { F2SMSGnder1Click(); });
    MCari = action(mnuRehber, "MCari", QStringLiteral("F3 Cari Kartları Ekle"), QKeySequence(Qt::Key_F3), [this] { MCariClick(); });
    F4EMailAt1 = action(mnuRehber, "F4EMailAt1", QStringLiteral("F4 EMail At"), QKeySequence(Qt::Key_F4), [this] { F4EMailAt1Click(); });
    QMenu *print = mnuRehber->addMenu(QStringLiteral("&1 Adres Yazdır"));
    EtiketBas = action(print, "EtiketBas", QStringLiteral("Etiket Bas"), QKeySequence(), [this] {
        PrintAddresses(QStringLiteral("Etiket"), QStringLiteral("Listedeki Kayıtlara Etiket Basılacaktır ; Onaylar mısınız ?"));
    });
    KZarfBas = action(print, "KZarfBas", QStringLiteral("Küçük Zarf Bas"), QKeySequence(), [this] {
        PrintAddresses(QStringLiteral("KZarf"), QStringLiteral("Listedeki Kayıtlara Küçük Zarf Basılacaktır ; Onaylar mısınız ?"));
    });
    BZarfBas = action(print, "BZarfBas", QStringLiteral("Büyük Zarf Bas"), QKeySequence(), [this] {
        PrintAddresses(QStringLiteral("BZarf"), QStringLiteral("Listedeki Kayıtlara Büyük Zarf Basılacaktır ; Onaylar mısınız ?"));
    });
    if (QMenuBar *bar = formMenu())
        bar->addMenu(mnuRehber);
    tov::ui::connectGuarded(btnWeb, &QPushButton::clicked, this, [this] { btnWebClick(); });
    tov::ui::connectGuarded(btnEMail, &QPushButton::clicked, this, [this] { btnEMailClick(); });
    tov::ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

// The table comes first, so that the inherited start-up already finds REHBER in a new database.
void TFRehber::FormCreate()
{
    EnsureRehberTable();
    TFStdDev::FormCreate();
}

void TFRehber::FormShow()
{
    // ModuleNo is read at each showing rather than in the constructor. Disabling the entry also
    // silences its F3 key.
    MCari->setVisible(tov::core::ModuleNo != 1);
    MCari->setEnabled(tov::core::ModuleNo != 1);
    tov::stdforms::LoadComboItems(DBGrup, QStringLiteral("TelGrup.txt"));
    tov::stdforms::LoadComboItems(DBCins, QStringLiteral("Cins.txt"));
    TFStdDev::FormShow();
}

// Sorts by row index, not by the order of clicking: rows 2, 9 and 5 come back as 9, 5, 2. The
// result is a copy, so moving the current row while walking it changes nothing in the list.
QList<int> TFRehber::SelectedRowsLastFirst() const
{
    QList<int> rows = DBG->selectedRows();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

void TFRehber::F2SMSGnder1Click()
{
    const QList<int> rows = SelectedRowsLastFirst();
    if (!tov::core::AskYesNoBox(QString::number(rows.size())
                                + tov::core::Translate(QStringLiteral(" Adet Seçili Kayıda SMS Gönderilecektir. Emin misiniz ? "))))
        return;
    FSendSMS = tov::stdforms::TFormML::Create<TFSendSMS>(this);
    // The SMS form drives the sending through this callback, which walks the rows captured here
    // and stops as soon as send returns false. A contact without CEPTEL is passed on as an empty
    // string.
    FSendSMS->ForEachSelectedPhone = [this, rows](const std::function<bool(const QString &)> &send) {
        for (int row : rows) {
            // The rows were noted before the form opened; an index past the present end of the
            // list is skipped.
            if (row >= tDBG->recordCount())
                continue;
            DBG->setCurrentRow(row);
            // Grid rows count from 0 and record numbers from 1, so row 4 is record 5.
            tDBG->setRecNo(row + 1);
            if (!send(stringOf(*tDBG, "CEPTEL")))
                return;
        }
    };
    // ShowModalAndFree disposes of the form, so the member is cleared on the normal path and on an
    // exception alike; otherwise it would point to a form that is gone.
    QWidget *form = FSendSMS;
    try {
        tov::stdforms::ShowModalAndFree(form);
    } catch (...) {
        FSendSMS = nullptr;
        throw;
    }
    FSendSMS = nullptr;
}

// The module test is repeated here because the method is public and can be called without the menu
// entry.
void TFRehber::MCariClick()
{
    if (tov::core::ModuleNo == 1)
        return;
    if (!AskConfirm(QStringLiteral("Rehberde Olmayan Cari Kartlar Eklenecektir; Emin misiniz ?")))
        return;
    // The list is closed for the insert and opened again after it, so the added contacts appear.
    // The two column lists pair by position: CARI.STATUSU, for instance, lands in ISADRES3.
    closeList();
    // NOT EXISTS rather than NOT IN: one contact without a name would make NOT IN add nothing.
    tov::core::RunSql(QStringLiteral(
        "INSERT INTO REHBER ( ADISOYADI, ISADRES, ISADRES2, EMAIL, CEPTEL, ISFAXNO, ISTEL, ISTEL2,GRUBU,ISADRES3 )  "
        "SELECT CARI.UNVANI, CARI.ADRES1, CARI.ADRES2, CARI.EMAIL, CARI.GSM, CARI.FAX, CARI.TEL1, CARI.TEL2,CARI.GRUBU,CARI.STATUSU "
        "FROM CARI WHERE NOT EXISTS (SELECT 1 FROM REHBER R WHERE R.ADISOYADI = CARI.UNVANI)"));
    reopenList();
}

// Collects the non-empty EMAIL values into a single message. The list is left on the last row
// visited, the lowest one selected, and with no address found an empty message opens.
void TFRehber::F4EMailAt1Click()
{
    QStringList addresses;
    for (int row : SelectedRowsLastFirst()) {
        if (row >= tDBG->recordCount())
            continue;
        DBG->setCurrentRow(row);
        tDBG->setRecNo(row + 1);
        const QString mail = stringOf(*tDBG, "EMAIL");
        if (!mail.isEmpty())
            addresses << mail;
    }
    OpenUrl(MailtoAddress(addresses));
}

// Hands over the whole dataset, whatever is selected; formName picks the layout.
void TFRehber::PrintAddresses(const QString &formName, const QString &question)
{
    if (!AskConfirm(question))
        return;
    RunFastReportForm(formName, tDBG);
}

// An empty field is passed over silently, while text that WebAddress refuses is shown to the user.
void TFRehber::btnWebClick()
{
    const QString text = tDBG->isActive() ? stringOf(*tDBG, "WEB") : QString();
    const QUrl url = WebAddress(text);
    if (url.isEmpty()) {
        if (!text.isEmpty())
            tov::core::ShowInfo(QStringLiteral("Geçersiz web adresi: ") + text);
        return;
    }
    OpenUrl(url);
}

// Works without an address too, giving an empty recipient. UserName becomes the message body, and
// without FSDM the body is left out.
void TFRehber::btnEMailClick()
{
    const QString mail = tDBG->isActive() ? stringOf(*tDBG, "EMAIL") : QString();
    OpenUrl(MailtoAddress(mail.isEmpty() ? QStringList() : QStringList{mail},
                          tov::core::FSDM ? tov::core::FSDM->UserName : QString()));
}

void TFRehber::SpeedButton1Click()
{
    const QString file = tov::text::appSubDir(QStringLiteral("OPT")) + QStringLiteral("TelGrup.txt");
    QDialog *editor = tov::stdforms::OpenInNotepad(file);
    // The choices are loaded again once the editor is gone, to pick up what was saved in it. With
    // this form as the context object, the connection ends if the form is destroyed first.
    if (editor)
        connect(editor, &QObject::destroyed, this, [this] { tov::stdforms::LoadComboItems(DBGrup, QStringLiteral("TelGrup.txt")); });
    tov::stdforms::LoadComboItems(DBGrup, QStringLiteral("TelGrup.txt"));
}

// Does nothing when no class is registered under this name, so the text must match the one in the
// registration below exactly.
void OpenRehber()
{
    if (const auto phoneBook = tov::stdforms::FindFormClass(QStringLiteral("TFRehber"))) {
        QWidget *form = nullptr;
        tov::stdforms::OpenFormChecked(*phoneBook, form, 0, 0);
    }
}

namespace {
// The constant exists only for its initializer, which registers the form class while the program
// starts, before OpenRehber can be called from a running window.
const bool registered = [] {
    tov::stdforms::RegisterFormClass(tov::stdforms::formClass<TFRehber>(QStringLiteral("TFRehber")));
    return true;
}();
} // namespace

} // namespace tov::reports
