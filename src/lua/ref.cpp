#include "lua/ref.h"

#include <stdexcept>
#include <string>

#include "lua/state.h"

namespace lua {

namespace {
std::shared_ptr<detail::StateData> DataOf(lua_State* L) {
  detail::StateData* data = detail::Data(L);
  if (data == nullptr) throw std::logic_error("lua::Ref: the Lua state was not made by lua::State");
  return data->shared_from_this();
}
}  // namespace

Ref::Ref(lua_State* L, int idx) : state_(DataOf(L)) {
  lua_pushvalue(L, idx);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

Ref Ref::Pop(lua_State* L) {
  Ref ref(L, -1);
  lua_pop(L, 1);
  return ref;
}

Ref::Ref(Ref&& other) noexcept : state_(std::move(other.state_)), ref_(other.ref_) {
  other.ref_ = LUA_NOREF;
}

Ref& Ref::operator=(Ref&& other) noexcept {
  if (this != &other) {
    Reset();
    state_ = std::move(other.state_);
    ref_ = other.ref_;
    other.ref_ = LUA_NOREF;
  }
  return *this;
}

Ref::~Ref() {
  Reset();
}

void Ref::Reset() {
  if (state_ && state_->alive && ref_ != LUA_NOREF && ref_ != LUA_REFNIL) {
    luaL_unref(state_->L, LUA_REGISTRYINDEX, ref_);
  }
  state_.reset();
  ref_ = LUA_NOREF;
}

lua_State* Ref::State() const {
  return state_ && state_->alive ? state_->L : nullptr;
}

lua_State* Ref::LiveState(const char* what) const {
  if (!state_ || !state_->alive)
    throw std::logic_error(std::string(what) + ": the Lua environment is closed");
  return state_->L;
}

void Ref::Push(lua_State* L) const {
  if (!state_) {
    lua_pushnil(L);
    return;
  }
  if (!state_->alive || detail::Data(L) != state_.get()) {
    throw std::logic_error("lua::Ref: pushed onto a Lua environment it does not belong to");
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
}

Ref Ref::Clone() const {
  if (!state_ || !state_->alive) return Ref();
  Push(state_->L);
  return Pop(state_->L);
}

}  // namespace lua
