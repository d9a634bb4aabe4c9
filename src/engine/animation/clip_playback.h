// Inside the animation library: which events of a clip one step of playback meets, shared by the legacy
// animation and the animator so that both follow the same rules.
#pragma once

#include <vector>

#include "engine/animation/animation_clip.h"

namespace engine::detail {

// One step of playback from `from` to `to` seconds, times that keep counting past the clip's end on a
// looping clip (3.5 s into a 2 s loop is its second pass at 1.5 s). The step meets an event when its time
// lies after `from` and at or before `to` (going backwards: before `from`, at or after `to`); with
// includeFrom an event exactly at `from` is met too, as on the first step after playback began or was
// moved. A looping clip meets its events once in every pass the step crosses (at most a thousand passes);
// a clip that does not loop, or has no length, meets only those within 0 to its length. The events are
// copies, in the order playback meets them, so that a receiver may change the clip meanwhile.
std::vector<AnimationEvent> EventsPassed(const AnimationClip& clip, double from, double to, bool includeFrom,
                                         bool looping);

}  // namespace engine::detail
