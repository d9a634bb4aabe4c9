// Java listener interfaces implemented by host callables.
#include "java/listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "java/class.h"
#include "java/error.h"
#include "main_queue.h"

namespace {

using java::Class;
using java::Invocation;
using java::Object;
using java::Signature;

// Runs host callables behind Java interfaces and checks what passes between the two sides. Each
// test makes a listener with Implement, hands its proxy to a static method of the Java fixture,
// and looks at what the handler saw or what Java got back. Without a dispatcher the handler runs
// on the calling Java thread; with MainQueue's dispatcher it waits until the test thread calls
// RunAll. The later tests cover lifetime: a listener can be detached, destroyed while Java still
// holds its proxy, or released so that the proxy keeps the handler.
const char kEvents[] = "com.zerun.fixture.Listeners$Events";
const char kSimple[] = "com.zerun.fixture.Listeners$Simple";
const Signature kFire{"(Lcom/zerun/fixture/Listeners$Events;II)V"};

// The class is looked up on the first call, not during static initialization, and the same handle
// then serves every test.
const Class& Listeners() {
  static const Class listeners("com.zerun.fixture.Listeners");
  return listeners;
}

using java_test::MainQueue;

TEST(JavaListeners, EveryCallFromEightThreadsAtOnceArrives) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 500;
  std::mutex mutex;
  // Holds distinct name and number pairs, so 8 threads with 500 calls each must leave 4000
  // entries; a lost call leaves fewer.
  std::set<std::pair<std::string, int>> seen;
  std::set<std::thread::id> threads;
  java::Listener listener = java::Implement(kEvents, [&](Invocation& call) {
    // Handlers run on several Java threads at once, and both sets are shared between them.
    std::lock_guard lock(mutex);
    seen.emplace(call.Arg(0).String(), call.Arg(1).Int());
    threads.insert(std::this_thread::get_id());
  });
  Listeners().CallStatic("fire", kFire, listener.Proxy(), kThreads, kCalls);
  // Read without the lock, which relies on fire returning only after its threads have finished
  // calling.
  EXPECT_EQ(seen.size(), std::size_t{kThreads * kCalls});
  EXPECT_EQ(threads.size(), std::size_t{kThreads});
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(JavaListeners, DispatchedCallsWaitForTheirThreadAndNoneIsLost) {
  MainQueue queue;
  std::vector<std::pair<std::string, int>> ran;  // touched only by the test thread
  std::thread::id self = std::this_thread::get_id();
  bool allOnSelf = true;
  java::Listener listener = java::Implement(
      kEvents,
      [&](Invocation& call) {
        allOnSelf = allOnSelf && std::this_thread::get_id() == self;
        // The arguments are read after fire has returned, so a queued invocation must keep them
        // usable until then.
        ran.emplace_back(call.Arg(0).String(), call.Arg(1).Int());
      },
      queue.Dispatcher());
  Listeners().CallStatic("fire", kFire, listener.Proxy(), 8, 200);
  EXPECT_TRUE(ran.empty());  // nothing ran on the Java threads
  EXPECT_EQ(queue.RunAll(), 1600u);
  EXPECT_EQ(ran.size(), 1600u);
  EXPECT_TRUE(allOnSelf);
  // The count alone would miss one call lost and another run twice; the set would then hold fewer
  // than 1600.
  std::set<std::pair<std::string, int>> distinct(ran.begin(), ran.end());
  EXPECT_EQ(distinct.size(), 1600u);
}

TEST(JavaListeners, ArgumentsArriveConverted) {
  Object extra = Class("com.zerun.fixture.Counter").New(9, std::string("extra"));
  std::string method;
  std::vector<std::string> kinds;
  std::string thread;
  std::int32_t seq = 0;
  bool flag = false;
  std::int64_t big = 0;
  double ratio = 0;
  std::vector<std::uint8_t> data;
  bool extraIsSame = false;
  java::Listener typed = java::Implement(kEvents, [&](Invocation& call) {
    method = call.Method();
    // Kinds are collected in argument order, so the one comparison below checks both the number of
    // arguments and their types.
    for (std::size_t i = 0; i < call.Count(); ++i) kinds.emplace_back(call.Arg(i).KindName());
    thread = call.Arg(0).String();
    seq = call.Arg(1).Int();
    flag = call.Arg(2).Bool();
    big = call.Arg(3).Long();
    ratio = call.Arg(4).Double();
    data = call.Arg(5).Bytes();
    extraIsSame = call.Arg(6).AsObject().SameAs(extra);
    // The seven arguments have indexes 0 to 6, so 7 is past the end. The next check asks a String
    // for an int. Both errors are caught here and do not reach the Java caller.
    EXPECT_THROW(call.Arg(7), java::SignatureError);
    EXPECT_THROW(call.Arg(0).Int(), java::SignatureError);
  });
  // The signature names the declared parameter type, Object, although the value passed is a
  // Counter.
  Listeners().CallStatic("fireOnce", Signature{"(Lcom/zerun/fixture/Listeners$Events;Ljava/lang/Object;)V"},
                         typed.Proxy(), extra);
  EXPECT_EQ(method, "onEvent");
  EXPECT_EQ(kinds, (std::vector<std::string>{"String", "int", "bool", "long", "double", "byte[]", "object"}));
  EXPECT_EQ(thread, "main");
  EXPECT_EQ(seq, 42);
  EXPECT_TRUE(flag);
  // Too large for 32 bits, so a value cut to an int on the way would not match.
  EXPECT_EQ(big, -5'000'000'000);
  EXPECT_DOUBLE_EQ(ratio, 1.5);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(extraIsSame);
}

TEST(JavaListeners, HandlersAnswerTheInterfaceMethods) {
  // One callable serves all methods of the interface, so it chooses its answer by method name.
  java::Listener question = java::Implement("com.zerun.fixture.Listeners$Question", [](Invocation& call) {
    if (call.Method() == "ask")
      call.Return(java::Value(std::vector<std::string>{"asked " + call.Arg(0).String()}));
    if (call.Method() == "count") call.Return(java::Value(std::int32_t{3}));
    if (call.Method() == "big") call.Return(java::Value(std::int32_t{5}));  // widened to the method's long
    // "ok" answers nothing: the method's default, false.
  });
  EXPECT_EQ(Listeners().CallStatic<std::vector<std::string>>(
                "askAll", Signature{"(Lcom/zerun/fixture/Listeners$Question;)[Ljava/lang/String;"},
                question.Proxy()),
            (std::vector<std::string>{"asked what", "count=3", "ok=false", "big=5"}));
  // equals, hashCode and toString are the proxy's own, not the handler's.
  EXPECT_EQ(Listeners().CallStatic<std::string>("objectMethods", question.Proxy()), "true false true true");
}

TEST(JavaListeners, AHandlerErrorReachesTheJavaCaller) {
  // The C++ exception must not unwind through Java frames: it arrives as a RuntimeException
  // carrying the what() text, which callCatching returns as a string.
  java::Listener failing =
      java::Implement(kSimple, [](Invocation&) { throw std::runtime_error("host said no"); });
  EXPECT_EQ(Listeners().CallStatic<std::string>(
                "callCatching", Signature{"(Lcom/zerun/fixture/Listeners$Simple;)Ljava/lang/String;"},
                failing.Proxy()),
            "java.lang.RuntimeException: host said no");
}

TEST(JavaListeners, ImplementingWhatIsNoInterfaceIsAJavaError) {
  EXPECT_THROW(java::Implement("com.zerun.fixture.Counter", [](Invocation&) {}), java::JavaError);
  EXPECT_THROW(java::Implement("com.zerun.NoSuchListener", [](Invocation&) {}), java::JavaError);
  // A null handler is refused when the listener is made, not at its first call.
  EXPECT_THROW(java::Implement(kSimple, nullptr), java::Error);
}

TEST(JavaListeners, ADetachedListenerIgnoresLateCalls) {
  MainQueue queue;
  int calls = 0;
  java::Listener listener = java::Implement(
      kSimple, [&](Invocation&) { ++calls; }, queue.Dispatcher());
  // From here the Java side keeps the proxy, and each ping calls it until drop.
  Listeners().CallStatic("hold", listener.Proxy());
  Listeners().CallStatic("ping");
  listener.Detach();  // the Java side still holds the proxy, with one call queued
  Listeners().CallStatic("ping");
  // RunAll counts the work it takes from the queue, so the ping made before Detach still counts as
  // 1, though its handler is skipped.
  EXPECT_EQ(queue.RunAll(), 1u);  // the call made after Detach was not even queued
  EXPECT_EQ(calls, 0);            // and the one queued before did not run
  Listeners().CallStatic("drop");

  // Dropping the Listener detaches it too.
  auto destroyed = std::make_shared<int>(0);
  // The only shared_ptr is moved into the handler below, so this expires exactly when the handler
  // is destroyed.
  std::weak_ptr<int> watch = destroyed;
  {
    java::Listener scoped = java::Implement(kSimple, [keep = std::move(destroyed)](Invocation&) {});
    Listeners().CallStatic("hold", scoped.Proxy());
  }
  // Java still holds the proxy at this point, so the handler's life ended with the Listener, not
  // with garbage collection.
  EXPECT_TRUE(watch.expired());
  Listeners().CallStatic("ping");  // safe: nothing to call
  Listeners().CallStatic("drop");
}

TEST(JavaListeners, AReleasedHandlerLivesAsLongAsItsProxy) {
  auto state = std::make_shared<std::atomic<int>>(0);
  std::weak_ptr<std::atomic<int>> watch = state;
  {
    java::Listener listener = java::Implement(kSimple, [state = std::move(state)](Invocation&) { ++*state; });
    // Release hands the handler over to the proxy, so the end of this scope does not detach it,
    // unlike the scoped listener in the test before.
    Listeners().CallStatic("hold", listener.Release());
  }
  Listeners().CallStatic("ping");
  ASSERT_FALSE(watch.expired());
  // One ping gives 1: the call reached the handler although its Listener is gone.
  EXPECT_EQ(watch.lock()->load(), 1);
  Listeners().CallStatic("drop");
  // Garbage collection promises no moment at which an object goes, so it is asked up to 20 times,
  // stopping once the handler has been destroyed.
  for (int i = 0; i < 20 && !watch.expired(); ++i) Listeners().CallStatic("collect");
  EXPECT_TRUE(watch.expired());  // collected with its proxy
}

}  // namespace
