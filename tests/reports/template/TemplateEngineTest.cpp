// Golden texts of the template engine: each case is a template, its rows and the exact lines
// it must print.
#include "reports/template/TemplateEngine.h"
#include "reports/template/TemplateFiles.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tov::reports;
using Col = TemplateRows::Column;

namespace {

// Runs of blanks are written as a count, so the column widths in the expected lines can be checked
// against the placeholders.
QString S(int n) { return QString(n, u' '); }

// Shared starting point for the engine tests. The listed count is left on, so tests that don't
// want its closing lines switch it off themselves. The template name is a parameter because its
// extension changes what is printed: an RPF form leaves the count out.
EngineSettings baseSettings(const QString &name = QStringLiteral("TEST.RPR"))
{
    EngineSettings s;
    s.templateName = name;
    // One day earlier than the clock below, so a mix-up of the two shows: [BUGUN] must print
    // 27.12.2026 from here, while [GTARIH] and [BUSAAT] must print 28.12.2026 and 09:05:07 from
    // the clock. It also makes BUGUN+5 cross into 2027.
    s.programDate = QDate(2026, 12, 27);
    s.now = QDateTime(QDate(2026, 12, 28), QTime(9, 5, 7));
    s.userCode = QStringLiteral("ADMIN");
    s.titleLine1 = QStringLiteral("Otel Deniz");
    s.titleLine2 = QStringLiteral("Antalya");
    s.reportHeading = QStringLiteral("TOVARIN OTEL");
    return s;
}

// A single record covering the field kinds the placeholders treat differently. PARA$ is a float
// whose name ends in the dollar sign and prints two decimals without a prefix. BOS holds a null
// QVariant, to tell a missing number from a zero.
TemplateRows headerRow()
{
    return TemplateRows({{"AD", FieldKind::Text}, {"TUTAR", FieldKind::Float}, {"ADET", FieldKind::Integer},
                         {"GIRISSAAT", FieldKind::DateTime}, {"TARIH", FieldKind::Date}, {"PARA$", FieldKind::Float},
                         {"BOS", FieldKind::Float}},
                        {{QStringLiteral("Ayşe Yılmaz"), 1234.5, 7, QDateTime(QDate(2026, 3, 5), QTime(14, 30)),
                          QDate(2026, 3, 5), 12.3, QVariant()}});
}

// The sizes are compared first because the loop indexes both lists. ASSERT_EQ leaves this helper
// but not the test that called it, so statements after a call still run and must not rely on the
// lines having matched.
void expectLines(const QStringList &actual, const QStringList &expected)
{
    // A size mismatch prints the whole output, since one missing line would shift all the lines
    // after it.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join(u'\n').toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "line " << i;
}

} // namespace

// A placeholder's width is its full length with both brackets, and the value is cut or padded to
// exactly that: "[AD    ]" has 8 characters, so "Ayşe Yılmaz" becomes "Ayşe Yıl", and "[YOK]"
// leaves room for just "UNDEF". This keeps the text to the right of it in its column.
TEST(TemplateEngine, OrdinaryLinePlaceholders)
{
    struct Case {
        const char *line, *expected;
    } cases[] = {
        {"[AD    ]", "Ayşe Yıl"},
        {"Ad: [AD]!", "Ad: Ayşe!"},
        {"[>TUTAR   ]", "      1.235"},
        {"[~3TUTAR    ]", "    1.234,500"},
        {"[~XTUTAR   ]", "    1.234,50"},      // not a digit: 2 decimals, the letter dropped
        {"[~TUTAR    ]", "   UNDEFINED"},     // ... so "T" is gone and UTAR is no field
        {"[$TUTAR    ]", "    1.234,50"},
        {"[:AD          ]", "  Ayşe Yılmaz  "},
        {"[:AD         ]", "  Ayşe Yılmaz "},  // the odd blank goes left
        {"[ADET  ]", "7       "},              // integers print as their text here
        {"[.0    ]", "Ayşe Yıl"},
        {"[2.  ]", "7     "},
        {"[GIRISSAAT  ]", "14:30        "},
        {"[TARIH     ]", "05.03.2026  "},
        {"[BUGUN     ]", "27.12.2026  "},
        {"[BUGUN+5   ]", "01.01.2027  "},
        {"[GTARIH    ]", "28.12.2026  "},
        {"[>BUSAAT ]", "  09:05:07"},
        {"[PYETKILI]", "ADMIN     "},
        {"[unvan1    ]", "Otel Deniz  "},
        {"[UNVAN2  ]", "Antalya   "},
        {"[unvan2  ]", "UNDEFINED "},          // only UNVAN1 and TOVARIN take any case
        {"[FILITRE]", "         "},
        {"[tovarin   ]", "TOVARIN OTEL"},
        {"[YOK]", "UNDEF"},
        {"[%TUTAR          ]", "<1234.5>          "},
        {"[TUTAR*M      ]", "1.234.500.000  "},
        {"[>TUTAR/M   ]", "            0"},
        {"[TUTAR:N   ]", "1.235       "},
        {"[PARA$    ]", "12,30      "},
        {"[BOS   ]", "        "},               // a null number prints nothing
        {"[AD] [ADET]", "Ayşe 7     "},
    };
    TemplateRows header = headerRow();
    // fillOrdinaryLine is called directly here, without fillTemplate around it, so the test puts
    // the header set on its record itself.
    header.first();
    EngineHooks hooks;
    // The angle brackets show that the amount came through the hook, and 1234.5 inside them that
    // it arrived unrounded, where a plain [TUTAR] style placeholder would show 1.235.
    hooks.amountToWords = [](double v) { return u'<' + QString::number(v) + u'>'; };
    for (const Case &c : cases)
        EXPECT_EQ(fillOrdinaryLine(QString::fromUtf8(c.line), &header, baseSettings(), hooks).toStdString(),
                  std::string(c.expected))
            << c.line;
}

