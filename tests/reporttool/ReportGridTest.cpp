// Report grids: views over a query, columns that follow the result, the grid design text
// written and read back, lookups, summaries, captions and the SQL wrappers.
#include "ReportToolFixture.h"

#include "platform/text/IniFile.h"
#include "reporttool/ReportGrid.h"
#include "reporttool/ReportPrintLink.h"

#include <QWidget>

using namespace tov::reporttool;
using tov::grid::GridColumn;
using tov::grid::SortOrder;
using tov::grid::SummaryKind;
using tov::grid::SummaryPosition;

namespace tov::test {
namespace {

QByteArray design(const QString &text) { return QByteArray("\xEF\xBB\xBF") + text.toUtf8(); }

class ReportGrid : public ReportToolTest {
protected:
    void SetUp() override
    {
        ReportToolTest::SetUp();
        if (IsSkipped())
            return;
        auto &db = sdm().DB;
        createTestTable(db, "RG_CARI", {{"KODU", tov::db::FieldType::Text, 10}, {"ADI", tov::db::FieldType::Text, 40},
                                        {"TUTAR", tov::db::FieldType::Float}, {"ODA_NO", tov::db::FieldType::Integer}});
        db.exec(QStringLiteral("INSERT INTO RG_CARI VALUES ('A1', 'Ayşe Işık', 10.5, 101)"));
        db.exec(QStringLiteral("INSERT INTO RG_CARI VALUES ('B2', 'Bora Çelik', 20, 102)"));
        report_ = newReport();
        report_->SetReportSql(QStringLiteral("SELECT KODU, ADI, TUTAR, ODA_NO FROM RG_CARI ORDER BY KODU"));
        query_.setConnection(&db);
        query_.setCommandText(report_->ReportSqlText());
        query_.open();
        view_ = CreateDbView(&owner_, &query_);
    }
    void TearDown() override
    {
        FreeGridView(view_);
        report_.reset();
        query_.close();
        ReportToolTest::TearDown();
    }
    QString written() const { return QString::fromUtf8(report_->GridDesign()); }

