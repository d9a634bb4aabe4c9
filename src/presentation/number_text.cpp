/*
 * Turns numbers into text; NaN, infinities and zero are handled first, as fmt's G form would write
 * "NAN", "INF" and "-0".
 */
#include "presentation/number_text.h"

#include <fmt/format.h>

#include <cmath>

namespace presentation_detail {

std::string WholeNumberText(int value) {
  return fmt::format("{}", value);
}

std::string FloatNumberText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Negative zero reads as zero.
  if (value == 0) return "0";
  // Seven digits hide rounding noise: 0.1f gives "0.1".
  return fmt::format("{:.7G}", value);
}

}  // namespace presentation_detail
