/*
 * Runs the boot screen from Awake until the Lua host starts. Awake fills in the texts, fits the
 * windows to the screen, starts the routine that begins the code update and starts the health
 * advice. From then on Update holds the gate: it starts Lua once EnterPreload has set
 * mNeedEnterPreload and mHealthAdviceSequence is empty, in whichever order the two happen. Retry
 * and shutdown notices share one window, one button and the state in notice_, so each opener sets
 * up the parts it depends on.
 */
#include "boot/init_view.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>
#include <utility>

#include "boot/boot_download.h"
#include "boot/game_core_config.h"
#include "boot/game_text.h"
#include "boot/scene_instance.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/packaged_assets.h"
#include "engine/platform/profiler.h"
#include "engine/platform/screen.h"
#include "engine/platform/stored_settings.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "luahost/lua_manager.h"
#include "platform/bugly.h"
#include "tween/shortcuts.h"
#include "tween/tweens.h"

namespace {

// A member of a server answer as text; members that are not text read as their JSON.
bool ReadText(const nlohmann::ordered_json* map, const char* name, std::string& out) {
  // A null map counts as a missing member, so callers may pass a block that was never found. On
  // false, `out` keeps what it held. A JSON number 5 comes out as "5".
  if (map == nullptr || !map->is_object()) return false;
  const auto found = map->find(name);
  if (found == map->end()) return false;
  out = found->is_string() ? found->get<std::string>() : found->dump();
  return true;
}

}  // namespace

InitView::InitView(References references, std::string channelId)
    : refs_(std::move(references)), channelId_(std::move(channelId)) {
  if (const char* missing = MissingReference())
    throw std::invalid_argument(fmt::format("InitView: the reference {} is missing", missing));
}

// ForEach can't be stopped early, so the null check on `missing` is what keeps the first name
// instead of the last.
const char* InitView::MissingReference() const {
  const char* missing = nullptr;
  References::ForEach([this, &missing](const char* name, auto member, bool required) {
    if (missing == nullptr && required && !(refs_.*member)) missing = name;
  });
  return missing;
}

std::string InitView::DefaultChannelId() {
  return GameCoreConfig::ChannelId();
}

InitView* InitView::Instance() {
  return boot::SceneInstance(_instance, kSceneObjectName);
}

void InitView::Awake() {
  // A view made by type name, or from a file that the boot scene's loader did not check, starts nothing
  // without its references.
  if (const char* missing = MissingReference())
    throw std::logic_error(fmt::format("InitView: the reference {} is missing", missing));
  // Clears the gate that Update checks, before anything below can set it.
  mNeedEnterPreload = false;
  mHealthAdviceSequence.reset();
  InitScreenAdaptMask();
  refs_.retryConfirmButtonText->SetText(GameText::GetText("RetryButton"));
  refs_.errorTitleText->SetText(GameText::GetText("ErrorTitle"));
  MultiResolutionWindow(refs_.loadingMask->GetTransform());
  MultiResolutionWindow(refs_.retryWindowGo->GetTransform());
  StartRoutine(GameStartAlphaEffect());

  // The two options are checked independently; with both present, ru_ru is written last and stays.
  const std::string& options = GameCoreConfig::PackageCustomString;
  if (options.find("language:en") != std::string::npos)
    engine::StoredSettings::Instance().SetString("Language", "en_us");
  if (options.find("language:ru") != std::string::npos)
    engine::StoredSettings::Instance().SetString("Language", "ru_ru");

  refs_.loadingText->SetText(GameText::GetText("Updating"));
  StartHealthAdvice();

  // A failure to set up crash reporting is logged and swallowed, so the start goes on without it.
  try {
    Bugly::Init();
  } catch (const std::exception& e) {
    engine::Log::Error("Init Bugly Failed");
    engine::Log::Warning(fmt::format("crash reporting is off: {}", e.what()));
  }
}

