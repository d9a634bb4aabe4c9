// Feeds arbitrary bytes to AssetBundle::LoadFromStream: it must load a bundle or answer null, never throw,
// and every asset of a bundle it loads must read back whole from the input.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/memory_stream.h"
#include "engine/log.h"
#include "engine/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  engine::World world;
  engine::AssetBundle* bundle = nullptr;
  try {
    bundle = engine::AssetBundle::LoadFromStream(
        std::make_unique<engine::MemoryStream>(engine::Bytes(data, data + size)));
    if (bundle == nullptr) return 0;
    std::size_t spent = 0;
    for (const std::string& name : bundle->GetAllAssetNames()) {
      const engine::DataAsset* asset = bundle->LoadAsset(name);
      if (asset == nullptr) std::abort();
      spent += name.size() + asset->GetBytes().size();
    }
    if (spent > size) std::abort();
    bundle->Unload(true);
  } catch (...) {
    std::abort();
  }
  return 0;
}
