// engine::ExecuteEvents: how the UI event system hands one event to the components of an object.
#pragma once

#include <exception>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_name.h"

namespace engine::ExecuteEvents {

namespace detail {
// Behaviours take events only while active and enabled; other components while their object is active.
bool ShouldSendTo(const Component& component);
// An exception of a handler, logged and told to the listeners of uncaught errors.
void ReportHandlerError(const std::string& handler, const Component& component, std::exception_ptr error);
SceneObject* ParentOf(const SceneObject& object);

template <class H>
std::vector<std::pair<Ref<Component>, H*>> HandlersOf(const SceneObject& target) {
  std::vector<std::pair<Ref<Component>, H*>> handlers;
  for (Component* component : target.GetComponents<Component>()) {
    if (auto* handler = dynamic_cast<H*>(component); handler != nullptr && ShouldSendTo(*component)) {
      handlers.emplace_back(Ref<Component>(component), handler);
    }
  }
  return handlers;
}
}  // namespace detail

// Hands the event to every component of `target` that implements H and takes events, in their order,
// and answers whether there was one. A handler that throws is reported as an uncaught error and the
// others still get the event; one destroyed by an earlier one gets nothing.
template <class H, class D>
bool Execute(SceneObject* target, D& data, void (H::*function)(D&)) {
  if (target == nullptr || !target->IsAlive()) return false;
  auto handlers = detail::HandlersOf<H>(*target);
  for (auto& [component, handler] : handlers) {
    if (component.Get() == nullptr) continue;
    try {
      (handler->*function)(data);
    } catch (...) {
      if (Component* alive = component.Get()) {
        detail::ReportHandlerError(TypeName<H>(), *alive, std::current_exception());
      }
    }
  }
  return !handlers.empty();
}

// The first object from `root` up whose components handle H, or null.
template <class H>
SceneObject* GetEventHandler(SceneObject* root) {
  for (SceneObject* object = root; object != nullptr && object->IsAlive();
       object = detail::ParentOf(*object)) {
    if (!detail::HandlersOf<H>(*object).empty()) return object;
  }
  return nullptr;
}

// Hands the event to the first object from `root` up that handles it, and answers that object (null when
// none did).
template <class H, class D>
SceneObject* ExecuteHierarchy(SceneObject* root, D& data, void (H::*function)(D&)) {
  SceneObject* handler = GetEventHandler<H>(root);
  if (handler == nullptr) return nullptr;
  Ref<SceneObject> kept(handler);
  Execute(handler, data, function);
  return kept.Get();
}

}  // namespace engine::ExecuteEvents
