// The commands of zerun-host; each returns the process's exit status.
#pragma once

#include <string>
#include <vector>

namespace host {

// Runs a Lua file in a host environment, then steps frames while anything asynchronous is pending.
int RunScript(const std::string& file, const std::vector<std::string>& args);

struct RunOptions {
  std::string assets = "assets";
  std::string data;  // empty: a folder beside the assets
  long frames = -1;  // negative: until the game quits
};

// Boots like a phone: the boot scene, LuaManager.Initialize, frames with the clock until the game quits.
int RunGame(const RunOptions& options);

}  // namespace host
