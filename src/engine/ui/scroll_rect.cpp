#include "engine/ui/scroll_rect.h"

namespace engine {

ScrollRect::~ScrollRect() = default;

}  // namespace engine
