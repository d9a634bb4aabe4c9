// BootDownload: what the boot view starts once its start routine has waited, the code update.
#pragma once

#include "engine/component.h"

// The code update sits above the boot libraries (it drives the boot view), so the view knows it only by
// this base: the component on the scene object "Lua Manager" that brings the code up to date and then
// calls InitView::EnterPreload. A runner that skips the update puts one there that hands over at once.
class BootDownload : public engine::Behaviour {
 public:
  static constexpr const char* kSceneObjectName = "Lua Manager";

  // Starts the update and returns at once.
  virtual void ActiveDownload() = 0;

  // The one on the active scene object "Lua Manager" of the current world; null when there is none.
  static BootDownload* Find();
};
