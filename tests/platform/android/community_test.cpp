// Crash reporting over Java, the privacy-policy screen, QQ groups, local notifications and the two
// development components.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "boot/game_core_config.h"
#include "engine/platform/screen.h"
#include "engine/platform/system_info.h"
#include "platform/android/android_fixture.h"
#include "platform/android/java_crash_reporting_agent.h"
#include "platform/android/login_as_online_user.h"
#include "platform/android/notification_manager.h"
#include "platform/android/policy_helper.h"
#include "platform/android/qq_manager.h"
#include "platform/android/server_monobehaviour.h"
#include "platform/bugly.h"

namespace {

using android_test::Record;
using java::Signature;

// An alias of the fixture, so that these tests are grouped under a name of their own.
class Community : public android_test::AndroidPlatform {};

TEST_F(Community, CrashReportingStartsInOrderAndReportsTheThirteenExtrasFromItsOwnThread) {
  // Starts from the detected facts and fixes the identifier, so that the extras can be compared
  // with a known value on any machine.
  engine::SystemFacts facts = engine::SystemInfo::Detect();
  facts.deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
  engine::SystemInfo::SetFacts(facts);
  engine::Screen::SetResolution(1080, 2400);
  // The agent is set before Init, which makes its Java calls through it.
  Bugly::SetAgent(std::make_unique<platform::JavaCrashReportingAgent>());
  Bugly::Init();
  Record calls = Calls();
  ASSERT_EQ(calls.size(), 8u);
  // The first seven calls are compared whole and in order. The eighth passes a listener object, so
  // only the start of its text is checked.
  EXPECT_EQ(
      Record(calls.begin(), calls.begin() + 7),
      (Record{"crashReport.setDebugMode(false)", "crashReport.configureDefault(\"\", \"\", \"\", 0)",
              "crashReport.setAutoReportLevel(5)", "crashReport.setExitAfterReport(false)",
              "crashReport.setLogCallbackEnabled(false)", "crashReport.init(\"" + Bugly::BuglyAppID + "\")",
              "crashReport.enableExceptionHandler()"}));
  EXPECT_EQ(calls[7].rfind("crashReport.setExtrasHandler(host listener", 0), 0u) << calls[7];

  // The service asks for the extras on a thread of its own, twice: two maps, each fresh.
  java::Object crash = Service("crashReport", "()Lcom/zerun/desktop/DesktopCrashReport;");
  Record first, second;
  // Joined at once, so the results are read only after the thread has ended; the thread is there
  // to make the handler run away from the test's own.
  std::thread([&] {
    first = crash.Call<Record>("collectExtras");
    second = crash.Call<Record>("collectExtras");
  }).join();
  // The map comes back flattened as key, value, key, value: 13 extras make 26 strings.
  ASSERT_EQ(first.size(), 26u);
  Record keys;
  // Keys sit at the even positions, each followed by its value. "deviceUId" is the fifth key, at
  // 8, so its value is at 9.
  for (std::size_t i = 0; i < first.size(); i += 2) keys.push_back(first[i]);
  EXPECT_EQ(keys, (Record{"ScreenSolution", "deviceModel", "deviceName", "deviceType", "deviceUId", "gDId",
                          "gDName", "gDVdr", "gDVer", "gDVdrID", "graphicsMemorySize", "systemMemorySize",
                          "engineVersion"}));
  EXPECT_EQ(first[1], "1080x2400");
  EXPECT_EQ(first[9], "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(first, second);
  // Each collection logs two lines, so two collections give the same pair twice.
  EXPECT_EQ(crash.Call<Record>("logged"),
            (Record{"0:extra handler", "2:Package extra data", "0:extra handler", "2:Package extra data"}));

  Run("Host.CrashReportingAgent.Write(3, 'from Lua')");
  EXPECT_EQ(crash.Call<Record>("logged").back(), "3:from Lua");
  // The severity must be from 0 to 6; 9 raises an error in Lua, which pcall catches so that its
  // text can be examined.
  Run("ok, err = pcall(Host.CrashReportingAgent.Write, 9, 'x')");
  EXPECT_NE(Eval<std::string>("err").find("severity 9 is none of 0 (log) to 6 (exception)"),
            std::string::npos);

  // The agent, the resolution and the facts are set through static functions rather than on the
  // fixture's world, so they are put back by hand for the tests that follow.
  Bugly::SetAgent(nullptr);
  engine::Screen::Reset();
  engine::SystemInfo::ResetFacts();
}

TEST_F(Community, ThePolicyScreenAlwaysClearsTheAcceptanceFirst) {
  java::Class policy("com.zerun.PolicyActivity");
  // Answering true beforehand gives the false expected at the end something to overturn.
  policy.CallStatic("answer", true);
  // Takes what the set-up recorded, so that the next Calls() holds only what showing the dialog
  // did.
  Calls();
  Run("Host.PolicyHelper.ShowPolicyDialog()");
  // The order matters here: the acceptance is withdrawn before the screen is started.
  EXPECT_EQ(Calls(), (Record{"PolicyActivity.setPoliciesAccepted(PuzzleActivity, false)",
                             "Context.startActivity(Intent(com.zerun.PolicyActivity))"}));
  java::Object context = Activity();
  EXPECT_FALSE(
      policy.CallStatic<bool>("isPoliciesAccepted", Signature{"(Landroid/content/Context;)Z"}, context));
}

TEST_F(Community, JoiningAQQGroupAndAJavaExceptionReachingLua) {
  EXPECT_TRUE(Eval<bool>("Host.QQ.QQManager.JoinQQGroup('group-key')"));
  java::Object qq = Service("qq", "()Lcom/zerun/desktop/DesktopQQ;");
  // The scripted answer changes to false, so the second join, made from C++, must return what the
  // service says.
  qq.Call("script", false);
  EXPECT_FALSE(QQ::QQManager::JoinQQGroup("group-key"));
  Record calls = Calls();
  EXPECT_EQ(Find(calls, "QQManager.joinQQGroup"), "QQManager.joinQQGroup(PuzzleActivity, \"group-key\")");
  // One call came from Lua and one from C++, both through the same Java method with the same key.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "qq.joinGroup(PuzzleActivity, \"group-key\")"), 2);

  // Now the service throws. The exception has to cross C++ and arrive in Lua as an error that
  // pcall can catch, with the Java class and message in its text.
  qq.Call("scriptFailure", "QQ is not installed");
  Run("ok, err = pcall(Host.QQ.QQManager.JoinQQGroup, 'group-key')");
  EXPECT_FALSE(Eval<bool>("ok"));
  const std::string err = Eval<std::string>("err");
  EXPECT_NE(err.find("java.lang.IllegalStateException: QQ is not installed"), std::string::npos) << err;
}

TEST_F(Community, NotificationsGoOnTheRegisteredChannelAtNowPlusTheDelay) {
  engine::SceneObject& object = world.CreateSceneObject("Notifications");
  NotificationManager& notifications = object.AddComponent<NotificationManager>();
  EXPECT_TRUE(object.IsDontDestroyOnLoad());
  EXPECT_TRUE(Calls().empty());  // the channel comes before the first frame
  // The first step is not what registers the channel's calls in time for AddComponent: the record
  // above is empty until this frame has run.
  world.Step(0.016f);
  EXPECT_EQ(Calls(), (Record{"notifications.registerChannel(\"channel_id\", \"Default Channel\", "
                             "\"Generic Notifications\", 4)"}));
  EXPECT_EQ(notifications.androidNotificationChannel.Importance, 4);

  using namespace std::chrono;
  auto nowMillis = [] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); };
  // The exact moment of sending is unknown, so the clock is read before and after and the fire
  // time must lie between the two, each plus the delay. A delay of 3600 seconds adds 3,600,000 ms.
  for (int delay : {0, 3600}) {
    const auto before = nowMillis();
    notifications.Send("Energy", "Full again", delay);
    const auto after = nowMillis();
    java::Object scheduled = Service("notifications", "()Lcom/zerun/desktop/DesktopNotifications;");
    const std::string last = scheduled.Call<Record>("scheduled").back();
    ASSERT_EQ(last.rfind("channel_id|Energy|Full again|", 0), 0u) << last;
    // The fire time in milliseconds follows the last '|' of "channel|title|body|time".
    const long long fire = std::stoll(last.substr(last.rfind('|') + 1));
    EXPECT_GE(fire, before + delay * 1000LL);
    EXPECT_LE(fire, after + delay * 1000LL);
  }
  EXPECT_TRUE(Logged("Pushing...\nTitle: Energy\nBody: Full again\nDelay: 3600"));
  EXPECT_TRUE(Logged("Will send at "));
  Run(R"(
    local found = Host.SceneObject.Find("Notifications")
    assert(found ~= nil)
  )");
  notifications.CancelAll();
  EXPECT_EQ(Calls().back(), "notifications.cancelAll()");
}

