#include <string>

#include "engine/assets/asset_bundle.h"
#include "lua/exports.h"
#include "lua/ref.h"
#include "storage/asset_bundle_helper.h"
#include "storage/storage_lua.h"

// The bundles answered are the engine's AssetBundle objects (Host.AssetBundle, with the engine's exports).
void RegisterAssetBundleHelperLua(lua::Exports& exports) {
  exports.StaticClass("AssetBundleHelper")
      .Static("LoadFromPersistentData", &AssetBundleHelper::LoadFromPersistentData, {"path"})
      .Static("LoadFromStreamingAssets", &AssetBundleHelper::LoadFromStreamingAssets, {"path"})
      .Static("CopyStreamingAssetToPersistentPath", &AssetBundleHelper::CopyStreamingAssetToPersistentPath,
              {"fileName"})
      .Static("GetAllAssetBundleNames", &AssetBundleHelper::GetAllAssetBundleNames)
      .Static("GetAssetNamesFromAssetBundle", &AssetBundleHelper::GetAssetNamesFromAssetBundle,
              {"bundleName"})
      .Static("GetAssetPathsFromAssetBundleAndAssetName",
              &AssetBundleHelper::GetAssetPathsFromAssetBundleAndAssetName, {"bundleName", "assetName"})
      // The type is any Lua value; no asset is found whatever it is.
      .Static("LoadAssetAtPath",
              [](const std::string& path, const lua::Ref&) {
                return AssetBundleHelper::LoadAssetAtPath(path, "");
              },
              {"path", "type"});
}
