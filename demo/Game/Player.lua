-- The automatic player: tries every move on a copy of the board and keeps the one whose result the
-- host rates highest, the cleared group's own patterns counting too.
local Player = {}

local Finder = Host.CSElementPatternHelper

---@return integer
function Player.rate(board)
  return Finder.EstimateBoardValueCS(board.width, board.height, board.cells)
end

-- Returns the chosen group and its rating, or nil when no move is left.
function Player.choose(board)
  local best, bestRating
  for _, group in ipairs(board:groups()) do
    local after = board:copy()
    after:clear(group, false)
    local rating = Player.rate(after) + Player.rate(board:only(group)) * 2 + #group
    if not bestRating or rating > bestRating then best, bestRating = group, rating end
  end
  return best, bestRating
end

return Player
