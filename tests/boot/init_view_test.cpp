#include "boot/init_view.h"

#include <gtest/gtest.h>

#include <regex>

#include "boot/boot_download.h"
#include "boot/boot_scene.h"
#include "boot/boot_world.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "luahost/lua_manager.h"
#include "platform/bugly.h"
#include "platform/recording_crash_agent.h"

namespace {

using engine::Vector3;

// Stands for the code update: counts how often the view started it.
struct RecordingDownload final : BootDownload {
  // A counter and not a flag, so that a second start is noticed too.
  int started = 0;
  void ActiveDownload() override { ++started; }
};

class InitViewTest : public boot_test::BootWorld {
 protected:
  // The boot scene of a channel: "Lua Manager" with the stand-in and LuaManager, then "Canvas".
  InitView& Build(const std::string& channel = "taptap") {
    engine::SceneObject& manager = world.CreateSceneObject("Lua Manager");
    download = &manager.AddComponent<RecordingDownload>();
    manager.AddComponent<LuaManager>();
    // Remembers the view as well as returning it. The helpers below go through that pointer, so
    // Build has to run before any of them.
    return *(view = &boot::BuildBootCanvas(world, channel));
  }
  const InitView::References& Refs() const { return view->Refs(); }
  bool WindowShown() const { return Refs().retryWindowGo->ActiveSelf(); }
  bool ButtonShown() const { return Refs().retryConfirmButton->GetSceneObject().ActiveSelf(); }
  std::string Title() const { return Refs().errorTitleText->GetText(); }
  std::string Message() const { return Refs().errorInfoText->GetText(); }
  std::string Label() const { return Refs().retryConfirmButtonText->GetText(); }
  bool Press() { return Refs().retryConfirmButton->Press(); }

