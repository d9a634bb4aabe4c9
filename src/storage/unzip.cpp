/*
 * Reads zip archives through libzip and unpacks them under size limits shared by the whole
 * process. OpenFile and OpenMemory both end in CheckDeclaredSizes, so an archive that declares too
 * much is refused before its entries are unpacked; Read and ExtractEntry then hold each entry to
 * its declared size. ExtractTo plans and checks the entries, unpacks them into a staging folder
 * and moves the result into place by renames. ExtractionUndo follows these stages and takes back
 * what was placed if an exception comes before Commit.
 */
#include "storage/unzip.h"

#include <fmt/format.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "storage/stdio_file.h"

namespace fs = std::filesystem;

namespace {

// Below this, an archive may unpack to any multiple of its size: a small file of spaces costs nothing.
constexpr std::uint64_t kRatioExempt = std::uint64_t{1} << 20;

// DeclaredSize reads these limits on each call, so a new maxEntrySize also binds archives already
// open; the total and the ratio are tested only on opening.
ZipLimits& CurrentLimits() {
  static ZipLimits limits;
  return limits;
}

// zip_open reports only a number, so an error object is built around it. The text belongs to that
// object and must be copied before zip_error_fini.
std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string Quoted(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text += '"';
  text += name;
  text += '"';
  return text;
}

using EntryFile = engine::UniqueHandle<zip_file_t, &zip_fclose>;

}  // namespace

// Walks the name component by component, and ".." counts only as a whole component: "a/../b" is
// refused, while "a..b" and "a//b" pass. For "a/" the last round sees an empty component at start
// 2, which equals the size.
bool IsSafeZipEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

const ZipLimits& ZipArchive::Limits() {
  return CurrentLimits();
}

void ZipArchive::SetLimits(const ZipLimits& limits) {
  // maxRatio is a divisor in CheckDeclaredSizes, so 0 must not be stored.
  if (limits.maxRatio == 0) throw std::invalid_argument("ZipArchive::SetLimits: the ratio must be 1 or more");
  CurrentLimits() = limits;
}

void ZipArchive::Discard(zip* archive) noexcept {
  zip_discard(archive);
}

ZipArchive::ZipArchive(zip* archive, std::unique_ptr<engine::Bytes> buffer, std::string origin,
                       std::uint64_t archiveSize)
    : buffer_(std::move(buffer)), archive_(archive), origin_(std::move(origin)), archiveSize_(archiveSize) {}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept = default;

// Moving the unique_ptr leaves the bytes at their address, so the incoming archive can go on
// reading from its buffer. The self check keeps an archive assigned to itself from being closed.
ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  if (this != &other) {
    archive_.reset();  // before the buffer it reads from
    buffer_ = std::move(other.buffer_);
    archive_ = std::move(other.archive_);
    origin_ = std::move(other.origin_);
    archiveSize_ = other.archiveSize_;
  }
  return *this;
}

ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::OpenFile(const std::filesystem::path& path) {
  storage::CheckPath("ZipArchive", path);
  int code = 0;
  zip* opened = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (opened == nullptr) {
    throw std::runtime_error("ZipArchive: cannot open " + path.string() + ": " + ZipErrorText(code));
  }
  // A size that cannot be had counts as 0, which makes the ratio check in CheckDeclaredSizes
  // stricter, not looser.
  std::error_code error;
  std::uintmax_t size = fs::file_size(path, error);
  ZipArchive archive(opened, nullptr, path.string(), error ? 0 : size);
  archive.CheckDeclaredSizes();
  return archive;
}

