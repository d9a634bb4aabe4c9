// Sign-in and age compliance: the store through Lua, one-tap verification with its one pending
// completion, and text-message codes; every answer comes from a Java thread and reaches Lua on the main
// thread in a later frame.
#include <gtest/gtest.h>

#include <thread>

#include "boot/game_core_config.h"
#include "platform/android/android_fixture.h"
#include "platform/android/sdk_helper_sec_verify.h"
#include "platform/android/sdk_helper_sms.h"
#include "platform/android/tap_tap.h"

namespace {

using android_test::Record;

// Each helper fetches the Java object that plays one service. The tests use it to script the next
// answers or to send an event, while the calls under test go through Lua or the C++ helpers.
class SignIn : public android_test::AndroidPlatform {
 protected:
  java::Object Store() { return Service("store", "()Lcom/zerun/desktop/DesktopStore;"); }
  java::Object SecVerify() { return Service("secVerify", "()Lcom/zerun/desktop/DesktopSecVerify;"); }
  java::Object Sms() { return Service("sms", "()Lcom/zerun/desktop/DesktopSms;"); }
};

TEST_F(SignIn, StoreInitSignsInAndChecksTheAccount) {
  Run("Host.TapTap.Init()");
  Record calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  // The record shows a token that is set as <token>, so the expected text depends only on whether
  // ClientToken is empty and doesn't contain the token itself.
  EXPECT_EQ(calls[0], "store.init(\"" + TapTap::ClientId + "\", \"" +
                          (TapTap::ClientToken.empty() ? "" : "<token>") + "\", 0, \"zh_Hans\", " +
                          (GameCoreConfig::IsTestEnvironment() ? "true" : "false") + ", false, false)");
  EXPECT_EQ(calls[1].rfind("store.setComplianceEvents(host listener", 0), 0u) << calls[1];

  Run(R"(
    Host.TapTap.IsLoggedIn(function(none) before = none end)
    Host.TapTap.Login(function(account) signedIn = account end)
  )");
  // Both requests have been made, but neither callback may run inside the call that made it.
  EXPECT_EQ(Eval<bool>("before == nil and signedIn == nil"), true);  // nothing before a frame
  Settle();
  EXPECT_TRUE(Eval<bool>("before"));  // true: the store reports no account
  EXPECT_EQ(Eval<std::string>("signedIn.unionId"), "desktop-union-id");
  EXPECT_EQ(Eval<std::string>("signedIn.accessToken"), "desktop-access-token");  // Lua gets it unchanged
  EXPECT_EQ(Eval<std::string>("signedIn.name"), "Desktop Player");
  EXPECT_TRUE(Logged("登录成功，当前用户 ID：desktop-union-id"));
  Run("Host.TapTap.IsLoggedIn(function(none) after = none end)");
  Settle();
  // The flag says that there is no account, so after the sign-in it turns to false.
  EXPECT_FALSE(Eval<bool>("after"));
  // The first entry belongs to the first IsLoggedIn and the last to the second. Login accounts for
  // the two between: the sign-in, then a query for the account that it hands to Lua.
  EXPECT_EQ(Calls(), (Record{"store.currentAccount()", "store.login([\"public_profile\"])",
                             "store.currentAccount()", "store.currentAccount()"}));

  Run("Host.TapTap.Logout()");
  // Logging out also leaves the compliance module, after the store's own logout.
  EXPECT_EQ(Calls(), (Record{"store.logout()", "store.exitCompliance()"}));
  // Lua was given the access token above, but no log line may hold it. The union id, in contrast,
  // is logged.
  for (const auto& line : Log().Lines()) EXPECT_EQ(line.text.find("desktop-access-token"), std::string::npos);
}

TEST_F(SignIn, ACancelledOrFailedSignInCallsBackWithNoAccount) {
  struct Case {
    int outcome;  // DesktopStore.LOGIN_...
    const char* logged;
  };
  for (const Case& c : {Case{1, "用户取消登录"}, Case{2, "登录失败，出现异常：desktop: store failure"}}) {
    Store().Call("scriptLogin", c.outcome, "desktop: store failure");
    // got is nil both when the callback gets no account and when it is not called. answered tells
    // the two apart.
    Run("answered = false; Host.TapTap.Login(function(account) answered = true; got = account end)");
    Settle();
    EXPECT_TRUE(Eval<bool>("answered and got == nil")) << c.logged;
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
  }
  // A failed account query: only a log line.
  Store().Call("scriptAccountQueryFails", true);
  // Unlike a failed sign-in, a failed query doesn't call back at all, so a caller of IsLoggedIn
  // can't count on an answer.
  Run("checked = false; Host.TapTap.IsLoggedIn(function() checked = true end)");
  Settle();
  EXPECT_FALSE(Eval<bool>("checked"));
  EXPECT_TRUE(Logged("获取用户信息失败 desktop: store failure"));
}

TEST_F(SignIn, ComplianceEventsReachTheCallbackRegisteredLast) {
  Run(R"(
    Host.TapTap.Init()
    events = {}
    Host.TapTap.CheckCompliance(function(code, message) events[#events + 1] = code .. ":" .. message end)
  )");
  Settle();
  // No account: no compliance started, but the callback stays.
  EXPECT_EQ(Find(Calls(), "store.startCompliance"), "");
  Store().Call("emitCompliance", 500, "login success");
  Deliver();
  EXPECT_EQ(Eval<std::string>("table.concat(events, ',')"), "500:login success");
  EXPECT_TRUE(Logged("taptap receive 500 login success"));

  // With an account present, the same CheckCompliance call now also starts the module, with the
  // account's union id.
  Store().Call("setSignedIn", true);
  Run("Host.TapTap.CheckCompliance(function(code, message) latest = code end)");
  Settle();
  EXPECT_EQ(Find(Calls(), "store.startCompliance"), "store.startCompliance(\"desktop-union-id\")");
  Store().Call("emitCompliance", 1030, "time limit");
  Deliver();
  EXPECT_EQ(Eval<int>("latest"), 1030);
  // The new callback replaced the old one, so the second event added nothing to events, which
  // stays at one entry.
  EXPECT_EQ(Eval<int>("#events"), 1);
  // The module's words reach Lua as they are and the log escaped, so they can't forge a line.
  Run("Host.TapTap.CheckCompliance(function(code, message) said = message end)");
  Settle();
  Store().Call("emitCompliance", 9, "ok\n[error] forged");
  Deliver();
  EXPECT_EQ(Eval<std::string>("said"), "ok\n[error] forged");
  // The line break in the message is logged as a backslash and an n, so the text stays on one log
  // line.
  EXPECT_TRUE(Logged("taptap receive 9 ok\\n[error] forged"));
}

TEST_F(SignIn, PaymentLimitAndSubmissionGoStraightToTheComplianceModule) {
  Store().Call("scriptPaymentLimit", 1);
  Store().Call("scriptSubmitFails", true);
  // Each request takes one callback for success and one for failure, and exactly one of the two
  // may run: here success for the limit and failure for the submission.
  Run(R"(
    Host.TapTap.CheckPaymentLimit(600, function(limit) status = limit.status; title = limit.title end,
                                       function(err) limitError = err end)
    Host.TapTap.SubmitPayment(600, function() submitted = true end, function(err) submitError = err end)
  )");
  Settle();
  EXPECT_EQ(Eval<int>("status"), 1);
  EXPECT_EQ(Eval<std::string>("title"), "desktop limit");
  EXPECT_TRUE(Eval<bool>("limitError == nil and submitted == nil"));
  EXPECT_EQ(Eval<std::string>("submitError"), "desktop: submission refused");
  // The amount arrives as given, and no account query comes before either request.
  EXPECT_EQ(Calls(), (Record{"store.checkPaymentLimit(600)", "store.submitPayment(600)"}));
}

TEST_F(SignIn, VerificationAnswersReachLuaOnTheMainThreadInALaterFrame) {
  Run(R"(
    helper = Host.SDKHelperSecVerify.Instance
    results = {}
    helper:PreVerify(function(ok) results[#results + 1] = "pre " .. tostring(ok) end)
  )");
  Record calls = Calls();
  // The consent goes first and the listener is set before the request, so that an answer finds
  // someone to take it. The consent and PreVerify each show as a pair: the agent's entry, then the
  // service's.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0], "SecVerifyAndroidAgent.submitPolicyGrantResult()");
  EXPECT_EQ(calls[1], "secVerify.submitPolicyGrantResult(true)");
  EXPECT_EQ(calls[2].rfind("SecVerifyAndroidAgent.SetListener(host listener", 0), 0u) << calls[2];
  EXPECT_EQ(calls[3], "SecVerifyAndroidAgent.PreVerify()");
  EXPECT_EQ(calls[4], "secVerify.preVerify()");
  EXPECT_FALSE(Eval<bool>("helper:IsPreVerifySucceed()"));

  java::Class("com.zerun.desktop.Answers").CallStatic("drain");  // answered on the service's thread
  // The answer has been given on the Java side but waits for a frame. IsPreVerifySucceed turns
  // true only after the Step below.
  EXPECT_EQ(Eval<int>("#results"), 0);
  world.Step(0.016f);
  EXPECT_EQ(Eval<std::string>("results[1]"), "pre true");
  EXPECT_TRUE(Eval<bool>("helper:IsPreVerifySucceed()"));

  // A success keeps exactly the three entries in their order, whatever the answer's order and extras.
  SecVerify().Call("scriptVerify", true,
                   R"({"operator":"CMCC","extra":"x","token":"t-\"1\"","opToken":"op-1","n":5})");
  Run(R"(helper:Verify(function(ok, data) results[#results + 1] = tostring(ok) .. " " .. data end))");
  Deliver();
  EXPECT_EQ(Eval<std::string>("results[2]"),
            R"(true {"opToken":"op-1","token":"t-\"1\"","operator":"CMCC"})");
  // A failure gives the text as it came.
  SecVerify().Call("scriptVerify", false, R"({"error":"no network"})");
  Run(R"(helper:Verify(function(ok, data) results[#results + 1] = tostring(ok) .. " " .. data end))");
  Deliver();
  EXPECT_EQ(Eval<std::string>("results[3]"), R"(false {"error":"no network"})");
  // A success without its entries can't be used: a failure with the text.
  SecVerify().Call("scriptVerify", true, R"({"opToken":"op-2"})");
  Run(R"(helper:Verify(function(ok, data) results[#results + 1] = tostring(ok) .. " " .. data end))");
  Deliver();
  // The service said true, but token and operator are missing, so the callback gets false together
  // with the unchanged text.
  EXPECT_EQ(Eval<std::string>("results[4]"), R"(false {"opToken":"op-2"})");

  EXPECT_TRUE(Logged("[SecVerify] PreVerify Success"));
  EXPECT_TRUE(Logged("[SecVerify] Verify Fail"));
  // The log may say that a verification succeeded or failed, but not with what: neither the token
  // values nor the failure's text may appear. The third value is the token as it is written in
  // JSON, with its backslashes.
  for (const char* secret : {"op-1", "op-2", "t-\\\"1\\\"", "no network"})
    EXPECT_FALSE(Logged(secret)) << secret;
}

TEST_F(SignIn, TwoVerificationAnswersBeforeAFrameLeaveOnlyTheSecond) {
  std::vector<std::pair<bool, std::string>> seen;
  bool onMain = true;
  // Taken on the test's own thread, to compare with the thread the callback runs on.
  const std::thread::id main = std::this_thread::get_id();
  SDKHelperSecVerify& helper = SDKHelperSecVerify::GetInstance();
  // A scene singleton: on an object named after the class, kept across scene loads.
  EXPECT_EQ(helper.GetSceneObject().Name(), "SDKHelperSecVerify");
  EXPECT_TRUE(helper.GetSceneObject().IsDontDestroyOnLoad());
  EXPECT_EQ(SDKHelperSMS::GetInstance().GetSceneObject().Name(), "SDKHelperSMS");
  // Keeps the service from answering by itself, so that the two answers below are the only ones.
  SecVerify().Call("hold", true);
  helper.Verify([&](bool ok, const std::string& data) {
    onMain = onMain && std::this_thread::get_id() == main;
    seen.emplace_back(ok, data);
  });
  SecVerify().Call("answer", true, R"({"opToken":"a","token":"a","operator":"first"})");
  // No frame runs between the two answers. There is one slot for a pending completion, so this
  // answer takes the place of the first, which is never delivered.
  SecVerify().Call("answer", true, R"({"opToken":"b","token":"b","operator":"second"})");
  Deliver();
  // One more frame, so that a completion run twice would show up as a second entry in seen.
  world.Step(0.016f);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].second, R"({"opToken":"b","token":"b","operator":"second"})");
  EXPECT_TRUE(onMain);
  // The slot is empty again after the completion has run, so later frames have nothing to repeat.
  EXPECT_FALSE(SDKHelperSecVerify::MainThreadAction.Take());
}

TEST_F(SignIn, TextMessageCodesAreSentAndCheckedAndTheCodeIsNeverLogged) {
  // The country code is read before a test sets one, so 86 is the default. GetCode and CommitCode
  // then use the stored number and code, which is why the setters come first.
  Run(R"(
    sms = Host.SDKHelperSMS.Instance
    country = sms:GetCountryCode()
    sms:SetPhoneNumber("13800000000")
    sms:GetCode()
    sms:SetTextCode("9999")
    sms:CommitCode(function(ok) committed = ok end)
  )");
  EXPECT_EQ(Eval<std::string>("country"), "86");
  Record calls = Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].rfind("sms.setHandler(host listener", 0), 0u) << calls[0];
  EXPECT_EQ(calls[1], "sms.submitPolicyGrantResult(true)");
  EXPECT_EQ(calls[2], "sms.getCode(0, \"13800000000\", \"86\", \"" + SDKHelperSMS::TemplateId + "\")");
  // The record doesn't show the digits, only whether they match the code the service expects: 9999
  // doesn't and is refused, while 1234 below does and is accepted.
  EXPECT_EQ(calls[3], "sms.commitCode(\"13800000000\", \"86\", \"<other code>\")");
  Deliver();
  EXPECT_FALSE(Eval<bool>("committed"));
  EXPECT_TRUE(Logged("[SMS] OnResult, success = true, action = GET_CODE, resp = desktop: code sent"));
  EXPECT_TRUE(Logged("[SMS] OnCommitCodeFinished = false"));

  // The phone number is not set again. The helper keeps it from the first chunk, and the record
  // shows it with the new country code.
  Run(R"(
    sms:SetCountryCode("852")
    sms:SetTextCode("1234")
    sms:CommitCode(function(ok) committed = ok end)
  )");
  Deliver();
  EXPECT_TRUE(Eval<bool>("committed"));
  EXPECT_EQ(Calls(), (Record{"sms.commitCode(\"13800000000\", \"852\", \"<expected code>\")"}));
  EXPECT_TRUE(Logged("[SMS] SetCountryCode = 852"));
  EXPECT_TRUE(Logged("[SMS] SetPhoneNumber = 13800000000"));
  // Searches the whole log so far for both codes, the accepted one and the refused one.
  for (const auto& line : Log().Lines()) {
    EXPECT_EQ(line.text.find("1234"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("9999"), std::string::npos) << line.text;
  }

  // A failed send is only logged; the commit callback is not called.
  Sms().Call("scriptSendFails", true);
  // committed is cleared because the last commit left it true. It stays nil only if the failed
  // send doesn't reach that commit's callback.
  Run("committed = nil; sms:GetCode()");
  Deliver();
  EXPECT_TRUE(Logged("[SMS] OnResult, success = false, action = GET_CODE, resp = desktop: sending failed"));
  EXPECT_TRUE(Eval<bool>("committed == nil"));
}

}  // namespace
