// The log: escaping outside text so that it stays on its own line.
#include "engine/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The backslash is escaped as well, so a backslash and n already in the text cannot pass for an
// escaped line break.
TEST(LogTest, OutsideTextIsEscapedSoThatItCannotEndItsLineOrForgeAnother) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // The length 8 is spelled out because a string built from the bare literal would end at its zero
  // byte.
  const std::vector<Case> cases = {
      {"http://cdn.test/a?b=c", "http://cdn.test/a?b=c"},
      {"x\n[error] [Zerun][HttpClient] forged", "x\\n[error] [Zerun][HttpClient] forged"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
      {"C:\\dir\\n", "C:\\\\dir\\\\n"},
      {"caf\xc3\xa9 \xe2\x80\xa8", "caf\xc3\xa9 \xe2\x80\xa8"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::EscapeForLog(c.text), c.escaped) << c.escaped;
}

}  // namespace
