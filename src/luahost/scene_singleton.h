// SceneSingleton<T>: one component of type T on a scene object of its own, made on first use.
#pragma once

#include <string>
#include <type_traits>

#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/type_name.h"
#include "engine/world.h"

namespace detail {
template <class T>
concept HasSingletonInit = requires(T& t) {
  t.OnSingletonInit();
};
}  // namespace detail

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
  // T's static TypeName when it has one (the name Lua knows it by), else its C++ name with "." between
  // namespaces.
  static std::string TypeName() {
    if constexpr (requires { T::TypeName; }) {
      return std::string(T::TypeName);
    } else {
      std::string name = engine::TypeName<T>();
      for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at)) {
        name.replace(at, 2, ".");
      }
      return name;
    }
  }
};
