/*
 * Scrambles byte buffers with a repeating key table and computes two kinds of hex digest through
 * OpenSSL. The scrambling entry points share one compile-time byte table. The name digest keeps
 * one context and text buffer alive between calls, while each content digest makes its own
 * context, hashes a length header first and then the data. Because that header comes first, the
 * total length has to be known before any content is hashed, which shapes how a file on disk is
 * read.
 */
#include "storage/crypt.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "config/build_settings.h"
#include "storage/stdio_file.h"

namespace {

// Only the low 8 bits of each key entry take part, so the table is reduced to bytes once.
constexpr std::size_t kKeyLength = build_settings::storage::scrambleKey.size();
// Both scrambling loops step by this length, so a table of another size would change the block and
// tail arithmetic along with the output.
static_assert(kKeyLength == 64, "the scrambler works in blocks of the key table's length");

constexpr std::array<std::uint8_t, kKeyLength> MakeKeyBytes() {
  std::array<std::uint8_t, kKeyLength> bytes{};
  for (std::size_t i = 0; i < kKeyLength; ++i) {
    bytes[i] = static_cast<std::uint8_t>(build_settings::storage::scrambleKey[i] & 0xFF);
  }
  return bytes;
}

// Built at compile time, so no static initialisation order can expose a half-filled table.
constexpr std::array<std::uint8_t, kKeyLength> kKeyBytes = MakeKeyBytes();

// Whole blocks with a fixed trip count over a local copy of the key, so the compiler vectorises
// the inner loop without alias checks; then the tail, which starts again at key entry 0.
void Scramble(const std::uint8_t* in, std::uint8_t* out, std::size_t size) {
  std::uint8_t key[kKeyLength];
  std::memcpy(key, kKeyBytes.data(), kKeyLength);
  std::size_t i = 0;
  for (; i + kKeyLength <= size; i += kKeyLength) {
    for (std::size_t k = 0; k < kKeyLength; ++k) out[i + k] = in[i + k] ^ key[k];
  }
  // Fewer than 64 bytes remain, so k stays inside the key. For size 70 the block loop covers bytes
  // 0 to 63, and bytes 64 to 69 take key entries 0 to 5, the same as i mod 64.
  for (std::size_t k = 0; i < size; ++i, ++k) out[i] = in[i] ^ key[k];
}

// Same block and tail pattern as Scramble, but over one buffer, so no second buffer is needed.
// Both must keep the same key alignment, or data scrambled by one would not be restored by the
// other.
void ScrambleInPlace(std::uint8_t* data, std::size_t size) {
  std::uint8_t key[kKeyLength];
  std::memcpy(key, kKeyBytes.data(), kKeyLength);
  std::size_t i = 0;
  for (; i + kKeyLength <= size; i += kKeyLength) {
    for (std::size_t k = 0; k < kKeyLength; ++k) data[i + k] ^= key[k];
  }
  for (std::size_t k = 0; i < size; ++i, ++k) data[i] ^= key[k];
}

constexpr char kHexDigits[] = "0123456789abcdef";

struct MdDeleter {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct MdContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextDeleter>;

// Fetched once: an implicit fetch on every init would look the algorithm up again each time.
EVP_MD* FetchDigest(const char* name) {
  // The caller owns the fetched digest and must release it with EVP_MD_free, which MdDeleter does
  // for the two cached ones.
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (md == nullptr) throw std::runtime_error(std::string("Crypt: the ") + name + " digest is not available");
  return md;
}

const EVP_MD* Sha1() {
  // A local static is initialised on first use, once even with concurrent callers. If the fetch
  // throws, nothing is stored and the next call tries again.
  static const std::unique_ptr<EVP_MD, MdDeleter> md(FetchDigest("SHA1"));
  return md.get();
}

const EVP_MD* Sha256() {
  static const std::unique_ptr<EVP_MD, MdDeleter> md(FetchDigest("SHA256"));
  return md.get();
}

MdContext NewContext(const char* operation) {
  MdContext context(EVP_MD_CTX_new());
  if (!context) throw std::runtime_error(std::string("Crypt.") + operation + ": no digest context");
  return context;
}

// OpenSSL's digest calls return 1 on success, so any other value becomes an exception naming the
// operation.
void Check(int ok, const char* operation) {
  if (ok != 1) throw std::runtime_error(std::string("Crypt.") + operation + ": digest failed");
}

// The state that makes the name digest allocation-free after its first call.
struct NameDigestState {
  MdContext context = NewContext("CryptSHA256String");
  std::string builder;
  // 64 is the hex length of a 32-byte SHA-256, so appending the digits never regrows the buffer.
  NameDigestState() { builder.reserve(64); }
};

// Git's blob header: "blob <decimal length>" and one NUL.
struct BlobHeader {
  // Room for the longest case: 5 prefix characters, 20 digits for the largest 64-bit length and
  // the NUL make 26.
  char text[32];
  std::size_t size;
  explicit BlobHeader(std::uint64_t length) {
    static constexpr char kPrefix[] = "blob ";
    std::memcpy(text, kPrefix, sizeof kPrefix - 1);
    // The end bound leaves one byte free for the NUL. A length of 5 gives "blob 5" and the NUL, so
    // size becomes 7.
    char* end = std::to_chars(text + sizeof kPrefix - 1, text + sizeof text - 1, length).ptr;
    *end++ = '\0';
    size = static_cast<std::size_t>(end - text);
  }
};

std::string ContentDigestText(const unsigned char (&digest)[20]) {
  std::string text;
  // 40 hex digits plus the slash.
  text.reserve(41);
  for (int i = 0; i < 20; ++i) {
    // The slash goes in before the second byte, so a digest starting ab cd reads "ab/cd...".
    if (i == 1) text.push_back('/');
    text.push_back(kHexDigits[digest[i] >> 4]);
    text.push_back(kHexDigits[digest[i] & 0x0F]);
  }
  return text;
}

// One hash run over header and data. The constructor already feeds the header, so the Update calls
// that follow must add up to exactly the announced length. Finish ends the run, so an instance
// yields one digest.
class ContentDigest {
 public:
  ContentDigest(std::uint64_t length, const char* operation)
      : context_(NewContext(operation)), operation_(operation) {
    BlobHeader header(length);
    Check(EVP_DigestInit_ex(context_.get(), Sha1(), nullptr), operation_);
    Update(header.text, header.size);
  }
  void Update(const void* data, std::size_t size) {
    Check(EVP_DigestUpdate(context_.get(), data, size), operation_);
  }
  std::string Finish() {
    unsigned char digest[20];
    unsigned int length = 0;
    Check(EVP_DigestFinal_ex(context_.get(), digest, &length), operation_);
    return ContentDigestText(digest);
  }

