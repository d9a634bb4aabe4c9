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
      .Static("WriteAllBytes", [](const std::string& path,
                                  const engine::Bytes& bytes) { FileSystem::WriteAllBytes(path, bytes); })
      .Static("DirectoryExists", &FileSystem::DirectoryExists)
      .Static("DirectoryCreate", &FileSystem::DirectoryCreate)
      .Static("DirectoryDelete", &FileSystem::DirectoryDelete)
      .Static("Unzip",
              [](const std::string& zipPath, const std::string& outputPath,
                 std::function<void(bool, std::string)> callback) {
                FileSystem::Unzip(zipPath, outputPath, callback);
              })
      .Static("GetPath", &FileSystem::GetPath);
}
