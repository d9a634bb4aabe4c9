// The companion classes and the desktop stand-ins of the outside services, driven through the bridge as
// the platform services drive them: each call is recorded, in order, with its arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "java/class.h"
#include "java/error.h"
#include "java/listener.h"
#include "main_queue.h"

namespace {

using java::Class;
using java::Invocation;
using java::Object;
using java::Signature;
using Record = std::vector<std::string>;

const Signature kActivityType{"Landroid/app/Activity;"};
const Signature kContextType{"Landroid/content/Context;"};

class CompanionClasses : public testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before recording starts, so it leaves no entries of its own.
    Class("com.zerun.sdk.Sdks").CallStatic("reset");
    calls_.CallStatic("start");
  }
  void TearDown() override { calls_.CallStatic("stop"); }

  // The calls recorded since the last look.
  Record Calls() { return calls_.CallStatic<Record>("take"); }
  // Lets the stand-ins deliver every answer they owe, then runs what reached the main queue.
  std::size_t Deliver() {
    // The order matters: draining first lets the answers reach the queue, and running the queue
    // first could find it empty. The returned number of callbacks lets a test check how many
    // answers were owed.
    Class("com.zerun.desktop.Answers").CallStatic("drain");
    return queue_.RunAll();
  }
  Object Activity() {
    return Class("com.zerun.engine.EnginePlayer").GetStatic<Object>("currentActivity", kActivityType);
  }
  Object AsContext(const Object& activity) {
    // Class.cast returns the same object and throws if it is not a Context. The record therefore
    // still shows it as PuzzleActivity.
    Object contextClass =
        Class("java.lang.Class")
            .CallStatic<Object>("forName", Signature{"(Ljava/lang/String;)Ljava/lang/Class;"},
                                "android.content.Context");
    return contextClass.Call<Object>("cast", activity);
  }
  // The name is that of a static method on Sdks, and the type is its whole descriptor with the
  // empty parameter list, such as "()Lcom/zerun/desktop/DesktopSms;".
  Object Service(const char* name, const char* type) {
    return Class("com.zerun.sdk.Sdks").CallStatic<Object>(name, Signature{type});
  }

  Class calls_{"com.zerun.bridge.CallRecord"};
  java_test::MainQueue queue_;
  // The fixture is built on the thread that runs the test body, so this is the thread on which
  // queued callbacks are expected.
  const std::thread::id main_ = std::this_thread::get_id();
};

TEST_F(CompanionClasses, DeviceFactsAndSystemUtilities) {
  Class locale("java.util.Locale");
  // The default locale belongs to the whole Java machine, so it is kept and put back for the tests
  // that follow. The checks in between do not return early when they fail, so the restoring line
  // is still reached.
  Object before = locale.CallStatic<Object>("getDefault", Signature{"()Ljava/util/Locale;"});
  locale.CallStatic("setDefault", Signature{"(Ljava/util/Locale;)V"}, locale.New("zh", "CN"));
  Class util("com.zerun.AndroidUtil");
  EXPECT_EQ(util.CallStatic<std::string>("getLocale"), "zh_CN");
  EXPECT_EQ(util.CallStatic<std::string>("getLanguage"), "zh");
  EXPECT_EQ(util.CallStatic<std::string>("getCountry"), "CN");
  locale.CallStatic("setDefault", Signature{"(Ljava/util/Locale;)V"}, before);

  Class system("com.zerun.ZerunAndroidSystemUtil");
  system.CallStatic("Toast", "saved");
  system.CallStatic("IntentJump", "https://example.invalid/page");
  // The figure changes from run to run, so only a lower bound of 2^20 bytes is checked.
  EXPECT_GT(system.CallStatic<std::int64_t>("getMemoryUsed"), 1 << 20);
  EXPECT_EQ(Service("system", "()Lcom/zerun/desktop/DesktopSystem;").Call<Record>("shown"),
            (Record{"toast:saved", "open:https://example.invalid/page"}));
  // A companion call that uses a service is followed directly by the service call it led to. The
  // locale and memory calls are answered without a service, so they stand alone.
  EXPECT_EQ(Calls(),
            (Record{"AndroidUtil.getLocale()", "AndroidUtil.getLanguage()", "AndroidUtil.getCountry()",
                    "ZerunAndroidSystemUtil.Toast(\"saved\")", "system.toast(\"saved\")",
                    "ZerunAndroidSystemUtil.IntentJump(\"https://example.invalid/page\")",
                    "system.openTarget(\"https://example.invalid/page\")",
                    "ZerunAndroidSystemUtil.getMemoryUsed()"}));
  Class("com.zerun.PuzzleActivity");  // the activity class exists
}

