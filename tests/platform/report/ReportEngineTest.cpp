// Preparing layouts into pages: every band kind in its place, groups, master/detail,
// aggregates, page totals, stretching texts, label columns, and the faults of bad layouts.
#include "ReportFixture.h"

#include "platform/report/TextMetrics.h"
#include "platform/ui/Clock.h"

#include <QBuffer>
#include <QRegularExpression>

using namespace tov::report;
using namespace tov::report::testing;

namespace {

// A detail that follows its master: the rows whose key equals the master's current key.
class FollowingSource : public ReportDataSource {
public:
    // Keeps a reference to the master, so the master must outlive this source. masterKey is the
    // index of the master's column that is compared with the first half of each row.
    FollowingSource(ReportDataSource &master, int masterKey, QVector<QPair<int, QString>> rows)
        : master_(master), key_(masterKey), rows_(std::move(rows)) {}
    int fieldCount() const override { return 2; }
    QString fieldName(int i) const override { return i == 0 ? QStringLiteral("KEY") : QStringLiteral("ITEM"); }
    // The filter is applied here and nowhere else: moving the master does not change the view
    // until first() is called again. The engine therefore has to restart the detail for each
    // master row. Matching rows keep their given order, and no match leaves an empty view that is
    // at its end at once.
    void first() override
    {
        view_.clear();
        const int k = master_.value(key_).toInt();
        for (const auto &r : rows_)
            if (r.first == k)
                view_ << r;
        pos_ = 0;
    }
    void next() override { ++pos_; }
    void prior() override { pos_ = qMax(0, pos_ - 1); }
    bool eof() const override { return pos_ >= view_.size(); }
    // Past the end both fields give an invalid QVariant, so view_ is never indexed out of range
    // there.
    QVariant value(int f) const override { return eof() ? QVariant() : f == 0 ? QVariant(view_[pos_].first) : QVariant(view_[pos_].second); }
    int recordCount() override { return int(view_.size()); }
    // Counts from 1 within the filtered view, not within all rows; past the end it is
    // recordCount() + 1.
    int recNo() const override { return pos_ + 1; }

private:
    ReportDataSource &master_;
    int key_;
    QVector<QPair<int, QString>> rows_, view_;
    int pos_ = 0;
};

QStringList pageTexts(const PreparedReport &r, int page) { return r.texts(page); }

struct DumpLine {
    QString kind;
    double x, y, w, h;
    QString text;
};
// Flattens a page into plain values, resolving each text's box through the report because the
// rectangle is not read from the text itself. The order of pg.texts is kept, and tests below rely
// on it when they index the result.
std::vector<DumpLine> textsOf(const PreparedReport &r, int page)
{
    std::vector<DumpLine> out;
    const PreparedPage &pg = r.pages[size_t(page)];
    for (size_t i = 0; i < pg.texts.size(); ++i) {
        const QRectF rc = r.rect(pg.texts[i]);
        out.push_back({QStringLiteral("text"), rc.x(), rc.y(), rc.width(), rc.height(), pg.text(i)});
    }
    return out;
}
// The first match wins. The pointer leads into the given vector, so callers keep that vector in a
// named variable while they use the result.
const DumpLine *findText(const std::vector<DumpLine> &lines, const QString &text)
{
    for (const auto &l : lines)
        if (l.text == text)
            return &l;
    return nullptr;
}

// The heights matter to the position checks: title 40, page header 20 and column header 20 put the
// first row 80 px below the top margin. Rows are 18 px and the page footer takes 20 px at the
// bottom. The same layout also serves the progress test.
Layout listLayout()
{
    ReportObject sum = text(QStringLiteral("Sum"), 300, 0, 100, 16, QStringLiteral("[SUM(<frDB.\"AMOUNT\">,MasterData1)]"));
    sum.formatKind = FormatKind::Number;
    sum.format = QStringLiteral("%2.2n");
    Band header = band(BandKind::Header, QStringLiteral("Header1"), 20, {text(QStringLiteral("H"), 0, 0, 100, 16, QStringLiteral("Ad"))});
    // Without this the column header would be printed once, above the first row, and the later
    // pages would start with bare rows.
    header.reprintOnNewPage = true;
    return layoutOf({
        band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 40, {text(QStringLiteral("Memo1"), 0, 0, 300, 20, QStringLiteral("MİSAFİR LİSTESİ"))}),
        band(BandKind::PageHeader, QStringLiteral("PageHeader1"), 20, {text(QStringLiteral("Kosullar"), 0, 0, 300, 16, QStringLiteral("Koşul"))}),
        header,
        dataBand(QStringLiteral("MasterData1"), QStringLiteral("frDB"), 18,
                 {text(QStringLiteral("Memo4"), 0, 0, 100, 16, QStringLiteral("[Line#]. [frDB.\"NAME\"]")),
                  text(QStringLiteral("Memo5"), 300, 0, 100, 16, QStringLiteral("[frDB.\"AMOUNT\"]"))}),
        band(BandKind::Footer, QStringLiteral("Footer1"), 20, {sum}),
        band(BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 20,
             {text(QStringLiteral("Cnt"), 0, 0, 200, 16, QStringLiteral("Listelenen [MasterData1.Dataset.RecordCount] / [COUNT(MasterData1)]"))}),
        band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 20, {text(QStringLiteral("P"), 0, 0, 200, 16, QStringLiteral("Sayfa : [Page#]/[TotalPages#]"))}),
    });
}

} // namespace

