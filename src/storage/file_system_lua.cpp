#include <string>

#include "lua/exports.h"
#include "lua/function.h"
#include "storage/file_system.h"
#include "storage/storage_lua.h"

void RegisterFileSystemLua(lua::Exports& exports) {
  exports.StaticClass("FileSystem")
      .Static("Exists", &FileSystem::Exists)
      .Static("Delete", &FileSystem::Delete)
      .Static("Move", &FileSystem::Move)
      .Static("ReadAllBytes", &FileSystem::ReadAllBytes)
      .Static("WriteAllBytes", &FileSystem::WriteAllBytes)
      .Static("DirectoryExists", &FileSystem::DirectoryExists)
      .Static("DirectoryCreate", &FileSystem::DirectoryCreate)
      .Static("DirectoryDelete", &FileSystem::DirectoryDelete)
      .Static("Unzip", &FileSystem::Unzip)
      .Static("GetPath", &FileSystem::GetPath);
}
