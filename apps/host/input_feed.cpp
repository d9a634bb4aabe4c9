#include "host/input_feed.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace host {

namespace {

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

InputFeed::InputFeed(std::vector<std::string> taps, bool typed) : taps_(std::move(taps)), typed_(typed) {}

void InputFeed::Frame(engine::World& world) {
  ++frame_;
  if (next_ < taps_.size() && frame_ % kFramesPerTap == 0) Tap(world, taps_[next_++]);
  if (typed_ && !ended_) ReadTyped(world);
}

// Whatever standard input holds now, a line at a time; a frame never waits for the player.
void InputFeed::ReadTyped(engine::World& world) {
  while (!ended_) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0 || (ready.revents & (POLLIN | POLLHUP)) == 0) return;
    char buffer[256];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ended_ = true;
      return;
    }
    pending_.append(buffer, static_cast<std::size_t>(count));
    for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      const std::string line = Trimmed(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      if (line == "q" || line == "quit") {
        ended_ = true;
        return;
      }
      if (!line.empty()) Tap(world, line);
    }
  }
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
