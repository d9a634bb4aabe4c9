/*
 * Calls UIEvent, Button and Image directly, with no event system between. Listeners append letters
 * to a string or raise a counter, which shows both whether they ran and in what order.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_event.h"
#include "engine/world.h"

namespace {

TEST(UIEvent, CodeRemovesOnlyWhatCodeAddedAndChangesDuringARunTakeEffectAsTheyShould) {
  engine::UIEvent event;
  std::string ran;
  event.AddPersistentListener([&] { ran += "S"; });
  event.AddListener([&] { ran += "a"; });
  event.AddListener([&] {
    ran += "b";
    event.AddListener([&] { ran += "c"; });  // waits for the next run
  });
  event.Invoke();
  EXPECT_EQ(ran, "Sab");
  ran.clear();
  event.Invoke();
  EXPECT_EQ(ran, "Sabc");
  // a, b and two c's, as b adds one in each run; the persistent S is not counted.
  EXPECT_EQ(event.ListenerCount(), 4u);

  event.RemoveAllListeners();
  EXPECT_EQ(event.ListenerCount(), 0u);
  EXPECT_EQ(event.PersistentListenerCount(), 1u);
  ran.clear();
  event.Invoke();
  EXPECT_EQ(ran, "S");

  // A reaction that removes the code-added ones stops the rest of this run too.
  for (int i = 0; i < 3; ++i) {
    event.AddListener([&] {
      event.RemoveAllListeners();
      ran += "x";
    });
  }
  ran.clear();
  // S is persistent and runs first; the first x then removes all three code-added listeners, so
  // the other two never run.
  event.Invoke();
  EXPECT_EQ(ran, "Sx");
}

TEST(Button, APressRunsTheClickOnlyWhenTheButtonCanBePressed) {
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("Button");
  auto& button = object.AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  EXPECT_TRUE(button.Press());
  button.SetInteractable(false);
  EXPECT_FALSE(button.Press());
  // Each obstacle is lifted before the next is set, so every refusal has a single cause.
  button.SetInteractable(true);
  object.SetActive(false);
  EXPECT_FALSE(button.Press());
  object.SetActive(true);
  button.SetEnabled(false);
  EXPECT_FALSE(button.Press());
  // Just the first press counted; the three refused ones ran no listener.
  EXPECT_EQ(clicks, 1);
}

TEST(Image, TheFillAmountStaysWithinZeroAndOne) {
  engine::World world;
  auto& image = world.CreateSceneObject("Bar").AddComponent<engine::Image>();
  EXPECT_EQ(image.GetFillAmount(), 1);
  image.SetFillAmount(0.25f);
  EXPECT_EQ(image.GetFillAmount(), 0.25f);
  // Values out of range are moved to the nearer end: -1 becomes 0 and 7 becomes 1.
  image.SetFillAmount(-1);
  EXPECT_EQ(image.GetFillAmount(), 0);
  image.SetFillAmount(7);
  EXPECT_EQ(image.GetFillAmount(), 1);
}

}  // namespace