// Codes are read as decimal numbers of three digits: 027 and 015 become the bytes 0x1b and 0x0f.
// They take no room on paper, so the eight characters of "<027015>" are replaced by eight blanks
// and "AB" stays in its column.
TEST(TemplateEngine, PrinterCodesInOrdinaryLinesOnly)
{
    QStringList informed;
    EngineHooks hooks;
    hooks.inform = [&](const QString &m) { informed << m; };
    TemplateRows rows({{"A", FieldKind::Text}}, {{QStringLiteral("x")}});
    const auto result = fillTemplate({QStringLiteral("<027015>AB"), QStringLiteral("<027AB0>C"),
                                      QStringLiteral("{[A]<027015>}")},
                                     nullptr, &rows, baseSettings(QStringLiteral("T.RPF")), hooks);
    EXPECT_EQ(result.lines[0], QStringLiteral("\x1b\x0f") + S(8) + QStringLiteral("AB"));
    EXPECT_EQ(result.lines[1], QStringLiteral("\x1b") + S(8) + QStringLiteral("C")); // decoded so far, rest blank
    // The braces of a detail line each turn into one blank, which is where the first and last
    // blank come from.
    EXPECT_EQ(result.lines[2], QStringLiteral(" x  <027015> "));     // detail lines keep codes as text
    // One message for the whole run: the well-formed code and the detail line's untouched text
    // must not report anything.
    EXPECT_EQ(informed, QStringList{printerCodeMessage()});
}

// Follows one group level from heading to grand total. A change of BOLUM closes the open group
// with a rule, its count and its sums before the next heading, and the end of the data closes the
// last one the same way.
TEST(TemplateEngine, GroupsTotalsAndCountLine)
{
    TemplateRows rows({{"BOLUM", FieldKind::Text}, {"AD", FieldKind::Text}, {"TUTAR", FieldKind::Float}},
                      {{"A", "x", 10.0}, {"A", "y", 20.5}, {"B", "z", 5.0}});
    // The detail line below is 29 characters long with its braces, and the rules derive from that:
    // 26 underscores (length minus 3) above group totals and 27 equal signs (length minus 2) above
    // the grand total. Changing a placeholder's width here changes the expected rules too.
    const QStringList tpl = {QStringLiteral(" Rapor"), QStringLiteral(" Bölüm      Ad         Tutar"),
                             QStringLiteral(" ---------- ------- --------"),
                             QStringLiteral("{[^BOLUM  ] [AD   ] [+TUTAR]}"), QStringLiteral("Son")};
    const auto result = fillTemplate(tpl, nullptr, &rows, baseSettings());
    expectLines(result.lines, {
        " Rapor",
        " Bölüm      Ad         Tutar",
        " ---------- ------- --------",
        " Grup : A",
        " ........",
        " A" + S(10) + "x" + S(13) + "10 ",
        " A" + S(10) + "y" + S(13) + "21 ",  // 20.5 rounds away from zero
        " " + QString(26, u'_'),
        " Adet :    2" + S(14) + "31 ",
        "",
        " Grup : B",
        " ........",
        " B" + S(10) + "z" + S(14) + "5 ",
        " " + QString(26, u'_'),
        " Adet :    1" + S(15) + "5 ",
        "",
        " " + QString(27, u'='),
        S(26) + "36 ",
        " ",
        " _______________",
        " Listelenen    3",
        " ",
        "Son",
    });
    // The page header is the template's dashed column rule and the line just above it, handed back
    // so that paging can repeat the pair.
    EXPECT_EQ(result.pageHeaderLine1, QStringLiteral(" Bölüm      Ad         Tutar"));
    EXPECT_EQ(result.pageHeaderLine2, QStringLiteral(" ---------- ------- --------"));
    // Callers may use the set again after a run; other tests here fill two templates from the same
    // rows.
    EXPECT_EQ(rows.position(), 0); // left on its first row
}

