/*
 * Drives simulated pointer, scroll and selection input through the engine's event system and
 * checks what reaches Lua functions set on components. The tests start the host, load a scene from
 * JSON, assign Lua functions that record their arguments, feed input, and compare the recorded
 * calls in order. TakeCalls also clears the record, so each comparison covers what happened since
 * the one before. Single-event handlers, a trigger that follows one pointer, a raycast filter and
 * a scroll list bridge are covered, three of them with the state they are left in when the manager
 * is disabled.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/ui/event_system.h"
#include "lua_component_fixture.h"
#include "luahost/events/lua_canvas_raycast_filter.h"
#include "luahost/events/lua_event_handlers.h"
#include "luahost/events/lua_event_trigger.h"

namespace luahost_test {
namespace {

using engine::Vector2;

// A raycast target "Button", 100 pixels square around (100, 100).
const char* kButton = R"({"objects": [{"id": "button", "name": "Button", "components": [
  {"type": "Transform", "fields": {"localPosition": [100, 100, 0]}},
  {"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}},
  {"type": "Graphic"}]}]})";

class EventForwardingTest : public LuaComponentTest {
 protected:
  // Bound to the fixture's world, so input fed here reaches the objects that Load puts there.
  engine::EventSystem& input = engine::EventSystem::Of(world);
};

TEST_F(EventForwardingTest, EachOfTheSeventeenHandlersHandsItsRecordToLua) {
  Start(Classes());
  Load(kButton);
  // `on` adds one component per event and sets its function field. `describe` picks the part of
  // the event to record, so a wrong event record shows up as a wrong value.
  lua::DoString(L(), R"(
    local go = Host.SceneObject.Find('Button')
    local function pointer(e) return e.pointerId end
    local function none(e) return e.selectedObject.name end
    local function on(type, field, describe)
      go:AddComponent(type)[field] = function(e) record(field, describe(e)) end
    end
    on('LuaPointerEnterHandler', 'OnLuaPointerEnter', pointer)
    on('LuaPointerExitHandler', 'OnLuaPointerExit', pointer)
    on('LuaPointerDownHandler', 'OnLuaPointerDown', pointer)
    on('LuaPointerUpHandler', 'OnLuaPointerUp', pointer)
    on('LuaPointerClickHandler', 'OnLuaPointerClick', function(e) return e.clickCount end)
    on('LuaInitializePotentialDragHandler', 'OnLuaInitializePotentialDrag', pointer)
    on('LuaBeginDragHandler', 'OnLuaBeginDrag', function(e) return e.pressPosition.x end)
    on('LuaDragHandler', 'OnLuaDrag', function(e) return e.delta.x end)
    on('LuaEndDragHandler', 'OnLuaEndDrag', function(e) return tostring(e.dragging) end)
    on('LuaDropHandler', 'OnLuaDrop', function(e) return e.pointerDrag.name end)
    on('LuaScrollHandler', 'OnLuaScroll', function(e) return e.scrollDelta.y end)
    on('LuaUpdateSelectedHandler', 'OnLuaUpdateSelected', none)
    on('LuaSelectHandler', 'OnLuaSelect', none)
    on('LuaDeselectHandler', 'OnLuaDeselect', none)
    on('LuaMoveHandler', 'OnLuaMove', function(e) return e.moveDir .. ' ' .. e.moveVector.x end)
    on('LuaSubmitHandler', 'OnLuaSubmit', none)
    on('LuaCancelHandler', 'OnLuaCancel', none)
  )");
  // The button covers 50 to 150 on both axes, so the move to x = 130 stays inside. Press, drag,
  // drop and release therefore all hit the same object, and the click still comes after the drag.
  // `dragging` is still true when the end of the drag is reported.
  input.PointerDown(3, {100, 100});
  input.PointerMove(3, {130, 100});
  input.PointerUp(3, {130, 100});
  EXPECT_EQ(TakeCalls(),
            "OnLuaPointerEnter 3, OnLuaPointerDown 3, OnLuaInitializePotentialDrag 3, OnLuaBeginDrag 100.0, "
            "OnLuaDrag 30.0, OnLuaPointerUp 3, OnLuaPointerClick 1, OnLuaDrop Button, OnLuaEndDrag true, "
            "OnLuaPointerExit 3");
  // A tap without a pointer number uses pointer 0. It does not move, so the potential drag is
  // announced but no drag or drop follows.
  input.Tap({100, 100});
  EXPECT_EQ(TakeCalls(),
            "OnLuaPointerEnter 0, OnLuaPointerDown 0, OnLuaInitializePotentialDrag 0, OnLuaPointerUp 0, "
            "OnLuaPointerClick 1, OnLuaPointerExit 0");
  // A scroll without a pointer number comes from pointer -1, which is new to the button and so
  // enters it first.
  input.Scroll({100, 100}, {0, -2});
  EXPECT_EQ(TakeCalls(), "OnLuaPointerEnter -1, OnLuaScroll -2.0");

  // Submit, cancel and move carry no position; they go to the selected object, so the selection
  // has to come first.
  lua::DoString(L(), "Host.EventSystem.SetSelectedGameObject(Host.SceneObject.Find('Button'))");
  input.Submit();
  input.Cancel();
  input.Move(engine::MoveDirection::Left);
  // The selected object gets its update between the frame's update and late calls. 0.1f widened to
  // a double prints as 0.10000000149012.
  world.Step(0.1f);
  lua::DoString(L(), "Host.EventSystem.currentSelectedGameObject = nil");
  EXPECT_EQ(TakeCalls(),
            "OnLuaSelect Button, OnLuaSubmit Button, OnLuaCancel Button, OnLuaMove 0 -1.0, update "
            "0.10000000149012, "
            "OnLuaUpdateSelected Button, late, OnLuaDeselect Button");
}

TEST_F(EventForwardingTest, TheTriggerFollowsOnePointerAndIgnoresASecondFinger) {
  Start(Classes());
  Load(kButton);
  lua::DoString(L(), R"(
    trigger = Host.SceneObject.Find('Button'):AddComponent('LuaEventTrigger')
    assert(trigger.m_pointerId == 0 and not trigger.m_bPressed)
    for _, field in ipairs({'OnLuaBeginDrag', 'OnLuaEndDrag', 'OnLuaPointerClick', 'OnLuaPointerDown',
                            'OnLuaPointerExit', 'OnLuaPointerUp', 'OnLuaScroll'}) do
      trigger[field] = function(e) record(field, e.pointerId) end
    end
    trigger.OnLuaDrag = function(x, y, dx, dy)
      record('OnLuaDrag', x, y, dx, dy, trigger.current.pointerId, trigger.current.pressPosition.x)
    end
  )");
  // The first press makes pointer 0 the tracked one. While it is down, events of pointer 1 are
  // dropped.
  input.PointerDown(0, {100, 100});
  input.PointerDown(1, {110, 110});  // a second finger: its press, drags, click and release are ignored
  input.PointerMove(1, {140, 110});
  input.PointerUp(1, {140, 110});
  EXPECT_EQ(TakeCalls(), "OnLuaPointerDown 0");
  EXPECT_EQ(Eval("trigger.m_pointerId .. ' ' .. tostring(trigger.m_bPressed)"), "0 true");

  engine::LogCapture log;
  // From (100, 100) to (120, 90) gives the drag arguments 120, 90, 20 and -10, while
  // pressPosition.x stays 100. OnLuaDrag takes plain numbers, so the function reads the event
  // itself from trigger.current.
  input.PointerMove(0, {120, 90});
  input.PointerUp(0, {120, 90});
  EXPECT_EQ(
      TakeCalls(),
      "OnLuaBeginDrag 0, OnLuaDrag 120.0 90.0 20.0 -10.0 0 100.0, OnLuaPointerUp 0, OnLuaPointerClick 0, "
      "OnLuaEndDrag 0, OnLuaPointerExit 0");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "LuaEventTrigger OnPointerExit 0"));
  EXPECT_EQ(Eval("tostring(trigger.current)"), "nil");  // only during a drag call

  // The tracked pointer stays after the release: the same finger's next tap passes.
  input.Tap({100, 100}, 0);
  EXPECT_EQ(TakeCalls(), "OnLuaPointerDown 0, OnLuaPointerUp 0, OnLuaPointerClick 0, OnLuaPointerExit 0");

  // Another pointer's exit is logged and passed by; scroll passes for any pointer; cancel only logs.
  input.PointerDown(7, {100, 100});
  input.PointerUp(7, {100, 100});
  input.Scroll({100, 100}, {0, 1}, 5);
  EXPECT_EQ(TakeCalls(),
            "OnLuaPointerDown 7, OnLuaPointerUp 7, OnLuaPointerClick 7, OnLuaPointerExit 7, OnLuaScroll 5");
  auto* trigger = world.Find("Button")->GetComponent<LuaEventTrigger>();
  engine::PointerEventData other;
  other.pointerId = 2;
  // Called directly with pointer 2 while 7 is tracked: two log lines and no Lua call, as the last
  // TakeCalls of this test confirms.
  trigger->OnPointerExit(other);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "LuaEventTrigger OnPointerExit 2"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "LuaEventTrigger OnPointerExit returned 2"));
  engine::BaseEventData basic;
  trigger->OnCancel(basic);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "LuaEventTrigger OnCancel "));

  // A release of the tracked pointer while not pressed is warned about, and still passed on.
  other.pointerId = 7;
  trigger->OnPointerUp(other);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[Others][LuaEventTrigger]should not happen"));
  EXPECT_EQ(TakeCalls(), "OnLuaPointerUp 7");
}

TEST_F(EventForwardingTest, TeardownClearsTheTriggersButTheHandlersKeepTheirFunctions) {
  Start(Classes());
  Load(kButton);
  lua::DoString(L(), R"(
    local go = Host.SceneObject.Find('Button')
    go:AddComponent('LuaPointerClickHandler').OnLuaPointerClick = function() record('handler') end
    local trigger = go:AddComponent('LuaEventTrigger')
    trigger.OnLuaPointerClick = function() record('trigger') end
  )");
  // Disabling the manager tears the Lua side down. The trigger drops its functions at that point,
  // while the single-event handler keeps its own until it is destroyed.
  manager->SetEnabled(false);
  auto* trigger = world.Find("Button")->GetComponent<LuaEventTrigger>();
  EXPECT_FALSE(trigger->OnLuaPointerClick);
  EXPECT_FALSE(trigger->OnLuaDrag);
  auto* handler = world.Find("Button")->GetComponent<LuaPointerClickHandler>();
  ASSERT_NE(handler, nullptr);
  EXPECT_TRUE(handler->OnLuaPointerClick);
  world.DestroyImmediate(*handler);  // destruction clears it
}

TEST_F(EventForwardingTest, ARaycastFilterAsksLuaUntilTheTeardownThenAnswersItsDefault) {
  Start(Classes());
  // Two elements whose filters let only their left halves be hit while Lua decides.
  auto roots = Load(R"({"objects": [
    {"name": "Open", "components": [{"type": "Transform", "fields": {"localPosition": [100, 100, 0]}},
      {"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}}, {"type": "Graphic"},
      {"type": "LuaCanvasRaycastFilter"}]},
    {"name": "Closed", "components": [{"type": "Transform", "fields": {"localPosition": [100, 300, 0]}},
      {"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}}, {"type": "Graphic"},
      {"type": "LuaCanvasRaycastFilter", "fields": {"defaultValid": false}}]}]})");
  // No function is set yet, so each filter answers with its defaultValid: the first element can be
  // hit and the second cannot.
  EXPECT_EQ(input.Raycast({130, 100}), roots[0]);
  EXPECT_EQ(input.Raycast({130, 300}), nullptr);
  lua::DoString(L(), R"(
    for _, name in ipairs({'Open', 'Closed'}) do
      Host.SceneObject.Find(name):GetComponent('LuaCanvasRaycastFilter').OnLuaIsRaycastLocationValid =
        function(point, camera) record(name, point.x, tostring(camera)) return point.x < 100 end
    end
  )");
  // With functions set, Lua decides by x < 100: 80 passes and 130 does not. The second element is
  // hit at 80 although its default is false, so the default has no say here.
  EXPECT_EQ(input.Raycast({80, 100}), roots[0]);
  EXPECT_EQ(input.Raycast({130, 100}), nullptr);
  EXPECT_EQ(input.Raycast({80, 300}), roots[1]);
  // One record per raycast: the elements lie 200 apart in y, so a point falls in one of them and
  // only that filter is asked.
  EXPECT_EQ(TakeCalls(), "Open 80.0 nil, Open 130.0 nil, Closed 80.0 nil");
  manager->SetEnabled(false);  // disposes the filters
  // The same points as before the teardown now give the opposite answers, since the defaults are
  // back in force.
  EXPECT_EQ(input.Raycast({130, 100}), roots[0]);
  EXPECT_EQ(input.Raycast({80, 300}), nullptr);
  EXPECT_FALSE(roots[0]->GetComponent<LuaCanvasRaycastFilter>()->OnLuaIsRaycastLocationValid);
}

TEST_F(EventForwardingTest, TheScrollBridgeFeedsTheListAndRecyclesItsItems) {
  Start(Classes());
  Load(R"({"objects": [{"name": "Moves", "components": [
    {"type": "LoopScrollList", "fields": {"itemHeight": 100, "viewportHeight": 250}},
    {"type": "Zerun.UI.ScrollRectLuaBridge"}]}]})");
  // The list counts items from 0 and the Lua table from 1, hence items[index + 1]. onDestroy hides
  // an object and puts it in `pool`, onInstantiate takes from there first, and `made` counts the
  // objects really created.
  lua::DoString(L(), R"(
    items = {}
    for i = 1, 10 do items[i] = 'move ' .. i end
    local go = Host.SceneObject.Find('Moves')
    bridge = go:GetComponent('Zerun.UI.ScrollRectLuaBridge')
    list = go:GetComponent('LoopScrollList')
    pool, made = {}, 0
    bridge.onGetLength = function() return #items end
    bridge.onInstantiate = function(index)
      local object = table.remove(pool)
      if object then object:SetActive(true) else made = made + 1; object = Host.SceneObject.New('item') end
      record('instantiate', index)
      return object.transform
    end
    bridge.onDestroy = function(transform)
      record('destroy', transform.gameObject.name)
      transform.gameObject:SetActive(false)
      pool[#pool + 1] = transform.gameObject
    end
    bridge.onInit = function(index, transform)
      transform.gameObject.name = items[index + 1]
      record('init', index, transform.gameObject.name)
    end
    bridge:UpdateData(0)
  )");
  // Items 100 high in a viewport of 250 need three to fill it: 0, 1 and 2.
  EXPECT_EQ(TakeCalls(),
            "instantiate 0, init 0 move 1, instantiate 1, init 1 move 2, instantiate 2, init 2 move 3");
  // At offset 150 the view spans 150 to 400, which is items 1 to 3. Item 0 is given back before
  // item 3 is asked for, so its object is reused and `made` stays 3.
  lua::DoString(L(), "list:ScrollTo(150)");
  EXPECT_EQ(TakeCalls(), "destroy move 1, instantiate 3, init 3 move 4");
  EXPECT_EQ(Eval("made .. ' ' .. list.firstShownItem .. ' ' .. list.shownCount"), "3 1 3");
  // Fed again from another item: the old items go back, and the list holds the new count.
  lua::DoString(L(), "items[11] = 'move 11'; bridge:UpdateData(9)");
  // Item 9 starts at 9 * 100 = 900, and with 11 items just 9 and 10 remain to show. Three objects
  // go back and two come out of the pool, so nothing new is made.
  EXPECT_EQ(
      TakeCalls(),
      "destroy move 2, destroy move 3, destroy move 4, instantiate 9, init 9 move 10, instantiate 10, init "
      "10 move 11");
  EXPECT_EQ(Eval("made .. ' ' .. list.totalCount .. ' ' .. list.offset"), "3 11 900.0");

  // pcall returns false and the message, and select(2, ...) keeps the message. It has to name the
  // object that lacks the list.
  EXPECT_NE(Eval("select(2, pcall(function() Host.SceneObject.New('Bare'):AddComponent("
                 "'Zerun.UI.ScrollRectLuaBridge'):UpdateData(0) end))")
                .find("'Bare' has no LoopScrollList"),
            std::string::npos);
}

}  // namespace
}  // namespace luahost_test
