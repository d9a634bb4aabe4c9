// The WebSocket client as Lua sees it: Host.Zerun.Net.WebSocket and its options.
#pragma once

namespace lua {
class Exports;
}

// WebSocketOptions (a table of the same fields will do) and WebSocket: Connect(url, options), Send,
// SendBinary, Close, readyState, url, bufferedAmount, and the readyState values.
void RegisterWebSocketLua(lua::Exports& exports);
