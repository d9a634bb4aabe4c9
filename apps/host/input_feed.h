// The taps the runner gives a game: UI elements named on its command line, or typed in the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/typed_lines.h"

namespace engine {
class World;
}

namespace host {

// A tap goes to the UI element of that name (or path, "Canvas/Board/3 4"): pressed and released at the
// centre of its rectangle through the world's event system, as a finger would. Named taps come one every
// kFramesPerTap frames, from the first frame after the game's first one; typed ones as they are typed.
class InputFeed {
 public:
  static constexpr long kFramesPerTap = 30;

  // `typed`: the lines typed on standard input, or null for none; "q" or the end of the input ends it.
  InputFeed(std::vector<std::string> taps, TypedLines* typed);

  // Before each frame.
  void Frame(engine::World& world);
  // The typed input ended: the player quit.
  bool Ended() const { return ended_; }

 private:
  void ReadTyped(engine::World& world);
  void Tap(engine::World& world, const std::string& name);

  std::vector<std::string> taps_;
  std::size_t next_ = 0;
  long frame_ = 0;
  TypedLines* typed_;
  bool ended_ = false;
};

}  // namespace host
