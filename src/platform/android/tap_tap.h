// TapTap: the store's sign-in, signed-in check and sign-out, and its age-compliance module.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The store's account, handed to Lua as the store reports it. The host itself reads only the union id;
// the access token is a credential of the player's and is never logged.
struct TapTapAccount {
  std::string accessToken;
  std::string openId;
  std::string unionId;
  std::string name;
  std::string avatar;
  std::string email;
};

// What the compliance module answers to a payment-limit check; its meaning is the module's.
struct TapTapPaymentLimit {
  std::int32_t status = 0;
  std::string title;
  std::string description;
};

// Everything runs on the main thread: Lua calls in, and the store's answers, which come on the store's
// threads, are handed to the main thread and reach the callbacks in a later frame. Init comes first.
class TapTap {
 public:
  using ForWraper = std::function<void()>;  // a callable shape Lua may implement; the host uses none
  using ComplianceHandler = std::function<void(std::int32_t code, const std::string& message)>;

  // Where compliance events go; set by CheckCompliance.
  static ComplianceHandler ComplianceCallback;
  // The application's client id and client token, credentials of the build (empty when the builder has
  // none).
  static const std::string ClientId;
  static const std::string ClientToken;

  // Initialises the store SDK and its compliance module and registers the compliance event handler.
  static void Init();
  // Signs in with the "public_profile" scope, then calls back with the current account; with none when
  // the player cancelled or anything failed (a log line says which).
  static void Login(std::function<void(std::optional<TapTapAccount>)> callback);
  // Calls back true when the store reports no current account, false when it reports one; a failed
  // query is only logged.
  static void IsLoggedIn(std::function<void(bool)> callback);
  // Signs out, then leaves the compliance module.
  static void Logout();
  // Keeps `callback` for compliance events and starts compliance for the current account, if any.
  static void CheckCompliance(ComplianceHandler callback);
  static void CheckPaymentLimit(std::int64_t amount, std::function<void(TapTapPaymentLimit)> onSuccess,
                                std::function<void(std::string)> onFail);
  static void SubmitPayment(std::int64_t amount, std::function<void()> onSuccess,
                            std::function<void(std::string)> onFail);
};
