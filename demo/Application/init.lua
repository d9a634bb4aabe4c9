-- Entry module of the demo game: a match-2 board played by an automatic player. The host runs
-- require('Application.init') and then drives the frame functions defined below.
local Board = require("Game.Board")
local Player = require("Game.Player")
local Render = require("Game.Render")
local Platform = require("Game.Platform")

local MOVES = 12
local FRAMES_PER_MOVE = 8
local PATTERN_BONUS = { [3] = 30, [4] = 60, [5] = 120, [6] = 90, [7] = 50 } -- by pattern kind
local PATTERN_NAMES = { [3] = "line of 3", [4] = "line of 4", [5] = "line of 5", [6] = "cross", [7] = "square" }

-- A fixed seed, so every run plays the same game.
math.randomseed(20261224)
local random = math.random

local board = Board.new(7, 7, random)
local score, moves, frames, componentUpdates = 0, 0, 0, 0
-- The types after ---@ come from the host's definition file (zerun-host defs; see .luarc.json).
---@type LuaManager
local manager = Host.LuaManager.Instance

local function play()
  local group = Player.choose(board)
  if not group then
    print("[demo] no move left")
    return false
  end
  moves = moves + 1
  ---@type CSMatchPatternInfo[]
  local patterns = Host.CSElementPatternHelper.FindAllPatternsOnBoardCS(board.width, board.height, board:only(group).cells)
  local gained = #group * #group * 5
  local found = {}
  for _, p in ipairs(patterns) do
    gained = gained + PATTERN_BONUS[p.Type]
    found[#found + 1] = PATTERN_NAMES[p.Type] .. " (" .. #p.XList .. " cells)"
  end
  score = score + gained
  print(string.format("[demo] move %d: clears %d cells at (%d, %d)%s: +%d, score %d", moves, #group, group[1][1],
    group[1][2], #found > 0 and ", patterns " .. table.concat(found, ", ") or "", gained, score))
  print(Render.board(board, group))
  board:clear(group, true)
  return true
end

---@param dt number the frame time in seconds, divided by the time scale
function LuaUpdate(dt)
  frames = frames + 1
  if frames % FRAMES_PER_MOVE ~= 0 then return end
  if moves >= MOVES or not play() then
    print(string.format("[demo] final score %d after %d moves, %d frames, %d component updates", score, moves, frames,
      componentUpdates))
    print(Render.board(board))
    Host.Application.Quit(0)
  end
end

function LuaFixedUpdate() end
function LuaLateUpdate() end
function LuaDestroy() print("[demo] LuaDestroy: the host tore the Lua side down") end
function LuaOnApplicationFocus(hasFocus) print("[demo] focus: " .. tostring(hasFocus)) end
function LuaOnApplicationPause(paused) print("[demo] pause: " .. tostring(paused)) end
---@param go SceneObject
---@param typeName string
---@return table
function CreateLuaComponentByName(go, typeName) return { name = typeName } end
---@param go SceneObject
---@param class table
---@return table
function CreateLuaComponentByType(go, class) return setmetatable({}, { __index = class }) end

-- A component-style update registered with the host: it runs after LuaUpdate every frame.
manager:RegisterUpdate(function(dt) componentUpdates = componentUpdates + 1 end)

print(string.format("[demo] a %dx%d board of %d elements, rated %d by the host; %d moves to play",
  board.width, board.height, #Board.KINDS, Player.rate(board), MOVES))
print(Render.board(board))
Platform.tour()