TEST(ReportEngine, ListReportPlacesEveryBandAndCountsPagesInTwoPasses)
{
    // On page 1, 1047 - 80 - 20 leaves 947 px, room for 52 rows of 18 px. Later pages lose 20 px
    // each to page header, column header and page footer, which leaves 987 px or 54 rows. 120 rows
    // thus need a third page.
    auto src = guests(120);
    ReportEngine engine(listLayout());
    engine.bind(QStringLiteral("frDB"), src.get());
    const PreparedReport r = engine.prepare();
    // A4 portrait, 10 mm margins: 1047 px of body; rows of 18 px
    ASSERT_GE(r.pageCount(), 3);
    const int pages = r.pageCount();
    for (int p = 0; p < pages; ++p) {
        const QStringList t = pageTexts(r, p);
        // Page 1 must already show the final page total, which is known only after the last row
        // has been placed. The exact count also catches a footer printed twice.
        EXPECT_EQ(t.count(QStringLiteral("Sayfa : %1/%2").arg(p + 1).arg(pages)), 1) << "page " << p + 1;
        EXPECT_EQ(t.count(QStringLiteral("Koşul")), 1);
        EXPECT_EQ(t.count(QStringLiteral("Ad")), 1) << "the header repeats on every page";
        EXPECT_EQ(t.contains(QStringLiteral("MİSAFİR LİSTESİ")), p == 0);
    }
    const QStringList all = r.texts();
    // The pattern needs a line number and a dot before the name, so the count covers data rows
    // alone and finds lost or repeated rows at page breaks.
    EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^\\d+\\. Misafir"))).size(), 120);
    EXPECT_TRUE(all.contains(QStringLiteral("120. Misafir 120")));
    EXPECT_TRUE(all.contains(QStringLiteral("7.200,00"))); // sum of i + 0.5 for i < 120
    EXPECT_TRUE(all.contains(QStringLiteral("Listelenen 120 / 120")));
    EXPECT_TRUE(all.contains(QStringLiteral("0,5")));

    // positions: the title at the top margin, the page header below it, rows 18 px apart, the
    // page footer at the bottom of the body
    const auto first = textsOf(r, 0);
    const double top = mmToPx(10), left = mmToPx(10);
    EXPECT_NEAR(findText(first, QStringLiteral("MİSAFİR LİSTESİ"))->y, top, 0.01);
    EXPECT_NEAR(findText(first, QStringLiteral("Koşul"))->y, top + 40, 0.01);
    EXPECT_NEAR(findText(first, QStringLiteral("Ad"))->y, top + 60, 0.01);
    EXPECT_NEAR(findText(first, QStringLiteral("1. Misafir 1"))->y, top + 80, 0.01);
    EXPECT_NEAR(findText(first, QStringLiteral("2. Misafir 2"))->y, top + 98, 0.01);
    EXPECT_NEAR(findText(first, QStringLiteral("1. Misafir 1"))->x, left, 0.01);
    EXPECT_NEAR(findText(first, QStringLiteral("0,5"))->x, left + 300, 0.01);
    // The body ends 287 mm from the top edge of the 297 mm page, and the footer band is 20 px
    // high. It stays at the bottom however far the rows reach.
    EXPECT_NEAR(findText(first, QStringLiteral("Sayfa : 1/%1").arg(pages))->y, mmToPx(297 - 10) - 20, 0.01);
    // no row runs into the page footer
    for (int p = 0; p < pages; ++p)
        for (const auto &l : textsOf(r, p))
            if (!l.text.startsWith(QStringLiteral("Sayfa")))
                EXPECT_LE(l.y + 18, mmToPx(287) - 20 + 0.01) << l.text.toStdString();
}

