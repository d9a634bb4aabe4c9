/*
 * Holds Lua values in registry slots on behalf of C++ objects. Taking a slot counts it in the
 * StateData shared with the environment, and Reset uncounts and frees it. Because each non-empty
 * reference shares that data, it can still read the alive flag after the environment has closed.
 * Nil takes no slot and is not counted.
 */
#include "lua/ref.h"

#include <new>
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

// luaL_ref may grow the registry and so fail for lack of memory; run protected, that error becomes
// std::bad_alloc instead of a jump over the caller's C++ frames.
int TakeSlot(lua_State* L) {
  lua_settop(L, 1);
  lua_pushinteger(L, luaL_ref(L, LUA_REGISTRYINDEX));
  return 1;
}
}  // namespace

Ref::Ref(lua_State* L, int idx) : state_(DataOf(L)) {
  if (lua_isnoneornil(L, idx)) {
    ref_ = LUA_REFNIL;
    return;
  }
  if (!lua_checkstack(L, 2)) throw std::runtime_error("lua::Ref: Lua stack overflow");
  // Made absolute before anything is pushed: an idx of -1 would otherwise mean the function pushed
  // next.
  idx = lua_absindex(L, idx);
  lua_pushcfunction(L, &TakeSlot);
  lua_pushvalue(L, idx);
  if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
    lua_pop(L, 1);
    throw std::bad_alloc();
  }
  ref_ = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  Hold();
}

Ref Ref::Adopt(lua_State* L, int slot) {
  Ref ref;
  ref.state_ = DataOf(L);
  ref.ref_ = slot;
  ref.Hold();
  return ref;
}

void Ref::Hold() {
  if (ref_ != LUA_NOREF && ref_ != LUA_REFNIL) ++state_->liveRefs;
}

std::size_t Ref::LiveCount(lua_State* L) {
  detail::StateData* data = detail::Data(L);
  return data != nullptr ? data->liveRefs : 0;
}

Ref Ref::Pop(lua_State* L) {
  // If the constructor throws, the pop is skipped and the value stays on the caller's stack.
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
  if (state_ && ref_ != LUA_NOREF && ref_ != LUA_REFNIL) {
    // The count drops even after closing, but the slot is freed only while alive, since lua_close
    // takes the registry with it.
    --state_->liveRefs;
    if (state_->alive) luaL_unref(state_->L, LUA_REGISTRYINDEX, ref_);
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
  // Compares environments, not threads: a coroutine's extra space starts as a copy of the main
  // thread's, so it yields the same data.
  if (!state_->alive || detail::Data(L) != state_.get()) {
    throw std::logic_error("lua::Ref: pushed onto a Lua environment it does not belong to");
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
}

int Ref::Type(lua_State* L) const {
  return Inspect(L, [](lua_State* S, int idx) { return lua_type(S, idx); });
}

Ref Ref::Clone() const {
  if (!state_ || !state_->alive) return Ref();
  Push(state_->L);
  // The clone takes a slot of its own, so either reference can be released first.
  return Pop(state_->L);
}

}  // namespace lua
