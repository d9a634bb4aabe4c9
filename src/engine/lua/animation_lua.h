// The engine's animation pieces as Lua sees them: clips and their events, legacy animations and their
// states, animators and their controllers, the timeline director, the skeletal animation runtime, curves.
#pragma once

namespace lua {
class Exports;
}

// The components derive from the exported engine class Behaviour; clips, controllers, timelines and
// skeleton data from Object. States of legacy animations, skeletal animation states and track entries
// cross as shared values that outlive their components safely.
void RegisterEngineAnimationLua(lua::Exports& exports);
