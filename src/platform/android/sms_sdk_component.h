// SmsSdkComponent: the SMS SDK's component, which sends verification codes by text message and checks
// the code the player typed, through the SDK's Java service.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/component.h"

// The SDK's action kinds, as its results name them.
enum class SmsAction : std::int32_t { GetCode = 1, CommitCode = 2 };

// Results come from the SDK's thread and are handed to the main thread, where the component passes them
// to its handler; with the component gone, they go nowhere.
class SmsSdkComponent : public engine::Behaviour {
 public:
  // What the SDK calls with each result: the action kind and the response's text (empty when the SDK
  // gave no response object).
  class EventHandler {
   public:
    virtual ~EventHandler() = default;
    virtual void onComplete(std::int32_t action, const std::string& resp) = 0;
    virtual void onError(std::int32_t action, const std::string& resp) = 0;
  };

  // Code kinds of getCode.
  static constexpr std::int32_t kTextCode = 0;
  static constexpr std::int32_t kVoiceCode = 1;

  // Takes over `handler` as the one result handler.
  void setHandler(std::unique_ptr<EventHandler> handler);
  void submitPolicyGrantResult(bool granted);
  void getCode(std::int32_t kind, const std::string& phoneNumber, const std::string& zone,
               const std::string& templateId);
  // The code is the player's secret: it goes to the SDK and nowhere else.
  void commitCode(const std::string& phoneNumber, const std::string& zone, const std::string& code);

  // The SDK's name of an action kind ("COMMIT_CODE").
  static std::string ActionName(std::int32_t action);

 private:
  std::unique_ptr<EventHandler> handler_;
};
