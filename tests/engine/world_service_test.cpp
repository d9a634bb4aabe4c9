// World services: made on first use, one per world, destroyed with it newest first, hooks and probes
// with them; and the current world when worlds end out of order.
#include "engine/world_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/world.h"
#include "recorder.h"

namespace {

using engine::FramePhase;
using engine::World;
using enginetest::Timeline;

// What the services of a test write: made, frames, ended.
Timeline* journal = nullptr;

void Note(const std::string& line) {
  if (journal) journal->push_back(line);
}

template <int N>
class Counted {
 public:
  explicit Counted(World& world) : world_(world) { Note("made " + std::to_string(N)); }
  ~Counted() { Note("ended " + std::to_string(N)); }
  World& Of() const { return world_; }

 private:
  World& world_;
};

// Takes part in the frames: a Late hook and a probe that answers `busy`.
class Ticking : public engine::WorldService {
 public:
  explicit Ticking(World& world) : WorldService(world) {
    AddFrameHook(FramePhase::Late, [this] { ++ticks; });
    AddPendingWorkProbe([this] { return busy; });
  }
  int ticks = 0;
  bool busy = true;
};

// Asks for Counted<2> while being made, so Counted<2> is made first and must end last.
class Dependent {
 public:
  explicit Dependent(World& world) : first(world.Service<Counted<2>>()) { Note("made dependent"); }
  ~Dependent() { Note("ended dependent"); }
  Counted<2>& first;
};

class AsksForItself {
 public:
  explicit AsksForItself(World& world) { world.Service<AsksForItself>(); }
};

// At its end asks for a service that was never made.
class AsksLate {
 public:
  explicit AsksLate(World& world) : world_(world) {}
  ~AsksLate() {
    try {
      world_.Service<Counted<9>>();
    } catch (const std::logic_error& e) {
      Note(std::string("refused: ") + e.what());
    }
  }

 private:
  World& world_;
};

class NoWorld {
 public:
  int value = 7;
};

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() { journal = &lines; }
  ~ServiceTest() override { journal = nullptr; }
  Timeline lines;
};

TEST_F(ServiceTest, IsMadeOnFirstUseOncePerWorldAndEndsWithItNewestFirst) {
  {
    World world;
    EXPECT_EQ(world.FindService<Counted<1>>(), nullptr);
    Counted<1>& one = world.Service<Counted<1>>();
    EXPECT_EQ(&world.Service<Counted<1>>(), &one);
    EXPECT_EQ(world.FindService<Counted<1>>(), &one);
    EXPECT_EQ(&one.Of(), &world);
    world.Service<Counted<3>>();
    EXPECT_EQ(world.Service<NoWorld>().value, 7);
    EXPECT_EQ(lines, (Timeline{"made 1", "made 3"}));
    lines.clear();
  }
  EXPECT_EQ(lines, (Timeline{"ended 3", "ended 1"}));
}

TEST_F(ServiceTest, WhatAServiceAsksForWhileBeingMadeOutlivesIt) {
  {
    World world;
    world.Service<Dependent>();
  }
  EXPECT_EQ(lines, (Timeline{"made 2", "made dependent", "ended dependent", "ended 2"}));
}

TEST_F(ServiceTest, EndsAfterTheScenesObjectsAndRoutines) {
  {
    World world;
    auto& recorder = world.CreateSceneObject("a").AddComponent<enginetest::Recorder>(lines, "a");
    // A destruction hook still reaches the services, and may even make one.
    recorder.onDestroy = [&](enginetest::Recorder&) { world.Service<Counted<4>>(); };
    world.Service<Counted<1>>();
    lines.clear();
  }
  EXPECT_EQ(lines, (Timeline{"a.OnDisable", "a.OnDestroy", "made 4", "ended 4", "ended 1"}));
}

TEST_F(ServiceTest, AskingForAnEndedOrNewServiceWhileTheyEndIsAnError) {
  {
    World world;
    world.Service<AsksLate>();
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(
      lines[0],
      "refused: engine::World::Service: (anonymous namespace)::Counted<9> was asked for while the world "
      "is destroying its services");

  World world;
  try {
    world.Service<AsksForItself>();
    ADD_FAILURE() << "a service that asks for itself while being made was made";
  } catch (const std::logic_error& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "engine::World::Service: (anonymous namespace)::AsksForItself was asked for while it is being made");
  }
  EXPECT_EQ(world.FindService<AsksForItself>(), nullptr);
}

TEST_F(ServiceTest, HooksAndProbesGoWithTheService) {
  World world;
  auto service = std::make_unique<Ticking>(world);
  EXPECT_TRUE(world.HasPendingWork());
  world.Step(0.01f);
  EXPECT_EQ(service->ticks, 1);
  service->busy = false;
  EXPECT_FALSE(world.HasPendingWork());
  service->busy = true;
  service.reset();
  EXPECT_FALSE(world.HasPendingWork());
  world.Step(0.01f);  // a hook left behind would touch freed memory here
}

TEST_F(ServiceTest, EachWorldHasItsOwn) {
  World first;
  World second;
  Ticking& a = first.Service<Ticking>();
  Ticking& b = second.Service<Ticking>();
  EXPECT_NE(&a, &b);
  EXPECT_EQ(&a.GetWorld(), &first);
  first.Step(0.01f);
  first.Step(0.01f);
  second.Step(0.01f);
  EXPECT_EQ(a.ticks, 2);
  EXPECT_EQ(b.ticks, 1);
  b.busy = false;
  EXPECT_TRUE(first.HasPendingWork());
  EXPECT_FALSE(second.HasPendingWork());
}

TEST(CurrentWorld, WorldsMayEndInAnyOrder) {
  auto first = std::make_unique<World>();
  auto second = std::make_unique<World>();
  auto third = std::make_unique<World>();
  second.reset();  // from the middle
  EXPECT_EQ(&World::Current(), third.get());
  third.reset();
  EXPECT_EQ(&World::Current(), first.get());
  auto fourth = std::make_unique<World>();
  first.reset();  // from below
  EXPECT_EQ(&World::Current(), fourth.get());
  fourth.reset();
  EXPECT_EQ(World::CurrentOrNull(), nullptr);
}

}  // namespace
