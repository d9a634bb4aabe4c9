/*
 * Looks up the shared button configuration and falls back to a built-in one, so LoadCommon never
 * returns null.
 */
#include "presentation/my_button_config.h"

#include <string>

#include "engine/log.h"
#include "engine/ui/resources.h"

MyButtonConfig::~MyButtonConfig() = default;

MyButtonConfig* MyButtonConfig::LoadCommon() {
  if (auto* shipped = engine::Resources::Load<MyButtonConfig>(kCommonConfigName)) return shipped;
  // One instance for all callers, living until the program ends: a change through the returned
  // pointer reaches each of them.
  static MyButtonConfig defaults;
  static bool warned = false;
  if (!warned) {
    warned = true;
    engine::Log::Warning(std::string("[MyButton] no ") + kCommonConfigName +
                         " among the resources: the buttons use the default values");
  }
  return &defaults;
}
