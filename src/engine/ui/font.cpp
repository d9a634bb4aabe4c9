/*
 * Serves the one built-in font, constructed once and shared by all callers.
 */
#include "engine/ui/font.h"

namespace engine {

Font* Resources::GetBuiltinFont(std::string_view name) {
  static Font font{std::string(kDefaultFontName)};
  return name == kDefaultFontName ? &font : nullptr;
}

}  // namespace engine