TEST_F(Community, TheDevelopmentComponentsChooseAndLeaveBeforeTheFirstFrame) {
  engine::SceneObject& a = world.CreateSceneObject("login");
  LoginAsOnlineUser& login = a.AddComponent<LoginAsOnlineUser>();
  EXPECT_EQ(login.options, (std::vector<std::string>{
                               GameCoreConfig::EnvironmentTest, GameCoreConfig::EnvironmentPublish,
                               GameCoreConfig::EnvironmentPre, GameCoreConfig::EnvironmentOfficial,
                               GameCoreConfig::EnvironmentUnion, GameCoreConfig::EnvironmentGoogle,
                               GameCoreConfig::EnvironmentGlobal, GameCoreConfig::EnvironmentLicense}));
  // `selected` is an index from zero: 3 picks the fourth option. The eight options end at 7, so 8
  // is out of range and gives an empty string instead of failing.
  login.selected = 3;
  EXPECT_EQ(login.server(), GameCoreConfig::EnvironmentOfficial);
  login.selected = 8;
  EXPECT_EQ(login.server(), "");

  engine::SceneObject& b = world.CreateSceneObject("server");
  ServerMonobehaviour& server = b.AddComponent<ServerMonobehaviour>();
  // The order differs from the login component's: index 3 is Official there and Union here, so an
  // index cannot be carried from one to the other.
  EXPECT_EQ(server.options[3], GameCoreConfig::EnvironmentUnion);
  EXPECT_EQ(server.options[4], GameCoreConfig::EnvironmentOfficial);
  ASSERT_EQ(server.channelOptions.size(), 12u);
  EXPECT_EQ(server.channel(), GameCoreConfig::ChannelEmpty);  // "empty"
  server.channelSelected = 1;
  EXPECT_EQ(server.channel(), GameCoreConfig::ChannelTapTap);

  // The references are taken while both objects exist. The step destroys them, after which `a` and
  // `b` must not be used, but Get() can still be asked and returns null.
  engine::Ref<engine::SceneObject> first(&a), second(&b);
  world.Step(0.016f);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(second.Get(), nullptr);
}

}  // namespace
