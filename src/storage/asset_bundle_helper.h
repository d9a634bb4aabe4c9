// AssetBundleHelper: the loading of scrambled asset bundles from the packaged assets or the writable
// data folder, for the Lua code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AssetBundle;
class Object;
}  // namespace engine

// Bundles are stored with every byte XORed with the bundle key, under "a/" in the packaged assets and in
// the writable data folder; they are loaded through streams that unscramble as the engine reads. A load
// that the engine refuses (the data is no bundle, or a bundle of that name is loaded) answers null and
// logs the error "已加载的bundle: " and the path; file errors reach the caller as exceptions.
class AssetBundleHelper {
 public:
  AssetBundleHelper() = delete;

  // path: an absolute file path. The bundle keeps reading its file until it is unloaded.
  static engine::AssetBundle* LoadFromPersistentData(const std::string& path);
  // path: inside the packaged assets. A missing file logs "File not found " and the path; an empty one
  // answers null without a word.
  static engine::AssetBundle* LoadFromStreamingAssets(const std::string& path);
  // Copies "a/" + fileName of the packaged assets, still scrambled, to the same path below the writable
  // data folder, replacing what is there; a missing source logs "File not found" and its path. A file
  // name that would lead out of "a/" (a ".." part, a root) is refused with std::invalid_argument.
  static void CopyStreamingAssetToPersistentPath(const std::string& fileName);

  // Editor-time services, with the answers they give at run time: nothing.
  static std::vector<std::string> GetAllAssetBundleNames();
  static std::vector<std::string> GetAssetNamesFromAssetBundle(const std::string& bundle);
  static std::vector<std::string> GetAssetPathsFromAssetBundleAndAssetName(const std::string& bundleName,
                                                                           const std::string& assetName);
  static engine::Object* LoadAssetAtPath(const std::string& path, std::string_view type);
};