// N is met before the key that ends the group, so on the third row the 4 is reached while G has
// yet to show the change from "a" to "b". Group a must still be closed before that row prints, and
// the grand total must be 1 + 2 + 4 = 7. The group sums themselves are hidden under the count
// text.
TEST(TemplateEngine, NumericColumnLeftOfGroupCountsInNewGroup)
{
    TemplateRows rows({{"N", FieldKind::Integer}, {"G", FieldKind::Text}}, {{1, "a"}, {2, "a"}, {4, "b"}});
    const auto result = fillTemplate({QStringLiteral("{[+N] [^G]}")}, nullptr, &rows, baseSettings());
    expectLines(result.lines, {
        " Grup : a", " ........",  // the key is cut to the line's length minus 6
        "    1 a    ", "    2 a    ",
        " " + QString(8, u'_'), " Adet :    2", "",  // the count covers the first 12 columns
        " Grup : b", " ........",
        "    4 b    ",
        " " + QString(8, u'_'), " Adet :    1", "",
        " " + QString(9, u'='), "    7      ",
        " ", " _______________", " Listelenen    3", " "});
}

// "^" marks the group key and "_" the sub-group key. Each level keeps its own count and sum:
// sub-groups a1 and a2 give 3,00 each, group A gives 6,00 and the grand total is 10,00.
TEST(TemplateEngine, SubGroupsUnderGroups)
{
    TemplateRows rows({{"G", FieldKind::Text}, {"S", FieldKind::Text}, {"T", FieldKind::Float}},
                      {{"A", "a1", 1.0}, {"A", "a1", 2.0}, {"A", "a2", 3.0}, {"B", "b1", 4.0}});
    // 24 characters: keys are cut to 18.
    const auto result = fillTemplate({QStringLiteral("{[^G  ] [_S  ] [$T    ]}")}, nullptr, &rows, baseSettings());
    // The dotted rule that closes a sub-group: three blanks of indent and 19 dots.
    const QString sub = QStringLiteral("   ") + QString(18, u'.') + u'.';
    // The group rule is again the detail line's length minus 3, here 24 - 3 = 21.
    const QString grp = u' ' + QString(21, u'_');
    // When G changes, the inner level closes first: a2's totals, then A's, then both new headings.
    // a1 to a2 inside group A closes and opens the sub-group alone.
    expectLines(result.lines, {
        " Grup : A", " ........",
        "   Alt Grup : a1" + QString(7, u'.'),
        " A" + S(6) + "a1" + S(9) + "1,00 ", " A" + S(6) + "a1" + S(9) + "2,00 ",
        sub, "   Adet:   2" + S(7) + "3,00 ", "",
        "   Alt Grup : a2" + QString(7, u'.'),
        " A" + S(6) + "a2" + S(9) + "3,00 ",
        // a group change: sub-group totals without a heading, group totals, headings
        sub, "   Adet:   1" + S(7) + "3,00 ", "",
        grp, " Adet :    3" + S(7) + "6,00 ", "",
        " Grup : B", " ........",
        "   Alt Grup : b1" + QString(7, u'.'),
        " B" + S(6) + "b1" + S(9) + "4,00 ",
        sub, "   Adet:   1" + S(7) + "4,00 ", "",
        grp, " Adet :    1" + S(7) + "4,00 ", "",
        " " + QString(22, u'='),
        S(18) + "10,00 ",
        " ", " _______________", " Listelenen    4", " "});
}

