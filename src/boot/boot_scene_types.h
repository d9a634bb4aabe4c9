// The boot view's components as scene files name them.
#pragma once

namespace engine {
class SceneTypes;
}

// InitView, with its editor references, and HideOnClick.
void RegisterBootSceneTypes(engine::SceneTypes& types);
