// The HTTP client's component as scene files name it.
#pragma once

namespace engine {
class SceneTypes;
}

// HttpClient, with its time-out and answer bounds.
void RegisterNetSceneTypes(engine::SceneTypes& types);
