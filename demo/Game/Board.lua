-- The demo's board: a grid of element values, groups of equal neighbours, gravity and refill.
-- Cells are stored as the host's finder reads them: cell (x, y) at index x + width * y + 1,
-- with y = 0 the top row. The value 1 is an empty cell.
local Board = {}
Board.__index = Board

Board.EMPTY = 1
Board.KINDS = { 2, 3, 4, 5 } -- Earth, Water, Fire, Wind

function Board.new(width, height, random)
  local self = setmetatable({ width = width, height = height, cells = {}, random = random }, Board)
  for i = 1, width * height do self.cells[i] = self:randomKind() end
  return self
end

function Board:randomKind() return Board.KINDS[self.random(#Board.KINDS)] end
function Board:index(x, y) return x + self.width * y + 1 end
function Board:get(x, y) return self.cells[self:index(x, y)] end
function Board:set(x, y, v) self.cells[self:index(x, y)] = v end

function Board:copy()
  local other = setmetatable({ width = self.width, height = self.height, cells = {}, random = self.random }, Board)
  for i, v in ipairs(self.cells) do other.cells[i] = v end
  return other
end

-- The connected group of equal cells around (x, y), as a list of {x, y}.
function Board:groupAt(x, y, seen)
  local kind = self:get(x, y)
  local group, stack = {}, { { x, y } }
  seen = seen or {}
  seen[self:index(x, y)] = true
  while #stack > 0 do
    local cell = table.remove(stack)
    group[#group + 1] = cell
    for _, d in ipairs({ { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) do
      local nx, ny = cell[1] + d[1], cell[2] + d[2]
      if nx >= 0 and ny >= 0 and nx < self.width and ny < self.height then
        local i = self:index(nx, ny)
        if not seen[i] and self.cells[i] == kind then
          seen[i] = true
          stack[#stack + 1] = { nx, ny }
        end
      end
    end
  end
  return group
end

-- Every group of two or more cells: the moves a player may make.
function Board:groups()
  local seen, groups = {}, {}
  for y = 0, self.height - 1 do
    for x = 0, self.width - 1 do
      if not seen[self:index(x, y)] and self:get(x, y) ~= Board.EMPTY then
        local group = self:groupAt(x, y, seen)
        if #group >= 2 then groups[#groups + 1] = group end
      end
    end
  end
  return groups
end

-- The board holding only the group's cells, the rest empty: what the finder rates as the cleared group.
function Board:only(group)
  local other = self:copy()
  for i = 1, #other.cells do other.cells[i] = Board.EMPTY end
  for _, cell in ipairs(group) do other:set(cell[1], cell[2], self:get(cell[1], cell[2])) end
  return other
end

-- Clears the group and lets the cells above fall; `refill` fills the holes at the top.
function Board:clear(group, refill)
  for _, cell in ipairs(group) do self:set(cell[1], cell[2], Board.EMPTY) end
  for x = 0, self.width - 1 do
    local write = self.height - 1
    for y = self.height - 1, 0, -1 do
      local v = self:get(x, y)
      if v ~= Board.EMPTY then
        self:set(x, write, v)
        if write ~= y then self:set(x, y, Board.EMPTY) end
        write = write - 1
      end
    end
    if refill then
      for y = write, 0, -1 do self:set(x, y, self:randomKind()) end
    end
  end
end

return Board
