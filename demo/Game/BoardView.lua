-- The board's component: it makes the rows and their cells from their templates, lets the row wave beside
-- it fly them in, takes the cells' clicks as moves, and tells the score and the history what happened. The
-- scene gives it the board's size, the two templates, the score's and the history's tables, and (through a
-- flagged container) the board's bookkeeping helpers.
local Class = require("Game.Class")
local Board = require("Game.Board")
local CellView = require("Game.CellView")
local Game = require("Game.Game")
local Player = require("Game.Player")
local Render = require("Game.Render")

local BoardView = Class.new("Game.BoardView")

local PATTERN_BONUS = { [3] = 30, [4] = 60, [5] = 120, [6] = 90, [7] = 50 } -- by pattern kind
local PATTERN_NAMES = { [3] = "line of 3", [4] = "line of 4", [5] = "line of 5", [6] = "cross", [7] = "square" }
local DEALING, PLAYING, OVER = 0, 1, 2
local DEAL_SNAPSHOT_FRAMES = 6

function BoardView:Awake()
  self.width, self.height = tonumber(self.width), tonumber(self.height)
  self.cellSize = tonumber(self.cellSize)
  self.board = Board.new(self.width, self.height, Game.random)
  self.scoreValue, self.moves, self.cells, self.rows = 0, 0, {}, {}
  self.states:SetState(DEALING)
  -- A row object per line of the board, whose first child holds the line's cells: the row wave on this
  -- object flies those children in, one line after another.
  local transform = self.gameObject.transform
  for y = 0, self.height - 1 do
    local row = Host.SceneFile.Instantiate(self.rowTemplate, transform)
    row.name = "Row " .. y
    row.transform.localPosition = Host.Vector3(0, ((self.height - 1) / 2 - y) * self.cellSize, 0)
    local line = row.transform:GetChild(0)
    self.rows[y + 1] = line
    for x = 0, self.width - 1 do
      local cell = Host.SceneFile.Instantiate(self.cellTemplate, line)
      cell.name = x .. " " .. y
      cell.transform.localPosition = Host.Vector3((x - (self.width - 1) / 2) * self.cellSize, 0, 0)
      local view = cell:GetLuaComponent(CellView)
      view:Show(self, x, y)
      self.cells[self.board:index(x, y)] = view
    end
  end
  self:Paint()
  Game.boardView = self
  print(string.format("[demo] a %dx%d board of %d elements, rated %d by the host; %d moves to play",
    self.width, self.height, #Board.KINDS, Player.rate(self.board), Game.MOVES))
end

-- While the rows fly in, every few frames the board as it stands: each line shifted by how far its row
-- still has to go. Play begins once every row has landed.
function BoardView:Update()
  if self.dealt then return end
  self.dealFrames = (self.dealFrames or 0) + 1
  local landed, offsets = true, {}
  for y, line in ipairs(self.rows) do
    offsets[y] = math.floor(line.localPosition.x / self.cellSize * 2 + 0.5)
    if offsets[y] ~= 0 then landed = false end
  end
  if landed then
    print(Render.board(self.board))
    self.dealt = true
    self.states:SetState(PLAYING)
    print(string.format("[demo] the rows flew in over %d frames; board state: %s", self.dealFrames,
      self.states.CurrentState))
  elseif self.dealFrames % DEAL_SNAPSHOT_FRAMES == 1 then
    print(string.format("[demo] dealing, frame %d:", self.dealFrames))
    print(Render.board(self.board, nil, offsets))
  end
end

function BoardView:Paint()
  for i, view in ipairs(self.cells) do view:Paint(self.board.cells[i]) end
end

-- A finger on the cell, through the event system: it goes down now and comes up in ReleaseCell, which
-- makes the click. Meanwhile the cell's button feedback swells it.
function BoardView:PressCell(x, y)
  local rect = self.cells[self.board:index(x, y)].gameObject:GetComponent("RectTransform")
  self.pressed = rect:ScreenRect().center
  Host.EventSystem.PointerDown(0, self.pressed)
end

function BoardView:ReleaseCell()
  if not self.pressed then return end
  Host.EventSystem.PointerUp(0, self.pressed)
  self.pressed = nil
end

function BoardView:IsPlaying()
  return self.dealt and not Game.over
end

function BoardView:Click(x, y)
  if Game.over then return end
  local group = self.board:groupAt(x, y)
  if #group < 2 then
    print(string.format("[demo] (%d, %d) is no move: it has no equal neighbour", x, y))
    return
  end
  self.moves = self.moves + 1
  local patterns = Host.CSElementPatternHelper.FindAllPatternsOnBoardCS(self.width, self.height,
    self.board:only(group).cells)
  local gained = #group * #group * 5
  local found = {}
  for _, p in ipairs(patterns) do
    gained = gained + PATTERN_BONUS[p.Type]
    found[#found + 1] = PATTERN_NAMES[p.Type] .. " (" .. #p.XList .. " cells)"
  end
  self.scoreValue = self.scoreValue + gained
  local scale = self.cells[self.board:index(x, y)].gameObject.transform.localScale.x
  if scale > 1.001 then
    print(string.format("[demo] the chosen cell (%d, %d) swells to %.2f under the finger", x, y, scale))
  end
  print(string.format("[demo] move %d: clears %d cells at (%d, %d)%s: +%d, score %d", self.moves, #group, x, y,
    #found > 0 and ", patterns " .. table.concat(found, ", ") or "", gained, self.scoreValue))
  print(Render.board(self.board, group))
  -- A badge for every move that made a pattern: the helper's list is the component's own.
  if #found > 0 then self.badges.unitList:Add(Host.BadgeUnitInfo("move " .. self.moves, Host.BadgeState.Activate)) end
  self.board:clear(group, true)
  self:Paint()
  self.score:Add(gained, #group)
  self.history:Add(string.format("%d. (%d, %d) +%d", self.moves, x, y, gained))
  if self.moves >= Game.MOVES then
    self:Finish("all moves played")
  elseif not Player.choose(self.board) then
    self:Finish("no move left")
  end
end

function BoardView:Finish(reason)
  Game.over = true
  self.states:SetState(OVER)
  print(string.format("[demo] %s; board state: %s; %d pattern badges", reason, self.states.CurrentState,
    #self.badges.unitList))
  print(self.score:Summary())
  print(self.history:Summary())
  print(string.format("[demo] final score %d after %d moves, %d frames, %d component updates", self.scoreValue,
    self.moves, Game.frames, Game.componentUpdates))
  print(Render.board(self.board))
  Host.Application.Quit(0)
end

return BoardView
