// The storage services as Lua sees them: Host.Crypt, Host.FileSystem, Host.FilePack and
// Host.AssetBundleHelper.
#pragma once

namespace lua {
class Exports;
}

// Crypt without Combine.
void RegisterCryptLua(lua::Exports& exports);
// FileSystem without Log.
void RegisterFileSystemLua(lua::Exports& exports);
// FilePack: Pack, Save, and Unpack answering a table.
void RegisterFilePackLua(lua::Exports& exports);
// AssetBundleHelper: every operation.
void RegisterAssetBundleHelperLua(lua::Exports& exports);
// All of the above.
void RegisterStorageLua(lua::Exports& exports);
