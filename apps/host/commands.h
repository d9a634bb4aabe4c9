// The commands of zerun-host; each returns the process's exit status.
#pragma once

#include <string>
#include <vector>

#include "engine/log.h"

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
  long frames = -1;        // frames of the game, from the Lua entry; negative: until the game quits
  bool keepGoing = false;  // a Lua error of a frame is logged and the game plays on
  std::string cdn;         // the origin that stands for the edition's CDN; empty: the edition's own
  bool noUpdate = false;   // the packaged code runs as it is
  long autoRetry = 0;      // presses of the retry window's button made for the player
  engine::LogLevel logLevel = engine::LogLevel::Info;  // the lowest the console shows
  std::string platform = "desktop";                    // whose platform services: "desktop" or "android"
  bool overlay = false;                                // the performance overlay's lines on standard output
  std::vector<std::string> taps;                       // UI elements to tap, by name, one after another
  bool play = false;                                   // tap the UI elements typed in the terminal
  std::vector<std::string> commandLine;  // as the game's Application.GetCommandLineArgs gives it
};

// Boots like a phone: the boot scene with its boot view, the code update, the hand-over to the Lua host,
// frames with the clock until the game quits.
int RunGame(const RunOptions& options);

struct DefsOptions {
  std::string file;  // empty: standard output
};

// Writes the definition file of everything Lua reaches under Host, for Lua editors.
int WriteDefinitions(const DefsOptions& options);

}  // namespace host
