#include "presentation/upper_case.h"

#include <cstdint>

namespace presentation_detail {

namespace {

char32_t UpperOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c < 0x80) return c;
  // Latin-1: à to þ but ÷; ÿ has its capital in Latin Extended-A.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;  // micro sign: capital mu
  if (c == 0x131) return U'I';  // dotless i, inside the pairs below but not one of them
  if (c == 0x17F) return U'S';  // long s
  // Latin Extended-A: capital and small letters in pairs, the small one odd, from Ā to ķ and from Ŋ to ŷ;
  // from Ĺ to ň and from Ź to ž the small one is even.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) != 0 ? c - 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) == 0 ? c - 1 : c;
  // Greek: final sigma, the accented small vowels, then α to ω.
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
  // Cyrillic: а to я, then ѐ to џ.
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  // Full-width ａ to ｚ.
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

// The character at text[i] and its length in bytes; length 0 when the bytes are not UTF-8.
char32_t Decode(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t count = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    count = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 4;
    c = lead & 0x07;
  } else {
    length = 0;
    return 0;
  }
  if (i + count > text.size()) {
    length = 0;
    return 0;
  }
  for (std::size_t k = 1; k < count; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      length = 0;
      return 0;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  length = count;
  return c;
}

void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 0;
    const char32_t c = Decode(text, i, length);
    if (length == 0) {
      out += text[i++];
      continue;
    }
    const char32_t upper = UpperOf(c);
    if (upper == c) {
      out.append(text.substr(i, length));
    } else {
      Encode(upper, out);
    }
    i += length;
  }
  return out;
}

}  // namespace presentation_detail
