// Banded report runs on the embedded database (and PostgreSQL when the run has one): layout
// folders and updates, rights, the output question, detail queries that only read, the named
// objects, printing, mail and the export without questions.
#include "ReportsFixture.h"

#include "core/Globals.h"
#include "core/Params.h"
#include "core/SDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Guard.h"
#include "reports/FastReportHost.h"
#include "reports/FastReportRuns.h"
#include "reports/LayoutQueries.h"
#include "reports/ReportChoosers.h"
#include "reports/TextReports.h"

#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

namespace tov::test {
namespace {

using namespace tov::reports;
using namespace tov::report;
using tov::ui::Answer;

// Fixture for banded report runs that replaces the outward steps with recorders: preview texts,
// designer file names, mail command lines and the print count land in members that the tests read
// afterwards. SetUp installs the hooks, fills two small tables and opens guests. A test then
// writes a layout with writeLayout, starts a run and compares the recorders and the message log.
// The hooks and the core globals are process-wide, so they are set afresh before each test and the
// hooks are dropped after it.
class FastReportRunsTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the database is touched.
        if (IsSkipped())
            return;
        // The reset comes first because it would wipe hooks assigned before it.
        resetReportHostActions();
        // Only copies of the texts and the edit flag are kept, so a test can look at them after
        // the run has finished with its dialog.
        reportHostActions().showPreview = [this](ReportPreviewDialog &d) {
            previews << d.preview()->report().texts();
            editShown = d.preview()->editEnabled();
        };
        reportHostActions().showDesigner = [this](ReportDesigner &d) { designed << d.fileName(); };
        // Returning true plays the user accepting the print dialog. The output is turned into a
        // PDF in the test's folder, so no real printer is needed.
        reportHostActions().printDialog = [this](QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path(QStringLiteral("printed.pdf")));
            ++printed;
            return true;
        };
        // The program goes in front of its arguments, so element 0 of a recorded mail is the
        // command. The returned mailResult stands for the exit code, which a test can set to a
        // failure.
        reportHostActions().runMailClient = [this](const QString &program, const QStringList &args) {
            mails << (QStringList{program} + args);
            return mailResult;
        };
        SetOutputQuestion({});
        SetReportFtpTransfers({}, {});
        auto &db = sdm().DB;
        using tov::db::FieldType;
        // The tables go through the dialect so that one definition serves both engines.
        db.dialect().createTable({QStringLiteral("RG_GUEST"),
                                  {{QStringLiteral("ID"), FieldType::Integer},
                                   {QStringLiteral("ADI"), FieldType::Text, 40},
                                   {QStringLiteral("TUTAR"), FieldType::Float},
                                   {QStringLiteral("EMAIL"), FieldType::Text, 60}}});
        db.dialect().createTable({QStringLiteral("RG_ITEM"), {{QStringLiteral("GUESTID"), FieldType::Integer}, {QStringLiteral("KALEM"), FieldType::Text, 40}}});
        // Guest 1 has an address and two items, guest 2 has a NULL address and one item. A linked
        // detail therefore prints 2 and 1 lines, an unlinked one all 3 lines under both guests.
        db.exec(QStringLiteral("INSERT INTO RG_GUEST VALUES (1, 'Ayşe', 100.5, 'ayse@example.com')"));
        db.exec(QStringLiteral("INSERT INTO RG_GUEST VALUES (2, 'Veli', 20, NULL)"));
        db.exec(QStringLiteral("INSERT INTO RG_ITEM VALUES (1, 'çay')"));
        db.exec(QStringLiteral("INSERT INTO RG_ITEM VALUES (1, 'kahve')"));
        db.exec(QStringLiteral("INSERT INTO RG_ITEM VALUES (2, 'su')"));
        guests.setConnection(&db);
        guests.setCommandText(QStringLiteral("SELECT * FROM RG_GUEST ORDER BY ID"));
        // Opened after the inserts, so both rows are in the result.
        guests.open();
        // The globals outlive a test, so the starting values are set explicitly here and not taken
        // from whatever ran before.
        tov::core::UserLevel = 1;
        tov::core::Fr3Folder = QStringLiteral("FR3");
        tov::core::ReportConditions.clear();
        tov::core::ReportTitle.clear();
    }
    // Google Test calls this even when SetUp was skipped, so nothing here may depend on the tables
    // or on guests being open.
    void TearDown() override
    {
        // The hooks capture this fixture, so they must be gone before it is destroyed.
        resetReportHostActions();
        // Tests install lambdas that hold references to their own local variables. Those locals
        // are dead by now, so the question and the transfers below must not stay registered.
        SetOutputQuestion({});
        SetReportFtpTransfers({}, {});
        // The shared host was given a pointer to a data set. It is released here, while guests
        // still exists, because members are destroyed only after TearDown.
        TFFastReport3::FreeForm();
        ReportsTest::TearDown();
    }

    // A layout in the layout folder: a title band with the named objects and a list of guests.
    QString writeLayout(const QString &name, std::function<void(Layout &)> change = {})
    {
        Layout l = Layout::empty();
        // Objects are 150 wide and placed 160 apart, which leaves a gap of 10. Word wrap is off so
        // that a text stays one piece and can be compared as a whole string.
        auto text = [](const QString &n, double left, const QString &t) {
            ReportObject o;
            o.name = n;
            o.left = left;
            o.width = 150;
            o.text = t;
            o.wordWrap = false;
            return o;
        };
        Band title;
        title.kind = BandKind::ReportTitle;
        title.name = QStringLiteral("ReportTitle1");
        title.height = 40;
        // These four are saved without text. The run has to supply the hotel name, the conditions,
        // the title and the user's name, which the first test looks for in the preview.
        title.objects = {text(QStringLiteral("Unvan1"), 0, {}), text(QStringLiteral("Kosullar"), 160, {}), text(QStringLiteral("Baslik"), 320, {}),
                         text(QStringLiteral("Yetkili"), 480, {})};
        Band data;
        data.kind = BandKind::MasterData;
        data.name = QStringLiteral("MasterData1");
        data.dataSet = QStringLiteral("frDB");
        // Joins a field and a system name with a space: with user ADMIN the first row reads "Ayşe
        // ADMIN", with an empty user it reads "Ayşe " with the trailing space.
        data.objects = {text(QStringLiteral("Memo4"), 0, QStringLiteral("[frDB.\"ADI\"] [USER]"))};
        l.pages.front().bands = {title, data};
        // The callback runs after the bands are in place and before the file is saved, so it can
        // address the master band as bands[1] or append behind it.
        if (change)
            change(l);
        const QString file = tov::core::Fr3Dir() + name;
        // A second call with the same name replaces the layout, which the language folder test
        // uses to change its source.
        l.saveFile(file);
        return file;
    }
    // Turns a layout into master and detail. The query and its link fields travel as the layout
    // variables SQLD, MFIELD and DFIELD. An empty field name leaves its variable out altogether,
    // which is how the test of a missing MFIELD is made. The new band is appended last, so it
    // follows the master band it belongs to.
    static void addDetail(Layout &l, const QString &sql, const QString &mfield, const QString &dfield)
    {
        l.setVariable(QStringLiteral("SQLD"), sql);
        if (!mfield.isEmpty())
            l.setVariable(QStringLiteral("MFIELD"), mfield);
        if (!dfield.isEmpty())
            l.setVariable(QStringLiteral("DFIELD"), dfield);
        Band d;
        d.kind = BandKind::DetailData;
        d.name = QStringLiteral("DetailData1");
        d.dataSet = QStringLiteral("frDB2");
        ReportObject o;
        o.name = QStringLiteral("D1");
        o.left = 20;
        o.text = QStringLiteral("- [frDB2.\"KALEM\"]");
        o.wordWrap = false;
        d.objects = {o};
        l.pages.front().bands.push_back(d);
    }
    // Texts of the scripted dialogs in the order they were logged, so tests can use the count, an
    // index or the last entry.
    QStringList messages() const
    {
        QStringList out;
        for (const auto &r : script_.log())
            out << r.text;
        return out;
    }

    tov::db::DataSet guests;
    // One entry for each preview shown. Tests take entries out between runs so that a size of 1
    // again means exactly one new preview.
    QList<QStringList> previews;
    QStringList designed;
    QList<QStringList> mails;
    // Exit code the fake mail client returns; 0 is success.
    int mailResult = 0;
    int printed = 0;
    // Holds the state of the latest preview only, since each one overwrites it.
    bool editShown = false;
};

