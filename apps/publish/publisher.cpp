/*
 * Turns a folder of Lua sources into packaged assets and into a file tree for a CDN.
 * CollectModules reads, scrambles and digests the sources into a ModuleSet, which the checking and
 * writing functions then share unchanged. Data files and bundles go separately, through a Collect
 * function that prepares them in memory and a Write function that stores them, so a caller can
 * find bad input before touching an output. Failures are thrown as exceptions.
 */
#include "publish/publisher.h"

#include <curl/curl.h>
#include <zip.h>

#include <algorithm>
#include <lua.hpp>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>

#include "config/build_settings.h"
#include "engine/assets/asset_bundle_format.h"
#include "engine/scene/scene_file.h"
#include "engine/unique_handle.h"
#include "storage/bundle_scrambler.h"
#include "storage/crypt.h"
#include "storage/file_system.h"
#include "update/client_tags.h"
#include "update/server_address.h"

namespace fs = std::filesystem;

namespace publish {

namespace {

// FileSystem.WriteAllBytes replaces the file atomically; publishing also makes the folders.
void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  fs::create_directories(path.parent_path());
  FileSystem::WriteAllBytes(path.string(), bytes);
}

// Expects a path ending in ".lua", which CollectModules has checked: "Application/init.lua" loses
// four characters and becomes "Application.init".
std::string ModuleName(const fs::path& relative) {
  std::string name = relative.string();
  name.resize(name.size() - 4);  // ".lua"
  // The cast to unsigned char in the test lets bytes from 0x80 up pass, so UTF-8 names are
  // accepted; as a signed char they would be negative and look like control characters.
  for (char& c : name) {
    if (c == '/') c = '.';
    // The catalogue's entry form ends a path at the first double quote.
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      throw std::runtime_error(
          "module file " + relative.string() +
          ": a module name cannot hold a double quote, a backslash or a control character");
    }
  }
  return name;
}

// One part of a parsed address, or empty when the address lacks it.
std::string UrlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
  // Copied first, because the text belongs to libcurl and is freed on the next line.
  std::string value = text;
  curl_free(text);
  return value;
}

// The address's path, checked to be an http(s) address whose path names a folder inside the tree.
std::string CheckedUrlPath(const std::string& address, const char* option) {
  const engine::UniqueHandle<CURLU, &curl_url_cleanup> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
    throw std::invalid_argument(std::string(option) + ": not an address: " + address);
  const std::string scheme = UrlPart(url.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https")
    throw std::invalid_argument(std::string(option) + ": not an http or https address: " + address);
  if (!UrlPart(url.get(), CURLUPART_QUERY).empty() || !UrlPart(url.get(), CURLUPART_FRAGMENT).empty())
    throw std::invalid_argument(std::string(option) + ": a query or fragment has no place in " + address);
  std::string path = UrlPart(url.get(), CURLUPART_PATH);
  std::size_t start = 0;
  // Walks the path segment by segment: "/tolva/objects/" gives an empty one, "tolva" and
  // "objects". Empty segments pass, as they name no folder.
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string segment = path.substr(start, end - start);
    // The path is read undecoded and the percent sign is not in this list, so an escape left in
    // the path is refused.
    const bool plain =
        segment.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~") ==
        std::string::npos;
    if (segment == "." || segment == ".." || !plain)
      throw std::invalid_argument(std::string(option) + ": the path of " + address +
                                  " must be plain folder names (letters, digits, - . _ ~)");
    start = end + 1;
  }
  return path;
}

