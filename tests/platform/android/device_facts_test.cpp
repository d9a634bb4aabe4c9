// Device facts from the Android side: the locale through com.zerun.AndroidUtil, the advertising
// identifier, the system utilities, the clipboard, and the platform choice behind the shared instance.
#include <gtest/gtest.h>

#include <memory>

#include "engine/culture.h"
#include "engine/platform/clipboard.h"
#include "java/error.h"
#include "platform/android/android_fixture.h"
#include "platform/android/android_platform.h"
#include "platform/android/oaid.h"
#include "platform/android/platform_interface_android.h"
#include "platform/android/system_util.h"
#include "platform/bugly.h"
#include "platform/host_platform.h"
#include "platform/platform_interface_desktop.h"

namespace {

using android_test::Record;
using java::Class;
using java::Signature;
using Plexa::PlatformInterface;
using Plexa::PlatformInterfaceAndroid;

// Java's default locale belongs to the one Java machine that the tests of this binary share. The
// fixture keeps the locale it found and puts it back in its destructor, so a changed locale
// doesn't reach the next test even when an ASSERT ends a test early.
class DeviceFacts : public android_test::AndroidPlatform {
 protected:
  // Sets Java's default locale for the test.
  void SetLocale(const char* language, const char* country) {
    Class locale("java.util.Locale");
    locale.CallStatic("setDefault", Signature{"(Ljava/util/Locale;)V"}, locale.New(language, country));
  }
  ~DeviceFacts() override {
    Class("java.util.Locale").CallStatic("setDefault", Signature{"(Ljava/util/Locale;)V"}, saved_);
  }

