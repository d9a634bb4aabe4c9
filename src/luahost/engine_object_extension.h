// EngineObjectExtension: the null test Lua uses for engine objects.
#pragma once

#include "engine/object.h"

class EngineObjectExtension {
 public:
  EngineObjectExtension() = delete;

  // True when the engine object is absent or already destroyed.
  static bool IsNull(const engine::Ref<engine::Object>& o) { return engine::IsNull(o); }
};
