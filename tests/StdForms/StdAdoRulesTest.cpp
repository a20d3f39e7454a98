/*
 * Checks the pure rule functions behind the list form: reading a caption and width, spreading
 * column widths, laying out a printed list, composing history texts, placing the editors of a
 * generated record page and building the list's SELECT. Each test passes literal values and
 * compares the result with exact text or pixel numbers, so no database or window takes part.
 * Spaces, padding and CRLF are part of the expected strings.
 */
#include "StdForms/StdAdoRules.h"

#include <gtest/gtest.h>

using namespace tov::stdforms;

TEST(StdAdoRules, CaptionAndWidthValues)
{
    struct Case {
        const char *value, *caption;
        int width;
    } cases[] = {
        {"Adı Soyadı,120", "Adı Soyadı", 120}, {"Adı", "", 30}, {"Adı,x", "Adı", 30}, {",45", "", 45}, {"A,B,60", "A", 30},
    };
    // The caption is the text before the first comma and the width the part after it. "A,B,60"
    // gives caption A and the fallback width 30, because B is not a number. Without a comma the
    // caption stays empty.
    for (const Case &c : cases) {
        const CaptionWidth cw = ParseCaptionWidth(QString::fromUtf8(c.value));
        EXPECT_EQ(cw.caption, QString::fromUtf8(c.caption)) << c.value;
        EXPECT_EQ(cw.width, c.width) << c.value;
    }
}

TEST(StdAdoRules, ChosenFieldsShareTheGridWidth)
{
    const QVector<int> ten = SpreadColumnWidths(772, 10);
    ASSERT_EQ(ten.size(), 10);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ten[i], 73);
    // Nine columns of 73 and a last one of 70 come to 727, which stays inside the 772 pixels
    // given.
    EXPECT_EQ(ten[9], 70);
    // Many fields: every one gets a width of its own.
    for (int n : {16, 19, 25}) {
        const QVector<int> w = SpreadColumnWidths(772, n);
        ASSERT_EQ(w.size(), n);
        for (int x : w)
            EXPECT_GT(x, 0) << n;
    }
    EXPECT_TRUE(SpreadColumnWidths(772, 0).isEmpty());
}

TEST(StdAdoRules, ListLayoutColumnsAndHeading)
{
    const QVector<LayoutColumn> columns = {{QStringLiteral("ADISOYADI"), QStringLiteral("Adı Soyadı"), 120, false},
                                           {QStringLiteral("TARIH"), QStringLiteral("Tarih"), 40, false},
                                           {QStringLiteral("ODANO"), QStringLiteral("Oda"), 16, true}};
    const QStringList turkish = ListLayoutText(columns, QStringLiteral("Konuklar"), QStringLiteral("Otel Tovarin"), false).split(QStringLiteral("\r\n"));
    ASSERT_GE(turkish.size(), 9);
    EXPECT_EQ(turkish[1].size(), 105);
    // The date block is 18 characters long, 8 for its label and 10 for the bracketed field, so it
    // starts at 87 and ends at the line width of 105.
    EXPECT_EQ(turkish[1].indexOf(QStringLiteral("Tarih : [BUGUN   ]")), 87); // column 88
    EXPECT_EQ(turkish[2].indexOf(u']'), 85);                                // column 86
    EXPECT_TRUE(turkish[2].endsWith(QStringLiteral(" Saat  : [>BUSAAT ]")));
    EXPECT_TRUE(turkish[3].endsWith(QStringLiteral(" Yetki.: [PYETKILI]")));
    EXPECT_EQ(turkish[4], QStringLiteral(" Konuklar"));
    // 120 pixels give 15 characters, TARIH at least 10, the number column its name + 2.
    EXPECT_EQ(turkish[7], QStringLiteral(" ") + QString(15, u'-') + u' ' + QString(10, u'-') + u' ' + QString(8, u'-'));
    // Brackets count towards the width: ADISOYADI is padded to 13 and two brackets make 15. For
    // ODANO the > marker, five letters and two brackets make 8.
    EXPECT_EQ(turkish[8], QStringLiteral("{[ADISOYADI    ] [TARIH   ] [>ODANO]}"));
    EXPECT_EQ(turkish[6], QStringLiteral(" Adı Soyadı      Tarih      Oda     "));

    const QStringList foreign = ListLayoutText(columns, QStringLiteral("Guests"), QString(), true).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(foreign[1].startsWith(QStringLiteral(" Tovarin")));
    EXPECT_TRUE(foreign[1].endsWith(QStringLiteral("Date  : [BUGUN   ]")));
    EXPECT_TRUE(foreign[8].contains(QStringLiteral("[|ODANO]")));
}

