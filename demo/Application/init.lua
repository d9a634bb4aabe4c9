-- Entry module of the demo game: the host runs require('Application.init') and then reads the
-- frame functions below from the globals.
local Clock = require("Application.clock")

local clock = Clock.new()
local manager = Host.LuaManager.Instance

function LuaUpdate(dt)
  clock:tick(dt)
  if clock.frames % 30 == 0 then
    print(string.format("[demo] frame %d, %.2f s of game time", clock.frames, clock.seconds))
  end
  if clock.frames >= 120 then
    print(string.format("[demo] %d frames, %d physics steps, %d late frames, %d component updates; quitting",
      clock.frames, clock.fixedSteps, clock.lateFrames, clock.componentUpdates))
    Host.Application.Quit(0)
  end
end

function LuaFixedUpdate() clock.fixedSteps = clock.fixedSteps + 1 end
function LuaLateUpdate() clock.lateFrames = clock.lateFrames + 1 end
function LuaDestroy() print("[demo] LuaDestroy: the host tore the Lua side down") end
function LuaOnApplicationFocus(hasFocus) print("[demo] focus: " .. tostring(hasFocus)) end
function LuaOnApplicationPause(paused) print("[demo] pause: " .. tostring(paused)) end
function CreateLuaComponentByName(go, typeName) return { name = typeName } end
function CreateLuaComponentByType(go, class) return setmetatable({}, { __index = class }) end

-- A component-style update registered with the host: it runs after LuaUpdate every frame.
manager:RegisterUpdate(function(dt)
  clock.componentUpdates = clock.componentUpdates + 1
end)

print("[demo] Application.init loaded from the core archive; Lua heap " .. manager:GetMemory() .. " bytes")