// Both currency columns get group totals with two decimals. On the grand total line the dollar
// column shows 2,00 + 3,00 = 5,00, while the euro column's place stays blank although its groups
// add up to 4,00.
TEST(TemplateEngine, EuroColumnHasNoGrandTotalDollarHasAll)
{
    TemplateRows rows({{"G", FieldKind::Text}, {"E", FieldKind::Float}, {"D", FieldKind::Float}},
                      {{"A", 1.5, 2.0}, {"B", 2.5, 3.0}});
    // Decoded from UTF-8 so that the euro sign is one character; widths count characters, and the
    // placeholder has to be 8 wide.
    QStringList tpl = {QString::fromUtf8("{[^G      ] [€E    ] [$D    ]}")};
    auto settings = baseSettings();
    settings.showListedCount = false;
    const auto result = fillTemplate(tpl, nullptr, &rows, settings);
    expectLines(result.lines, {
        " Grup : A", " ........", " A" + S(14) + "1,50" + S(5) + "2,00 ",
        " " + QString(27, u'_'), " Adet :    1" + S(4) + "1,50" + S(5) + "2,00 ", "",
        " Grup : B", " ........", " B" + S(14) + "2,50" + S(5) + "3,00 ",
        " " + QString(27, u'_'), " Adet :    1" + S(4) + "2,50" + S(5) + "3,00 ", "",
        " " + QString(28, u'='),
        S(25) + "5,00 ",
        " "});
}

// Column numbers count placeholders from 01, "#" included, so 02 is BORC and 03 is ALACAK.
// "&02-03" is the difference within a row and "&&02-03" its running sum: 100, then 100 - 30 = 70,
// then 70 - 70 = 0. With "BA" the sign picks a letter: B above zero, A below, "-" at zero.
TEST(TemplateEngine, ComputedRunningDifferenceAndRowNumbers)
{
    TemplateRows rows({{"BORC", FieldKind::Float}, {"ALACAK", FieldKind::Integer}}, {{100.0, 0}, {0.0, 30}, {50.0, 120}});
    const QStringList tpl = {QStringLiteral("{[ # ] [+BORC  ] [+ALACAK] [+&02-03BA     ] [ &&02-03BA   ]}")};
    auto settings = baseSettings();
    settings.showListedCount = false;
    const auto result = fillTemplate(tpl, nullptr, &rows, settings);
    // The row difference keeps its minus sign beside the letter. In the totals it gives 150 - 150
    // = 0,00, and the running column, which has no "+", stays blank.
    expectLines(result.lines, {
        " 1           100         0       100,00 (B) 100,00 (B)      ",
        " 2             0        30       -30,00 (A) 70,00 (B)       ",
        " 3            50       120       -70,00 (A) 0,00 (-)        ",
        " " + QString(58, u'='),
        "             150       150         0,00 (-)                 ",
        " "});
}

// 10 divided by 0 must print as 0,00, not as infinity or an error, so one empty divisor does not
// spoil a report.
TEST(TemplateEngine, DivisionByZeroAndOutOfRangeColumns)
{
    TemplateRows rows({{"A", FieldKind::Float}, {"B", FieldKind::Float}}, {{10.0, 0.0}});
    auto settings = baseSettings();
    settings.showListedCount = false;
    // Column 99 does not exist: it reads as 0, and nothing is written outside the arrays.
    const auto result = fillTemplate({QStringLiteral("{[A ] [B ] [ &01/02 ] [ &99*01 ]}")}, nullptr, &rows, settings);
    EXPECT_EQ(result.lines[0], QStringLiteral(" 10   0    0,00") + S(7) + "0,00" + S(7));
}

// The number of columns in a detail line comes from the template, so nothing may depend on a fixed
// upper count.
TEST(TemplateEngine, MoreThanTwoHundredPlaceholders)
{
    QString line = QStringLiteral("{");
    for (int i = 0; i < 250; ++i)
        line += QStringLiteral("[+A]");
    line += u'}';
    TemplateRows rows({{"A", FieldKind::Integer}}, {{1}, {2}});
    auto settings = baseSettings();
    settings.showListedCount = false;
    const auto result = fillTemplate({line}, nullptr, &rows, settings);
    ASSERT_EQ(result.lines.size(), 5);
    // 1 + 2 = 3, right-aligned in the four characters of "[+A]", once for each placeholder.
    EXPECT_EQ(result.lines[3].count(QStringLiteral("   3")), 250); // every column totalled
}

