/*
 * Runs one-tap verification as a round trip: a request stores its callback, installs a listener in
 * Java and then calls the agent. The answer comes back through MainThreadListeners to OnEvent,
 * which turns it into a completion, and Update runs that completion later. Both kinds of request
 * share one listener slot and one completion slot, so the newest displaces what was there. A
 * completion looks the helper up only when it runs and does nothing if it is gone.
 */
#include "platform/android/sdk_helper_sec_verify.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/android/main_thread_listeners.h"

namespace {

constexpr const char* kListenerInterface = "com.zerun.login.SecVerifyAndroidAgent$EventListener";

// The answer parsed into texts when it is a JSON object: texts as they are, other values as JSON.
std::optional<std::map<std::string, std::string>> ParseObject(const std::string& text) {
  // The last argument turns parse exceptions off: malformed text gives a discarded value, which is
  // not an object, so it ends as nullopt just as an array or a number does.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  std::map<std::string, std::string> entries;
  for (const auto& [key, value] : parsed.items()) {
    // For {"token":"ab","n":5} the entries are ab and 5; dump() on the first would keep its
    // quotes.
    entries[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return entries;
}

}  // namespace

void PendingCompletion::Put(std::function<void()> completion) {
  // Locals are destroyed in reverse order, so declaring this before the lock keeps the old
  // completion alive until the mutex is free. Otherwise a captured object whose destructor calls
  // Put or Take would block on a mutex its own thread holds.
  std::function<void()> replaced;  // let go outside the lock
  std::lock_guard lock(mutex_);
  replaced = std::exchange(completion_, std::move(completion));
}

std::function<void()> PendingCompletion::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(completion_, nullptr);
}

PendingCompletion SDKHelperSecVerify::MainThreadAction;

void SDKHelperSecVerify::OnSingletonInit() {
  secVerifyAgent.emplace(kAgentClassName);
  secVerifyAgent->CallStatic("submitPolicyGrantResult");
}

void SDKHelperSecVerify::PreVerify(std::function<void(bool)> callback) {
  engine::Log::Info("[SecVerify] PreVerify");
  onPreVerifyFinished = std::move(callback);
  Request(true, "PreVerify");
}

void SDKHelperSecVerify::Verify(std::function<void(bool, std::string)> callback) {
  engine::Log::Info("[SecVerify] Verify");
  onVerifyFinished = std::move(callback);
  Request(false, "Verify");
}

// The order matters: the caller has stored its callback, and the listener is set before the
// agent's method starts, so even an immediate answer finds both. The listener captures isPreVerify
// because the answer itself does not carry its kind. The handle is made here if initialisation has
// not left one.
void SDKHelperSecVerify::Request(bool isPreVerify, const char* method) {
  if (!secVerifyAgent) secVerifyAgent.emplace(kAgentClassName);
  java::Object listener = platform::MainThreadListeners::Current().Keep(
      "SDKHelperSecVerify", kListenerInterface, [isPreVerify](java::Invocation& call) {
        OnEvent(isPreVerify, call.Arg(0).Bool(), call.Arg(1).String());
      });
  secVerifyAgent->CallStatic(
      "SetListener", java::Signature{"(Lcom/zerun/login/SecVerifyAndroidAgent$EventListener;)V"}, listener);
  secVerifyAgent->CallStatic(method);
}

void SDKHelperSecVerify::OnPreVerifyResult(bool success) {
  // The flag is set before the callback runs, so a callback that asks IsPreVerifySucceed sees the
  // new result.
  preVerifySucceed = success;
  if (onPreVerifyFinished) onPreVerifyFinished(success);
}

void SDKHelperSecVerify::OnVerifyResult(bool success, const std::string& data) {
  if (onVerifyFinished) onVerifyFinished(success, data);
}

std::optional<std::string> SDKHelperSecVerify::VerifyData(bool result, const std::string& resultStr) {
  if (!result) return resultStr;
  auto entries = ParseObject(resultStr);
  if (!entries) return std::nullopt;
  // ordered_json keeps insertion order, while plain json would sort the keys and put operator
  // before token. An answer of {"operator":"X","token":"b","opToken":"a","n":1} becomes
  // {"opToken":"a","token":"b","operator":"X"}: n is dropped and the order is that of the loop.
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  for (const char* key : {"opToken", "token", "operator"}) {
    auto found = entries->find(key);
    if (found == entries->end()) return std::nullopt;
    data[key] = found->second;
  }
  return data.dump();
}

void SDKHelperSecVerify::OnEvent(bool isPreVerify, bool result, const std::string& resultStr) {
  // The result text carries the operator's tokens: it is never logged.
  engine::Log::Info(std::string("[SecVerify] ") + (isPreVerify ? "PreVerify" : "Verify") + " result arrived");
  const char* outcome = result ? "Success" : "Fail";
  if (isPreVerify) {
    engine::Log::Info(std::string("[SecVerify] PreVerify ") + outcome);
    MainThreadAction.Put([result] {
      if (SDKHelperSecVerify* helper = SceneSingleton<SDKHelperSecVerify>::sInstance.Get()) {
        helper->OnPreVerifyResult(result);
      }
    });
    return;
  }
  engine::Log::Info(std::string("[SecVerify] Verify ") + outcome);
  std::optional<std::string> data = VerifyData(result, resultStr);
  bool success = result;
  if (!data) {
    // A success without its three entries can't be used: Lua gets a failure with the text as it came.
    engine::Log::Error("[SecVerify] Verify result lacks opToken, token or operator; reported as a failure");
    success = false;
    data = resultStr;
  }
  MainThreadAction.Put([success, data = std::move(*data)] {
    if (SDKHelperSecVerify* helper = SceneSingleton<SDKHelperSecVerify>::sInstance.Get()) {
      helper->OnVerifyResult(success, data);
    }
  });
}

void SDKHelperSecVerify::Update() {
  // Take empties the slot and releases the lock before the completion runs, so a callback may
  // start a new request and a completion put meanwhile waits for a later Update.
  if (std::function<void()> completion = MainThreadAction.Take()) completion();
}

void SDKHelperSecVerify::OnDestroy() {
  // The returned completion is discarded without being called, so it can't run on a helper created
  // later.
  MainThreadAction.Take();
}
