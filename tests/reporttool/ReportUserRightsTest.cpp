// The report rights list: opened through the form opener for one report, the user groups
// added once, and a group's right switched off.
#include "StdForms/StdFormsFixture.h"
#include "ReportToolFixture.h"

#include "StdForms/FormOpeners.h"
#include "reporttool/ReportUserRights.h"

#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

using namespace tov::reporttool;

namespace tov::test {
namespace {

// Fixture for the rights form. SetUp leaves one saved report and three users, open() shows the
// real form and runs a test's checks while it is up, and rightsRows() then reads the stored rows
// with plain SQL, so a result is judged both in the form and in the table.
class ReportUserRights : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the databases are touched.
        if (IsSkipped())
            return;
        RegisterReportToolForms();
        // The last value goes into YGRUBU: 1 marks a user group, 0 a person. AYSE is the
        // counterexample that must never get a rights row.
        const char *users[][3] = {{"ONBURO", "Ön Büro Grubu", "1"}, {"MUHASEBE", "Muhasebe Grubu", "1"}, {"AYSE", "Ayşe Işık", "0"}};
        for (const auto &u : users)
            sdm().DB.exec(QStringLiteral("INSERT INTO [USER] (KODU, ADI, YGRUBU) VALUES (?, ?, ?)"),
                          {QString::fromUtf8(u[0]), QString::fromUtf8(u[1]), QString::fromLatin1(u[2]).toInt()});
        auto report = TTovReportDesigner::CreateNewReport(1, QStringLiteral("Günlük Kasa"));
        report->setCnnList(&sdm().DBSetup);
        report->SaveReport();
        // The query has no WHERE, so it relies on the report saved just above being the only row
        // in RT_REPORTS.
        reportId_ = sdm().DBSetup.scalar(QStringLiteral("SELECT REPORTID FROM RT_REPORTS")).toInt();
        // Another report's row stays out of the list.
        sdm().DBSetup.exec(QStringLiteral("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES ('ONBURO', 0, ?)"), {reportId_ + 1});
    }

    void open(const QString &filter, std::function<void(TFReportUserRights *)> inside)
    {
        // The form class is looked up by its name, so this also fails if RegisterReportToolForms()
        // did not register it.
        const auto cls = tov::stdforms::FindFormClass(QStringLiteral("TFReportUserRights"));
        ASSERT_TRUE(cls.has_value());
        // The callback is queued before OpenForm because the checks have to run while that call is
        // still showing the form. A failed ASSERT in inside returns only from inside, so the form
        // is still closed afterwards and the call can return.
        modal_.then([inside](QWidget *w) {
            auto *f = qobject_cast<TFReportUserRights *>(w);
            ASSERT_NE(f, nullptr) << w->metaObject()->className();
            inside(f);
            if (f->isVisible())
                f->KapatExecute();
        });
        QWidget *form = nullptr;
        tov::stdforms::OpenForm(*cls, form, 0, filter, true, 0);
        // Together the two counters show that the queued callback was used and that no other modal
        // window came up.
        EXPECT_EQ(modal_.unexpected, 0);
        EXPECT_EQ(modal_.pending(), 0);
    }
    int rightsRows(const QString &where)
    {
        // The condition is appended as raw SQL, so callers pass a complete expression with text
        // values already quoted.
        return sdm().DBSetup.scalar(QStringLiteral("SELECT COUNT(*) FROM RT_USERRIGHTS WHERE ") + where).toInt();
    }
    int reportId_ = 0;
};

