/*
 * Exposes tweens to Lua: the enums as numbers, the handle classes with chaining setters, the
 * Tweens entry points and the DO shortcuts on engine objects. Arguments are checked on the way in,
 * enum numbers by CheckEnum and vectors and colours by Components, and a bad one is reported with
 * its operation or argument position. Lua functions are wrapped by FromLua into callbacks that
 * share a handle to their own tween, so that a callback whose Lua environment has closed can kill
 * it. Where the callbacks must exist before the tween does, that shared handle starts out inert
 * and is filled in right after the tween is made.
 */
#include "tween/tween_lua.h"

#include <fmt/format.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/type_name.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "lua/binding.h"
#include "tween/shortcuts.h"
#include "tween/tweens.h"

namespace {

using tween::Ease;
using tween::LoopType;
using tween::ScrambleMode;
using tween::Sequence;
using tween::Tween;
using tween::Tweener;
using tween::Tweens;

// An initializer_list only refers to its array. The tables below are initialised straight from
// braces, which makes their arrays live as long as the tables; a list copied from a temporary one
// would be left dangling.
template <class E>
using Names = std::initializer_list<std::pair<const char*, E>>;

// These are the names scripts see under Host.Ease and also the numbers CheckEnum lets through, so
// an ease left out here can be neither read nor passed by number from Lua.
const Names<Ease> kEases = {
    {"Linear", Ease::Linear},
    {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},
    {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},
    {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},
    {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},
    {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic},
    {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},
    {"InBounce", Ease::InBounce},
    {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
};
const Names<LoopType> kLoopTypes = {
    {"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}};
const Names<ScrambleMode> kScrambleModes = {
    {"None", ScrambleMode::None},           {"All", ScrambleMode::All},
    {"Uppercase", ScrambleMode::Uppercase}, {"Lowercase", ScrambleMode::Lowercase},
    {"Numerals", ScrambleMode::Numerals},   {"Custom", ScrambleMode::Custom}};

// Enums cross as their numbers, which Lua reads from Host.<kind>.<name>.
template <class E>
void ExportEnum(lua::Exports& exports, const char* kind, const Names<E>& names) {
  lua::Class<void> cls = exports.StaticClass(kind);
  for (const auto& entry : names) {
    // Copied so that the getter holds the value itself and doesn't depend on the table entry.
    const E value = entry.second;
    cls.StaticProperty(entry.first, [value] { return value; });
  }
}

// Lua can pass any integer, and a plain cast would let through values that name no enumerator. A
// type of 99 given to SetLoops throws "SetLoops: 99 is not one of Host.LoopType".
template <class E>
E CheckEnum(const Names<E>& names, int value, const char* operation, const char* kind) {
  for (const auto& entry : names) {
    if (static_cast<int>(entry.second) == value) return entry.second;
  }
  throw std::invalid_argument(fmt::format("{}: {} is not one of Host.{}", operation, value, kind));
}

// A Lua function that a tween calls. Once the function's environment has closed there is nothing left to
// call: the tween it belongs to is killed instead, quietly, for its work went with the environment.
template <class R, class... A>
class LuaCall {
 public:
  LuaCall(lua::Function<R(A...)> function, std::shared_ptr<Tween> owner)
      : function_(std::move(function)), owner_(std::move(owner)) {}

  template <class... P>
  R operator()(const P&... args) const {
    // Tested on each call, because the environment can close at any time between two steps of the
    // tween.
    if (function_.State() == nullptr) {
      // If the tween is still being made, the owner is a default handle and this does nothing.
      owner_->Kill();
      // The tween's code still expects an answer: a float getter gives 0 here, and a void callback
      // gives nothing.
      return R();
    }
    return function_(args...);
  }

 private:
  lua::Function<R(A...)> function_;
  // The tween's record holds the callback and the callback holds this handle, but the handle
  // refers to its manager only weakly, so no ownership cycle keeps them alive.
  std::shared_ptr<Tween> owner_;  // filled in once the tween exists
};

// The callback of type Callback that calls `function` for the tween `owner`; empty for nil.
template <class Callback, class R, class... A>
Callback FromLua(lua::Function<R(A...)> function, const std::shared_ptr<Tween>& owner) {
  // A LuaCall around nil would make a std::function that looks set. The empty one instead clears
  // the callback when a script passes nil to OnUpdate or OnComplete.
  if (!function) return {};
  return Callback(LuaCall<R, A...>(std::move(function), owner));
}

// A setter of a handle of type H as Lua calls it: on the handle at argument 1, answering that same Lua
// value. `set` may take the Lua state first.
template <class H, class F, class... A>
class Chained {
 public:
  explicit Chained(F set) : set_(set) {}

  lua::Pushed operator()(lua_State* L, lua::Ref self, A... args) const {
    // The answer is `self` itself, left on the stack.
    self.Push(L);
    // A copy of the handle is enough: the setters change the record it names, not the handle, so
    // the script's own value sees the effect.
    std::optional<H> handle;
    try {
      handle = lua::Convert<H>::Check(L, -1);
    } catch (const lua::TypeError& e) {
      // Takes self off again before the error leaves. The conversion error doesn't say which
      // argument failed, so it is thrown anew for argument 1.
      lua_pop(L, 1);
      throw lua::ArgError(1, e.what());
    }
    // Lets a setter such as SetEase, which must look at raw Lua values, ask for the state, while
    // the others leave it out.
    if constexpr (std::is_invocable_v<F, lua_State*, H&, A...>) {
      set_(L, *handle, std::forward<A>(args)...);
    } else {
      set_(*handle, std::forward<A>(args)...);
    }
    // Because self is still on the stack, a chain such as tween:SetDelay(1):SetLoops(2) keeps
    // working on one Lua value and makes no new handle at each step.
    return {};
  }

 private:
  F set_;
};

// H and A are deduced from a function pointer. A lambda doesn't convert during deduction, which is
// why the lambdas passed in below carry a leading plus.
template <class H, class... A>
Chained<H, void (*)(H&, A...), A...> Chain(void (*set)(H&, A...)) {
  return Chained<H, void (*)(H&, A...), A...>(set);
}
// No clash with the overload above: lua_State* is not a reference, so a setter that starts with it
// can't match H& there.
template <class H, class... A>
Chained<H, void (*)(lua_State*, H&, A...), A...> Chain(void (*set)(lua_State*, H&, A...)) {
  return Chained<H, void (*)(lua_State*, H&, A...), A...>(set);
}

// An ease by its number (Host.Ease), or an animation curve whose value at the tween's progress is the
// value's progress.
void SetEase(lua_State* L, Tween& tween, lua::Ref ease, std::optional<float> overshoot) {
  // Looks at the actual Lua type, so a string such as "3" is not taken for an ease number but goes
  // on to the curve conversion.
  if (ease.Type(L) == LUA_TNUMBER) {
    const Ease chosen = CheckEnum(kEases, ease.As<int>(L), "SetEase", "Ease");
    // The overshoot goes with a numbered ease only; with a curve it is ignored.
    tween.SetEase(chosen, overshoot.value_or(tween::kDefaultOvershoot));
    return;
  }
  try {
    tween.SetEase(ease.As<engine::AnimationCurve>(L));
  } catch (const lua::TypeError&) {
    // The failed conversion was tried for a curve alone, so the error is rebuilt to name both
    // accepted kinds. The ease is argument 2 because the handle is argument 1.
    throw lua::ArgError(2, ease.Inspect(L, [](lua_State* S, int index) {
      return lua::Expected(S, index, "Ease or AnimationCurve");
    }));
  }
}

enum class Fields { Vector, Color };
// Rows are picked by the number of a Fields value, so their order must follow that enum.
const char* const kFieldNames[2][4] = {{"x", "y", "z", "w"}, {"r", "g", "b", "a"}};

// (value, Fields) -> the value's four components by name, read through __index, so that a table or any
// userdata with those fields will do. Runs in a protected call: a metamethod may fail.
int ReadComponents(lua_State* L) {
  // The value is read at the absolute index 1, which stays right while each field pushed raises
  // the top of the stack.
  for (const char* field : kFieldNames[lua_tointeger(L, 2)]) lua_getfield(L, 1, field);
  return 4;
}

// The components of the value of argument `arg`; the first two must be there, the others default.
std::array<float, 4> Components(lua_State* L, const lua::Ref& value, Fields fields,
                                std::array<float, 2> defaults, int arg, const char* kind) {
  lua::StackGuard guard(L);
  if (!lua_checkstack(L, 8)) throw std::runtime_error("Lua stack overflow");
  value.Push(L);
  const int type = lua_type(L, -1);
  // Strings are turned away here, since Lua lets them be indexed through their own metatable and
  // the fields would merely come out nil.
  if (type != LUA_TTABLE && type != LUA_TUSERDATA) {
    std::string detail = lua::Expected(L, -1, kind);
    lua_pop(L, 1);
    throw lua::ArgError(arg, detail);
  }
  lua_pushcfunction(L, &ReadComponents);
  // Moves the function below the value, as a Lua call wants the function first and its arguments
  // above it.
  lua_insert(L, -2);
  lua_pushinteger(L, static_cast<lua_Integer>(fields));
  lua::ProtectedCall(L, 2, 4);
  std::array<float, 4> components{};
  for (int i = 0; i < 4; ++i) {
    // The four results lie on top in field order, so x or r is at -4 and w or a at -1.
    const int at = i - 4;
    // Checks the type rather than whether it converts, so a numeric string such as "1" is refused.
    if (lua_type(L, at) == LUA_TNUMBER) {
      components[i] = static_cast<float>(lua_tonumber(L, at));
    } else if (i >= 2 && lua_isnil(L, at)) {
      components[i] = defaults[i - 2];
    } else {
      // The message is built before the pop, because it describes the value still on the stack. A
      // third or fourth field that is present but not a number ends here too; only nil takes the
      // default.
      std::string detail = fmt::format("field '{}' of a {}: {}", kFieldNames[static_cast<int>(fields)][i],
                                       kind, lua::Expected(L, at, "number"));
      lua_pop(L, 4);
      throw lua::ArgError(arg, detail);
    }
  }
  lua_pop(L, 4);
  return components;
}

// A table with x = 1 and y = 2 gives (1, 2, 0). The w is dropped, though one that is present must
// still be a number.
engine::Vector3 ReadVector3(lua_State* L, const lua::Ref& value, int arg) {
  auto c = Components(L, value, Fields::Vector, {0, 0}, arg, "Vector3");
  return {c[0], c[1], c[2]};
}

// Alpha defaults to 1, so r = 1 and g = 0.5 alone give the opaque (1, 0.5, 0, 1).
engine::Color ReadColor(lua_State* L, const lua::Ref& value, int arg) {
  auto c = Components(L, value, Fields::Color, {0, 1}, arg, "Color");
  return {c[0], c[1], c[2], c[3]};
}

// Marked noreturn so that callers can end on it, as DOFade does, or use a cast pointer after it
// without another test.
[[noreturn]] void WrongComponent(const char* operation, const char* needed,
                                 const engine::Component& component) {
  throw std::invalid_argument(fmt::format("{} needs {}, not the {} of '{}'", operation, needed,
                                          engine::TypeName(typeid(component)), component.Name()));
}

void RegisterHandles(lua::Exports& exports) {
  // Tween comes first because Tweener and Sequence name it as their base. Pause and Play chain
  // here although the C++ methods return nothing; Complete and Kill are plain lambdas and answer
  // nothing.
  exports.Class<Tween>("Tween")
      .Method("IsActive", &Tween::IsActive)
      .Method("IsPlaying", &Tween::IsPlaying)
      .Method("Duration", &Tween::Duration)
      .Method("SetEase", Chain(&SetEase))
      .Method("SetDelay", Chain(+[](Tween& tween, float seconds) { tween.SetDelay(seconds); }))
      .Method("SetLoops", Chain(+[](Tween& tween, int loops, std::optional<int> type) {
                tween.SetLoops(
                    loops, type ? CheckEnum(kLoopTypes, *type, "SetLoops", "LoopType") : LoopType::Restart);
              }))
      .Method("SetUpdate",
              Chain(+[](Tween& tween, bool ignoreTimeScale) { tween.SetUpdate(ignoreTimeScale); }))
      .Method("SetTarget", Chain(+[](Tween& tween, engine::Object& target) { tween.SetTarget(target); }))
      .Method("OnUpdate", Chain(+[](Tween& tween, lua::Function<void()> callback) {
                // The tween already exists here, so the owner is a filled copy of the handle from
                // the start.
                tween.OnUpdate(
                    FromLua<std::function<void()>>(std::move(callback), std::make_shared<Tween>(tween)));
              }))
      .Method("OnComplete", Chain(+[](Tween& tween, lua::Function<void()> callback) {
                tween.OnComplete(
                    FromLua<std::function<void()>>(std::move(callback), std::make_shared<Tween>(tween)));
              }))
      .Method("Pause", Chain(+[](Tween& tween) { tween.Pause(); }))
      .Method("Play", Chain(+[](Tween& tween) { tween.Play(); }))
      .Method("Complete", [](Tween& tween) { tween.Complete(); })
      .Method("Kill",
              [](Tween& tween, std::optional<bool> complete) { tween.Kill(complete.value_or(false)); });

  exports.Class<Tweener, Tween>("Tweener").Method(
      "SetTextOptions", Chain(+[](Tweener& tween, bool richText, std::optional<int> scramble,
                                  std::optional<std::string> scrambleChars) {
        tween.SetTextOptions(richText,
                             scramble ? CheckEnum(kScrambleModes, *scramble, "SetTextOptions", "ScrambleMode")
                                      : ScrambleMode::None,
                             scrambleChars.value_or(std::string()));
      }));

  exports.Class<Sequence, Tween>("Sequence")
      .Method("Append", Chain(+[](Sequence& sequence, const Tween& tween) { sequence.Append(tween); }))
      .Method("Join", Chain(+[](Sequence& sequence, const Tween& tween) { sequence.Join(tween); }))
      .Method("Insert",
              Chain(+[](Sequence& sequence, float at, const Tween& tween) { sequence.Insert(at, tween); }))
      .Method("Prepend", Chain(+[](Sequence& sequence, const Tween& tween) { sequence.Prepend(tween); }))
      .Method("AppendInterval",
              Chain(+[](Sequence& sequence, float seconds) { sequence.AppendInterval(seconds); }))
      .Method("PrependInterval",
              Chain(+[](Sequence& sequence, float seconds) { sequence.PrependInterval(seconds); }))
      .Method("AppendCallback", Chain(+[](Sequence& sequence, lua::Function<void()> callback) {
                // Copies only the Tween part of the sequence handle, which is all that Kill needs.
                // A callback whose environment has closed thus kills the sequence that runs it.
                sequence.AppendCallback(
                    FromLua<std::function<void()>>(std::move(callback), std::make_shared<Tween>(sequence)));
              }))
      .Method("InsertCallback", Chain(+[](Sequence& sequence, float at, lua::Function<void()> callback) {
                sequence.InsertCallback(at, FromLua<std::function<void()>>(
                                                std::move(callback), std::make_shared<Tween>(sequence)));
              }))
      .Method("PrependCallback", Chain(+[](Sequence& sequence, lua::Function<void()> callback) {
                sequence.PrependCallback(
                    FromLua<std::function<void()>>(std::move(callback), std::make_shared<Tween>(sequence)));
              }));
}

void RegisterEntryPoints(lua::Exports& exports) {
  exports.StaticClass("Tweens")
      .Static(
          "To",
          [](lua::Function<float()> getter, lua::Function<void(float)> setter, float end, float duration) {
            // The callbacks must be handed over before the tween exists, so getter and setter
            // share this still inert handle. The assignment after the call fills it for both at
            // once; without it a closed environment could never kill the tween.
            auto owner = std::make_shared<Tween>();
            Tweener tween =
                Tweens::To<float>(FromLua<tween::Getter<float>>(std::move(getter), owner),
                                  FromLua<tween::Setter<float>>(std::move(setter), owner), end, duration);
            *owner = tween;
            return tween;
          })
      .Static("Virtual",
              [](float from, float to, float duration, lua::Function<void(float)> onVirtualUpdate) {
                auto owner = std::make_shared<Tween>();
                Tweener tween =
                    Tweens::Virtual(from, to, duration,
                                    FromLua<std::function<void(float)>>(std::move(onVirtualUpdate), owner));
                *owner = tween;
                return tween;
              })
      .Static("DelayedCall",
              [](float delay, lua::Function<void()> callback, std::optional<bool> ignoreTimeScale) {
                // Same steps as for To: an inert owner first, the tween next, then the owner
                // filled in. Without ignoreTimeScale the delay follows the scaled time.
                auto owner = std::make_shared<Tween>();
                Tweener tween =
                    Tweens::DelayedCall(delay, FromLua<std::function<void()>>(std::move(callback), owner),
                                        ignoreTimeScale.value_or(false));
                *owner = tween;
                return tween;
              })
      .Static("Sequence", [] { return Tweens::CreateSequence(); })
      // A target that is nil or destroyed has no tweens left to kill.
      .Static("Kill",
              [](engine::Object* target, std::optional<bool> complete) {
                // Answers 0 for a nil target rather than raising an error, so scripts can clean up
                // without testing the target first.
                return target ? Tweens::Kill(*target, complete.value_or(false)) : 0;
              })
      .Static("KillAll",
              [](std::optional<bool> complete) { return Tweens::KillAll(complete.value_or(false)); })
      .Static("TotalActive", &Tweens::TotalActive);
}

void RegisterShortcuts(lua::Exports& exports) {
  exports.Class<engine::Object>("Object").Method("DOKill",
                                                 [](engine::Object& target, std::optional<bool> complete) {
                                                   return Tweens::Kill(target, complete.value_or(false));
                                                 });

  // The UI's components are told apart here rather than by classes of their own, so that these work on
  // whatever exported class a component arrives as.
  exports.Class<engine::Component, engine::Object>("Component")
      .Method("DOFade",
              [](engine::Component& component, float to, float duration) {
                // Both casts are on pointers, so a component of the wrong kind gives null and
                // falls through to the next test. One that is neither ends in WrongComponent,
                // which names its actual type.
                if (auto* group = dynamic_cast<engine::CanvasGroup*>(&component)) {
                  return tween::DoFade(*group, to, duration);
                }
                if (auto* graphic = dynamic_cast<engine::Graphic*>(&component)) {
                  return tween::DoFade(*graphic, to, duration);
                }
                WrongComponent("DOFade", "a CanvasGroup or a Graphic", component);
              })
      .Method("DOColor",
              [](lua_State* L, engine::Component& component, lua::Ref to, float duration) {
                auto* graphic = dynamic_cast<engine::Graphic*>(&component);
                if (!graphic) WrongComponent("DOColor", "a Graphic", component);
                // The colour is argument 2, after the component; the Lua state is not counted. It
                // is read only once the component has proved to be a Graphic, so that error comes
                // first.
                return tween::DoColor(*graphic, ReadColor(L, to, 2), duration);
              })
      .Method("DOText",
              [](engine::Component& component, std::string to, float duration, std::optional<bool> richText,
                 std::optional<int> scramble, std::optional<std::string> scrambleChars) {
                auto* text = dynamic_cast<engine::Text*>(&component);
                if (!text) WrongComponent("DOText", "a Text", component);
                // Rich text is on unless the script passes false, whereas SetTextOptions requires
                // the flag. Scrambling stays off when its mode is left out.
                return tween::DoText(*text, std::move(to), duration, richText.value_or(true),
                                     scramble ? CheckEnum(kScrambleModes, *scramble, "DOText", "ScrambleMode")
                                              : ScrambleMode::None,
                                     scrambleChars.value_or(std::string()));
              });

  exports.Class<engine::Transform, engine::Component>("Transform")
      .Method("DOLocalMove",
              [](lua_State* L, engine::Transform& transform, lua::Ref to, float duration,
                 std::optional<bool> snapping) {
                return tween::DoLocalMove(transform, ReadVector3(L, to, 2), duration,
                                          snapping.value_or(false));
              })
      .Method("DOLocalRotate",
              [](lua_State* L, engine::Transform& transform, lua::Ref eulerAngles, float duration) {
                return tween::DoLocalRotate(transform, ReadVector3(L, eulerAngles, 2), duration);
              })
      // A number scales alike on every axis.
      .Method("DOScale", [](lua_State* L, engine::Transform& transform, lua::Ref to, float duration) {
        // The number 2 becomes (2, 2, 2). A table goes through ReadVector3, whose missing z counts
        // as 0 and not 1, so x = 2 and y = 2 alone shrink the z scale to 0.
        if (to.Type(L) != LUA_TNUMBER) return tween::DoScale(transform, ReadVector3(L, to, 2), duration);
        const float factor = to.As<float>(L);
        return tween::DoScale(transform, engine::Vector3{factor, factor, factor}, duration);
      });
}

}  // namespace

// Registers everything into the given exports. The enum tables used here are the ones CheckEnum
// searches, so each number a script reads from Host is accepted by the setters that take that
// enum.
void RegisterTweenLua(lua::Exports& exports) {
  ExportEnum(exports, "Ease", kEases);
  ExportEnum(exports, "LoopType", kLoopTypes);
  ExportEnum(exports, "ScrambleMode", kScrambleModes);
  RegisterHandles(exports);
  RegisterEntryPoints(exports);
  RegisterShortcuts(exports);
}
