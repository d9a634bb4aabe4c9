// SDKHelperSMS: verification codes by text message, through the SMS SDK's component.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "luahost/scene_singleton.h"
#include "platform/android/sms_sdk_component.h"

// A scene singleton (SDKHelperSMS::GetInstance()). It keeps the phone number, code and country code
// between calls; GetCode and CommitCode use whatever was set last. The SDK's results arrive on the main
// thread; only the commit's reaches Lua.
class SDKHelperSMS : public engine::Behaviour {
 public:
  static const std::string COUNTRY_CODE_CHINA;  // "86"
  // The SDK's template of the text message, an 8-digit setting of the build (empty when not supplied).
  static const std::string TemplateId;

  // The name of the singleton's scene object, and Lua's of the class.
  static constexpr const char* TypeName = "SDKHelperSMS";

  static SDKHelperSMS& GetInstance() { return SceneSingleton<SDKHelperSMS>::GetInstance(); }
  static SDKHelperSMS& Instance() { return GetInstance(); }

  // Adds the SDK's component with this helper's result handler, clears the fields and reports the
  // player's agreement to the privacy policy.
  void OnSingletonInit();

  void SetPhoneNumber(const std::string& number);
  // The code is the player's secret: it is stored, never logged.
  void SetTextCode(const std::string& code);
  void SetCountryCode(const std::string& code);
  const std::string& GetCountryCode() const { return countryCode; }
  // Asks the SDK to send a text-message code to phoneNumber in zone countryCode.
  void GetCode();
  // Asks the SDK to check the code; `callback` gets whether it matched.
  void CommitCode(std::function<void(bool)> callback);
  void OnCommitCodeFinished(bool success);

  SmsSdkComponent* smssdk = nullptr;
  std::string phoneNumber;
  std::string textCode;
  std::string countryCode = COUNTRY_CODE_CHINA;
  std::function<void(bool)> onCommitCode;

 private:
  SmsSdkComponent& Sdk(const char* operation) const;
  static void Log(const std::string& text);
};

// The SDK's result handler of one SDKHelperSMS.
class SMSHandler : public SmsSdkComponent::EventHandler {
 public:
  explicit SMSHandler(SDKHelperSMS& owner) : helper(&owner) {}

  void onComplete(std::int32_t action, const std::string& resp) override { OnResult(true, action, resp); }
  void onError(std::int32_t action, const std::string& resp) override { OnResult(false, action, resp); }
  // Logs the result; a code commit's result goes on to the helper.
  void OnResult(bool success, std::int32_t action, const std::string& resp);

  engine::Ref<SDKHelperSMS> helper;
};
