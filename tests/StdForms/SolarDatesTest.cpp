// Solar and Gregorian date arithmetic and the solar text of stored dates.
#include "StdForms/SolarDates.h"
#include "StdForms/SolarText.h"
#include "platform/ui/Clock.h"

#include <gtest/gtest.h>

using namespace tov::stdforms;
using TP = TPublicUtils;

namespace {

// Keeps the given date apart from the plain ints passed to the conversions, which overwrite their
// arguments with the result.
struct Ymd {
    int y, m, d;
};

// Gives both dates to compare and labels for failures. ConcatenateDate lowers a Gregorian day to
// the month's length, so the label for the invalid 2023/02/29 reads 2023/02/28; solar days are
// written as given.
QString text(const Ymd &v, TDateKind kind) { return TP::ConcatenateDate(v.y, v.m, v.d, kind); }

} // namespace

TEST(SolarDates, LeapYearsAndMonthLengths)
{
    // The years are four apart except between 1399 and 1404, where the gap is five. A plain
    // every-fourth-year rule would make 1403 a leap year and fail here.
    for (int y : {1391, 1395, 1399, 1404, 1408})
        EXPECT_TRUE(TP::IsLeapYear(dkSolar, y)) << y;
    for (int y : {1400, 1401, 1402, 1403, 1405})
        EXPECT_FALSE(TP::IsLeapYear(dkSolar, y)) << y;
    // The two functions must agree, as different units rely on one or the other. ASSERT stops at
    // the first year that differs instead of reporting thousands.
    for (int y = 1; y < 3000; ++y)
        ASSERT_EQ(IsSolarLeapYear(y), TP::IsLeapYear(dkSolar, y)) << y;
    EXPECT_TRUE(TP::IsLeapYear(dkGregorian, 2000));
    EXPECT_TRUE(TP::IsLeapYear(dkGregorian, 2024));
    EXPECT_FALSE(TP::IsLeapYear(dkGregorian, 1900));
    EXPECT_FALSE(TP::IsLeapYear(dkGregorian, 2023));

    EXPECT_EQ(TP::DaysOfMonth(dkSolar, 1404, 12), 30);
    EXPECT_EQ(TP::DaysOfMonth(dkSolar, 1403, 12), 29);
    EXPECT_EQ(TP::DaysOfMonth(dkSolar, 1403, 6), 31);
    EXPECT_EQ(TP::DaysOfMonth(dkSolar, 1403, 7), 30);
    EXPECT_EQ(TP::DaysOfMonth(dkGregorian, 2024, 2), 29);
    EXPECT_EQ(TP::DaysOfMonth(dkGregorian, 2100, 2), 28);
    // A year 0 or a month 13 gives length 0 instead of an exception, so a day compared with that
    // length is out of range.
    EXPECT_EQ(TP::DaysOfMonth(dkGregorian, 0, 2), 0);
    EXPECT_EQ(TP::DaysOfMonth(dkGregorian, 2024, 13), 0);
    EXPECT_FALSE(TP::IsDateValid(dkSolar, 1403, 12, 30));
    EXPECT_TRUE(TP::IsDateValid(dkSolar, 1404, 12, 30));
    EXPECT_FALSE(TP::IsDateValid(dkGregorian, 2023, 2, 29));
    EXPECT_FALSE(TP::IsDateValid(dkGregorian, 2024, 0, 1));
    EXPECT_FALSE(TP::IsDateValid(dkGregorian, 2024, 1, 0));

    // Day of the year and back, for every day of a leap and a common year of both calendars.
    for (TDateKind kind : {dkSolar, dkGregorian})
        for (int year : {kind == dkSolar ? 1403 : 2023, kind == dkSolar ? 1404 : 2024}) {
            // n counts the days independently of the code under test. DaysToDate has to give the
            // same number, and DateOfDay has to lead from the number back to the same month and
            // day.
            int n = 0;
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= TP::DaysOfMonth(kind, year, m); ++d) {
                    ++n;
                    ASSERT_EQ(TP::DaysToDate(kind, year, m, d), n);
                    int mm = 0, dd = 0;
                    ASSERT_TRUE(TP::DateOfDay(kind, n, year, mm, dd));
                    ASSERT_EQ(mm, m);
                    ASSERT_EQ(dd, d);
                }
            int mm = 0, dd = 0;
            // n is now the year's length, 365 or 366, so the next number lies outside the year and
            // must be refused, not carried into the next one.
            EXPECT_FALSE(TP::DateOfDay(kind, n + 1, year, mm, dd)) << year;
        }
    // Day numbers start at 1, which leaves 0 free to mean a date that does not exist.
    EXPECT_EQ(TP::DaysToDate(dkGregorian, 2023, 2, 29), 0);
}

