// ResourcesHelper: the development switchboard of how bundles are loaded in the editor; at run time it
// removes itself.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "storage/bundle_info.h"

// Its settings serve only in the editor: nothing at run time reads them.
class ResourcesHelper : public engine::Behaviour {
 public:
  // The latest one created, until it is gone (at the end of its first frame).
  static inline engine::Ref<ResourcesHelper> Instance;

  // options[selected]; throws std::out_of_range when selected is no index of options.
  const std::string& Impl() const;

  int selected = 0;
  std::vector<std::string> options{"editor", "mobile", "web"};
  bool LoadDependencies = false;
  bool AlertForUnloadedBundle = false;
  bool CurrentUIOnly = false;
  bool StripLua = false;
  int DelayMs = 0;
  std::vector<BundleInfo> loadedBundles;

 protected:
  // Destroys its own scene object.
  void Awake() override;
};
