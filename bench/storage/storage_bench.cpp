// Scrambling and content digests against the raw operations they are built on, with their ratios.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "storage/crypt.h"

namespace {

constexpr std::size_t kSize = 1 << 20;

const engine::Bytes& Source() {
  static const engine::Bytes bytes = [] {
    std::mt19937 random(42);
    engine::Bytes data(kSize);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    return data;
  }();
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

void BM_CryptSHA256StringModuleName(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Crypt::CryptSHA256String("Scripts/Game/Board/PatternFinder"));
}
BENCHMARK(BM_CryptSHA256StringModuleName);

// Keeps the console output and remembers each benchmark's mean real time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& reporter, const char* candidate, const char* baseline, double target) {
  auto c = reporter.times.find(candidate);
  auto b = reporter.times.find(baseline);
  if (c == reporter.times.end() || b == reporter.times.end()) return;
  const double ratio = b->second / c->second;
  if (target <= 0) {
    std::printf("%s vs %s: ratio: %.2f (for information)\n", candidate, baseline, ratio);
    return;
  }
  std::printf("%s vs %s: ratio: %.2f (target >= %.2f)%s\n", candidate, baseline, ratio, target,
              ratio >= target ? "" : "  BELOW TARGET");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Speed relative to the baseline of the same run: baseline time over candidate time.
  PrintRatio(reporter, "BM_CryptBytesInPlace1MiB", "BM_Memcpy1MiB", 0.8);
  // A new array is zero-filled before it is scrambled into, which a plain copy is spared.
  PrintRatio(reporter, "BM_CryptBytes1MiB", "BM_CopyToNewArray1MiB", 0);
  PrintRatio(reporter, "BM_CryptMD5Bytes1MiB", "BM_RawSha1_1MiB", 0.95);
  benchmark::Shutdown();
  return 0;
}
