-- The list of moves under the board: a recycling scroll list that Lua feeds through the scroll bridge,
-- showing the last three moves with no more item objects than it shows.
local Class = require("Game.Class")

local MoveHistory = Class.new("Game.MoveHistory")

local SHOWN = 3

function MoveHistory:Awake()
  self.entries, self.pool, self.made = {}, {}, 0
  self.list = self.gameObject:GetComponent("LoopScrollList")
  local bridge = self.gameObject:GetComponent("Zerun.UI.ScrollRectLuaBridge")
  self.bridge = bridge
  local history = self
  bridge.onGetLength = function() return #history.entries end
  bridge.onInstantiate = function(index)
    local item = table.remove(history.pool)
    if item then
      item:SetActive(true)
    else
      item = Host.SceneFile.Instantiate(history.itemTemplate, nil)
      history.made = history.made + 1
    end
    return item.transform
  end
  bridge.onDestroy = function(transform)
    transform.gameObject:SetActive(false)
    history.pool[#history.pool + 1] = transform.gameObject
  end
  bridge.onInit = function(index, transform)
    transform.gameObject:GetComponent("Text").text = history.entries[index + 1]
  end
end

function MoveHistory:Add(text)
  self.entries[#self.entries + 1] = text
  self.bridge:UpdateData(math.max(0, #self.entries - SHOWN))
end

function MoveHistory:Summary()
  local shown = {}
  for i = 0, self.list.shownCount - 1 do
    shown[#shown + 1] = self.list:ShownItem(self.list.firstShownItem + i).gameObject:GetComponent("Text").text
  end
  return string.format("[demo] history: %d moves through %d item objects, showing %s", #self.entries, self.made,
    table.concat(shown, " | "))
end

return MoveHistory
