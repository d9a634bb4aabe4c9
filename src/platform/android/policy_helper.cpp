/*
 * Withdraws the stored consent and then opens the policy screen from the current activity; because
 * the reset comes first, an error in it keeps the screen from opening.
 */
#include "platform/android/policy_helper.h"

#include "java/class.h"
#include "platform/android/android_player.h"

void PolicyHelper::ShowPolicyDialog() {
  java::Object activity = platform::AndroidPlayer::CurrentActivity();
  java::Class policy(kActivityClassName);
  java::Object context = platform::AndroidPlayer::CastToJavaObject(activity, "android.content.Context");
  policy.CallStatic("setPoliciesAccepted", java::Signature{"(Landroid/content/Context;Z)V"}, context, false);
  // The policy class handle serves twice: as the receiver of the static call above, and here as
  // the java.lang.Class argument that tells the intent which screen to open.
  java::Object intent =
      java::Class("android.content.Intent")
          .New(java::Signature{"(Landroid/content/Context;Ljava/lang/Class;)V"}, context, policy);
  activity.Call("startActivity", java::Signature{"(Landroid/content/Intent;)V"}, intent);
}
