// Plexa::PlatformInterfaceAndroid: the device's locale, language and country from the Android side.
#pragma once

#include <string>

#include "java/class.h"
#include "platform/platform_interface.h"

namespace Plexa {

// Asks com.zerun.AndroidUtil for the locale facts; everything else is the base class's.
class PlatformInterfaceAndroid : public PlatformInterface {
 public:
  // Finds the Java classes; throws java::Error (java::UnavailableError without Java) when it can't.
  PlatformInterfaceAndroid();

  std::string Locale() override;
  std::string Language() override;
  std::string Country() override;

  java::Class androidUtilClass;

 private:
  java::Class activityClass_;  // com.zerun.PuzzleActivity, looked up with the other; no operation uses it
};

}  // namespace Plexa