// Known days in both directions: new years of both calendars, the solar leap day, the
// Gregorian leap day, year ends, and the first and last days the conversion covers.
TEST(SolarDates, KnownConversionsBothWays)
{
    // Neighbouring rows fix the turn of a year from both sides: 2025/03/19 is 1403/12/29 and the
    // next day 1404/01/01, whereas 1404 runs to a 30th on 2026/03/20.
    const struct {
        Ymd g, s;
    } table[] = {
        {{2024, 3, 20}, {1403, 1, 1}},   {{2024, 1, 1}, {1402, 10, 11}},  {{2024, 12, 31}, {1403, 10, 11}},
        {{2025, 1, 1}, {1403, 10, 12}},  {{2025, 3, 19}, {1403, 12, 29}}, {{2025, 3, 20}, {1404, 1, 1}},
        {{2025, 6, 1}, {1404, 3, 12}},   {{2026, 3, 20}, {1404, 12, 30}}, {{2026, 3, 21}, {1405, 1, 1}},
        {{2024, 2, 29}, {1402, 12, 10}}, {{2023, 3, 21}, {1402, 1, 1}},   {{2024, 5, 20}, {1403, 2, 31}},
        {{1899, 12, 30}, {1278, 10, 9}}, {{1900, 3, 1}, {1278, 12, 10}},  {{2000, 1, 1}, {1378, 10, 11}},
        {{2100, 3, 1}, {1478, 12, 11}},  {{622, 3, 22}, {1, 1, 1}},       {{9999, 12, 31}, {9378, 10, 12}},
    };
    for (const auto &row : table) {
        // The conversions work in place: the three numbers go in as one calendar's date and come
        // out as the other's.
        int y = row.g.y, m = row.g.m, d = row.g.d;
        ASSERT_TRUE(TP::GregorianToSolar(y, m, d)) << text(row.g, dkGregorian).toStdString();
        EXPECT_EQ(text({y, m, d}, dkSolar), text(row.s, dkSolar)) << text(row.g, dkGregorian).toStdString();
        // Loaded again from the table, so the way back is tested on its own and not on the result
        // of the way there.
        y = row.s.y, m = row.s.m, d = row.s.d;
        ASSERT_TRUE(TP::SolarToGregorian(y, m, d)) << text(row.s, dkSolar).toStdString();
        EXPECT_EQ(text({y, m, d}, dkGregorian), text(row.g, dkGregorian)) << text(row.s, dkSolar).toStdString();
        if (row.g.y < 1000 || row.s.y < 1000)
            continue; // date texts hold four-digit years
        EXPECT_EQ(TP::ConvertDate(text(row.g, dkGregorian), dkGregorian), text(row.s, dkSolar));
        EXPECT_EQ(TP::ConvertDate(text(row.s, dkSolar), dkSolar), text(row.g, dkGregorian));
    }

    // Invalid dates and days before the first solar year: false, numbers unchanged.
    const struct {
        TDateKind kind;
        Ymd v;
    } invalid[] = {{dkSolar, {1403, 12, 30}}, {dkSolar, {1403, 13, 1}}, {dkSolar, {0, 1, 1}},
                   {dkGregorian, {2023, 2, 29}}, {dkGregorian, {622, 3, 21}}, {dkGregorian, {2024, 4, 31}}};
    // 622/03/21 is a real Gregorian date, but it is the day before 1/1/1 of the solar calendar.
    // The numbers are compared one by one because a failed call must not leave a half-converted
    // date behind.
    for (const auto &row : invalid) {
        int y = row.v.y, m = row.v.m, d = row.v.d;
        const bool ok = row.kind == dkSolar ? TP::SolarToGregorian(y, m, d) : TP::GregorianToSolar(y, m, d);
        EXPECT_FALSE(ok) << text(row.v, row.kind).toStdString();
        EXPECT_EQ(y, row.v.y);
        EXPECT_EQ(m, row.v.m);
        EXPECT_EQ(d, row.v.d);
    }
    // The text versions treat a bad date differently: this one returns an empty text, while
    // SolarToGregorian below returns its input unchanged. A caller cannot use one test for both.
    EXPECT_EQ(TP::GregorianToSolar(QStringLiteral("2023/02/29")), QString());
    EXPECT_EQ(TP::GregorianToSolar(QStringLiteral("20.05.2024")), QStringLiteral("1403/02/31"));
    EXPECT_EQ(TP::SolarToGregorian(QStringLiteral("1403/12/30")), QStringLiteral("1403/12/30"));
    // Both convert the whole date and return one part of it: 1403/01/01 is 2024/03/20, hence 2024,
    // and 2024/05/20 is 1403/02/31, hence month 2.
    EXPECT_EQ(TP::ConvertYear(QStringLiteral("1403/01/01"), dkSolar), 2024);
    EXPECT_EQ(TP::ConvertMonth(QStringLiteral("2024/05/20"), dkGregorian), 2);
}

