#include "engine/platform/stored_settings.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

#include "engine/log.h"
#include "engine/platform/application.h"

namespace engine {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value);"
    "CREATE TABLE IF NOT EXISTS engine_values (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";

// Another connection (a second process on the same file) may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 5000;

// sqlite binds a null pointer as SQL NULL, and an empty string_view may carry one.
const char* TextOf(std::string_view text) {
  return text.data() ? text.data() : "";
}

// With its full 64-bit length: a length cast to int would wrap for texts past 2 GiB and make SQLite
// store a cut or empty text. Past SQLite's own limit the result is SQLITE_TOOBIG.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, TextOf(text), static_cast<sqlite3_uint64>(text.size()),
                             SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A key in a message, cut short when long.
std::string KeyForMessage(std::string_view key) {
  constexpr std::size_t kShown = 64;
  if (key.size() <= kShown) return "'" + std::string(key) + "'";
  return "'" + std::string(key.substr(0, kShown)) + "...' (" + std::to_string(key.size()) + " bytes)";
}

// Releases a lookup's read snapshot as soon as its row has been read, so writers of other
// connections and checkpoints are never held up by a statement left mid-result.
struct ResetOnExit {
  sqlite3_stmt* statement;
  ~ResetOnExit() { sqlite3_reset(statement); }
};

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const int type = sqlite3_column_type(statement, column);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (!text) {
    // Null for SQL NULL, and for a value SQLite ran out of memory converting.
    if (type != SQLITE_NULL) throw std::bad_alloc();
    return {};
  }
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::string_view ColumnType(sqlite3_stmt* statement) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  return text ? std::string_view(text) : std::string_view();
}

std::unique_ptr<StoredSettings>& InstanceSlot() {
  static std::unique_ptr<StoredSettings> instance;
  return instance;
}

}  // namespace

void StoredSettings::CloseDatabase(sqlite3* db) noexcept {
  // close_v2 defers the close until every statement is finalized, whatever the order.
  sqlite3_close_v2(db);
}

void StoredSettings::FinalizeStatement(sqlite3_stmt* statement) noexcept {
  sqlite3_finalize(statement);
}

StoredSettings::StoredSettings(const std::filesystem::path& file) : file_(file) {
  const std::string where = "stored settings '" + file_.string() + "'";
  if (file_.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error) throw std::runtime_error(where + ": cannot create its folder: " + error.message());
  }

  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(file_.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  if (opened != SQLITE_OK) {
    throw std::runtime_error(where +
                             ": cannot open: " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened)));
  }
  sqlite3_extended_result_codes(db_.get(), 1);
  // SQLite quietly falls back to read-only on a write-protected file; settings must be writable.
  if (sqlite3_db_readonly(db_.get(), "main") == 1)
    throw std::runtime_error(where + ": cannot open for writing");
  sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);

  // The first statement is the one that actually reads the file: not-a-database and permission
  // problems show up here.
  Statement journal = Prepare("PRAGMA journal_mode=WAL");
  const int stepped = sqlite3_step(journal.get());
  if (stepped != SQLITE_ROW) Fail("cannot open", stepped);
  const std::string mode = ColumnText(journal.get(), 0);
  journal.reset();
  if (mode != "wal") {
    // Still durable with synchronous=FULL and a rollback journal, only slower to write.
    Log::Warning(where + ": WAL is not available here, using journal mode " + mode);
  }

  for (const char* sql : {"PRAGMA synchronous=FULL;", kSchema}) {
    char* message = nullptr;
    const int setup = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message);
    if (setup != SQLITE_OK) {
      std::string reason = message ? message : sqlite3_errstr(setup);
      sqlite3_free(message);
      throw std::runtime_error(where + ": cannot set up: " + reason);
    }
  }

  select_ = Prepare("SELECT type, value FROM settings WHERE key = ?1");
  upsert_ = Prepare(
      "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
      " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");
  exists_ = Prepare("SELECT 1 FROM settings WHERE key = ?1");
  delete_ = Prepare("DELETE FROM settings WHERE key = ?1");
  deleteAll_ = Prepare("DELETE FROM settings");
  selectEngine_ = Prepare("SELECT value FROM engine_values WHERE key = ?1");
  upsertEngine_ = Prepare(
      "INSERT INTO engine_values (key, value) VALUES (?1, ?2)"
      " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
}

StoredSettings::~StoredSettings() = default;
StoredSettings::StoredSettings(StoredSettings&&) noexcept = default;
StoredSettings& StoredSettings::operator=(StoredSettings&&) noexcept = default;

StoredSettings& StoredSettings::Instance() {
  auto& instance = InstanceSlot();
  if (!instance) instance = std::make_unique<StoredSettings>(Application::SettingsPath());
  return *instance;
}

void StoredSettings::CloseInstance() {
  InstanceSlot().reset();
}

StoredSettings::Statement StoredSettings::Prepare(const char* sql) const {
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  Statement statement(raw);
  if (prepared != SQLITE_OK) Fail("cannot prepare a statement", prepared);
  return statement;
}

void StoredSettings::Fail(const char* action, int code) const {
  const char* reason = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code);
  throw std::runtime_error("stored settings '" + file_.string() + "': " + action + ": " + reason);
}