void WriteText(const fs::path& path, const std::string& text) {
  WriteFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Writes the archive under a temporary name beside its target and renames it when complete. A
// failure on the way leaves an earlier archive at path as it was.
void WriteCoreArchive(const ModuleSet& modules, const fs::path& path) {
  fs::create_directories(path.parent_path());
  fs::path temporary = path;
  temporary += ".tmp";
  int error = 0;
  // Discarded, unwritten, unless zip_close succeeds.
  engine::UniqueHandle<zip_t, &zip_discard> archive(
      zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive) throw std::runtime_error("cannot create the core archive " + temporary.string());
  for (const auto& [name, module] : modules) {
    // The source buffer is borrowed; libzip reads it at zip_close, while `modules` still lives.
    engine::UniqueHandle<zip_source_t, &zip_source_free> source(
        zip_source_buffer(archive.get(), module.scrambled.data(), module.scrambled.size(), 0));
    // zip_file_add takes over the source only when it succeeds. On failure the handle still owns
    // it and frees it as the exception leaves.
    if (!source ||
        zip_file_add(archive.get(), module.storedName.c_str(), source.get(), ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error("cannot add module " + name +
                               " to the core archive: " + zip_strerror(archive.get()));
    }
    source.release();  // the archive owns it now
  }
  // When zip_close fails the archive stays open, so its error text can still be read and the
  // handle discards it afterwards.
  if (zip_close(archive.get()) != 0) {
    throw std::runtime_error("cannot write the core archive " + temporary.string() + ": " +
                             zip_strerror(archive.get()));
  }
  archive.release();  // zip_close freed it
  fs::rename(temporary, path);
}

}  // namespace

// Loads every .lua file below the folder into memory, already scrambled. Throws when the folder is
// missing or holds no module, when a name is not allowed, or when two files end up with the same
// stored name.
ModuleSet CollectModules(const fs::path& sourceDir) {
  if (!fs::is_directory(sourceDir))
    throw std::runtime_error("not a folder of Lua sources: " + sourceDir.string());
  ModuleSet modules;
  std::map<std::string, fs::path> byStoredName;  // the name digest ignores letter case
  for (const auto& entry : fs::recursive_directory_iterator(sourceDir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    fs::path relative = fs::relative(entry.path(), sourceDir);
    Module module;
    module.name = ModuleName(relative);
    module.source = entry.path();
    module.storedName = Crypt::CryptSHA256String(module.name);
    auto [clash, fresh] = byStoredName.emplace(module.storedName, entry.path());
    // Besides names differing in letter case, this catches "a.b.lua" next to "a/b.lua", since both
    // become the module a.b.
    if (!fresh) {
      throw std::runtime_error(clash->second.string() + " and " + entry.path().string() +
                               " name the same module when letter case is ignored");
    }
    module.scrambled = Crypt::CryptBytes(FileSystem::ReadAllBytes(entry.path().string()));
    // Taken over the scrambled bytes, because WriteCdnTree stores exactly those under this digest.
    // Digesting the plain source would break the match between an object's name and its content.
    module.digest = Crypt::CryptMD5Bytes(module.scrambled);
    modules.emplace(module.name, std::move(module));
  }
  // An archive without entries would hold no code at all: surely the wrong folder.
  if (modules.empty()) throw std::runtime_error("no Lua modules (*.lua files) below " + sourceDir.string());
  return modules;
}

// One line per module, with the digest in quotes after the name: with the prefix "scripts/" the
// module Application.init starts its line as ["scripts/Application.init"]. The packaged list uses
// no prefix.
std::string CatalogueText(const ModuleSet& modules, const std::string& pathPrefix) {
  std::string text;
  for (const auto& [name, module] : modules) {
    text += "[\"" + pathPrefix + name + "\"] = \"" + module.digest + "\"\n";
  }
  return text;
}

PackagedAssets WritePackagedAssets(const ModuleSet& modules, const fs::path& assetsDir) {
  namespace settings = build_settings::storage;
  PackagedAssets written{
      assetsDir / "a" / (std::string(settings::coreArchiveName) + ".bundle"),
      assetsDir / "a" / (std::string(settings::digestListName) + ".bundle"),
  };
  WriteCoreArchive(modules, written.coreArchive);
  std::string catalogue = CatalogueText(modules, "");
  // The packaged list is scrambled like the modules, unlike the catalogue of the CDN tree, which
  // holds the same kind of text in the clear.
  engine::Bytes scrambled = Crypt::CryptBytes(engine::Bytes(catalogue.begin(), catalogue.end()));
  WriteFile(written.digestList, scrambled);
  return written;
}

std::vector<DataFile> CollectDataFiles(const fs::path& sourceDir) {
  std::vector<DataFile> files;
  // An explicit iterator instead of a range loop, because skipping a hidden folder needs
  // disable_recursion_pending on the iterator itself.
  for (auto it = fs::recursive_directory_iterator(sourceDir); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::directory_entry& entry = *it;
    // A hidden file or folder is an editor's or a tool's (.luarc.json, .vscode/), not the game's.
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) {
      if (entry.is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    DataFile file{fs::relative(entry.path(), sourceDir), {}};
    engine::Bytes bytes = FileSystem::ReadAllBytes(entry.path().string());
    file.contents.assign(bytes.begin(), bytes.end());
    // Cooking changes the contents and not the path, so a scene file is written under its
    // .scene.json name. It happens here, not in WriteDataFiles, so that a scene that cannot be
    // cooked stops the run before any output.
    if (name.ends_with(".scene.json"))
      file.contents = engine::SceneFile::Cook(file.contents, file.relative.string());
    files.push_back(std::move(file));
  }
  // Folder iteration has no fixed order; sorting makes the result the same from run to run.
  std::sort(files.begin(), files.end(),
            [](const DataFile& a, const DataFile& b) { return a.relative < b.relative; });
  return files;
}

std::vector<fs::path> WriteDataFiles(const std::vector<DataFile>& files, const fs::path& assetsDir) {
  std::vector<fs::path> written;
  for (const DataFile& file : files) {
    written.push_back(assetsDir / file.relative);
    WriteFile(written.back(),
              std::span(reinterpret_cast<const std::uint8_t*>(file.contents.data()), file.contents.size()));
  }
  return written;
}

// Builds each bundle complete in memory, encoded and scrambled, and writes nothing. A stray file
// beside the bundle folders, an unsuitable name or an empty bundle throws.
std::vector<BundleSource> CollectBundles(const fs::path& bundlesDir) {
  if (!fs::is_directory(bundlesDir))
    throw std::runtime_error("not a folder of bundles: " + bundlesDir.string());
  namespace settings = build_settings::storage;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(bundlesDir)) {
    if (!entry.is_directory()) {
      throw std::runtime_error(entry.path().string() +
                               ": a bundles folder holds one folder per bundle, and nothing else");
    }
    folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  std::vector<BundleSource> bundles;
  for (const fs::path& folder : folders) {
    BundleSource bundle;
    bundle.name = folder.filename().string();
    // The name becomes a file name below a/, beside the core archive and the digest list.
    const bool plain =
        bundle.name != "." && bundle.name != ".." &&
        bundle.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._") ==
            std::string::npos;
    if (!plain) {
      throw std::runtime_error(folder.string() + ": a bundle's name must be letters, digits, - . _");
    }
    // Under either name the bundle would land on the path WritePackagedAssets uses, and
    // WriteBundles would overwrite that file.
    if (bundle.name == settings::coreArchiveName || bundle.name == settings::digestListName) {
      throw std::runtime_error(folder.string() + ": the name is the core archive's or the digest list's");
    }
    std::vector<engine::AssetBundleEntry> assets;
    // Subfolders are included, and hidden files become assets too, unlike in CollectDataFiles.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      // The asset's name is its path inside the bundle folder with forward slashes, such as
      // "ui/icon.png".
      assets.push_back({fs::relative(entry.path(), folder).generic_string(),
                        FileSystem::ReadAllBytes(entry.path().string())});
    }
    if (assets.empty())
      throw std::runtime_error(folder.string() + ": a bundle without files holds no assets");
    // Gives the encoder the assets in name order, independent of how the file system lists them.
    std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    try {
      bundle.scrambled = engine::EncodeAssetBundle(bundle.name, assets);
    } catch (const std::invalid_argument& error) {
      // Rethrown with the folder in front, as the encoder knows the bundle's name but not where it
      // lies on disk.
      throw std::runtime_error(folder.string() + ": " + error.what());
    }
    // Scrambling comes last, over the finished encoding, so a reader has to undo it before parsing
    // anything.
    storage::XorWithKey(bundle.scrambled, storage::BundleKey());
    bundle.assets = assets.size();
    bundles.push_back(std::move(bundle));
  }
  return bundles;
}

std::vector<fs::path> WriteBundles(const std::vector<BundleSource>& bundles, const fs::path& assetsDir) {
  std::vector<fs::path> written;
  for (const BundleSource& bundle : bundles) {
    written.push_back(assetsDir / "a" / (bundle.name + ".bundle"));
    WriteFile(written.back(), bundle.scrambled);
  }
  return written;
}

// Compiles every module without running it and gathers all the errors into one exception, so a
// single run shows every broken file.
void CheckSyntax(const ModuleSet& modules) {
  const engine::UniqueHandle<lua_State, &lua_close> L(luaL_newstate());
  if (!L) throw std::runtime_error("cannot create a Lua state to compile the modules");
  std::string errors;
  std::size_t failed = 0;
  for (const auto& [name, module] : modules) {
    // Applying CryptBytes a second time gives the source back, so the check covers the very bytes
    // that will be published.
    const engine::Bytes plain = Crypt::CryptBytes(module.scrambled);
    // The "@" tells Lua that the chunk name is a file name, so its messages start with the path
    // and line.
    const std::string chunk = "@" + module.source.string();
    // Mode "t" accepts source text only, so a precompiled chunk fails here like a syntax error.
    if (luaL_loadbufferx(L.get(), reinterpret_cast<const char*>(plain.data()), plain.size(), chunk.c_str(),
                         "t") != LUA_OK) {
      const char* message = lua_tostring(L.get(), -1);
      errors += std::string("\n  ") + (message != nullptr ? message : "(no message)");
      ++failed;
    }
    // Drops the compiled chunk or the error message, so the stack does not grow with the number of
    // modules. The message has been copied into errors by now.
    lua_settop(L.get(), 0);
  }
  if (failed != 0) {
    throw std::runtime_error(std::to_string(failed) + (failed == 1 ? " module does" : " modules do") +
                             " not compile, nothing written:" + errors);
  }
}

std::vector<std::string> Warnings(const ModuleSet& modules) {
  // Names are compared as the host finds them: by name digest, which ignores letter case.
  const std::string entry = Crypt::CryptSHA256String("Application.init");
  // A file "application/Init.lua" therefore satisfies the check as well.
  for (const auto& [name, module] : modules) {
    if (module.storedName == entry) return {};
  }
  return {"no Application/init.lua: the host starts a game by requiring the module Application.init"};
}

CdnSettings CdnSettings::Defaults() {
  // The values are matched to the fields by position, so this order must follow the declaration of
  // CdnSettings.
  return CdnSettings{
      std::string(build_settings::build::_environmentName),
      build_settings::build::BUNDLE_VERSION_CODE,
      std::string(build_settings::build::_coreConfigClientVersion),
      std::string(build_settings::cdn::primaryPrefix) + "/catalogue/version",
      std::string(build_settings::cdn::objectsPrefix),
  };
}

// Checks all the settings before the first write. Then it writes the module objects, the
// catalogue, the two config files and finally catalogue.txt, which refers to what came before.
CdnTree WriteCdnTree(const ModuleSet& modules, const fs::path& cdnDir, const CdnSettings& settings) {
  if (settings.tag.empty())
    throw std::invalid_argument("--tag: a code line needs a tag; the empty tag means none");
  const std::string& environment = settings.environment;
  // The name becomes part of a file path, so separators and dot folders are refused.
  if (environment.empty() || environment == "." || environment == ".." ||
      environment.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._") !=
          std::string::npos) {
    throw std::invalid_argument("--environment: not a plain environment name: " + environment);
  }
  // Called for its checks alone; the address itself goes unchanged into the server address file.
  CheckedUrlPath(settings.catalogueUrl, "--catalogue-url");
  std::string objectsUrl = settings.objectsUrl;
  // The slash is added before the check and stays in the published address, so that always ends in
  // one.
  if (objectsUrl.empty() || objectsUrl.back() != '/') objectsUrl += '/';
  const std::string objectsPath = CheckedUrlPath(objectsUrl, "--objects-url");

  CdnTree tree;
  // "/tolva/objects/" is the folder tolva/objects of the tree.
  tree.objects = (cdnDir / objectsPath.substr(1, objectsPath.size() - 1)).lexically_normal();
  // The trailing slash leaves an empty last part: "out/tolva/objects/" has no file name, and its
  // parent path is "out/tolva/objects".
  if (!tree.objects.has_filename()) tree.objects = tree.objects.parent_path();
  // Objects are named by content, so modules with identical bytes share one file.
  for (const auto& [name, module] : modules) WriteFile(tree.objects / module.digest, module.scrambled);
  const std::string catalogue = CatalogueText(modules, "scripts/");
  const engine::Bytes bytes(catalogue.begin(), catalogue.end());
  // Here the digest is over the plain text, because the catalogue is stored unscrambled.
  tree.catalogueDigest = Crypt::CryptMD5Bytes(bytes);
  WriteFile(tree.objects / tree.catalogueDigest, bytes);

  nlohmann::ordered_json tags;
  // With version code 12 and tag "main" the file maps "12" to "main", gives 12 as latest_version
  // and "main" as below_latest.
  tags[std::to_string(settings.versionCode)] = settings.tag;
  tags["latest_version"] = settings.versionCode;
  tags["below_latest"] = settings.tag;
  tree.clientTags = cdnDir / update::ClientTagsPath(environment).substr(1);
  WriteText(tree.clientTags, tags.dump(2) + "\n");

  nlohmann::ordered_json addresses;
  // Keyed by the same tag as the client tags file, so a tag read there leads to its two addresses
  // here.
  addresses[settings.tag] = {{"catalogue", settings.catalogueUrl}, {"cdn", objectsUrl}};
  tree.serverAddress = cdnDir / update::ServerAddressPath(environment).substr(1);
  WriteText(tree.serverAddress, addresses.dump(2) + "\n");

  // Last, so that a reader of the tree never sees a digest whose objects are not there yet.
  WriteText(cdnDir / "catalogue.txt", tree.catalogueDigest);
  return tree;
}

}  // namespace publish
