/*
 * Shows the native payment dialog and returns the tapped method as a number. OnShow and
 * ShowBottomDialog both lead to ShowBottomDialogAndroid, which creates the dialog on the current
 * activity, registers a listener for the answer, then configures and shows the dialog.
 */
#include "platform/android/default_payment_method_selector.h"

#include "boot/game_core_config.h"
#include "java/class.h"
#include "platform/android/android_player.h"
#include "platform/android/main_thread_listeners.h"

namespace Zerun::PM {

namespace {
// Each builder method answers the dialog, which is of no further use.
const java::Signature kFlag{"(Z)Lcom/zerun/androidlib/pay/PayDialog;"};
}  // namespace

void DefaultPaymentMethodSelector::OnShow(double price, Chosen onPaymentMethodChosen) {
  ShowBottomDialogAndroid(price, std::move(onPaymentMethodChosen));
}

void DefaultPaymentMethodSelector::ShowBottomDialog(double price, Chosen callback) {
  ShowBottomDialogAndroid(price, std::move(callback));
}

void DefaultPaymentMethodSelector::ShowBottomDialogAndroid(double price, Chosen callback) {
  java::Object activity = platform::AndroidPlayer::CurrentActivity();
  java::Object dialog = java::Class("com.zerun.androidlib.pay.PayDialog")
                            .New(java::Signature{"(Landroid/app/Activity;)V"}, activity);
  // The player may close the dialog without a choice, so the world does not wait for this answer.
  platform::MainThreadListeners::Current().Ask(
      "com.zerun.androidlib.pay.PayDialog$OnPayClickListener",
      [callback = std::move(callback)](java::Invocation& call) {
        // The number from Java is passed on unchanged; an empty callback ignores it.
        if (callback) callback(call.Arg(0).Int());
      },
      [&](const java::Object& listener) {
        // This lambda holds dialog and price by reference, so it has to run before the method
        // returns. The signature names PayDialog as the result because Java methods are looked up
        // by their full descriptor, return type included.
        dialog.Call("setListener",
                    java::Signature{"(Lcom/zerun/androidlib/pay/PayDialog$OnPayClickListener;)Lcom/zerun/"
                                    "androidlib/pay/PayDialog;"},
                    listener);
        dialog.Call("setData", java::Signature{"(D)Lcom/zerun/androidlib/pay/PayDialog;"}, price);
        // A disabled method is left unmentioned instead of being set to false; with both disabled,
        // neither call is made.
        if (GameCoreConfig::PM_WX_ENABLED) dialog.Call("haveWXPay", kFlag, true);
        if (GameCoreConfig::PM_AP_ENABLED) dialog.Call("haveAliPay", kFlag, true);
        // Comes last, so the listener, price and methods are in place before the player can tap.
        dialog.Call("show");
      },
      false);
}

}  // namespace Zerun::PM
