// APAgent: Alipay payments through com.zerun.pay.APAndroidAgent.
#pragma once

#include <functional>
#include <string>

#include "java/object.h"

// The Java agent is made on first use and kept for the process. Init comes before Pay; a second Init
// installs a new listener, and later results reach only the new callback, on the main thread.
class APAgent {
 public:
  static constexpr const char* kClassName = "com.zerun.pay.APAndroidAgent";

  // The agent's getInstance(), on first use.
  static const java::Object& JavaAgent();
  // Points the agent at the current activity and listens for payment results with `onPurchaseEnded`.
  static void Init(std::function<void(std::string)> onPurchaseEnded);
  // Hands the server's signed order over; it carries a signature and is never logged.
  static void Pay(const std::string& orderInfo);

 private:
  static java::Object _javaAgent;
};