TEST(StdAdoRules, HistoryTextOfAnEditAndAnInsert)
{
    const QVector<LogField> fields = {{QStringLiteral("KONUKID"), 7, false},
                                      {QStringLiteral("ADI"), QStringLiteral("B"), false},
                                      {QStringLiteral("SEHIR"), QVariant(), false},
                                      {QStringLiteral("ACIKLAMASATIRI"), QStringLiteral("x"), false},
                                      {QStringLiteral("CIKIS"), QDateTime(QDate(1899, 12, 30), QTime(10, 0)), true}};
    const QVector<QVariant> before = {7, QStringLiteral("A"), QVariant(), QStringLiteral("x"), QDateTime(QDate(1899, 12, 30), QTime(9, 0))};
    const LogText edit = BuildLogText(fields, before, QStringLiteral("YENILE"));
    // CIKIS also differs, 9:00 before and 10:00 now, but its flag keeps it out of the change text.
    // KONUKID is unchanged and adds nothing either.
    EXPECT_EQ(edit.change, QStringLiteral("A->B "));
    const QStringList lines = edit.content.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4); // SEHIR is empty before and after
    EXPECT_EQ(lines[0], QStringLiteral("KONUKID     \t:\"7\""));
    EXPECT_EQ(lines[1], QStringLiteral("ADI         \t: \"A\"\t-->\t \"B\""));
    EXPECT_EQ(lines[2], QStringLiteral("ACIKLAMASATIRI\t: \"x\"")); // 12 or more letters: no padding
    EXPECT_FALSE(lines[3].contains(QStringLiteral("-->"))) << "a time without a date is never compared";

    const LogText insert = BuildLogText(fields, {}, QStringLiteral("EKLE"));
    EXPECT_TRUE(insert.change.isEmpty());
    // Without old values every filled field is listed: four lines, so three separators and none
    // after the last line. The empty SEHIR gets no line.
    EXPECT_EQ(insert.content.count(QStringLiteral("\r\n")), 3);
    EXPECT_FALSE(insert.content.contains(QStringLiteral("SEHIR")));
}

TEST(StdAdoRules, GeneratedRecordPagePlaces)
{
    // Five fields, one left off: two rows of two pairs.
    const QVector<RecordPageField> fields = {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C"), EditorKind::Edit, 99},
                                             {QStringLiteral("D"), EditorKind::CheckBox}, {QStringLiteral("E")}};
    const QVector<RecordPagePlace> p = PlanRecordPage(fields);
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p[0].labelLeft, 15);
    EXPECT_EQ(p[0].editorLeft, 125);
    EXPECT_EQ(p[0].editorTop, 175);
    EXPECT_EQ(p[1].labelLeft, 385);
    EXPECT_EQ(p[1].editorLeft, 495);
    // The tag 99 drops C without leaving a gap, so the third place belongs to D, index 3 in the
    // field list.
    EXPECT_EQ(p[2].field, 3);
    EXPECT_EQ(p[2].labelLeft, 15);
    EXPECT_EQ(p[2].editorTop, 203); // the next row, a check box 3 lower
    EXPECT_EQ(p[2].editorWidth, 100);
    EXPECT_EQ(p[3].labelLeft, 385);
    // A tag of 98 starts a row of its own.
    const QVector<RecordPagePlace> q = PlanRecordPage({{QStringLiteral("A")}, {QStringLiteral("B"), EditorKind::Edit, 98}});
    EXPECT_EQ(q[1].labelLeft, 15);
    // An ordinary row is 25 lower than the one before it (175 + 25 + 3 = 203 for the check box
    // above); a row begun by tag 98 is 35 lower.
    EXPECT_EQ(q[1].editorTop, q[0].editorTop + 35);
}

TEST(StdAdoRules, DetailTitleAndCountLine)
{
    const auto values = [](const QString &name) -> std::optional<QString> {
        if (name == u"ADI")
            return QStringLiteral("Ali");
        return std::nullopt;
    };
    EXPECT_EQ(ExpandFieldReferences(QStringLiteral("Konuk :ADI hareketleri"), values), QStringLiteral("Konuk Ali hareketleri"));
    // An unknown name is replaced by nothing, and the spaces on both sides of it stay.
    EXPECT_EQ(ExpandFieldReferences(QStringLiteral("Konuk :YOK hareketleri"), values), QStringLiteral("Konuk  hareketleri"));
    EXPECT_EQ(ExpandFieldReferences(QStringLiteral("Konuk :ADI"), values), QStringLiteral("Konuk Ali"));
    EXPECT_EQ(CountLineText(1234, {}, false), QStringLiteral("Toplam : 1.234 Kayıt"));
    // The last digit is rounded away here, 123456 becoming 123,460, while 1234 above is shown in
    // full.
    EXPECT_EQ(CountLineText(123456, {}, true), QStringLiteral("Total : 123,460 Records"));
}

TEST(StdAdoRules, ListStatementParts)
{
    ListStatementParts p;
    p.table = QStringLiteral("KONUK");
    p.top = QStringLiteral("50");
    p.order = QStringLiteral("ADI");
    EXPECT_EQ(ListStatement(p), QStringLiteral("SELECT TOP 50  * FROM [KONUK] ORDER BY ADI "));
    p.top.clear();
    p.distinct = true;
    p.columns = QStringLiteral("ADI,SEHIR");
    p.where = QStringLiteral("[SEHIR] LIKE 'A%'");
    p.sortColumn = QStringLiteral("SEHIR");
    // The order ADI is still set from the first statement, so this also proves that a sort column
    // wins over it.
    EXPECT_EQ(ListStatement(p), QStringLiteral("SELECT DISTINCT ADI,SEHIR FROM [KONUK] WHERE [SEHIR] LIKE 'A%' ORDER BY SEHIR "));
}