TEST_P(FastReportRunsTest, RunShowsTheLayoutWithItsNamedObjects)
{
    writeLayout(QStringLiteral("LISTE.FR3"));
    sdm().User = QStringLiteral("ADMIN");
    sdm().UserName = QStringLiteral("Ali Veli");
    // Conditions and title are handed over through globals, so they have to be set right before
    // the run that should print them.
    tov::core::ReportConditions = QStringLiteral("Tarih: bugün");
    tov::core::ReportTitle = QStringLiteral("MİSAFİRLER");
    RunFastReportFile(QStringLiteral("LISTE.FR3"), &guests);
    ASSERT_EQ(previews.size(), 1);
    const QStringList t = previews.front();
    EXPECT_TRUE(t.contains(tov::core::HotelName())) << t.join(u'|').toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Tarih: bugün")));
    EXPECT_TRUE(t.contains(QStringLiteral("MİSAFİRLER")));
    EXPECT_TRUE(t.contains(QStringLiteral("Ali Veli")));
    EXPECT_TRUE(t.contains(QStringLiteral("Ayşe ADMIN")));
    EXPECT_TRUE(t.contains(QStringLiteral("Veli ADMIN")));
    EXPECT_EQ(tov::core::CurrentReportFile, QStringLiteral("LISTE.FR3"));
    // The run uses up both texts; otherwise the next report would print the conditions and title
    // of this one.
    EXPECT_TRUE(tov::core::ReportConditions.isEmpty());
    EXPECT_TRUE(tov::core::ReportTitle.isEmpty());
    EXPECT_FALSE(editShown);
    // the setting lets the preview offer the designer
    setParam(QStringLiteral("Rapor"), QStringLiteral("FR Rapor Görüntüleri Değiştirilebilsin"), QStringLiteral("1"));
    // The same layout is run again with no other change, so a different result can only come from
    // the setting.
    RunFastReportFile(QStringLiteral("LISTE.FR3"), &guests);
    EXPECT_TRUE(editShown);
}

