/*
 * Drives WeChat Pay through one cached Java agent. Init fills the agent's fields, registers it and
 * installs the result listener; Pay then hands over an order and returns nothing. The outcome
 * arrives separately, from the payment activity, as a code for the Init callback.
 */
#include "platform/android/wx_agent.h"

#include "java/class.h"
#include "platform/android/android_player.h"
#include "platform/android/main_thread_listeners.h"

java::Object WXAgent::_javaAgent;

const java::Object& WXAgent::JavaAgent() {
  // If getInstance throws, the field stays null and the next call tries again.
  if (_javaAgent.IsNull()) {
    _javaAgent =
        java::Class(kClassName)
            .CallStatic<java::Object>("getInstance", java::Signature{"()Lcom/zerun/pay/WXAndroidAgent;"});
  }
  return _javaAgent;
}

void WXAgent::Init(const std::string& appId, const std::string& partnerId,
                   std::function<void(std::int32_t)> onPurchaseEnded) {
  java::Object activity = platform::AndroidPlayer::CurrentActivity();
  const java::Object& agent = JavaAgent();
  agent.Set("APP_ID", appId);
  agent.Set("PARTNER_ID", partnerId);
  agent.Set("context", java::Signature{"Landroid/content/Context;"}, activity);
  // register takes no arguments, so the ids and the context are set as fields beforehand.
  agent.Call("register");
  java::Object listener = platform::MainThreadListeners::Current().Keep(
      "WXAgent", "com.tolva.rized2.tt.wxapi.WXPayEntryActivity$OnPayFinishedListener",
      [callback = std::move(onPurchaseEnded)](java::Invocation& call) {
        // The first argument is the result code, passed on uninterpreted; an empty callback drops
        // it.
        if (callback) callback(call.Arg(0).Int());
      });
  java::Class(kResultActivityClassName)
      .CallStatic("setListener",
                  java::Signature{"(Lcom/tolva/rized2/tt/wxapi/WXPayEntryActivity$OnPayFinishedListener;)V"},
                  listener);
}

bool WXAgent::IsWXAppInstalled() {
  return JavaAgent().Call<bool>("isWXAppInstalled");
}

void WXAgent::Pay(const std::string& prepayId, const std::string& sign, const std::string& nonceStr,
                  const std::string& timestamp) {
  JavaAgent().Call("pay", prepayId, sign, nonceStr, timestamp);
}
