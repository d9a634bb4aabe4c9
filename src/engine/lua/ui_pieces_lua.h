// The Lua exports of the UI and rendering pieces: images, raw images, texts of both kinds, canvases,
// buttons, scroll views, renderers' sorting orders, particle colours, the HSV modifier, sprites, textures,
// and Color32.
#pragma once

namespace lua {
class Exports;
}

namespace engine_lua {

void RegisterUiPiecesLua(lua::Exports& exports);

}  // namespace engine_lua
