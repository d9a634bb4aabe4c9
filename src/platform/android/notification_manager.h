// NotificationManager: one channel of local notifications, and notifications scheduled on it, through
// the local notification service of the platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/component.h"

// A channel as it is registered; settings not listed keep the platform's defaults.
struct AndroidNotificationChannel {
  std::string Id;
  std::string Name;
  std::string Description;
  std::int32_t Importance = 0;  // 4 is high
};

// A component placed in a scene. It survives scene loads and registers its channel before its first
// frame.
class NotificationManager : public engine::Behaviour {
 public:
  static constexpr const char* kChannelId = "channel_id";

  // Schedules a notification on the channel for now plus `delay` seconds (local time). Logs what it
  // pushes and when it is to be shown.
  void Send(const std::string& title, const std::string& body, std::int32_t delay);
  // Cancels every scheduled and shown notification of the application.
  void CancelAll();

  AndroidNotificationChannel androidNotificationChannel;

 protected:
  void Awake() override;
  void Start() override;
};
