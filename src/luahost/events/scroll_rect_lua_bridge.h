// Zerun.UI.ScrollRectLuaBridge: Lua feeds the recycling scroll list on the same scene object.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/ui/loop_scroll_list.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Zerun::UI {

// The list asks it for item objects and their data, and it asks Lua: onGetLength() for the item count,
// onInstantiate(index) for an item's transform, onDestroy(transform) when an item leaves the view and
// onInit(index, transform) to fill one.
class ScrollRectLuaBridge : public engine::Behaviour,
                            public engine::LoopScrollItemSource,
                            public engine::LoopScrollDataSource {
 public:
  ~ScrollRectLuaBridge() override;

  std::function<int()> onGetLength;
  std::function<engine::Transform*(int)> onInstantiate;
  std::function<void(engine::Transform*)> onDestroy;
  std::function<void(int, engine::Transform*)> onInit;

  // The scene object of the transform onInstantiate(index) gives.
  engine::SceneObject* GetObject(int index) override;
  void ReturnObject(engine::Transform* trans) override;
  void ProvideData(engine::Transform* transform, int idx) override;

  // Becomes the item and data source of the list on its object, sets its count to onGetLength() and has
  // it rebuild its items from `index` on, without filling the view and with no offset.
  void UpdateData(int index);
};

}  // namespace Zerun::UI
