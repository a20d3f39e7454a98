// The grid's layout text: written format, round trips, and how a text is applied onto the
// columns a grid already has.
#include "platform/grid/GridLayout.h"
#include "platform/text/IniFile.h"

#include <gtest/gtest.h>

using namespace tov::grid;

namespace {

// The strings go through fromUtf8 because captions hold letters such as "ı" and "Ü". Fields not
// set here keep the defaults of GridColumn, for instance width 100 and group and sort index -1,
// and the expected texts below depend on those.
GridColumn col(const char *field, const char *caption, int id)
{
    GridColumn c;
    c.fieldName = QString::fromUtf8(field);
    c.caption = QString::fromUtf8(caption);
    c.id = id;
    return c;
}

// The grid is taken by value, so the caller's layout stays untouched and can serve for several
// calls. With no grid given, the text lands on an empty layout and each section has to create its
// column.
GridLayout applied(const QString &text, GridLayout onto = {})
{
    applyLayoutText(onto, text);
    return onto;
}

struct RoundTrip {
    const char *name;
    GridLayout layout;
};

// The layouts are compared whole after reading, so each one must already be in the form that
// reading yields: ids counting from 1 in column order, group and sort indices counting from 0
// without gaps.
std::vector<RoundTrip> roundTrips()
{
    std::vector<RoundTrip> out;
    {
        GridLayout l;
        l.columns = {col("ODANO", "Oda No", 1), col("ADI", "Misafir Adı", 2)};
        out.push_back({"plain", l});
    }
    {
        GridLayout l;
        // The first caption has outer spaces and quotes, which a reader that trims or unquotes
        // values would lose.
        l.columns = {col("ADI", "  Misafir \"Adı\" ", 1), col("ULKE", "Ülke", 2), col("TUTAR", "Tutar", 3),
                     col("GECE", "Gece", 4)};
        l.columns[0].width = 240;
        l.columns[1].groupIndex = 0;
        l.columns[1].sortOrder = SortOrder::Descending;
        // Sort order is independent of column position: ULKE sorts first with index 0 and GECE
        // second with index 1, while TUTAR between them is unsorted.
        l.columns[1].sortIndex = 0;
        l.columns[3].sortOrder = SortOrder::Ascending;
        l.columns[3].sortIndex = 1;
        l.columns[2].visible = false;
        l.columns[2].summary(SummaryPosition::Footer) = {SummaryKind::Sum, "#,##0.00"};
        l.columns[2].summary(SummaryPosition::GroupFooter) = {SummaryKind::Average, "0.0"};
        // A summary with a kind but an empty format has to survive too, so an empty format must
        // not be read as no summary.
        l.columns[3].summary(SummaryPosition::Group) = {SummaryKind::Count, ""};
        out.push_back({"grouping, sorting, summaries, odd caption", l});
    }
    {
        GridLayout l;
        l.columns = {col("CARIKODU", "Cari", 1), col("TARIH", "Tarih", 2)};
        GridColumn &c = l.columns[0];
        c.alternateCaption = "SELECT KODU,ADI FROM CARI";
        c.tag = 1;
        c.defaultValue1 = "BUGUN";
        c.defaultValue2 = "BUGUN+30";
        c.properties = "TcxLookupComboBoxProperties";
        c.keyFieldNames = "KODU";
        c.listFieldNames = "ADI";
        c.alignment = 2;
        l.columns[1].properties = "TcxDateEditProperties";
        l.columns[1].displayFormat = "dd.mm.yyyy hh:nn";
        l.columns[1].dateKind = 1;
        // One key contains a dot and one value an equals sign: the key must be kept whole and the
        // value split off at the first "=" only.
        l.columns[1].extraKeys = {{"Renk", "$00CEDEFF"}, {"Gelecek.Ayar", "x=1"}};
        out.push_back({"editor properties and unknown keys", l});
    }
    {
        GridLayout l;
        l.columns = {col("KNO", "KNo", 1), col("ADI", "Misafir Adı", 2), col("CITARIHI", "Geliş", 3)};
        l.bands = {GridBand{"Misafir", true}, GridBand{"Konaklama", false}};
        // A column refers to its band by position in the bands list, so both lists have to come
        // back in the same order.
        l.columns[0].band = 0;
        l.columns[1].band = 0;
        l.columns[2].band = 1;
        out.push_back({"bands", l});
    }
    return out;
}

} // namespace

