-- Prints boards: coloured blocks where the terminal has colours, letters elsewhere.
local Render = {}

local letters = { [1] = ".", [2] = "E", [3] = "W", [4] = "F", [5] = "A" }
local colours = { [2] = "33", [3] = "34", [4] = "31", [5] = "32" } -- yellow, blue, red, green

-- Colours only for a terminal that has them: not into a file or a pipe, nor with NO_COLOR set.
local term = os.getenv("TERM")
Render.colour = Host.Application.IsOutputTerminal() and os.getenv("NO_COLOR") == nil and term ~= nil
  and term ~= "dumb" and os.getenv("ZERUN_PLAIN") == nil

function Render.cell(v, marked)
  local text = letters[v] or "?"
  if marked then text = "*" end
  if Render.colour and colours[v] then return "\27[" .. colours[v] .. "m" .. text .. "\27[0m" end
  return text
end

-- The board, the cells of `group` marked; `offsets` (one per line, in cells) shifts lines that are
-- still on their way in.
function Render.board(board, group, offsets)
  local marked = {}
  for _, cell in ipairs(group or {}) do marked[board:index(cell[1], cell[2])] = true end
  local lines = {}
  for y = 0, board.height - 1 do
    local row = {}
    for x = 0, board.width - 1 do row[#row + 1] = Render.cell(board:get(x, y), marked[board:index(x, y)]) end
    local shift = offsets and offsets[y + 1] or 0
    lines[#lines + 1] = "  " .. string.rep(" ", shift) .. table.concat(row, " ")
  end
  return table.concat(lines, "\n")
end

return Render