// In the first case the band height 5 less the 2 rows printed gives three empty lines, placed
// after the totals and before the closing blank.
TEST(TemplateEngine, BandHeightEmptyDatasetAndCountSwitch)
{
    struct Case {
        const char *name, *line;
        int rows;
        bool countOn;
        QStringList expected;
    } cases[] = {
        // "05" and one more character: padded to 5 rows after the totals.
        {"T.RPR", "{[+A]}05X", 2, false, {"    1 ", "    2 ", " ====", "    3 ", "", "", "", " "}},
        // "05" as the last two characters is not read.
        {"T.RPR", "{[+A]}05", 2, false, {"    1 ", "    2 ", " ====", "    3 ", " "}},
        // An empty dataset: no rows, the separator, zero totals and the count.
        {"T.LST", "{[+A]}", 0, true, {" ====", "    0 ", " ", " _______________", " Listelenen    0", " "}},
        // Record forms never print the count.
        {"T.RPF", "{[+A]}", 1, true, {"    1 ", " ====", "    1 ", " "}},
    };
    for (const Case &c : cases) {
        // The rows hold 1, 2 and so on, so the total is easy to check. With a count of 0 the set
        // has its column but no record.
        QVector<QVariantList> data;
        for (int i = 1; i <= c.rows; ++i)
            data << QVariantList{i};
        TemplateRows rows({{"A", FieldKind::Integer}}, data);
        auto settings = baseSettings(QString::fromLatin1(c.name));
        settings.showListedCount = c.countOn;
        const auto result = fillTemplate({QString::fromLatin1(c.line)}, nullptr, &rows, settings);
        EXPECT_EQ(result.lines, c.expected) << c.line << "\n" << result.lines.join(u'|').toStdString();
    }
}

// The conditions go between the title and the column headings, with an empty line after them, so
// the heading and its rule stay next to each other.
TEST(TemplateEngine, ConditionsLineAboveHeadingsAndNoDetailDataset)
{
    auto settings = baseSettings(QStringLiteral("LISTE.LST"));
    settings.reportConditions = QStringLiteral("  Koşullar : TARIH: 01.12.2026 .. 31.12.2026  ");
    settings.showListedCount = false;
    TemplateRows rows({{"A", FieldKind::Text}}, {{"x"}});
    const auto result = fillTemplate({QStringLiteral("Başlık"), QStringLiteral(" A"), QStringLiteral(" --"),
                                      QStringLiteral("{[A        ]          }")},
                                     nullptr, &rows, settings);
    // The leading blanks shrink to one and the text is cut at 22 characters, so a long condition
    // does not run past the 23-character detail line.
    EXPECT_EQ(result.lines.mid(0, 5), (QStringList{"Başlık", " Koşullar : TARIH: 01.", "", " A", " --"}));
    // The result carries the shortened text as printed, not the one from the settings.
    EXPECT_EQ(result.reportConditions, QStringLiteral(" Koşullar : TARIH: 01."));
    // Without a detail dataset the detail line is one blank and nothing else.
    const auto bare = fillTemplate({QStringLiteral("x"), QStringLiteral("{[A]}"), QStringLiteral("y")}, nullptr,
                                   nullptr, baseSettings());
    // No rule, totals or count appear either, even though these settings leave the count on: a
    // missing dataset differs from an empty one, which prints all three.
    EXPECT_EQ(bare.lines, (QStringList{"x", " ", "y"}));
}

// "é" splits one detail line into two printed lines and is dropped itself. The rule is three
// characters, the first half's five less 2, and the totals are split like the rows.
TEST(TemplateEngine, LineSplitAndBoldRows)
{
    TemplateRows rows({{"A", FieldKind::Text}, {"B", FieldKind::Text}, {"Font", FieldKind::Integer}},
                      {{"ab", "cd", 1}, {"ef", "gh", 0}});
    auto settings = baseSettings();
    settings.showListedCount = false;
    settings.boldByFontField = true;
    const auto result = fillTemplate({QString::fromUtf8("{[A ]é[B ]}")}, nullptr, &rows, settings);
    // A row with Font 1 starts with ESC G on its first part and ends with ESC H on its last, so
    // bold spans both lines; the row with 0 has neither. In these literals the hex escape ends at
    // G or H because they are not hex digits.
    expectLines(result.lines, {"\x1bG ab  ", "cd   \x1bH", " ef  ", "gh   ", " ===", "     ", "     ", " "});
}