TEST_P(FastReportRunsTest, FootersOverADataSetShowTheLastRowOfTheirGroup)
{
    // Creates the shared host that FFastReport3 points to, so it must come before the pointer is
    // used.
    TFFastReport3::PrepareForm(0);
    TFFastReport3 &host = *TFFastReport3::FFastReport3;
    // Slot 1 is the data set the layout texts address as frDB.
    host.SetReportDataSet(1, &guests);
    Band group = makeBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 16, {textObject(QStringLiteral("G"), 0, 0, 100, 16, QStringLiteral("grup [frDB.\"ID\"]"))});
    // ID is unique, so each guest forms a group of its own and the group changes at every row.
    group.condition = QStringLiteral("frDB.\"ID\"");
    Band data = makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 16, {textObject(QStringLiteral("D"), 0, 0, 100, 16, QStringLiteral("[frDB.\"ADI\"]"))});
    data.dataSet = QStringLiteral("frDB");
    Layout l = Layout::empty();
    l.pages.front().bands = {group, data,
                             makeBand(BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 16, {textObject(QStringLiteral("GF"), 0, 0, 100, 16, QStringLiteral("son [frDB.\"ADI\"]"))}),
                             makeBand(BandKind::Footer, QStringLiteral("Footer1"), 16, {textObject(QStringLiteral("F"), 0, 0, 100, 16, QStringLiteral("bitti [frDB.\"ADI\"] [frDB.RecordCount]"))})};
    host.fr.setLayout(l);
    ASSERT_TRUE(host.PrepareReport());
    // A group change is only noticed once the data set stands on the next row. The footer of group
    // 1 must still print "son Ayşe" and not Veli, and the closing footer must show the last row
    // and the count of 2 although the data has ended.
    EXPECT_EQ(host.Prepared().texts(), (QStringList{QStringLiteral("grup 1"), QStringLiteral("Ayşe"), QStringLiteral("son Ayşe"), QStringLiteral("grup 2"),
                                                    QStringLiteral("Veli"), QStringLiteral("son Veli"), QStringLiteral("bitti Veli 2")}));
}

