/*
 * Answers the scroll list's requests for items and data by calling Lua, and starts the list from
 * UpdateData; a missing callable, transform or list throws with a message that names the object
 * concerned.
 */
#include "luahost/events/scroll_rect_lua_bridge.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Zerun::UI {

namespace {
template <class F>
const F& Needed(const F& callable, const char* name, const engine::Component& bridge) {
  // Tested here because an empty std::function would throw std::bad_function_call, which names
  // neither the component nor the field.
  if (!callable) {
    throw std::logic_error(fmt::format("ScrollRectLuaBridge on '{}': {} is not set", bridge.Name(), name));
  }
  return callable;
}
}  // namespace

ScrollRectLuaBridge::~ScrollRectLuaBridge() = default;

engine::SceneObject* ScrollRectLuaBridge::GetObject(int index) {
  engine::Transform* transform = Needed(onInstantiate, "onInstantiate", *this)(index);
  if (transform == nullptr) {
    throw std::runtime_error(fmt::format(
        "ScrollRectLuaBridge on '{}': onInstantiate gave no transform for item {}", Name(), index));
  }
  return &transform->GetSceneObject();
}

void ScrollRectLuaBridge::ReturnObject(engine::Transform* trans) {
  Needed(onDestroy, "onDestroy", *this)(trans);
}

void ScrollRectLuaBridge::ProvideData(engine::Transform* transform, int idx) {
  Needed(onInit, "onInit", *this)(idx, transform);
}

void ScrollRectLuaBridge::UpdateData(int index) {
  auto* list = GetComponent<engine::LoopScrollList>();
  if (list == nullptr) {
    throw std::logic_error(
        fmt::format("ScrollRectLuaBridge.UpdateData: '{}' has no LoopScrollList", GetSceneObject().Name()));
  }
  // Both sources must be in place before RefillCells, whose rebuild asks them for items. If
  // onGetLength gives 50 and index is 10, totalCount becomes 50 and the rebuild starts at item 10.
  list->SetItemSource(this);
  list->SetDataSource(this);
  list->totalCount = Needed(onGetLength, "onGetLength", *this)();
  list->RefillCells(index, false, 0);
}

}  // namespace Zerun::UI
