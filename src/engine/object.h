// Engine objects and the weak references everyone but their owner holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

namespace detail {
// Shared between an object and every Ref to it; outlives the object so stale refs stay safe.
struct ObjectSlot {
  bool alive = true;
};
}  // namespace detail

template <class T>
class Ref;
class World;

// Base of everything the engine owns: scene objects, components, assets.
// Owners hold objects by value or unique_ptr; everyone else holds a Ref.
class Object {
 public:
  explicit Object(std::string name = {});
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // A component shares the name of its scene object.
  virtual const std::string& Name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  // Unique for the process, never reused.
  std::uint64_t Id() const { return id_; }
  // Destroy() was asked for; the object is removed at the end of the frame.
  bool IsDestroying() const { return destroying_; }
  // False once the object is destroyed; the world may keep its memory a moment longer, until the callback
  // that destroyed it has returned.
  bool IsAlive() const { return alive_; }

 protected:
  void MarkDestroying() { destroying_ = true; }

 private:
  template <class T>
  friend class Ref;
  friend class World;

  // An object taken out of a subtree that is being destroyed lives on.
  void ClearDestroying() { destroying_ = false; }
  // The slot its Refs share, made when the first Ref is: most objects never get one.
  const std::shared_ptr<detail::ObjectSlot>& Slot() const;
  void MarkGone();

  std::string name_;
  std::uint64_t id_;
  bool destroying_ = false;
  bool alive_ = true;
  mutable std::shared_ptr<detail::ObjectSlot> slot_;
};

// A weak handle to an engine object: reads as null once the object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* object)          // NOLINT(google-explicit-constructor)
      : ptr_(object), slot_(object ? static_cast<const Object*>(object)->Slot() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
      : ptr_(other.Get()), slot_(other.ptr_ ? other.slot_ : nullptr) {}

  T* Get() const { return slot_ && slot_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // Same object, or both null.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  // A Ref of a derived type when the object is one, else null.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

 private:
  template <class U>
  friend class Ref;

  T* ptr_ = nullptr;
  std::shared_ptr<detail::ObjectSlot> slot_;
};

// True when the object is absent or already destroyed.
inline bool IsNull(const Object* object) {
  return object == nullptr || !object->IsAlive();
}
template <class T>
bool IsNull(const Ref<T>& ref) {
  return ref.Get() == nullptr;
}

}  // namespace engine
