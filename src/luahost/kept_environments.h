// The Lua environments a world keeps after their manager has gone.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "luahost/lua_environment.h"

namespace luahost {

// A world service (engine::World::Service). A Lua manager that goes without disposing its environments
// leaves them here, since Lua functions held elsewhere (callbacks, tweens, registered updates) may still
// be called; they close when the world ends.
class KeptEnvironments {
 public:
  KeptEnvironments() = default;
  // The newest first.
  ~KeptEnvironments();
  KeptEnvironments(const KeptEnvironments&) = delete;
  KeptEnvironments& operator=(const KeptEnvironments&) = delete;

  void Keep(std::unique_ptr<LuaEnvironment> environment);
  std::size_t Count() const { return environments_.size(); }

 private:
  std::vector<std::unique_ptr<LuaEnvironment>> environments_;
};

}  // namespace luahost
