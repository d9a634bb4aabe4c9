// How counting numbers are written into texts: whole numbers as plain digits, floats in the device's
// culture.
#pragma once

#include <string>

namespace presentation_detail {

// Decimal digits, a leading "-" for negatives, no grouping.
std::string WholeNumberText(int value);
// The general numeric format with at most 7 significant digits, in the device's culture: 2.5 or 2,5;
// exponents from 7 and below -4 ("1.234568E+07").
std::string FloatNumberText(float value);

}  // namespace presentation_detail
