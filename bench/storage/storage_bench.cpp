// Scrambling, content digests and module reads against the raw operations they are built on, with their
// ratios.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/crypt.h"
#include "storage/unzip.h"
#include "support/random_bytes.h"
#include "support/ratio_reporter.h"

namespace {

constexpr std::size_t kSize = 1 << 20;

// Built on the first call and constant from then on. Benchmarks that write use arrays of their
// own, so each of them starts from the same bytes whatever ran before.
const engine::Bytes& Source() {
  static const engine::Bytes bytes = bench_support::RandomBytes(kSize);
  return bytes;
}

void BM_Memcpy1MiB(benchmark::State& state) {
  const engine::Bytes& source = Source();
  engine::Bytes target(kSize);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), kSize);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Memcpy1MiB);

void BM_CryptBytesInPlace1MiB(benchmark::State& state) {
  // Nothing restores the array between rounds: each round scrambles what the round before left.
  // Copying the source back in would add a memcpy to the figure that is compared with memcpy.
  engine::Bytes data = Source();
  for (auto _ : state) {
    Crypt::CryptBytesInPlace(data);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CryptBytesInPlace1MiB);

// The allocating form against an allocating copy, which is its floor.
void BM_CopyToNewArray1MiB(benchmark::State& state) {
  const engine::Bytes& source = Source();
  for (auto _ : state) {
    // Allocation, copy and release all fall inside the round, as they do for the array that
    // CryptBytes returns below.
    engine::Bytes copy(source.begin(), source.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CopyToNewArray1MiB);

void BM_CryptBytes1MiB(benchmark::State& state) {
  const engine::Bytes& source = Source();
  for (auto _ : state) {
    engine::Bytes scrambled = Crypt::CryptBytes(source);
    benchmark::DoNotOptimize(scrambled.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CryptBytes1MiB);

void BM_RawSha1_1MiB(benchmark::State& state) {
  const engine::Bytes& source = Source();
  // EVP_MAX_MD_SIZE has room for the largest digest OpenSSL makes; SHA-1 fills 20 bytes of it and
  // sets `length` to 20.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    EVP_Digest(source.data(), source.size(), digest, &length, EVP_sha1(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_RawSha1_1MiB);

void BM_CryptMD5Bytes1MiB(benchmark::State& state) {
  const engine::Bytes& source = Source();
  for (auto _ : state) benchmark::DoNotOptimize(Crypt::CryptMD5Bytes(source));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CryptMD5Bytes1MiB);

// No ratio in main names this one, so it appears only in the console report. The input is 32
// characters long, so the fixed cost of a call weighs far more than in the 1 MiB runs.
void BM_CryptSHA256StringModuleName(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Crypt::CryptSHA256String("Scripts/Game/Board/PatternFinder"));
}
BENCHMARK(BM_CryptSHA256StringModuleName);

// A core archive of modules the size of a large Lua module, deflated.
constexpr std::size_t kModuleSize = 256 * 1024;
// 16 modules of 262,144 bytes make 4,194,304 bytes read per round, the figure both read benchmarks
// report.
constexpr int kModules = 16;

// Builds the archive once, in memory: generate the texts, add them as m0 to m15, let zip_close
// write the archive into a buffer source, then copy that buffer out. Modules are added in order,
// so index m is entry "m" followed by that number, which lets both read benchmarks go by index.
const engine::Bytes& ModuleArchive() {
  static const engine::Bytes bytes = [] {
    // The fixed seed gives the same texts every run, so the compressed data being read don't vary
    // between runs.
    std::mt19937 random(7);
    std::vector<std::string> modules;
    for (int m = 0; m < kModules; ++m) {
      std::string text;
      while (text.size() < kModuleSize) {
        text +=
            "local v" + std::to_string(random() % 1000) + " = " + std::to_string(random() % 100000) + "\n";
      }
      // The loop stops at or just past the size, so the text is cut back to exactly 262,144 bytes.
      // The last line may be cut in half, which doesn't matter because the text is only compressed
      // and read, never run.
      text.resize(kModuleSize);
      modules.push_back(std::move(text));
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The opened archive takes over one reference to the source and zip_close releases it. This
    // extra reference keeps the buffer alive so that the finished archive can be read from it.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (int m = 0; m < kModules; ++m) {
      // The 0 tells libzip that it doesn't own the data. It reads them only when zip_close writes
      // the archive, so `modules` must stay alive and unchanged until then.
      zip_source_t* source = zip_source_buffer(archive, modules[m].data(), modules[m].size(), 0);
      std::string name = "m";
      name += std::to_string(m);
      zip_file_add(archive, name.c_str(), source, 0);
    }
    zip_close(archive);
    zip_source_open(target);
    zip_stat_t stat;
    // After zip_close the source holds the whole archive, so this size is the compressed archive's
    // and not that of the modules.
    zip_source_stat(target, &stat);
    engine::Bytes data(stat.size);
    zip_source_read(target, data.data(), data.size());
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return data;
  }();
  return bytes;
}

// What the module loader does: every module read into one reused buffer.
void BM_ZipArchiveReadModules(benchmark::State& state) {
  // The archive is opened before the loop, so only the reads are timed, as in the raw version
  // below.
  ZipArchive archive = ZipArchive::OpenMemory(ModuleArchive(), "bench");
  engine::Bytes buffer;
  for (auto _ : state) {
    for (int m = 0; m < kModules; ++m) {
      archive.Read(static_cast<std::size_t>(m), buffer);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kModules * kModuleSize));
}
BENCHMARK(BM_ZipArchiveReadModules);

// The floor: the library read straight into a buffer of the declared size.
void BM_RawZipReadModules(benchmark::State& state) {
  const engine::Bytes& bytes = ModuleArchive();
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
  // A successful open takes over `source`, so it isn't freed separately; zip_discard releases it
  // along with the archive.
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
  engine::Bytes buffer;
  for (auto _ : state) {
    for (int m = 0; m < kModules; ++m) {
      zip_stat_t stat;
      zip_stat_index(archive, static_cast<zip_uint64_t>(m), 0, &stat);
      // Every module has the same size, so the buffer is allocated in the first read and the later
      // resizes leave it as it is.
      buffer.resize(stat.size);
      zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(m), 0);
      zip_fread(file, buffer.data(), buffer.size());
      zip_fclose(file);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  zip_discard(archive);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kModules * kModuleSize));
}
BENCHMARK(BM_RawZipReadModules);

}  // namespace

int main(int argc, char** argv) {
  using Kind = bench_support::Ratio::Kind;
  // Speed ratios divide the baseline's time by the subject's, so higher is better: memcpy at 40 us
  // against scrambling at 50 us prints 0.800, which just meets the first target.
  return bench_support::RunWithRatios(
      argc, argv,
      {{"scrambling 1 MiB in place / memcpy", "BM_CryptBytesInPlace1MiB", "BM_Memcpy1MiB", "target >= 0.8",
        Kind::Speed},
       // A new array is zero-filled before it is scrambled into, which a plain copy is spared.
       {"scrambling 1 MiB into a new array / copy into a new array", "BM_CryptBytes1MiB",
        "BM_CopyToNewArray1MiB", "for information", Kind::Speed},
       {"content digest of 1 MiB / raw SHA-1", "BM_CryptMD5Bytes1MiB", "BM_RawSha1_1MiB", "target >= 0.95",
        Kind::Speed},
       // The checked read grows with the data and reads one byte past the declared size.
       {"reading 16 modules of 256 KiB / raw library read", "BM_ZipArchiveReadModules",
        "BM_RawZipReadModules", "target >= 0.9", Kind::Speed}});
}
