// zerun-host: runs Lua files in a host environment, or boots the game headless.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/option_table.h"

int main(int argc, char** argv) {
  // Nothing escapes: a wrong command line gets status 2, any other failure a message and status 1.
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return host::Main(args);
  } catch (const host::UsageError& error) {
    const std::string help =
        error.Command().empty() ? "zerun-host --help" : "zerun-host " + error.Command() + " --help";
    std::fprintf(stderr, "zerun-host: %s (see %s)\n", error.what(), help.c_str());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zerun-host: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "zerun-host: failed with an exception of unknown type\n");
  }
  return 1;
}
