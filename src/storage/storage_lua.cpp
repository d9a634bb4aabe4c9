/*
 * Registers the four storage services with Lua in one call.
 */
#include "storage/storage_lua.h"

void RegisterStorageLua(lua::Exports& exports) {
  RegisterCryptLua(exports);
  RegisterFileSystemLua(exports);
  RegisterFilePackLua(exports);
  RegisterAssetBundleHelperLua(exports);
}
