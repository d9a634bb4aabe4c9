/*
 * Sets the active flag of every listed scene object that still exists, in list order.
 */
#include "presentation/scene_object_proxy.h"

#include "presentation/proxy_targets.h"

SceneObjectProxy::~SceneObjectProxy() = default;

void SceneObjectProxy::SetActive(bool active) {
  presentation_detail::ForEachTarget(Components,
                                     [active](engine::SceneObject& object) { object.SetActive(active); });
}
