/*
 * Joins a QQ group by passing the request to a bridge built on first use, which calls the Java
 * manager together with the activity.
 */
#include "platform/android/qq_manager.h"

#include "java/class.h"
#include "platform/android/android_player.h"

namespace QQ {

java::Object AndroidBridgeImpl::api;
java::Object AndroidBridgeImpl::currentActivity;
std::unique_ptr<IBridge> QQManager::_bridge;

AndroidBridgeImpl::AndroidBridgeImpl() {
  // Each object is fetched only while it is null. A second bridge reuses both, and if the manager
  // lookup throws, the activity found before it stays for the next attempt.
  if (currentActivity.IsNull()) currentActivity = platform::AndroidPlayer::CurrentActivity();
  if (api.IsNull()) {
    api = java::Class(ManagerClassName)
              .CallStatic<java::Object>("getInstance", java::Signature{"()Lcom/bridge/QQManager;"});
  }
}

bool AndroidBridgeImpl::JoinQQGroup(const std::string& qqGroupValue) {
  return api.Call<bool>("joinQQGroup", java::Signature{"(Landroid/app/Activity;Ljava/lang/String;)Z"},
                        currentActivity, qqGroupValue);
}

IBridge& QQManager::Bridge() {
  // A constructor that throws leaves _bridge empty, so the next call builds the bridge again.
  if (!_bridge) _bridge = std::make_unique<AndroidBridgeImpl>();
  return *_bridge;
}

bool QQManager::JoinQQGroup(const std::string& qqGroupValue) {
  return Bridge().JoinQQGroup(qqGroupValue);
}

}  // namespace QQ