// Index comes from the column's position and ID from its id, hence 0 and 2 here. Only the footer
// summary is set, so the other two positions write no keys at all, whereas unset properties are
// written as empty or -1.
TEST(LayoutText, WritesOneSectionPerColumnInItsFormat)
{
    GridLayout l;
    l.columns = {col("STOKKODU", "Stok Kodu", 2)};
    l.columns[0].summary(SummaryPosition::Footer) = {SummaryKind::Count, "0"};
    const QString expected = QStringLiteral(
        "[STOKKODU]\r\nIndex=0\r\nID=2\r\nCaption=Stok Kodu\r\nFieldName=STOKKODU\r\nVisible=1\r\nWidth=100\r\n"
        "GroupIndex=-1\r\nSortOrder=0\r\nSortIndex=-1\r\nAlternateCaption=\r\nTag=0\r\nDefaultValue1=\r\n"
        "DefaultValue2=\r\nProperties=\r\nProperties.KeyFieldNames=\r\nProperties.ListFieldNames=\r\n"
        "Properties.DisplayFormat=\r\nProperties.Kind=-1\r\nProperties.Alignment=-1\r\n"
        "Summary.FooterKind=4\r\nSummary.FooterFormat=0\r\n\r\n");
    EXPECT_EQ(layoutToText(l).toStdString(), expected.toStdString());
}

TEST(LayoutText, RoundTripsOntoAnEmptyGridAndOntoAChangedOne)
{
    for (const RoundTrip &c : roundTrips()) {
        const QString text = layoutToText(c.layout);
        EXPECT_EQ(applied(text), c.layout) << c.name << "\n" << text.toStdString();

        // A grid whose user moved, resized, hid and regrouped everything comes back as saved.
        GridLayout changed = c.layout;
        // Only the Index keys can undo this: the plain case becomes ADI, ODANO and must return to
        // ODANO, ADI.
        std::reverse(changed.columns.begin(), changed.columns.end());
        for (GridColumn &g : changed.columns) {
            g.width += 33;
            g.visible = !g.visible;
            g.groupIndex = 0;
            g.sortOrder = SortOrder::Ascending;
            g.caption += "?";
            // This key is in none of the texts, so it must vanish: a section replaces the unknown
            // keys of its column and does not merge with them. The same goes for the Max footer on
            // columns whose section has no summary keys.
            g.extraKeys = {{"Eski", "1"}};
            g.summary(SummaryPosition::Footer) = {SummaryKind::Max, "x"};
        }
        // By now all columns claim group index 0, and formerly unsorted ones are Ascending with
        // sort index -1, so the indices are put in order before the layout stands in for a real
        // grid.
        changed.normalize();
        EXPECT_EQ(applied(text, changed), c.layout) << c.name;
        // Writing the result again must give the identical text, so repeated saving and loading
        // does not drift.
        EXPECT_EQ(layoutToText(applied(text, changed)), text) << c.name;
    }
}

TEST(LayoutText, MissingKeysLeaveTheColumnAsItIs)
{
    GridLayout grid;
    grid.columns = {col("A", "A", 1), col("B", "B", 2), col("C", "C", 3)};
    // 77 differs from the default of 100, so the check below can tell a kept width from a reset
    // one.
    grid.columns[1].width = 77;
    grid.columns[1].properties = "TcxCurrencyEditProperties";
    grid.columns[1].displayFormat = "#,##0.00";
    grid.columns[1].alignment = 1;
    grid.columns[1].defaultValue1 = "old";
    grid.columns[1].summary(SummaryPosition::Footer) = {SummaryKind::Sum, "0"};

    // No Index or Width; Kind/Alignment -1 and empty Properties change nothing; the default
    // values and summaries are always set by the text (here: to none).
    const GridLayout l = applied(QStringLiteral("[b]\nCaption=Bee\nWidth=wide\nProperties=\nProperties.DisplayFormat=\n"
                                                "Properties.Kind=-1\nProperties.Alignment=-1\n"),
                                 grid);
    // Still three columns means that "[b]" matched column B regardless of case instead of adding a
    // fourth.
    ASSERT_EQ(l.columns.size(), 3);
    const GridColumn &b = l.columns[1];
    EXPECT_EQ(b.fieldName, "B");
    EXPECT_EQ(b.caption, "Bee");
    // "wide" is not a number, and such a value counts like a missing key.
    EXPECT_EQ(b.width, 77);
    EXPECT_EQ(b.properties, "TcxCurrencyEditProperties");
    EXPECT_EQ(b.displayFormat, "#,##0.00");
    EXPECT_EQ(b.alignment, 1);
    // The section has no DefaultValue1 key, yet "old" is cleared, unlike the width above.
    EXPECT_EQ(b.defaultValue1, "");
    EXPECT_EQ(b.summary(SummaryPosition::Footer).kind, SummaryKind::None);
}

