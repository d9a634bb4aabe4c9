/*
 * Supplies the parts of event dispatch that need no template: which components may receive, how a
 * throwing handler is reported, and the step to a parent.
 */
#include "engine/ui/execute_events.h"

#include <fmt/format.h>

#include "engine/uncaught_error.h"

namespace engine::ExecuteEvents::detail {

bool ShouldSendTo(const Component& component) {
  // Only a Behaviour has an enabled state to ask for.
  if (const auto* behaviour = dynamic_cast<const Behaviour*>(&component))
    return behaviour->IsActiveAndEnabled();
  return component.GetSceneObject().ActiveInHierarchy();
}

void ReportHandlerError(const std::string& handler, const Component& component, std::exception_ptr error) {
  ReportUncaughtError(fmt::format("[engine] {} of {} on '{}'", handler, TypeName(typeid(component)),
                                  component.GetSceneObject().Name()),
                      std::move(error));
}

SceneObject* ParentOf(const SceneObject& object) {
  Transform* parent = object.GetTransform().Parent();
  // Null at a root object ends the upward walk in GetEventHandler.
  return parent != nullptr ? &parent->GetSceneObject() : nullptr;
}

}  // namespace engine::ExecuteEvents::detail