    QWidget owner_;
    tov::db::DataSet query_;
    std::unique_ptr<TTovReportDesigner> report_;
    ReportGridView *view_ = nullptr;
};

TEST_P(ReportGrid, ColumnsFollowTheResultAndTheDesignComesBack)
{
    AddMissingColumns(*view_);
    ASSERT_EQ(view_->columns().size(), 4);
    EXPECT_EQ(view_->columns()[0].fieldName, QStringLiteral("KODU"));

    view_->setColumnCaption(QStringLiteral("ADI"), QStringLiteral("Adı Soyadı"));
    view_->setColumnWidth(QStringLiteral("ADI"), 240);
    view_->setColumnVisible(QStringLiteral("ODA_NO"), false);
    view_->groupBy(QStringLiteral("KODU"));
    view_->sortBy(QStringLiteral("TUTAR"), SortOrder::Descending);
    report_->SummaryItems << TTovGridSumItem::CreateItem(ColumnComponentName(QStringLiteral("TUTAR")), QStringLiteral("#,##0.00"), 1, 0)
                          << TTovGridSumItem::CreateItem(ColumnComponentName(QStringLiteral("TUTAR")), QString(), 4, 2);
    SaveGridDesign(view_, *report_);
    EXPECT_TRUE(report_->GridDesign().startsWith("\xEF\xBB\xBF"));
    const QString text = written();
    EXPECT_TRUE(text.contains(QStringLiteral("[ADI]\r\nIndex=1\r\nID=")));
    EXPECT_TRUE(text.contains(QStringLiteral("Caption=Adı Soyadı\r\nFieldName=ADI\r\nVisible=1\r\nWidth=240\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Properties.Kind=-1\r\nProperties.Alignment=-1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Summary.FooterKind=1\r\nSummary.FooterFormat=#,##0.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Summary.GroupKind=4")));
    EXPECT_EQ(text.count(QStringLiteral("Summary.")), 4) << "only the items' summaries are written";

    // Another view of the same result reads it back.
    ReportGridView *other = CreateDbView(&owner_, &query_);
    LoadGridDesign(other, *report_);
    EXPECT_TRUE(script_.log().isEmpty());
    ASSERT_EQ(other->columns().size(), 4);
    const GridColumn *adi = other->column(QStringLiteral("ADI"));
    EXPECT_EQ(adi->caption, QStringLiteral("Adı Soyadı"));
    EXPECT_EQ(adi->width, 240);
    EXPECT_FALSE(other->column(QStringLiteral("ODA_NO"))->visible);
    EXPECT_EQ(other->groupedFields(), QStringList{QStringLiteral("KODU")});
    EXPECT_EQ(BuildSortClause(*other), QStringLiteral("TUTAR DESC "));
    EXPECT_EQ(other->column(QStringLiteral("TUTAR"))->summary(SummaryPosition::Footer).kind, SummaryKind::Sum);
    ASSERT_EQ(report_->SummaryItems.size(), 2);
    EXPECT_EQ(report_->SummaryItems[0], TTovGridSumItem::CreateItem(QStringLiteral("TcxGridTUTAR"), QStringLiteral("#,##0.00"), 1, 0));
    EXPECT_EQ(report_->SummaryItems[1].Position, 2);
    FreeGridView(other);
    EXPECT_EQ(other, nullptr);
}

TEST_P(ReportGrid, ADesignedFieldTheResultLacksIsDroppedWhileTheResultIsOpen)
{
    report_->GridDesign() = design(QStringLiteral("[ESKI_ALAN]\r\nCaption=Eski\r\n\r\n[ADI]\r\nCaption=Ad\r\n"));
    LoadGridDesign(view_, *report_);
    EXPECT_NE(view_->column(QStringLiteral("ESKI_ALAN")), nullptr) << "made for the section";
    AddMissingColumns(*view_);
    EXPECT_EQ(view_->column(QStringLiteral("ESKI_ALAN")), nullptr);
    EXPECT_EQ(view_->columns().size(), 4);
    EXPECT_EQ(view_->column(QStringLiteral("ADI"))->caption, QStringLiteral("Ad"));

    // While the result is closed, columns are kept.
    query_.close();
    report_->GridDesign() = design(QStringLiteral("[ESKI_ALAN]\r\nCaption=Eski\r\n"));
    LoadGridDesign(view_, *report_);
    AddMissingColumns(*view_);
    EXPECT_NE(view_->column(QStringLiteral("ESKI_ALAN")), nullptr);
}

TEST_P(ReportGrid, MissingKeysLeaveTheColumnsOwnValues)
{
    AddMissingColumns(*view_);
    view_->setColumnWidth(QStringLiteral("TUTAR"), 77);
    view_->setColumnDisplayFormat(QStringLiteral("TUTAR"), QStringLiteral("0.0"));
    // The section the text-template import writes, and a section without Index or Width.
    report_->GridDesign() = design(QStringLiteral("[ODA_NO]\r\nIndex=0\r\nID=2\r\nCaption=Oda\r\nFieldName=ODA_NO\r\nVisible=1\r\n\r\n"
                                                  "[TUTAR]\r\nCaption=Tutar\r\nProperties.Kind=-1\r\nProperties.Alignment=-1\r\n"
                                                  "DefaultValue1=Date\r\nDefaultValue2=Date+1\r\n"));
    LoadGridDesign(view_, *report_);
    EXPECT_EQ(view_->columns()[0].fieldName, QStringLiteral("ODA_NO"));
    const GridColumn *t = view_->column(QStringLiteral("TUTAR"));
    EXPECT_EQ(t->width, 77);
    EXPECT_EQ(t->caption, QStringLiteral("Tutar"));
    EXPECT_EQ(t->displayFormat, QStringLiteral("0.0"));
    EXPECT_EQ(t->alignment, -1);
    ASSERT_EQ(report_->FDefaultValues.size(), 2);
    EXPECT_EQ(report_->FDefaultValues[1].fieldName, QStringLiteral("TUTAR"));
    EXPECT_EQ(report_->FDefaultValues[1].expression, QStringLiteral("Date"));
    EXPECT_EQ(report_->FDefaultValues2[1].expression, QStringLiteral("Date+1"));
    // Read again: the column's entry is replaced, not added.
    LoadGridDesign(view_, *report_);
    EXPECT_EQ(report_->FDefaultValues.size(), 2);
}

TEST_P(ReportGrid, AnUnreadableSectionIsAnnouncedAndEndsTheReading)
{
    report_->GridDesign() = design(QStringLiteral("[KODU]\r\nCaption=Kod\r\n\r\n[ADI]\r\nCaption=Ad\r\nProperties=TBilinmeyenProperties\r\n\r\n"
                                                  "[TUTAR]\r\nCaption=Tutar\r\n"));
    script_.answer(tov::ui::Answer::Ok);
    LoadGridDesign(view_, *report_);
    ASSERT_EQ(script_.log().size(), 1);
    EXPECT_EQ(script_.log()[0].text, QStringLiteral("Grid tasarım okunurken hata oluştu.\r   Alan : ADI"));
    EXPECT_EQ(view_->column(QStringLiteral("KODU"))->caption, QStringLiteral("Kod"));
    EXPECT_EQ(view_->column(QStringLiteral("TUTAR"))->caption, QStringLiteral("TUTAR")) << "sections after the bad one are skipped";
}

TEST_P(ReportGrid, LookupColumnsShowTheirListFields)
{
    AddMissingColumns(*view_);
    const struct {
        QString hint, keys, list, sql;
    } cases[] = {
        {QStringLiteral("RG_CARI"), QStringLiteral("KODU"), QStringLiteral("ADI"), QStringLiteral("SELECT KODU,ADI FROM RG_CARI")},
        {QStringLiteral("RG_CARI"), QString(), QStringLiteral("ADI"), QStringLiteral("SELECT * FROM RG_CARI")},
        {QStringLiteral("select KODU, ADI from RG_CARI where KODU='A1'"), QStringLiteral("KODU"), QStringLiteral("ADI"),
         QStringLiteral("select KODU, ADI from RG_CARI where KODU='A1'")},
    };
    for (const auto &c : cases) {
        GridColumn col = *view_->column(QStringLiteral("KODU"));
        col.alternateCaption = c.hint;
        col.properties = QStringLiteral("TcxLookupComboBoxProperties");
        col.keyFieldNames = c.keys;
        col.listFieldNames = c.list;
        view_->addColumn(col);
        PrepareLookupColumns(*view_, *report_);
        const QString name = QStringLiteral("KODU_") + QString::number(view_->column(QStringLiteral("KODU"))->id);
        tov::db::DataSet *q = report_->FindDataSetByName(QStringLiteral("Q_") + name);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->commandText(), c.sql);
        EXPECT_TRUE(q->isActive());
        EXPECT_EQ(view_->lookupSource(QStringLiteral("KODU"))->objectName(), QStringLiteral("DS_") + name);
    }
    // With key and list fields the cells show the list field.
    GridColumn col = *view_->column(QStringLiteral("KODU"));
    col.alternateCaption = QStringLiteral("RG_CARI");
    col.keyFieldNames = QStringLiteral("KODU");
    view_->addColumn(col);
    PrepareLookupColumns(*view_, *report_);
    EXPECT_EQ(report_->Datasets.size(), 1) << "the named query is reused";
    EXPECT_EQ(view_->cellText(0, view_->columnIndex(QStringLiteral("KODU"))), QStringLiteral("Ayşe Işık"));

