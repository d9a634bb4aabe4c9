#include "presentation/upper_case.h"

#include "text/utf8.h"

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

}  // namespace

// Characters without a capital of their own, and bytes that are not UTF-8, are copied as they are.
std::string UpperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char* start = p;
    const char32_t c = text::DecodeUtf8(p, end);
    const char32_t upper = c == text::kNotUtf8 ? c : UpperOf(c);
    if (upper == c) {
      out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
    } else {
      text::AppendUtf8(out, upper);
    }
  }
  return out;
}

}  // namespace presentation_detail
