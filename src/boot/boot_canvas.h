// The boot scene's "Canvas" with its boot view, built in code as the boot scene holds it.
#pragma once

#include <string>

#include "boot/init_view.h"

namespace engine {
class World;
}

namespace boot {

// Builds "Canvas" with every object the view refers to, as a scene file would lay them out, then adds
// the InitView (whose creation starts the boot): the loading object shown, the progress bar hidden, the
// notice window hidden with its button, whose own reaction hides the window again, the health advice
// panel, and the screen adapt mask. Without a channel, the build's.
InitView& BuildBootCanvas(engine::World& world);
InitView& BuildBootCanvas(engine::World& world, const std::string& channelId);

}  // namespace boot
