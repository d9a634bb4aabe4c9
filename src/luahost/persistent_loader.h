// Finds a module among the code files the code update stored in the writable data folder.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/bytes.h"

namespace luahost {

// The candidate files of module `name`, in the order they are tried: "s/" + D(name),
// "manifests/" + D(name), then D of the name as a path ("a.b" -> "a/b.lua"); D is the name digest.
std::array<std::filesystem::path, 3> PersistentCandidates(const std::filesystem::path& writableDir,
                                                          const std::string& name);

// The unscrambled bytes of the first candidate that exists as a file, or nothing.
std::optional<engine::Bytes> LoadPersistentModule(const std::filesystem::path& writableDir,
                                                  const std::string& name);

}  // namespace luahost
