-- Counts what the host calls, so the demo can show it.
local Clock = {}
Clock.__index = Clock

function Clock.new()
  return setmetatable({ frames = 0, seconds = 0, fixedSteps = 0, lateFrames = 0, componentUpdates = 0 }, Clock)
end

function Clock:tick(dt)
  self.frames = self.frames + 1
  self.seconds = self.seconds + dt
end

return Clock