void InitView::Update() {
  // A sequence that was killed before its end counts as ended, or the start would wait for ever.
  if (mHealthAdviceSequence && !mHealthAdviceSequence->IsActive()) mHealthAdviceSequence.reset();
  // The flag is cleared before the call, so Lua is started once per EnterPreload, even if
  // DOEnterPreload throws.
  if (mNeedEnterPreload && !mHealthAdviceSequence) {
    mNeedEnterPreload = false;
    DOEnterPreload();
  }
}

void InitView::OnDestroy() {
  // Only the registered view clears the shared reference; another view going away must not
  // unregister it.
  if (_instance.Get() == this) _instance = nullptr;
}

engine::Task<void> InitView::GameStartAlphaEffect() {
  engine::Log::Info(
      fmt::format("[bootprobe] BeforeCodeUpdater{}", engine::Profiler::HostHeapAllocatedBytes()));
  // Because of this wait the code update does not start inside Awake, which can finish its own
  // set-up first.
  co_await engine::Wait{0.015};
  StartDownload();
}

void InitView::StartHealthAdvice() {
  // Returning here leaves the sequence empty, so Update has nothing to wait for and Lua starts as
  // soon as the update hands over.
  if (!refs_.healthAdviceGO || channelId_ == GameCoreConfig::ChannelGooglePlay) return;
  engine::CanvasGroup& panel = *refs_.healthAdviceGO;
  panel.GetSceneObject().SetActive(true);
  // The callback runs seconds later, when the view or the panel may be gone, so it holds
  // references and checks each one separately.
  engine::Ref<InitView> self(this);
  engine::Ref<engine::CanvasGroup> shown(&panel);
  tween::Sequence sequence = tween::Tweens::CreateSequence();
  // The advice takes the interval plus the half-second fade: 5.5 seconds on the licence channel,
  // 1.5 on the others.
  sequence.AppendInterval(channelId_ == GameCoreConfig::ChannelLicense ? 5.0f : 1.0f)
      .Append(tween::DoFade(panel, 0, 0.5f))
      .AppendCallback([self, shown] {
        // This reset is what opens the gate in Update at the normal end of the advice.
        if (InitView* view = self.Get()) view->mHealthAdviceSequence.reset();
        if (engine::CanvasGroup* group = shown.Get()) group->GetSceneObject().SetActive(false);
      });
  mHealthAdviceSequence = sequence;
}

void InitView::InitScreenAdaptMask() {
  engine::SceneObject& mask = *refs_.ScreenAdaptMask;
  mask.GetTransform().SetParent(nullptr);
  mask.DontDestroyOnLoad();
}

void InitView::MultiResolutionWindow(engine::Transform& transform) {
  // The width the screen would have at a height of 1280, compared with the design width of 720. A
  // 1080 x 2400 screen gives 576, hence a scale of 0.8; 1080 x 1920 gives exactly 720 and is left
  // alone.
  const double ratio = static_cast<double>(engine::Screen::Width()) * 1280.0 / engine::Screen::Height();
  const float s = static_cast<float>(ratio / 720.0);
  if (s < 1) transform.SetLocalScale({s, s, 1});
}

void InitView::SetLoadingSliderActive(bool visible) {
  refs_.loadingGo->SetActive(!visible);
  refs_.loadingMask->SetActive(visible);
}

void InitView::SetLoadingProgessValue(float value) {
  // NaN is caught first, since converting it to int below would be undefined.
  const float v = std::isnan(value) ? 0.0f : engine::Mathf::Clamp01(value);
  // Rounded down, so 0.999 still reads 99% and 100% appears only when the progress is complete. At
  // 0.25 the text is 25% and the effect stands at -90 degrees.
  refs_.progressText->SetText(fmt::format("{}%", static_cast<int>(std::floor(v * 100))));
  refs_.loadingSlider->SetFillAmount(v);
  refs_.loadingSliderEffect->SetLocalEulerAngles({0, 0, -360 * v});
}

