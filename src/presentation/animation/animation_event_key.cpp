#include "presentation/animation/animation_event_key.h"

#include <fmt/format.h>

#include <cmath>

namespace presentation_detail {

namespace {

std::string GeneralNumber(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // negative zero too
  return fmt::format("{:.7G}", value);
}

}  // namespace

std::string AnimationEventKey(std::string_view clipName, float time) {
  return fmt::format("{}|{}", clipName, GeneralNumber(time));
}

}  // namespace presentation_detail
