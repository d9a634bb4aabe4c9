#include "publish/publisher.h"

#include <zip.h>

#include <span>
#include <stdexcept>

#include "config/build_settings.h"
#include "engine/unique_handle.h"
#include "storage/crypt.h"
#include "storage/file_system.h"

namespace fs = std::filesystem;

namespace publish {

namespace {

// FileSystem.WriteAllBytes replaces the file atomically; publishing also makes the folders.
void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  fs::create_directories(path.parent_path());
  FileSystem::WriteAllBytes(path.string(), bytes);
}

std::string ModuleName(const fs::path& relative) {
  std::string name = relative.string();
  name.resize(name.size() - 4);  // ".lua"
  for (char& c : name) {
    if (c == '/') c = '.';
  }
  return name;
}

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
    if (!source ||
        zip_file_add(archive.get(), module.storedName.c_str(), source.get(), ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error("cannot add module " + name +
                               " to the core archive: " + zip_strerror(archive.get()));
    }
    source.release();  // the archive owns it now
  }
  if (zip_close(archive.get()) != 0) {
    throw std::runtime_error("cannot write the core archive " + temporary.string() + ": " +
                             zip_strerror(archive.get()));
  }
  archive.release();  // zip_close freed it
  fs::rename(temporary, path);
}

}  // namespace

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
    if (!fresh) {
      throw std::runtime_error(clash->second.string() + " and " + entry.path().string() +
                               " name the same module when letter case is ignored");
    }
    module.scrambled = Crypt::CryptBytes(FileSystem::ReadAllBytes(entry.path().string()));
    module.digest = Crypt::CryptMD5Bytes(module.scrambled);
    modules.emplace(module.name, std::move(module));
  }
  // An archive without entries would hold no code at all: surely the wrong folder.
  if (modules.empty()) throw std::runtime_error("no Lua modules (*.lua files) below " + sourceDir.string());
  return modules;
}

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
  engine::Bytes scrambled = Crypt::CryptBytes(engine::Bytes(catalogue.begin(), catalogue.end()));
  WriteFile(written.digestList, scrambled);
  return written;
}

std::string WriteCdnTree(const ModuleSet& modules, const fs::path& cdnDir) {
  for (const auto& [name, module] : modules) {
    WriteFile(cdnDir / "objects" / module.digest, module.scrambled);
  }
  std::string catalogue = CatalogueText(modules, "scripts/");
  engine::Bytes bytes(catalogue.begin(), catalogue.end());
  std::string digest = Crypt::CryptMD5Bytes(bytes);
  WriteFile(cdnDir / "objects" / digest, bytes);
  WriteFile(cdnDir / "catalogue.txt", engine::Bytes(digest.begin(), digest.end()));
  return digest;
}

}  // namespace publish
