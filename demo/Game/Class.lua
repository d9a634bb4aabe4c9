-- Classes of the demo's Lua components: a class is its instances' metatable and their "__meta", so that
-- the host finds a component by its class, and its "_system_type" is the type name scene files give.
local Class = {}

function Class.new(name)
  local class = { _system_type = name }
  class.__index = class
  class.__meta = class
  return class
end

return Class
