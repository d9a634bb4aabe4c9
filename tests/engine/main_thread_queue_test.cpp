// The main thread's queue: work posted from any thread runs on the main thread at the start of a later
// frame, none lost, none after its world has ended.
#include "engine/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "recorder.h"

namespace {

using engine::MainThreadQueue;
using engine::World;
using enginetest::RecordedWorld;
using enginetest::Recorder;
using enginetest::Timeline;

// Order is promised within one thread's posts, not between threads, so each thread has its own
// list to be checked.
TEST(MainThreadQueue, WorkFromEightThreadsRunsOnTheMainThreadNextFrameInPostingOrder) {
  World world;
  MainThreadQueue& queue = MainThreadQueue::Of(world);
  constexpr int kThreads = 8;
  constexpr int kEach = 1000;
  const std::thread::id main = std::this_thread::get_id();
  std::vector<std::vector<int>> ran(kThreads);  // touched by the main thread only
  bool allOnMain = true;
  std::atomic<int> go{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t, post = queue.GetPoster()] {
      // Each thread counts itself in and spins until all eight have arrived, so that their posts
      // truly overlap.
      go.fetch_add(1);
      while (go.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        // Both t and i are captured by value: the work runs in Step, long after the loop and its
        // thread have ended.
        post([&, t, i] {
          allOnMain = allOnMain && std::this_thread::get_id() == main;
          ran[t].push_back(i);
        });
      }
    });
  }
  // Once the threads are joined, the posting is over and the count must be exactly 8 * 1000.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(queue.Pending(), std::size_t{kThreads * kEach});
  EXPECT_TRUE(ran[0].empty());  // nothing runs before a frame
  world.Step(0.016f);
  EXPECT_EQ(queue.Pending(), 0u);
  EXPECT_TRUE(allOnMain);
  std::vector<int> inOrder(kEach);
  for (int i = 0; i < kEach; ++i) inOrder[i] = i;
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(ran[t], inOrder) << "thread " << t;
}

TEST(MainThreadQueue, RunsAtTheStartOfTheFrameAndWhatItPostsWaitsForTheNext) {
  RecordedWorld recorded;
  Timeline& timeline = recorded.timeline;
  MainThreadQueue& queue = MainThreadQueue::Of(recorded.world);
  auto& recorder = recorded.world.CreateSceneObject("a").AddComponent<Recorder>(timeline, "a");
  recorder.onUpdate = [&](Recorder&) {
    // The size check makes this post once. In frame 1 at most four entries exist at this point; by
    // the Update of frame 2 there are at least seven.
    if (timeline.size() < 6) queue.Post([&] { timeline.push_back("posted in Update"); });
  };
  queue.Post([&] {
    timeline.push_back("posted before");
    // Posted while the queue is being run, so it waits for frame 2. It comes ahead of the work
    // from Update because it was posted earlier in frame 1.
    queue.Post([&] { timeline.push_back("posted by posted work"); });
  });
  timeline.clear();
  recorded.world.Step(0.016f);
  recorded.world.Step(0.016f);
  EXPECT_EQ(timeline, (Timeline{"frame 1", "posted before", "a.Start", "a.Update", "a.LateUpdate", "frame 2",
                                "posted by posted work", "posted in Update", "a.Update", "a.LateUpdate"}));
}

TEST(MainThreadQueue, IsPendingWorkWhileItHoldsWork) {
  World world;
  MainThreadQueue& queue = MainThreadQueue::Of(world);
  EXPECT_FALSE(world.HasPendingWork());
  // Joined before the check, so the post has surely been made by then.
  std::thread([post = queue.GetPoster()] { post([] {}); }).join();
  EXPECT_TRUE(world.HasPendingWork());
  world.Step(0.016f);
  EXPECT_FALSE(world.HasPendingWork());
}

TEST(MainThreadQueue, WorkThatThrowsIsReportedAndTheRestStillRuns) {
  World world;
  MainThreadQueue& queue = MainThreadQueue::Of(world);
  std::vector<int> ran;
  queue.Post([&] { ran.push_back(1); });
  // The exception costs this item alone: the third one still runs in the same Step, and the
  // message goes to the log.
  queue.Post([] { throw std::runtime_error("answer refused"); });
  queue.Post([&] { ran.push_back(3); });
  engine::LogCapture log;
  world.Step(0.016f);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "answer refused")) << log.Lines().size();
}

TEST(MainThreadQueue, NothingRunsOnceItsWorldHasEnded) {
  // What a work item holds is let go when the work is dropped, unrun.
  auto held = std::make_shared<int>(0);
  MainThreadQueue::Poster post;
  {
    World world;
    // The poster is kept beyond the block, where it outlives its world and queue.
    post = MainThreadQueue::Of(world).GetPoster();
    EXPECT_TRUE(post([held] { ++*held; }));
  }
  // Back to one owner: the end of the world destroyed the waiting work and the copy it held,
  // without running it.
  EXPECT_EQ(held.use_count(), 1);
  // False tells the caller that the work was refused. The refused item must let go of its copy
  // too, which the count below confirms.
  EXPECT_FALSE(post([held] { ++*held; }));
  std::thread([&] { EXPECT_FALSE(post([held] { ++*held; })); }).join();
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(*held, 0);
  // A new world has a queue of its own; the old poster still posts nowhere.
  World next;
  EXPECT_FALSE(post([held] { ++*held; }));
  next.Step(0.016f);
  EXPECT_EQ(*held, 0);
  // A poster that came from no queue can be called as well, and refuses the work.
  EXPECT_FALSE(MainThreadQueue::Poster()([] {}));
}

}  // namespace
