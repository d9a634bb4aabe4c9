/*
 * Feeds pointer, scroll and key input into an EventSystem and checks which scene components get
 * which callbacks, and in what order. The fixture builds a world of rectangular raycast targets;
 * the handler components append "Name.Event" lines to one list shared by the whole file. Most
 * checks take that list and compare it whole, so an extra, missing or reordered event fails the
 * test. Taking the list empties it, so a later comparison covers what happened since. Time passes
 * through World::Step, not by waiting.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycast_filter.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace {

using engine::Vector2;

// One list for all objects, so the order of events between different elements can be compared too.
// It outlives a single test, which is why the fixture clears it.
std::vector<std::string> events;

// Records every event it gets as "Name.Event".
class Probe : public engine::Behaviour,
              public engine::IPointerEnterHandler,
              public engine::IPointerExitHandler,
              public engine::IPointerDownHandler,
              public engine::IPointerUpHandler,
              public engine::IPointerClickHandler,
              public engine::IInitializePotentialDragHandler,
              public engine::IBeginDragHandler,
              public engine::IDragHandler,
              public engine::IEndDragHandler,
              public engine::IDropHandler,
              public engine::IScrollHandler,
              public engine::IUpdateSelectedHandler,
              public engine::ISelectHandler,
              public engine::IDeselectHandler,
              public engine::IMoveHandler,
              public engine::ISubmitHandler,
              public engine::ICancelHandler {
 public:
  // Lets a test act from inside the click; empty unless a test sets it.
  std::function<void(engine::PointerEventData&)> onClick;
  // Kept beside the log because the "Click" line does not carry the count.
  int lastClickCount = 0;

  void OnPointerEnter(engine::PointerEventData&) override { Log("Enter"); }
  void OnPointerExit(engine::PointerEventData&) override { Log("Exit"); }
  void OnPointerDown(engine::PointerEventData&) override { Log("Down"); }
  void OnPointerUp(engine::PointerEventData&) override { Log("Up"); }
  void OnPointerClick(engine::PointerEventData& e) override {
    // Logged and counted before the callback, which may throw or destroy this object; the click is
    // on record either way.
    Log("Click");
    lastClickCount = e.clickCount;
    if (onClick) onClick(e);
  }
  void OnInitializePotentialDrag(engine::PointerEventData&) override { Log("InitializePotentialDrag"); }
  void OnBeginDrag(engine::PointerEventData&) override { Log("BeginDrag"); }
  void OnDrag(engine::PointerEventData& e) override {
    // Just the x part, cut to a whole number: a drag straight up or down reads "Drag(0)".
    Log("Drag(" + std::to_string(static_cast<int>(e.delta.x)) + ")");
  }
  void OnEndDrag(engine::PointerEventData&) override { Log("EndDrag"); }
  void OnDrop(engine::PointerEventData&) override { Log("Drop"); }
  void OnScroll(engine::PointerEventData& e) override {
    // Just the y part, cut to a whole number: {0, -3} reads "Scroll(-3)".
    Log("Scroll(" + std::to_string(static_cast<int>(e.scrollDelta.y)) + ")");
  }
  void OnUpdateSelected(engine::BaseEventData&) override { Log("UpdateSelected"); }
  void OnSelect(engine::BaseEventData&) override { Log("Select"); }
  void OnDeselect(engine::BaseEventData&) override { Log("Deselect"); }
  void OnMove(engine::AxisEventData& e) override {
    // Left alone is told apart; the other directions all read "Move".
    Log(e.moveDir == engine::MoveDirection::Left ? "Move(left)" : "Move");
  }
  void OnSubmit(engine::BaseEventData&) override { Log("Submit"); }
  void OnCancel(engine::BaseEventData&) override { Log("Cancel"); }

 private:
  void Log(const std::string& event) { events.push_back(Name() + "." + event); }
};

// Only the press.
class PressOnly : public engine::Behaviour, public engine::IPointerDownHandler {
 public:
  void OnPointerDown(engine::PointerEventData&) override { events.push_back(Name() + ".Down"); }
};

// Presses and clicks, but no drags.
class Pressable : public engine::Behaviour,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IPointerClickHandler {
 public:
  void OnPointerDown(engine::PointerEventData&) override { events.push_back(Name() + ".Down"); }
  void OnPointerUp(engine::PointerEventData&) override { events.push_back(Name() + ".Up"); }
  void OnPointerClick(engine::PointerEventData&) override { events.push_back(Name() + ".Click"); }
};

// Answers raycasts with `valid` and logs each question, so a test can steer what is hit and also
// count how often the filter was asked.
class Filter : public engine::Behaviour, public engine::ICanvasRaycastFilter {
 public:
  bool valid = true;
  bool IsRaycastLocationValid(Vector2, engine::Camera* camera) override {
    // Logged before the answer, so a refusal leaves a line as well. A camera, if one is passed,
    // shows up as a suffix.
    events.push_back(Name() + ".Filter" + (camera == nullptr ? "" : "(camera)"));
    return valid;
  }
};

// Holds a fresh world and its event system for each test.
class EventSystemTest : public ::testing::Test {
 protected:
  EventSystemTest() { events.clear(); }

  // A raycast target of `size` centred on `centre`.
  engine::SceneObject& Element(const std::string& name, Vector2 centre, Vector2 size = {100, 100},
                               engine::SceneObject* parent = nullptr) {
    // The position is set in world space, so a child lands on `centre` itself, wherever its parent
    // stands. With the default size, centre {100, 100} covers 50 up to 150 on both axes.
    engine::SceneObject& object = world.CreateSceneObject(name, parent);
    object.GetTransform().SetPosition({centre.x, centre.y, 0});
    object.AddComponent<engine::RectTransform>().SetSizeDelta(size);
    object.AddComponent<engine::Graphic>();
    return object;
  }

  // Leaves the shared list empty, so a second call returns just the newer events.
  std::vector<std::string> Take() { return std::exchange(events, {}); }

  engine::World world;
  // Must stay below `world`: members are initialised in the order they are declared, and this one
  // needs the world.
  engine::EventSystem& input = engine::EventSystem::Of(world);
};

// A tap is a whole visit: the pointer arrives, presses, releases and is gone again, so the exit
// follows the click without any further call.
TEST_F(EventSystemTest, ATapEntersPressesReleasesClicksAndLeaves) {
  engine::SceneObject& button = Element("Button", {100, 100});
  button.AddComponent<Probe>();
  input.Tap({120, 80});
  // It takes drags too, so the press tells it that one may come.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Button.Enter", "Button.Down", "Button.InitializePotentialDrag",
                                              "Button.Up", "Button.Click", "Button.Exit"}));
  // Outside the rectangle (its maximum edges are outside too) nothing is hit.
  input.Tap({150, 100});
  // x 150 is 100 + 50, the excluded maximum edge, so not even an enter is logged.
  EXPECT_EQ(Take(), std::vector<std::string>{});
  // y 50 is the minimum edge, 100 - 50, which does belong to the rectangle; x 149.9 is just short
  // of the excluded one.
  EXPECT_EQ(input.Raycast({149.9f, 50}), &button);
}

TEST_F(EventSystemTest, EventsGoToTheNearestAncestorThatHandlesThem) {
  engine::SceneObject& panel = Element("Panel", {100, 100}, {400, 400});
  panel.AddComponent<Probe>();
  engine::SceneObject& icon = Element("Icon", {100, 100}, {50, 50}, &panel);
  icon.AddComponent<PressOnly>();
  // The expected list holds no "Up": the icon took the press and PressOnly has no OnPointerUp,
  // while the panel's Probe, which would log a release, gets none.
  input.Tap({100, 100});
  // Enter and exit go to every element from the hit one up; the press stops at the icon; the click
  // goes to the panel, the nearest that takes clicks, and so does the release.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Panel.Enter", "Icon.Down", "Panel.InitializePotentialDrag",
                                              "Panel.Click", "Panel.Exit"}));
}

// Both elements cover the same area; the one made later lies on top.
TEST_F(EventSystemTest, TheTopmostTargetThatTheFiltersLetThroughIsHit) {
  engine::SceneObject& below = Element("Below", {100, 100});
  engine::SceneObject& above = Element("Above", {100, 100});
  Filter& filter = above.AddComponent<Filter>();
  EXPECT_EQ(input.Raycast({100, 100}), &above);
  EXPECT_EQ(Take(), std::vector<std::string>{"Above.Filter"});  // with no camera

  filter.valid = false;
  // A refusal does not end the search: the raycast passes on to the next element underneath.
  EXPECT_EQ(input.Raycast({100, 100}), &below);
  filter.SetEnabled(false);  // a disabled filter is not asked
  EXPECT_EQ(input.Raycast({100, 100}), &above);
  filter.SetEnabled(true);
  // Drops the line left by the refused raycast, so the next list holds only the questions asked
  // about the child and its parent.
  Take();

  // A filter on an ancestor is asked too.
  engine::SceneObject& child = Element("Child", {100, 100}, {10, 10}, &above);
  // The child has no filter of its own, yet its parent's refusal rules it out; the parent is then
  // refused in its own turn.
  EXPECT_EQ(input.Raycast({100, 100}), &below);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Above.Filter", "Above.Filter"}));  // for Child, then Above
  filter.valid = true;
  // Topmost first: a child comes before its parent, and the parent before the sibling made
  // earlier.
  EXPECT_EQ(input.RaycastAll({100, 100}), (std::vector<engine::SceneObject*>{&child, &above, &below}));

  // Not raycast targets: an element whose graphic says so, is disabled, or is inactive.
  child.GetComponent<engine::Graphic>()->SetRaycastTarget(false);
  above.GetComponent<engine::Graphic>()->SetEnabled(false);
  EXPECT_EQ(input.RaycastAll({100, 100}), (std::vector<engine::SceneObject*>{&below}));
  below.SetActive(false);
  // With no target left the result is null, not an error.
  EXPECT_EQ(input.Raycast({100, 100}), nullptr);
}

TEST_F(EventSystemTest, EachPressAndReleaseRaycastsOnce) {
  engine::SceneObject& button = Element("Button", {100, 100});
  // Serves as a counter here: each raycast that reaches the button adds one "Button.Filter" line.
  button.AddComponent<Filter>();
  button.AddComponent<Probe>();
  input.Tap({100, 100});
  // The release's move to the point and the release itself share one raycast.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Button.Filter", "Button.Enter", "Button.Down",
                                              "Button.InitializePotentialDrag", "Button.Filter", "Button.Up",
                                              "Button.Click", "Button.Exit"}));
}

TEST_F(EventSystemTest, ADragBeyondTheThresholdEndsWithADropOnTheTarget) {
  engine::SceneObject& source = Element("Source", {100, 100});
  source.AddComponent<Probe>();
  engine::SceneObject& target = Element("Target", {300, 100});
  target.AddComponent<Probe>();

  input.PointerDown(0, {100, 100});
  input.PointerMove(0, {105, 100});  // within 10 pixels: no drag yet
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"Source.Enter", "Source.Down", "Source.InitializePotentialDrag"}));
  input.PointerMove(0, {120, 100});
  // The delta runs from the last position, not from the press: 120 - 105 = 15.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Source.BeginDrag", "Source.Drag(15)"}));
  // Moves 300 - 120 = 180. The hover changes over to the target before the drag is reported to the
  // source.
  input.PointerMove(0, {300, 100});
  // Released where the last move ended, so no further drag comes first. The source gets the
  // release although the pointer is over the target, and the drop precedes the end of the drag.
  input.PointerUp(0, {300, 100});
  // Released elsewhere after a drag: no click, a drop.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Source.Exit", "Target.Enter", "Source.Drag(180)", "Source.Up",
                                              "Target.Drop", "Source.EndDrag", "Target.Exit"}));
  EXPECT_FALSE(input.IsPointerDown(0));
}

TEST_F(EventSystemTest, ADragOfAnAncestorTakesThePressFromTheElementPressed) {
  engine::SceneObject& list = Element("List", {100, 100}, {400, 400});
  list.AddComponent<Probe>();
  Element("Row", {100, 100}, {50, 50}, &list).AddComponent<Pressable>();
  input.PointerDown(0, {100, 100});
  EXPECT_EQ(Take(), (std::vector<std::string>{"List.Enter", "Row.Down", "List.InitializePotentialDrag"}));
  // 30 pixels is past the threshold. The movement is all in y, hence "Drag(0)" below.
  input.PointerMove(0, {100, 130});
  // The row took the press, the list takes the drag: the row is released, and gets no click.
  EXPECT_EQ(Take(), (std::vector<std::string>{"List.BeginDrag", "Row.Up", "List.Drag(0)"}));
  // The row's release was already sent when the drag began, so it gets no second one. The pointer
  // is still over the list, which is therefore both the dragged element and the one dropped on.
  input.PointerUp(0, {100, 130});
  EXPECT_EQ(Take(), (std::vector<std::string>{"List.Drop", "List.EndDrag", "List.Exit"}));
}

TEST_F(EventSystemTest, ReleasedElsewhereThereIsNoClick) {
  engine::SceneObject& a = Element("A", {100, 100});
  a.AddComponent<Probe>();
  Element("B", {100, 300}).AddComponent<Probe>();
  input.SetPixelDragThreshold(1000);  // no drag: only the press moves
  input.PointerDown(0, {100, 100});
  // The release first moves the pointer, so A is left and B entered; the release itself still
  // belongs to A, which took the press.
  input.PointerUp(0, {100, 300});
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.Enter", "A.Down", "A.InitializePotentialDrag", "A.Exit",
                                              "B.Enter", "A.Up", "B.Exit"}));
}

TEST_F(EventSystemTest, PressesInARowOnOneElementCountUp) {
  Probe& probe = Element("Button", {100, 100}).AddComponent<Probe>();
  input.Tap({100, 100});
  EXPECT_EQ(probe.lastClickCount, 1);
  // Clicks are timed by the world's clock, so stepping the world sets the gap: 0.1 seconds later
  // the count goes on to 2, and 0.5 seconds after that it starts again at 1.
  world.Step(0.1f);
  input.Tap({100, 100});
  EXPECT_EQ(probe.lastClickCount, 2);
  world.Step(0.5f);
  input.Tap({100, 100});
  EXPECT_EQ(probe.lastClickCount, 1);
}

TEST_F(EventSystemTest, PointersAreTrackedApart) {
  Element("Left", {100, 100}).AddComponent<Probe>();
  Element("Right", {300, 100}).AddComponent<Probe>();
  input.PointerDown(0, {100, 100});
  input.PointerDown(1, {300, 100});
  // Both pointers are down at this point; letting go of the first must leave the press of the
  // second alone.
  input.PointerUp(0, {100, 100});
  input.PointerUp(1, {300, 100});
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"Left.Enter", "Left.Down", "Left.InitializePotentialDrag",
                                      "Right.Enter", "Right.Down", "Right.InitializePotentialDrag", "Left.Up",
                                      "Left.Click", "Left.Exit", "Right.Up", "Right.Click", "Right.Exit"}));
  engine::LogCapture log;
  // An unmatched release is answered with a warning, not an exception.
  input.PointerUp(3, {0, 0});  // never down
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "pointer 3 is not down"));
}

TEST_F(EventSystemTest, ScrollGoesUpToTheNearestScrollHandler) {
  engine::SceneObject& list = Element("List", {100, 100}, {300, 300});
  list.AddComponent<Probe>();
  Element("Item", {100, 100}, {50, 50}, &list).AddComponent<PressOnly>();
  // The scroll also brings the pointer to the point, hence the enter; nothing takes it away
  // afterwards, so there is no exit.
  input.Scroll({100, 100}, {0, -3});
  EXPECT_EQ(Take(), (std::vector<std::string>{"List.Enter", "List.Scroll(-3)"}));
}

TEST_F(EventSystemTest, TheSelectionGetsKeysAndAnUpdateEveryFrame) {
  engine::SceneObject& first = Element("First", {100, 100});
  first.AddComponent<Probe>();
  engine::SceneObject& second = Element("Second", {300, 100});
  second.AddComponent<Probe>();
  // Leaves no line: the expected list starts with the selection of First.
  input.Submit();  // nothing selected
  input.SetSelectedGameObject(&first);
  input.SetSelectedGameObject(&first);  // the same: nothing
  input.Submit();
  input.Cancel();
  input.Move(engine::MoveDirection::Left);
  // One step is one frame, and gives the selection one "UpdateSelected".
  world.Step(0.1f);
  // The old selection is told before the new one.
  input.SetSelectedGameObject(&second);
  EXPECT_EQ(input.CurrentSelectedGameObject(), &second);
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"First.Select", "First.Submit", "First.Cancel", "First.Move(left)",
                                      "First.UpdateSelected", "First.Deselect", "Second.Select"}));
  // A press on an element that is not the selection deselects.
  input.Tap({100, 100});
  // The press clears the selection but does not select First, although First takes the press.
  EXPECT_EQ(input.CurrentSelectedGameObject(), nullptr);
  // The list was emptied above, so its front is the tap's first event: the deselection comes even
  // before First is entered.
  EXPECT_EQ(Take().front(), "Second.Deselect");
}

TEST_F(EventSystemTest, AHandlerThatThrowsIsReportedAndTheOthersGoOn) {
  engine::SceneObject& button = Element("Button", {100, 100});
  button.AddComponent<Probe>().onClick = [](engine::PointerEventData&) {
    throw std::runtime_error("broken");
  };
  // Second handler on the same object, with no callback; its click shows that the first one's
  // exception did not stop the round.
  button.AddComponent<Probe>();
  engine::LogCapture log;
  input.Tap({100, 100});
  // Two clicks: the throwing probe logs before it throws, and the other is still called. The list
  // is read in place, as the next check needs it too.
  EXPECT_EQ(std::count(events.begin(), events.end(), "Button.Click"), 2);
  EXPECT_EQ(events.back(), "Button.Exit");
  // The report names the handler interface as well as the exception's own text.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "engine::IPointerClickHandler of"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "broken"));
}

TEST_F(EventSystemTest, AClickPressesAButtonThatIsInteractable) {
  // The button component takes the click itself, so no Probe is needed.
  engine::Button& button = Element("Ok", {100, 100}).AddComponent<engine::Button>();
  int presses = 0;
  button.onClick.AddListener([&presses] { ++presses; });
  input.Tap({100, 100});
  EXPECT_EQ(presses, 1);
  button.SetInteractable(false);
  input.Tap({100, 100});
  // Still 1: the second tap landed on the button but ran no listener.
  EXPECT_EQ(presses, 1);
}

TEST_F(EventSystemTest, AHandlerMayDestroyWhatTheEventIsAbout) {
  engine::SceneObject& button = Element("Button", {100, 100});
  button.AddComponent<Probe>().onClick = [this, &button](engine::PointerEventData&) {
    world.DestroyImmediate(button);
  };
  input.Tap({100, 100});
  // No exit at the end: the probe that would log it went with the button during the click.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Button.Enter", "Button.Down", "Button.InitializePotentialDrag",
                                              "Button.Up", "Button.Click"}));
  EXPECT_TRUE(world.RootObjects().empty());
}

}  // namespace