    // A lookup SQL that fails is announced with the SQL.
    col.alternateCaption = QStringLiteral("RG_YOK");
    col.caption = QStringLiteral("Cari");
    view_->addColumn(col);
    script_.answer(tov::ui::Answer::Ok);
    PrepareLookupColumns(*view_, *report_);
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Cari için oluşturulan SQL hatalı.\r\rSELECT KODU,ADI FROM RG_YOK"));
    EXPECT_EQ(view_->cellText(0, view_->columnIndex(QStringLiteral("KODU"))), QStringLiteral("A1"));
}

TEST_P(ReportGrid, FieldListAndQuietExecution)
{
    EXPECT_EQ(GetSqlFieldList(QStringLiteral("SELECT KODU, ADI AS AD FROM RG_CARI"), sdm().DB),
              (QStringList{QStringLiteral("KODU"), QStringLiteral("AD")}));
    EXPECT_ANY_THROW(GetSqlFieldList(QStringLiteral("SELECT X FROM RG_YOK"), sdm().DB));
    EXPECT_TRUE(ExecSqlQuiet(QStringLiteral("SELECT * FROM RG_CARI"), sdm().DB));
    EXPECT_FALSE(ExecSqlQuiet(QStringLiteral("SELECT * FROM RG_YOK"), sdm().DB));
    EXPECT_TRUE(ExecSqlQuiet(QStringLiteral("SELECT 1"), sdm().DB)) << "the connection still works";
}

TEST_P(ReportGrid, ServerModeViewLeavesItsSourceToTheCaller)
{
    tov::db::DataSetModel source(&query_);
    CaptionsFromFieldNames(source);
    EXPECT_EQ(source.displayLabel(QStringLiteral("ODA_NO")), QStringLiteral("Oda No"));
    ReportGridView *v = CreateServerModeView(&owner_, &source);
    EXPECT_TRUE(v->serverMode());
    AddMissingColumns(*v);
    ASSERT_NE(v->column(QStringLiteral("ODA_NO")), nullptr) << "bound by field name, not by label";
    EXPECT_EQ(v->column(QStringLiteral("ODA_NO"))->caption, QStringLiteral("Oda No"));
    FreeGridView(v);
    EXPECT_EQ(source.dataSet(), &query_);
    EXPECT_EQ(source.rowCount(), 2);
}

TOV_ENGINE_TEST_SUITE(ReportGrid);

TEST(ReportGridRoutines, SortClauseListsSortIndicesInNumericOrder)
{
    tov::grid::GridView view;
    tov::grid::GridLayout layout;
    for (int i = 0; i < 12; ++i) {
        GridColumn c;
        c.fieldName = QStringLiteral("F%1").arg(11 - i);
        c.sortOrder = i % 2 ? SortOrder::Descending : SortOrder::Ascending;
        c.sortIndex = 11 - i;
        layout.columns << c;
    }
    view.setGridLayout(layout);
    EXPECT_EQ(BuildSortClause(view), QStringLiteral("F0 DESC ,F1,F2 DESC ,F3,F4 DESC ,F5,F6 DESC ,F7,F8 DESC ,F9,F10 DESC ,F11"));
    tov::grid::GridView two;
    tov::grid::GridLayout l2;
    GridColumn a, b;
    a.fieldName = QStringLiteral("A");
    a.sortOrder = SortOrder::Ascending;
    a.sortIndex = 1;
    b.fieldName = QStringLiteral("B");
    b.sortOrder = SortOrder::Descending;
    b.sortIndex = 0;
    l2.columns << a << b;
    two.setGridLayout(l2);
    EXPECT_EQ(BuildSortClause(two), QStringLiteral("B DESC ,A"));
    EXPECT_EQ(BuildSortClause(tov::grid::GridView()), QString());
}

struct FixedFilter : ReportFilterFrame {
    QString where;
    QString GetWhere() override { return where; }
};

TEST(ReportGridRoutines, SqlWrappers)
{
    FixedFilter f;
    EXPECT_EQ(ApplyFilterToSql(QStringLiteral("SELECT * FROM RES"), &f), QStringLiteral("SELECT * FROM RES"));
    EXPECT_EQ(ApplyFilterToSql(QStringLiteral("SELECT * FROM RES"), nullptr), QStringLiteral("SELECT * FROM RES"));
    f.where = QStringLiteral("T.KNO=5");
    EXPECT_EQ(ApplyFilterToSql(QStringLiteral("SELECT * FROM RES"), &f),
              QStringLiteral("SELECT TOP 100 PERCENT * FROM (SELECT * FROM RES) T WHERE T.KNO=5 "));
    EXPECT_EQ(WrapOrderBy(QStringLiteral("SELECT A FROM B"), QString()), QStringLiteral("SELECT A FROM B"));
    EXPECT_EQ(WrapOrderBy(QStringLiteral("SELECT A FROM B"), QStringLiteral("A DESC ")),
              QStringLiteral("SELECT TOP 100 PERCENT * FROM (SELECT A FROM B) T ORDER BY A DESC "));
}

TEST(ReportGridRoutines, CaptionsAndSummaries)
{
    const std::pair<const char *, const char *> captions[] = {
        {"ODA_NO", "Oda No"}, {"misafir adi", "Misafir Adi"}, {"TUTAR_", "Tutar_"}, {"_X", " X"}, {"", ""}, {"ÇIKIŞ_TARIHI", "çikiş Tarihi"},
    };
    for (const auto &[name, caption] : captions)
        EXPECT_EQ(CaptionFromFieldName(QString::fromUtf8(name)), QString::fromUtf8(caption)) << name;

    tov::grid::GridView view;
    tov::grid::GridLayout layout;
    for (const char *f : {"ODA_NO", "TUTAR"}) {
        GridColumn c;
        c.fieldName = QString::fromLatin1(f);
        c.caption = c.fieldName;
        layout.columns << c;
    }
    layout.columns[1].caption = QStringLiteral("Toplam Tutar");
    view.setGridLayout(layout);
    PrettifyColumnCaptions(view);
    EXPECT_EQ(view.column(QStringLiteral("ODA_NO"))->caption, QStringLiteral("Oda No"));
    EXPECT_EQ(view.column(QStringLiteral("TUTAR"))->caption, QStringLiteral("Toplam Tutar"));

    TTovReportDesigner d;
    view.setColumnSummary(QStringLiteral("TUTAR"), SummaryPosition::Footer, SummaryKind::Sum, QStringLiteral("0.00"));
    d.SummaryItems << TTovGridSumItem::CreateItem(QStringLiteral("TcxGridTUTAR"), QStringLiteral("#,##0"), 1, 0)
                   << TTovGridSumItem::CreateItem(QStringLiteral("TcxGridTUTAR"), QStringLiteral("0"), 5, 1)
                   << TTovGridSumItem::CreateItem(QStringLiteral("TcxGridYOK"), QStringLiteral("0"), 1, 0)
                   << TTovGridSumItem::CreateItem(QStringLiteral("TcxGridODA_NO"), QString(), 0, 0);
    ApplySummaryItems(view, d);
    const GridColumn *t = view.column(QStringLiteral("TUTAR"));
    EXPECT_EQ(t->summary(SummaryPosition::Footer).format, QStringLiteral("0.00")) << "an equal kind keeps its format";
    EXPECT_EQ(t->summary(SummaryPosition::GroupFooter).kind, SummaryKind::Average);
    EXPECT_EQ(view.column(QStringLiteral("ODA_NO"))->summary(SummaryPosition::Footer).kind, SummaryKind::None);
}

TEST(ReportGridRoutines, PageDesignLoadsIntoThePrintLinkAndBadOnesAreIgnored)
{
    ReportPrintLink link;
    link.landscape = false;
    link.marginLeft = 5000;
    link.pageHeaderLeft = QStringLiteral("Otel Ön Büro");
    link.pageFooterRight = QStringLiteral("Sayfa [Page#]");
    TTovReportDesigner d;
    d.PreviewDesign() = link.toDesign();
    ReportPrintLink read;
    LoadPageDesign(read, d);
    EXPECT_EQ(read, link);
    d.PreviewDesign() = QByteArray("this is not a page design at all");
    ReportPrintLink untouched;
    LoadPageDesign(untouched, d);
    EXPECT_EQ(untouched, ReportPrintLink());
}

} // namespace
} // namespace tov::test
