// ServerMonobehaviour: an editor-only component choosing the server environment and the channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

// Set in the editor; it destroys its own scene object before the first frame, so a running game never
// sees it.
class ServerMonobehaviour : public engine::Behaviour {
 public:
  ServerMonobehaviour();

  // The selected environment name; empty when `selected` is out of range.
  std::string server() const;
  // The selected channel id, ChannelEmpty for "empty"; empty when `channelSelected` is out of range.
  std::string channel() const;

  std::int32_t selected = 0;
  // Environment names: test, publish, pre, union, official, google, global, license.
  std::vector<std::string> options;
  std::int32_t channelSelected = 0;
  // "empty", then eleven channel ids.
  std::vector<std::string> channelOptions;
  std::string openId;

 protected:
  void Start() override;
};
