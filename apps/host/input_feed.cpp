/*
 * Turns names into taps on UI elements, from a fixed list paced by a frame counter and from lines
 * typed in the terminal. The run loop calls Frame between game frames and then checks Ended, which
 * stops the run.
 */
#include "host/input_feed.h"

#include <cstdio>

#include "engine/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace host {

namespace {

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  // A blank line has no first character to keep, and the substr below would throw on npos.
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

InputFeed::InputFeed(std::vector<std::string> taps, TypedLines* typed)
    : taps_(std::move(taps)), typed_(typed) {}

void InputFeed::Frame(engine::World& world) {
  ++frame_;
  // The counter is raised first, so taps fall on calls 30, 60, 90. An index moves on even when the
  // name is not found, so a missed tap is not repeated.
  if (next_ < taps_.size() && frame_ % kFramesPerTap == 0) Tap(world, taps_[next_++]);
  if (typed_ != nullptr && !ended_) ReadTyped(world);
}

// Whatever standard input holds now, a line at a time; a frame never waits for the player.
void InputFeed::ReadTyped(engine::World& world) {
  for (const std::string& typed : typed_->Take()) {
    const std::string line = Trimmed(typed);
    if (line == "q" || line == "quit") {
      // Lines taken after the quit word are dropped.
      ended_ = true;
      return;
    }
    if (!line.empty()) Tap(world, line);
  }
  // Checked after the loop, so lines taken along with the end of the input are still tapped.
  if (typed_->Ended()) ended_ = true;
}

void InputFeed::Tap(engine::World& world, const std::string& name) {
  engine::SceneObject* target = world.Find(name);
  auto* rect = target != nullptr ? target->GetComponent<engine::RectTransform>() : nullptr;
  if (rect == nullptr) {
    std::fprintf(stderr, "zerun-host: nothing to tap is named '%s'\n", name.c_str());
    return;
  }
  engine::EventSystem::Of(world).Tap(rect->ScreenRect().Center());
}

}  // namespace host
