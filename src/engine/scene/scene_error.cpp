/*
 * Builds the message of a scene loading error from its three parts, and keeps the parts for
 * separate reading.
 */
#include "engine/scene/scene_error.h"

#include <utility>

namespace engine {

namespace {
std::string Compose(const std::string& file, const std::string& place, const std::string& problem) {
  std::string text;
  text.reserve(file.size() + place.size() + problem.size() + 4);
  text.append(file).append(": ");
  if (!place.empty()) text.append(place).append(": ");
  return text.append(problem);
}
}  // namespace

// The base is initialised first, so Compose reads the strings before the members move them away.
SceneError::SceneError(std::string file, std::string place, std::string problem)
    : std::runtime_error(Compose(file, place, problem)),
      file_(std::move(file)),
      place_(std::move(place)),
      problem_(std::move(problem)) {}

}  // namespace engine
