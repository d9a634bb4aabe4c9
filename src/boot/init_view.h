// InitView: the boot view on the scene object "Canvas", from the first frame until the Lua code shows
// its own screens.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/task.h"
#include "tween/tween.h"

namespace engine {
class SceneTypes;
class Button;
class CanvasGroup;
class Image;
class SceneObject;
class Text;
class Transform;
}  // namespace engine

// It shows the loading screen (a loading text, a progress bar with its percentage and a turning effect),
// one notice window that serves as the retry window for network failures and as the shutdown window for
// answers that stop the start, a health advice panel for a few seconds, and a screen adapt mask that
// stays while the application runs. Its start routine starts the code update; once the update has
// handed over (EnterPreload) and the health advice has ended, it starts the Lua host.
class InitView : public engine::Behaviour {
 public:
  using Action = std::function<void()>;
  // What the notice window is open as: the retry window until its button is pressed, or a shutdown
  // window, which stays.
  enum class Notice { None, Retry, Shutdown };

  // What the scene gives the view, grouped as an editor shows them. Every reference but the health
  // advice panel must be there.
  struct References {
    // "Notice Window"
    engine::Ref<engine::SceneObject> retryWindowGo;
    engine::Ref<engine::Text> errorTitleText;
    engine::Ref<engine::Text> errorInfoText;
    engine::Ref<engine::Button> retryConfirmButton;
    engine::Ref<engine::Text> retryConfirmButtonText;
    // "Loading"
    engine::Ref<engine::SceneObject> loadingGo;    // shown while no progress bar is
    engine::Ref<engine::SceneObject> loadingMask;  // holds the progress bar
    engine::Ref<engine::Image> loadingSlider;      // its fill amount is the progress
    engine::Ref<engine::Transform> loadingSliderEffect;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::SceneObject> tipText;       // not driven by the view
    engine::Ref<engine::SceneObject> loadFinishGO;  // not driven by the view
    // "Screen Adapt"
    engine::Ref<engine::SceneObject> ScreenAdaptMask;
    // "Health Advice": the panel's group; optional
    engine::Ref<engine::CanvasGroup> healthAdviceGO;

    // Calls visit(name, member, required) for every reference in the order above, where `name` is the
    // editor field's, `member` points to it and `required` says whether a view needs it.
    template <class F>
    static void ForEach(F&& visit) {
      visit("retryWindowGo", &References::retryWindowGo, true);
      visit("errorTitleText", &References::errorTitleText, true);
      visit("errorInfoText", &References::errorInfoText, true);
      visit("retryConfirmButton", &References::retryConfirmButton, true);
      visit("retryConfirmButtonText", &References::retryConfirmButtonText, true);
      visit("loadingGo", &References::loadingGo, true);
      visit("loadingMask", &References::loadingMask, true);
      visit("loadingSlider", &References::loadingSlider, true);
      visit("loadingSliderEffect", &References::loadingSliderEffect, true);
      visit("progressText", &References::progressText, true);
      visit("loadingText", &References::loadingText, true);
      visit("tipText", &References::tipText, true);
      visit("loadFinishGO", &References::loadFinishGO, true);
      visit("ScreenAdaptMask", &References::ScreenAdaptMask, true);
      visit("healthAdviceGO", &References::healthAdviceGO, false);
    }
  };

  static constexpr const char* kSceneObjectName = "Canvas";

  // As a scene file makes it: its references are set as editor fields before it is awake, and the
  // loader checks them with MissingReference.
  InitView() : channelId_(DefaultChannelId()) {}
  // The channel decides whether and how long the health advice shows; a view of another channel than
  // the build's is for tests. Throws std::invalid_argument naming a reference that is missing.
  explicit InitView(References references, std::string channelId = DefaultChannelId());

  // The name of the first reference that must be there and is not, or null when all are.
  const char* MissingReference() const;
  // Another channel than the build's, for tests; only before the view is awake, which is when the
  // channel is read.
  void SetChannelId(std::string channelId) { channelId_ = std::move(channelId); }

  // The InitView of the scene object "Canvas" of the current world, looked up on first use and kept; null
  // when there is none.
  static InitView* Instance();

  // Opens the retry window; its button runs `action`, once per press however often this was called.
  void SetRetryCallback(Action action);
  // Removes the button's code-added reactions, then runs `action`.
  void CloseWindow(const Action& action);
  // The window with these texts and without a button.
  void SimpleShutdownWindow(const std::string& title, const std::string& info);
  // The window from a server answer: its texts in the player's language, and for the action "update"
  // a button that opens the answer's link.
  void ActivateShutdownWindow(const nlohmann::ordered_json& resp);
  // Shrinks a window designed for 720 x 1280 to fit a narrower screen; wider screens leave it.
  static void MultiResolutionWindow(engine::Transform& transform);
  // The progress bar instead of the loading object, or back.
  void SetLoadingSliderActive(bool visible);
  // A progress from 0 to 1 (clamped): the bar's fill, the percentage and the effect's turn.
  void SetLoadingProgessValue(float value);
  // Initialises the packaged-assets reader and starts the code update.
  void StartDownload();
  // The code update has handed over: the Lua host starts once the health advice has ended.
  void EnterPreload() { mNeedEnterPreload = true; }
  // Starts the Lua host (LuaManager.Initialize).
  void DOEnterPreload();
  // The tip of the current boot stage.
  void SetKeyPoint(std::string tipStr) { m_TipStr = std::move(tipStr); }
  // Makes the screen adapt mask a root object that survives scene loads.
  void InitScreenAdaptMask();

  // What the view shows, for whoever draws it.
  const References& Refs() const { return refs_; }
  const std::string& TipStr() const { return m_TipStr; }
  bool NeedEnterPreload() const { return mNeedEnterPreload; }
  bool HealthAdviceRunning() const { return mHealthAdviceSequence.has_value(); }
  Notice NoticeShown() const { return notice_; }
  // DOEnterPreload has run.
  bool LuaStarted() const { return luaStarted_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static std::string DefaultChannelId();
  engine::Task<void> GameStartAlphaEffect();
  void StartHealthAdvice();
  void ShowButton(bool shown);

  References refs_;
  std::string channelId_;
  std::string m_TipStr;
  bool mNeedEnterPreload = false;
  std::optional<tween::Sequence> mHealthAdviceSequence;
  bool luaStarted_ = false;
  Notice notice_ = Notice::None;

  static inline engine::Ref<InitView> _instance;

  // Sets the references as editor fields.
  friend void RegisterBootSceneTypes(engine::SceneTypes& types);
};
