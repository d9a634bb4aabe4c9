/*
 * Converts between UTF-8 bytes and code points. IsUtf8 walks its input with DecodeUtf8, which
 * consumes at least one byte per call, so the walk ends even on broken input. AppendUtf8 goes the
 * other way, picking one to four bytes by the size of the value.
 */
#include "text/utf8.h"

namespace text {

char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
  // Read before any bound check, so the caller must ensure p < end.
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4 || end - p < extra) return kNotUtf8;
  // Keeps the lead's payload bits: E2 82 AC has extra = 2, so the mask is 0x0F and c goes 0x2,
  // 0x82, 0x20AC.
  char32_t c = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return kNotUtf8;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // The least value each length may carry: below it the sequence is an overlong form.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kNotUtf8;
  p += extra;
  return c;
}

bool IsUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    if (DecodeUtf8(p, end) == kNotUtf8) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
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

}  // namespace text
