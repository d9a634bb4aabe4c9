// UTF-8 a code point at a time: read from bytes that may not be UTF-8, and written.
#pragma once

#include <string>
#include <string_view>

namespace text {

// What DecodeUtf8 answers for bytes that start no well-formed sequence.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point whose sequence starts at `p`, before `end`, with `p` moved past it. A byte that starts
// no well-formed sequence (a stray continuation byte, a sequence cut short or broken, an overlong form,
// a surrogate, a value past U+10FFFF) answers kNotUtf8 and moves `p` by that one byte.
char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end);

// Whether every byte belongs to a well-formed sequence.
bool IsUtf8(std::string_view bytes);

// Appends the UTF-8 form of `c`, which must be a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace text
