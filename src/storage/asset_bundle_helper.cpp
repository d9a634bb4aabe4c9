/*
 * Loads scrambled bundles and copies them from the packaged assets to the writable data folder.
 * Both loads wrap their source in an unscrambling stream and hand it to `LoadOrLog`, which gives
 * the engine ownership of it. The copy moves the stored bytes without unscrambling them, so a
 * copied bundle must be opened through `LoadFromPersistentData`.
 */
#include "storage/asset_bundle_helper.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/assets/asset_bundle.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/packaged_assets.h"
#include "storage/asset_bundle_file_stream.h"
#include "storage/asset_bundle_memory_stream.h"
#include "storage/file_system.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBundleFolder = "a/";

engine::AssetBundle* LoadOrLog(std::unique_ptr<engine::Stream> stream, const std::string& path) {
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromStream(std::move(stream));
  if (bundle == nullptr) engine::Log::Error("已加载的bundle: " + path);
  return bundle;
}

// The name comes from Lua and names a file below "a/" on both sides; nothing may lead it elsewhere.
void CheckBundleFileName(const std::string& fileName) {
  const auto refuse = [&](const char* why) {
    return std::invalid_argument("AssetBundleHelper.CopyStreamingAssetToPersistentPath: the file name '" +
                                 fileName + "' " + why);
  };
  // Checked first, because file calls that take C strings would stop at the NUL and see a shorter
  // name than the one checked.
  if (fileName.find('\0') != std::string::npos) throw refuse("holds a NUL character");
  const fs::path name(fileName);
  if (name.has_root_name() || name.has_root_directory()) throw refuse("is a path from a root");
  bool names = false;
  for (const fs::path& part : name) {
    // Any ".." part is refused, even in "ui/../x", which would stay inside the folder.
    if (part == "..") throw refuse("leads out of the bundle folder");
    names = names || (!part.empty() && part != ".");
  }
  // Reached by an empty name and by names such as "." that consist of nothing but dots for the
  // current folder.
  if (!names) throw refuse("names no file");
}

}  // namespace

engine::AssetBundle* AssetBundleHelper::LoadFromPersistentData(const std::string& path) {
  auto stream =
      std::make_unique<AssetBundleFileStream>(path, engine::FileMode::Open, engine::FileAccess::Read);
  return LoadOrLog(std::move(stream), path);
}

engine::AssetBundle* AssetBundleHelper::LoadFromStreamingAssets(const std::string& path) {
  engine::PackagedAssets& assets = engine::PackagedAssets::Instance();
  if (!assets.Exists(path)) {
    engine::Log::Info("File not found " + path);
    return nullptr;
  }
  engine::Bytes bytes = assets.ReadAll(path);
  // Stops before a stream is made, so an empty file does not log the load error.
  if (bytes.empty()) return nullptr;
  return LoadOrLog(std::make_unique<AssetBundleMemoryStream>(std::move(bytes)), path);
}

void AssetBundleHelper::CopyStreamingAssetToPersistentPath(const std::string& fileName) {
  CheckBundleFileName(fileName);
  const std::string source = kBundleFolder + fileName;
  engine::PackagedAssets& assets = engine::PackagedAssets::Instance();
  if (!assets.Exists(source)) {
    engine::Log::Info("File not found" + source);
    return;
  }
  // Read before the old copy is deleted, so that a failing read leaves that copy in place.
  const engine::Bytes bytes = assets.ReadAll(source);
  // Joining a path with an absolute one discards the left side, so this relies on the root check
  // in `CheckBundleFileName`.
  const fs::path destination = fs::path(engine::Application::DataPath()) / kBundleFolder / fileName;
  const std::string folder = destination.parent_path().string();
  // `fileName` may hold subfolders: for "ui/x" the folder needed is "a/ui", not just "a".
  if (!FileSystem::DirectoryExists(folder)) FileSystem::DirectoryCreate(folder);
  FileSystem::Delete(destination.string());
  FileSystem::WriteAllBytes(destination.string(), bytes);
}

std::vector<std::string> AssetBundleHelper::GetAllAssetBundleNames() {
  return {};
}

std::vector<std::string> AssetBundleHelper::GetAssetNamesFromAssetBundle(const std::string&) {
  return {};
}

std::vector<std::string> AssetBundleHelper::GetAssetPathsFromAssetBundleAndAssetName(const std::string&,
                                                                                     const std::string&) {
  return {};
}

engine::Object* AssetBundleHelper::LoadAssetAtPath(const std::string&, std::string_view) {
  return nullptr;
}
