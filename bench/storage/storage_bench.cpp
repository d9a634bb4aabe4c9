// Scrambling and content digests against the raw operations they are built on, with their ratios.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "storage/crypt.h"
#include "support/ratio_reporter.h"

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

}  // namespace

int main(int argc, char** argv) {
  using Kind = bench_support::Ratio::Kind;
  return bench_support::RunWithRatios(
      argc, argv,
      {{"scrambling 1 MiB in place / memcpy", "BM_CryptBytesInPlace1MiB", "BM_Memcpy1MiB", "target >= 0.8",
        Kind::Speed},
       // A new array is zero-filled before it is scrambled into, which a plain copy is spared.
       {"scrambling 1 MiB into a new array / copy into a new array", "BM_CryptBytes1MiB",
        "BM_CopyToNewArray1MiB", "for information", Kind::Speed},
       {"content digest of 1 MiB / raw SHA-1", "BM_CryptMD5Bytes1MiB", "BM_RawSha1_1MiB", "target >= 0.95",
        Kind::Speed}});
}