// Every day over four centuries: the solar date is valid, follows the previous day's, converts
// back to the same day, and is the text the record page shows for that day.
TEST(SolarDates, RoundTripsOverFourCenturies)
{
    const QDate first(1800, 1, 1), last(2200, 12, 31);
    // A year of 0 means that there is no day before yet; the comparison with the previous day
    // starts on the second turn.
    int py = 0, pm = 0, pd = 0;
    for (QDate g = first; g <= last; g = g.addDays(1)) {
        int y = g.year(), m = g.month(), d = g.day();
        ASSERT_TRUE(TP::GregorianToSolar(y, m, d)) << g.toString(Qt::ISODate).toStdString();
        ASSERT_TRUE(TP::IsDateValid(dkSolar, y, m, d));
        if (py) {
            // Works out the expected date by counting one day on from the last. After 1403/12/29
            // the day becomes 30, which is more than 29, so it goes to 1, the month to 13 and then
            // to 1, and the year to 1404.
            int ny = py, nm = pm, nd = pd + 1;
            if (nd > TP::DaysOfMonth(dkSolar, ny, nm)) {
                nd = 1;
                if (++nm > 12) {
                    nm = 1;
                    ++ny;
                }
            }
            ASSERT_EQ(text({y, m, d}, dkSolar), text({ny, nm, nd}, dkSolar)) << g.toString(Qt::ISODate).toStdString();
        }
        // The solar date is saved, and its text built, before SolarToGregorian below overwrites
        // the same three variables.
        py = y, pm = m, pd = d;
        const QString solar = text({y, m, d}, dkSolar);
        // Compares with a separate routine that starts from a date and time. Noon keeps the day
        // clear of either midnight.
        ASSERT_EQ(SolarDateToText(QDateTime(g, QTime(12, 0))), solar) << g.toString(Qt::ISODate).toStdString();
        ASSERT_TRUE(TP::SolarToGregorian(y, m, d));
        ASSERT_EQ(QDate(y, m, d), g) << solar.toStdString();
    }
}

