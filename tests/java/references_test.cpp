// Every JNI reference the bridge makes is let go: an object whose reference leaked would stay alive.
#include <gtest/gtest.h>

#include "java/class.h"
#include "java/listener.h"

namespace {

using java::Class;
using java::Object;

TEST(JavaReferences, NothingTheBridgeTouchedStaysAlive) {
  Class tracked("com.zerun.fixture.Tracked");
  Class fixture("com.zerun.fixture.Fixture");
  tracked.CallStatic("clear");
  for (int i = 0; i < 200; ++i) {
    Object made = tracked.CallStatic<Object>("make");                         // object results
    fixture.CallStatic<Object>("identity", made);                             // object arguments and results
    made.Call<std::int32_t>("increment");                                     // instance calls
    made.Set("label", std::string("relabelled"));                             // field writes with text
    made.Get<std::string>("label");                                           // field reads with text
    Object copy = made.Copy();                                                // copies
    tracked.CallStatic<std::string>("makeText");                              // text results
    tracked.CallStatic<std::vector<std::string>>("makeTexts");                // String[] results
    tracked.CallStatic("makeText", java::Signature{"()Ljava/lang/String;"});  // results dropped
    java::Listener listener = java::Implement("com.zerun.fixture.Listeners$Simple", [](java::Invocation&) {});
    tracked.CallStatic("watch", listener.Proxy());  // proxies of detached listeners
    Class("com.zerun.fixture.Listeners")
        .CallStatic("ping", java::Signature{"(Lcom/zerun/fixture/Listeners$Simple;Ljava/lang/String;)V"},
                    listener.Proxy(), "arguments");  // a listener's arguments
  }
  EXPECT_EQ(tracked.CallStatic<std::int32_t>("watched"), 200 * 5);
  EXPECT_EQ(tracked.CallStatic<std::int32_t>("alive"), 0);
}

TEST(JavaReferences, MovesLeaveNothingBehind) {
  Class tracked("com.zerun.fixture.Tracked");
  tracked.CallStatic("clear");
  {
    Object a = tracked.CallStatic<Object>("make");
    Object b = std::move(a);
    EXPECT_TRUE(a.IsNull());  // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract
    Object c;
    c = std::move(b);
    c = tracked.CallStatic<Object>("make");  // assignment lets go of the object held before
    EXPECT_EQ(tracked.CallStatic<std::int32_t>("alive"), 1);
  }
  EXPECT_EQ(tracked.CallStatic<std::int32_t>("alive"), 0);
}

}  // namespace
