#include "publish/publisher.h"

#include <zip.h>

#include <fstream>
#include <stdexcept>

#include "config/build_settings.h"
#include "storage/crypt.h"

namespace fs = std::filesystem;

namespace publish {

namespace {

engine::Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return engine::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes next to the target, then renames, so no reader ever sees half a file.
void WriteFileAtomically(const fs::path& path, const void* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();  // a failed final flush shows here
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

std::string ModuleName(const fs::path& relative) {
  std::string name = relative.string();
  name.resize(name.size() - 4);  // ".lua"
  for (char& c : name) {
    if (c == '/') c = '.';
  }
  return name;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void WriteCoreArchive(const ModuleSet& modules, const fs::path& path) {
  fs::create_directories(path.parent_path());
  fs::path temporary = path;
  temporary += ".tmp";
  int error = 0;
  zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create the core archive " + temporary.string());
  for (const auto& [name, module] : modules) {
    // The source buffer is borrowed; libzip reads it at zip_close, while `modules` still lives.
    zip_source_t* source = zip_source_buffer(archive, module.scrambled.data(), module.scrambled.size(), 0);
    std::string entry = Crypt::CryptSHA256String(name);
    if (source == nullptr || zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source != nullptr) zip_source_free(source);
      std::string message = zip_strerror(archive);
      zip_discard(archive);
      throw std::runtime_error("cannot add module " + name + " to the core archive: " + message);
    }
  }
  if (zip_close(archive) != 0) {
    std::string message = zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error("cannot write the core archive " + temporary.string() + ": " + message);
  }
  fs::rename(temporary, path);
}

}  // namespace

ModuleSet CollectModules(const fs::path& sourceDir) {
  if (!fs::is_directory(sourceDir))
    throw std::runtime_error("not a folder of Lua sources: " + sourceDir.string());
  ModuleSet modules;
  std::map<std::string, fs::path> byStoredName;
  for (const auto& entry : fs::recursive_directory_iterator(sourceDir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    fs::path relative = fs::relative(entry.path(), sourceDir);
    Module module;
    module.name = ModuleName(relative);
    module.source = entry.path();
    auto [clash, fresh] = byStoredName.emplace(Lower(module.name), entry.path());
    if (!fresh) {
      throw std::runtime_error(clash->second.string() + " and " + entry.path().string() +
                               " name the same module when letter case is ignored");
    }
    module.scrambled = Crypt::CryptBytes(ReadFile(entry.path()));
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
  WriteFileAtomically(written.digestList, scrambled.data(), scrambled.size());
  return written;
}

std::string WriteCdnTree(const ModuleSet& modules, const fs::path& cdnDir) {
  for (const auto& [name, module] : modules) {
    WriteFileAtomically(cdnDir / "objects" / module.digest, module.scrambled.data(), module.scrambled.size());
  }
  std::string catalogue = CatalogueText(modules, "scripts/");
  engine::Bytes bytes(catalogue.begin(), catalogue.end());
  std::string digest = Crypt::CryptMD5Bytes(bytes);
  WriteFileAtomically(cdnDir / "objects" / digest, bytes.data(), bytes.size());
  WriteFileAtomically(cdnDir / "catalogue.txt", digest.data(), digest.size());
  return digest;
}

}  // namespace publish
