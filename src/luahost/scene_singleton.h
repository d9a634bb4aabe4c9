// SceneSingleton<T>: one component of type T on a scene object of its own, made on first use.
#pragma once

#include <string>
#include <type_traits>

#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace detail {
template <class T>
concept HasSingletonInit = requires(T& t) {
  t.OnSingletonInit();
};
}  // namespace detail

// T names its scene object through a static `TypeName` (its full type name) when it has one.
template <class T>
class SceneSingleton {
 public:
  static T& Instance() { return GetInstance(); }

  static T& GetInstance() {
    if (T* held = sInstance.Get()) return *held;
    engine::SceneObject& object = engine::World::Current().CreateSceneObject(TypeName());
    T& created = object.AddComponent<T>();
    sInstance = engine::Ref<T>(&created);
    object.DontDestroyOnLoad();
    if constexpr (detail::HasSingletonInit<T>) created.OnSingletonInit();
    return created;
  }

  static inline engine::Ref<T> sInstance;

 private:
  static std::string TypeName() {
    if constexpr (requires { T::TypeName; }) {
      return std::string(T::TypeName);
    } else {
      return "SceneSingleton";
    }
  }
};