TEST_P(ReportUserRights, GroupsAreAddedOnceAndARightCanBeTakenAway)
{
    // The filter carries a zero before the number: report 1 is asked for as REPORTID=01, which
    // must still be read as 1.
    open(QStringLiteral("REPORTID=0") + QString::number(reportId_), [&](TFReportUserRights *f) {
        EXPECT_EQ(TFReportUserRights::ReportId(), reportId_);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Rapor Yetkileri"));
        ASSERT_TRUE(f->tDBG->isActive());
        EXPECT_EQ(f->tDBG->recordCount(), 0);
        ASSERT_TRUE(f->mnuSTools->menu()->actions().contains(f->mnuKullaniciGruplariniEkle));
        // Of the three users two have YGRUBU=1, so two rows are expected. The second trigger below
        // meets both groups already listed and must leave the count at 2.
        f->mnuKullaniciGruplariniEkle->trigger();
        EXPECT_EQ(f->tDBG->recordCount(), 2);
        f->mnuKullaniciGruplariniEkle->trigger();
        EXPECT_EQ(f->tDBG->recordCount(), 2) << "the second press adds nothing";

        // The grid shows the group's name and the report's title beside the codes.
        QStringList names;
        const int name = f->DBG->columnIndex(QStringLiteral("USERGNAME"));
        const int title = f->DBG->columnIndex(QStringLiteral("RAPORADI"));
        for (int r = 0; r < 2; ++r) {
            names << f->DBG->cellText(r, name);
            EXPECT_EQ(f->DBG->cellText(r, title), QStringLiteral("Günlük Kasa"));
        }
        // The test does not fix the order in which groups are added, so the names are sorted
        // before the comparison. This sort goes by character code, which puts M before Ö.
        names.sort();
        saveScreenshot(f, QStringLiteral("reporttool_report_rights.png"));
        EXPECT_EQ(names, (QStringList{QStringLiteral("Muhasebe Grubu"), QStringLiteral("Ön Büro Grubu")}));
        // The names are the list's own values, which its exports and printed reports read; the
        // statement reads the rights table alone, and the session's user table is not left filtered.
        ASSERT_TRUE(f->tDBG->locate(QStringLiteral("USERCODE"), QStringLiteral("MUHASEBE")));
        EXPECT_TRUE(f->tDBG->fieldByName(QStringLiteral("USERGNAME")).isLookup());
        EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("USERGNAME")).asString(), QStringLiteral("Muhasebe Grubu"));
        EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("RAPORADI")).asString(), QStringLiteral("Günlük Kasa"));
        EXPECT_FALSE(f->tDBG->commandText().contains(QStringLiteral("AS USERGNAME"))) << f->tDBG->commandText().toStdString();
        // The lookup reads names from the session's shared user table. A filter left on it would
        // hide users from everything else that uses it, so the full record count is compared too.
        EXPECT_FALSE(sdm().tUser.filtered());
        EXPECT_EQ(sdm().tUser.recordCount(), sdm().DB.scalar(QStringLiteral("SELECT COUNT(*) FROM [USER]")).toInt());
        EXPECT_EQ(f->DBG->columnType(QStringLiteral("RIGHTS")), tov::grid::ValueType::Boolean);
        EXPECT_FALSE(f->DBG->column(QStringLiteral("REPORTID"))->visible);

        // Unticking "Raporu Görsün" for the accounting group stores 0.
        ASSERT_TRUE(f->tDBG->locate(QStringLiteral("USERCODE"), QStringLiteral("MUHASEBE")));
        // recNo() counts from 1 and model rows from 0, hence the subtraction. The column is the
        // field's index in the dataset, since dsDBG is the dataset's model and not the grid's.
        const int row = f->tDBG->recNo() - 1;
        const int rights = f->tDBG->fieldByName(QStringLiteral("RIGHTS")).index();
        EXPECT_TRUE(f->dsDBG->setData(f->dsDBG->index(row, rights), false, Qt::EditRole));
        // The edit has to be posted before the form closes, because the counts below read the
        // table and not the form.
        f->tDBG->post();
    });
    // The report number is part of each condition because SetUp also stored an ONBURO row with
    // right 0 for the next report. The ONBURO row counted here has right 1 without anyone setting
    // it, so an added group starts with the right granted.
    EXPECT_EQ(rightsRows(QStringLiteral("REPORTID=%1").arg(reportId_)), 2);
    EXPECT_EQ(rightsRows(QStringLiteral("REPORTID=%1 AND USERCODE='MUHASEBE' AND RIGHTS=0").arg(reportId_)), 1);
    EXPECT_EQ(rightsRows(QStringLiteral("REPORTID=%1 AND USERCODE='ONBURO' AND RIGHTS=1").arg(reportId_)), 1);
    EXPECT_EQ(rightsRows(QStringLiteral("USERCODE='AYSE'")), 0) << "users who are no group get no row";
}

// The group names come from the hotel's user table, the rights from the setup database: the
// filter on a name finds the groups in their own database and filters the rights by their codes.
TEST_P(ReportUserRights, TheGroupNameAndReportTitleFilterTheList)
{
    open(QStringLiteral("REPORTID=0") + QString::number(reportId_), [&](TFReportUserRights *f) {
        f->mnuKullaniciGruplariniEkle->trigger();
        ASSERT_EQ(f->tDBG->recordCount(), 2);
        // Lower-case "muh" has to find "Muhasebe Grubu", so the match ignores case and accepts
        // part of a name.
        f->DBG->setFilterRowText(QStringLiteral("USERGNAME"), QStringLiteral("muh"));
        EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();
        ASSERT_TRUE(f->tDBG->isActive());
        EXPECT_EQ(f->tDBG->recordCount(), 1);
        EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("USERCODE")).asString(), QStringLiteral("MUHASEBE"));
        // A name that fits no group must give an empty list, not an unfiltered one.
        f->DBG->setFilterRowText(QStringLiteral("USERGNAME"), QStringLiteral("yok"));
        EXPECT_EQ(f->tDBG->recordCount(), 0);
        // The name filter is emptied first, so the two rows expected next rest on the report title
        // alone.
        f->DBG->setFilterRowText(QStringLiteral("USERGNAME"), QString());
        f->DBG->setFilterRowText(QStringLiteral("RAPORADI"), QStringLiteral("günlük"));
        EXPECT_EQ(f->tDBG->recordCount(), 2);
        EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();
    });
}

