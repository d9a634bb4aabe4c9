// How a text tween shows a text that is being written over another: whole UTF-8 characters, markup tags
// kept whole, and scrambled characters in the places not yet revealed.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tween/tween.h"

namespace tween {

// One text cut into visible characters. With rich text, a markup tag ("<" up to the next ">", without
// another "<" between) is not a character of its own and is kept whole with the text around it.
class RevealText {
 public:
  RevealText() = default;
  RevealText(std::string text, bool richText);

  const std::string& Text() const { return text_; }
  // Visible characters.
  std::size_t Count() const { return ends_.size(); }
  // Bytes up to and including the n-th visible character; 0 for n = 0, the whole text for n = Count().
  std::size_t PrefixBytes(std::size_t n) const;

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  // byte offset after each visible character
};

// The characters a scramble mode draws from, each a whole UTF-8 character; empty when it does not scramble.
std::vector<std::string> ScrambleCharacters(ScrambleMode mode, std::string_view customCharacters);

// Writes to out the text shown at progress (0..1) of writing `to` over `from`: the first characters of `to`
// in proportion to the progress, then, in the places still to come, scrambled characters when there are
// any to draw from, else what `from` shows in those places. A longer `from` gives its surplus up at the
// same pace, so that at progress 1 exactly `to` is shown.
void Reveal(const RevealText& from, const RevealText& to, float progress,
            const std::vector<std::string>& scramble, std::minstd_rand& random, std::string& out);

}  // namespace tween