// Asking before registration gives empty text and no exception. The record holds arguments and not
// results, so the two getOAID entries look the same although their answers differ.
TEST_F(CompanionClasses, AdvertisingIdentifierBeforeAndAfterRegistering) {
  Class identifier("com.zerun.oaid.DeviceIdentifier");
  Object context = AsContext(Activity());
  const Signature getOaid{"(Landroid/content/Context;)Ljava/lang/String;"};
  EXPECT_EQ(identifier.CallStatic<std::string>("getOAID", getOaid, context), "");
  identifier.CallStatic("register", Signature{"(Landroid/content/Context;)V"}, context);
  EXPECT_EQ(identifier.CallStatic<std::string>("getOAID", getOaid, context),
            "00000000-0000-0000-0000-00000000d35c");
  EXPECT_EQ(Calls(),
            (Record{"DeviceIdentifier.getOAID(PuzzleActivity)", "DeviceIdentifier.register(PuzzleActivity)",
                    "DeviceIdentifier.getOAID(PuzzleActivity)"}));
}

TEST_F(CompanionClasses, VerificationAnswersComeFromAnotherThread) {
  Class agent("com.zerun.login.SecVerifyAndroidAgent");
  const Signature setListener{"(Lcom/zerun/login/SecVerifyAndroidAgent$EventListener;)V"};
  std::vector<std::pair<bool, std::string>> answers;
  bool onMain = true;
  // The dispatcher moves each callback onto the queue. Without it the lambda would run on the
  // answering thread and change the vector while the test might be reading it.
  java::Listener listener = java::Implement(
      "com.zerun.login.SecVerifyAndroidAgent$EventListener",
      [&](Invocation& call) {
        // Once false it stays false, so a single callback on another thread is enough to fail the
        // check at the end.
        onMain = onMain && std::this_thread::get_id() == main_;
        answers.emplace_back(call.Arg(0).Bool(), call.Arg(1).String());
      },
      queue_.Dispatcher());
  agent.CallStatic("submitPolicyGrantResult");
  agent.CallStatic("SetListener", setListener, listener.Proxy());
  agent.CallStatic("PreVerify");
  agent.CallStatic("Verify");
  // One answer for PreVerify and one for Verify.
  EXPECT_EQ(Deliver(), 2u);
  Object verify = Service("secVerify", "()Lcom/zerun/desktop/DesktopSecVerify;");
  // Replaces the answer given to the Verify that follows.
  verify.Call("scriptVerify", false, "{\"error\":\"no network\"}");
  agent.CallStatic("Verify");
  // Two answers to one held request arrive in order.
  verify.Call("hold", true);
  agent.CallStatic("Verify");
  // Only the scripted failure is owed here. The Verify sent after the hold gets no answer until
  // the test supplies one.
  EXPECT_EQ(Deliver(), 1u);
  verify.Call("answer", true, "first");
  verify.Call("answer", true, "second");
  EXPECT_EQ(Deliver(), 2u);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(
      answers,
      (std::vector<std::pair<bool, std::string>>{
          {true, "{}"},
          {true, "{\"opToken\":\"desktop-op-token\",\"token\":\"desktop-token\",\"operator\":\"desktop\"}"},
          {false, "{\"error\":\"no network\"}"},
          {true, "first"},
          {true, "second"}}));
  Record calls = Calls();
  // The range below reaches five entries into the record, which would be undefined if it were
  // shorter, so this check has to stop the test.
  ASSERT_GE(calls.size(), 5u);
  // The listener is recorded by its toString text, which is not known in advance, so the expected
  // entry is built from the same proxy.
  EXPECT_EQ(
      Record(calls.begin(), calls.begin() + 5),
      (Record{"SecVerifyAndroidAgent.submitPolicyGrantResult()", "secVerify.submitPolicyGrantResult(true)",
              "SecVerifyAndroidAgent.SetListener(" + listener.Proxy().Call<std::string>("toString") + ")",
              "SecVerifyAndroidAgent.PreVerify()", "secVerify.preVerify()"}));
}