ZipArchive ZipArchive::OpenMemory(engine::Bytes data, std::string origin) {
  // libzip keeps the raw pointer it is given, so the bytes live on the heap, where moving the
  // ZipArchive does not change their address.
  auto buffer = std::make_unique<engine::Bytes>(std::move(data));
  zip_error_t error;
  zip_error_init(&error);
  // zip_open_from_source takes the source over only on success. Until then this handle frees it;
  // afterwards it must let go, or the source would be freed twice.
  engine::UniqueHandle<zip_source_t, &zip_source_free> source(
      zip_source_buffer_create(buffer->data(), buffer->size(), 0, &error));
  zip* opened = source ? zip_open_from_source(source.get(), ZIP_RDONLY, &error) : nullptr;
  if (opened == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("ZipArchive: cannot open " + origin + ": " + text);
  }
  source.release();  // the archive owns it now
  zip_error_fini(&error);
  const std::uint64_t size = buffer->size();
  ZipArchive archive(opened, std::move(buffer), std::move(origin), size);
  archive.CheckDeclaredSizes();
  return archive;
}

void ZipArchive::Fail(std::string_view what) const {
  throw std::runtime_error("ZipArchive: " + origin_ + ": " + std::string(what));
}

std::size_t ZipArchive::EntryCount() const {
  zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
  return count < 0 ? 0 : static_cast<std::size_t>(count);
}

std::string ZipArchive::EntryName(std::size_t index) const {
  const char* name = zip_get_name(archive_.get(), index, ZIP_FL_ENC_GUESS);
  if (name == nullptr) Fail("entry " + std::to_string(index) + ": " + zip_strerror(archive_.get()));
  return name;
}

bool ZipArchive::IsFolder(std::size_t index) const {
  std::string name = EntryName(index);
  return !name.empty() && name.back() == '/';
}

std::optional<std::size_t> ZipArchive::Find(std::string_view name) const {
  // c_str() would end at the NUL, so a search for "a\0b" would find the entry "a".
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  zip_int64_t index = zip_name_locate(archive_.get(), std::string(name).c_str(), ZIP_FL_ENC_GUESS);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

std::uint64_t ZipArchive::DeclaredSize(std::size_t index, const std::string& name) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // libzip marks in valid which fields it filled in, so size may be used only when its bit is set.
  // The value is the archive's own claim, which the reading loops test against the real data.
  if (zip_stat_index(archive_.get(), index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    Fail("entry " + Quoted(name) + ": no size: " + zip_strerror(archive_.get()));
  }
  const std::uint64_t limit = Limits().maxEntrySize;
  if (stat.size > limit) {
    Fail(fmt::format("entry {} declares {} bytes, more than the {} an entry may unpack to", Quoted(name),
                     stat.size, limit));
  }
  return stat.size;
}

void ZipArchive::CheckDeclaredSizes() const {
  const ZipLimits& limits = Limits();
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < EntryCount(); ++i) {
    const std::uint64_t size = DeclaredSize(i, EntryName(i));
    total += size;  // cannot wrap: each size is at most maxEntrySize, checked against the total below
    if (total > limits.maxTotalSize) {
      Fail(fmt::format("its entries declare more than the {} bytes an archive may unpack to",
                       limits.maxTotalSize));
    }
  }
  // Dividing the total avoids the overflow that multiplying archiveSize_ could bring, and rounds
  // down. With maxRatio 100, an archive of 20,000 bytes may declare up to 2,000,099 bytes;
  // 2,000,100 is refused.
  if (total > kRatioExempt && total / limits.maxRatio > archiveSize_) {
    Fail(fmt::format("its entries declare {} bytes from {}, more than {} times its size", total, archiveSize_,
                     limits.maxRatio));
  }
}

