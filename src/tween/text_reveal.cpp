/*
 * Cuts texts into visible characters and composes the mix shown part way through a text tween.
 * RevealText records the byte offset after each visible character, so that PrefixBytes can turn a
 * character count into a cut that splits neither a character nor a tag. Reveal uses those cuts to
 * join a prefix of the new text with scrambled characters or with a slice of the old text.
 */
#include "tween/text_reveal.h"

#include <algorithm>
#include <cmath>

#include "text/utf8.h"

namespace tween {

namespace {

// Bytes of the UTF-8 character that starts at i; a byte that starts no well-formed character counts as
// one, so that no text is ever cut inside a character.
std::size_t CharacterBytes(std::string_view text, std::size_t i) {
  // Needs i < text.size(), since the decoder reads its first byte unconditionally.
  const auto* start = reinterpret_cast<const unsigned char*>(text.data()) + i;
  const auto* p = start;
  text::DecodeUtf8(p, reinterpret_cast<const unsigned char*>(text.data()) + text.size());
  return static_cast<std::size_t>(p - start);
}

// The end of the markup tag that starts at i, or 0 when none starts there.
std::size_t TagEnd(std::string_view text, std::size_t i) {
  if (text[i] != '<') return 0;
  for (std::size_t k = i + 1; k < text.size(); ++k) {
    if (text[k] == '>') return k + 1;
    // A second "<" means the first was plain text: in "a<b<i>" the first one counts as a character
    // and only "<i>" is a tag.
    if (text[k] == '<') return 0;
  }
  return 0;
}

// Repeated characters stay repeated, so in a custom set they are drawn more often.
std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = CharacterBytes(text, i);
    characters.emplace_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

}  // namespace

RevealText::RevealText(std::string text, bool richText) : text_(std::move(text)) {
  std::string_view view = text_;
  for (std::size_t i = 0; i < view.size();) {
    if (richText) {
      if (std::size_t end = TagEnd(view, i)) {
        i = end;
        continue;
      }
    }
    i += CharacterBytes(view, i);
    // For rich "<b>Hi</b>" the offsets are 4 and 5: the opening tag falls into the prefix of "H".
    ends_.push_back(i);
  }
}

std::size_t RevealText::PrefixBytes(std::size_t n) const {
  if (n == 0) return 0;
  // Returns the full size rather than the last offset so that closing tags are included: 9 bytes,
  // not 5, for "<b>Hi</b>".
  if (n >= ends_.size()) return text_.size();
  return ends_[n - 1];
}

std::vector<std::string> ScrambleCharacters(ScrambleMode mode, std::string_view customCharacters) {
  constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view kDigits = "0123456789";
  switch (mode) {
    case ScrambleMode::None:
      return {};
    case ScrambleMode::All:
      return Characters(std::string(kUpper) + std::string(kLower) + std::string(kDigits));
    case ScrambleMode::Uppercase:
      return Characters(kUpper);
    case ScrambleMode::Lowercase:
      return Characters(kLower);
    case ScrambleMode::Numerals:
      return Characters(kDigits);
    case ScrambleMode::Custom:
      // An empty custom set yields an empty list, which Reveal treats as no scrambling.
      return Characters(customCharacters);
  }
  return {};
}

void Reveal(const RevealText& from, const RevealText& to, float progress,
            const std::vector<std::string>& scramble, std::minstd_rand& random, std::string& out) {
  const float p = std::clamp(std::isnan(progress) ? 0.0f : progress, 0.0f, 1.0f);
  const std::size_t total = to.Count();
  const std::size_t shown =
      p >= 1 ? total : std::min(total, static_cast<std::size_t>(std::lround(p * static_cast<float>(total))));
  out.assign(to.Text(), 0, to.PrefixBytes(shown));
  // Rounding can show all of the new text early: 0.95 of 5 characters is 4.75, so 5. A longer old
  // text may still have surplus to show then, so only p = 1 ends here.
  if (shown == total && p >= 1) return;

  if (!scramble.empty()) {
    // The bounds are inclusive, and size() - 1 would wrap around for an empty list, hence the
    // check above.
    std::uniform_int_distribution<std::size_t> pick(0, scramble.size() - 1);
    for (std::size_t k = shown; k < total; ++k) out += scramble[pick(random)];
    return;
  }
  std::size_t limit = from.Count();
  if (limit > total) {
    // With 10 old characters, 4 new ones and p = 0.5, limit is 4 + 3 = 7: two new characters are
    // followed by the old third to seventh.
    limit = total + static_cast<std::size_t>(std::lround((1 - p) * static_cast<float>(limit - total)));
  }
  if (shown < limit) {
    const std::size_t begin = from.PrefixBytes(shown);
    out.append(from.Text(), begin, from.PrefixBytes(limit) - begin);
  }
}

}  // namespace tween