// A line containing the marker makes the next line a query. Neither is printed; the set returned
// by openSql feeds the detail lines that follow, while those before it still use the set passed
// in.
TEST(TemplateEngine, MarkerQueryBecomesDetailDataset)
{
    TemplateRows first({{"A", FieldKind::Text}}, {{"1"}});
    TemplateRows second({{"A", FieldKind::Text}}, {{"2"}, {"3"}});
    QStringList asked;
    EngineHooks hooks;
    hooks.openSql = [&](const QString &sql) -> TemplateData * {
        asked << sql;
        return &second;
    };
    auto settings = baseSettings();
    settings.showListedCount = false;
    const auto result = fillTemplate({QStringLiteral("{[A]}"), QStringLiteral("-- >>>>>>>>>>>>>>> --"),
                                      QStringLiteral("SELECT A FROM T"), QStringLiteral("{[A]}")},
                                     nullptr, &first, settings, hooks);
    EXPECT_EQ(asked, QStringList{"SELECT A FROM T"});
    // The first detail line is complete with its rule, totals and closing blank before the second
    // set's rows begin.
    EXPECT_EQ(result.lines, (QStringList{" 1   ", " ===", "     ", " ", " 2   ", " 3   ", " ===", "     ", " "}));
    // The result points at the hook's own object and holds no copy, so that set has to outlive the
    // use of the result.
    EXPECT_EQ(result.detail, &second);

    // A marker query that fails stops the run: the earlier rows are never printed as its rows.
    hooks.openSql = [](const QString &) -> TemplateData * { throw TemplateError(QStringLiteral("no such table: T")); };
    EXPECT_THROW(fillTemplate({QStringLiteral(">>>>>>>>>>>>>>>"), QStringLiteral("SELECT A FROM T"), QStringLiteral("{[A]}")},
                              nullptr, &first, settings, hooks),
                 TemplateError);
}

// An unknown field in a detail line is put to the user, unlike in ordinary lines, where it prints
// UNDEFINED. After a yes the column stays blank and keeps its width: nine blanks after the "x"
// fill the 11-character line.
TEST(TemplateEngine, MissingDetailFieldAsksOnce)
{
    TemplateRows rows({{"A", FieldKind::Text}}, {{"x"}, {"y"}});
    QStringList questions;
    EngineHooks hooks;
    hooks.askContinue = [&](const QString &q) {
        questions << q;
        return true;
    };
    auto settings = baseSettings();
    settings.showListedCount = false;
    const auto result = fillTemplate({QStringLiteral("{[A] [YOK]}")}, nullptr, &rows, settings, hooks);
    // Two rows but one question: the answer holds for the rest of the run.
    EXPECT_EQ(questions, QStringList{"YOK isimli alan hatali ; Devam Edilsin mi ?"});
    EXPECT_EQ(result.lines.mid(0, 2), (QStringList{" x" + S(9), " y" + S(9)}));

    hooks.askContinue = [](const QString &) { return false; };
    // Caught by hand because the message matters as well as the type: a refusal has its own
    // wording, different from the question's.
    try {
        fillTemplate({QStringLiteral("{[A] [YOK]}")}, nullptr, &rows, settings, hooks);
        FAIL() << "a refused question must stop the run";
    } catch (const TemplateError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("YOK isimli alan bulunamadı"));
    }
}

// Line and column numbers in the messages count from 1, as an editor shows them: in "Tarih [BUGUN"
// the bracket is the 7th character. The third case has both braces, so checking that each one
// exists would not be enough; their order counts too.
TEST(TemplateEngine, MalformedTemplatesAreRefusedWithTheirLine)
{
    struct Case {
        QStringList lines;
        const char *message;
    } cases[] = {
        {{"ok", "Tarih [BUGUN"}, "Şablonun 2. satırı: 7. sütundaki \"[\" kapanmıyor (\"]\" yok)"},
        {{"{[A] [B]"}, "Şablonun 1. satırı: \"{\" kapanmıyor (\"}\" yok)"},
        {{"x", "x", "} [A] {"}, "Şablonun 3. satırı: \"}\" işareti \"{\" işaretinden önce"},
    };
    for (const Case &c : cases) {
        try {
            // No datasets are given, so the refusal has to come from the template's text alone.
            fillTemplate(c.lines, nullptr, nullptr, baseSettings());
            // ADD_FAILURE does not leave the test, so the remaining cases are still tried.
            ADD_FAILURE() << c.message;
        } catch (const TemplateError &e) {
            EXPECT_EQ(e.text().toStdString(), std::string(c.message));
        }
    }
}

