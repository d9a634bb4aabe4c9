// The base of components that hold Lua callables: they drop them in LuaDispose.
#pragma once

#include "engine/component.h"

class DisposableBehaviour : public engine::Behaviour {
 public:
  // Drops every Lua callable the component holds. Called by the Lua host's teardown and on destruction.
  virtual void LuaDispose() = 0;

 protected:
  void OnDestroy() override { LuaDispose(); }
};
