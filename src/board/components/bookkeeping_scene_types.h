// The bookkeeping components as scene files name them.
#pragma once

namespace engine {
class SceneTypes;
}

// BadgeHelper (unitList of BadgeUnitInfo {name, state}), BoardHelper (stateNames, states with integer
// keys, CurrentState) and FightHelper (unitList of QuestListeningUnitInfo {name, current, target,
// isFailed}).
void RegisterBookkeepingSceneTypes(engine::SceneTypes& types);
