// The system clipboard's text; kept in the process here, as there is no desktop to share it with.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Clipboard {
 public:
  static std::string Text();
  static void SetText(std::string_view text);
};

}  // namespace engine