TEST_F(CompanionClasses, AlipayResultsReachTheListenerSetLast) {
  Object agent = Class("com.zerun.pay.APAndroidAgent")
                     .CallStatic<Object>("getInstance", Signature{"()Lcom/zerun/pay/APAndroidAgent;"});
  Object activity = Activity();
  // Both fields are filled before paying: the activity shows up as the first argument of the
  // service call recorded below.
  agent.Set("context", kContextType, activity);
  agent.Set("activity", kActivityType, activity);
  std::vector<std::string> first, second;
  // The inner lambda refers to the vector that was passed in, not to the parameter. Both vectors
  // are declared before the listeners and so outlive them.
  auto make = [&](std::vector<std::string>& into) {
    return java::Implement(
        "com.zerun.pay.APAndroidAgent$OnPayFinishedListener",
        [&into](Invocation& call) { into.push_back(call.Arg(0).String()); }, queue_.Dispatcher());
  };
  const Signature setListener{"(Lcom/zerun/pay/APAndroidAgent$OnPayFinishedListener;)V"};
  java::Listener one = make(first);
  Class("com.zerun.pay.APAndroidAgent").CallStatic("setListener", setListener, one.Proxy());
  agent.Call("pay", "order=1&sign=abc");
  // The first result is delivered before the listener is replaced. Left until later, it could
  // reach the second listener.
  EXPECT_EQ(Deliver(), 1u);
  java::Listener two = make(second);
  Class("com.zerun.pay.APAndroidAgent").CallStatic("setListener", setListener, two.Proxy());
  Service("alipay", "()Lcom/zerun/desktop/DesktopAlipay;").Call("script", "desktop:cancelled");
  agent.Call("pay", "order=2");
  EXPECT_EQ(Deliver(), 1u);
  EXPECT_EQ(first, Record{"desktop:paid"});
  EXPECT_EQ(second, Record{"desktop:cancelled"});
  // Entry 1 is the setListener call, whose text holds the proxy, so the check goes from entry 0 to
  // entry 2. Entry 3 shows the order text handed on unchanged.
  Record calls = Calls();
  EXPECT_EQ(calls[0], "APAndroidAgent.getInstance()");
  EXPECT_EQ(calls[2], "APAndroidAgent.pay(\"order=1&sign=abc\")");
  EXPECT_EQ(calls[3], "alipay.pay(PuzzleActivity, \"order=1&sign=abc\")");
}