// out grows as bytes arrive instead of trusting the declared size with one large allocation. For
// 100,000 declared bytes it is first 65,536 long, then 100,001; once all have arrived, one more
// byte is asked for and the answer 0 ends the loop. After a failure out may hold part of the
// entry.
void ZipArchive::Read(std::size_t index, engine::Bytes& out) const {
  const std::string name = EntryName(index);
  const std::uint64_t declared = DeclaredSize(index, name);
  EntryFile entry(zip_fopen_index(archive_.get(), index, 0));
  if (!entry) Fail("entry " + Quoted(name) + ": " + zip_strerror(archive_.get()));
  out.clear();
  std::size_t done = 0;
  while (true) {
    // Room for one byte past the declared size: reading past the end is what makes the library compare
    // the checksum, and what shows an entry longer than it says.
    if (done == out.size()) {
      const std::size_t room = std::max<std::size_t>(std::size_t{64} * 1024, done * 2);
      out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(declared + 1, room)));
    }
    zip_int64_t got = zip_fread(entry.get(), out.data() + done, out.size() - done);
    if (got < 0) Fail("entry " + Quoted(name) + ": " + zip_file_strerror(entry.get()));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    if (done > declared) Fail("entry " + Quoted(name) + ": longer than its declared size");
  }
  if (done < declared) Fail("entry " + Quoted(name) + ": ends before its declared size");
  out.resize(done);
}

// Copies one entry block by block, so memory use does not depend on its size. chunk must not be
// empty, because a read of zero bytes would look like the end of the entry. Write errors name
// target, although the bytes go to staged.
void ZipArchive::ExtractEntry(std::size_t index, const std::string& name, const fs::path& staged,
                              const fs::path& target, engine::Bytes& chunk) const {
  const std::uint64_t declared = DeclaredSize(index, name);
  EntryFile entry(zip_fopen_index(archive_.get(), index, 0));
  if (!entry) Fail("entry " + Quoted(name) + ": " + zip_strerror(archive_.get()));
  storage::StdioFile out(staged, "wbx", "Unzip: entry " + Quoted(name) + " of " + origin_, target);
  std::uint64_t done = 0;
  while (true) {
    // Never more than one byte past the declared size, which is enough to tell that it is passed.
    const std::uint64_t want = std::min<std::uint64_t>(chunk.size(), declared - done + 1);
    zip_int64_t got = zip_fread(entry.get(), chunk.data(), want);
    if (got < 0) Fail("entry " + Quoted(name) + ": " + zip_file_strerror(entry.get()));
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
    if (done > declared) Fail("entry " + Quoted(name) + ": longer than its declared size");
    out.Write(chunk.data(), static_cast<std::size_t>(got));
  }
  if (done < declared) Fail("entry " + Quoted(name) + ": ends before its declared size");
  // Closed here and not left to the destructor, so that a failed last flush is reported while the
  // entry is still only staged.
  out.Close();
}

namespace {

// name stays as the archive spells it, for messages; paths are built from relative, where "a/./b/"
// has become "a/b".
struct PlannedEntry {
  std::size_t index;
  std::string name;
  fs::path relative;  // normalised, without a trailing separator
  bool folder;
};

// What an extraction has put in place so far, taken out again unless it is committed.
class ExtractionUndo {
 public:
  // The staging folder goes even after Commit, because a merge moves only the files out of it.
  // Without a commit, files go before folders and inner folders before outer ones, since remove
  // fails on a folder that still holds something. Errors are ignored because this may run while an
  // exception is in flight.
  ~ExtractionUndo() {
    std::error_code ignored;
    if (!staging_.empty()) fs::remove_all(staging_, ignored);
    if (committed_) return;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) fs::remove(*it, ignored);
    // Only folders this extraction made, and only once empty again.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) fs::remove(*it, ignored);
  }

  void Staging(fs::path staging) { staging_ = std::move(staging); }
  void File(fs::path file) { files_.push_back(std::move(file)); }
  void Commit() { committed_ = true; }

