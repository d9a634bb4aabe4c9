#include "storage/unzip.h"

#include <zip.h>

#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "storage/stdio_file.h"

namespace {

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

}  // namespace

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

void ZipArchive::Discard(zip* archive) noexcept {
  zip_discard(archive);
}

ZipArchive::ZipArchive(zip* archive, std::unique_ptr<engine::Bytes> buffer, std::string origin)
    : buffer_(std::move(buffer)), archive_(archive), origin_(std::move(origin)) {}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept = default;

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  if (this != &other) {
    archive_.reset();  // before the buffer it reads from
    buffer_ = std::move(other.buffer_);
    archive_ = std::move(other.archive_);
    origin_ = std::move(other.origin_);
  }
  return *this;
}

ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::OpenFile(const std::filesystem::path& path) {
  int code = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    throw std::runtime_error("ZipArchive: cannot open " + path.string() + ": " + ZipErrorText(code));
  }
  return ZipArchive(archive, nullptr, path.string());
}

ZipArchive ZipArchive::OpenMemory(engine::Bytes data, std::string origin) {
  auto buffer = std::make_unique<engine::Bytes>(std::move(data));
  zip_error_t error;
  zip_error_init(&error);
  engine::UniqueHandle<zip_source_t, &zip_source_free> source(
      zip_source_buffer_create(buffer->data(), buffer->size(), 0, &error));
  zip* archive = source ? zip_open_from_source(source.get(), ZIP_RDONLY, &error) : nullptr;
  if (archive == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("ZipArchive: cannot open " + origin + ": " + text);
  }
  source.release();  // the archive owns it now
  zip_error_fini(&error);
  return ZipArchive(archive, std::move(buffer), std::move(origin));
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
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  zip_int64_t index = zip_name_locate(archive_.get(), std::string(name).c_str(), ZIP_FL_ENC_GUESS);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

namespace {

using EntryFile = engine::UniqueHandle<zip_file_t, &zip_fclose>;

}  // namespace

void ZipArchive::Read(std::size_t index, engine::Bytes& out) const {
  const std::string name = EntryName(index);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_.get(), index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    Fail("entry " + Quoted(name) + ": no size: " + zip_strerror(archive_.get()));
  }
  EntryFile entry(zip_fopen_index(archive_.get(), index, 0));
  if (!entry) Fail("entry " + Quoted(name) + ": " + zip_strerror(archive_.get()));
  out.resize(static_cast<std::size_t>(stat.size));
  std::size_t done = 0;
  while (done < out.size()) {
    zip_int64_t got = zip_fread(entry.get(), out.data() + done, out.size() - done);
    if (got < 0) Fail("entry " + Quoted(name) + ": " + zip_file_strerror(entry.get()));
    if (got == 0) Fail("entry " + Quoted(name) + ": ends before its stated size");
    done += static_cast<std::size_t>(got);
  }
  // Reading past the end is what makes the library compare the checksum.
  std::uint8_t extra;
  zip_int64_t got = zip_fread(entry.get(), &extra, 1);
  if (got < 0) Fail("entry " + Quoted(name) + ": " + zip_file_strerror(entry.get()));
  if (got > 0) Fail("entry " + Quoted(name) + ": longer than its stated size");
}

void ZipArchive::ExtractEntry(std::size_t index, const std::filesystem::path& target,
                              engine::Bytes& chunk) const {
  const std::string name = EntryName(index);
  EntryFile entry(zip_fopen_index(archive_.get(), index, 0));
  if (!entry) Fail("entry " + Quoted(name) + ": " + zip_strerror(archive_.get()));
  // Exclusive creation: an existing target is an error even if it appeared after the first pass.
  auto out =
      std::make_unique<storage::StdioFile>(target, "wbx", "Unzip: entry " + Quoted(name) + " of " + origin_);
  try {
    while (true) {
      zip_int64_t got = zip_fread(entry.get(), chunk.data(), chunk.size());
      if (got < 0) Fail("entry " + Quoted(name) + ": " + zip_file_strerror(entry.get()));
      if (got == 0) break;
      out->Write(chunk.data(), static_cast<std::size_t>(got));
    }
    out->Close();
  } catch (...) {
    // The file is ours (created above); a damaged or cut entry must not stay behind as if it were whole.
    out.reset();
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    throw;
  }
}

void ZipArchive::ExtractTo(const std::filesystem::path& outputPath) const {
  namespace fs = std::filesystem;
  const std::size_t count = EntryCount();
  std::vector<fs::path> targets(count);

  // First pass: refuse the whole archive before anything is written.
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = EntryName(i);
    if (!IsSafeZipEntryName(name))
      Fail("entry " + Quoted(name) + " would land outside " + outputPath.string());
    targets[i] = outputPath / fs::path(name).relative_path();
    std::error_code error;
    if (name.back() != '/' && fs::exists(fs::symlink_status(targets[i], error))) {
      throw fs::filesystem_error("Unzip: entry " + Quoted(name) + " of " + origin_, targets[i],
                                 std::make_error_code(std::errc::file_exists));
    }
  }

  fs::create_directories(outputPath);
  engine::Bytes chunk(std::size_t{64} * 1024);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = EntryName(i);
    if (name.back() == '/') {
      fs::create_directories(targets[i]);
      continue;
    }
    fs::create_directories(targets[i].parent_path());
    ExtractEntry(i, targets[i], chunk);
  }
}