TEST(ReportEngine, NestedGroupsPrintHeadersAndFootersWithTheirOwnSums)
{
    // ROOM changes every 3 rows; FLOOR (ROOM / 2) every 6
    auto src = std::make_unique<MemoryDataSource>(QStringList{QStringLiteral("FLOOR"), QStringLiteral("ROOM"), QStringLiteral("AMOUNT")});
    // Integer division gives floors 0 and 1, and rooms 100 to 103 with three rows each. With 10
    // per row a room sums to 30, a floor to 60 and the report to 120.
    for (int i = 0; i < 12; ++i)
        src->addRow({i / 6, 100 + i / 3, 10});
    Band g1 = band(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 16, {text(QStringLiteral("G1"), 0, 0, 100, 16, QStringLiteral("Kat [frDB.\"FLOOR\"]"))});
    g1.condition = QStringLiteral("frDB.\"FLOOR\"");
    Band g2 = band(BandKind::GroupHeader, QStringLiteral("GroupHeader2"), 16, {text(QStringLiteral("G2"), 0, 0, 100, 16, QStringLiteral("Oda [frDB.\"ROOM\"]"))});
    // A condition may be written with or without angle brackets; the outer group uses the bare
    // form.
    g2.condition = QStringLiteral("<frDB.\"ROOM\">");
    // Group headers stand outermost first and the footers in reverse, so the inner group closes
    // before the outer one. The same SUM text is used in all three places; the band it stands in
    // decides which rows it covers.
    ReportEngine engine(layoutOf({
        g1,
        g2,
        dataBand(QStringLiteral("MasterData1"), QStringLiteral("frDB"), 16, {text(QStringLiteral("D"), 0, 0, 100, 16, QStringLiteral("r[Line#]"))}),
        band(BandKind::GroupFooter, QStringLiteral("GroupFooter2"), 16,
             {text(QStringLiteral("F2"), 0, 0, 200, 16, QStringLiteral("oda [frDB.\"ROOM\"] top [SUM(<frDB.\"AMOUNT\">,MasterData1)]"))}),
        band(BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 16,
             {text(QStringLiteral("F1"), 0, 0, 200, 16, QStringLiteral("kat [frDB.\"FLOOR\"] top [SUM(<frDB.\"AMOUNT\">,MasterData1)] say [COUNT(MasterData1)]"))}),
        band(BandKind::ReportSummary, QStringLiteral("S"), 16, {text(QStringLiteral("T"), 0, 0, 200, 16, QStringLiteral("genel [SUM(<frDB.\"AMOUNT\">,MasterData1)] ort [AVG(<frDB.\"AMOUNT\">,MasterData1)] [MIN(<frDB.\"ROOM\">,MasterData1)]-[MAX(<frDB.\"ROOM\">,MasterData1)]"))}),
    }));
    engine.bind(QStringLiteral("frDB"), src.get());
    const PreparedReport r = engine.prepare();
    // A group's end shows only when the next row has another key, yet its footer must still print
    // the old one: "oda 100 top 30" comes before "Oda 101". Line# runs on across groups, so room
    // 101 starts with r4. At row 7 both keys change, and the footers close from the inside out
    // before the new headers open.
    const QStringList expected = {
        QStringLiteral("Kat 0"), QStringLiteral("Oda 100"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"),
        QStringLiteral("oda 100 top 30"), QStringLiteral("Oda 101"), QStringLiteral("r4"), QStringLiteral("r5"), QStringLiteral("r6"),
        QStringLiteral("oda 101 top 30"), QStringLiteral("kat 0 top 60 say 6"), QStringLiteral("Kat 1"), QStringLiteral("Oda 102"),
        QStringLiteral("r7"), QStringLiteral("r8"), QStringLiteral("r9"), QStringLiteral("oda 102 top 30"), QStringLiteral("Oda 103"),
        QStringLiteral("r10"), QStringLiteral("r11"), QStringLiteral("r12"), QStringLiteral("oda 103 top 30"),
        QStringLiteral("kat 1 top 60 say 6"), QStringLiteral("genel 120 ort 10 100-103"),
    };
    EXPECT_EQ(r.texts(), expected);
}

TEST(ReportEngine, GroupHeaderCanStartANewPage)
{
    auto src = guests(9); // rooms 100, 101, 102
    Band g = band(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 16, {text(QStringLiteral("G"), 0, 0, 100, 16, QStringLiteral("Oda [frDB.\"ROOM\"]"))});
    g.condition = QStringLiteral("frDB.\"ROOM\"");
    g.startNewPage = true;
    ReportEngine engine(layoutOf({g, dataBand(QStringLiteral("MasterData1"), QStringLiteral("frDB"), 16,
                                              {text(QStringLiteral("D"), 0, 0, 100, 16, QStringLiteral("[frDB.\"NAME\"]"))})}));
    engine.bind(QStringLiteral("frDB"), src.get());
    const PreparedReport r = engine.prepare();
    // Three groups give three pages, not four: the first group must not push itself off the still
    // empty first page.
    ASSERT_EQ(r.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(r.texts(p).front(), QStringLiteral("Oda %1").arg(100 + p));
}

TEST(ReportEngine, MasterDetailRunsTheDetailForEveryMasterRow)
{
    auto master = guests(3);
    // Column 1 of the master is the key. All three guests have key 100, so each gets the two rows
    // of 100, and "su" with key 101 is never printed.
    FollowingSource detail(*master, 1, {{100, QStringLiteral("çay")}, {100, QStringLiteral("kahve")}, {101, QStringLiteral("su")}});
    ReportEngine engine(layoutOf({
        dataBand(QStringLiteral("MasterData1"), QStringLiteral("frDB"), 16, {text(QStringLiteral("M"), 0, 0, 100, 16, QStringLiteral("[frDB.\"NAME\"]"))}),
        band(BandKind::Header, QStringLiteral("Header2"), 16, {text(QStringLiteral("DH"), 20, 0, 100, 16, QStringLiteral("kalemler"))}),
        [] {
            // The detail band is built by hand because it needs another band kind and its own data
            // set name.
            Band d = band(BandKind::DetailData, QStringLiteral("DetailData1"), 16,
                          {text(QStringLiteral("D"), 20, 0, 100, 16, QStringLiteral("[Line#] [frDB2.\"ITEM\"]"))});
            d.dataSet = QStringLiteral("frDB2");
            return d;
        }(),
        band(BandKind::Footer, QStringLiteral("Footer2"), 16, {text(QStringLiteral("DF"), 20, 0, 100, 16, QStringLiteral("[COUNT(DetailData1)] kalem"))}),
        band(BandKind::Footer, QStringLiteral("Footer1"), 16, {text(QStringLiteral("MF"), 0, 0, 100, 16, QStringLiteral("[COUNT(MasterData1)] misafir"))}),
    }));
    // Footer1 below the detail's footer belongs to the master without being told
    engine.bind(QStringLiteral("frDB"), master.get());
    engine.bind(QStringLiteral("frDB2"), &detail);
    const PreparedReport r = engine.prepare();
    // Header2 and Footer2 surround the detail rows of each guest and so repeat, while Footer1
    // prints once after the last guest. Line# and COUNT of the detail start again for every master
    // row: each guest shows 1, 2 and then "2 kalem", not a running 4 or 6.
    EXPECT_EQ(r.texts(), (QStringList{QStringLiteral("Misafir 1"), QStringLiteral("kalemler"), QStringLiteral("1 çay"), QStringLiteral("2 kahve"),
                                       QStringLiteral("2 kalem"), QStringLiteral("Misafir 2"), QStringLiteral("kalemler"), QStringLiteral("1 çay"),
                                       QStringLiteral("2 kahve"), QStringLiteral("2 kalem"), QStringLiteral("Misafir 3"), QStringLiteral("kalemler"),
                                       QStringLiteral("1 çay"), QStringLiteral("2 kahve"), QStringLiteral("2 kalem"), QStringLiteral("3 misafir")}));
    // a master row without detail rows prints neither the detail's header nor its footer
    MemoryDataSource other({QStringLiteral("NAME"), QStringLiteral("ROOM")});
    // Key 106 matches no detail row.
    other.addRow({QStringLiteral("Boş"), 101 + 5});
    FollowingSource none(other, 1, {{100, QStringLiteral("çay")}});
    // Binding a name again replaces its source, and the next prepare starts afresh: the master
    // count is 1, with nothing left over from the three earlier guests.
    engine.bind(QStringLiteral("frDB"), &other);
    engine.bind(QStringLiteral("frDB2"), &none);
    EXPECT_EQ(engine.prepare().texts(), (QStringList{QStringLiteral("Boş"), QStringLiteral("1 misafir")}));
}

TEST(ReportEngine, StretchingTextsGrowTheirBandAndWrapWithinTheirWidth)
{
    const QString longText = QStringLiteral("Bu uzun bir açıklama metnidir ve dar bir kutuya sığmaz, bu yüzden satırlara bölünür.");
    ReportObject memo = text(QStringLiteral("Long"), 0, 2, 120, 16, QStringLiteral("[frDB.\"NOTE\"]"));
    memo.wordWrap = true;
    memo.stretch = true;
    Band data = dataBand(QStringLiteral("MasterData1"), QStringLiteral("frDB"), 20, {memo, text(QStringLiteral("Side"), 200, 0, 50, 16, QStringLiteral("yan"))});
    // Both flags are needed: the text's own flag lets its box grow, and the band's flag lets the
    // following rows move down.
    data.stretch = true;
    MemoryDataSource src({QStringLiteral("NOTE")});
    src.addRow({longText});
    src.addRow({QStringLiteral("kısa")});
    ReportEngine engine(layoutOf({data}));
    engine.bind(QStringLiteral("frDB"), &src);
    const PreparedReport r = engine.prepare();
    const auto t = textsOf(r, 0);
    // Two rows with two texts each, in row order, so index 0 is the long note and index 2 the
    // short one.
    ASSERT_EQ(t.size(), 4u);
    const QStringList lines = t[0].text.split(QLatin1Char('\n'));
    EXPECT_GE(lines.size(), 4);
    // Each break replaces exactly one space, so joining the lines with spaces must give the source
    // back. A lost word, a split word or a doubled space would show here.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), longText);
    // Measured with the metrics of the memo's own font, so the expected sizes follow whatever font
    // the machine provides.
    const QFontMetricsF &fm = metricsFor(memo.font);
    for (const auto &line : lines)
        EXPECT_LE(fm.horizontalAdvance(line), 120 - 4 + 0.01) << line.toStdString();
    // The box height comes from the wrapped lines plus 2 px. The band grows to the memo's top
    // offset of 2 plus this height, which is where the next band begins.
    EXPECT_NEAR(t[0].h, lines.size() * fm.lineSpacing() + 2, 0.01);
    // the next row starts below the grown band; the short text keeps its height
    EXPECT_NEAR(t[2].y, t[0].y + t[0].h + 2, 0.01); // both texts sit 2 px below their band's top
    EXPECT_EQ(t[2].text, QStringLiteral("kısa"));
    EXPECT_DOUBLE_EQ(t[2].h, 16);

    // without stretch the band keeps its height
    engine.layout().findBand(QStringLiteral("MasterData1"))->stretch = false;
    const auto t2 = textsOf(engine.prepare(), 0);
    EXPECT_NEAR(t2[2].y - t2[0].y, 20, 0.01);
}

TEST(ReportEngine, AutoWidthAndBandAlignment)
{
    ReportObject a = text(QStringLiteral("A"), 5, 0, 10, 16, QStringLiteral("geniş bir başlık"));
    // The designed width of 10 is replaced by the measured text width plus 4 px, the same 4 px
    // that wrapping leaves free within a box.
    a.autoWidth = true;
    ReportObject c = text(QStringLiteral("C"), 0, 20, 100, 16, QStringLiteral("orta"));
    c.bandAlign = BandAlign::Center;
    ReportObject w = text(QStringLiteral("W"), 50, 40, 10, 16, QStringLiteral("tam"));
    w.bandAlign = BandAlign::Width;
    ReportEngine engine(layoutOf({band(BandKind::ReportTitle, QStringLiteral("T"), 60, {a, c, w})}));
    const PreparedReport r = engine.prepare();
    const auto t = textsOf(r, 0);
    const double left = mmToPx(10), width = engine.layout().pages.front().printableWidthPx();
    EXPECT_NEAR(t[0].w, metricsFor(a.font).horizontalAdvance(a.text) + 4, 0.01);
    // Centred between the margins, not on the sheet. The printable width of A4 with 10 mm margins
    // is about 718 px, so a 100 px box starts about 309 px right of the left margin.
    EXPECT_NEAR(t[1].x, left + (width - 100) / 2, 0.01);
    // Width alignment overrides both the designed x of 50 and the designed width of 10.
    EXPECT_NEAR(t[2].x, left, 0.01);
    EXPECT_NEAR(t[2].w, width, 0.01);
}

TEST(ReportEngine, LabelColumnsFillFromLeftToRight)
{
    auto src = guests(7);
    Band labels = dataBand(QStringLiteral("MasterData1"), QStringLiteral("frDB"), 50, {text(QStringLiteral("L"), 0, 0, 150, 16, QStringLiteral("[frDB.\"NAME\"]"))});
    labels.columns = 3;
    labels.columnWidth = 200;
    labels.columnGap = 20;
    ReportEngine engine(layoutOf({labels, band(BandKind::ReportSummary, QStringLiteral("S"), 16, {text(QStringLiteral("E"), 0, 0, 50, 16, QStringLiteral("son"))})}));
    engine.bind(QStringLiteral("frDB"), src.get());
    const auto t = textsOf(engine.prepare(), 0);
    ASSERT_EQ(t.size(), 8u);
    const double left = mmToPx(10), top = mmToPx(10);
    for (int i = 0; i < 7; ++i) {
        // The step is the column width of 200 plus the gap of 20. Label 4, for example, lands in
        // column 1 of the second line: 220 px to the right and 50 px down.
        EXPECT_NEAR(t[size_t(i)].x, left + (i % 3) * 220, 0.01) << i;
        EXPECT_NEAR(t[size_t(i)].y, top + (i / 3) * 50, 0.01) << i;
    }
    // Seven labels make lines of 3, 3 and 1. The last line takes its full 50 px although only one
    // column is used, so the summary starts at 3 * 50.
    EXPECT_NEAR(t[7].y, top + 150, 0.01); // after the last, half-filled line
}

TEST(ReportEngine, HighlightsFirstPageHeightAndHiddenParts)
{
    auto src = guests(4);
    ReportObject row = text(QStringLiteral("Memo4"), 0, 0, 100, 16, QStringLiteral("[frDB.\"NAME\"]"));
    // Line# starts at 1 and a non-zero result counts as true, so rows 1 and 3 are highlighted.
    row.highlightCondition = QStringLiteral("<Line#> mod 2");
    row.highlightFill = QColor(Qt::yellow);
    ReportObject hidden = text(QStringLiteral("Hidden"), 0, 0, 100, 16, QStringLiteral("gizli"));
    hidden.visible = false;
    Band hiddenBand = band(BandKind::PageHeader, QStringLiteral("PH"), 30, {text(QStringLiteral("X"), 0, 0, 10, 10, QStringLiteral("yok"))});
    hiddenBand.visible = false;
    ReportEngine engine(layoutOf({hiddenBand, dataBand(QStringLiteral("MasterData1"), QStringLiteral("frDB"), 400, {row, hidden})}));
    // Four rows need 1600 px while a normal A4 body has about 1047, so without this height the
    // report would break after the second row.
    engine.layout().setFirstPageHeight(100000);
    engine.bind(QStringLiteral("frDB"), src.get());
    const PreparedReport r = engine.prepare();
    ASSERT_EQ(r.pageCount(), 1); // 4 rows of 400 px fit the long first page
    EXPECT_EQ(r.texts(), (QStringList{QStringLiteral("Misafir 1"), QStringLiteral("Misafir 2"), QStringLiteral("Misafir 3"), QStringLiteral("Misafir 4")}));
    // Hidden objects leave no entry at all, so the index equals the row. The fill is found by way
    // of geometry and style: a text refers to a geometry, which refers to a style. The same memo
    // must therefore end up with different styles in highlighted and plain rows.
    const auto &texts = r.pages[0].texts;
    EXPECT_EQ(r.styles[r.geometries[texts[0].geometry].style].fill, QColor(Qt::yellow));
    EXPECT_FALSE(r.styles[r.geometries[texts[1].geometry].style].fill.isValid());
    EXPECT_EQ(r.styles[r.geometries[texts[2].geometry].style].fill, QColor(Qt::yellow));
}

TEST(ReportEngine, VariablesCallbacksAndDates)
{
    // Fixes the time used for [Date] and [Time]. The scope object has to stay alive until prepare
    // has run.
    tov::ui::FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 5)));
    tov::ui::ScopedClock useClock(clock);
    Layout l = layoutOf({band(BandKind::ReportTitle, QStringLiteral("T"), 60,
                              {text(QStringLiteral("A"), 0, 0, 300, 16, QStringLiteral("[Date] [Time] [AKTIFDONEMAY]/[USER] [GETRECORDID] [Yaziyla(5)]"))})});
    l.setVariable(QStringLiteral("AKTIFDONEMAY"), QStringLiteral("5"));
    ReportEngine engine(l);
    engine.setValueCallback([](const QString &name, QVariant *v) {
        // compare() gives 0 for equal names, so a non-zero result means some other name. Returning
        // false tells the engine that the callback does not know it.
        if (name.compare(QLatin1String("USER"), Qt::CaseInsensitive))
            return false;
        *v = QStringLiteral("ADMIN");
        return true;
    });
    engine.setFunctionCallback([](const QString &name, const QVariantList &args, QVariant *v) {
        // Function names arrive in upper case: the layout says Yaziyla, while the comparison is
        // made with YAZIYLA.
        if (name == u"GETRECORDID")
            *v = 42;
        else if (name == u"YAZIYLA")
            *v = QStringLiteral("beş(%1)").arg(args.value(0).toInt());
        else
            return false;
        return true;
    });
    EXPECT_EQ(engine.prepare().texts(), QStringList{QStringLiteral("06.05.2024 14:30:05 5/ADMIN 42 beş(5)")});
}

