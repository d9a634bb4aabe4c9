// TypedLines: the lines that arrive on standard input, read as they come without stopping the frames.
#pragma once

#include <string>
#include <vector>

namespace host {

class TypedLines {
 public:
  // The lines that have arrived whole since the last call, without their ends of line, and without
  // waiting for more; a line's start stays until its end comes, or until the input ends, which ends
  // it too. Once the input ends or goes away, Ended() is true and no line comes any more.
  std::vector<std::string> Take();
  bool Ended() const { return ended_; }

 private:
  std::string pending_;  // typed text without its end of line yet
  bool ended_ = false;
};

}  // namespace host