TEST_F(CompanionClasses, WeChatPayRegistersWithItsFieldsAndReportsCodes) {
  Object agent = Class("com.zerun.pay.WXAndroidAgent")
                     .CallStatic<Object>("getInstance", Signature{"()Lcom/zerun/pay/WXAndroidAgent;"});
  EXPECT_TRUE(agent.Call<bool>("isWXAppInstalled"));  // before any set-up
  // The agent takes its settings from fields and not from arguments. They have to be set before
  // register, which records them as name=value pairs.
  agent.Set("APP_ID", std::string("wx-app"));
  agent.Set("PARTNER_ID", std::string("partner-1"));
  agent.Set("context", kContextType, Activity());
  agent.Call("register");
  std::vector<std::int32_t> codes;
  java::Listener listener = java::Implement(
      "com.tolva.rized2.tt.wxapi.WXPayEntryActivity$OnPayFinishedListener",
      [&](Invocation& call) { codes.push_back(call.Arg(0).Int()); }, queue_.Dispatcher());
  // The listener is set on the entry activity class, although the payment is started through the
  // agent.
  Class("com.tolva.rized2.tt.wxapi.WXPayEntryActivity")
      .CallStatic("setListener",
                  Signature{"(Lcom/tolva/rized2/tt/wxapi/WXPayEntryActivity$OnPayFinishedListener;)V"},
                  listener.Proxy());
  agent.Call("pay", "prepay-1", "sign-1", "nonce-1", "1700000000");
  // Scripted before the first result is delivered, yet it affects only the second payment: the
  // codes come out as 0 and then -2.
  Service("weChatPay", "()Lcom/zerun/desktop/DesktopWeChatPay;").Call("script", -2);
  agent.Call("pay", "prepay-2", "sign-2", "nonce-2", "1700000001");
  EXPECT_EQ(Deliver(), 2u);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{0, -2}));
  Record calls = Calls();
  // Entries up to index 6 are read below, so a shorter record has to stop the test here.
  ASSERT_GE(calls.size(), 7u);
  EXPECT_EQ(
      calls[2],
      "WXAndroidAgent.register(\"APP_ID=wx-app\", \"PARTNER_ID=partner-1\", \"context=PuzzleActivity\")");
  EXPECT_EQ(calls[3], "weChatPay.register(PuzzleActivity, \"wx-app\")");
  EXPECT_EQ(calls[5], "WXAndroidAgent.pay(\"prepay-1\", \"sign-1\", \"nonce-1\", \"1700000000\")");
  // The service gets the app and partner ids from the agent's fields, placed ahead of the four
  // arguments passed to pay.
  EXPECT_EQ(
      calls[6],
      "weChatPay.pay(\"wx-app\", \"partner-1\", \"prepay-1\", \"sign-1\", \"nonce-1\", \"1700000000\")");
}