TEST(ReportEngine, BadLayoutsStopWithAClearMessage)
{
    auto src = guests(3);
    // Each message must name the part at fault, so that the writer of a layout can find it. Only a
    // fragment is compared, which leaves the wording around it free. The fifth case fails on the
    // band's own data set although its text is valid.
    const struct {
        const char *text;
        const char *dataSet;
        const char *message;
    } cases[] = {
        {"[frDB9.\"NAME\"]", "frDB", "bilinmeyen veri kümesi 'frDB9'"},
        {"[frDB.\"NOPE\"]", "frDB", "'frDB' veri kümesinde 'NOPE' alanı yok"},
        {"[1 +]", "frDB", "İfade çözümlenemedi: [1 +]"},
        {"[SUM(<frDB.\"AMOUNT\">,MasterData7)]", "frDB", "MasterData7"},
        {"[frDB.\"NAME\"]", "frDB5", "bilinmeyen veri kümesine bağlı: 'frDB5'"},
        {"[Unknown]", "frDB", "Bilinmeyen ad: Unknown"},
        {"[NoFunc(1)]", "frDB", "Bilinmeyen işlev: NOFUNC"},
    };
    for (const auto &c : cases) {
        ReportEngine engine(layoutOf({dataBand(QStringLiteral("MasterData1"), QString::fromUtf8(c.dataSet), 16,
                                               {text(QStringLiteral("Memo4"), 0, 0, 100, 16, QString::fromUtf8(c.text))})}));
        engine.bind(QStringLiteral("frDB"), src.get());
        // Reaching the line after prepare is itself a failure: a bad layout must stop the report
        // and not print an empty value. Every case has a fresh engine, so no case depends on the
        // one before.
        try {
            engine.prepare();
            ADD_FAILURE() << "prepared: " << c.text;
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.text << " -> " << e.message().toStdString();
        }
    }
    // A group header without a condition cannot tell when its group changes, so it is refused and
    // not treated as one big group.
    Band g = band(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 10);
    ReportEngine noCondition(layoutOf({g, dataBand(QStringLiteral("MasterData1"), QStringLiteral("frDB"), 16, {})}));
    noCondition.bind(QStringLiteral("frDB"), src.get());
    EXPECT_THROW(noCondition.prepare(), ReportError);
}

