// PolicyHelper: opens the privacy-policy screen, com.zerun.PolicyActivity.
#pragma once

class PolicyHelper {
 public:
  static constexpr const char* kActivityClassName = "com.zerun.PolicyActivity";

  // Clears the stored acceptance first, even when the player had accepted before, then starts the
  // screen from the current activity. Errors of the Java bridge reach the caller.
  static void ShowPolicyDialog();
};
