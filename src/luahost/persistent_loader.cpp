#include "luahost/persistent_loader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <lua.hpp>
#include <memory>
#include <system_error>
#include <utility>

#include "luahost/lua_environment.h"
#include "storage/crypt.h"
#include "storage/file_system.h"

namespace luahost {

namespace {

constexpr const char* kFolders[] = {"s", "manifests", ""};
// A name digest is 64 hexadecimal digits; nothing else in the folders can be a candidate.
constexpr std::size_t kDigestLength = 64;

// The file name of the candidate of module `name` in folder 2, the writable data folder itself.
std::string PathDigest(const std::string& name) {
  std::string asPath = name;
  std::replace(asPath.begin(), asPath.end(), '.', '/');
  asPath += ".lua";
  return Crypt::CryptSHA256String(asPath);
}

// The file names of the candidates, in the order of kFolders.
std::array<std::string, 3> CandidateNames(const std::string& name) {
  std::string digest = Crypt::CryptSHA256String(name);
  return {digest, digest, PathDigest(name)};
}

std::filesystem::path CandidatePath(const std::filesystem::path& writableDir, std::size_t folder,
                                    const std::string& file) {
  return *kFolders[folder] ? writableDir / kFolders[folder] / file : writableDir / file;
}

engine::Bytes ReadModule(const std::filesystem::path& file) {
  engine::Bytes bytes = FileSystem::ReadAllBytes(file.string());
  Crypt::CryptBytesInPlace(bytes);
  return bytes;
}

// What FileSystem::Exists answers for an entry of a listing: something that is not a folder, after
// following symbolic links. The entry's type comes with the listing; only links cost a look.
bool IsFile(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  std::filesystem::file_status status = entry.status(error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

std::array<std::filesystem::path, 3> PersistentCandidates(const std::filesystem::path& writableDir,
                                                          const std::string& name) {
  std::array<std::string, 3> names = CandidateNames(name);
  return {CandidatePath(writableDir, 0, names[0]), CandidatePath(writableDir, 1, names[1]),
          CandidatePath(writableDir, 2, names[2])};
}

std::optional<engine::Bytes> LoadPersistentModule(const std::filesystem::path& writableDir,
                                                  const std::string& name) {
  for (const std::filesystem::path& candidate : PersistentCandidates(writableDir, name)) {
    if (FileSystem::Exists(candidate.string())) return ReadModule(candidate);
  }
  return std::nullopt;
}

PersistentCodeFiles::PersistentCodeFiles(std::filesystem::path writableDir)
    : writableDir_(std::move(writableDir)) {}

// A folder that is missing or cannot be read holds no candidate, as FileSystem::Exists would say of
// each of its files.
void PersistentCodeFiles::List() {
  // Taken first: a change made while listing is seen by the next lookup.
  listedAtChange_ = FileSystem::ChangeCount();
  ++listings_;
  for (std::size_t folder = 0; folder < files_.size(); ++folder) {
    std::unordered_set<std::string>& files = files_[folder];
    files.clear();
    std::error_code error;
    std::filesystem::path path = *kFolders[folder] ? writableDir_ / kFolders[folder] : writableDir_;
    std::filesystem::directory_iterator it(path, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      std::string file = it->path().filename().string();
      if (file.size() == kDigestLength && IsFile(*it)) files.insert(std::move(file));
    }
  }
}

std::optional<std::filesystem::path> PersistentCodeFiles::Find(const std::string& name) const {
  // A digest is worth its cost only where there are files to look it up in.
  if (!files_[0].empty() || !files_[1].empty()) {
    std::string digest = Crypt::CryptSHA256String(name);
    for (std::size_t folder : {0, 1}) {
      if (files_[folder].contains(digest)) return CandidatePath(writableDir_, folder, digest);
    }
  }
  if (!files_[2].empty()) {
    std::string digest = PathDigest(name);
    if (files_[2].contains(digest)) return CandidatePath(writableDir_, 2, digest);
  }
  return std::nullopt;
}

std::optional<engine::Bytes> PersistentCodeFiles::Load(const std::string& name) {
  if (listedAtChange_ != FileSystem::ChangeCount()) List();
  for (bool listedAfresh = false;; listedAfresh = true) {
    std::optional<std::filesystem::path> file = Find(name);
    if (!file) return std::nullopt;
    try {
      return ReadModule(*file);
    } catch (const std::exception&) {
      // Removed by someone who went around the file system facade: look again. A file that is there
      // and cannot be read is the requiring code's error.
      if (listedAfresh || FileSystem::Exists(file->string())) throw;
    }
    List();
  }
}

namespace {

enum class LuaFileOperation { Open, Output, Other };

// Calls the standard function in upvalue 1 with every argument and returns all its results, then counts
// a file change when the call may have made one. Its errors are the standard function's own; this frame
// holds no C++ object for them to jump over.
int CountingFileChanges(lua_State* L) {
  const auto operation = static_cast<LuaFileOperation>(lua_tointeger(L, lua_upvalueindex(2)));
  bool changes = true;
  if (operation == LuaFileOperation::Open) {
    const char* mode = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "r";
    changes = std::strpbrk(mode, "wa+") != nullptr;
  } else if (operation == LuaFileOperation::Output) {
    changes = lua_type(L, 1) == LUA_TSTRING;
  }
  const int nargs = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, nargs, LUA_MULTRET);
  if (changes) FileSystem::NoteChange();
  return lua_gettop(L);
}

void CountFileChanges(lua_State* L, const char* library, const char* function, LuaFileOperation operation) {
  lua_getglobal(L, library);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, function);
    if (lua_isfunction(L, -1)) {
      lua_pushinteger(L, static_cast<lua_Integer>(operation));
      lua_pushcclosure(L, &CountingFileChanges, 2);
      lua_setfield(L, -2, function);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
}

}  // namespace

void AddPersistentLoader(LuaEnvironment& env, const std::filesystem::path& writableDir) {
  lua_State* L = env.L();
  CountFileChanges(L, "io", "open", LuaFileOperation::Open);
  CountFileChanges(L, "io", "output", LuaFileOperation::Output);
  CountFileChanges(L, "os", "remove", LuaFileOperation::Other);
  CountFileChanges(L, "os", "rename", LuaFileOperation::Other);
  auto files = std::make_shared<PersistentCodeFiles>(writableDir);
  env.AddLoader([files](std::string& name) { return files->Load(name); });
}

}  // namespace luahost
