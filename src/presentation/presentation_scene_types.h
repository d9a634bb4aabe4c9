// The presentation toolkit's components as scene files name them, with their editor fields.
#pragma once

namespace engine {
class SceneTypes;
}

// Needs the engine's UI types (engine::RegisterUiSceneTypes), whose fields some of these inherit.
void RegisterPresentationSceneTypes(engine::SceneTypes& types);