// The group names live in another database than the rights: a header click on them orders the
// rights by the names all the same.
TEST_P(ReportUserRights, TheGroupNameOrdersTheList)
{
    // AAA is first by code but last by name, so ordering by USERCODE could not pass. Ön must also
    // come before Zemin although Ö has a higher character code than Z, so a plain code comparison
    // would fail as well.
    sdm().DB.exec(QStringLiteral("INSERT INTO [USER] (KODU, ADI, YGRUBU) VALUES ('AAA', 'Zemin Kat Grubu', 1)"));
    open(QStringLiteral("REPORTID=0") + QString::number(reportId_), [&](TFReportUserRights *f) {
        f->mnuKullaniciGruplariniEkle->trigger();
        ASSERT_EQ(f->tDBG->recordCount(), 3);
        // Goes through the dataset's rows and finds the display row of each, since cellText()
        // expects a display row.
        auto codes = [&] {
            QStringList out;
            for (int r = 0; r < f->tDBG->recordCount(); ++r)
                out << f->DBG->cellText(f->DBG->displayRowOf(r), f->DBG->columnIndex(QStringLiteral("USERCODE")));
            return out;
        };
        f->DBG->sortBy(QStringLiteral("USERGNAME"), tov::grid::SortOrder::Ascending);
        EXPECT_EQ(codes(), (QStringList{QStringLiteral("MUHASEBE"), QStringLiteral("ONBURO"), QStringLiteral("AAA")}));
        f->DBG->sortBy(QStringLiteral("USERGNAME"), tov::grid::SortOrder::Descending);
        EXPECT_EQ(codes(), (QStringList{QStringLiteral("AAA"), QStringLiteral("ONBURO"), QStringLiteral("MUHASEBE")}));
        EXPECT_TRUE(script_.exceptions().isEmpty()) << script_.exceptions().join(u'\n').toStdString();
    });
}

TEST_P(ReportUserRights, TheFilterNamesTheReportWithItsLeadingZero)
{
    open(QStringLiteral("REPORTID=0") + QString::number(reportId_ + 1), [&](TFReportUserRights *f) {
        EXPECT_EQ(TFReportUserRights::ReportId(), reportId_ + 1);
        // The one row is the ONBURO right that SetUp stored for this second report.
        EXPECT_EQ(f->tDBG->recordCount(), 1);
        // The group-name column offers the user groups only.
        const auto *groups = f->DBG->lookupItems(QStringLiteral("USERGNAME"));
        ASSERT_NE(groups, nullptr);
        QStringList offered;
        for (const auto &g : *groups)
            offered << g.text;
        offered.sort();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Muhasebe Grubu"), QStringLiteral("Ön Büro Grubu")}));

        // A row added by hand belongs to the listed report; the group chosen by name gives its code.
        f->DBG->setEditable(true);
        f->tDBG->append();
        QTableView *table = f->DBG->tableView();
        // The appended record is the current one. Its record number becomes a zero-based row and
        // then the display row that the view's model needs.
        const QModelIndex cell = table->model()->index(f->DBG->displayRowOf(f->tDBG->recNo() - 1),
                                                       f->DBG->columnIndex(QStringLiteral("USERGNAME")));
        table->setCurrentIndex(cell);
        table->edit(cell);
        // The combo box exists only while the cell is being edited, so it is fetched after edit().
        auto *combo = qobject_cast<QComboBox *>(table->indexWidget(cell));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Muhasebe Grubu")));
        // Qt emits activated() for a user's choice, not for setCurrentIndex(), so the signal is
        // sent by hand.
        emit combo->activated(combo->currentIndex());
        f->DBG->commitEdit();
        EXPECT_EQ(f->tDBG->fieldByName(QStringLiteral("USERCODE")).asString(), QStringLiteral("MUHASEBE"));
        f->tDBG->post();
    });
    // Neither REPORTID nor RIGHTS was entered by hand: the new row took the report from the list
    // and right 1 as its default.
    EXPECT_EQ(rightsRows(QStringLiteral("REPORTID=%1 AND USERCODE='MUHASEBE' AND RIGHTS=1").arg(reportId_ + 1)), 1);
    // The number is read as decimal despite its zero, so 012 is 12 and not octal 10. Parentheses
    // are accepted, a value that is no number gives 0, and a condition given twice still yields
    // its one number, 7.
    EXPECT_EQ(ReportIdOfFilter(QStringLiteral("REPORTID=012")), 12);
    EXPECT_EQ(ReportIdOfFilter(QStringLiteral("(REPORTID=012)")), 12);
    EXPECT_EQ(ReportIdOfFilter(QStringLiteral("REPORTID=0X")), 0);
    EXPECT_EQ(ReportIdOfFilter(QStringLiteral("(REPORTID=07) AND (REPORTID=07)")), 7);
}

TOV_ENGINE_TEST_SUITE(ReportUserRights);

} // namespace
} // namespace tov::test
