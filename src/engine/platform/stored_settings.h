// The engine's stored settings: typed values by key in one SQLite file, durable on every write.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/unique_handle.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// One row per key with the type it was last written as. Every setter commits before it returns
// (WAL, synchronous=FULL), so a crash right after a write never loses it; there is nothing to save.
// Main thread only, like the rest of the engine.
class StoredSettings {
 public:
  // Opens or creates the file, creating its folder when missing. Throws std::runtime_error naming
  // the file when it cannot be opened or is not a settings file.
  explicit StoredSettings(const std::filesystem::path& file);
  ~StoredSettings();
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;
  StoredSettings(StoredSettings&&) noexcept;
  StoredSettings& operator=(StoredSettings&&) noexcept;

  // The process's settings, opened on first use at Application::SettingsPath().
  static StoredSettings& Instance();
  // Closes the process's settings; the next Instance() opens the file configured then.
  static void CloseInstance();

  // A key that is missing or was stored with another type gives the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  // Writes replace the key's value and type. Write errors throw std::runtime_error naming the file, and
  // leave the key's old value: among them a key or a text past SQLite's limit on a value's length (1e9
  // bytes by default), which no write can store.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  // Every key stored as a string, with its value, in one read: for callers that need many keys at once.
  std::unordered_map<std::string, std::string> StringValues() const;
  void DeleteKey(std::string_view key);
  // Removes every setting; the engine's own values (EngineValue) stay.
  void DeleteAll();
  // Kept for callers written against engines that buffer writes: ours are already on disk.
  void Save() {}

  // Values the engine keeps for itself in the same file (the generated device identifier),
  // out of reach of DeleteKey and DeleteAll.
  std::optional<std::string> EngineValue(std::string_view key) const;
  void SetEngineValue(std::string_view key, std::string_view value);

  const std::filesystem::path& File() const { return file_; }

 private:
  // Declared here and defined beside SQLite, so that this header needs none of it.
  static void CloseDatabase(sqlite3* db) noexcept;
  static void FinalizeStatement(sqlite3_stmt* statement) noexcept;
  using Database = UniqueHandle<sqlite3, &CloseDatabase>;
  using Statement = UniqueHandle<sqlite3_stmt, &FinalizeStatement>;
  enum class ValueType { Int, Float, String };

  Statement Prepare(const char* sql) const;
  // Resets the cached statement and binds the key as its first parameter.
  sqlite3_stmt* Begin(const Statement& statement, std::string_view key) const;
  // Runs a statement that returns no rows; throws naming the file and the action on failure.
  void Run(sqlite3_stmt* statement, const char* action) const;
  // Steps a lookup; true when a row came back. Throws on errors other than "no row".
  bool Fetch(sqlite3_stmt* statement) const;
  // Binds key and type of the shared upsert; the caller binds the value and runs it.
  sqlite3_stmt* BeginWrite(std::string_view key, ValueType type) const;
  [[noreturn]] void Fail(const char* action, int code) const;
  // Throws naming the file, the action and the key unless result is SQLITE_OK.
  void Check(int result, const char* action, std::string_view key) const;

  std::filesystem::path file_;
  // Declared before the statements so that they are finalized first.
  Database db_;
  Statement select_;
  Statement upsert_;
  Statement exists_;
  Statement delete_;
  Statement deleteAll_;
  Statement selectEngine_;
  Statement upsertEngine_;
};

}  // namespace engine