TEST(LayoutText, SectionsMoveColumnsAndAddMissingOnes)
{
    GridLayout grid;
    // The text begins with a byte order mark, which must not become part of the first section's
    // name.
    grid.columns = {col("A", "A", 1), col("B", "B", 2), col("C", "C", 3)};
    // The import of text-template reports writes sections like this one, with far indices.
    const GridLayout l = applied(QStringLiteral("\xFEFF[STOKKODU]\r\nIndex=1\r\nID=2\r\nCaption=Stok Kodu\r\n"
                                                "FieldName=STOKKODU\r\nVisible=1\r\n\r\n[A]\r\nIndex=13\r\n"),
                                 grid);
    // Sections apply in text order: A B C gains STOKKODU at the end, moving it to 1 gives A
    // STOKKODU B C, and index 13 then sends A behind C.
    QStringList order;
    for (const GridColumn &c : l.columns)
        order << c.fieldName;
    // STOKKODU is added last and moved to 1; A then goes past the end, so last.
    EXPECT_EQ(order, QStringList({"STOKKODU", "B", "C", "A"}));
    EXPECT_EQ(l.columns[0].caption, "Stok Kodu");
    // The text asks for ID 2, which B already has, so the new column gets the next free one after
    // 3.
    EXPECT_EQ(l.columns[0].id, 4); // IDs are the grid's own
}

TEST(LayoutText, SortAndGroupIndicesKeepNumericOrder)
{
    GridLayout grid;
    QString text;
    // Twelve columns are needed to reach two-digit indices, where comparing as text would put "10"
    // before "2".
    for (int i = 0; i < 12; ++i) {
        grid.columns.push_back(col(QStringLiteral("F%1").arg(i).toUtf8().constData(), "x", i + 1));
        // Sort index 11 - i on column i: sorted by number, "10" comes after "9".
        text += QStringLiteral("[F%1]\nSortOrder=1\nSortIndex=%2\nGroupIndex=%3\n").arg(i).arg(11 - i).arg(i % 3 == 0 ? 30 - i : -1);
    }
    const GridLayout l = applied(text, grid);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(l.columns[i].sortIndex, 11 - i);
    // The text gives columns 0, 3, 6 and 9 the group indices 30, 27, 24 and 21. Only their order
    // counts: the smallest, 21 on column 9, becomes 0 and the rest follow without gaps.
    EXPECT_EQ(l.columns[9].groupIndex, 0);
    EXPECT_EQ(l.columns[6].groupIndex, 1);
    EXPECT_EQ(l.columns[3].groupIndex, 2);
    EXPECT_EQ(l.columns[0].groupIndex, 3);
}

TEST(LayoutText, OneFileHoldsTheLayoutsOfSeveralGrids)
{
    GridLayout list, detail;
    list.columns = {col("ADI", "Misafir Adı", 1)};
    // Both grids have an ADI column, so only the prefix keeps their sections apart in the shared
    // file.
    detail.columns = {col("ADI", "Detay Adı", 1), col("TUTAR", "Tutar", 2)};
    tov::text::IniFile ini = tov::text::IniFile::fromText(QStringLiteral("[Diger]\nAnahtar=deger\n"));
    writeLayout(list, ini, QStringLiteral("DBG."));
    writeLayout(detail, ini, QStringLiteral("DBD."));
    list.columns[0].caption = "Yeni";
    writeLayout(list, ini, QStringLiteral("DBG.")); // rewriting one grid leaves the others

    GridLayout l1, l2;
    // The lower-case prefix must find the sections written under "DBG.".
    readLayout(l1, ini, QStringLiteral("dbg."));
    readLayout(l2, ini, QStringLiteral("DBD."));
    // Equality also shows that the new caption replaced the old one and that no column of the
    // other grid was picked up.
    EXPECT_EQ(l1, list);
    EXPECT_EQ(l2, detail);
    EXPECT_EQ(ini.readString("Diger", "Anahtar"), "deger");
}
