/*
 * Binds FileSystem's static operations to Lua under their C++ names, so a script call goes
 * straight to the C++ function.
 */
#include <string>

#include "lua/exports.h"
#include "lua/function.h"
#include "storage/file_system.h"
#include "storage/storage_lua.h"

void RegisterFileSystemLua(lua::Exports& exports) {
  // Each entry lists its argument names in the order of the function's parameters; ChangeCount and
  // NoteChange stay on the C++ side.
  exports.StaticClass("FileSystem")
      .Static("Exists", &FileSystem::Exists, {"path"})
      .Static("Delete", &FileSystem::Delete, {"path"})
      .Static("Move", &FileSystem::Move, {"src", "dst"})
      .Static("ReadAllBytes", &FileSystem::ReadAllBytes, {"path"})
      .Static("WriteAllBytes", &FileSystem::WriteAllBytes, {"path", "bytes"})
      .Static("DirectoryExists", &FileSystem::DirectoryExists, {"path"})
      .Static("DirectoryCreate", &FileSystem::DirectoryCreate, {"path"})
      .Static("DirectoryDelete", &FileSystem::DirectoryDelete, {"path", "recursive"})
      .Static("Unzip", &FileSystem::Unzip, {"zipPath", "outputPath", "callback"})
      .Static("GetPath", &FileSystem::GetPath, {"path"});
}
