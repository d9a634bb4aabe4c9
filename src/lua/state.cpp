#include "lua/state.h"

#include <cstdlib>
#include <new>
#include <string>

#include "engine/log.h"

namespace lua {

namespace {

// Reached only when an error escapes every protected call, which the binding never allows.
int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  engine::Log::Error(std::string("[Lua] unprotected error: ") + (message ? message : "(not a string)"));
  std::abort();
}

}  // namespace

State::State() : State(luaL_newstate()) {}

State::State(lua_Alloc alloc, void* userdata) : State(lua_newstate(alloc, userdata)) {}

State::State(lua_State* L) : L_(L) {
  if (L_ == nullptr) throw std::bad_alloc();
  try {
    data_ = std::make_shared<detail::StateData>();
  } catch (...) {
    lua_close(L_);
    throw;
  }
  lua_atpanic(L_, &Panic);
  data_->L = L_;
  *static_cast<detail::StateData**>(lua_getextraspace(L_)) = data_.get();
  luaL_openlibs(L_);
}

State::~State() {
  Close();
}

State::State(State&& other) noexcept : L_(other.L_), data_(std::move(other.data_)) {
  other.L_ = nullptr;
}

State& State::operator=(State&& other) noexcept {
  if (this != &other) {
    Close();
    L_ = other.L_;
    data_ = std::move(other.data_);
    other.L_ = nullptr;
  }
  return *this;
}

void State::Close() {
  if (L_ == nullptr) return;
  // Finalizers run inside lua_close and may still release references, so the state counts as alive
  // until it has returned.
  lua_close(L_);
  data_->alive = false;
  data_->L = nullptr;
  data_->classesByName.clear();
  data_->classes.clear();
  data_->keysByType.clear();
  data_->lastType = nullptr;
  data_->objectCache = LUA_NOREF;
  data_->pendingError = LUA_NOREF;
  data_.reset();
  L_ = nullptr;
}

}  // namespace lua