void StoredSettings::Check(int result, const char* action, std::string_view key) const {
  if (result == SQLITE_OK) return;
  throw std::runtime_error("stored settings '" + file_.string() + "': " + action + " " + KeyForMessage(key) +
                           ": " + sqlite3_errstr(result));
}

sqlite3_stmt* StoredSettings::Begin(const Statement& statement, std::string_view key) const {
  if (!db_) throw std::logic_error("stored settings: used after being moved from");
  sqlite3_stmt* raw = statement.get();
  // What reset answers is the error of the statement's last run, already reported by that run.
  sqlite3_reset(raw);
  sqlite3_clear_bindings(raw);
  Check(BindText(raw, 1, key), "cannot use the key", key);
  return raw;
}

sqlite3_stmt* StoredSettings::BeginWrite(std::string_view key, ValueType type) const {
  sqlite3_stmt* statement = Begin(upsert_, key);
  const char* name = type == ValueType::Int ? "int" : type == ValueType::Float ? "float" : "string";
  Check(sqlite3_bind_text(statement, 2, name, -1, SQLITE_STATIC), "cannot write the setting", key);
  return statement;
}

void StoredSettings::Run(sqlite3_stmt* statement, const char* action) const {
  ResetOnExit reset{statement};
  const int stepped = sqlite3_step(statement);
  if (stepped != SQLITE_DONE) Fail(action, stepped);
}

bool StoredSettings::Fetch(sqlite3_stmt* statement) const {
  const int stepped = sqlite3_step(statement);
  if (stepped == SQLITE_ROW) return true;
  sqlite3_reset(statement);
  if (stepped != SQLITE_DONE) Fail("cannot read", stepped);
  return false;
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
  sqlite3_stmt* statement = Begin(select_, key);
  if (!Fetch(statement)) return defaultValue;
  ResetOnExit reset{statement};
  if (ColumnType(statement) != "int") return defaultValue;
  return sqlite3_column_int(statement, 1);
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
  sqlite3_stmt* statement = Begin(select_, key);
  if (!Fetch(statement)) return defaultValue;
  ResetOnExit reset{statement};
  if (ColumnType(statement) != "float") return defaultValue;
  // SQLite keeps no NaN: binding one stores NULL.
  if (sqlite3_column_type(statement, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(sqlite3_column_double(statement, 1));
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) const {
  sqlite3_stmt* statement = Begin(select_, key);
  if (!Fetch(statement)) return std::string(defaultValue);
  ResetOnExit reset{statement};
  if (ColumnType(statement) != "string") return std::string(defaultValue);
  return ColumnText(statement, 1);
}

// A value that could not be bound is never written: running the statement would store NULL in its
// place, and the key's old value would be lost.
void StoredSettings::SetInt(std::string_view key, int value) {
  sqlite3_stmt* statement = BeginWrite(key, ValueType::Int);
  Check(sqlite3_bind_int(statement, 3, value), "cannot write the setting", key);
  Run(statement, "cannot write a setting");
}

void StoredSettings::SetFloat(std::string_view key, float value) {
  sqlite3_stmt* statement = BeginWrite(key, ValueType::Float);
  Check(std::isnan(value) ? sqlite3_bind_null(statement, 3)
                          : sqlite3_bind_double(statement, 3, static_cast<double>(value)),
        "cannot write the setting", key);
  Run(statement, "cannot write a setting");
}

void StoredSettings::SetString(std::string_view key, std::string_view value) {
  sqlite3_stmt* statement = BeginWrite(key, ValueType::String);
  Check(BindText(statement, 3, value), "cannot write the setting", key);
  Run(statement, "cannot write a setting");
}

std::unordered_map<std::string, std::string> StoredSettings::StringValues() const {
  Statement statement = Prepare("SELECT key, value FROM settings WHERE type = 'string'");
  std::unordered_map<std::string, std::string> values;
  values.reserve(256);
  while (Fetch(statement.get()))
    values.emplace(ColumnText(statement.get(), 0), ColumnText(statement.get(), 1));
  return values;
}

bool StoredSettings::HasKey(std::string_view key) const {
  sqlite3_stmt* statement = Begin(exists_, key);
  if (!Fetch(statement)) return false;
  sqlite3_reset(statement);
  return true;
}

void StoredSettings::DeleteKey(std::string_view key) {
  Run(Begin(delete_, key), "cannot delete a setting");
}

void StoredSettings::DeleteAll() {
  if (!db_) throw std::logic_error("stored settings: used after being moved from");
  sqlite3_reset(deleteAll_.get());
  Run(deleteAll_.get(), "cannot delete the settings");
}

std::optional<std::string> StoredSettings::EngineValue(std::string_view key) const {
  sqlite3_stmt* statement = Begin(selectEngine_, key);
  if (!Fetch(statement)) return std::nullopt;
  ResetOnExit reset{statement};
  return ColumnText(statement, 0);
}

void StoredSettings::SetEngineValue(std::string_view key, std::string_view value) {
  sqlite3_stmt* statement = Begin(upsertEngine_, key);
  Check(BindText(statement, 2, value), "cannot write the engine value", key);
  Run(statement, "cannot write an engine value");
}

}  // namespace engine
