// The Android platform's services as Lua sees them: Host.TapTap, Host.SDKHelperSecVerify,
// Host.SDKHelperSMS, Host.OAID, Host.Zerun.Common.SystemUtil, Host.APAgent, Host.WXAgent,
// Host.Zerun.PM.DefaultPaymentMethodSelector, Host.PolicyHelper, Host.QQ.QQManager,
// Host.NotificationManager and the records TapTapAccount and TapTapPaymentLimit.
#pragma once

namespace lua {
class Exports;
}

// The two scene singletons and NotificationManager derive from the exported engine class Behaviour.
void RegisterPlatformAndroidLua(lua::Exports& exports);