TEST_F(CompanionClasses, PaymentDialogTellsTheMethodTapped) {
  // The setters return the dialog for chaining. JNI needs the return type in the descriptor even
  // where the result is dropped, as it is here.
  const Signature builder{
      "(Lcom/zerun/androidlib/pay/PayDialog$OnPayClickListener;)Lcom/zerun/androidlib/pay/PayDialog;"};
  struct Case {
    // Which payment methods the dialog offers; the two lists below hold the expected answers and
    // the expected calls that switch the methods on.
    bool wx, ali;
    std::vector<std::int32_t> tapped;
    Record calls;
  };
  const Case cases[] = {
      {true, true, {1}, {"PayDialog.haveWXPay(true)", "PayDialog.haveAliPay(true)"}},
      {false, true, {2}, {"PayDialog.haveAliPay(true)"}},
      {false, false, {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> tapped;
    java::Listener listener = java::Implement(
        "com.zerun.androidlib.pay.PayDialog$OnPayClickListener",
        [&](Invocation& call) { tapped.push_back(call.Arg(0).Int()); }, queue_.Dispatcher());
    Object dialog =
        Class("com.zerun.androidlib.pay.PayDialog").New(Signature{"(Landroid/app/Activity;)V"}, Activity());
    dialog.Call("setListener", builder, listener.Proxy());
    dialog.Call("setData", Signature{"(D)Lcom/zerun/androidlib/pay/PayDialog;"}, 6.0);
    // The setter is called only for a method on offer. One left out still reaches the chooser as
    // false, as the last expected entry shows.
    if (c.wx) dialog.Call("haveWXPay", Signature{"(Z)Lcom/zerun/androidlib/pay/PayDialog;"}, true);
    if (c.ali) dialog.Call("haveAliPay", Signature{"(Z)Lcom/zerun/androidlib/pay/PayDialog;"}, true);
    dialog.Call("show");
    // The number of callbacks is not checked, since it depends on the case: one after a tap, none
    // without.
    Deliver();
    EXPECT_EQ(tapped, c.tapped);
    // Built up in call order: construction, listener, price, the methods switched on, show, and
    // then the chooser with the price and both flags.
    Record expected{"PayDialog.<init>(PuzzleActivity)",
                    "PayDialog.setListener(" + listener.Proxy().Call<std::string>("toString") + ")",
                    "PayDialog.setData(6.0)"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    expected.push_back("PayDialog.show()");
    expected.push_back("paymentChooser.show(PuzzleActivity, 6.0, " + std::string(c.wx ? "true" : "false") +
                       ", " + (c.ali ? "true" : "false") + ")");
    // Taking the calls also empties the record, so the next case starts with a fresh one.
    EXPECT_EQ(Calls(), expected);
  }
}

TEST_F(CompanionClasses, PolicyScreenAndCommunity) {
  Object activity = Activity();
  Object context = AsContext(activity);
  Class policy("com.zerun.PolicyActivity");
  policy.CallStatic("answer", true);
  // Overrides the acceptance given just before, so the check below must read false.
  policy.CallStatic("setPoliciesAccepted", Signature{"(Landroid/content/Context;Z)V"}, context, false);
  EXPECT_FALSE(
      policy.CallStatic<bool>("isPoliciesAccepted", Signature{"(Landroid/content/Context;)Z"}, context));
  // The policy Class object is passed as the java.lang.Class parameter, and the recorded intent
  // names it as its target.
  Object intent = Class("android.content.Intent")
                      .New(Signature{"(Landroid/content/Context;Ljava/lang/Class;)V"}, context, policy);
  activity.Call("startActivity", Signature{"(Landroid/content/Intent;)V"}, intent);

  Object qq =
      Class("com.bridge.QQManager").CallStatic<Object>("getInstance", Signature{"()Lcom/bridge/QQManager;"});
  const Signature join{"(Landroid/app/Activity;Ljava/lang/String;)Z"};
  EXPECT_TRUE(qq.Call<bool>("joinQQGroup", join, activity, "group-key"));
  // Makes the next join report failure. The two attempts leave the same pair of entries, because
  // only the result differs.
  Service("qq", "()Lcom/zerun/desktop/DesktopQQ;").Call("script", false);
  EXPECT_FALSE(qq.Call<bool>("joinQQGroup", join, activity, "group-key"));
  // Asking isPoliciesAccepted leaves no entry, so the setter is followed directly by the start of
  // the activity.
  EXPECT_EQ(
      Calls(),
      (Record{"PolicyActivity.answer(true)", "PolicyActivity.setPoliciesAccepted(PuzzleActivity, false)",
              "Context.startActivity(Intent(com.zerun.PolicyActivity))", "QQManager.getInstance()",
              "QQManager.joinQQGroup(PuzzleActivity, \"group-key\")",
              "qq.joinGroup(PuzzleActivity, \"group-key\")",
              "QQManager.joinQQGroup(PuzzleActivity, \"group-key\")",
              "qq.joinGroup(PuzzleActivity, \"group-key\")"}));
}

TEST_F(CompanionClasses, ServicesTheHostCallsDirectly) {
  // Crash reporting asks the host for a report's extras on its own thread.
  Object crash = Service("crashReport", "()Lcom/zerun/desktop/DesktopCrashReport;");
  // No dispatcher is given, because the caller needs the returned list at once. A callback put on
  // the main queue would run too late to supply it.
  java::Listener extras =
      java::Implement("com.zerun.sdk.CrashReportService$ExtrasHandler", [](Invocation& call) {
        // A flat list in which names and values alternate.
        call.Return(java::Value(Record{"ScreenSolution", "1080x2400", "deviceModel", "desktop"}));
      });
  crash.Call("setExtrasHandler", Signature{"(Lcom/zerun/sdk/CrashReportService$ExtrasHandler;)V"},
             extras.Proxy());
  EXPECT_EQ(crash.Call<Record>("collectExtras"),
            (Record{"ScreenSolution", "1080x2400", "deviceModel", "desktop"}));

  // Text-message codes: a commit succeeds with the expected code only.
  std::vector<std::string> results;
  // One lambda serves both callback methods, so the method name is stored with the number and the
  // text. The results show 1 for a requested code and 2 for a committed one, whether accepted or
  // refused.
  java::Listener handler = java::Implement(
      "com.zerun.sdk.SmsService$Handler",
      [&](Invocation& call) {
        results.push_back(call.Method() + " " + std::to_string(call.Arg(0).Int()) + " " +
                          call.Arg(1).String());
      },
      queue_.Dispatcher());
  Object sms = Service("sms", "()Lcom/zerun/desktop/DesktopSms;");
  sms.Call("setHandler", Signature{"(Lcom/zerun/sdk/SmsService$Handler;)V"}, handler.Proxy());
  sms.Call("getCode", 0, "13800000000", "86", "12345678");
  sms.Call("commitCode", "13800000000", "86", "1234");
  // This code is refused, and it is also the text searched for in the record at the end. The
  // accepted one could not serve there, since 1234 is also part of the 12345678 in the getCode
  // entry.
  sms.Call("commitCode", "13800000000", "86", "9999");
  Deliver();
  EXPECT_EQ(results, (Record{"onComplete 1 desktop: code sent", "onComplete 2 desktop: code accepted",
                             "onError 2 desktop: wrong code"}));

  // The store: a cancelled sign-in, then a signed-in account's union id.
  std::vector<std::string> store;
  java::Listener account = java::Implement(
      "com.zerun.sdk.StoreService$AccountResult",
      [&](Invocation& call) {
        std::string what = call.Method();
        // Arguments are read for onAccount only, and a null account means that nobody is signed
        // in, so it is tested before the object is used.
        if (call.Method() == "onAccount") {
          what += call.Arg(0).IsNull() ? " none" : " " + call.Arg(0).AsObject().Get<std::string>("unionId");
        }
        store.push_back(what);
      },
      queue_.Dispatcher());
  Object s = Service("store", "()Lcom/zerun/desktop/DesktopStore;");
  const Signature login{"([Ljava/lang/String;Lcom/zerun/sdk/StoreService$AccountResult;)V"};
  const Signature current{"(Lcom/zerun/sdk/StoreService$AccountResult;)V"};
  // Four requests follow, with one answer each: nobody signed in, a cancelled login, a successful
  // login, and then the same account again when the current one is asked for.
  s.Call("currentAccount", current, account.Proxy());
  s.Call("scriptLogin", 1, "");
  s.Call("login", login, Record{"public_profile"}, account.Proxy());
  s.Call("scriptLogin", 0, "");
  s.Call("login", login, Record{"public_profile"}, account.Proxy());
  s.Call("currentAccount", current, account.Proxy());
  // The answers are delivered together, and the list still has to match the order of the requests.
  Deliver();
  EXPECT_EQ(store, (Record{"onAccount none", "onCancel", "onAccount desktop-union-id",
                           "onAccount desktop-union-id"}));

  // Local notifications on a registered channel.
  Object notifications = Service("notifications", "()Lcom/zerun/desktop/DesktopNotifications;");
  notifications.Call("registerChannel", "channel_id", "Default Channel", "Generic Notifications", 4);
  // The time does not fit in 32 bits, so it has to be passed as std::int64_t.
  notifications.Call("schedule", "channel_id", "Title", "Body", std::int64_t{1700000000000});
  EXPECT_EQ(notifications.Call<Record>("scheduled"), Record{"channel_id|Title|Body|1700000000000"});
  // This channel was never registered, so scheduling on it raises a Java exception.
  EXPECT_THROW(notifications.Call("schedule", "other", "T", "B", std::int64_t{0}), java::JavaError);

  // Several services wrote to this record, so single entries are searched for instead of comparing
  // the whole list.
  Record calls = Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "store.login([\"public_profile\"])"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "sms.getCode(0, \"13800000000\", \"86\", \"12345678\")"),
            calls.end());
  // The code the player typed is never recorded.
  for (const std::string& call : calls) EXPECT_EQ(call.find("9999"), std::string::npos) << call;
}

}  // namespace
