/*
 * Loads bundles of named assets from streams and keeps them in a service of the world, at most one
 * bundle per name. Loading reads only the table; the bundle then keeps the stream, and LoadAsset
 * reads an asset's bytes when it is first asked for and hands out the same object from then on.
 * Unload removes the bundle from the service and destroys it, with or without its loaded assets.
 */
#include "engine/assets/asset_bundle.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {

// The bundles of one world, and the assets that outlive the bundle they came from.
class AssetBundle::Loaded {
 public:
  explicit Loaded(World&) {}

  std::vector<std::unique_ptr<AssetBundle>> bundles;
  // Holds assets after Unload(false), so that pointers handed out by LoadAsset stay valid.
  std::vector<std::unique_ptr<DataAsset>> kept;
};

// The base is initialized before the members, so the name is copied before the table is moved
// from.
AssetBundle::AssetBundle(World& world, AssetBundleTable table, std::unique_ptr<Stream> stream,
                         std::int64_t start)
    : Object(table.name),
      world_(world),
      table_(std::move(table)),
      stream_(std::move(stream)),
      start_(start) {}

AssetBundle::~AssetBundle() = default;

AssetBundle* AssetBundle::LoadFromStream(std::unique_ptr<Stream> stream) {
  World& world = World::Current();
  if (!stream || !stream->CanRead() || !stream->CanSeek()) {
    Log::Error("AssetBundle: a bundle is loaded from a stream that can be read and sought");
    return nullptr;
  }
  // Asset offsets count from here, not from the start of the stream, so a bundle may begin partway
  // through one: with a start of 100, an asset at offset 40 is read from 140.
  const std::int64_t start = stream->Position();
  AssetBundleTable table;
  try {
    table = ReadAssetBundleTable(*stream);
  } catch (const AssetBundleFormatError& error) {
    Log::Error(fmt::format("AssetBundle: the data is no asset bundle: {}", error.what()));
    return nullptr;
  }
  Loaded& loaded = world.Service<Loaded>();
  for (const auto& bundle : loaded.bundles) {
    if (bundle->Name() == table.name) {
      Log::Error(fmt::format("AssetBundle: '{}' cannot be loaded: a bundle of that name is loaded already",
                             table.name));
      return nullptr;
    }
  }
  loaded.bundles.push_back(
      std::unique_ptr<AssetBundle>(new AssetBundle(world, std::move(table), std::move(stream), start)));
  // The vector holds pointers, so this address stays valid while other bundles come and go, until
  // this one is unloaded.
  return loaded.bundles.back().get();
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<AssetBundle*> bundles;
  if (const Loaded* loaded = World::Current().FindService<Loaded>()) {
    for (const auto& bundle : loaded->bundles) bundles.push_back(bundle.get());
  }
  return bundles;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  names.reserve(table_.assets.size());
  for (const AssetBundleTable::Asset& asset : table_.assets) names.push_back(asset.name);
  return names;
}

bool AssetBundle::Contains(std::string_view name) const {
  return std::any_of(table_.assets.begin(), table_.assets.end(),
                     [&](const AssetBundleTable::Asset& asset) { return asset.name == name; });
}

DataAsset* AssetBundle::LoadAsset(std::string_view name) {
  if (auto found = assets_.find(name); found != assets_.end()) return found->second.get();
  const auto entry = std::find_if(table_.assets.begin(), table_.assets.end(),
                                  [&](const AssetBundleTable::Asset& asset) { return asset.name == name; });
  if (entry == table_.assets.end()) return nullptr;

  Bytes bytes(entry->size);
  // All assets share one stream, whose position is wherever the last read left it.
  stream_->Seek(start_ + entry->offset, SeekOrigin::Begin);
  std::size_t done = 0;
  // A read may give fewer bytes than asked for, so it is repeated until the asset is full; 0 bytes
  // means the data ended too early.
  while (done < bytes.size()) {
    const std::size_t got = stream_->Read(bytes, done, bytes.size() - done);
    if (got == 0) {
      throw std::runtime_error(fmt::format("AssetBundle '{}': the data of '{}' ends after {} of its {} bytes",
                                           Name(), entry->name, done, bytes.size()));
    }
    done += got;
  }
  auto asset = std::make_unique<DataAsset>(entry->name, std::move(bytes));
  DataAsset* loaded = asset.get();
  // Stored only once it has been read in full, so after a failed read the next call starts afresh.
  assets_.emplace(entry->name, std::move(asset));
  return loaded;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  Loaded& loaded = world_.Service<Loaded>();
  if (!unloadAllLoadedObjects) {
    // Moving the owning pointer leaves the asset itself in place. Those not moved here are
    // destroyed with the bundle, and pointers to them end with it.
    for (auto& [name, asset] : assets_) loaded.kept.push_back(std::move(asset));
  }
  const auto self =
      std::find_if(loaded.bundles.begin(), loaded.bundles.end(),
                   [this](const std::unique_ptr<AssetBundle>& bundle) { return bundle.get() == this; });
  // Takes ownership out before the erase, so the list no longer has the bundle when its destructor
  // runs.
  std::unique_ptr<AssetBundle> gone = std::move(*self);
  loaded.bundles.erase(self);
  // This object ends here; nothing of it may be touched after.
  gone.reset();
}

}  // namespace engine