 private:
  MdContext context_;
  // Held as a bare pointer, so the text must outlive the object; the callers here pass string
  // literals.
  const char* operation_;
};

}  // namespace

engine::Bytes Crypt::CryptBytes(std::span<const std::uint8_t> sourceBytes) {
  engine::Bytes result(sourceBytes.size());
  Scramble(sourceBytes.data(), result.data(), sourceBytes.size());
  return result;
}

void Crypt::CryptBytesInPlace(std::span<std::uint8_t> bytes) {
  ScrambleInPlace(bytes.data(), bytes.size());
}

void Crypt::CryptBytesInPlace(engine::Bytes& bytes) {
  ScrambleInPlace(bytes.data(), bytes.size());
}

std::string Crypt::CryptSHA256String(std::string_view str) {
  static NameDigestState state;
  EVP_MD_CTX* context = state.context.get();
  // Initialising again resets the reused context, which also discards whatever a call that threw
  // part way had left in it.
  Check(EVP_DigestInit_ex(context, Sha256(), nullptr), "CryptSHA256String");
  // Lower-cased through a small window instead of a copy of the whole text.
  char window[256];
  // Text of 600 bytes goes through in pieces of 256, 256 and 88. Empty text skips the loop and
  // gets the digest of an empty message.
  while (!str.empty()) {
    std::size_t size = std::min(str.size(), sizeof window);
    for (std::size_t i = 0; i < size; ++i) {
      char c = str[i];
      // Only A to Z change, whatever the locale; bytes of multi-byte UTF-8 characters pass as they
      // are, so names differing in the case of other letters get different digests.
      window[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    Check(EVP_DigestUpdate(context, window, size), "CryptSHA256String");
    str.remove_prefix(size);
  }
  unsigned char digest[32];
  unsigned int length = 0;
  Check(EVP_DigestFinal_ex(context, digest, &length), "CryptSHA256String");
  // Clearing keeps the capacity, and the return below copies the text, so a later call cannot
  // alter an earlier result.
  state.builder.clear();
  for (unsigned char byte : digest) {
    state.builder.push_back(kHexDigits[byte >> 4]);
    state.builder.push_back(kHexDigits[byte & 0x0F]);
  }
  return state.builder;
}

std::string Crypt::CryptMD5Bytes(std::span<const std::uint8_t> data) {
  ContentDigest digest(data.size(), "CryptMD5Bytes");
  digest.Update(data.data(), data.size());
  return digest.Finish();
}

std::string Crypt::CryptMD5BytesFromDisk(const std::string& path) {
  storage::CheckPath("Crypt.CryptMD5BytesFromDisk", path);
  // The header needs the length first; the content then streams through the hash.
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw std::filesystem::filesystem_error("Crypt.CryptMD5BytesFromDisk", path, error);
  storage::StdioFile file(path, "rb", "Crypt.CryptMD5BytesFromDisk");
  ContentDigest digest(size, "CryptMD5BytesFromDisk");
  // One 64 KiB buffer serves the whole file, so memory use does not grow with its size.
  std::vector<std::uint8_t> chunk(std::size_t{64} * 1024);
  std::uintmax_t total = 0;
  while (std::size_t got = file.Read(chunk.data(), chunk.size())) {
    digest.Update(chunk.data(), got);
    total += got;
  }
  // The header has already committed the hash to the first size. If the file grew or shrank
  // meanwhile, the digest would describe neither version, so it is refused.
  if (total != size) {
    throw std::runtime_error("Crypt.CryptMD5BytesFromDisk: " + path + " changed size while it was read (" +
                             std::to_string(size) + " bytes expected, " + std::to_string(total) + " read)");
  }
  return digest.Finish();
}

engine::Bytes Crypt::Combine(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
  engine::Bytes result;
  // Reserving the sum first means neither insert has to reallocate. Either part may be empty.
  result.reserve(first.size() + second.size());
  result.insert(result.end(), first.begin(), first.end());
  result.insert(result.end(), second.begin(), second.end());
  return result;
}
