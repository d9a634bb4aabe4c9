// The commands of zerun-host; each returns the process's exit status.
#pragma once

#include <string>
#include <vector>

namespace host {

struct ScriptOptions {
  std::string file;  // "-": standard input
  std::vector<std::string> args;
};

// Runs a Lua file in a host environment, then steps frames while anything asynchronous is pending.
int RunScript(const ScriptOptions& options);

struct RunOptions {
  std::string gameDir;     // a folder of Lua sources, published for this run; empty: the game of `assets`
  std::string assets;      // the packaged assets folder; empty: "assets"
  std::string data;        // empty: a folder beside the assets, or a temporary one for gameDir
  long frames = -1;        // negative: until the game quits
  bool keepGoing = false;  // a Lua error of a frame is logged and the game plays on
  std::string platform = "desktop";  // whose platform services: "desktop" or "android"
};

// Boots like a phone: the boot scene, LuaManager.Initialize, frames with the clock until the game quits.
int RunGame(const RunOptions& options);

}  // namespace host
