#pragma once
// Turkish case rules and alphabetical order. Turkish pairs dotless ı with I and dotted i with İ,
// and sorts ç after c, ğ after g, ı before i, ö after o, ş after s and ü after u. Every other
// character follows Unicode's simple case mapping and its code point order.
//
// The comparison is case-insensitive in the way the hotel databases' collation is: "ali" equals
// "ALİ" but not "ALI". The SQLite collation TRNOCASE, the LIKE of the embedded database and the
// program's own text comparisons use these routines, so every engine answers alike.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>

namespace tov::text {

// One code point.
char32_t turkishToLower(char32_t c);
char32_t turkishToUpper(char32_t c);
// The case-insensitive key of a code point (lower case, Turkish pairs).
char32_t turkishFold(char32_t c);
// The sort weight of a folded code point: letters of the Turkish alphabet in their order, any
// other character by its code point. Two folded code points compare like their weights.
std::uint32_t turkishWeight(char32_t folded);

// Whole texts (surrogate pairs are handled; the length never changes).
QString turkishToUpper(QStringView text);
QString turkishToLower(QStringView text);
QString turkishFold(QStringView text);

// Case-insensitive Turkish comparison: negative, zero or positive.
int turkishCompare(QStringView a, QStringView b);
bool turkishEqualsIgnoreCase(QStringView a, QStringView b);
// The same on texts already folded (turkishFold), without folding them again: for sorting many
// values, each folded once.
int turkishCompareFolded(QStringView a, QStringView b);

// The same on UTF-8 bytes (SQLite hands collations UTF-8). A byte that does not begin a
// well-formed sequence counts as one character of its own, so malformed input still orders.
int turkishCompareUtf8(const char *a, int aLength, const char *b, int bLength);

// Decodes one code point from UTF-8 at p (before end) and advances p. A malformed byte yields
// U+DC80 + (byte - 0x80) (a code point no well-formed text holds) and advances by one byte.
// Shared by the SQLite text functions.
char32_t decodeUtf8(const unsigned char *&p, const unsigned char *end);
// Appends the UTF-8 form of c.
void appendUtf8(std::string &out, char32_t c);

} // namespace tov::text
