// What FORMAT and DATENAME write in each culture, as .NET (which SQL Server's FORMAT calls) writes
// it on Windows: separators, the currency symbol and where it stands, the percent sign, month and
// day names, AM/PM and the standard date and time patterns. One table, read by SQLite's functions,
// by the translator and by the PostgreSQL support functions, which are written from it.
#pragma once

#include <string>
#include <string_view>

namespace tov::db {

struct CultureFacts {
    const char *key;  // what the engines' functions are told ('tr', 'en' ..), as TSQL_LANGUAGE() gives
    const char *name; // the culture's .NET name
    const char *group, *decimal;
    const char *currency;
    // .NET's patterns with 'n' for the number (without its sign) and '$' for the symbol, '%' for
    // the percent sign.
    const char *currencyPositive, *currencyNegative, *percentPositive, *percentNegative;
    const char *months[12], *shortMonths[12], *days[7], *shortDays[7]; // days from Sunday
    const char *am, *pm;
    const char *dateSeparator;
    // Custom patterns of the one-letter formats d, D, t, T, M (month and day), Y (year and month).
    const char *shortDate, *longDate, *shortTime, *longTime, *monthDay, *yearMonth;
};

// The cultures FORMAT knows, the first one (tr-TR) standing for every key it is not told.
const CultureFacts *cultureList(int &count);

// By key ('tr', 'en', 'de', 'en-gb', 'fr'); an unknown key reads as Turkish, the system's language.
const CultureFacts &cultureFacts(std::string_view key);

// By the name FORMAT's third argument gives ('tr-TR', 'TR', 'en' ..), without regard to case;
// nullptr when FORMAT does not know it.
const CultureFacts *cultureNamed(std::string_view name);

// The custom pattern a one-letter date format stands for in the culture, and the culture whose
// names it writes (the invariant formats s, u, o, r write English); nullptr for a letter that is
// no date format.
const char *standardDatePattern(const CultureFacts &culture, char letter, const CultureFacts **names);

// The first character of a UTF-8 text (the 't' pattern writes the designator's first).
std::string firstCharacter(const char *text);

// A formatted number (digits and separators, without its sign) put into a pattern of the
// culture: the currency symbol or the percent sign where the culture puts it.
std::string placeInPattern(const char *pattern, std::string_view number, std::string_view symbol);

} // namespace tov::db
