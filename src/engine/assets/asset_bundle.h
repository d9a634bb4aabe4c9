// engine::AssetBundle: a bundle of named assets loaded from a stream, kept by the current world.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_bundle_format.h"
#include "engine/assets/data_asset.h"
#include "engine/assets/stream.h"
#include "engine/object.h"

namespace engine {

class World;

// A loaded bundle belongs to its world, which frees it when it ends; everyone else holds a Ref. Its
// name (Object::Name) is the one inside its data, and a world holds one bundle of each name at a time.
// The bundle reads its assets from its stream as they are first loaded, so it keeps the stream until
// it is unloaded.
class AssetBundle : public Object {
 public:
  ~AssetBundle() override;

  // Reads a bundle from the stream's position into the current world. Answers null, with the reason
  // in the log as an error, when the data is no bundle or a bundle of the same name is loaded; the
  // stream then goes. Errors of the stream itself are thrown; std::logic_error without a world.
  static AssetBundle* LoadFromStream(std::unique_ptr<Stream> stream);
  // The current world's bundles, in the order they were loaded.
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();

  // In the bundle's order.
  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(std::string_view name) const;
  // The asset of this name, read from the stream on first load and the same object afterwards; null
  // when the bundle holds none of that name. Throws when the stream fails or ends early.
  DataAsset* LoadAsset(std::string_view name);
  // Frees the bundle and its stream at once: every Ref to it reads null. With unloadAllLoadedObjects
  // the assets loaded from it go too; otherwise they stay until the world ends.
  void Unload(bool unloadAllLoadedObjects);

 private:
  class Loaded;
  friend class Loaded;

  AssetBundle(World& world, AssetBundleTable table, std::unique_ptr<Stream> stream, std::int64_t start);

  World& world_;
  AssetBundleTable table_;
  std::unique_ptr<Stream> stream_;
  std::int64_t start_;  // of the bundle in the stream
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> assets_;
};

}  // namespace engine
