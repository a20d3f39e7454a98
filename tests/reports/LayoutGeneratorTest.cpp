// The layout made from a text template, checked object by object, then prepared.
#include "reports/LayoutGenerator.h"

#include "platform/report/ReportEngine.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tov::reports;
using namespace tov::report;

namespace {

// Three guests in two rooms, with the rows of room 101 next to each other so that a group on ODA
// breaks once. The tests count on these totals: TUTAR 1850.75 overall and 1750.50 for room 101,
// and ADET 6.
MemoryDataSource guests()
{
    // The names and the kinds are parallel lists, and each row below follows the same order.
    // Column numbers in a template count from zero along it, so ADI is 1.
    MemoryDataSource src({QStringLiteral("ODA"), QStringLiteral("ADI"), QStringLiteral("TUTAR"), QStringLiteral("ADET"), QStringLiteral("GIRIS"),
                          QStringLiteral("SAAT")},
                         {FieldKind::Text, FieldKind::Text, FieldKind::Float, FieldKind::Integer, FieldKind::DateTime, FieldKind::DateTime});
    src.addRow({QStringLiteral("101"), QStringLiteral("Ayşe"), 1500.5, 2, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 1), QTime(9, 5))});
    src.addRow({QStringLiteral("101"), QStringLiteral("Veli"), 250.0, 1, QDateTime(QDate(2024, 3, 2), QTime(0, 0)), QDateTime(QDate(2024, 3, 2), QTime(21, 40))});
    src.addRow({QStringLiteral("102"), QStringLiteral("Şule"), 100.25, 3, QDateTime(QDate(2024, 3, 3), QTime(0, 0)), QDateTime(QDate(2024, 3, 3), QTime(12, 0))});
    return src;
}

// The pointers refer to objects inside the layout passed in, so it must outlive the result and
// stay unchanged; a temporary would leave them dangling. Only the first page is searched, and an
// unknown band name gives an empty list.
std::vector<const ReportObject *> objectsOf(const Layout &l, const char *band)
{
    std::vector<const ReportObject *> out;
    for (const auto &b : l.pages.front().bands)
        if (b.name == QLatin1String(band))
            for (const auto &o : b.objects)
                out.push_back(&o);
    return out;
}

} // namespace

// Reads one template with a title, a heading row and a field row, and checks what each column took
// from its token and from the text above it.
TEST(LayoutGenerator, ReadsColumnsHeadingsFormatsAndSums)
{
    // The heading row stands two lines above the field row, with a ruled line between. The braces
    // after the row of > signs add no column, which is why the last index stays at 2.
    const QStringList lines = {
        QStringLiteral("            MİSAFİR LİSTESİ"),
        QStringLiteral(""),
        QStringLiteral("Adı                   Tutar     Adet"),
        QStringLiteral("--------------------------------------"),
        QStringLiteral("{[ADI            ]   [>TUTAR:2]  [+ADET]}"),
        QStringLiteral(">>>>>>>>>>"),
        QStringLiteral("{[IGNORED]}"),
    };
    const TemplateFieldTable t = AlanlariBelirle(lines, nullptr);
    EXPECT_EQ(t.title, QStringLiteral("MİSAFİR LİSTESİ"));
    ASSERT_EQ(t.lastIndex, 2);
    const AlanR &adi = t.fields[0], &tutar = t.fields[1], &adet = t.fields[2];
    EXPECT_EQ(adi.AlanAdi, QStringLiteral("ADI"));
    EXPECT_EQ(adi.Alignment, QStringLiteral("Left"));
    EXPECT_EQ(adi.DFormat, QString());
    EXPECT_FALSE(adi.AltToplam);
    // The width is that of the whole token with its brackets: 3 letters, 12 spaces and 2 brackets
    // make 17. For TUTAR below, the marker and the :2 count as well, giving 10.
    EXPECT_EQ(adi.GenisLik, 17);
    EXPECT_EQ(adi.KolonBaslik.trimmed(), QStringLiteral("Adı"));
    EXPECT_EQ(tutar.AlanAdi, QStringLiteral("TUTAR"));
    EXPECT_EQ(tutar.Alignment, QStringLiteral("Right"));
    // The :2 suffix is removed from the name but brings no decimals into the format; the > marker
    // alone gives the plain grouped pattern.
    EXPECT_EQ(tutar.DFormat, QStringLiteral("###,###"));
    EXPECT_FALSE(tutar.AltToplam);
    EXPECT_EQ(tutar.GenisLik, 10);
    EXPECT_EQ(adet.AlanAdi, QStringLiteral("ADET"));
    EXPECT_EQ(adet.Alignment, QStringLiteral("Right"));
    EXPECT_EQ(adet.DFormat, QStringLiteral("###,###"));
    // The + marker differs from > only in asking for a sum below the column.
    EXPECT_TRUE(adet.AltToplam);
    EXPECT_TRUE(t.groupField.isEmpty());
}

