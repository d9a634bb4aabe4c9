/*
 * Follows one pointer at a time and passes its events to Lua. A press claims the trigger while
 * m_bPressed is false; up, click, drags and exit then pass only for the claimed pointerId, while
 * scroll passes for any. Release clears the flag but keeps the id, so a click that arrives after
 * the release still matches. A teardown step, held by a service of the world, clears the
 * callables.
 */
#include "luahost/events/lua_event_trigger.h"

#include <string>

#include "engine/log.h"
#include "engine/world.h"
#include "luahost/lua_manager.h"
#include "luahost/teardown_steps.h"

namespace {

// The third step of the Lua side's teardown in one world: the callables of every event trigger.
class LuaEventTriggerTeardown {
 public:
  explicit LuaEventTriggerTeardown(engine::World& world)
      : step_(LuaManager::AddTeardownStep(world, luahost::TeardownStage::ClearEventTriggers, [&world] {
          // The search is made when the step runs, not when it is added, so triggers created in
          // between are cleared too.
          for (LuaEventTrigger* trigger : world.FindObjectsOfType<LuaEventTrigger>(true))
            trigger->ClearLuaEvent();
        })) {}

 private:
  luahost::TeardownStep step_;
};

}  // namespace

LuaEventTrigger::~LuaEventTrigger() = default;

void LuaEventTrigger::ClearAtTeardown() {
  GetSceneObject().GetWorld().Service<LuaEventTriggerTeardown>();
}

void LuaEventTrigger::ClearLuaEvent() {
  OnLuaBeginDrag = nullptr;
  OnLuaDrag = nullptr;
  OnLuaEndDrag = nullptr;
  OnLuaPointerClick = nullptr;
  OnLuaPointerDown = nullptr;
  OnLuaPointerExit = nullptr;
  OnLuaPointerUp = nullptr;
  OnLuaScroll = nullptr;
}

void LuaEventTrigger::OnPointerDown(engine::PointerEventData& eventData) {
  // With pointer 1 held, a press by pointer 2 ends here and m_pointerId stays 1, so pointer 2's
  // release and click are dropped as well.
  if (m_bPressed) return;
  m_bPressed = true;
  m_pointerId = eventData.pointerId;
  if (OnLuaPointerDown) OnLuaPointerDown(eventData);
}

void LuaEventTrigger::OnPointerUp(engine::PointerEventData& eventData) {
  if (!IsTracked(eventData)) return;
  if (!m_bPressed) engine::Log::Warning("[Others][LuaEventTrigger]should not happen");
  m_bPressed = false;
  if (OnLuaPointerUp) OnLuaPointerUp(eventData);
}

void LuaEventTrigger::OnPointerClick(engine::PointerEventData& eventData) {
  if (IsTracked(eventData) && OnLuaPointerClick) OnLuaPointerClick(eventData);
}

void LuaEventTrigger::OnBeginDrag(engine::PointerEventData& eventData) {
  if (IsTracked(eventData) && OnLuaBeginDrag) OnLuaBeginDrag(eventData);
}

void LuaEventTrigger::OnDrag(engine::PointerEventData& eventData) {
  if (!IsTracked(eventData)) return;
  // The destructor resets current on each way out, also when the Lua callable throws, so no
  // pointer to a finished event stays behind.
  struct Deliver {
    const engine::PointerEventData*& current;
    ~Deliver() { current = nullptr; }
  } deliver{current};
  current = &eventData;
  if (OnLuaDrag) OnLuaDrag(eventData.position.x, eventData.position.y, eventData.delta.x, eventData.delta.y);
}

void LuaEventTrigger::OnEndDrag(engine::PointerEventData& eventData) {
  if (IsTracked(eventData) && OnLuaEndDrag) OnLuaEndDrag(eventData);
}

void LuaEventTrigger::OnPointerExit(engine::PointerEventData& eventData) {
  engine::Log::Info("LuaEventTrigger OnPointerExit " + std::to_string(eventData.pointerId));
  // Before the first press the tracked id is 0, so an exit of pointer 0 passes although nothing
  // was pressed.
  if (IsTracked(eventData)) {
    if (OnLuaPointerExit) OnLuaPointerExit(eventData);
  } else {
    engine::Log::Info("LuaEventTrigger OnPointerExit returned " + std::to_string(eventData.pointerId));
  }
}

void LuaEventTrigger::OnScroll(engine::PointerEventData& eventData) {
  if (OnLuaScroll) OnLuaScroll(eventData);
}

void LuaEventTrigger::OnCancel(engine::BaseEventData& /*eventData*/) {
  engine::Log::Info("LuaEventTrigger OnCancel ");
}
