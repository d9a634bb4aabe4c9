// The code update's component as scene files name it.
#pragma once

namespace engine {
class SceneTypes;
}

// CodeUpdater, made with the edition's CDN addresses; it has no editor fields.
void RegisterUpdateSceneTypes(engine::SceneTypes& types);