TEST(ReportEngine, MissingPictureIsAWarningAndEmbeddedPicturesArePlaced)
{
    ReportObject missing;
    missing.kind = ObjectKind::Picture;
    missing.name = QStringLiteral("Picture1");
    missing.pictureFile = QStringLiteral("/nonexistent/LOGO.JPG");
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    // Copied from the missing picture, so the file name has to be cleared; left in place, it would
    // keep pointing at the file that does not exist.
    ReportObject embedded = missing;
    embedded.name = QStringLiteral("Picture2");
    embedded.pictureFile.clear();
    embedded.pictureData = png;
    embedded.autoSize = true;
    ReportEngine engine(layoutOf({band(BandKind::ReportTitle, QStringLiteral("T"), 60, {missing, embedded})}));
    const PreparedReport r = engine.prepare();
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].contains(QStringLiteral("/nonexistent/LOGO.JPG")));
    // The missing picture gives a warning but no box, so the only entry is the embedded one. With
    // autoSize it takes the image's own 40 by 20 pixels. In the dump, 38 is the 10 mm margin of
    // 37.8 px, rounded.
    ASSERT_EQ(r.pages[0].pictures.size(), 1u);
    EXPECT_EQ(r.pages[0].pictures[0].rect.size(), QSizeF(40, 20));
    EXPECT_TRUE(r.dump().contains(QStringLiteral("picture 38,38 40x20")));
}

