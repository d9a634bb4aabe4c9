/*
 * Keeps a window of item objects in step with a scroll offset. Refilling, wheel and drag all
 * change the offset and then call Sync, which hands back the cells that left the view, requests
 * objects for those that entered and places the rest. The cells form a deque of consecutive
 * indices in ascending order, and Sync relies on this by looking only at its two ends.
 */
#include "engine/ui/loop_scroll_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/scene_object.h"
#include "engine/transform.h"

namespace engine {

LoopScrollList::~LoopScrollList() = default;

void LoopScrollList::SetItemSource(LoopScrollItemSource* source) {
  item_source_.Set(source);
}

void LoopScrollList::SetDataSource(LoopScrollDataSource* source) {
  data_source_.Set(source);
}

LoopScrollItemSource* LoopScrollList::ItemSource() const {
  return item_source_.Get();
}

LoopScrollDataSource* LoopScrollList::DataSource() const {
  return data_source_.Get();
}

Transform& LoopScrollList::Content() const {
  Transform* target = content.Get();
  return target != nullptr ? *target : GetTransform();
}

Transform* LoopScrollList::ShownItem(int index) const {
  for (const Cell& cell : cells_) {
    if (cell.index == index) return cell.transform.Get();
  }
  return nullptr;
}

float LoopScrollList::MaxOffset() const {
  if (totalCount <= 0) return 0;
  // The last item has no gap after it. Ten items of 100 with spacing 10 give 10 * 110 - 10 = 1090,
  // so a view of 500 scrolls to 590 at most.
  float length = totalCount * Pitch() - spacing;
  return std::max(0.0f, length - viewportHeight);
}

void LoopScrollList::ClearCells() {
  while (!cells_.empty()) Hide(true);
}

void LoopScrollList::RefillCells(int startItem, bool fillViewRect, float contentOffset) {
  ClearCells();
  if (totalCount <= 0) {
    offset_ = 0;
    return;
  }
  int first = std::clamp(startItem, 0, totalCount - 1);
  // Without fillViewRect this may lie beyond MaxOffset, leaving empty space below the last item
  // until the next ScrollTo clamps it.
  offset_ = first * Pitch() + contentOffset;
  if (fillViewRect) {
    offset_ = std::min(offset_, MaxOffset());
  }
  offset_ = std::max(offset_, 0.0f);
  Sync();
}

void LoopScrollList::ScrollTo(float offset) {
  // A NaN would pass through the clamp and reach the conversion to int in Sync, which is undefined
  // for it.
  if (!std::isfinite(offset))
    throw std::invalid_argument("LoopScrollList::ScrollTo: the offset is not a number");
  offset_ = std::clamp(offset, 0.0f, MaxOffset());
  Sync();
}

void LoopScrollList::Sync() {
  // Pitch is a divisor below, so a negative spacing is accepted only while it is smaller than the
  // item height.
  if (itemHeight <= 0 || Pitch() <= 0) {
    throw std::logic_error(fmt::format("LoopScrollList on '{}': itemHeight must be above 0", Name()));
  }
  // Items [first, last] overlap the view [offset, offset + viewportHeight).
  int first = std::max(0, static_cast<int>(std::floor(offset_ / Pitch())));
  // An item whose top just touches the view's bottom is left out: with pitch 100 and view 500,
  // offset 200 gives items 2 to 6, offset 250 gives 2 to 7.
  int last = std::min(totalCount - 1, static_cast<int>(std::ceil((offset_ + viewportHeight) / Pitch())) - 1);
  // With height 100 and spacing 10, offset 105 first gives item 0, which ends at 100, so the range
  // starts at 1.
  if (first < totalCount && first * Pitch() + itemHeight <= offset_) ++first;  // only the gap is in view
  while (!cells_.empty() && (cells_.front().index < first || cells_.front().index > last)) Hide(true);
  while (!cells_.empty() && (cells_.back().index > last || cells_.back().index < first)) Hide(false);
  if (cells_.empty()) {
    for (int i = first; i <= last; ++i) Show(i, false);
  } else {
    // Counts down because each item is pushed at the front, which keeps the indices ascending.
    for (int i = cells_.front().index - 1; i >= first; --i) Show(i, true);
    for (int i = cells_.back().index + 1; i <= last; ++i) Show(i, false);
  }
  // Cells that stayed must move too, since the offset has changed under them.
  for (const Cell& cell : cells_) Place(cell);
}

void LoopScrollList::Show(int index, bool atFront) {
  LoopScrollItemSource* source = ItemSource();
  if (source == nullptr) {
    throw std::logic_error(fmt::format("LoopScrollList on '{}': no item source for item {}", Name(), index));
  }
  SceneObject* object = source->GetObject(index);
  if (object == nullptr || !object->IsAlive()) {
    throw std::runtime_error(
        fmt::format("LoopScrollList on '{}': the item source gave no object for item {}", Name(), index));
  }
  Transform& transform = object->GetTransform();
  transform.SetParent(&Content(), false);
  Cell cell{index, Ref<Transform>(&transform)};
  if (atFront) {
    cells_.push_front(cell);
  } else {
    cells_.push_back(cell);
  }
  // Placed before it is filled, so the data source gets an item already parented and in position.
  Place(cell);
  if (LoopScrollDataSource* data = DataSource()) data->ProvideData(&transform, index);
}

void LoopScrollList::Hide(bool atFront) {
  // The deque must not be empty here. The cell is removed before its object goes back, and a
  // destroyed object or missing source just drops it.
  Cell cell = atFront ? cells_.front() : cells_.back();
  if (atFront) {
    cells_.pop_front();
  } else {
    cells_.pop_back();
  }
  LoopScrollItemSource* source = ItemSource();
  Transform* transform = cell.transform.Get();
  if (source != nullptr && transform != nullptr) source->ReturnObject(transform);
}

void LoopScrollList::Place(const Cell& cell) const {
  if (Transform* transform = cell.transform.Get()) {
    // Item 3 with height 100, spacing 10 and offset 250 gets -(50 + 330 - 250) = -130.
    float y = -(itemHeight / 2 + cell.index * Pitch() - offset_);
    Vector3 position = transform->LocalPosition();
    transform->SetLocalPosition({position.x, y, position.z});
  }
}

void LoopScrollList::OnScroll(PointerEventData& eventData) {
  // The wheel turned towards the user (negative) scrolls down the list.
  ScrollBy(-eventData.scrollDelta.y * scrollSensitivity);
}

void LoopScrollList::OnDrag(PointerEventData& eventData) {
  // Dragging up pulls the later items into view.
  ScrollBy(eventData.delta.y);
}

}  // namespace engine