TEST(SolarDates, ReadingAndWritingTexts)
{
    int y = 0, m = 0, d = 0;
    // Outer spaces and one-digit parts are accepted.
    TP::SeparateYMD(QStringLiteral(" 1403/1/5 "), dkSolar, y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({1403, 1, 5}));
    // A number out of range becomes 0 part by part and raises nothing. The range does not depend
    // on the month: day 31 passes for month 12 below, so a caller still needs IsDateValid.
    TP::SeparateYMD(QStringLiteral("403/13/32"), dkSolar, y, m, d); // short year, month 13, day 32
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({0, 0, 0}));
    TP::SeparateYMD(QStringLiteral("1403/12/31"), dkSolar, y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({1403, 12, 31}));
    TP::SeparateYMD(QStringLiteral("   "), dkSolar, y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({0, 0, 0}));
    // Parts that are not numbers raise an exception, and so does a solar text with parts missing,
    // while a blank text gives zeros.
    EXPECT_THROW(TP::SeparateYMD(QStringLiteral("14ab/01/01"), dkSolar, y, m, d), EConvertError);
    EXPECT_THROW(TP::SeparateYMD(QStringLiteral("1403"), dkSolar, y, m, d), EConvertError);
    try {
        TP::SeparateYMD(QStringLiteral("1403/xx/01"), dkSolar, y, m, d);
        // Reached just when nothing was thrown. The handler then checks that the message names the
        // part that could not be read, not the whole text.
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "'xx' is not a valid integer value");
    }
    // Gregorian: the station's short format first, then fixed positions; never an exception.
    TP::SeparateYMD(QStringLiteral("20.05.2024"), dkGregorian, y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({2024, 5, 20}));
    TP::SeparateYMD(QStringLiteral("2024/05/20"), dkGregorian, y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({2024, 5, 20}));
    // Reading stops at the first bad part: the year is kept, and the day is 0 although its digits
    // are fine. ResetYMD below clears the three numbers in that case, so its result is a full date
    // or none.
    TP::SeparateYMD(QStringLiteral("2024/xx/20"), dkGregorian, y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({2024, 0, 0}));
    TP::ResetYMD(QStringLiteral("2024/xx/20"), dkGregorian, y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({0, 0, 0}));
    TP::ResetYMD(QStringLiteral("1403/02/09"), dkSolar, y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({1403, 2, 9}));

    // Filled beforehand so that an untouched argument can be told from one set to an empty text.
    QString ys = QStringLiteral("x"), ms = QStringLiteral("x"), ds = QStringLiteral("x");
    TP::SeparateParts(QStringLiteral("1403/2/9"), dkSolar, ys, ms, ds); // not 10 long: untouched
    EXPECT_EQ(ys + ms + ds, QStringLiteral("xxx"));
    TP::SeparateParts(QStringLiteral("1403/02/09"), dkSolar, ys, ms, ds);
    EXPECT_EQ(QStringList({ys, ms, ds}), QStringList({"1403", "02", "09"}));
    TP::SeparateParts(QStringLiteral("2024/03/07"), dkGregorian, ys, ms, ds);
    EXPECT_EQ(QStringList({ys, ms, ds}), QStringList({"2024", "03", "07"}));

    // A Gregorian day beyond the month's end is lowered, to 29 in 2024 and 28 in 2023. A solar day
    // is not: the 31st of month 12 is written as it stands.
    EXPECT_EQ(TP::ConcatenateDate(2024, 2, 30, dkGregorian), QStringLiteral("2024/02/29"));
    EXPECT_EQ(TP::ConcatenateDate(2023, 2, 30, dkGregorian), QStringLiteral("2023/02/28"));
    EXPECT_EQ(TP::ConcatenateDate(1403, 12, 31, dkSolar), QStringLiteral("1403/12/31"));
    EXPECT_EQ(TP::ConcatenateDate(1403, 1, 5, dkSolar), QStringLiteral("1403/01/05"));
    EXPECT_EQ(TP::IntGetRawDate(QStringLiteral("1403/01/05")), QStringLiteral("14030105"));
    EXPECT_EQ(TP::IntGetRawDate(QStringLiteral("   ")), QString());
    EXPECT_EQ(TP::IntGetDateWithDiv(QStringLiteral("1403/01/05"), QStringLiteral("-")), QStringLiteral("1403-01-05"));
    EXPECT_EQ(TP::IntGetDateWithDiv(QStringLiteral(" "), QStringLiteral("-")), QString());
    // The position is that of the caret, so 5 looks at the character with index 4, the slash.
    // Position 6 lies past the end of the text and gives false.
    EXPECT_TRUE(TP::CheckPrevChar(QStringLiteral("1403/"), 5, u'/'));
    EXPECT_FALSE(TP::CheckPrevChar(QStringLiteral("1403/"), 6, u'/'));
    EXPECT_EQ(TP::CountsSeparator(QStringLiteral("1403/01/")), 2);
    // The check serves half-typed months too: an empty text and a single 0 pass, because 01 to 09
    // begin that way, while 00 and 13 cannot become a month.
    EXPECT_TRUE(TP::MonthValidityCheck(QString()));
    EXPECT_TRUE(TP::MonthValidityCheck(QStringLiteral("0")));
    EXPECT_TRUE(TP::MonthValidityCheck(QStringLiteral("12")));
    EXPECT_FALSE(TP::MonthValidityCheck(QStringLiteral("13")));
    EXPECT_FALSE(TP::MonthValidityCheck(QStringLiteral("00")));
    EXPECT_THROW(TP::MonthValidityCheck(QStringLiteral("ab")), EConvertError);
    // The spaces in front go and the one at the end stays.
    EXPECT_EQ(TP::FullDigitConvert(QStringLiteral("  سه ")), QStringLiteral("سه "));

    // FillDate writes today's date, so the clock is fixed. The clock is declared before its scope,
    // which must end first.
    tov::ui::FixedClock clock(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    tov::ui::ScopedClock scoped(clock);
    EXPECT_EQ(TP::FillDate(dkSolar), QStringLiteral("1403/01/01"));
    EXPECT_EQ(TP::FillDate(dkGregorian), QStringLiteral("2024/03/20"));
}