TEST(ReportEngine, ProgressReportsPagesAndCanCancel)
{
    auto src = guests(300);
    ReportEngine engine(listLayout());
    engine.bind(QStringLiteral("frDB"), src.get());
    QList<int> seen;
    // The callback is given the page number, and returning false stops the run. Page 1 passes and
    // page 2 cancels, so 2 must be the last number seen; a later one would mean that work went on
    // after the cancel.
    engine.setProgressCallback([&](int page) {
        seen << page;
        return page < 2;
    });
    EXPECT_THROW(engine.prepare(), ReportCancelled);
    EXPECT_EQ(seen.last(), 2);
    // An empty callback removes the old one, which would cancel again. The same engine must then
    // prepare the whole report, so a cancelled run may not leave it half finished.
    engine.setProgressCallback({});
    EXPECT_GT(engine.prepare().pageCount(), 2);
}

TEST(ReportEngine, DumpListsBoxesPerPage)
{
    auto src = guests(2);
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    line.width = 100;
    line.height = 0;
    ReportEngine engine(layoutOf({dataBand(QStringLiteral("MasterData1"), QStringLiteral("frDB"), 20,
                                           {text(QStringLiteral("M"), 10, 2, 100, 16, QStringLiteral("[frDB.\"NAME\"]")), line})}));
    engine.bind(QStringLiteral("frDB"), src.get());
    // The positions are rounded to whole pixels: 37.8 + 10 gives 48, and 37.8 + 2 gives 40. The
    // dump is grouped by kind, so the texts of both rows come before the first line. A text is
    // listed with position and size, a line with its two end points.
    EXPECT_EQ(engine.prepare().dump(), QStringLiteral("page 1 794x1123\n"
                                                      "text 48,40 100x16 \"Misafir 1\"\n"
                                                      "text 48,60 100x16 \"Misafir 2\"\n"
                                                      "line 38,38 138,38\n"
                                                      "line 38,58 138,58\n"));
}
