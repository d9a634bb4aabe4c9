// engine::LoopScrollList: a recycling scroll list, which keeps as scene objects only the items in view.
#pragma once

#include <deque>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/event_handlers.h"

namespace engine {

class SceneObject;
class Transform;

// Where the list's item objects come from and go back to.
class LoopScrollItemSource {
 public:
  virtual ~LoopScrollItemSource() = default;
  // An object for the item at `index`, new or reused.
  virtual SceneObject* GetObject(int index) = 0;
  // The object of an item that left the view.
  virtual void ReturnObject(Transform* trans) = 0;
};

// What fills an item object with the data of its item.
class LoopScrollDataSource {
 public:
  virtual ~LoopScrollDataSource() = default;
  virtual void ProvideData(Transform* transform, int idx) = 0;
};

// A vertical list of totalCount items of one height, scrolled by an offset in pixels from the top of the
// first item to the top of the view. Only the items that overlap the view have objects: an item that
// comes into view gets one from the item source, which the data source then fills, and hands it back
// when it leaves. Item objects are children of `content` (the list's own object when not set), placed
// from its origin downwards: item i's centre is itemHeight / 2 + i * (itemHeight + spacing) - offset
// below it. Scrolling (the wheel, or dragging) moves the offset within the items.
class LoopScrollList : public Behaviour, public IScrollHandler, public IDragHandler {
 public:
  ~LoopScrollList() override;

  int totalCount = 0;
  float itemHeight = 100;
  float spacing = 0;
  float viewportHeight = 500;
  // Pixels a scroll step moves.
  float scrollSensitivity = 20;
  Ref<Transform> content;

  // A source that is an engine object is let go when the object is destroyed.
  void SetItemSource(LoopScrollItemSource* source);
  void SetDataSource(LoopScrollDataSource* source);
  LoopScrollItemSource* ItemSource() const;
  LoopScrollDataSource* DataSource() const;

  // Hands every item object back, then shows the items from `startItem` on with the top of that item
  // `contentOffset` pixels above the top of the view. With fillViewRect, items before startItem fill the
  // view when the items after it are too few.
  void RefillCells(int startItem = 0, bool fillViewRect = false, float contentOffset = 0);
  // Hands every item object back.
  void ClearCells();
  // Moves the offset, kept within the items, and brings the item objects in line.
  void ScrollTo(float offset);
  void ScrollBy(float pixels) { ScrollTo(offset_ + pixels); }
  float Offset() const { return offset_; }
  // The largest offset: the last item's bottom at the bottom of the view.
  float MaxOffset() const;

  // The items that have objects now: the first one's index, how many, and one's object.
  int FirstShownItem() const { return cells_.empty() ? -1 : cells_.front().index; }
  int ShownCount() const { return static_cast<int>(cells_.size()); }
  Transform* ShownItem(int index) const;

  void OnScroll(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;

 private:
  struct Cell {
    int index;
    Ref<Transform> transform;
  };
  // A source, which reads as null once it is an engine object that was destroyed.
  template <class S>
  struct Source {
    S* source = nullptr;
    Ref<Object> owner;
    bool isObject = false;

    void Set(S* to) {
      source = to;
      auto* object = dynamic_cast<Object*>(to);
      owner = object;
      isObject = object != nullptr;
    }
    S* Get() const { return isObject && owner.Get() == nullptr ? nullptr : source; }
  };

  float Pitch() const { return itemHeight + spacing; }
  Transform& Content() const;
  // Adds and hands back item objects until exactly the items in view have one, and places them.
  void Sync();
  void Show(int index, bool atFront);
  void Hide(bool atFront);
  void Place(const Cell& cell) const;

  Source<LoopScrollItemSource> item_source_;
  Source<LoopScrollDataSource> data_source_;
  std::deque<Cell> cells_;
  float offset_ = 0;
};

}  // namespace engine