// Each marker is tried as the single field of a one-line template, so there is no heading row
// above it and no dataset behind it.
TEST(LayoutGenerator, MarkersTable)
{
    // A digit right after ~ or | sets the number of decimals, so ~1 gives one and |3 gives three,
    // while ~ alone gives two. The markers ~ and $ also ask for a sum, and | and € do not. A ^
    // makes the column the group field, and a lone # is kept as the name.
    const struct {
        const char *token;
        const char *name, *align, *format;
        bool sum, group;
    } cases[] = {
        {"[~TUTAR]", "TUTAR", "Right", "###,###.##", true, false},
        {"[~1TUTAR]", "TUTAR", "Right", "###,###.#", true, false},
        {"[|3KUR  ]", "KUR", "Right", "###,###.###", false, false},
        {"[|4KUR  ]", "KUR", "Right", "###,###.####", false, false},
        {"[$DOVIZ ]", "DOVIZ", "Right", "###,###.##", true, false},
        {"[€EURO  ]", "EURO", "Right", "###,###.##", false, false},
        {"[^ODA   ]", "ODA", "Left", "", false, true},
        {"[_ADI   ]", "ADI", "Left", "", false, false},
        {"[ADI:2  ]", "ADI", "Left", "", false, false},
        {"[#]", "#", "Left", "", false, false},
    };
    for (const auto &c : cases) {
        // The token is decoded as UTF-8 because the euro sign takes several bytes there and has to
        // arrive as one character.
        const TemplateFieldTable t = AlanlariBelirle({QStringLiteral("{") + QString::fromUtf8(c.token) + QStringLiteral("}")}, nullptr);
        ASSERT_EQ(t.lastIndex, 0) << c.token;
        EXPECT_EQ(t.fields[0].AlanAdi, QString::fromUtf8(c.name)) << c.token;
        EXPECT_EQ(t.fields[0].Alignment, QString::fromUtf8(c.align)) << c.token;
        EXPECT_EQ(t.fields[0].DFormat, QString::fromUtf8(c.format)) << c.token;
        EXPECT_EQ(t.fields[0].AltToplam, c.sum) << c.token;
        EXPECT_EQ(t.groupField, c.group ? QString::fromUtf8(c.name) : QString()) << c.token;
    }
}

TEST(LayoutGenerator, IndexNamesHeadingsAtTheLineStartAndAReversedBracket)
{
    MemoryDataSource src = guests();
    // ".1" takes the dataset's column at index 1; ".9" has none
    TemplateFieldTable t = AlanlariBelirle({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Baslik   Diger"),
                                             QStringLiteral("x"), QStringLiteral("{[.1   ] [.9   ]}")},
                                            &src);
    // A column number beyond the dataset still makes a field, only with an empty name, so the last
    // index is 1 rather than 0. The first heading is cut to 8 characters: the one before the
    // token's position plus the token's width of 7.
    ASSERT_EQ(t.lastIndex, 1);
    EXPECT_EQ(t.fields[0].AlanAdi, QStringLiteral("ADI"));
    EXPECT_EQ(t.fields[1].AlanAdi, QString());
    // the heading starting in the first column is taken whole
    EXPECT_EQ(t.fields[0].KolonBaslik, QStringLiteral("Baslik  "));
    // a "]" before any "[" ends the scan instead of looping
    t = AlanlariBelirle({QStringLiteral("{ ] [ADI]}")}, nullptr);
    // -1 stands for a table with no fields. The [ADI] after the stray bracket is not picked up
    // either.
    EXPECT_EQ(t.lastIndex, -1);
}

