-- Entry module of the demo game: a match-2 board on a screen loaded from a scene file, whose objects
-- carry the Lua components of Game/. The board's cells take pointer clicks: the automatic player makes
-- its moves by tapping them through the host's event system, or the runner taps the cells named on its
-- command line (--tap "3 4") or typed in the terminal (--play).
local Game = require("Game.Game")
local Platform = require("Game.Platform")
local Player = require("Game.Player")

-- A move every FRAMES_PER_MOVE frames once the rows have landed: the finger goes down on the chosen cell,
-- stays there for PRESS_FRAMES frames while the cell swells, and comes up for the click.
local FRAMES_PER_MOVE = 16
local PRESS_FRAMES = 5

-- A fixed seed, so every run plays the same game.
math.randomseed(20261224)
Game.random = math.random

-- The automatic player plays unless the runner was told whose taps to take.
local auto = true
for _, arg in ipairs(Host.Application.GetCommandLineArgs()) do
  if arg == "--play" or arg:match("^%-%-tap") then auto = false end
end

-- The types after ---@ come from the host's definition file (zerun-host defs; see .luarc.json).
---@param dt number the frame time in seconds, divided by the time scale
function LuaUpdate(dt)
  Game.frames = Game.frames + 1
  if Game.frames == 1 then
    -- On the first frame: the host reads the component functions once the entry module has returned.
    Host.SceneFile.Load("Scenes/Board.scene.json")
    if not auto then print("[demo] type a cell as 'x y' (each from 0 to 6) to clear its group, q to quit") end
    return
  end
  local view = Game.boardView
  if not auto or Game.over or not view:IsPlaying() then return end
  Game.playFrames = Game.playFrames + 1
  local step = Game.playFrames % FRAMES_PER_MOVE
  if step == PRESS_FRAMES then
    view:ReleaseCell()
  elseif step == 0 then
    local group = Player.choose(view.board)
    if group then
      view:PressCell(group[1][1], group[1][2])
    else
      view:Finish("no move left")
    end
  end
end

function LuaFixedUpdate() end
function LuaLateUpdate() end
function LuaDestroy() print("[demo] LuaDestroy: the host tore the Lua side down") end
function LuaOnApplicationFocus(hasFocus) print("[demo] focus: " .. tostring(hasFocus)) end
function LuaOnApplicationPause(paused) print("[demo] pause: " .. tostring(paused)) end

-- Scene files name components by their module; Lua adds them by their class.
---@param go SceneObject
---@param typeName string
---@return table
function CreateLuaComponentByName(go, typeName) return setmetatable({ gameObject = go }, require(typeName)) end
---@param go SceneObject
---@param class table
---@return table
function CreateLuaComponentByType(go, class) return setmetatable({ gameObject = go }, class) end

-- A component-style update registered with the host: it runs after LuaUpdate every frame.
Host.LuaManager.Instance:RegisterUpdate(function(dt) Game.componentUpdates = Game.componentUpdates + 1 end)

-- With the Android platform's services, a tour of them (Game/Platform.lua).
Platform.tour()
