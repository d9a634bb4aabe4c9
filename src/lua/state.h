// lua::State: one Lua environment with the standard libraries, closed when dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace lua {

namespace detail {
struct ClassInfo;
struct PushJob;

// What the binding keeps beside one environment. References share it, so they can tell that the
// environment is gone and must not be touched.
struct StateData : std::enable_shared_from_this<StateData> {
  lua_State* L = nullptr;  // the main thread
  bool alive = true;
  // The exported classes installed into this environment, kept while it lives.
  std::vector<std::shared_ptr<const ClassInfo>> classes;
  // The same by full name (views of their names), the first installed of a name: Lua looks classes up
  // by name on every GetComponent.
  std::unordered_map<std::string_view, const ClassInfo*> classesByName;
  // Dynamic C++ type of an engine object -> the registry key of its most derived exported class.
  // Filled with the exported classes at installation, and with other types as their objects come.
  std::unordered_map<std::type_index, const void*> keysByType;
  // The last type looked up there and its key: objects of one type tend to come in runs, and hashing
  // a type costs more than the rest of finding an object's class.
  const std::type_info* lastType = nullptr;
  const void* lastKey = nullptr;
  // Registry slot of the identity cache of engine objects (lua/user_type.cpp); made on first use.
  int objectCache = LUA_NOREF;
  // The highest object id entered.
  std::uint64_t newestObject = 0;
  // Entries entered since the cache last dropped those of destroyed objects, and how many it kept.
  std::size_t objectsEntered = 0;
  std::size_t objectsKept = 0;
  // lua::Ref objects holding a registry slot of this environment; dropped ones after it closed too.
  std::size_t liveRefs = 0;
  // Registry slot of the error value a message handler kept for the host (lua/protected_call.cpp).
  int pendingError = LUA_NOREF;
  // The protected push running now (lua/boundary.h).
  PushJob* pushJob = nullptr;
};

// The data of the environment `L` belongs to (any of its threads); null for a state we did not create.
inline StateData* Data(lua_State* L) {
  return *static_cast<StateData**>(lua_getextraspace(L));
}
}  // namespace detail

class State {
 public:
  State();
  // With the allocator given instead of the C library's (a memory limit, accounting).
  State(lua_Alloc alloc, void* userdata);
  ~State();
  State(State&& other) noexcept;
  State& operator=(State&& other) noexcept;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  lua_State* Get() const { return L_; }
  operator lua_State*() const { return L_; }  // NOLINT(google-explicit-constructor)

  // Closes the environment now; Get() is null afterwards. References still held become inert.
  void Close();

 private:
  explicit State(lua_State* L);

  lua_State* L_ = nullptr;
  std::shared_ptr<detail::StateData> data_;
};

}  // namespace lua
