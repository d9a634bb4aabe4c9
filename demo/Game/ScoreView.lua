-- The title: the score, which counts up to each new value, and the goals of the fight in the FightHelper
-- beside it, whose list it keeps up to date in place.
local Class = require("Game.Class")

local ScoreView = Class.new("Game.ScoreView")

local COUNT_SECONDS = 0.15

function ScoreView:Awake()
  self.value, self.bigGroups = 0, 0
end

function ScoreView:Add(gained, groupSize)
  local from = self.value
  self.value = self.value + gained
  if groupSize >= 5 then self.bigGroups = self.bigGroups + 1 end
  self:Count(from, self.value)
  local goals = self.goals.unitList
  for i, current in ipairs({ self.value, self.bigGroups }) do
    local goal = goals[i]
    goals[i] = Host.QuestListeningUnitInfo(goal.name, current, goal.target, false)
  end
end

-- The number counts from the old score to the new one; a count still running when the next move comes
-- lands at its end at once. The texts it showed make one line when it has arrived.
function ScoreView:Count(from, to)
  self:Land()
  local number, shown = self.number, {}
  self.counting = Host.UIExtension.DONumber(number, from, to, COUNT_SECONDS)
    :OnUpdate(function()
      if shown[#shown] ~= number.text then shown[#shown + 1] = number.text end
    end)
    :OnComplete(function()
      self.counting = nil
      print("[demo] the score counts up: " .. table.concat(shown, " "))
    end)
end

-- A count still running jumps to its end.
function ScoreView:Land()
  if self.counting then self.counting:Kill(true) end
end

function ScoreView:Summary()
  self:Land()
  local lines = {}
  for _, goal in ipairs(self.goals.unitList) do
    lines[#lines + 1] = string.format("%s %d/%d%s", goal.name, goal.current, goal.target,
      goal.current >= goal.target and " (met)" or "")
  end
  -- The board refers to this view and this view to the board: each has the other's table.
  return string.format("[demo] goals: %s; the title reads '%s %s' over a board of %d moves",
    table.concat(lines, ", "), self.label.text, self.number.text, self.board.moves)
end

return ScoreView
