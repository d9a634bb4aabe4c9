/*
 * Carries sign-in, account queries, compliance and payment checks to the Java store service and
 * turns its listener calls back into C++ callbacks. Account requests share one path: AskAccount
 * sends the request, ReadAnswer turns the reply into an AccountAnswer, and the caller's handler
 * decides what it means. A sign-in takes two such rounds, first the login and then a query for the
 * current account, whose result is what the caller receives. Compliance events take another route,
 * through a listener that Init registers once and a static callback that CheckCompliance replaces.
 */
#include "platform/android/tap_tap.h"

#include <fmt/format.h>

#include <exception>
#include <utility>
#include <vector>

#include "boot/game_core_config.h"
#include "config/build_settings.h"
#include "engine/log.h"
#include "java/class.h"
#include "platform/android/main_thread_listeners.h"

namespace {

using engine::Log;
using java::Signature;
using AccountCallback = std::function<void(std::optional<TapTapAccount>)>;

constexpr const char* kAccountResult = "com.zerun.sdk.StoreService$AccountResult";
// In JNI notation this is a String array followed by the result listener, returning void.
const Signature kLogin{"([Ljava/lang/String;Lcom/zerun/sdk/StoreService$AccountResult;)V"};
const Signature kCurrentAccount{"(Lcom/zerun/sdk/StoreService$AccountResult;)V"};

// The store SDK, as this build has it.
java::Object Store() {
  return java::Class("com.zerun.sdk.Sdks")
      .CallStatic<java::Object>("storeService", Signature{"()Lcom/zerun/sdk/StoreService;"});
}

platform::MainThreadListeners& Listeners() {
  return platform::MainThreadListeners::Current();
}

// One answer of the store to an account request.
struct AccountAnswer {
  enum class Kind { Account, Cancelled, Failed };
  // Failed is the default, so the error branch of ReadAnswer needs to fill in just the text.
  Kind kind = Kind::Failed;
  std::optional<TapTapAccount> account;  // none: the store has no account
  std::string error;
};

// Tells the outcomes apart by the name of the listener method Java called. onAccount with a null
// argument is still an Account answer, one with no account inside, so callers must check both the
// kind and the optional.
AccountAnswer ReadAnswer(const java::Invocation& call) {
  AccountAnswer answer;
  try {
    if (call.Method() == "onAccount") {
      answer.kind = AccountAnswer::Kind::Account;
      if (!call.Arg(0).IsNull()) {
        const java::Object& a = call.Arg(0).AsObject();
        answer.account = TapTapAccount{a.Get<std::string>("accessToken"), a.Get<std::string>("openId"),
                                       a.Get<std::string>("unionId"),     a.Get<std::string>("name"),
                                       a.Get<std::string>("avatar"),      a.Get<std::string>("email")};
      }
    } else if (call.Method() == "onCancel") {
      answer.kind = AccountAnswer::Kind::Cancelled;
    } else {
      answer.error = call.Arg(0).String();
    }
  } catch (const std::exception& e) {
    // The whole answer is replaced because kind may already be Account when reading a field
    // throws. Without the reset, a broken reply would look like "no account" and its error text
    // would be lost.
    answer = AccountAnswer{AccountAnswer::Kind::Failed, std::nullopt, e.what()};
  }
  return answer;
}

// Sends one account request: the sign-in when `login`, else the current account's; `handler` gets the
// answer on the main thread.
void AskAccount(bool login, std::function<void(AccountAnswer)> handler) {
  // The second argument handles the reply and the third sends the request, given the Java listener
  // object to pass along. The reply is read inside the handler, while the invocation and its
  // arguments are at hand.
  Listeners().Ask(
      kAccountResult, [handler = std::move(handler)](java::Invocation& call) { handler(ReadAnswer(call)); },
      [login](const java::Object& result) {
        if (login) {
          Store().Call("login", kLogin, std::vector<std::string>{"public_profile"}, result);
        } else {
          Store().Call("currentAccount", kCurrentAccount, result);
        }
      });
}

void LoginFailed(const AccountCallback& callback, const std::string& error) {
  Log::Error(fmt::format("登录失败，出现异常：{}", engine::EscapeForLog(error)));
  if (callback) callback(std::nullopt);
}

// Runs `step`; what it throws ends the sign-in as a failure. The callback is called outside, so that an
// error of the callback itself is not taken for one of the sign-in.
template <class F>
void LoginStep(const AccountCallback& callback, F&& step) {
  // This guards just the sending of a request, since the reply arrives in a later frame, after
  // step has returned. That is why SignedIn wraps its own follow-up request in another LoginStep.
  std::string failure;
  try {
    step();
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  LoginFailed(callback, failure);
}

void WithCurrentAccount(const AccountCallback& callback, const AccountAnswer& current) {
  // Second round of the sign-in. A cancelled query is given a text here because ReadAnswer leaves
  // error empty for it; both that and a missing account end the sign-in as failed.
  if (current.kind != AccountAnswer::Kind::Account) {
    LoginFailed(callback, current.kind == AccountAnswer::Kind::Cancelled ? "the account query was cancelled"
                                                                         : current.error);
  } else if (!current.account) {
    LoginFailed(callback, "the store reports no current account");
  } else if (callback) {
    callback(current.account);
  }
}

void SignedIn(const AccountCallback& callback, const AccountAnswer& signedIn) {
  // Cancelling is the player's choice, so it is logged as information, not as an error, though the
  // callback gets the same empty result as for a failure.
  if (signedIn.kind == AccountAnswer::Kind::Cancelled) {
    Log::Info("用户取消登录");
    if (callback) callback(std::nullopt);
    return;
  }
  if (signedIn.kind == AccountAnswer::Kind::Failed) return LoginFailed(callback, signedIn.error);
  if (!signedIn.account) return LoginFailed(callback, "the store signed no account in");
  Log::Info("登录成功，当前用户 ID：" + engine::EscapeForLog(signedIn.account->unionId));
  // The account from the login is used just for the log line; the caller gets the one this second
  // query returns. The inner lambda copies the callback, as this function has returned by the time
  // the answer comes.
  LoginStep(callback, [&] {
    AskAccount(false, [callback](AccountAnswer current) { WithCurrentAccount(callback, current); });
  });
}

}  // namespace

TapTap::ComplianceHandler TapTap::ComplianceCallback;
const std::string TapTap::ClientId{build_settings::credentials::kZERUN_TAPTAP_CLIENT_ID};
const std::string TapTap::ClientToken{build_settings::credentials::kZERUN_TAPTAP_CLIENT_TOKEN};

void TapTap::Init() {
  java::Class service("com.zerun.sdk.StoreService");
  const auto region = service.GetStatic<std::int32_t>("REGION_MAINLAND_CHINA");
  const auto language = service.GetStatic<std::string>("LANGUAGE_SIMPLIFIED_CHINESE");
  // Core options, then the compliance module's: no switch-account button, no age-range reporting.
  java::Object store = Store();
  // The SDK is initialised before the compliance listener is attached to the same service object.
  store.Call("init", ClientId, ClientToken, region, language, GameCoreConfig::IsTestEnvironment(), false,
             false);
  java::Object events = Listeners().Keep(
      "TapTap.ComplianceEvents", "com.zerun.sdk.StoreService$ComplianceEvents", [](java::Invocation& call) {
        const std::int32_t code = call.Arg(0).Int();
        const std::string message = call.Arg(1).String();
        Log::Info(fmt::format("taptap receive {} {}", code, engine::EscapeForLog(message)));
        // The static callback is read at each event, so a handler set by CheckCompliance after
        // Init is still reached. Until one is set, events are just logged.
        if (ComplianceCallback) ComplianceCallback(code, message);
      });
  store.Call("setComplianceEvents", Signature{"(Lcom/zerun/sdk/StoreService$ComplianceEvents;)V"}, events);
}

void TapTap::Login(std::function<void(std::optional<TapTapAccount>)> callback) {
  // The callback is copied into the lambda, not moved, because LoginStep still needs it to report
  // a request that could not be sent.
  LoginStep(callback,
            [&] { AskAccount(true, [callback](AccountAnswer signedIn) { SignedIn(callback, signedIn); }); });
}

void TapTap::IsLoggedIn(std::function<void(bool)> callback) {
  AskAccount(false, [callback = std::move(callback)](AccountAnswer current) {
    // A cancelled query also ends here, with an empty error text in the log, and the callback is
    // not called.
    if (current.kind != AccountAnswer::Kind::Account) {
      Log::Error("获取用户信息失败 " + engine::EscapeForLog(current.error));
      return;
    }
    if (callback) callback(!current.account.has_value());
  });
}

void TapTap::Logout() {
  java::Object store = Store();
  store.Call("logout");
  store.Call("exitCompliance");
}

void TapTap::CheckCompliance(ComplianceHandler callback) {
  // Stored before the account query, so it is in place when compliance starts, and it replaces the
  // handler of an earlier check. It stays registered if the query fails.
  ComplianceCallback = std::move(callback);
  AskAccount(false, [](AccountAnswer current) {
    if (current.kind != AccountAnswer::Kind::Account) {
      Log::Error(fmt::format("获取用户信息出现异常：{}", engine::EscapeForLog(current.error)));
      return;
    }
    if (!current.account) return;  // the callback stays registered; no event follows
    Log::Info("taptap start compliance for the signed-in account");
    Store().Call("startCompliance", current.account->unionId);
  });
}

void TapTap::CheckPaymentLimit(std::int64_t amount, std::function<void(TapTapPaymentLimit)> onSuccess,
                               std::function<void(std::string)> onFail) {
  Listeners().Ask(
      "com.zerun.sdk.StoreService$LimitResult",
      [onSuccess = std::move(onSuccess), onFail = std::move(onFail)](java::Invocation& call) {
        // onLimit carries the status, title and description in that order; another method is taken
        // as a failure with its text in the first argument.
        if (call.Method() == "onLimit") {
          if (onSuccess)
            onSuccess(TapTapPaymentLimit{call.Arg(0).Int(), call.Arg(1).String(), call.Arg(2).String()});
        } else if (onFail) {
          onFail(call.Arg(0).String());
        }
      },
      [amount](const java::Object& result) {
        // The J in the signature is Java's long, matching the 64-bit amount.
        Store().Call("checkPaymentLimit", Signature{"(JLcom/zerun/sdk/StoreService$LimitResult;)V"}, amount,
                     result);
      });
}

void TapTap::SubmitPayment(std::int64_t amount, std::function<void()> onSuccess,
                           std::function<void(std::string)> onFail) {
  Listeners().Ask(
      "com.zerun.sdk.StoreService$Done",
      [onSuccess = std::move(onSuccess), onFail = std::move(onFail)](java::Invocation& call) {
        // Success carries no data, so just the failure branch reads an argument.
        if (call.Method() == "onDone") {
          if (onSuccess) onSuccess();
        } else if (onFail) {
          onFail(call.Arg(0).String());
        }
      },
      [amount](const java::Object& result) {
        Store().Call("submitPayment", Signature{"(JLcom/zerun/sdk/StoreService$Done;)V"}, amount, result);
      });
}
