#pragma once
// Whole numbers and money amounts in Turkish words.
#include <QString>

namespace tov::core {

// The words of the rounded whole number (digits beyond the fifteenth are lost); empty for 0 or
// less. Words carry one leading blank; "Bin" and "yüz" join their neighbours.
QString NumberToTurkishWords(double value);
// "... TL" and, with cents, "-... KR", first letter upper case.
QString AmountToWords(double value);

} // namespace tov::core