// Account 100.01 is a part of 100 and repeats its amounts. Adding all the rows would count them
// twice, so the totals take codes of three characters: debit 50 + 0 = 50 and credit 20 + 60 = 80.
TEST(TemplateEngine, TrialBalanceCountsOnlyThreeCharacterCodes)
{
    TemplateRows rows({{"KODU", FieldKind::Text}, {"AD", FieldKind::Text}, {"BORC", FieldKind::Float},
                       {"ALACAK", FieldKind::Float}, {"BB", FieldKind::Float}, {"BA", FieldKind::Float}},
                      {{"100", "x", 50.0, 20.0, 0.0, 0.0}, {"100.01", "y", 50.0, 20.0, 0.0, 0.0},
                       {"120", "z", 0.0, 60.0, 0.0, 0.0}});
    // The template's name turns this rule on; nothing else in the settings asks for it.
    auto settings = baseSettings(QStringLiteral("FMIZAN.LST"));
    settings.showListedCount = false;
    const QString line = QStringLiteral("{[KODU  ] [AD] [+BORC] [+ALACAK] [+BB] [+BA]}");
    auto result = fillTemplate({line}, nullptr, &rows, settings);
    EXPECT_EQ(result.lines[4], S(20) + "50" + S(8) + "80" + S(5) + "0" + S(5) + "0 ");
    // The balance columns now come from the two totals, 80 - 50 = 30 on the credit side, and not
    // from the rows, where both are zero. Taken per account they would be 30 debit and 60 credit.
    settings.trialBalanceByDifference = true;
    result = fillTemplate({line}, nullptr, &rows, settings);
    EXPECT_EQ(result.lines[4], S(20) + "50" + S(8) + "80" + S(5) + "0" + S(4) + "30 "); // credit balance
}