TEST_P(FastReportRunsTest, DetailQueriesLinkAndOnlyRead)
{
    writeLayout(QStringLiteral("DETAY.FR3"), [](Layout &l) {
        // The master's ID selects the items by GUESTID, so the expected order is Ayşe, çay, kahve,
        // Veli, su.
        addDetail(l, QStringLiteral("SELECT * FROM RG_ITEM ORDER BY KALEM"), QStringLiteral("ID"), QStringLiteral("GUESTID"));
    });
    RunFastReportFile(QStringLiteral("DETAY.FR3"), &guests);
    ASSERT_EQ(previews.size(), 1);
    const QStringList t = previews.takeFirst();
    // No user name is set in this test, so the master text ends in the space that stands before
    // it.
    const int ayse = int(t.indexOf(QStringLiteral("Ayşe "))), veli = int(t.indexOf(QStringLiteral("Veli ")));
    EXPECT_LT(ayse, int(t.indexOf(QStringLiteral("- çay"))));
    EXPECT_LT(int(t.indexOf(QStringLiteral("- kahve"))), veli);
    EXPECT_GT(int(t.indexOf(QStringLiteral("- su"))), veli);
    // One hit shows that the items of guest 1 are not repeated under guest 2.
    EXPECT_EQ(t.count(QStringLiteral("- çay")), 1);

    // without MFIELD the information is shown and the detail is not linked
    writeLayout(QStringLiteral("DETAY2.FR3"), [](Layout &l) { addDetail(l, QStringLiteral("SELECT * FROM RG_ITEM"), {}, QStringLiteral("GUESTID")); });
    // Answers the message about the missing field; the run then goes on to its preview.
    script_.answer(Answer::Ok);
    RunFastReportFile(QStringLiteral("DETAY2.FR3"), &guests);
    EXPECT_TRUE(messages().contains(QStringLiteral("Detay SQL İçin Master Field Tanımlayınız : MFIELD ?")));
    ASSERT_EQ(previews.size(), 1);
    // Without the link the whole item table prints under both guests, so su, which belongs to
    // guest 2 alone, appears twice.
    EXPECT_EQ(previews.takeFirst().count(QStringLiteral("- su")), 2);

    // SQL that writes is refused before it reaches the database
    writeLayout(QStringLiteral("SIL.FR3"), [](Layout &l) {
        // The text starts with a harmless SELECT and hides the DELETE behind a semicolon, so
        // looking at the first word is not enough.
        addDetail(l, QStringLiteral("SELECT 1 AS X; DELETE FROM RG_GUEST"), QStringLiteral("ID"), QStringLiteral("X"));
    });
    script_.answer(Answer::Ok);
    EXPECT_ANY_THROW(RunFastReportFile(QStringLiteral("SIL.FR3"), &guests));
    EXPECT_TRUE(previews.isEmpty());
    // The exception alone would not prove that the DELETE was stopped, so the two guests are
    // counted again.
    EXPECT_EQ(sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM RG_GUEST")).toInt(), 2);
}

TEST_P(FastReportRunsTest, ReadOnlySessionStopsWritesTheTextCheckCannotSee)
{
    auto &db = sdm().DB;
    tov::db::DataSet q;
    if (GetParam() == tov::db::Engine::PostgreSQL) {
        db.execNative(QStringLiteral("CREATE SEQUENCE rg_seq"));
        // By its text this is a plain SELECT, but nextval changes the sequence. PostgreSQL itself
        // refuses that in a read-only transaction, and the refusal arrives as a DbError.
        EXPECT_THROW(OpenLayoutQuery(q, db, QStringLiteral("SELECT nextval('rg_seq') AS N")), tov::db::DbError);
        // A failed query must not leave its transaction open, because PostgreSQL rejects further
        // statements in an aborted one.
        EXPECT_FALSE(db.inTransaction());
        // The same data set is used again to show that a refused query leaves it and the
        // connection usable.
        OpenLayoutQuery(q, db, QStringLiteral("SELECT ADI FROM RG_GUEST"));
        EXPECT_EQ(q.recordCount(), 2);
        return;
    }
    // SQLite: a common table expression cannot write, but the session is read-only anyway
    OpenLayoutQuery(q, db, QStringLiteral("WITH G AS (SELECT * FROM RG_GUEST) SELECT COUNT(*) AS N FROM G"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 2);
    db.exec(QStringLiteral("INSERT INTO RG_ITEM VALUES (3, 'yazılabilir')")); // the session is writable again afterwards
    // Only the text is judged, so tables such as K need not exist. Words inside literals, square
    // brackets and comments do not count: 'x; DELETE FROM K' passes as a string, while the same
    // kind of statement after a real semicolon is refused. Trailing semicolons are accepted, an
    // empty text is not.
    const struct {
        const char *sql;
        bool ok;
    } cases[] = {
        {"SELECT * FROM RG_GUEST", true},
        {"  -- yorum\n select ADI from RG_GUEST where ADI = 'DELETE'", true},
        {"SELECT * INTO X FROM RG_GUEST", false},
        {"UPDATE RG_GUEST SET ADI='x'", false},
        {"SELECT 1; DROP TABLE RG_GUEST", false},
        {"SELECT 1;", true},
        {"EXEC sp_who", false},
        {"SELECT * FROM OPENROWSET('x','y')", false},
        {"/* SELECT */ DELETE FROM RG_GUEST", false},
        {"SELECT 'x; DELETE FROM K' AS T FROM K", true},
        {"SELECT [INTO] FROM K", true},
        {"SELECT A FROM K;;", true},
        {"SELECT * FROM (SELECT A INTO #T FROM K) X", false},
        {"SELECT A FROM K /* ; DROP TABLE K */", true},
        {"SELECT A FROM K COMMIT", false},
        {"SELECT A FROM K BEGIN TRAN", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsReadOnlySelect(QString::fromUtf8(c.sql)), c.ok) << c.sql;
}

TEST_P(FastReportRunsTest, RightsAndTheOutputQuestion)
{
    writeLayout(QStringLiteral("LISTE.FR3"));
    // limited to the list rights: a group without the right is refused by name
    setParam(QStringLiteral("Raporlar"), QStringLiteral("Menudeki Raporlar Liste Yetkisi Ile Sinirli"), QStringLiteral("1"));
    sdm().UserG = QStringLiteral("KAT");
    // A row with LISTE 0 denies the group this one report; the message must then name the file.
    sdm().DB.exec(QStringLiteral("INSERT INTO USERD (KODU, FORM, LISTE) VALUES ('KAT', 'LISTE.FR3', 0)"));
    script_.answer(Answer::Ok);
    EXPECT_ANY_THROW(RunFastReportFile(QStringLiteral("LISTE.FR3"), &guests));
    EXPECT_TRUE(messages().contains(QStringLiteral("LISTE.FR3 raporunu almaya yetkili degilsiniz."))) << messages().join(u'|').toStdString();
    EXPECT_TRUE(previews.isEmpty());
    // The limit is lifted again so that the runs below depend only on the output question.
    setParam(QStringLiteral("Raporlar"), QStringLiteral("Menudeki Raporlar Liste Yetkisi Ile Sinirli"), QStringLiteral("0"));

    tov::core::UserLevel = 6;
    int answer = frsVazgec;
    // The lambda reads the local variable by reference, so assigning answer changes the choice for
    // the next run without a new registration.
    SetOutputQuestion([&] { return answer; });
    RunFastReportFile(QStringLiteral("LISTE.FR3"), &guests);
    // Cancelling is a normal way out: the run returns without a preview and without an exception.
    EXPECT_TRUE(previews.isEmpty());
    answer = frsEkran;
    RunFastReportFile(QStringLiteral("LISTE.FR3"), &guests);
    EXPECT_EQ(previews.size(), 1);
    // design asks the design password: refused, the run stops with its message
    setParam(QStringLiteral("Sistem"), QStringLiteral("FR Rapor Tasarım"), QStringLiteral("gizli"));
    answer = frsDizayn;
    // One wrong password followed by two messages to close, the second answer being needed before
    // the run ends with its exception.
    script_.enter(QStringLiteral("yanlış")).answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_ANY_THROW(RunFastReportFile(QStringLiteral("LISTE.FR3"), &guests));
    EXPECT_TRUE(messages().contains(QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.")));
    EXPECT_TRUE(designed.isEmpty());
    script_.enter(QStringLiteral("gizli"));
    RunFastReportFile(QStringLiteral("LISTE.FR3"), &guests);
    ASSERT_EQ(designed.size(), 1);
    // The run was given a bare name, but the designer must receive the full path in the layout
    // folder so that it saves to the right file.
    EXPECT_EQ(designed.front(), tov::core::Fr3Dir() + QStringLiteral("LISTE.FR3"));

    // the form run: printer and mail answers
    answer = frsYazdir;
    RunFastReportForm(QStringLiteral("LISTE.FR3"), &guests);
    EXPECT_EQ(printed, 1);
    // The size limit tells a PDF with content from a file that was merely created.
    EXPECT_GT(QFileInfo(path(QStringLiteral("printed.pdf"))).size(), 500);
    answer = frsMail;
    tov::db::DataSet one; // a record's own report: its one row gives the recipient
    one.setConnection(&sdm().DB);
    one.setCommandText(QStringLiteral("SELECT * FROM RG_GUEST WHERE ID=1"));
    one.open();
    RunFastReportForm(QStringLiteral("LISTE.FR3"), &one);
    ASSERT_EQ(mails.size(), 1);
    const QStringList argv = mails.front();
    EXPECT_EQ(argv.front(), QStringLiteral("xdg-email"));
    // The value is looked up as the argument after its option, so the test does not depend on the
    // order of the options.
    EXPECT_EQ(argv.at(argv.indexOf(QStringLiteral("--subject")) + 1), QStringLiteral("Tovarin LISTE.FR3 Çıktısı"));
    const QString attachment = argv.at(argv.indexOf(QStringLiteral("--attach")) + 1);
    EXPECT_TRUE(QFile::exists(attachment));
    EXPECT_EQ(argv.back(), QStringLiteral("ayse@example.com")); // the EMAIL field of frDB's row
    // The separator stands right before the address, so an address that begins with a dash cannot
    // be taken for an option.
    EXPECT_EQ(argv.at(argv.size() - 2), QStringLiteral("--"));
    // a mail client that fails is reported with its code
    mailResult = 3;
    script_.answer(Answer::Ok);
    // Recipients are not checked here; what matters is that the code 3 from the fake client
    // appears in the message.
    RunFastReportForm(QStringLiteral("LISTE.FR3"), &guests, nullptr, nullptr, nullptr, nullptr, nullptr, false, true);
    EXPECT_TRUE(messages().contains(QStringLiteral("Error sending mail (3).")));
}

TEST_P(FastReportRunsTest, MissingLayoutsAreCreatedAndNamesStayInTheFolder)
{
    // the file run asks first
    script_.answer(Answer::No);
    RunFastReportFile(QStringLiteral("YENI.FR3"), &guests);
    // Answering No must leave the folder untouched.
    EXPECT_FALSE(QFile::exists(tov::core::Fr3Dir() + QStringLiteral("YENI.FR3")));
    // Yes creates the layout, Ok closes the message that says so; the designer then opens on the
    // new file.
    script_.answer(Answer::Yes).answer(Answer::Ok);
    RunFastReportFile(QStringLiteral("YENI.FR3"), &guests);
    EXPECT_TRUE(QFile::exists(tov::core::Fr3Dir() + QStringLiteral("YENI.FR3")));
    EXPECT_TRUE(messages().contains(QStringLiteral("Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız...")));
    ASSERT_EQ(designed.size(), 1);
    // a name with folders in it is only a file name in the layout folder
    RunFastReportForm(QStringLiteral("../../KACAK.FR3"), &guests);
    // The folder part of "../../KACAK.FR3" is dropped, so the file is created as KACAK.FR3 inside
    // the layout folder and not above the test's home.
    EXPECT_TRUE(QFile::exists(tov::core::Fr3Dir() + QStringLiteral("KACAK.FR3")));
    EXPECT_FALSE(QFile::exists(home_.filePath(QStringLiteral("../KACAK.FR3"))));
    // No answer was queued for the form run, yet it created the layout and opened the designer a
    // second time.
    EXPECT_EQ(designed.size(), 2);
}

TEST_P(FastReportRunsTest, ADamagedLayoutStopsTheRunWithItsReason)
{
    // Two kinds of unusable file: the first is no XML at all, the next is well-formed but carries
    // a version that is too new to read.
    writeFile(tov::core::Fr3Dir() + QStringLiteral("BOZUK.FR3"), "this is not a layout");
    writeFile(tov::core::Fr3Dir() + QStringLiteral("YENI.FR3"), "<TovarinReport version=\"7\"/>");
    script_.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_ANY_THROW(RunFastReportFile(QStringLiteral("BOZUK.FR3"), &guests));
    EXPECT_ANY_THROW(RunFastReportForm(QStringLiteral("YENI.FR3"), &guests));
    const QStringList m = messages();
    // Exactly one message for each run, in the order of the runs.
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].contains(QStringLiteral("XML okunamadı"))) << m[0].toStdString();
    EXPECT_TRUE(m[1].contains(QStringLiteral("daha yeni bir sürümle"))) << m[1].toStdString();
    EXPECT_TRUE(previews.isEmpty());
    // A damaged layout must not be handled like a missing one, which would be created anew and
    // opened in the designer.
    EXPECT_TRUE(designed.isEmpty());
    EXPECT_EQ(readFile(tov::core::Fr3Dir() + QStringLiteral("BOZUK.FR3")), QByteArray("this is not a layout")); // left as it was
}

TEST_P(FastReportRunsTest, ExportWithoutQuestionsWritesOneLongPage)
{
    // bands[1] is the master band. At a height of 400 the two guests and the title of 40 take up
    // 840, and all of it has to fit on the single page.
    writeLayout(QStringLiteral("LISTE.FR3"), [](Layout &l) { l.pages.front().bands[1].height = 400; });
    FRExport(QStringLiteral("LISTE.FR3"), QStringLiteral("liste.pdf"), QStringLiteral("PDF"), &guests);
    const QString pdf = tov::text::programFolder() + QStringLiteral("Export/liste.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // pdfinfo may not be installed. Then waitForFinished returns false and the page count goes
    // unchecked, but the test does not fail.
    if (info.waitForFinished(30000) && info.exitCode() == 0)
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // The target name also loses its folder part, so "../liste.html" ends up in Export.
    FRExport(QStringLiteral("LISTE.FR3"), QStringLiteral("../liste.html"), QStringLiteral("HTML"), &guests);
    EXPECT_TRUE(readFile(tov::text::programFolder() + QStringLiteral("Export/liste.html")).contains("Ayşe"));
    // Unlike the file run, the export asks nothing: a missing layout is an exception and not an
    // offer to create one.
    EXPECT_THROW(FRExport(QStringLiteral("YOK.FR3"), QStringLiteral("x.pdf"), QStringLiteral("PDF"), &guests), ReportError);
}

TEST_P(FastReportRunsTest, LayoutFoldersAndUpdates)
{
    QString result;
    // Only the last extension is replaced and the result is in capitals, so a.b.rpr becomes
    // A.B.FR3. A name without an extension gets none added.
    const struct {
        const char *name, *ext, *expected;
    } names[] = {{"liste.rpr", ".fr3", "LISTE.FR3"}, {"a.b.rpr", ".Fr3", "A.B.FR3"}, {"liste", ".fr3", "LISTE"}};
    for (const auto &n : names) {
        ReportFileBaseName(QString::fromUtf8(n.name), QString::fromUtf8(n.ext), result);
        EXPECT_EQ(result, QString::fromUtf8(n.expected));
    }

    // a foreign language copies the layout once into its folder
    const QString base = writeLayout(QStringLiteral("DIL.FR3"));
    tov::core::ForeignLanguage = true;
    tov::core::LanguageCode = QStringLiteral("DE");
    LocalizeReportFile(QStringLiteral("DIL.FR3"), QStringLiteral("FR3"));
    // The language code is lowered for the folder name: DE gives FR3_de.
    const QString de = tov::text::programFolder() + QStringLiteral("FR3_de/DIL.FR3");
    ASSERT_TRUE(QFile::exists(de));
    // Changes the source after the first copy. The second call must leave the existing copy alone,
    // or changes made to the layout of that language would be lost.
    writeLayout(QStringLiteral("DIL.FR3"), [](Layout &l) { l.name = QStringLiteral("changed"); });
    LocalizeReportFile(QStringLiteral("DIL.FR3"), QStringLiteral("FR3"));
    EXPECT_FALSE(readFile(de).contains("changed"));
    // Switched off again because the flag is global and would otherwise carry over into later
    // lookups.
    tov::core::ForeignLanguage = false;

    // updates: none without a server, none for a file at its version, only a real download counts
    int calls = 0;
    bool creates = false;
    // The fake download always reports success but writes the file only when creates is set, which
    // separates a transfer that claims to have worked from one that delivered. The name it
    // receives is relative to the program folder.
    SetReportFtpTransfers(
        [&](const QString &list, const QString &) {
            ++calls;
            if (creates)
                writeFile(tov::text::programFolder() + list, "<TovarinReport version=\"1\"/>");
            return true;
        },
        {});
    EXPECT_FALSE(UpdateReportFromFtp(QStringLiteral("YENI.FR3"), QStringLiteral("FR3"), QStringLiteral("1.0")));
    // Without a host the transfer function must not even be called.
    EXPECT_EQ(calls, 0);
    setParam(QStringLiteral("ftp params"), QStringLiteral("host II"), QStringLiteral("ftp.example.com"));
    EXPECT_FALSE(UpdateReportFromFtp(QStringLiteral("YENI.FR3"), QStringLiteral("FR3"), QStringLiteral("1.0")));
    EXPECT_EQ(calls, 1); // asked, but the file did not come: not a success
    EXPECT_EQ(tov::core::GetParam(QStringLiteral("Rapor Versiyon"), QStringLiteral("YENI.FR3"), QStringLiteral("-")), QStringLiteral("-"));
    creates = true;
    EXPECT_TRUE(UpdateReportFromFtp(QStringLiteral("YENI.FR3"), QStringLiteral("FR3"), QStringLiteral("1.0")));
    // The version is stored only once the file has arrived; stored earlier, it would block the
    // next attempt.
    EXPECT_EQ(tov::core::GetParam(QStringLiteral("Rapor Versiyon"), QStringLiteral("YENI.FR3"), QStringLiteral("-")), QStringLiteral("1.0"));
    EXPECT_FALSE(UpdateReportFromFtp(QStringLiteral("YENI.FR3"), QStringLiteral("FR3"), QStringLiteral("1.0")));
    EXPECT_EQ(calls, 2); // present at its version: not fetched again
    EXPECT_TRUE(UpdateReportFromFtp(QStringLiteral("YENI.FR3"), QStringLiteral("FR3"), QStringLiteral("1.1")));
    setParam(QStringLiteral("ftp"), QStringLiteral("Raporlari Otomatik ftp sitesinden guncelle"), QStringLiteral("0"));
    EXPECT_FALSE(UpdateReportFromFtp(QStringLiteral("YENI.FR3"), QStringLiteral("FR3"), QStringLiteral("2.0")));
    // The third call came from version 1.1. Asking for 2.0 with automatic updates switched off
    // adds none.
    EXPECT_EQ(calls, 3);
    (void)base;
}

TEST_P(FastReportRunsTest, OutputChoosers)
{
    // The numbers are the results of the dialog that its callers act on, so a changed value would
    // send a report to the wrong output.
    const struct {
        const char *button;
        int result;
    } buttons[] = {{"btnEkran", 11}, {"BtnVazgec", 12}, {"BtnDizayn", 13}, {"SBYazdir", 14}, {"SBMail", 15}};
    for (const auto &b : buttons) {
        auto *f = tov::stdforms::TFormML::Create<TFRSor>();
        // exec blocks, so the click is queued beforehand and runs once the dialog's event loop
        // starts. Capturing b by reference is fine because exec returns within the same pass of
        // the loop.
        QTimer::singleShot(0, f, [f, &b] { f->findChild<QPushButton *>(QLatin1String(b.button))->click(); });
        EXPECT_EQ(f->exec(), b.result) << b.button;
        f->release();
    }
    // This form stays alive after it is closed, since its click handlers are called directly
    // below.
    auto *f = tov::stdforms::TFormML::Create<TFRSor>();
    EXPECT_TRUE(f->btnEkran->isDefault());
    QTimer::singleShot(0, f, [f] { f->close(); }); // the close box
    EXPECT_EQ(f->exec(), frsVazgec);

    // the upload needs the code of the installation; a wrong one, or none set, uploads nothing
    QStringList uploads;
    SetReportFtpTransfers({}, [&](const QString &list, const QString &) {
        uploads << list;
        return true;
    });
    // The handlers take no file name; they work on the report that was run last.
    tov::core::CurrentReportFile = QStringLiteral("LISTE.FR3");
    // No upload code is set at this point, so no entry can be the right one.
    script_.enter(QStringLiteral("1234"));
    f->btnUploadClick();
    EXPECT_TRUE(uploads.isEmpty());
    setParam(QStringLiteral("ftp params"), QStringLiteral("Upload Kodu"), QStringLiteral("4321"));
    script_.enter(QStringLiteral("1234"));
    f->btnUploadClick();
    EXPECT_TRUE(uploads.isEmpty());
    script_.enter(QStringLiteral("4321"));
    f->btnUploadClick();
    EXPECT_EQ(uploads, QStringList{QStringLiteral("FR3/LISTE.FR3")});
    // the update asks the system password first
    QStringList downloads;
    // The first function downloads and the second uploads. Leaving the second empty also drops the
    // upload recorder set above.
    SetReportFtpTransfers([&](const QString &list, const QString &) {
        downloads << list;
        return true;
    }, {});
    setParam(QStringLiteral("Sistem"), QStringLiteral("Sistem Şifresi"), QStringLiteral("sys"));
    // A wrong system password brings up a message that needs an answer, while the wrong upload
    // code above was turned down without one.
    script_.enter(QStringLiteral("yanlış")).answer(Answer::Ok);
    f->btnftpguncelleClick();
    EXPECT_TRUE(downloads.isEmpty());
    script_.enter(QStringLiteral("sys"));
    f->btnftpguncelleClick();
    EXPECT_EQ(downloads, QStringList{QStringLiteral("FR3/LISTE.FR3")});
    EXPECT_TRUE(script_.problems().isEmpty());
    f->release();

    auto *pf = tov::stdforms::TFormML::Create<TFRPFSec>();
    EXPECT_EQ(pf->windowTitle(), QStringLiteral("Formu Seçiniz"));
    QTimer::singleShot(0, pf, [pf] { pf->BtnVazgecClick(); });
    EXPECT_EQ(pf->exec(), 10);
    pf->release();
}

TEST_P(FastReportRunsTest, GeneratedListReportFromATemplate)
{
    // The part in braces is the row repeated for each record, with field names in square brackets.
    // TUTAR carries a tilde, and the report is expected to show its total too.
    writeFile(tov::core::TsrDir() + QStringLiteral("MISAFIR.RPR"),
              QStringLiteral("          MİSAFİR LİSTESİ\r\n\r\nNo   Adı                 Tutar\r\n\r\n{[ID] [ADI           ] [~TUTAR  ]}\r\n").toUtf8());
    // The argument is the record the report belongs to; GETRECORDID returns the same 7 further
    // down.
    TFFastReport3::PrepareForm(7);
    TFFastReport3 &host = *TFFastReport3::FFastReport3;
    EXPECT_EQ(host.CurrentRecordId, 7);
    tov::db::DataSet many;
    sdm().DB.dialect().createTable({QStringLiteral("RG_MANY"),
                                    {{QStringLiteral("ID"), tov::db::FieldType::Integer},
                                     {QStringLiteral("ADI"), tov::db::FieldType::Text, 40},
                                     {QStringLiteral("TUTAR"), tov::db::FieldType::Float}}});
    // A single transaction spares a commit for each of the 120 inserts.
    sdm().DB.begin();
    // The %1 placeholder occurs twice and both are filled with i. The last row gets 120 * 1.25 =
    // 150, and the sum is 1.25 * 7260 = 9075.
    for (int i = 1; i <= 120; ++i)
        sdm().DB.exec(QStringLiteral("INSERT INTO RG_MANY VALUES (%1, 'Misafir %1', %2)").arg(i).arg(i * 1.25));
    sdm().DB.commit();
    many.setConnection(&sdm().DB);
    many.setCommandText(QStringLiteral("SELECT * FROM RG_MANY ORDER BY ID"));
    many.open();
    host.SetReportDataSet(1, &many);
    host.TSRFile = QStringLiteral("MISAFIR.RPR");
    tov::core::ReportConditions = QStringLiteral("Tüm misafirler");
    // Builds the layout from the template and saves it as Sablon.FR3, so it has to run before
    // PrepareReport. It also uses up the conditions, as a normal run does.
    host.Duzenle();
    EXPECT_TRUE(tov::core::ReportConditions.isEmpty());
    EXPECT_TRUE(QFile::exists(tov::core::Fr3Dir() + QStringLiteral("Sablon.FR3")));
    ASSERT_TRUE(host.PrepareReport());
    EXPECT_GE(host.Prepared().pageCount(), 3);
    const QStringList texts = host.Prepared().texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("MİSAFİR LİSTESİ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Tüm misafirler")));
    EXPECT_TRUE(texts.contains(QStringLiteral("150,00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("9075,00"))); // the sum of 1.25 * (1..120)
    // The page total is known only after the last page is laid out, so "Sayfa 1" can be completed
    // only then.
    EXPECT_TRUE(texts.contains(QStringLiteral("Sayfa 1 / %1").arg(host.Prepared().pageCount())));
    // the functions and names of the system reach the report
    QVariant v;
    EXPECT_TRUE(host.frUserFunction(QStringLiteral("GETRECORDID"), {}, &v));
    EXPECT_EQ(v.toInt(), 7);
    EXPECT_TRUE(host.frUserFunction(QStringLiteral("YAZIYLA"), {12}, &v));
    EXPECT_FALSE(v.toString().isEmpty());
    EXPECT_TRUE(host.frUserFunction(QStringLiteral("SETMAILEXPORTINFO"), {QStringLiteral("a@b.c"), QStringLiteral("Konu"), QStringLiteral("Metin"), {}}, &v));
    EXPECT_EQ(host.MailAddress, QStringLiteral("a@b.c"));
    // False tells the caller that the name is not one of the host's functions.
    EXPECT_FALSE(host.frUserFunction(QStringLiteral("NOSUCH"), {}, &v));

    // the preview of the generated report, for a look by eye
    ReportPreviewDialog dialog;
    dialog.resize(1000, 760);
    dialog.preview()->setReport(host.Prepared());
    dialog.show();
    dialog.preview()->applyZoomText(QStringLiteral("Sayfa Genişliği"));
    // Lets the dialog lay itself out and paint before the picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(saveScreenshot(&dialog, QStringLiteral("report-preview-generated"))));

    // a printer that does not exist refuses the dot-matrix job with a message
    script_.answer(Answer::Ok);
    EXPECT_FALSE(host.PrintDotMatrix(QStringLiteral("no-such-printer-17")));
    // Only the beginning is compared, so the message may go on with details after the printer
    // name.
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("Yazıcı raporu kabul etmedi: no-such-printer-17")));

    // the template's second screen output runs the same way and previews
    RegisterBandedReportHosts();
    templateOutputs().bandedScreen(QStringLiteral("MISAFIR.RPR"), &many);
    // The registration is global, so the hook is removed again and later tests do not run into it.
    reportHosts().bandedScreen = nullptr;
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.front().contains(QStringLiteral("Misafir 120")));
    // Prepares the host again and fetches the pointer anew, so the reference taken before the
    // screen run is not used any more.
    TFFastReport3::PrepareForm(7);
    TFFastReport3 &again = *TFFastReport3::FFastReport3;
    again.SetReportDataSet(1, &many);

    // a template that is missing stops with its message
    TFFastReport3 &host2 = again;
    host2.TSRFile = QStringLiteral("YOK.RPR");
    try {
        host2.Duzenle();
        // Reached only when Duzenle does not throw, which would let a missing template go
        // unnoticed.
        ADD_FAILURE();
    } catch (const ReportError &e) {
        // Only the ending is compared because the name of the template stands in front of it.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" Form Dosyasi Bulunamadi")));
    }
}

// Creates the parameterised suite, with the engine as the parameter that GetParam returns in the
// tests.
TOV_ENGINE_TEST_SUITE(FastReportRunsTest);

} // namespace
} // namespace tov::test
