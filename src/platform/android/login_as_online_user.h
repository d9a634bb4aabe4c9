// LoginAsOnlineUser: an editor-only component choosing the server environment to sign in to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

// Set in the editor; it destroys its own scene object before the first frame, so a running game never
// sees it.
class LoginAsOnlineUser : public engine::Behaviour {
 public:
  LoginAsOnlineUser();

  // The selected environment name; empty when `selected` is out of range.
  std::string server() const;

  std::string userId;
  std::int32_t selected = 0;
  // Environment names: test, publish, pre, official, union, google, global, license.
  std::vector<std::string> options;
  std::string token;

 protected:
  void Start() override;
};
