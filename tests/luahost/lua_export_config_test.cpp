// LuaExportConfig's member filter: the whitelist built on first use, and what it keeps.
#include "luahost/lua_export_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace {

TEST(LuaExportConfig, TheFilterBuildsItsWhitelistOnFirstUseAndKeepsOnlyWhatItNames) {
  LuaExportConfig::whitelist.clear();
  engine::LogCapture log;
  struct Case {
    LuaExportConfig::Member member;
    bool excluded;
    std::string logged;  // empty: nothing
  };
  const std::vector<Case> cases = {
      {{"Debug", "LogError"}, false, "裁剪 Method Debug LogError false"},
      {{"Debug", "Log"}, true, "裁剪 Method Debug Log true"},
      {{"Material", "SetColor"}, false, "裁剪 Method Material SetColor false"},
      {{"Material", "color"}, true, "裁剪 Method Material color true"},
      // An empty set keeps nothing.
      {{"Vector4", "Normalize"}, true, "裁剪 Method Vector4 Normalize true"},
      // Constructors, and types without an entry, are never filtered.
      {{"Vector4", ".ctor", true}, false, ""},
      {{"Tweens", "Clear"}, false, ""},
      {{"Tweening.Tweens", "Kill"}, true, "裁剪 Method Tweening.Tweens Kill true"},
  };
  for (const Case& c : cases) {
    // The first call builds the whitelist first; no later one builds it again.
    std::vector<std::string> expected;
    if (&c == &cases.front()) expected.push_back("初始化裁剪 Whiltelist");
    if (!c.logged.empty()) expected.push_back(c.logged);
    log.Clear();
    EXPECT_EQ(LuaExportConfig::MethodFilter(c.member), c.excluded) << c.member.type << "." << c.member.name;
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, expected) << c.member.type << "." << c.member.name;
  }
  EXPECT_EQ(LuaExportConfig::whitelist.size(), 8U);
}

}  // namespace
