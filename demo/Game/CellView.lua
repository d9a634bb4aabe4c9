-- One cell of the board: its colour shows its element, and a click on it is a move of its group.
local Class = require("Game.Class")

local CellView = Class.new("Game.CellView")

local COLOURS = {
  [1] = Host.Color(0.15, 0.15, 0.15, 1), -- empty
  [2] = Host.Color(0.95, 0.8, 0.2, 1),   -- earth
  [3] = Host.Color(0.2, 0.45, 0.95, 1),  -- water
  [4] = Host.Color(0.9, 0.25, 0.2, 1),   -- fire
  [5] = Host.Color(0.3, 0.8, 0.35, 1),   -- wind
}

function CellView:Awake()
  self.graphic = self.gameObject:GetComponent("Graphic")
  local cell = self
  self.gameObject:GetComponent("LuaPointerClickHandler").OnLuaPointerClick = function(event)
    if cell.boardView then cell.boardView:Click(cell.x, cell.y) end
  end
end

function CellView:Show(boardView, x, y)
  self.boardView, self.x, self.y = boardView, x, y
end

function CellView:Paint(kind)
  self.graphic.color = COLOURS[kind]
end

return CellView
