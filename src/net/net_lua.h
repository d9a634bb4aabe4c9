// The HTTP client as Lua sees it: Host.Zerun.Net.HttpClient and its records.
#pragma once

namespace lua {
class Exports;
}

// Header, LuaRequest, LuaResponse with its NameValueCollection of headers, HttpContext, ResultCode,
// WriteFlags and HttpClient. HttpClient derives from the exported engine class Behaviour.
void RegisterNetLua(lua::Exports& exports);
