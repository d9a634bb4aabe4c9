// The UI pieces as scene files name them.
#pragma once

namespace engine {

class SceneTypes;

// RectTransform, Graphic, Text, MeshText, RawImage, Image, Button, CanvasGroup, Canvas, Renderer,
// ParticleSystem, HsvModifier, ScrollRect, Camera, EventTrigger and LoopScrollList, with their fields.
void RegisterUiSceneTypes(SceneTypes& types);

}  // namespace engine
