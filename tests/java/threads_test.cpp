// Native threads calling Java: attached by the bridge on their first call, or by a guard.
#include <gtest/gtest.h>

#include <thread>

#include "java/class.h"
#include "java/thread_attachment.h"

namespace {

const java::Class& Threads() {
  static const java::Class threads("com.zerun.fixture.Threads");
  return threads;
}

TEST(JavaThreads, ANativeThreadIsAttachedOnItsFirstCall) {
  std::int64_t mainId = Threads().CallStatic<std::int64_t>("currentId");
  std::int64_t workerId = 0;
  std::string failure;
  std::thread worker([&] {
    try {
      workerId = Threads().CallStatic<std::int64_t>("currentId");
      EXPECT_EQ(Threads().CallStatic<std::int64_t>("currentId"), workerId);  // still the same Java thread
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  worker.join();
  EXPECT_EQ(failure, "");
  EXPECT_NE(workerId, 0);
  EXPECT_NE(workerId, mainId);
}

TEST(JavaThreads, AGuardAttachesForItsScopeOnly) {
  {
    java::ThreadAttachment onMain;  // the main thread is attached already
    EXPECT_FALSE(onMain.Attached());
  }
  std::int64_t inGuard = 0;
  std::int64_t afterGuard = 0;
  bool attached = false;
  bool nestedAttached = true;
  std::thread worker([&] {
    {
      java::ThreadAttachment guard;
      attached = guard.Attached();
      {
        java::ThreadAttachment nested;
        nestedAttached = nested.Attached();
      }
      inGuard = Threads().CallStatic<std::int64_t>("currentId");
    }
    // Detached with the guard: the next call attaches the thread anew, as another Java thread.
    afterGuard = Threads().CallStatic<std::int64_t>("currentId");
  });
  worker.join();
  EXPECT_TRUE(attached);
  EXPECT_FALSE(nestedAttached);
  EXPECT_NE(inGuard, 0);
  EXPECT_NE(afterGuard, inGuard);
}

TEST(JavaThreads, ManyNativeThreadsCallAtOnce) {
  std::vector<std::thread> workers;
  std::atomic<int> good{0};
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      java::Class fixture("com.zerun.fixture.Fixture");
      for (int i = 0; i < 200; ++i) {
        if (fixture.CallStatic<std::int32_t>("add", t, i) == t + i &&
            fixture.CallStatic<std::string>("echo", std::to_string(i)) == std::to_string(i)) {
          ++good;
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(good.load(), 8 * 200);
}

}  // namespace
