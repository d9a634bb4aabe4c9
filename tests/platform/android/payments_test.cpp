// Payments: the Alipay and WeChat Pay agents and the payment-method dialog, their Java calls in order,
// and their results on the main thread, also when many Java threads answer at once.
#include <gtest/gtest.h>

#include <set>

#include "boot/game_core_config.h"
#include "platform/android/android_fixture.h"
#include "platform/android/ap_agent.h"
#include "platform/android/wx_agent.h"

namespace {

using android_test::Record;
using java::Signature;

// Adds nothing to the shared fixture. Deliver() brings the Java answers through to their
// callbacks. Tests that need to look in between drain the answers and step the world by hand.
class Payments : public android_test::AndroidPlatform {};

TEST_F(Payments, AlipayOrdersGoToTheAgentAndResultsReachTheCallbackSetLast) {
  // first and second are Lua globals, so the later chunks and Eval can still reach them.
  Run(R"(
    first, second = {}, {}
    Host.APAgent.Init(function(result) first[#first + 1] = result end)
    Host.APAgent.Pay("order=1&sign=abc")
  )");
  Record calls = Calls();
  // The Java agent is made once and kept, so getInstance is recorded only if nothing made the
  // agent earlier. The record then has 4 entries and at is 1; otherwise it has 3 and at is 0.
  ASSERT_EQ(calls.size(), 3u + (calls[0] == "APAndroidAgent.getInstance()" ? 1u : 0u));
  const std::size_t at = calls.size() - 3;
  // rfind with position 0 can match only at the start, so a result of 0 means "starts with". The
  // text after the prefix is left unchecked.
  EXPECT_EQ(calls[at].rfind("APAndroidAgent.setListener(host listener", 0), 0u) << calls[at];
  EXPECT_EQ(calls[at + 1], "APAndroidAgent.pay(\"order=1&sign=abc\")");
  EXPECT_EQ(calls[at + 2], "alipay.pay(PuzzleActivity, \"order=1&sign=abc\")");
  // Both fields point at the activity the game runs in.
  EXPECT_TRUE(APAgent::JavaAgent()
                  .Get<java::Object>("context", Signature{"Landroid/content/Context;"})
                  .SameAs(Activity()));
  EXPECT_TRUE(APAgent::JavaAgent()
                  .Get<java::Object>("activity", Signature{"Landroid/app/Activity;"})
                  .SameAs(Activity()));
  // The drain lets the Java side finish answering, yet the callback has not run: the result waits
  // for the main thread, and only the next Step hands it over.
  java::Class("com.zerun.desktop.Answers").CallStatic("drain");
  EXPECT_EQ(Eval<int>("#first"), 0);
  world.Step(0.016f);
  EXPECT_EQ(Eval<std::string>("first[1]"), "desktop:paid");

  // The scripted answer stays in force, so order=3 further down is cancelled as well.
  Service("alipay", "()Lcom/zerun/desktop/DesktopAlipay;").Call("script", "desktop:cancelled");
  Run(R"(
    Host.APAgent.Init(function(result) second[#second + 1] = result end)
    Host.APAgent.Pay("order=2")
  )");
  Deliver();
  // The second Init replaced the callback, so the first list still holds only its one result.
  EXPECT_EQ(Eval<int>("#first"), 1);
  EXPECT_EQ(Eval<std::string>("second[1]"), "desktop:cancelled");
  EXPECT_EQ(Find(Calls(), "APAndroidAgent.getInstance"), "");  // made once, kept

  // A result that came to a listener before the next Init still goes to that listener's callback.
  Run(R"(
    Host.APAgent.Init(function(result) first[#first + 1] = result end)
    Host.APAgent.Pay("order=3")
  )");
  // The result has come to the first listener but no frame has run. The Init that follows must not
  // redirect it: the Step after that adds it to first, and second stays at one entry.
  java::Class("com.zerun.desktop.Answers").CallStatic("drain");
  Run("Host.APAgent.Init(function(result) second[#second + 1] = result end)");
  world.Step(0.016f);
  EXPECT_EQ(Eval<std::string>("first[2]"), "desktop:cancelled");
  EXPECT_EQ(Eval<int>("#second"), 1);
}

TEST_F(Payments, WeChatPayRegistersWithItsIdsAndReportsResultCodes) {
  // Asking before Init still makes the agent and answers.
  EXPECT_TRUE(Eval<bool>("Host.WXAgent.IsWXAppInstalled()"));
  Run(R"(
    codes = {}
    Host.WXAgent.Init("wx-app", "partner-1", function(code) codes[#codes + 1] = code end)
    Host.WXAgent.Pay("prepay-1", "sign-1", "nonce-1", "1700000000")
  )");
  // Entries are looked up by their text here, not by position, so other calls in the record don't
  // matter.
  Record calls = Calls();
  EXPECT_EQ(
      Find(calls, "WXAndroidAgent.register"),
      "WXAndroidAgent.register(\"APP_ID=wx-app\", \"PARTNER_ID=partner-1\", \"context=PuzzleActivity\")");
  EXPECT_EQ(
      Find(calls, "WXPayEntryActivity.setListener").rfind("WXPayEntryActivity.setListener(host listener", 0),
      0u);
  EXPECT_EQ(Find(calls, "WXAndroidAgent.pay"),
            "WXAndroidAgent.pay(\"prepay-1\", \"sign-1\", \"nonce-1\", \"1700000000\")");
  // The agent is given four values by Pay and passes on six, putting the two ids it got at Init in
  // front.
  EXPECT_EQ(
      Find(calls, "weChatPay.pay"),
      "weChatPay.pay(\"wx-app\", \"partner-1\", \"prepay-1\", \"sign-1\", \"nonce-1\", \"1700000000\")");
  // The first payment has not been delivered yet when -2 is scripted, and it still reports 0. The
  // single Deliver below brings both results in the order of the payments: 0,-2.
  Service("weChatPay", "()Lcom/zerun/desktop/DesktopWeChatPay;").Call("script", -2);
  Run(R"(Host.WXAgent.Pay("prepay-2", "sign-2", "nonce-2", "1700000001"))");
  Deliver();
  EXPECT_EQ(Eval<std::string>("table.concat(codes, ',')"), "0,-2");
}

TEST_F(Payments, ResultsFromEightJavaThreadsAtOnceAllReachLuaOnTheMainThread) {
  constexpr int kThreads = 8;
  constexpr int kEach = 250;
  // codes counts the arrivals of each code and count counts them all, so a loss and a repeat can
  // be told apart.
  Run(R"(
    codes, count = {}, 0
    Host.WXAgent.Init("wx-app", "partner-1", function(code) codes[code] = (codes[code] or 0) + 1; count = count + 1 end)
  )");
  java::Class("com.zerun.bridge.CallRecord").CallStatic("stop");  // 2,000 results need no record
  // Eight threads make 250 calls each, with codes 0 to 1999. The checks below rely on this call
  // returning only after the threads have made all their calls.
  java::Class("com.zerun.fixture.Crowd")
      .CallStatic("callStatic", "com.tolva.rized2.tt.wxapi.WXPayEntryActivity", "onPayResult", kThreads,
                  kEach);
  EXPECT_EQ(Eval<int>("count"), 0);  // nothing ran on the Java threads
  // One frame has to hand over the whole queue, all 2,000 results, and not one result per frame.
  world.Step(0.016f);
  // The total alone is not enough: one code lost and another delivered twice would also give
  // 2,000. The loop over codes rules that out.
  EXPECT_EQ(Eval<int>("count"), kThreads * kEach);
  // Every code once: none lost, none twice.
  Run(R"(
    distinct = 0
    for code, n in pairs(codes) do
      assert(n == 1, "code " .. code .. " arrived " .. n .. " times")
      distinct = distinct + 1
    end
  )");
  EXPECT_EQ(Eval<int>("distinct"), kThreads * kEach);
  EXPECT_TRUE(Eval<bool>("codes[0] == 1 and codes[1999] == 1"));
}

TEST_F(Payments, TheDialogOffersTheMethodsTheBuildEnablesAndReportsTheTap) {
  struct Case {
    bool wx, ali;
    Record offered;
    int tapped;  // the stand-in taps the first method offered
  };
  // An enabled method gets its have... call with true, and a disabled one gets no call at all.
  // With neither enabled nothing is tapped, and chosen keeps its starting value of -1.
  const Case cases[] = {
      {true, true, {"PayDialog.haveWXPay(true)", "PayDialog.haveAliPay(true)"}, 1},
      {false, true, {"PayDialog.haveAliPay(true)"}, 2},
      {true, false, {"PayDialog.haveWXPay(true)"}, 1},
      {false, false, {}, -1},
  };
  // The flags are static and shared with other tests, so their values are kept here and put back
  // after the loop.
  const bool wx = GameCoreConfig::PM_WX_ENABLED, ali = GameCoreConfig::PM_AP_ENABLED;
  for (const Case& c : cases) {
    GameCoreConfig::PM_WX_ENABLED = c.wx;
    GameCoreConfig::PM_AP_ENABLED = c.ali;
    // chosen is set back to -1 in each round, so a tap left from the round before can't pass for a
    // new one. The whole number 6 reaches Java as 6.0.
    Run(R"(
      chosen = -1
      Host.Zerun.PM.DefaultPaymentMethodSelector():OnShow(6, function(method) chosen = method end)
    )");
    Record calls = Calls();
    // The first three entries are the same in each case and are read by index, and the rest are
    // copied from the fourth on. With both methods enabled there are 7 entries, with neither there
    // are 5.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "PayDialog.<init>(PuzzleActivity)");
    EXPECT_EQ(calls[1].rfind("PayDialog.setListener(host listener", 0), 0u) << calls[1];
    EXPECT_EQ(calls[2], "PayDialog.setData(6.0)");
    Record expected = c.offered;
    expected.push_back("PayDialog.show()");
    expected.push_back(std::string("paymentChooser.show(PuzzleActivity, 6.0, ") + (c.wx ? "true" : "false") +
                       ", " + (c.ali ? "true" : "false") + ")");
    EXPECT_EQ(Record(calls.begin() + 3, calls.end()), expected);
    Deliver();
    EXPECT_EQ(Eval<int>("chosen"), c.tapped);
  }
  GameCoreConfig::PM_WX_ENABLED = wx;
  GameCoreConfig::PM_AP_ENABLED = ali;
  // A dialog that nobody answers keeps no frames waiting.
  EXPECT_FALSE(world.HasPendingWork());
}

TEST_F(Payments, AResultAfterTheWorldHasEndedGoesNowhere) {
  // seen lives outside the inner scope, so a callback run too late would raise the count and not
  // touch a dead variable.
  int seen = 0;
  {
    // Init is called while this inner world exists. The closing brace ends the world but leaves
    // the Java side with its listener, which then gets the result 7.
    engine::World other;
    WXAgent::Init("wx-app", "partner-1", [&](int) { ++seen; });
  }
  java::Class("com.tolva.rized2.tt.wxapi.WXPayEntryActivity").CallStatic("onPayResult", 7);
  // Stepping the fixture's world gives a wrongly queued result its chance to run before the count
  // is checked.
  world.Step(0.016f);
  EXPECT_EQ(seen, 0);
}

}  // namespace
