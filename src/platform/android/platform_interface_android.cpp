/*
 * Answers locale, language and country by calling a static Java method afresh each time, with
 * nothing cached on this side. The constructor looks up both classes, so a failure to find either
 * one prevents construction.
 */
#include "platform/android/platform_interface_android.h"

namespace Plexa {

PlatformInterfaceAndroid::PlatformInterfaceAndroid()
    : androidUtilClass("com.zerun.AndroidUtil"), activityClass_("com.zerun.PuzzleActivity") {}

std::string PlatformInterfaceAndroid::Locale() {
  return androidUtilClass.CallStatic<std::string>("getLocale");
}

std::string PlatformInterfaceAndroid::Language() {
  return androidUtilClass.CallStatic<std::string>("getLanguage");
}

std::string PlatformInterfaceAndroid::Country() {
  return androidUtilClass.CallStatic<std::string>("getCountry");
}

}  // namespace Plexa
