// The tween library as Lua sees it: Host.Tweens, Host.Tween, Host.Tweener, Host.Sequence, the enums
// Host.Ease, Host.LoopType and Host.ScrambleMode, and the shortcuts on engine objects.
#pragma once

namespace lua {
class Exports;
}

// Every setter of a tween answers the very Lua value it was called on, so chains keep their handle (a
// Sequence stays a Sequence). A handle whose tween has ended or been killed is inert: its setters and
// controls do nothing, IsActive() is false; only building a sequence that is gone, or adding a tween that
// is gone to one, raises an error. Lua functions a tween calls end only that tween when they raise an
// error (the error goes to the uncaught-error listeners); once their Lua environment has closed, the
// tween is killed quietly instead of calling them.
//
// Also registers the engine classes Object, Component and Transform that carry the shortcuts (DOKill;
// DOFade, DOColor, DOText; DOLocalMove, DOLocalRotate, DOScale), with the same names RegisterEngineLua
// gives them.
void RegisterTweenLua(lua::Exports& exports);
