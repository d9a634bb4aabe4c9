// Resources: the assets that ship inside the engine (the default font) and those the application ships to
// be loaded by name, such as configuration assets.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/object.h"

namespace engine {

class Font;

// Main thread only. The assets live for the whole process, or until removed.
class Resources {
 public:
  // The built-in font of that name, the same object on every call; null when there is none.
  static Font* GetBuiltinFont(std::string_view name);

  // The one built-in font: it covers the scripts of every locale the boot texts have.
  static constexpr std::string_view kDefaultFontName = "DefaultFont.ttf";

  // The application's asset of that name, when there is one and it is a T; null otherwise.
  template <class T>
  static T* Load(std::string_view name) {
    return dynamic_cast<T*>(Find(name));
  }
  // Ships an asset under a name, in place of the one that had it. Throws std::invalid_argument for an
  // empty name or no asset.
  static void Add(std::string name, std::shared_ptr<Object> asset);
  // False when there was none of that name.
  static bool Remove(std::string_view name);

 private:
  static Object* Find(std::string_view name);
};

}  // namespace engine
