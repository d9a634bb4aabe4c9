// zerun-host: runs Lua files in a host environment, or boots the game headless.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/platform_choice.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: zerun-host script FILE [ARGS...]\n"
      "       zerun-host run [--assets DIR] [--data DIR] [--frames N] [--platform desktop|android]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  if (args[0] == "script") {
    if (args.size() < 2) return Usage();
    return host::RunScript(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  if (args[0] == "run") {
    host::RunOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (i + 1 >= args.size()) return Usage();
      const std::string& flag = args[i];
      const std::string& value = args[++i];
      if (flag == "--assets") {
        options.assets = value;
      } else if (flag == "--data") {
        options.data = value;
      } else if (flag == "--frames") {
        char* end = nullptr;
        options.frames = std::strtol(value.c_str(), &end, 10);
        if (end == value.c_str() || *end != '\0' || options.frames < 0) return Usage();
      } else if (flag == "--platform") {
        if (auto error = host::ChoosePlatform(value)) {
          std::fprintf(stderr, "zerun-host: %s\n", error->c_str());
          return 2;
        }
      } else {
        return Usage();
      }
    }
    return host::RunGame(options);
  }
  return Usage();
}
