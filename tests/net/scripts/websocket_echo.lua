-- Connects to the WebSocket echo server at arg[1], sends a text and a binary message, prints what comes
-- back and closes. The script's chunk ends at once; zerun-host keeps stepping frames while the
-- connection is open, and the script ends once onClose has run.
local WebSocket = Host.Zerun.Net.WebSocket

local function hex(bytes)
  return (bytes:gsub(".", function(c) return string.format("%02x ", c:byte()) end):gsub(" $", ""))
end

local answers = 0
WebSocket.Connect(arg[1], {
  onOpen = function(ws)
    print("open")
    ws:Send("ping")
    ws:SendBinary("\1\2\3")
  end,
  onMessage = function(ws, data, isBinary)
    print(isBinary and "binary" or "text", isBinary and hex(data) or data)
    answers = answers + 1
    if answers == 2 then ws:Close(1000, "done") end
  end,
  onError = function(ws, err) print("error", err) end,
  onClose = function(ws, code, reason, clean) print("close", code, reason, clean) end,
})
