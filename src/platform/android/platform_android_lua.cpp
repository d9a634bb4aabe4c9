/*
 * Binds the Android services to the names scripts use, in four groups that one public function
 * runs in turn. Each binding pairs a text name with a C++ member or a small lambda. Scripts depend
 * on the text alone, so a C++ member can be renamed freely while a changed text breaks the scripts
 * that use it. The lambdas defer their work until they are invoked, so binding a singleton does
 * not itself ask for its instance.
 */
#include "platform/android/platform_android_lua.h"

#include <optional>
#include <string>

#include "engine/component.h"
#include "lua/exports.h"
#include "lua/function.h"
#include "platform/android/ap_agent.h"
#include "platform/android/default_payment_method_selector.h"
#include "platform/android/notification_manager.h"
#include "platform/android/oaid.h"
#include "platform/android/policy_helper.h"
#include "platform/android/qq_manager.h"
#include "platform/android/sdk_helper_sec_verify.h"
#include "platform/android/sdk_helper_sms.h"
#include "platform/android/system_util.h"
#include "platform/android/tap_tap.h"
#include "platform/android/wx_agent.h"

namespace {

void RegisterDeviceFacts(lua::Exports& exports) {
  // CallVoid and CallString let a script reach static methods of the Java class that have no
  // binding of their own, as long as they take just the context: CallString("getOAID") does the
  // same as GetOAID(). DeviceIdentifier is left out, so the class handle itself is not offered to
  // scripts.
  exports.StaticClass("OAID")
      .Static("Init", &OAID::Init)
      .Static("Register", &OAID::Register)
      .Static("GetOAID", &OAID::GetOAID)
      .Static("CallVoid", &OAID::CallVoid)
      .Static("CallString", &OAID::CallString);

  using Zerun::Common::SystemUtil;
  exports.StaticClass("Zerun.Common.SystemUtil")
      .Static("Toast", &SystemUtil::Toast)
      .Static("IntentJump", &SystemUtil::IntentJump)
      .Static("GetMemoryUsed", &SystemUtil::GetMemoryUsed);
}

void RegisterSignIn(lua::Exports& exports) {
  // The two records are plain data: a constructor without arguments and their fields, bound by
  // member pointer. A field added to the C++ struct stays unknown to scripts until it gets a line
  // here.
  exports.Class<TapTapAccount>("TapTapAccount")
      .Constructor<>()
      .Field("accessToken", &TapTapAccount::accessToken)
      .Field("openId", &TapTapAccount::openId)
      .Field("unionId", &TapTapAccount::unionId)
      .Field("name", &TapTapAccount::name)
      .Field("avatar", &TapTapAccount::avatar)
      .Field("email", &TapTapAccount::email);
  exports.Class<TapTapPaymentLimit>("TapTapPaymentLimit")
      .Constructor<>()
      .Field("status", &TapTapPaymentLimit::status)
      .Field("title", &TapTapPaymentLimit::title)
      .Field("description", &TapTapPaymentLimit::description);

  exports.StaticClass("TapTap")
      .Static("Init", &TapTap::Init)
      .Static("Login", &TapTap::Login)
      .Static("IsLoggedIn", &TapTap::IsLoggedIn)
      .Static("Logout", &TapTap::Logout)
      .Static("CheckCompliance", &TapTap::CheckCompliance)
      .Static("CheckPaymentLimit", &TapTap::CheckPaymentLimit)
      .Static("SubmitPayment", &TapTap::SubmitPayment);

  // GetInstance and Instance give the same object, by address and not as a copy. The two result
  // methods are bound as well: a script that calls one runs the stored callback at once, without
  // waiting for Update, and OnPreVerifyResult also changes what IsPreVerifySucceed answers.
  exports.Class<SDKHelperSecVerify, engine::Behaviour>("SDKHelperSecVerify")
      .Static("GetInstance", [] { return &SDKHelperSecVerify::GetInstance(); })
      .StaticProperty("Instance", [] { return &SDKHelperSecVerify::GetInstance(); })
      .Method("PreVerify", &SDKHelperSecVerify::PreVerify)
      .Method("Verify", &SDKHelperSecVerify::Verify)
      .Method("IsPreVerifySucceed", &SDKHelperSecVerify::IsPreVerifySucceed)
      .Method("OnPreVerifyResult", &SDKHelperSecVerify::OnPreVerifyResult)
      .Method("OnVerifyResult", &SDKHelperSecVerify::OnVerifyResult);

  // The country code constant and GetCountryCode go through lambdas that return a std::string by
  // value, so what is handed over is a copy and not a reference into the helper. The constant has
  // a getter only. The setters must run before GetCode or CommitCode, which take no number or code
  // as arguments.
  exports.Class<SDKHelperSMS, engine::Behaviour>("SDKHelperSMS")
      .Static("GetInstance", [] { return &SDKHelperSMS::GetInstance(); })
      .StaticProperty("Instance", [] { return &SDKHelperSMS::GetInstance(); })
      .StaticProperty("COUNTRY_CODE_CHINA", [] { return SDKHelperSMS::COUNTRY_CODE_CHINA; })
      .Method("SetPhoneNumber", &SDKHelperSMS::SetPhoneNumber)
      .Method("SetTextCode", &SDKHelperSMS::SetTextCode)
      .Method("SetCountryCode", &SDKHelperSMS::SetCountryCode)
      .Method("GetCountryCode", [](const SDKHelperSMS& sms) { return sms.GetCountryCode(); })
      .Method("GetCode", &SDKHelperSMS::GetCode)
      .Method("CommitCode", &SDKHelperSMS::CommitCode)
      .Method("OnCommitCodeFinished", &SDKHelperSMS::OnCommitCodeFinished);
}

void RegisterPayments(lua::Exports& exports) {
  exports.StaticClass("APAgent").Static("Init", &APAgent::Init).Static("Pay", &APAgent::Pay);
  exports.StaticClass("WXAgent")
      .Static("Init", &WXAgent::Init)
      .Static("IsWXAppInstalled", &WXAgent::IsWXAppInstalled)
      .Static("Pay", &WXAgent::Pay);

  using Zerun::PM::DefaultPaymentMethodSelector;
  exports.Class<DefaultPaymentMethodSelector>("Zerun.PM.DefaultPaymentMethodSelector")
      .SharedConstructor<>()
      .Method("OnShow", &DefaultPaymentMethodSelector::OnShow)
      .Method("ShowBottomDialog", &DefaultPaymentMethodSelector::ShowBottomDialog)
      .Method("ShowBottomDialogAndroid", &DefaultPaymentMethodSelector::ShowBottomDialogAndroid);
}

void RegisterCommunity(lua::Exports& exports) {
  exports.StaticClass("PolicyHelper").Static("ShowPolicyDialog", &PolicyHelper::ShowPolicyDialog);
  exports.StaticClass("QQ.QQManager").Static("JoinQQGroup", &QQ::QQManager::JoinQQGroup);
  // Unlike the two singletons above, this class gets neither a constructor nor an instance
  // accessor here, so a script needs a component that already exists. Its channel field and the
  // engine callbacks Awake and Start are not bound.
  exports.Class<NotificationManager, engine::Behaviour>("NotificationManager")
      .Method("Send", &NotificationManager::Send)
      .Method("CancelAll", &NotificationManager::CancelAll);
}

}  // namespace

// There is no handler for errors here: an exception from one group leaves the groups after it
// unregistered and reaches the caller.
void RegisterPlatformAndroidLua(lua::Exports& exports) {
  RegisterDeviceFacts(exports);
  RegisterSignIn(exports);
  RegisterPayments(exports);
  RegisterCommunity(exports);
}
