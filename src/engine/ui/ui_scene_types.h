// The UI pieces as scene files name them.
#pragma once

namespace engine {

class SceneTypes;

// RectTransform, Graphic, Text, Image, Button, CanvasGroup, Camera, EventTrigger and LoopScrollList, with
// their fields.
void RegisterUiSceneTypes(SceneTypes& types);

}  // namespace engine
