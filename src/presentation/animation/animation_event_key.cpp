/*
 * Joins clip name and formatted time with a bar; because the current culture is read on each call,
 * a culture change gives the same event another key.
 */
#include "presentation/animation/animation_event_key.h"

#include <fmt/format.h>

#include "engine/culture.h"

namespace presentation_detail {

std::string AnimationEventKey(std::string_view clipName, float time) {
  return fmt::format("{}|{}", clipName, engine::Culture::Current().FormatGeneral(time));
}

}  // namespace presentation_detail
