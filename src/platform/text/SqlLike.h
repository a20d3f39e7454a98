#pragma once
// SQL LIKE, one matcher for every place that runs it: the grid's filter, the dataset's
// client-side filter and the LIKE of the embedded database, so a pattern finds the same rows
// wherever it is applied. Letters match case-insensitively by the Turkish rules (TurkishCase.h).
#include <QStringView>
#include <cstddef>

namespace tov::text {

// The walk over a pattern of items where '%' takes any run and every other item exactly one
// character: greedy, with a single back-track point, since returning to the last '%' is enough.
// The work is bounded by text length x pattern length. isAny(p) tells whether item p is '%';
// matches(p, t) whether item p takes character t of the text.
template <typename IsAny, typename Matches>
bool wildcardMatch(std::size_t textLength, std::size_t patternLength, IsAny isAny, Matches matches)
{
    std::size_t ti = 0, pi = 0, starP = std::size_t(-1), starT = 0;
    while (ti < textLength) {
        if (pi < patternLength && isAny(pi)) {
            starP = pi++;
            starT = ti;
            continue;
        }
        if (pi < patternLength && matches(pi, ti)) {
            ++pi;
            ++ti;
            continue;
        }
        if (starP != std::size_t(-1)) {
            pi = starP + 1;
            ti = ++starT;
            continue;
        }
        return false;
    }
    while (pi < patternLength && isAny(pi))
        ++pi;
    return pi == patternLength;
}

// LIKE on texts already folded (turkishFold): '%' any run, '_' one character, anything else
// itself. For a pattern applied to many rows, fold it once and call this.
bool likeMatchFolded(QStringView foldedText, QStringView foldedPattern);
// The same on texts as they stand.
bool turkishLike(QStringView text, QStringView pattern);

} // namespace tov::text
