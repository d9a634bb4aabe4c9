/*
 * Checks which items of a list have scene objects while it is filled, scrolled and dragged, and
 * how those objects are reused. The fixture's list shows ten items, 100 high and 10 apart, through
 * a view 250 high, so item i starts at i * 110. Pool plays both sources: it hands out and takes
 * back objects, and names each after the item it is given data for. The tests compare its log and
 * those names with the range the list reports.
 */
#include "engine/ui/loop_scroll_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace {

// Keeps returned objects for reuse and logs what the list asks of it.
class Pool : public engine::LoopScrollItemSource, public engine::LoopScrollDataSource {
 public:
  explicit Pool(engine::World& world) : world_(world) {}

  // Hands out the object returned last, whatever item it showed before; ProvideData renames it for
  // its new item.
  engine::SceneObject* GetObject(int index) override {
    log.push_back("get " + std::to_string(index));
    if (!free_.empty()) {
      engine::SceneObject* object = free_.back();
      free_.pop_back();
      // Undoes the deactivation done in ReturnObject.
      object->SetActive(true);
      return object;
    }
    // Counts objects created, not handed out, so reuse leaves it unchanged.
    ++made;
    return &world_.CreateSceneObject("Item");
  }
  void ReturnObject(engine::Transform* trans) override {
    // The name is still the one ProvideData gave, so the line tells which item left the view.
    log.push_back("return " + trans->GetSceneObject().Name());
    trans->GetSceneObject().SetActive(false);
    free_.push_back(&trans->GetSceneObject());
  }
  void ProvideData(engine::Transform* transform, int idx) override {
    transform->GetSceneObject().SetName("Item " + std::to_string(idx));
  }

  std::vector<std::string> Take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  int made = 0;

 private:
  engine::World& world_;
  std::vector<engine::SceneObject*> free_;
};

// A source that is a component of the scene.
class PoolComponent : public engine::Component,
                      public engine::LoopScrollItemSource,
                      public engine::LoopScrollDataSource {
 public:
  // Makes a new object each time and reuses none; its test is about the source's lifetime and
  // never fills the list from it.
  engine::SceneObject* GetObject(int) override {
    return &GetSceneObject().GetWorld().CreateSceneObject("Item");
  }
  void ReturnObject(engine::Transform*) override {}
  void ProvideData(engine::Transform*, int) override {}
};

class LoopScrollListTest : public ::testing::Test {
 protected:
  LoopScrollListTest() {
    list.totalCount = 10;
    list.itemHeight = 100;
    list.spacing = 10;
    list.viewportHeight = 250;
    list.SetItemSource(&pool);
    list.SetDataSource(&pool);
  }

  std::vector<int> Shown() const {
    std::vector<int> shown;
    // The shown items form one run without gaps, so the first index and the count describe them
    // fully.
    for (int i = 0; i < list.ShownCount(); ++i) shown.push_back(list.FirstShownItem() + i);
    return shown;
  }

  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("List");
  engine::LoopScrollList& list = object.AddComponent<engine::LoopScrollList>();
  Pool pool{world};
};

TEST_F(LoopScrollListTest, OnlyTheItemsInViewHaveObjects) {
  list.RefillCells(0);
  // 250 pixels show items 0, 1 and the top of 2.
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(pool.Take(), (std::vector<std::string>{"get 0", "get 1", "get 2"}));
  engine::Transform* second = list.ShownItem(1);
  // Stops the test here on null, as the pointer is used below.
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetSceneObject().Name(), "Item 1");
  EXPECT_EQ(second->Parent(), &object.GetTransform());
  // Positions are those of item centres, and y falls as the list goes down: item 1 starts at 110.
  EXPECT_FLOAT_EQ(second->LocalPosition().y, -160);  // 50 + 110
}

TEST_F(LoopScrollListTest, ScrollingRecyclesTheObjectsThatLeaveTheView) {
  list.RefillCells(0);
  pool.Take();
  // The view now covers 105 to 355: item 0 ended at 100 and item 3 starts at 330.
  list.ScrollTo(105);  // the view starts in the gap after item 0
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
  // The return comes before the get, so one object can serve both.
  EXPECT_EQ(pool.Take(), (std::vector<std::string>{"return Item 0", "get 3"}));
  EXPECT_EQ(pool.made, 3);  // item 3 reuses item 0's object
  EXPECT_EQ(list.ShownItem(3)->GetSceneObject().Name(), "Item 3");
  // Measured from the view's top, so the offset is taken off: 380 - 105 gives -275.
  EXPECT_FLOAT_EQ(list.ShownItem(3)->LocalPosition().y, -(50 + 330 - 105));

  list.ScrollTo(5000);  // kept within the items: the last one's bottom at the view's bottom
  EXPECT_FLOAT_EQ(list.Offset(), 10 * 110 - 10 - 250);
  // At offset 840 item 7, which spans 770 to 870, is still partly in view.
  EXPECT_EQ(Shown(), (std::vector<int>{7, 8, 9}));
  list.ScrollTo(-20);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(pool.made, 3);  // never more objects than fit the view
}

TEST_F(LoopScrollListTest, RefillingStartsAtAnItemAndFillsTheViewWhenAsked) {
  list.RefillCells(9);
  // Item 9 sits at the top with empty space below it, further down than scrolling would go.
  EXPECT_EQ(Shown(), (std::vector<int>{9}));
  list.RefillCells(9, /*fillViewRect=*/true);
  // Filling the view pulls the start back until the last item ends at the bottom.
  EXPECT_EQ(Shown(), (std::vector<int>{7, 8, 9}));
  list.totalCount = 0;
  // A start index past the end of an empty list is accepted and shows nothing.
  list.RefillCells(3);
  EXPECT_EQ(list.ShownCount(), 0);
}

TEST_F(LoopScrollListTest, ScrollEventsAndDragsMoveTheList) {
  object.AddComponent<engine::RectTransform>().SetSizeDelta({300, 250});
  // Makes the list a raycast target; the pool's items have no graphic of their own to be hit.
  object.AddComponent<engine::Graphic>();
  object.GetTransform().SetPosition({150, 500, 0});
  list.RefillCells(0);
  auto& input = engine::EventSystem::Of(world);
  input.Scroll({150, 500}, {0, -2});  // two steps down
  // Each step counts 20 pixels, and a negative y moves forward through the items.
  EXPECT_FLOAT_EQ(list.Offset(), 40);
  input.PointerDown(0, {150, 500});
  input.PointerMove(0, {150, 530});
  input.PointerUp(0, {150, 530});
  // Dragging up by 30 moves forward by 30, threshold included: 40 + 30.
  EXPECT_FLOAT_EQ(list.Offset(), 70);
}

TEST_F(LoopScrollListTest, ASourceThatIsAnEngineObjectIsLetGoWhenItIsDestroyed) {
  auto& source = world.CreateSceneObject("Source").AddComponent<PoolComponent>();
  list.SetItemSource(&source);
  list.SetDataSource(&source);
  EXPECT_EQ(list.ItemSource(), &source);
  EXPECT_EQ(list.DataSource(), &source);
  // One destruction clears both roles; refilling without a source then throws.
  world.DestroyImmediate(source.GetSceneObject());
  EXPECT_EQ(list.ItemSource(), nullptr);
  EXPECT_EQ(list.DataSource(), nullptr);
  EXPECT_THROW(list.RefillCells(0), std::logic_error);
  // One that is no engine object is kept as it is.
  list.SetItemSource(&pool);
  EXPECT_EQ(list.ItemSource(), &pool);
}

}  // namespace