// Follows one template from its fields to the generated objects and then to the prepared text, so
// a mistake in placing, formatting or data binding shows at its own stage.
TEST(LayoutGenerator, BuildsThePortraitLayoutObjectByObject)
{
    MemoryDataSource src = guests();
    const TemplateFieldTable t = AlanlariBelirle({QStringLiteral("ODA LİSTESİ"), QStringLiteral(""), QStringLiteral("Oda Adı        Tutar    Adet Saat "),
                                                  QStringLiteral(""), QStringLiteral("{[ODA][ADI     ] [~TUTAR ] [+ADET] [SAAT]}")},
                                                 &src);
    GeneratorTexts texts;
    texts.userCode = QStringLiteral("ADMIN");
    texts.hotelName = QStringLiteral("PIRVO OTEL");
    texts.conditions = QStringLiteral("Tarih: 01.03.2024");
    const Layout l = AlanlariYarat(BuiltInLayout(), t, &src, texts);
    // W = 5 + 10 + 9 + 7 + 6 = 37 < 140: portrait, scale (718 - 3 * 4) / 37
    EXPECT_FALSE(l.pages.front().landscape);
    // 718 is the usable portrait width, and the four gaps of 3 between five columns come off
    // before scaling. 706 / 37 is about 19.08, so the widths become 95, 191, 172, 134 and 114,
    // which again add up to 706.
    const double scale = (718.0 - 12) / 37;
    // No column carries the ^ marker, so the generated layout must have no group bands.
    EXPECT_EQ(l.findBand(QStringLiteral("GroupHeader1")), nullptr);
    EXPECT_EQ(l.findBand(QStringLiteral("GroupFooter1")), nullptr);
    const auto heads = objectsOf(l, "Header1");
    ASSERT_EQ(heads.size(), 5u);
    const int widths[] = {5, 10, 9, 7, 6};
    double x = 0;
    for (int i = 0; i < 5; ++i) {
        const ReportObject &h = *heads[size_t(i)];
        EXPECT_DOUBLE_EQ(h.left, x) << i;
        EXPECT_DOUBLE_EQ(h.width, RoundHalfEven(widths[i] * scale)) << i;
        EXPECT_DOUBLE_EQ(h.top, 1);
        EXPECT_DOUBLE_EQ(h.height, 16);
        EXPECT_EQ(h.fill, QColor(128, 0, 0));
        EXPECT_EQ(h.font.color, QColor(Qt::white));
        EXPECT_DOUBLE_EQ(h.font.size, 8);
        EXPECT_FALSE(h.wordWrap);
        // The next column starts after the rounded width plus the gap of 3, giving lefts of 0, 98,
        // 292, 467 and 604. The last column then ends exactly at 718.
        x += h.width + 3;
    }
    const auto data = objectsOf(l, "MasterData1");
    // Because the stripe comes first, data[i + 1] belongs to heads[i].
    ASSERT_EQ(data.size(), 6u); // the stripe, then one per column
    EXPECT_EQ(data[0]->name, QStringLiteral("Memo4"));
    EXPECT_EQ(data[1]->text, QStringLiteral("[frDB.\"ODA\"]"));
    EXPECT_EQ(data[2]->hAlign, HAlign::Left);
    EXPECT_EQ(data[3]->text, QStringLiteral("[frDB.\"TUTAR\"]"));
    EXPECT_EQ(data[3]->hAlign, HAlign::Right);
    EXPECT_EQ(data[3]->formatKind, FormatKind::Number);
    // The n form groups thousands and the f form used for the sums does not, hence 1.500,50 in the
    // rows but 1850,75 in the footer.
    EXPECT_EQ(data[3]->format, QStringLiteral("%2.2n"));
    EXPECT_EQ(data[4]->formatKind, FormatKind::None); // an integer column keeps its value as it is
    EXPECT_EQ(data[5]->formatKind, FormatKind::DateTime);
    EXPECT_EQ(data[5]->format, QStringLiteral("HH:MM"));
    EXPECT_DOUBLE_EQ(data[1]->top, 2);
    EXPECT_DOUBLE_EQ(data[1]->height, 15);
    const auto sums = objectsOf(l, "Footer1");
    // Only the columns marked ~ and + are summed, in column order, and each sum takes the left
    // edge of its heading.
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[0]->text, QStringLiteral("[SUM(<frDB.\"TUTAR\">,MasterData1)]"));
    EXPECT_EQ(sums[0]->format, QStringLiteral("%2.2f"));
    EXPECT_DOUBLE_EQ(sums[0]->left, heads[2]->left);
    EXPECT_EQ(sums[1]->text, QStringLiteral("[SUM(<frDB.\"ADET\">,MasterData1)]"));
    EXPECT_EQ(sums[1]->formatKind, FormatKind::None);
    // The lookups work on a copy, so l reaches the engine below just as it was generated.
    Layout copy = l;
    EXPECT_EQ(copy.findObject(QStringLiteral("Memo1"))->text, QStringLiteral("ODA LİSTESİ"));
    EXPECT_EQ(copy.findObject(QStringLiteral("Yetkili"))->text, QStringLiteral("Yetkili:ADMIN"));
    EXPECT_EQ(copy.findObject(QStringLiteral("Kosullar"))->text, QStringLiteral("Tarih: 01.03.2024"));
    EXPECT_EQ(copy.findObject(QStringLiteral("Unvan1"))->text, QStringLiteral("Tovarin \nPIRVO OTEL"));

    // and it prepares over the data
    ReportEngine engine(l);
    // The name must match the one written into the generated expressions, such as [frDB."ODA"].
    engine.bind(QStringLiteral("frDB"), &src);
    const QStringList texts2 = engine.prepare().texts();
    EXPECT_TRUE(texts2.contains(QStringLiteral("1.500,50")));
    EXPECT_TRUE(texts2.contains(QStringLiteral("21:40")));
    // 1500.50 + 250.00 + 100.25 for TUTAR; the 6 below is 2 + 1 + 3 for ADET.
    EXPECT_TRUE(texts2.contains(QStringLiteral("1850,75")));
    EXPECT_TRUE(texts2.contains(QStringLiteral("6")));
    EXPECT_TRUE(texts2.contains(QStringLiteral("Sayfa 1 / 1")));
}