  // Creates the missing folders of path, outermost first, remembering each.
  void CreateFolders(const fs::path& path, const std::string& operation) {
    std::vector<fs::path> missing;
    // Climbs until something exists. For "a/b/c" with only "a" present, missing becomes "a/b/c",
    // "a/b", and the second loop creates them back to front. A relative path ends at the empty
    // path, an absolute one at the root, which is its own parent.
    for (fs::path at = path; !at.empty(); at = at.parent_path()) {
      std::error_code error;
      fs::file_status status = fs::status(at, error);
      // The type is tested before the error, because a missing path sets the error code too.
      if (status.type() != fs::file_type::not_found) {
        if (error) throw fs::filesystem_error(operation, at, error);
        if (!fs::is_directory(status)) {
          throw fs::filesystem_error(operation, at, std::make_error_code(std::errc::not_a_directory));
        }
        break;
      }
      missing.push_back(at);
      if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      std::error_code error;
      if (!fs::create_directory(*it, error) && error) throw fs::filesystem_error(operation, *it, error);
      folders_.push_back(*it);
    }
  }

 private:
  std::vector<fs::path> files_;
  std::vector<fs::path> folders_;
  fs::path staging_;
  bool committed_ = false;
};

// A fresh, empty folder in folder, on the output's file system, so that what is unpacked there moves
// into place by renames.
fs::path CreateStagingFolder(const fs::path& folder, const std::string& stem, const std::string& operation) {
  static std::uint64_t counter = 0;
  for (int attempt = 0;; ++attempt) {
    // With the stem ".data" this gives a name like ".data.812-1.unzip". create_directory returns
    // false without an error when the folder is already there; the next number is then tried, up
    // to 101 attempts.
    fs::path staging = folder / fmt::format("{}.{}-{}.unzip", stem, ::getpid(), ++counter);
    std::error_code error;
    if (fs::create_directory(staging, error)) return staging;
    if (error || attempt == 100) {
      throw fs::filesystem_error(operation, staging,
                                 error ? error : std::make_error_code(std::errc::file_exists));
    }
  }
}

}  // namespace

