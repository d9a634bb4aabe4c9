// The taps the runner gives a game: UI elements named on its command line, or typed in the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

  // `typed`: read lines from standard input, without waiting for them; "q" or the end of the input ends it.
  InputFeed(std::vector<std::string> taps, bool typed);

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
  bool typed_;
  bool ended_ = false;
  std::string pending_;  // typed text without its end of line yet
};

}  // namespace host
