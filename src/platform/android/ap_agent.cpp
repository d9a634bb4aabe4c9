/*
 * Drives the Java payment agent: Init gives it an activity and a listener, Pay hands it an order,
 * and the result returns through the listener as one string. The calls share the Java object in
 * _javaAgent, which stays null until JavaAgent is first used.
 */
#include "platform/android/ap_agent.h"

#include "java/class.h"
#include "platform/android/android_player.h"
#include "platform/android/main_thread_listeners.h"

java::Object APAgent::_javaAgent;

const java::Object& APAgent::JavaAgent() {
  // If getInstance throws, the field stays null and the next call tries again.
  if (_javaAgent.IsNull()) {
    _javaAgent =
        java::Class(kClassName)
            .CallStatic<java::Object>("getInstance", java::Signature{"()Lcom/zerun/pay/APAndroidAgent;"});
  }
  return _javaAgent;
}

void APAgent::Init(std::function<void(std::string)> onPurchaseEnded) {
  java::Object activity = platform::AndroidPlayer::CurrentActivity();
  const java::Object& agent = JavaAgent();
  // One activity serves both fields, since an Android activity is also a Context.
  agent.Set("context", java::Signature{"Landroid/content/Context;"}, activity);
  agent.Set("activity", java::Signature{"Landroid/app/Activity;"}, activity);
  java::Object listener = platform::MainThreadListeners::Current().Keep(
      "APAgent", "com.zerun.pay.APAndroidAgent$OnPayFinishedListener",
      [callback = std::move(onPurchaseEnded)](java::Invocation& call) {
        // With an empty callback the result is dropped.
        if (callback) callback(call.Arg(0).String());
      });
  java::Class(kClassName)
      .CallStatic("setListener", java::Signature{"(Lcom/zerun/pay/APAndroidAgent$OnPayFinishedListener;)V"},
                  listener);
}

void APAgent::Pay(const std::string& orderInfo) {
  JavaAgent().Call("pay", orderInfo);
}
