// LuaEventTrigger: the engine's event trigger for Lua, following one pointer from press to release.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/ui/event_trigger.h"

// It takes pointer down, up, click, begin drag, drag, end drag, exit, scroll and cancel itself (the
// entries set up on the trigger are not run for those): a press is taken while no pointer is held, and
// the pointer pressed is the one whose up, click and drags are passed on. The tracked pointer stays after
// a release; it is 0 until the first press. The Lua side's teardown clears its callables.
class LuaEventTrigger : public engine::EventTrigger {
 public:
  using PointerCallback = std::function<void(const engine::PointerEventData&)>;

  ~LuaEventTrigger() override;

  bool m_bPressed = false;
  std::int32_t m_pointerId = 0;
  PointerCallback OnLuaBeginDrag;
  // Position x, position y, delta x, delta y.
  std::function<void(float, float, float, float)> OnLuaDrag;
  PointerCallback OnLuaEndDrag;
  PointerCallback OnLuaPointerClick;
  PointerCallback OnLuaPointerDown;
  PointerCallback OnLuaPointerExit;
  PointerCallback OnLuaPointerUp;
  PointerCallback OnLuaScroll;
  // The drag event being delivered to OnLuaDrag; null outside that call.
  const engine::PointerEventData* current = nullptr;

  void ClearLuaEvent();
  // Makes sure the Lua side's teardown in this trigger's world clears the callables of its triggers; the
  // trigger does it on creation, and Lua's setters when they give it a callable.
  void ClearAtTeardown();

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  void OnScroll(engine::PointerEventData& eventData) override;
  void OnCancel(engine::BaseEventData& eventData) override;

 protected:
  void Awake() override { ClearAtTeardown(); }

 private:
  bool IsTracked(const engine::PointerEventData& eventData) const {
    return eventData.pointerId == m_pointerId;
  }
};
