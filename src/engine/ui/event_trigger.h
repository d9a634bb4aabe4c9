// engine::EventTrigger: one component that takes every UI event and runs the entries set up for each.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/ui/event_handlers.h"

namespace engine {

// The key an entry is matched by. Each value is passed to Run by exactly one handler of
// EventTrigger, so a new event needs a value, a handler and its interface together. Values follow
// position, PointerEnter 0 to Cancel 16: inserting one in the middle renumbers those after it.
enum class EventTriggerType {
  PointerEnter,
  PointerExit,
  PointerDown,
  PointerUp,
  PointerClick,
  Drag,
  Drop,
  Scroll,
  UpdateSelected,
  Select,
  Deselect,
  Move,
  InitializePotentialDrag,
  BeginDrag,
  EndDrag,
  Submit,
  Cancel,
};

// Each handler runs the callbacks of the entries for its event, in the order of the entries; derived
// components override the handlers they take over.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
 public:
  // Several entries may share an eventID; an event runs all of them that have a callback.
  struct Entry {
    EventTriggerType eventID;
    // May be empty, in which case Run skips the entry. The data arrives as its base type, so a
    // callback that needs pointer or axis fields has to cast it down to the type its event's
    // handler takes.
    std::function<void(BaseEventData&)> callback;
  };

  ~EventTrigger() override;

  // Read afresh at every event. Run gathers the matching callbacks before calling the first, so a
  // change made by a callback counts from the next event: one removed meanwhile still runs in this
  // one.
  std::vector<Entry> triggers;

  // The class implements every handler interface, so ExecuteEvents counts an enabled trigger as a
  // handler even when no entry matches. With only a PointerClick entry it still ends the upward
  // search for a scroll handler, and an ancestor's gets nothing.
  void OnPointerEnter(PointerEventData& eventData) override {
    Run(EventTriggerType::PointerEnter, eventData);
  }
  void OnPointerExit(PointerEventData& eventData) override { Run(EventTriggerType::PointerExit, eventData); }
  void OnPointerDown(PointerEventData& eventData) override { Run(EventTriggerType::PointerDown, eventData); }
  void OnPointerUp(PointerEventData& eventData) override { Run(EventTriggerType::PointerUp, eventData); }
  void OnPointerClick(PointerEventData& eventData) override {
    Run(EventTriggerType::PointerClick, eventData);
  }
  void OnInitializePotentialDrag(PointerEventData& eventData) override {
    Run(EventTriggerType::InitializePotentialDrag, eventData);
  }
  void OnBeginDrag(PointerEventData& eventData) override { Run(EventTriggerType::BeginDrag, eventData); }
  void OnDrag(PointerEventData& eventData) override { Run(EventTriggerType::Drag, eventData); }
  void OnEndDrag(PointerEventData& eventData) override { Run(EventTriggerType::EndDrag, eventData); }
  void OnDrop(PointerEventData& eventData) override { Run(EventTriggerType::Drop, eventData); }
  void OnScroll(PointerEventData& eventData) override { Run(EventTriggerType::Scroll, eventData); }
  void OnUpdateSelected(BaseEventData& eventData) override {
    Run(EventTriggerType::UpdateSelected, eventData);
  }
  void OnSelect(BaseEventData& eventData) override { Run(EventTriggerType::Select, eventData); }
  void OnDeselect(BaseEventData& eventData) override { Run(EventTriggerType::Deselect, eventData); }
  void OnMove(AxisEventData& eventData) override { Run(EventTriggerType::Move, eventData); }
  void OnSubmit(BaseEventData& eventData) override { Run(EventTriggerType::Submit, eventData); }
  void OnCancel(BaseEventData& eventData) override { Run(EventTriggerType::Cancel, eventData); }

 private:
  // An exception from a callback passes straight through, so the callbacks after it are skipped
  // for this event; Execute catches it per component.
  void Run(EventTriggerType type, BaseEventData& eventData);
};

}  // namespace engine
