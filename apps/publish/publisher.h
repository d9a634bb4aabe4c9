// Turns a folder of Lua sources into what the host ships and what the CDN serves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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
// would share one stored name and are refused, and so are names that the catalogue's text form cannot
// carry (a double quote, a backslash, a control character).
ModuleSet CollectModules(const std::filesystem::path& sourceDir);

// Compiles every module as Lua text, as the host's loaders will. Throws naming the file, the line and
// Lua's message for every module that does not compile.
void CheckSyntax(const ModuleSet& modules);

// What would let a published game fail to start, as messages (empty: nothing).
std::vector<std::string> Warnings(const ModuleSet& modules);

// Catalogue text: one line `["path"] = "digest"` per module, the path being `pathPrefix` + name.
std::string CatalogueText(const ModuleSet& modules, const std::string& pathPrefix);

struct PackagedAssets {
  std::filesystem::path coreArchive;
  std::filesystem::path digestList;
};

// Writes the core archive and the packaged digest list under `assetsDir`/a/, each replaced atomically.
PackagedAssets WritePackagedAssets(const ModuleSet& modules, const std::filesystem::path& assetsDir);

// A data file of the game as it is packaged: its path below the source folder, and its contents, cooked
// for a scene file (engine::SceneFile::Cook).
struct DataFile {
  std::filesystem::path relative;
  std::string contents;
};

// The game's data files: every .json file below `sourceDir`, hidden ones aside, in path order; those
// named *.scene.json are scene files and are cooked, so one that is not JSON is a SceneError naming it.
std::vector<DataFile> CollectDataFiles(const std::filesystem::path& sourceDir);

// Writes the files into `assetsDir` at their paths, where the game reads them from the packaged assets;
// answers the files written.
std::vector<std::filesystem::path> WriteDataFiles(const std::vector<DataFile>& files,
                                                  const std::filesystem::path& assetsDir);

// One asset bundle of a bundles folder: a subfolder, whose files at any depth are the bundle's assets,
// named by their paths below it ("icons/star.png").
struct BundleSource {
  std::string name;  // the folder's name, which is the bundle's
  std::size_t assets = 0;
  engine::Bytes scrambled;  // the bundle, every byte XORed with the edition's bundle key
};

// The bundles of `bundlesDir`, in name order, each built in full before anything is written. Throws
// naming the path for anything but folders in it, a folder without files, a name that is no plain
// file name (letters, digits, - . _) or that is the name of the core archive or the digest list.
std::vector<BundleSource> CollectBundles(const std::filesystem::path& bundlesDir);

// Writes each bundle to `assetsDir`/a/<name>.bundle, replaced atomically; answers the files.
std::vector<std::filesystem::path> WriteBundles(const std::vector<BundleSource>& bundles,
                                                const std::filesystem::path& assetsDir);

// What the CDN tells a package about its code line.
struct CdnSettings {
  std::string environment;   // names the client tags file; the test environment has its own address file
  std::int32_t versionCode;  // the package version the tag is published for
  std::string tag;           // the code line
  std::string catalogueUrl;  // the catalogue version service of the code line
  std::string objectsUrl;    // the prefix of objects by content digest; the tree holds them at its path

  // This edition's: its environment and version code, the tag named by its core code version, the
  // version service beside the primary CDN prefix, and its objects address.
  static CdnSettings Defaults();
};

struct CdnTree {
  std::string catalogueDigest;
  std::filesystem::path clientTags;     // <cdn>/config/client_tags/<environment>.json
  std::filesystem::path serverAddress;  // <cdn>/config/server_url.json (server_url_test.json)
  std::filesystem::path objects;        // <cdn> + the path of the objects address
};

// Writes the CDN side under `cdnDir`, laid out as the CDN's paths: the client tags file (the version
// code's own member, "latest_version" and "below_latest", all for this tag), the server address file
// with this tag's entry ("catalogue" and "cdn"), every module (scrambled) and the catalogue (in the
// clear, paths "scripts/<module>") as objects by content digest, and "catalogue.txt" naming the
// catalogue's digest. Throws std::invalid_argument for an empty tag or an address that is not an
// http(s) address, or whose path could leave the tree.
CdnTree WriteCdnTree(const ModuleSet& modules, const std::filesystem::path& cdnDir,
                     const CdnSettings& settings = CdnSettings::Defaults());

}  // namespace publish
