// One Lua environment of the host: the runtime, its custom module loaders and its housekeeping.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bytes.h"
#include "lua/ref.h"
#include "lua/state.h"

namespace Zerun {
class CoreArchive;
}

namespace luahost {

class LuaEnvironment {
 public:
  // Module name in (by reference, as loaders may rewrite it), module source out, or nothing to pass the
  // name on to the next loader.
  using Loader = std::function<std::optional<engine::Bytes>(std::string& name)>;

  // A fresh runtime with the standard libraries, the exported host types under `Host`, and modules
  // from package.preload and the custom loaders (in the order added) only: no search paths, no native
  // libraries. load, loadfile and dofile accept text chunks only, as the loaders do.
  LuaEnvironment();
  ~LuaEnvironment();
  LuaEnvironment(const LuaEnvironment&) = delete;
  LuaEnvironment& operator=(const LuaEnvironment&) = delete;

  lua_State* L() const { return state_.Get(); }
  void AddLoader(Loader loader);
  std::size_t LoaderCount() const { return loaders_.size(); }
  // The core archive opened for this environment, which its archive loader reads; none in development
  // mode or when the archive is missing (Zerun::Zerun::OnLuaEnvCreate).
  Zerun::CoreArchive* CoreArchive() const { return coreArchive_.get(); }
  void SetCoreArchive(std::unique_ptr<Zerun::CoreArchive> archive);

  // Runs a text chunk; a Lua error throws lua::Error.
  void DoString(std::string_view code, const char* chunkName = "chunk");
  // The global's value (nil when unset), read raw: a guard on the globals table (strict-globals
  // metatables) is not consulted, so reading an optional global can neither fail nor run Lua code.
  lua::Ref Global(const char* name) const;
  // The same value pushed onto the stack.
  void PushGlobal(const char* name) const;

  // The runtime's periodic housekeeping: one incremental collection step.
  void Tick();
  void FullGc();
  // Heap in use, in kilobytes, as the runtime counts it.
  int MemoryKilobytes() const;
  // How often each housekeeping ran: for the overlay and for tests.
  long TickCount() const { return ticks_; }
  long FullGcCount() const { return fullCollections_; }

  // Closes the runtime; references still held become inert.
  void Dispose();
  bool IsDisposed() const { return state_.Get() == nullptr; }

 private:
  static int Searcher(lua_State* L);

  // Before the runtime, so that they outlive it: finalizers run while it closes.
  std::vector<Loader> loaders_;
  std::unique_ptr<Zerun::CoreArchive> coreArchive_;
  lua::State state_;
  long ticks_ = 0;
  long fullCollections_ = 0;
};

}  // namespace luahost
