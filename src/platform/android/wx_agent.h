// WXAgent: WeChat Pay through com.zerun.pay.WXAndroidAgent; results come through the application's
// payment result activity.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "java/object.h"

// The Java agent is made on first use and kept for the process. Init comes before Pay; a second Init
// installs a new listener, and later results reach only the new callback, on the main thread.
class WXAgent {
 public:
  static constexpr const char* kClassName = "com.zerun.pay.WXAndroidAgent";
  // Where WeChat delivers payment results: the application's own package, then ".wxapi".
  static constexpr const char* kResultActivityClassName = "com.tolva.rized2.tt.wxapi.WXPayEntryActivity";

  static const java::Object& JavaAgent();
  // Sets the agent's application and merchant ids and context, registers it, and listens for result
  // codes with `onPurchaseEnded`.
  static void Init(const std::string& appId, const std::string& partnerId,
                   std::function<void(std::int32_t)> onPurchaseEnded);
  static bool IsWXAppInstalled();
  // The server's prepaid order; its signature is never logged.
  static void Pay(const std::string& prepayId, const std::string& sign, const std::string& nonceStr,
                  const std::string& timestamp);

 private:
  static java::Object _javaAgent;
};
