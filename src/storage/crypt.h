// Crypt: the storage scrambler and the name and content digests of stored and downloaded files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/bytes.h"

class Crypt {
 public:
  Crypt() = delete;

  // XOR with the edition's 64-entry key table, byte i with entry i mod 64; its own inverse.
  static engine::Bytes CryptBytes(std::span<const std::uint8_t> sourceBytes);
  static void CryptBytesInPlace(std::span<std::uint8_t> bytes);
  static void CryptBytesInPlace(engine::Bytes& bytes);

  // Name digest: SHA-256 of the text with ASCII letters lower-cased, as 64 lower-case hex digits.
  // Reuses one hash context and one text buffer: main thread only.
  static std::string CryptSHA256String(std::string_view str);

  // Content digest: SHA-1 of "blob <length>\0" and the data, as "xx/" and the remaining 38 hex digits.
  static std::string CryptMD5Bytes(std::span<const std::uint8_t> data);
  static std::string CryptMD5BytesFromDisk(const std::string& path);

  static engine::Bytes Combine(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second);
};
