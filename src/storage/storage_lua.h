// The storage services as Lua sees them: Host.Crypt and Host.FileSystem.
#pragma once

namespace lua {
class Exports;
}

// Crypt without Combine.
void RegisterCryptLua(lua::Exports& exports);
// FileSystem without Log.
void RegisterFileSystemLua(lua::Exports& exports);
// Both of the above.
void RegisterStorageLua(lua::Exports& exports);
