// A small game for tests of the boot road: modules whose code says which version they are, an entry
// module that loads them all, its publication as packaged assets and as a CDN tree, and zerun-devcdn
// serving that tree (ZERUN_DEVCDN_BINARY).
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "publish/publisher.h"
#include "support/background_process.h"

namespace apps_test {

// Modules Game.M1 ... Game.M<count>; module i is "return 'M<i>v<version>'" with the version `versions`
// gives it (1 when it names none). The entry puts "M1v1,M2v1,..." in the global RESULT, prints it on its
// first frame and quits (when a host runner exports Host.Application).
inline void WriteGame(const std::filesystem::path& dir, int count, const std::map<int, int>& versions = {}) {
  std::filesystem::create_directories(dir / "Application");
  std::filesystem::create_directories(dir / "Game");
  for (int i = 1; i <= count; ++i) {
    const auto found = versions.find(i);
    const int version = found == versions.end() ? 1 : found->second;
    std::string file = "M";  // appended, not concatenated, which GCC 12's optimiser warns about falsely
    file.append(std::to_string(i)).append(".lua");
    std::ofstream(dir / "Game" / file) << "return 'M" << i << "v" << version << "'\n";
  }
  std::ofstream(dir / "Application" / "init.lua")
      << "local values = {}\n"
      << "for i = 1, " << count << " do values[i] = require('Game.M' .. i) end\n"
      << "RESULT = table.concat(values, ',')\n"
      << "local shown = false\n"
      << "function LuaUpdate()\n"
      << "  if shown then return end\n"
      << "  shown = true\n"
      << "  print('RESULT ' .. RESULT)\n"
      << "  if Host and Host.Application then Host.Application.Quit(0) end\n"
      << "end\n"
      << "function LuaFixedUpdate() end\n"
      << "function LuaLateUpdate() end\n"
      << "function LuaDestroy() end\n"
      << "function LuaOnApplicationFocus() end\n"
      << "function LuaOnApplicationPause() end\n"
      << "function CreateLuaComponentByName() return {} end\n"
      << "function CreateLuaComponentByType() return {} end\n";
}

// The RESULT a game of `count` modules at these versions shows.
inline std::string Result(int count, const std::map<int, int>& versions = {}) {
  std::string result;
  for (int i = 1; i <= count; ++i) {
    const auto found = versions.find(i);
    if (i > 1) result += ',';
    result.append("M").append(std::to_string(i)).append("v");
    result.append(std::to_string(found == versions.end() ? 1 : found->second));
  }
  return result;
}

// Publishes the sources in `dir` as packaged assets under `assets`.
inline publish::ModuleSet PackageGame(const std::filesystem::path& dir, const std::filesystem::path& assets) {
  publish::ModuleSet modules = publish::CollectModules(dir);
  publish::WritePackagedAssets(modules, assets);
  return modules;
}

// Publishes the sources in `dir` as the CDN tree `cdn` (replacing what was there).
inline publish::CdnTree PublishGame(const std::filesystem::path& dir, const std::filesystem::path& cdn) {
  return publish::WriteCdnTree(publish::CollectModules(dir), cdn);
}

// zerun-devcdn serving `cdn` on a free port with these options; `origin` gets its address. Null when it
// did not say its port.
inline std::unique_ptr<test_support::BackgroundProcess> ServeCdn(const std::filesystem::path& cdn,
                                                                 const std::vector<std::string>& options,
                                                                 std::string& origin) {
  std::vector<std::string> argv{ZERUN_DEVCDN_BINARY, cdn.string(), "--port", "0"};
  argv.insert(argv.end(), options.begin(), options.end());
  auto server = std::make_unique<test_support::BackgroundProcess>(argv);
  const std::optional<std::string> port = server->ReadLine();
  if (!port) return nullptr;
  origin = "http://127.0.0.1:" + *port;
  return server;
}

}  // namespace apps_test
