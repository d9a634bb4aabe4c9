// Reading a 4 MiB scrambled bundle through the unscrambling streams against reading the plain bytes into
// memory, with their ratios.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/assets/file_stream.h"
#include "engine/assets/memory_stream.h"
#include "storage/asset_bundle_file_stream.h"
#include "storage/asset_bundle_memory_stream.h"
#include "storage/bundle_scrambler.h"
#include "storage/file_system.h"
#include "support/random_bytes.h"
#include "support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

// 4 << 20 is 4,194,304 bytes. The files, the target arrays and the reported byte rates share this
// one size, so both sides of a ratio move the same amount.
constexpr std::size_t kSize = std::size_t{4} << 20;

const engine::Bytes& Plain() {
  static const engine::Bytes bytes = bench_support::RandomBytes(kSize);
  return bytes;
}

// XorWithKey works on the array it is given, so it gets a copy: Plain() has to stay unscrambled as
// the baseline's input and as the content of the plain file.
const engine::Bytes& Scrambled() {
  static const engine::Bytes bytes = [] {
    engine::Bytes data = Plain();
    storage::XorWithKey(data, storage::BundleKey());
    return data;
  }();
  return bytes;
}

// The two files, written once per run into a folder of their own, removed at exit.
struct Files {
  fs::path folder;
  fs::path plain;
  fs::path scrambled;

  Files() {
    // mkdtemp replaces the X's inside this string's own buffer. The string must therefore be
    // writable, and after success it holds the real folder name that is copied into `folder`.
    std::string pattern = (fs::temp_directory_path() / "zerun-bundle-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary folder " + pattern + ": " + std::strerror(errno));
    folder = pattern;
    plain = folder / "plain.bundle";
    scrambled = folder / "scrambled.bundle";
    Write(plain, Plain());
    Write(scrambled, Scrambled());
  }
  // Passing an error_code picks the overload of remove_all that reports failures instead of
  // throwing; an exception leaving a destructor would end the program.
  ~Files() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  static void Write(const fs::path& path, const engine::Bytes& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes have left its
    // buffer before a benchmark opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

template <class Stream>
void ReadFile(benchmark::State& state, const fs::path& path) {
  // Allocated once, outside the timed loop, so that the rounds don't pay for a new array each
  // time.
  engine::Bytes target(kSize);
  for (auto _ : state) {
    // A new stream every round starts at the beginning of the file again. Opening and closing are
    // timed too, on the plain and the scrambled side alike.
    Stream stream(path, engine::FileMode::Open, engine::FileAccess::Read);
    if (stream.Read(target, 0, kSize) != kSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_PlainFileStreamRead4MiB(benchmark::State& state) {
  // TheFiles() is evaluated before ReadFile starts its loop, so writing the two files on first use
  // stays out of the timing.
  ReadFile<engine::FileStream>(state, TheFiles().plain);
}
BENCHMARK(BM_PlainFileStreamRead4MiB);

void BM_BundleFileStreamRead4MiB(benchmark::State& state) {
  ReadFile<AssetBundleFileStream>(state, TheFiles().scrambled);
}
BENCHMARK(BM_BundleFileStreamRead4MiB);

// A load as the host makes one: the whole file into a new array.
void BM_PlainReadAllBytes4MiB(benchmark::State& state) {
  for (auto _ : state) {
    engine::Bytes bytes = FileSystem::ReadAllBytes(TheFiles().plain.string());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_PlainReadAllBytes4MiB);

void BM_BundleFileStreamReadIntoNewArray4MiB(benchmark::State& state) {
  for (auto _ : state) {
    AssetBundleFileStream stream(TheFiles().scrambled, engine::FileMode::Open, engine::FileAccess::Read);
    // Allocating and zero-filling the array belong to the timed work here, unlike in ReadFile. The
    // check below compares with kSize and not with the array's size, so a wrong Length() is
    // noticed as well as a short read.
    engine::Bytes bytes(static_cast<std::size_t>(stream.Length()));
    if (stream.Read(bytes, 0, bytes.size()) != kSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_BundleFileStreamReadIntoNewArray4MiB);

// The bytes as the packaged-assets reader hands them over, moved into the stream.
template <class Stream>
void ReadMemory(benchmark::State& state, const engine::Bytes& source) {
  engine::Bytes target(kSize);
  // The source is a shared constant that later benchmarks read again, so only this copy of it is
  // moved into the stream.
  engine::Bytes bytes = source;
  for (auto _ : state) {
    Stream stream(std::move(bytes));
    if (stream.Read(target, 0, kSize) != kSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
    state.PauseTiming();
    // The move above gave the array away, so the next round needs it back. Taking it from the
    // stream with the clock paused keeps that out of the result.
    bytes = stream.GetBuffer();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_PlainMemoryStreamRead4MiB(benchmark::State& state) {
  ReadMemory<engine::MemoryStream>(state, Plain());
}
BENCHMARK(BM_PlainMemoryStreamRead4MiB);

void BM_BundleMemoryStreamRead4MiB(benchmark::State& state) {
  ReadMemory<AssetBundleMemoryStream>(state, Scrambled());
}
BENCHMARK(BM_BundleMemoryStreamRead4MiB);

}  // namespace

int main(int argc, char** argv) {
  // The entries give no kind, so they are ratios of time, where lower is better: a subject at 3 ms
  // against a baseline at 2 ms prints 1.500, just within the target.
  return bench_support::RunWithRatios(
      argc, argv,
      {{"reading a 4 MiB bundle through the unscrambling file stream into a new array / reading the plain "
        "file "
        "into memory",
        "BM_BundleFileStreamReadIntoNewArray4MiB", "BM_PlainReadAllBytes4MiB", "target <= 1.5"},
       // The same reads into one array kept warm: only the stream's own cost is left beside the copy.
       {"reading a 4 MiB bundle through the unscrambling file stream / a plain file stream, into the same "
        "array",
        "BM_BundleFileStreamRead4MiB", "BM_PlainFileStreamRead4MiB", "target <= 1.5"},
       {"reading a 4 MiB bundle through the unscrambling memory stream / a plain memory stream",
        "BM_BundleMemoryStreamRead4MiB", "BM_PlainMemoryStreamRead4MiB", "target <= 1.5"}});
}
