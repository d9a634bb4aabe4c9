// Font assets; the engine's built-in resources, where the default font is found by name, are in
// resources.h.
#pragma once

#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/ui/resources.h"

namespace engine {

// A font asset: nothing is drawn here, so a font is its name and the engine's ownership of it.
class Font : public Object {
 public:
  using Object::Object;
};

}  // namespace engine