TEST(SolarDates, SteppingAndSetting)
{
    // The calls run while the table is built, so got already holds the results. Months carry over
    // into years: 11 + 14 = 25 is month 1 two years on. The day is then lowered if the new month
    // is shorter, as in 1402/06/31 plus six months, which gives 1402/12/29. A month or day that
    // GotoMonth or GotoDay cannot set leaves the date unchanged. IncDay does reach 1404/12/30,
    // although GotoDay refuses day 30 there.
    const struct {
        QString got, want;
    } cases[] = {
        {TP::IncMonth("1402/06/31", dkSolar, 6), "1402/12/29"},
        {TP::IncMonth("1404/11/30", dkSolar, 1), "1404/12/29"}, // the table length, even in a leap year
        {TP::IncMonth("1402/11/15", dkSolar, 14), "1404/01/15"},
        {TP::DecMonth("1403/02/15", dkSolar, 3), "1402/11/15"},
        {TP::DecMonth("1403/01/31", dkSolar, 1), "1402/12/29"},
        {TP::DecMonth("2024/03/31", dkGregorian, 13), "2023/02/28"},
        {TP::IncMonth("2024/01/31", dkGregorian, -1), "2023/12/31"},
        {TP::IncYear("2024/02/29", dkGregorian, 1), "2025/02/28"},
        {TP::DecYear("1404/12/30", dkSolar, 1), "1403/12/30"}, // solar days are never lowered
        {TP::IncDay("1403/12/29", dkSolar, 1), "1404/01/01"},
        {TP::IncDay("1404/12/29", dkSolar, 1), "1404/12/30"},
        {TP::DecDay("1404/01/01", dkSolar, 1), "1403/12/29"},
        {TP::IncDay("2024/02/28", dkGregorian, 1), "2024/02/29"},
        {TP::DecDay("2024/01/01", dkGregorian, 7), "2023/12/25"},
        {TP::GotoYear("1403/05/06", 1399, dkSolar), "1399/05/06"},
        {TP::GotoMonth("1403/05/06", 13, dkSolar), "1403/05/06"},
        {TP::GotoMonth("1403/05/06", 9, dkSolar), "1403/09/06"},
        {TP::GotoDay("1404/12/15", 30, dkSolar), "1404/12/15"},
        {TP::GotoDay("1404/12/15", 29, dkSolar), "1404/12/29"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(SolarDates, QuestionsAboutADate)
{
    // 2024-03-20 (1403/01/01) is a Wednesday.
    EXPECT_EQ(TP::IntDayOfWeek("2024/03/20", dkGregorian), 4);
    // The same day has two numbers, because the Gregorian count starts with Sunday as 1 and the
    // solar one with Friday as 1.
    EXPECT_EQ(TP::IntDayOfWeek("1403/01/01", dkSolar), 6);
    EXPECT_EQ(TP::IntDayOfWeek("1403/01/03", dkSolar), 1); // Friday
    // The days left are 7 less the weekday number, so the week ends on Saturday in one calendar
    // and on Thursday in the other.
    EXPECT_EQ(TP::IntGetWeekRemainDays("2024/03/23", dkGregorian), 0); // Saturday
    EXPECT_EQ(TP::IntGetWeekRemainDays("1403/01/02", dkSolar), 0);      // Thursday
    EXPECT_EQ(TP::IntGetMonthRemainDay("1403/12/20", dkSolar), 9);
    EXPECT_EQ(TP::IntGetYearRemainDays("1403/12/29", dkSolar), 0);
    // The day itself is not counted as remaining: 365 - 1 = 364 for 1403, and 366 - 1 = 365 for
    // the leap year 2024.
    EXPECT_EQ(TP::IntGetYearRemainDays("1403/01/01", dkSolar), 364);
    EXPECT_EQ(TP::IntGetYearRemainDays("2024/01/01", dkGregorian), 365);
    // Solar weeks are counted in sevens from the new year, whatever weekday it falls on: 1403
    // starts on a Wednesday, yet week 2 starts with day 8.
    EXPECT_EQ(TP::GetWeekOfTheYear("1403/01/07", dkSolar), 1);
    EXPECT_EQ(TP::GetWeekOfTheYear("1403/01/08", dkSolar), 2);
    EXPECT_EQ(TP::GetWeekOfTheYear("2024/12/30", dkGregorian), 1); // ISO week
    EXPECT_EQ(TP::DaysBetween("1403/01/01", "1404/01/01", dkSolar), 365);
    // The order of the two dates does not matter. February 2024 has 29 days, and the result is
    // positive although the later date comes first.
    EXPECT_EQ(TP::DaysBetween("2024/03/01", "2024/02/01", dkGregorian), 29);
    EXPECT_THROW(TP::IntDayOfWeek("1403/12/30", dkSolar), EConvertError);
}

TEST(SolarDates, NumbersInPersianWords)
{
    // The rows cover the joints between groups: a missing group leaves neither a word nor a
    // joining "and" behind, as in 1001 and 2000000. A joint has two spaces before the "and" and
    // one after it, and a single thousand is spelled with its "one".
    const struct {
        quint64 n;
        const char *words;
    } cases[] = {
        {0, "صفر"},
        {15, "پانزده"},
        {100, "صد"},
        {2000000, "دو ميليون"},
        {21, "بيست  و يك"},
        {1001, "يك هزار  و يك"},
        {1403, "يك هزار  و چهارصد  و سه"},
        {10, "ده"},
        {1010, "يك هزار  و ده"},
        {15000, "پانزده هزار"},
        {3000000000ULL, "سه ميليارد"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TP::ConvertToPersianAlpha(c.n), QString::fromUtf8(c.words)) << c.n;
}

TEST(SolarDates, SolarFieldsAndFormatting)
{
    // Day 0 of the platform's date numbers is 1899-12-30, a Saturday, so solar weekdays count from
    // Saturday as 0 in this record, unlike IntDayOfWeek, which starts at 1.
    const TSolarDateTimeRec zero = DateTimeToSolar(0.0);
    EXPECT_EQ(zero.Year, 1278);
    EXPECT_EQ(zero.Month, 10);
    EXPECT_EQ(zero.Day, 9);
    EXPECT_EQ(zero.DayOfWeek, 0);
    try {
        DateTimeToSolar(-466699.5);
        FAIL();
    } catch (const EConvertError &e) {
        // The second number in the message is the time of day in milliseconds: half a day is 12 *
        // 3600 * 1000 = 43200000.
        EXPECT_STREQ(e.what(), "'0.43200000' is not a valid timestamp");
    }
    // Qt takes an invalid time beside a valid date as midnight, so this is the first moment of the
    // day. One minute before midnight, three lines on, must still give the same day and not round
    // up.
    EXPECT_EQ(SolarDateToText(QDateTime(QDate(2025, 1, 1), QTime())), QStringLiteral("1403/10/12"));
    EXPECT_EQ(SolarDateToText(QDateTime(QDate(2025, 3, 20), QTime())), QStringLiteral("1404/01/01"));
    EXPECT_EQ(SolarDateToText(QDateTime(QDate(2025, 6, 1), QTime())), QStringLiteral("1404/03/12"));
    EXPECT_EQ(SolarDateToText(QDateTime(QDate(2024, 3, 20), QTime(23, 59))), QStringLiteral("1403/01/01"));
    // Before the platform's day 0 the fraction counts forward in time.
    EXPECT_EQ(SolarDateToText(QDateTime(QDate(1899, 12, 29), QTime(18, 0))), QStringLiteral("1278/10/08"));

    const TSolarFormatSettings &s = SolarFormatSettings();
    const TSolarDateTimeRec f = DateTimeToSolar(QDateTime(QDate(2024, 3, 20), QTime(14, 5, 9, 7)));
    EXPECT_EQ(f.Hour, 14);
    EXPECT_EQ(f.MilliSecond, 7);
    // The letters depend on their neighbours. mm means the month after yyyy but the minutes after
    // hh, and an am/pm marker later in the pattern turns hour 14 into 02. z writes 7 and zzz 007.
    // Quoted text is copied without its quotes, and letters that mean nothing are copied as they
    // are.
    const struct {
        const char *pattern, *want;
    } cases[] = {
        {"yyyy/mm/dd hh:nn:ss", "1403/01/01 14:05:09"},
        {"yy-m-d", "03-1-1"},
        {"h:m:s.z zzz", "14:5:9.7 007"},
        {"hh:mm am/pm", "02:05 pm"},
        {"h:mm A/P", "2:05 P"},
        {"c", "1403/01/01 02:05:09 ب.ظ"},
        {"t", "02:05 ب.ظ"},
        {"mmm mmmm", "فرو فروردين"},
        {"ddd dddd", "چ چهارشنبه"},
        {"'yyyy' \"mm\" yyyy", "yyyy mm 1403"},
        {"ddddd", "1403/01/01"},
        {"abx", "abx"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatSolarDateTime(QString::fromUtf8(c.pattern), f, s), QString::fromUtf8(c.want)) << c.pattern;
    // The milliseconds stay at 7. With hour, minute and second at 0 the empty pattern leaves the
    // time out all the same, so milliseconds do not count as a time of day.
    TSolarDateTimeRec midnight = f;
    midnight.Hour = midnight.Minute = midnight.Second = 0;
    EXPECT_EQ(FormatSolarDateTime(QString(), midnight, s), QStringLiteral("1403/01/01"));
    // On the twelve-hour clock hour 0 is written as 12, with the morning marker.
    EXPECT_EQ(FormatSolarDateTime(QStringLiteral("h ampm"), midnight, s), QStringLiteral("12 ق.ظ"));
    EXPECT_EQ(FormatSolarDateTime(midnight, s), QStringLiteral("1403/01/01"));
    // Index 1 is Sunday, as the names start with Saturday. The two zero-width characters inside
    // the name cannot be seen in a source text, so they are built from their code.
    EXPECT_EQ(s.LongDayNames[1], QStringLiteral("يك") + QString(2, QChar(0x200C)) + QStringLiteral("شنبه"));
}

TEST(SolarDates, ChangeColorPushesLuminancesApart)
{
    // The equal whites and equal blacks are the hard cases, as one of the colours has no room to
    // move further in one direction. The other two pairs start close together but not equal.
    const struct {
        QColor a, b;
    } cases[] = {{Qt::white, Qt::white}, {QColor(0xC8, 0xC8, 0xC8), Qt::white}, {Qt::black, Qt::black}, {QColor(0x20, 0x40, 0xFF), QColor(0x20, 0x40, 0xF0)}};
    for (const auto &c : cases) {
        // ChangeColor may alter both colours, so it works on copies, and the failure message can
        // still show the original pair.
        QColor a = c.a, b = c.b;
        TP::ChangeColor(a, b);
        int h1, l1, s1, h2, l2, s2;
        ColorRGBToHLS(a, h1, l1, s1);
        ColorRGBToHLS(b, h2, l2, s2);
        EXPECT_GE(std::abs(l1 - l2), 78) << c.a.name().toStdString() << " " << c.b.name().toStdString();
    }
    // A grey round trip through the 0-240 scale loses at most one step.
    int h, l, s;
    ColorRGBToHLS(QColor(0x80, 0x80, 0x80), h, l, s);
    // The three channels are equal, so there is no saturation. The way back may be off by one
    // because 256 levels are squeezed into 241.
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(ColorHLSToRGB(h, l, s).red(), 0x80, 1);
    // Luminance 90 of 240 is 0.375. At full saturation the strongest channel is twice that, 0.75
    // of 255, or 191 (0xbf), and the other two are 0.
    EXPECT_EQ(ColorHLSToRGB(0, 90, 240).name(), QStringLiteral("#bf0000"));
}
