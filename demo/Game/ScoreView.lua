-- The title: the score as text, and the goals of the fight in the FightHelper beside it, whose list it
-- keeps up to date in place.
local Class = require("Game.Class")

local ScoreView = Class.new("Game.ScoreView")

function ScoreView:Awake()
  self.value, self.bigGroups = 0, 0
end

function ScoreView:Add(gained, groupSize)
  self.value = self.value + gained
  if groupSize >= 5 then self.bigGroups = self.bigGroups + 1 end
  self.label.text = "Score " .. self.value
  local goals = self.goals.unitList
  for i, current in ipairs({ self.value, self.bigGroups }) do
    local goal = goals[i]
    goals[i] = Host.QuestListeningUnitInfo(goal.name, current, goal.target, false)
  end
end

function ScoreView:Summary()
  local lines = {}
  for _, goal in ipairs(self.goals.unitList) do
    lines[#lines + 1] = string.format("%s %d/%d%s", goal.name, goal.current, goal.target,
      goal.current >= goal.target and " (met)" or "")
  end
  -- The board refers to this view and this view to the board: each has the other's table.
  return string.format("[demo] goals: %s; the title reads '%s' over a board of %d moves", table.concat(lines, ", "),
    self.label.text, self.board.moves)
end

return ScoreView
