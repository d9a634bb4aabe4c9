/*
 * Drives the SMS SDK's component from stored values: the setters fill in number, code and country,
 * and GetCode or CommitCode hands them to the SDK. Results come back through SMSHandler, which
 * passes a commit's outcome to the stored callback. OnSingletonInit must have added the component
 * before either request is made.
 */
#include "platform/android/sdk_helper_sms.h"

#include <memory>
#include <stdexcept>

#include "config/build_settings.h"
#include "engine/log.h"

const std::string SDKHelperSMS::COUNTRY_CODE_CHINA = "86";
const std::string SDKHelperSMS::TemplateId{build_settings::credentials::kZERUN_SMS_TEMPLATE_ID};

void SDKHelperSMS::OnSingletonInit() {
  smssdk = &GetSceneObject().AddComponent<SmsSdkComponent>();
  // The handler is in place before the agreement is reported below, so a result of that call
  // already has a receiver.
  smssdk->setHandler(std::make_unique<SMSHandler>(*this));
  phoneNumber.clear();
  textCode.clear();
  countryCode = COUNTRY_CODE_CHINA;
  smssdk->submitPolicyGrantResult(true);
}

void SDKHelperSMS::SetPhoneNumber(const std::string& number) {
  Log("SetPhoneNumber = " + engine::EscapeForLog(number));
  phoneNumber = number;
}

void SDKHelperSMS::SetTextCode(const std::string& code) {
  Log("SetTextCode: a code was set");
  textCode = code;
}

void SDKHelperSMS::SetCountryCode(const std::string& code) {
  Log("SetCountryCode = " + engine::EscapeForLog(code));
  countryCode = code;
}

void SDKHelperSMS::GetCode() {
  Log("GetTextCode");
  Sdk("GetCode").getCode(SmsSdkComponent::kTextCode, phoneNumber, countryCode, TemplateId);
}

void SDKHelperSMS::CommitCode(std::function<void(bool)> callback) {
  Log("CommitCode");
  // Stored before the SDK is called, so an answer that comes at once finds this callback. A second
  // commit replaces it, and an earlier answer still on its way then reaches the newer one.
  onCommitCode = std::move(callback);
  Sdk("CommitCode").commitCode(phoneNumber, countryCode, textCode);
}

void SDKHelperSMS::OnCommitCodeFinished(bool success) {
  Log(std::string("OnCommitCodeFinished = ") + (success ? "true" : "false"));
  if (onCommitCode) onCommitCode(success);
}

// GetCode and CommitCode reach the component through this check. The operation name goes into the
// message, which then begins with "SDKHelperSMS.GetCode" for example, so a script error shows
// which call failed.
SmsSdkComponent& SDKHelperSMS::Sdk(const char* operation) const {
  if (smssdk == nullptr) {
    throw std::logic_error(std::string("SDKHelperSMS.") + operation +
                           ": the SMS SDK's component is missing; its initialisation failed");
  }
  return *smssdk;
}

void SDKHelperSMS::Log(const std::string& text) {
  engine::Log::Info("[SMS] " + text);
}

void SMSHandler::OnResult(bool success, std::int32_t action, const std::string& resp) {
  engine::Log::Info(std::string("[SMS] OnResult, success = ") + (success ? "true" : "false") + ", action = " +
                    SmsSdkComponent::ActionName(action) + ", resp = " + engine::EscapeForLog(resp));
  // Results of other actions, such as the request for a code, end at the log line above. The
  // action arrives as a plain number, hence the cast of the enum value.
  if (action != static_cast<std::int32_t>(SmsAction::CommitCode)) return;
  if (SDKHelperSMS* owner = helper.Get()) owner->OnCommitCodeFinished(success);
}
