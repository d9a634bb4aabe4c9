// Font assets and the engine's built-in resources found by name.
#pragma once

#include <string>
#include <string_view>

#include "engine/object.h"

namespace engine {

// A font asset: nothing is drawn here, so a font is its name and the engine's ownership of it.
class Font : public Object {
 public:
  using Object::Object;
};

// Assets that ship inside the engine itself, found by resource name and alive for the whole process.
class Resources {
 public:
  // The built-in font of that name, the same object on every call; null when there is none.
  static Font* GetBuiltinFont(std::string_view name);

  // The one built-in font: it covers the scripts of every locale the boot texts have.
  static constexpr std::string_view kDefaultFontName = "DefaultFont.ttf";
};

}  // namespace engine
