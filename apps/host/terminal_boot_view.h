// The boot view drawn on a terminal: what InitView shows, written out as it changes.
#pragma once

#include <cstdio>
#include <string>

#include "host/typed_lines.h"

class InitView;

namespace host {

// Watches the boot view and writes, whenever they change: the loading text, the tip of the boot stage,
// a progress bar with its percentage while files download, and the notice window with its title, its
// message and its button. On a terminal the bar is redrawn in place; elsewhere each change is a line.
class TerminalBootView {
 public:
  TerminalBootView(const InitView& view, std::FILE* out, bool terminal);

  // After every frame of the boot.
  void Draw();
  // A line below the view, after a bar drawn in place.
  void Say(const std::string& line);

 private:
  void EndBar();

  const InitView& view_;
  std::FILE* out_;
  bool terminal_;
  std::string loading_;
  std::string tip_;
  std::string progress_;
  std::string window_;    // what the window last showed; empty while hidden
  bool barOpen_ = false;  // a bar drawn in place waits for its line's end
};

// The player's Enter on a terminal, read without stopping the frames.
class EnterKey {
 public:
  // The lines of standard input, when it is a terminal; otherwise no key ever comes.
  explicit EnterKey(TypedLines& lines);
  bool Available() const { return terminal_; }
  // True once for every line typed since the last call.
  bool Pressed();

 private:
  TypedLines& lines_;
  bool terminal_;
};

}  // namespace host
