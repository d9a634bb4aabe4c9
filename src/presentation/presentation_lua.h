// The presentation toolkit as Lua sees it: Host.TextProxy, Host.ImageProxy, Host.ParticleProxy,
// Host.RendererGroup, Host.UIExtension, Host.MyButtonTween, Host.ScreenAdapter and
// Host.MyButtonTweenLuaBridge.
#pragma once

namespace lua {
class Exports;
}

// Needs the engine's exports (RegisterEngineLua), whose classes these derive from and take.
void RegisterPresentationLua(lua::Exports& exports);
