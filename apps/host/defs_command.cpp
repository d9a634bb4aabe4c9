// zerun-host defs: the definition file of the host's exports, for the language server of Lua editors.
#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>
#include <string>

#include "host/commands.h"
#include "host/host_exports.h"
#include "lua/definitions.h"
#include "lua/exports.h"
#include "storage/file_system.h"

namespace host {

int WriteDefinitions(const DefsOptions& options) {
  RegisterAllLuaExports();
  std::ostringstream text;
  lua::WriteDefinitions(text, lua::HostExports());
  const std::string defs = text.str();
  if (options.file.empty()) {
    std::fwrite(defs.data(), 1, defs.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Replaced whole, so that an editor never reads half a file.
  FileSystem::WriteAllBytes(options.file,
                            std::span(reinterpret_cast<const std::uint8_t*>(defs.data()), defs.size()));
  return 0;
}

}  // namespace host
