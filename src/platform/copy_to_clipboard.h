// CopyToClipboard: copies text to the system clipboard.
#pragma once

#include <string_view>

class CopyToClipboard {
 public:
  static void Copy(std::string_view str);
};