 private:
  // Read by the member initializer, which runs once the base fixture has been constructed and
  // before a test body can call SetLocale.
  java::Object saved_ =
      Class("java.util.Locale").CallStatic<java::Object>("getDefault", Signature{"()Ljava/util/Locale;"});
};

TEST_F(DeviceFacts, TheLocaleFactsComeFromTheJavaSideAndTheRestFromTheBase) {
  SetLocale("ru", "RU");
  PlatformInterfaceAndroid android;
  // Reading the record also empties it. What the constructor and SetLocale may have left is
  // dropped here, so that the next reading holds just the three locale calls.
  Calls();
  EXPECT_EQ(android.Locale(), "ru_RU");
  EXPECT_EQ(android.Language(), "ru");
  EXPECT_EQ(android.Country(), "RU");
  EXPECT_EQ(Calls(),
            (Record{"AndroidUtil.getLocale()", "AndroidUtil.getLanguage()", "AndroidUtil.getCountry()"}));
  for (const std::string& empty :
       {android.IMEI(), android.MCC(), android.MNC(), android.MacAddress(), android.IDFV(), android.IDFA(),
        android.ADID(), android.AdjustId(), android.GoogleADID()}) {
    EXPECT_EQ(empty, "");
  }
  EXPECT_EQ(android.Name(), "Pexmoro");
  EXPECT_EQ(android.OSVersion(), "1.0");
  EXPECT_EQ(android.CpuTime(), 0);
  EXPECT_FALSE(android.isDeviceSupportGooglePlay());
  // Two calls in one expression must give two identifiers, so the value is made anew and not kept.
  EXPECT_NE(android.GenerateUUID(), android.GenerateUUID());
  EXPECT_TRUE(Calls().empty());  // none of these asks Java
}

TEST_F(DeviceFacts, TheSharedInstanceIsTheAndroidOneOnceTheAndroidPlatformIsChosen) {
  ASSERT_EQ(Plexa::ChosenPlatform(), Plexa::HostPlatform::Desktop);
  // Installing null takes the current instance out and makes the next Instance() create one for
  // the chosen platform. The old one is held in saved to be put back at the end.
  std::unique_ptr<PlatformInterface> saved = PlatformInterface::SetInstance(nullptr);
  EXPECT_NE(dynamic_cast<Plexa::PlatformInterfaceDesktop*>(&PlatformInterface::Instance()), nullptr);
  // UseAndroidPlatform replaces the current culture of the whole process, so the old one is kept
  // first.
  engine::Culture savedCulture = engine::Culture::Current();

  // The locale has to be set before the platform is chosen, since the culture is taken from Java
  // at that moment: de and DE become de-DE, with a comma as decimal separator.
  SetLocale("de", "DE");
  platform::UseAndroidPlatform();
  EXPECT_EQ(Plexa::ChosenPlatform(), Plexa::HostPlatform::Android);
  EXPECT_EQ(engine::Culture::Current().Name(), "de-DE");  // the device's culture, from Java's locale
  EXPECT_EQ(engine::Culture::Current().DecimalSeparator(), ",");
  engine::Culture::SetCurrent(savedCulture);
  // The check above had already made a desktop instance. Choosing Android must replace it, or this
  // cast would give null.
  EXPECT_NE(dynamic_cast<PlatformInterfaceAndroid*>(&PlatformInterface::Instance()), nullptr);
  EXPECT_NE(dynamic_cast<PlatformInterfaceAndroid*>(PlatformInterface::createInstance().get()), nullptr);
  // The instance already exists when the locale changes. Getting zh_TW shows that Locale() asks
  // Java at each call and keeps no earlier answer.
  SetLocale("zh", "TW");
  EXPECT_EQ(Eval<std::string>("Host.Plexa.PlatformInterface.Instance:Locale()"), "zh_TW");
  EXPECT_EQ(Eval<std::string>("Host.Plexa.PlatformInterface.HostPlatform"), "android");
  // Lua's # counts bytes: 32 hexadecimal digits and 4 hyphens make 36.
  EXPECT_EQ(Eval<int>("#Host.Plexa.PlatformInterface.Instance:GenerateUUID()"), 36);

  // The platform choice, the shared instance and the crash agent outlive the fixture, so they are
  // put back by hand. The ASSERT at the top of this test fails if Android is still chosen.
  Plexa::ChoosePlatform(Plexa::HostPlatform::Desktop);
  PlatformInterface::SetInstance(std::move(saved));
  Bugly::SetAgent(nullptr);
}

TEST_F(DeviceFacts, TheAdvertisingIdentifierIsAskedWithTheActivityAsContext) {
  // Before registering, the library answers what it has: nothing.
  EXPECT_EQ(OAID::GetOAID(), "");
  OAID::Register();
  EXPECT_EQ(OAID::GetOAID(), "00000000-0000-0000-0000-00000000d35c");
  // CallString and CallVoid take the Java method's name and leave the same entries in the record
  // as GetOAID and Register do.
  EXPECT_EQ(OAID::CallString("getOAID"), "00000000-0000-0000-0000-00000000d35c");
  OAID::CallVoid("register");
  // Five requests give five entries, so the identifier is fetched from Java each time, also after
  // it is known.
  EXPECT_EQ(Calls(),
            (Record{"DeviceIdentifier.getOAID(PuzzleActivity)", "DeviceIdentifier.register(PuzzleActivity)",
                    "DeviceIdentifier.getOAID(PuzzleActivity)", "DeviceIdentifier.getOAID(PuzzleActivity)",
                    "DeviceIdentifier.register(PuzzleActivity)"}));
  EXPECT_EQ(OAID::DeviceIdentifier().Name(), "com.zerun.oaid.DeviceIdentifier");
  EXPECT_EQ(Eval<std::string>("Host.OAID.GetOAID()"), "00000000-0000-0000-0000-00000000d35c");
  // A method the library lacks is an error naming it.
  try {
    // The call has to throw. ADD_FAILURE is reached only if it returns, and an exception of
    // another type would fail the test as uncaught.
    OAID::CallVoid("unregister");
    ADD_FAILURE() << "no error";
  } catch (const java::Error& e) {
    EXPECT_NE(std::string(e.what()).find("unregister"), std::string::npos) << e.what();
  }
}

TEST_F(DeviceFacts, SystemUtilitiesAndTheClipboard) {
  using Zerun::Common::SystemUtil;
  SystemUtil::Toast("saved");
  Run(R"(Host.Zerun.Common.SystemUtil.IntentJump("https://example.invalid/page"))");
  // The amount differs from run to run, so only a lower bound is checked: 1 << 20 is 1,048,576.
  EXPECT_GT(SystemUtil::GetMemoryUsed(), 1 << 20);
  EXPECT_GT(Eval<std::int64_t>("Host.Zerun.Common.SystemUtil.GetMemoryUsed()"), 1 << 20);
  // Toast and IntentJump each leave two entries, the utility's own and the system call it makes.
  // The memory query leaves one, and appears twice because C++ and Lua each asked once.
  EXPECT_EQ(Calls(),
            (Record{"ZerunAndroidSystemUtil.Toast(\"saved\")", "system.toast(\"saved\")",
                    "ZerunAndroidSystemUtil.IntentJump(\"https://example.invalid/page\")",
                    "system.openTarget(\"https://example.invalid/page\")",
                    "ZerunAndroidSystemUtil.getMemoryUsed()", "ZerunAndroidSystemUtil.getMemoryUsed()"}));

  Run(R"(Host.CopyToClipboard.Copy("invite code 42"))");
  EXPECT_EQ(engine::Clipboard::Text(), "invite code 42");
}

}  // namespace
