// Turns a folder of Lua sources into what the host ships and what the CDN serves.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/bytes.h"

namespace publish {

// One Lua module of the source folder: Application/init.lua is the module "Application.init".
struct Module {
  std::string name;
  std::string storedName;  // name digest: the archive entry and the device's file name
  std::filesystem::path source;
  engine::Bytes scrambled;  // the bytes the core archive, the CDN and the device hold
  std::string digest;       // content digest of the scrambled bytes
};

// Modules by name, in name order so every output is reproducible.
using ModuleSet = std::map<std::string, Module>;

// Reads every .lua file below `sourceDir`. Two files whose module names differ only in letter case
// would share one stored name and are refused.
ModuleSet CollectModules(const std::filesystem::path& sourceDir);

// Catalogue text: one line `["path"] = "digest"` per module, the path being `pathPrefix` + name.
std::string CatalogueText(const ModuleSet& modules, const std::string& pathPrefix);

struct PackagedAssets {
  std::filesystem::path coreArchive;
  std::filesystem::path digestList;
};

// Writes the core archive and the packaged digest list under `assetsDir`/a/, each replaced atomically.
PackagedAssets WritePackagedAssets(const ModuleSet& modules, const std::filesystem::path& assetsDir);

// Writes a CDN tree under `cdnDir`: every module and the catalogue as objects named by their content
// digest ("objects/f2/ba8f..."), and "catalogue.txt" naming the catalogue's digest.
std::string WriteCdnTree(const ModuleSet& modules, const std::filesystem::path& cdnDir);

}  // namespace publish