// Decoding comes before splitting: the bytes become lines, then the query and the output type are
// taken off the front and the rest is the template. The UTF-8 sample also shows that a final line
// end does not add an empty line.
TEST(TemplateFiles, CodePageOfOlderInstallationsAndNonText)
{
    // Needs TOVARIN_SOURCE_DIR in the environment; without it the path is wrong and the assertion
    // below stops the test.
    QFile fixture(QString::fromUtf8(qgetenv("TOVARIN_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/reports/KONUKLAR.RPR"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    const auto file = splitQueryReport(decodeTemplateText(bytes, QStringLiteral("KONUKLAR.RPR")));
    EXPECT_EQ(file.sql, QStringLiteral("SELECT ODANO, ADI, SOYADI, BAKIYE FROM KONUKLAR WHERE GIRIS=BUGUN"));
    EXPECT_EQ(file.outputType, 9);
    ASSERT_EQ(file.templateLines.size(), 5);
    EXPECT_EQ(file.templateLines[0].trimmed(), QStringLiteral("Konaklayan Müşteri Listesi  (Şube: İzmir)"));
    EXPECT_EQ(file.templateLines[4], QStringLiteral(" Çıkış öncesi ödemeleri kontrol ediniz: ğüşıöç ĞÜŞİÖÇ"));
    // The same text as UTF-8 reads the same.
    EXPECT_EQ(decodeTemplateText(QStringLiteral("Müşteri\n").toUtf8(), {}), QStringList{"Müşteri"});
    // The size is given because the data contains zero bytes, at which a plain string constructor
    // would stop.
    EXPECT_THROW(decodeTemplateText(QByteArray("PK\x03\x04\x00\x00", 6), QStringLiteral("x.RPR")), TemplateError);
}

TEST(TemplateFiles, OutputTypeLineAndNames)
{
    EXPECT_EQ(readOutputTypeLine(QStringLiteral("  7 ")), 7);
    EXPECT_FALSE(readOutputTypeLine(QStringLiteral("Baslik")));
    // The second line is no number, so it belongs to the template and keeps its leading blank.
    // Dropping it would lose the report's title.
    const auto keep = splitQueryReport({"SELECT 1", " Baslik", "x"});
    EXPECT_FALSE(keep.outputType);
    EXPECT_EQ(keep.templateLines, (QStringList{" Baslik", "x"}));
    EXPECT_EQ(effectiveOutputType(7, false), 2);
    EXPECT_EQ(effectiveOutputType(7, true), 7);
    // The folder is removed along with the extension, so the name can be looked up elsewhere.
    EXPECT_EQ(bandedLayoutName(QStringLiteral("Sub/KONUK.RPR")), QStringLiteral("KONUK.FR3"));
    // The base name is cut to 8 characters: FKonukListesi becomes FKonukLi.
    EXPECT_EQ(listLayoutName(QStringLiteral("FKonukListesi")), QStringLiteral("FKonukLi.Lst"));
    EXPECT_TRUE(isTrialBalanceTemplate(QStringLiteral("fmizan.lst")));
    // The letters' case does not matter, but a name that merely contains FMIZAN must not switch on
    // the three-character totals.
    EXPECT_FALSE(isTrialBalanceTemplate(QStringLiteral("XFMIZAN.LST")));
    EXPECT_TRUE(isFolioOrInvoiceForm(QStringLiteral("FTCIN.RPF")));
    EXPECT_TRUE(isLongBillForm(QStringLiteral("Adisyon.Rpf")));
    EXPECT_EQ(templateKind(QStringLiteral("a.Sbl")), TemplateKind::PerRecord);
}

TEST(TemplateFiles, DefaultLayouts)
{
    // Each name is followed by seven blanks whatever its length, so the colons do not line up.
    EXPECT_EQ(defaultRecordFormLines({"ODANO", "ADI"}),
              (QStringList{"ODANO       :        [ODANO]", "ADI       :        [ADI]"}));
    const QStringList list = defaultListTemplateLines(
        {{"ODANO", "Oda", 40, true}, {"TARIH", "Tarih", 16, false}, {"ADI", "Konuk Adı", 100, false}},
        QStringLiteral("Konuk Listesi"), false, QStringLiteral("[TOVARIN]"));
    ASSERT_EQ(list.size(), 9);
    EXPECT_EQ(list[1], QStringLiteral(" [TOVARIN]") + S(77) + "Tarih : [BUGUN   ]");
    // The closing bracket comes after the 77 blanks, which makes them part of the placeholder: a
    // title has 85 characters to print in, and the clock on the right stays in place.
    EXPECT_EQ(list[2], QStringLiteral(" [UNVAN1") + S(77) + "] Saat  : [>BUSAAT ]");
    EXPECT_EQ(list[3], QStringLiteral(" [UNVAN2") + S(77) + "] Yetki.: [PYETKILI]");
    // Equal lengths keep the date, time and user in one block at the right edge.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(list[i].size(), 105);
    EXPECT_EQ(list[4], QStringLiteral(" Konuk Listesi"));
    EXPECT_EQ(list[6], " Oda" + S(6) + "Tarih" + S(6) + "Konuk Adı" + S(3));
    // Heading, rule and placeholder share one width per column: 8, 10 and 12. "[>ODANO]" fills its
    // 8 exactly, and its ">" comes from the true flag, which right-aligns the column.
    EXPECT_EQ(list[7], QStringLiteral(" -------- ---------- ------------"));
    EXPECT_EQ(list[8], QStringLiteral("{[>ODANO] [TARIH   ] [ADI       ]}"));
    EXPECT_EQ(defaultListTemplateLines({{"N", "N", 0, true}}, "T", true, "H")[8], QStringLiteral("{[|N]}"));
}

// Ties go away from zero: 0.5 gives 1 and 123456789012.25 gives ,3, where rounding to even would
// give 0 and ,2. A negative value that rounds to zero loses its minus sign, a carry may add a
// group (999999.999 becomes 1.000.000,00), and large values print in full without an exponent.
TEST(TemplateFormat, NumbersInTheReportLocale)
{
    struct Case {
        double value;
        int decimals;
        const char *expected;
    } cases[] = {
        {0, 0, "0"}, {1234.5, 0, "1.235"}, {-1234.5, 2, "-1.234,50"}, {-0.001, 2, "0,00"},
        {999999.999, 2, "1.000.000,00"}, {12, 3, "12,000"}, {1e16, 0, "10.000.000.000.000.000"},
        {0.5, 0, "1"}, {123456789012.25, 1, "123.456.789.012,3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.value, c.decimals).toStdString(), std::string(c.expected)) << c.value;
    // Both separators are swapped together; setting one alone would leave the same character for
    // groups and decimals.
    TemplateLocale english;
    english.decimalSeparator = u'.';
    english.groupSeparator = u',';
    EXPECT_EQ(formatNumber(1234.5, 2, english), QStringLiteral("1,234.50"));
}