void InitView::SetRetryCallback(Action action) {
  refs_.errorInfoText->SetText(GameText::GetText("NetworkErrorMsg"));
  refs_.retryWindowGo->SetActive(true);
  notice_ = Notice::Retry;
  engine::Ref<InitView> self(this);
  // The button may be pressed after the view is destroyed; the reference then yields null and the
  // action is not run.
  refs_.retryConfirmButton->onClick.AddListener([self, action = std::move(action)] {
    if (InitView* view = self.Get()) view->CloseWindow(action);
  });
}

void InitView::CloseWindow(const Action& action) {
  // Listeners go before the action runs: an action that fails at once may call SetRetryCallback
  // again, and its new listener must survive. The window object itself is not hidden here; that is
  // left to the button's persistent listener, see HideOnClick.
  refs_.retryConfirmButton->onClick.RemoveAllListeners();
  // A shutdown notice keeps its state, because it is meant to stay.
  if (notice_ == Notice::Retry) notice_ = Notice::None;
  if (action) action();
}

void InitView::ShowButton(bool shown) {
  refs_.retryConfirmButton->GetSceneObject().SetActive(shown);
}

void InitView::SimpleShutdownWindow(const std::string& title, const std::string& info) {
  refs_.retryWindowGo->SetActive(true);
  notice_ = Notice::Shutdown;
  refs_.errorTitleText->SetText(title);
  refs_.errorInfoText->SetText(info);
  ShowButton(false);
}

void InitView::ActivateShutdownWindow(const nlohmann::ordered_json& resp) {
  refs_.retryWindowGo->SetActive(true);
  notice_ = Notice::Shutdown;
  const bool cn = GameText::IsCN();
  // Stays null when the answer has no usable block; ReadText then reports every text as missing.
  const nlohmann::ordered_json* chosen = nullptr;
  // The block for the player's language wins and "data" is the fallback. A Chinese player given
  // only "data_en" and "data" gets "data". For an answer that is not a JSON object, contains is
  // false throughout, which leads to the generic error below.
  if (cn && resp.contains("data_cn")) {
    chosen = &resp.at("data_cn");
  } else if (!cn && resp.contains("data_en")) {
    chosen = &resp.at("data_en");
  } else if (resp.contains("data")) {
    chosen = &resp.at("data");
  }
  // In this order; a missing member leaves it and every later one empty.
  std::string action;
  std::string title;
  std::string msg;
  if (ReadText(&resp, "action", action) && ReadText(chosen, "title", title)) ReadText(chosen, "msg", msg);
  refs_.errorTitleText->SetText(title);
  refs_.errorInfoText->SetText(msg);
  // Hidden by default; only an "update" answer with a link brings the button back.
  ShowButton(false);
  if (action == "notice") return;
  // Any other action, including a missing one, replaces the server's texts with the generic error.
  if (action != "update") {
    refs_.errorTitleText->SetText(GameText::GetText("ErrorTitle"));
    refs_.errorInfoText->SetText("get catalogue error");
    return;
  }
  std::string link;
  if (!ReadText(chosen, "link", link)) return;
  // The link is captured by value, as the listener outlives this call and its local string.
  refs_.retryConfirmButton->onClick.AddListener([link] { engine::Application::OpenURL(link); });
  ShowButton(true);
  refs_.retryConfirmButtonText->SetText(GameText::GetText("Download"));
}

void InitView::StartDownload() {
  // Called for its effect alone: the reader is initialised before the download starts.
  engine::PackagedAssets::Instance();
  BootDownload* download = BootDownload::Find();
  if (download == nullptr) {
    throw std::logic_error(fmt::format("InitView.StartDownload: the scene object \"{}\" has no code update",
                                       BootDownload::kSceneObjectName));
  }
  download->ActiveDownload();
}

void InitView::DOEnterPreload() {
  LuaManager* manager = LuaManager::Instance.Get();
  if (manager == nullptr) throw std::logic_error("InitView.DOEnterPreload: there is no LuaManager");
  // Set before Initialize, so LuaStarted is already true while the host initialises; without a
  // manager it stays false.
  luaStarted_ = true;
  manager->Initialize();
}
