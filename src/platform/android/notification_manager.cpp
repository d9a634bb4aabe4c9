/*
 * Registers one notification channel when the component starts and passes later notifications to
 * the Java service as absolute fire times. The service object is asked for again at each
 * operation, so nothing here holds it between calls. The channel id constant ties what Send
 * schedules to the channel that Start registered.
 */
#include "platform/android/notification_manager.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "java/class.h"

namespace {

java::Object Service() {
  return java::Class("com.zerun.sdk.Sdks")
      .CallStatic<java::Object>("notificationService",
                                java::Signature{"()Lcom/zerun/sdk/NotificationService;"});
}

}  // namespace

void NotificationManager::Awake() {
  GetSceneObject().DontDestroyOnLoad();
}

void NotificationManager::Start() {
  androidNotificationChannel =
      AndroidNotificationChannel{kChannelId, "Default Channel", "Generic Notifications", 4};
  const AndroidNotificationChannel& c = androidNotificationChannel;
  Service().Call("registerChannel", c.Id, c.Name, c.Description, c.Importance);
}

void NotificationManager::Send(const std::string& title, const std::string& body, std::int32_t delay) {
  engine::Log::Info(fmt::format("Pushing...\nTitle: {}\nBody: {}\nDelay: {}", engine::EscapeForLog(title),
                                engine::EscapeForLog(body), delay));
  using namespace std::chrono;
  // The service is given a moment, not a delay: with a delay of 90 it gets the current epoch time
  // in milliseconds plus 90000. A zero or negative delay is passed on unchecked, as a moment that
  // is now or already past.
  const system_clock::time_point fireTime = system_clock::now() + seconds(delay);
  const auto fireMillis =
      static_cast<std::int64_t>(duration_cast<milliseconds>(fireTime.time_since_epoch()).count());
  Service().Call("schedule", std::string(kChannelId), title, body, fireMillis);
  engine::Log::Info(
      fmt::format("Will send at {:%Y-%m-%d %H:%M:%S}", fmt::localtime(system_clock::to_time_t(fireTime))));
}

void NotificationManager::CancelAll() {
  Service().Call("cancelAll");
}
