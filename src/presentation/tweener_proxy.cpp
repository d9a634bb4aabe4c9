/*
 * Passes an enable, disable or replay request on to the listed tweeners; the proxy keeps no
 * playing state of its own.
 */
#include "presentation/tweener_proxy.h"

#include "presentation/proxy_targets.h"

using presentation_detail::ForEachTarget;

TweenerProxy::~TweenerProxy() = default;

void TweenerProxy::SetEnabled(bool enabled) {
  ForEachTarget(TweenerComponents,
                [enabled](tween::PropertyTweener& tweener) { tweener.SetEnabled(enabled); });
}

void TweenerProxy::Replay() {
  ForEachTarget(TweenerComponents, [](tween::PropertyTweener& tweener) { tweener.Replay(); });
}
