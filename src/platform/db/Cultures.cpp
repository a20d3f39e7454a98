/*
 * Holds a fixed table of culture formats and names, finds rows in it by key or by name, and builds
 * date, number and currency text patterns from them. Row order carries meaning: the first row is
 * the fallback of cultureFacts, and the second supplies the English names for the
 * culture-independent date patterns. Lookups hand out pointers and references into the static
 * table, which stay valid for the whole run and which standardDatePattern relies on to find a
 * row's index.
 */
#include "platform/db/Cultures.h"

#include <array>
#include <cctype>

namespace tov::db {

namespace {

// Expands to four initialisers in field order: months, short months, days from Sunday, short days.
// Both English rows share it, so a change here reaches both.
#define TOV_ENGLISH_NAMES                                                                                                    \
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"}, \
        {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},                                \
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},                                    \
        {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}

// Windows' culture data as .NET Framework reads it (SQL Server's FORMAT runs there). The French
// thousands separator is a no-break space.
const CultureFacts kCultures[] = {
    {"tr", "tr-TR", ".", ",", "₺", "$n", "-$n", "%n", "-%n",
     {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran", "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"},
     {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"},
     {"Pazar", "Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi"},
     {"Paz", "Pzt", "Sal", "Çar", "Per", "Cum", "Cmt"},
     "ÖÖ", "ÖS", ".", "d.MM.yyyy", "d MMMM yyyy dddd", "HH:mm", "HH:mm:ss", "d MMMM", "MMMM yyyy"},
    {"en", "en-US", ",", ".", "$", "$n", "($n)", "n %", "-n %", TOV_ENGLISH_NAMES,
     "AM", "PM", "/", "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt", "MMMM d", "MMMM yyyy"},
    {"en-gb", "en-GB", ",", ".", "£", "$n", "-$n", "n%", "-n%", TOV_ENGLISH_NAMES,
     "AM", "PM", "/", "dd/MM/yyyy", "dd MMMM yyyy", "HH:mm", "HH:mm:ss", "d MMMM", "MMMM yyyy"},
    {"de", "de-DE", ".", ",", "€", "n $", "-n $", "n %", "-n %",
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November", "Dezember"},
     {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
     {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
     {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
     "", "", ".", "dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm", "HH:mm:ss", "d. MMMM", "MMMM yyyy"},
    {"fr", "fr-FR", "\u00a0", ",", "€", "n $", "-n $", "n %", "-n %",
     {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre", "décembre"},
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
     {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
     {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
     "", "", "/", "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "d MMMM", "MMMM yyyy"},
};
#undef TOV_ENGLISH_NAMES

constexpr int kCount = int(sizeof kCultures / sizeof kCultures[0]);

// Compares byte by byte, ignoring case, which suits culture names such as TR-tr and tr-TR. The
// casts matter because std::tolower is undefined for negative char values.
bool sameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

} // namespace

const CultureFacts *cultureList(int &count)
{
    count = kCount;
    return kCultures;
}

// The key must match exactly, case included. An unknown one gives the first row, Turkish, so the
// caller always gets a usable culture; cultureNamed returns null instead.
const CultureFacts &cultureFacts(std::string_view key)
{
    for (const CultureFacts &c : kCultures)
        if (key == c.key)
            return c;
    return kCultures[0];
}

const CultureFacts *cultureNamed(std::string_view name)
{
    for (const CultureFacts &c : kCultures) {
        // A third character of zero marks a two-letter key, the only kind that answers to a bare
        // language. 'en' therefore matches the en-US row, while the row keyed en-gb needs its full
        // name.
        const std::string_view full = c.name;
        // A neutral name ('tr', 'de') stands for its culture; 'en' for en-US.
        if (sameWord(name, full) || (c.key[2] == 0 && sameWord(name, full.substr(0, 2))))
            return &c;
    }
    return nullptr;
}

// Returns the pattern for a one-letter format, or null for an unknown letter. *names receives the
// culture whose month and day names go with the pattern, and it is set even when the result is
// null.
const char *standardDatePattern(const CultureFacts &culture, char letter, const CultureFacts **names)
{
    *names = &culture;
    switch (letter) {
    case 'd': return culture.shortDate;
    case 'D': return culture.longDate;
    case 't': return culture.shortTime;
    case 'T': return culture.longTime;
    case 'M': case 'm': return culture.monthDay;
    case 'Y': case 'y': return culture.yearMonth;
    // These patterns are the same for every culture, so their names must be too: with 'r' a Friday
    // reads Fri even when the culture is Turkish, not Cum.
    case 's': case 'u': case 'o': case 'O': case 'r': case 'R': *names = &kCultures[1]; break;
    case 'f': case 'F': case 'g': case 'G': break;
    default: return nullptr;
    }
    switch (letter) {
    case 's': return "yyyy-MM-dd'T'HH:mm:ss";
    case 'u': return "yyyy-MM-dd HH:mm:ss'Z'";
    case 'o': case 'O': return "yyyy-MM-dd'T'HH:mm:ss.fffffff";
    // The quotes keep GMT literal; a bare M would be read as the month.
    case 'r': case 'R': return "ddd, dd MMM yyyy HH:mm:ss 'GMT'";
    default: break;
    }
    // The full and general patterns join a date pattern and a time pattern with a blank.
    static const auto joined = [] {
        // Built once, on the first call that needs it, and kept for the run, since the function
        // returns c_str() pointers into these strings.
        std::array<std::array<std::string, 4>, kCount> all;
        for (int c = 0; c < kCount; ++c) {
            const CultureFacts &f = kCultures[c];
            all[size_t(c)] = {std::string(f.longDate) + ' ' + f.shortTime, std::string(f.longDate) + ' ' + f.longTime,
                              std::string(f.shortDate) + ' ' + f.shortTime, std::string(f.shortDate) + ' ' + f.longTime};
        }
        return all;
    }();
    // The culture must be an element of the table itself, as the lookups return it; the index of a
    // copied CultureFacts would be meaningless.
    const size_t at = size_t(&culture - kCultures);
    // The indexes follow the order built above: long date with short time, long date with long
    // time, then the short date with each. For tr, 'g' takes index 2 and gives "d.MM.yyyy HH:mm".
    return joined[at][letter == 'f' ? 0 : letter == 'F' ? 1 : letter == 'g' ? 2 : 3].c_str();
}

// Takes the lead byte and then every UTF-8 continuation byte (10xxxxxx), so "Şubat" gives the two
// bytes of Ş and not half a letter. An empty text gives an empty string.
std::string firstCharacter(const char *text)
{
    size_t k = *text ? 1 : 0;
    while (text[k] && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80)
        ++k;
    return std::string(text, k);
}

// Fills 'n' with the number and '$' with the symbol and copies everything else, the percent sign
// included: "-n $" with 12,50 and € gives "-12,50 €". Inserted text is not scanned again, so an n
// or $ inside it stays as it is.
std::string placeInPattern(const char *pattern, std::string_view number, std::string_view symbol)
{
    std::string out;
    for (const char *p = pattern; *p; ++p) {
        if (*p == 'n')
            out += number;
        else if (*p == '$')
            out += symbol;
        else
            out += *p;
    }
    return out;
}

} // namespace tov::db