void ZipArchive::ExtractTo(const fs::path& outputPath) const {
  const std::string operation = "Unzip: " + origin_;
  storage::CheckPath(operation, outputPath);
  fs::path output = outputPath.lexically_normal();
  // "mods/" becomes "mods", so that parent_path() and filename() later give the real parent and
  // name. A bare "/" has no relative part and stays.
  if (!output.has_filename() && output.has_relative_path()) output = output.parent_path();

  // First pass: refuse the whole archive before anything is written.
  std::vector<PlannedEntry> plan;
  std::set<fs::path> files;
  for (std::size_t i = 0; i < EntryCount(); ++i) {
    PlannedEntry entry{i, EntryName(i), {}, false};
    if (!IsSafeZipEntryName(entry.name)) {
      Fail("entry " + Quoted(entry.name) + " would land outside " + outputPath.string());
    }
    entry.folder = entry.name.back() == '/';
    entry.relative = fs::path(entry.name).lexically_normal();
    if (!entry.relative.has_filename()) entry.relative = entry.relative.parent_path();
    if (entry.relative.empty() || entry.relative == ".") {
      if (!entry.folder) Fail("entry " + Quoted(entry.name) + " names the output folder itself");
      continue;
    }
    // The key is the normalised path, so "a//b" and "a/./b" clash as one file. Repeated folder
    // entries are allowed.
    if (!entry.folder && !files.insert(entry.relative).second) {
      Fail("entry " + Quoted(entry.name) + " appears more than once");
    }
    plan.push_back(std::move(entry));
  }
  // This needs the complete set of files, because an archive may list "a/b" before a file "a".
  for (const PlannedEntry& entry : plan) {
    for (fs::path at = entry.relative.parent_path(); !at.empty(); at = at.parent_path()) {
      if (files.count(at) != 0) {
        Fail("entry " + Quoted(entry.name) + " needs " + Quoted(at.string()) +
             " as a folder, and the archive holds a file of that name");
      }
    }
  }

  std::error_code error;
  fs::file_status outputStatus = fs::status(output, error);
  const bool merging = outputStatus.type() != fs::file_type::not_found;
  if (merging && error) throw fs::filesystem_error(operation, outputPath, error);
  if (merging && !fs::is_directory(outputStatus)) {
    throw fs::filesystem_error(operation, outputPath, std::make_error_code(std::errc::not_a_directory));
  }
  // Into an existing folder, every target's real location counts: a symbolic link already there may
  // lead anywhere.
  fs::path real;
  // Throws unless the entry may go to target; real must be set before the first call.
  // weakly_canonical follows links in the part of the path that exists, and the comparison goes by
  // components: with real "/srv/mods", "/srv/mods2/x" is refused, though it begins with the same
  // characters.
  auto checkTarget = [&](const PlannedEntry& entry, const fs::path& target) {
    std::error_code failed;
    fs::path resolved = fs::weakly_canonical(target, failed);
    if (failed) throw fs::filesystem_error(operation, target, failed);
    if (std::mismatch(real.begin(), real.end(), resolved.begin(), resolved.end()).first != real.end()) {
      Fail("entry " + Quoted(entry.name) + " would land outside " + outputPath.string() + ", in " +
           resolved.string());
    }
    // symlink_status looks at the link itself, so even a dangling link counts as something already
    // there. For a folder entry, the status call below follows the link and accepts one that leads
    // to a folder.
    fs::file_status status = fs::symlink_status(target, failed);
    if (status.type() == fs::file_type::not_found) return;
    if (failed) throw fs::filesystem_error(operation, target, failed);
    if (!entry.folder) {
      throw fs::filesystem_error("Unzip: entry " + Quoted(entry.name) + " of " + origin_, target,
                                 std::make_error_code(std::errc::file_exists));
    }
    if (!fs::is_directory(fs::status(target, failed))) {
      throw fs::filesystem_error("Unzip: entry " + Quoted(entry.name) + " of " + origin_, target,
                                 std::make_error_code(std::errc::not_a_directory));
    }
  };
  if (merging) {
    real = fs::canonical(output, error);
    if (error) throw fs::filesystem_error(operation, outputPath, error);
    for (const PlannedEntry& entry : plan) checkTarget(entry, output / entry.relative);
  }

  // Unpack into a fresh folder: inside the output when it exists, beside it when it does not.
  ExtractionUndo undo;
  fs::path staging;
  if (merging) {
    staging = CreateStagingFolder(output, "", operation);
  } else {
    // The parent must exist before staging can be created in it; undo remembers the folders made
    // here in case a later step fails.
    undo.CreateFolders(output.parent_path(), operation);
    staging = CreateStagingFolder(output.parent_path(), "." + output.filename().string(), operation);
  }
  undo.Staging(staging);
  engine::Bytes chunk(std::size_t{64} * 1024);
  for (const PlannedEntry& entry : plan) {
    const fs::path staged = staging / entry.relative;
    fs::create_directories(entry.folder ? staged : staged.parent_path());
    if (!entry.folder) ExtractEntry(entry.index, entry.name, staged, output / entry.relative, chunk);
  }

  // Into place: a new output folder by one rename, an existing one entry by entry.
  if (!merging) {
    fs::rename(staging, output, error);
    if (error) throw fs::filesystem_error(operation, outputPath, error);
    undo.Staging({});
  } else {
    for (const PlannedEntry& entry : plan) {
      const fs::path target = output / entry.relative;
      // Checked again because the output may have changed while entries were unpacked, and a
      // rename would replace an existing file without an error.
      checkTarget(entry, target);
      undo.CreateFolders(entry.folder ? target : target.parent_path(), operation);
      // CreateFolders has already made the folder in place; its staged counterpart goes away with
      // the staging folder.
      if (entry.folder) continue;
      fs::rename(staging / entry.relative, target, error);
      if (error) throw fs::filesystem_error(operation, target, error);
      // Recorded only after the rename has worked, so that undo does not remove a file that this
      // extraction did not place.
      undo.File(target);
    }
  }
  undo.Commit();
}