  RecordingDownload* download = nullptr;
  InitView* view = nullptr;
};

TEST_F(InitViewTest, CreationSetsTheTextsDetachesTheMaskAndStartsTheUpdateAfterItsWait) {
  auto agent = std::make_unique<platform_test::RecordingCrashAgent>();
  // Fetched before the agent is handed over; usable as long as that agent stays installed, which
  // is until the end of this test.
  auto* calls = &agent->calls;
  Bugly::SetAgent(std::move(agent));
  Build();
  EXPECT_EQ(InitView::Instance(), view);

  engine::SceneObject& mask = *Refs().ScreenAdaptMask;
  EXPECT_EQ(mask.GetTransform().Parent(), nullptr);
  EXPECT_TRUE(mask.IsDontDestroyOnLoad());
  EXPECT_EQ(Label(), "Retry");
  EXPECT_EQ(Title(), "Error");
  EXPECT_EQ(Refs().loadingText->GetText(), "Updating");
  EXPECT_TRUE(Refs().healthAdviceGO->GetSceneObject().ActiveSelf());
  EXPECT_FALSE(calls->empty()) << "crash reporting was started";
  int probes = 0;
  for (const auto& line : log.Lines()) {
    // regex_match has to cover the whole line. The digits at the end vary, so they are matched by
    // pattern, and exactly one such line is expected.
    if (std::regex_match(line.text, std::regex(R"(\[bootprobe\] BeforeCodeUpdater\d+)"))) ++probes;
  }
  EXPECT_EQ(probes, 1);

  // The start routine waits 0.015 s: not yet after 1/128 s, once after 1/64 s more.
  world.Step(1.0f / 128);
  // About 0.0078 s have passed, less than the wait; the next step brings it to about 0.0234 s.
  EXPECT_EQ(download->started, 0);
  world.Step(1.0f / 64);
  EXPECT_EQ(download->started, 1);
  // Further frames must not start the update a second time.
  Step(10);
  EXPECT_EQ(download->started, 1);
  Bugly::SetAgent(nullptr);
}

TEST_F(InitViewTest, CrashReportingThatFailsIsLoggedAndTheStartGoesOn) {
  auto agent = std::make_unique<platform_test::RecordingCrashAgent>();
  // Makes the agent fail at its start. The view has to log that and carry on, since a broken crash
  // reporter must not keep the game from booting.
  agent->failOn = "Start";
  Bugly::SetAgent(std::move(agent));
  Build();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Init Bugly Failed"));
  // Two frames of 1/64 s are about 0.031 s, past the start routine's wait of 0.015 s.
  Step(2);
  EXPECT_EQ(download->started, 1);
  Bugly::SetAgent(nullptr);
}

TEST_F(InitViewTest, NarrowScreensShrinkBothWindowsAndWiderOnesLeaveThem) {
  struct Case {
    int width, height;
    float scale;
  };
  // The proportion decides, not the width: 720 pixels appear with both results. 1080x2400 and
  // 720x1600 are both 0.45 wide for a height of 1 and shrink to 0.8; 720x1280 is about 0.56 and
  // 1536x2048 is 0.75, and both keep their size.
  for (const Case& c :
       {Case{1080, 2400, 0.8f}, Case{720, 1280, 1}, Case{1536, 2048, 1}, Case{720, 1600, 0.8f}}) {
    // Set before the canvas is built, because the scale is read right afterwards without a frame
    // in between.
    engine::Screen::SetResolution(c.width, c.height);
    engine::World fresh;
    engine::SceneObject& manager = fresh.CreateSceneObject("Lua Manager");
    manager.AddComponent<RecordingDownload>();
    InitView& shown = boot::BuildBootCanvas(fresh, "taptap");
    const Vector3 expected{c.scale, c.scale, 1};
    EXPECT_EQ(shown.Refs().loadingMask->GetTransform().LocalScale(), expected) << c.width << "x" << c.height;
    EXPECT_EQ(shown.Refs().retryWindowGo->GetTransform().LocalScale(), expected)
        << c.width << "x" << c.height;
  }
}

TEST_F(InitViewTest, ProgressIsClampedFlooredAndTurnsTheEffect) {
  Build();
  struct Case {
    float value;
    const char* text;
    float fill;
  };
  // The text is rounded down, so 0.999 shows "99%" and 100% appears just for a full bar, while the
  // fill keeps the exact 0.999. Values outside 0 to 1 are cut off before both: 1.2 becomes 1 and
  // -0.5 becomes 0.
  for (const Case& c :
       {Case{0.999f, "99%", 0.999f}, Case{1.2f, "100%", 1}, Case{-0.5f, "0%", 0}, Case{0.5f, "50%", 0.5f}}) {
    view->SetLoadingProgessValue(c.value);
    EXPECT_EQ(Refs().progressText->GetText(), c.text) << c.value;
    EXPECT_FLOAT_EQ(Refs().loadingSlider->GetFillAmount(), c.fill) << c.value;
  }
  view->SetLoadingProgessValue(0.25f);
  // A full bar is a whole turn backwards, so 0.25 gives -90, which reads back as 270. The
  // tolerance allows for rounding in the rotation.
  EXPECT_NEAR(Refs().loadingSliderEffect->LocalEulerAngles().z, 270, 1e-3);  // -90 degrees

  // Setting a progress value has not brought up the bar; the two objects change places only
  // through SetLoadingSliderActive.
  EXPECT_TRUE(Refs().loadingGo->ActiveSelf());
  EXPECT_FALSE(Refs().loadingMask->ActiveSelf());
  view->SetLoadingSliderActive(true);
  EXPECT_FALSE(Refs().loadingGo->ActiveSelf());
  EXPECT_TRUE(Refs().loadingMask->ActiveSelf());
  view->SetLoadingSliderActive(false);
  EXPECT_TRUE(Refs().loadingGo->ActiveSelf());
  EXPECT_FALSE(Refs().loadingMask->ActiveSelf());
}

TEST_F(InitViewTest, OnePressRunsTheRetryActionOnceHoweverManyFailuresCameBefore) {
  Build();
  int runs = 0;
  // Three failures in a row, as when several requests fail before the player reacts. Each action
  // replaces the one before; if they piled up, one press would count 3.
  for (int i = 0; i < 3; ++i) view->SetRetryCallback([&runs] { ++runs; });
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(view->NoticeShown(), InitView::Notice::Retry);
  EXPECT_EQ(Message(), "Connection Failed. Please check your network.");
  EXPECT_EQ(Title(), "Error");

  EXPECT_TRUE(Press());
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(WindowShown()) << "the scene's own reaction closes the window";
  EXPECT_EQ(view->NoticeShown(), InitView::Notice::None);
  EXPECT_FALSE(Press()) << "a hidden button cannot be pressed";
  view->SetRetryCallback([&runs] { runs += 10; });
  EXPECT_TRUE(Press());
  // 1 from the first press plus 10 from the new action. Had the old action survived its press,
  // this would be 12.
  EXPECT_EQ(runs, 11);
}

TEST_F(InitViewTest, ARetryActionThatFailsAgainOpensTheWindowAgain) {
  Build();
  int runs = 0;
  // The action captures itself by reference so that it can register itself again, so the variable
  // must outlive the presses. Runs 1 and 2 reopen the window and run 3 does not.
  std::function<void()> resend = [&] {
    if (++runs < 3) view->SetRetryCallback(resend);
  };
  view->SetRetryCallback(resend);
  // Works because the window closes before the action runs. Closing it afterwards would hide the
  // reopened window, and the loop would end after one run. The loop stops when Press is refused on
  // the hidden button.
  while (Press()) {
  }
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(WindowShown());
}

TEST_F(InitViewTest, ServerShutdownWindowsChooseTheirTexts) {
  Build();
  using Json = nlohmann::ordered_json;
  // The plain "data" block is the fallback when the block for the player's language is absent. It
  // has short texts of its own, so the result shows which block was used.
  const Json texts = {
      {"data", {{"title", "t"}, {"msg", "m"}}},
      {"data_cn", {{"title", "标题"}, {"msg", "消息"}, {"link", "https://store.cn/app"}}},
      {"data_en", {{"title", "Update"}, {"msg", "A new version"}, {"link", "https://store/app"}}}};
  struct Case {
    const char* what;
    Json answer;
    std::string language;
    const char* title;
    const char* message;
    bool button;
  };
  // Takes the answer by value, so dropping members leaves the shared texts untouched for the next
  // case.
  auto with = [&](Json answer, std::initializer_list<const char*> drop = {}) {
    for (const char* member : drop) answer.erase(member);
    return answer;
  };
  Json update = with(texts);
  update["action"] = "update";
  Json notice = with(texts, {"data_en"});
  notice["action"] = "notice";
  Json noLink = with(texts);
  noLink["action"] = "update";
  // An update without a link still shows its texts, but there is nothing to open, so the button
  // has to stay hidden.
  noLink["data_en"].erase("link");
  Json noTitle = with(texts);
  noTitle["action"] = "notice";
  // The message is still there, yet the expected result has both texts empty: title and message
  // are taken together or not at all.
  noTitle["data_en"].erase("title");
  const std::vector<Case> cases{
      {"update with a link, English", update, "en", "Update", "A new version", true},
      {"update with a link, Chinese", update, "zh", "标题", "消息", true},
      {"update without a link", noLink, "en", "Update", "A new version", false},
      {"notice without data_en falls to data", notice, "en", "t", "m", false},
      {"no action", with(texts), "en", "Error", "get catalogue error", false},
      {"another action",
       [&] {
         Json a = texts;
         a["action"] = "stop";
         return a;
       }(),
       "en", "Error", "get catalogue error", false},
      {"a missing title leaves the message empty too", noTitle, "en", "", "", false},
      {"no texts at all", Json{{"action", "notice"}}, "en", "", "", false},
  };
  for (const Case& c : cases) {
    device->language = c.language;
    // Together with zh this gives the locale zh_cn, whose button label is checked below.
    device->country = c.language == "zh" ? "CN" : "US";
    // The same view serves all cases, so each call must also undo what the one before left, such
    // as a visible button or old texts.
    view->ActivateShutdownWindow(c.answer);
    EXPECT_TRUE(WindowShown()) << c.what;
    EXPECT_EQ(view->NoticeShown(), InitView::Notice::Shutdown) << c.what;
    EXPECT_EQ(Title(), c.title) << c.what;
    EXPECT_EQ(Message(), c.message) << c.what;
    EXPECT_EQ(ButtonShown(), c.button) << c.what;
    if (c.button) {
      EXPECT_EQ(Label(), c.language == "zh" ? "前往下载" : "Download") << c.what;
    }
    // Removes what an update case attached to the button, so that listeners do not gather from
    // case to case.
    Refs().retryConfirmButton->onClick.RemoveAllListeners();
  }
}

TEST_F(InitViewTest, TheUpdateButtonOpensTheLinkAndTheSimpleWindowHasNone) {
  Build();
  view->ActivateShutdownWindow(
      {{"action", "update"}, {"data_en", {{"title", "T"}, {"msg", "M"}, {"link", "https://x/y"}}}});
  EXPECT_TRUE(Press());
  // An assertion and not an expectation, because back() on an empty list is undefined.
  ASSERT_FALSE(engine::Application::OpenedURLs().empty());
  EXPECT_EQ(engine::Application::OpenedURLs().back(), "https://x/y");

  // Comes after a window that did show the button, so this proves that the simple window hides it
  // itself.
  view->SimpleShutdownWindow("Error", "Pull Tag Error");
  EXPECT_TRUE(WindowShown());
  EXPECT_FALSE(ButtonShown());
  EXPECT_EQ(Message(), "Pull Tag Error");
}

TEST_F(InitViewTest, TheLuaHostStartsOnTheFirstFrameAfterTheHandOverAndTheHealthAdvice) {
  struct Case {
    const char* channel;
    float earliest;  // seconds after creation before which the Lua host must not start
    bool panel;
  };
  // EnterPreload is called right after creation, so the remaining wait is that of the health
  // advice. A channel without the advice has none.
  for (const Case& c : {Case{"license", 5.5f, true}, Case{"taptap", 1.5f, true}, Case{"google", 0, false}}) {
    engine::World fresh;
    engine::SceneObject& manager = fresh.CreateSceneObject("Lua Manager");
    manager.AddComponent<RecordingDownload>();
    manager.AddComponent<LuaManager>();
    InitView& shown = boot::BuildBootCanvas(fresh, c.channel);
    EXPECT_EQ(shown.Refs().healthAdviceGO->GetSceneObject().ActiveSelf(), c.panel) << c.channel;
    shown.EnterPreload();
    float passed = 0;
    const float dt = 1.0f / 64;
    // The limit of 10 s keeps the test from hanging if the host never starts; the longest expected
    // wait is 5.5 s.
    while (!shown.LuaStarted() && passed < 10) {
      fresh.Step(dt);
      passed += dt;
    }
    EXPECT_TRUE(shown.LuaStarted()) << c.channel;
    EXPECT_GE(passed, c.earliest) << c.channel;
    // Two frames of slack, 0.03125 s: for "taptap" the start must fall between 1.5 s and 1.53125
    // s. Steps of 1/64 s add up without rounding error, so such narrow bounds hold.
    EXPECT_LE(passed, c.earliest + 2 * dt) << c.channel;
    EXPECT_FALSE(shown.Refs().healthAdviceGO->GetSceneObject().ActiveSelf()) << c.channel;
  }
  EXPECT_TRUE(log.Contains("[LuaManager]Initialize"));
}

TEST_F(InitViewTest, NoHandOverNoLuaHost) {
  Build("google");
  // 200 frames are 3.125 s. "google" shows no health advice, so the missing hand-over is what
  // holds the Lua host back.
  Step(200);
  EXPECT_FALSE(view->LuaStarted());
  view->EnterPreload();
  Step(1);
  EXPECT_TRUE(view->LuaStarted());
  // The request is used up once the host has started.
  EXPECT_FALSE(view->NeedEnterPreload());
}

TEST_F(InitViewTest, BuildOptionsStoreTheLanguage) {
  struct Case {
    const char* options;
    const char* stored;
  };
  // With both options given, ru_ru ends up stored, whereas DecideLocale answers en_us for such a
  // string. The two places treat the options in a different order.
  for (const Case& c : {Case{"language:en", "en_us"}, Case{"language:ru", "ru_ru"},
                        Case{"language:en language:ru", "ru_ru"}, Case{"", ""}}) {
    // Stored settings outlast the worlds built here, so a value from the case before would hide
    // that the last case stores nothing.
    engine::StoredSettings::Instance().DeleteKey("Language");
    GameCoreConfig::PackageCustomString = c.options;
    engine::World fresh;
    // No frame is stepped afterwards: the language has to be stored while the view is being
    // created.
    boot::BuildBootCanvas(fresh, "taptap");
    EXPECT_EQ(engine::StoredSettings::Instance().GetString("Language"), c.stored) << c.options;
  }
}

TEST_F(InitViewTest, AMissingReferenceIsNamed) {
  // No reference is set at all, and the message names a single one: the check stops at the first
  // it misses.
  InitView::References refs;
  try {
    InitView unused(refs);
    FAIL() << "a view without references was made";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "InitView: the reference retryWindowGo is missing");
  }
}

}  // namespace