TEST(LayoutGenerator, WideTemplatesGoLandscapeAndGroupsGetSums)
{
    MemoryDataSource src = guests();
    // The token widths are 6 for the group field, 3 + 120 + 2 = 125 for ADI and 9 for TUTAR. They
    // total exactly 140, so this also pins the limit itself to landscape.
    const QString wide = QStringLiteral("{[^ODA][ADI") + QString(120, QLatin1Char(' ')) + QStringLiteral("] [$TUTAR ]}");
    const TemplateFieldTable t = AlanlariBelirle({wide}, &src);
    ASSERT_EQ(t.groupField, QStringLiteral("ODA"));
    int W = 0;
    for (int i = 0; i <= t.lastIndex; ++i)
        W += t.fields[i].GenisLik;
    ASSERT_GE(W, 140);
    const Layout l = AlanlariYarat(BuiltInLayout(), t, &src, {});
    EXPECT_TRUE(l.pages.front().landscape);
    const auto heads = objectsOf(l, "Header1");
    double right = 0;
    // Overwritten on each pass, so the loop ends with the right edge of the last column.
    for (const auto *h : heads)
        right = h->left + h->width;
    // Three columns have two gaps of 3, which are taken off before scaling and come back in the
    // positions. The tolerance of 2 allows for rounding each width to a whole number.
    EXPECT_NEAR(right, 1060 - 3 * 2 + 3 * 2, 2); // the columns fill the landscape width
    Layout copy = l;
    // The group condition is a bare expression, while the memo that prints the same value needs it
    // in square brackets.
    EXPECT_EQ(copy.findBand(QStringLiteral("GroupHeader1"))->condition, QStringLiteral("frDB.\"ODA\""));
    EXPECT_EQ(copy.findObject(QStringLiteral("GMemo"))->text, QStringLiteral("[frDB.\"ODA\"]"));
    const auto groupSums = objectsOf(l, "GroupFooter1");
    ASSERT_EQ(groupSums.size(), 1u);
    // The expression is the one a report footer would use; standing in the group footer, it must
    // cover only the rows of that group.
    EXPECT_EQ(groupSums[0]->text, QStringLiteral("[SUM(<frDB.\"TUTAR\">,MasterData1)]"));
    EXPECT_EQ(groupSums[0]->format, QStringLiteral("%2.2f"));
    ReportEngine engine(l);
    engine.bind(QStringLiteral("frDB"), &src);
    const QStringList texts = engine.prepare().texts();
    // 1750,50 is 1500.50 + 250.00, the sum for room 101 alone. Comparing positions in the text
    // list proves that the sum is printed after its group starts and before the amount of room
    // 102.
    const int g101 = int(texts.indexOf(QStringLiteral("101"))), sum101 = int(texts.indexOf(QStringLiteral("1750,50")));
    EXPECT_GE(g101, 0);
    EXPECT_GT(sum101, g101);
    // A missing text would give -1 and fail here, since sum101 is already known to be above zero.
    EXPECT_GT(texts.indexOf(QStringLiteral("100,25")), sum101);
}

TEST(LayoutGenerator, ATemplateWithoutFieldsMakesNoLayout)
{
    // Braces alone do not make a field; without square brackets the table stays empty.
    const TemplateFieldTable t = AlanlariBelirle({QStringLiteral("RAPORU"), QStringLiteral("{ no fields }")}, nullptr);
    EXPECT_EQ(t.lastIndex, -1);
    // An empty table has to be refused with an error rather than turned into a layout without
    // columns.
    EXPECT_THROW(AlanlariYarat(BuiltInLayout(), t, nullptr, {}), ReportError);
    // the table is built anew for every template: a shorter second template keeps nothing of the first
    const TemplateFieldTable first = AlanlariBelirle({QStringLiteral("{[A] [B] [C]}")}, nullptr);
    const TemplateFieldTable second = AlanlariBelirle({QStringLiteral("{[X]}")}, nullptr);
    // lastIndex is one less than the number of fields, so three fields give 2.
    EXPECT_EQ(first.lastIndex, 2);
    EXPECT_EQ(second.fields.size(), 1);
}
