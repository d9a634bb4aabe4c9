// SDKHelperSecVerify: one-tap phone verification through com.zerun.login.SecVerifyAndroidAgent.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "engine/component.h"
#include "java/class.h"
#include "luahost/scene_singleton.h"

// One pending completion for the main thread, put from any thread. Putting one replaces any still
// pending, so a second answer before the next frame leaves only the second.
class PendingCompletion {
 public:
  void Put(std::function<void()> completion);
  // The pending completion, leaving none.
  std::function<void()> Take();

 private:
  std::mutex mutex_;
  std::function<void()> completion_;
};

// A scene singleton (SDKHelperSecVerify::GetInstance()). A pre-verification or verification replaces the
// Java side's listener and the stored callback of its kind; the answer comes later on the verification
// service's thread and reaches the newest callback of the kind the newest listener was made for, on the
// main thread, at most one per frame.
class SDKHelperSecVerify : public engine::Behaviour {
 public:
  static constexpr const char* kAgentClassName = "com.zerun.login.SecVerifyAndroidAgent";

  // The name of the singleton's scene object, and Lua's of the class.
  static constexpr const char* TypeName = "SDKHelperSecVerify";

  static SDKHelperSecVerify& GetInstance() { return SceneSingleton<SDKHelperSecVerify>::GetInstance(); }
  static SDKHelperSecVerify& Instance() { return GetInstance(); }

  // The one completion waiting for the main thread; the component runs it in its Update.
  static PendingCompletion MainThreadAction;

  // The agent's handle, then the player's agreement to the privacy policy.
  void OnSingletonInit();

  void PreVerify(std::function<void(bool)> callback);
  void Verify(std::function<void(bool, std::string)> callback);
  bool IsPreVerifySucceed() const { return preVerifySucceed; }
  // Both call the stored callback at once, on the caller's thread.
  void OnPreVerifyResult(bool success);
  void OnVerifyResult(bool success, const std::string& data);

  // What a verification answer gives Lua: on success a JSON object of exactly "opToken", "token" and
  // "operator", in this order, without spaces; on failure the answer's text as it came. None when a
  // success lacks one of the three or is no JSON object.
  static std::optional<std::string> VerifyData(bool result, const std::string& resultStr);

  std::optional<java::Class> secVerifyAgent;
  bool preVerifySucceed = false;
  std::function<void(bool)> onPreVerifyFinished;
  std::function<void(bool, std::string)> onVerifyFinished;

 protected:
  void Update() override;
  // A completion still pending belongs to this helper and goes with it.
  void OnDestroy() override;

 private:
  // The listener's handling of OnEvent(result, resultStr), on the main thread.
  static void OnEvent(bool isPreVerify, bool result, const std::string& resultStr);
  void Request(bool isPreVerify, const char* method);
};
