#include <string>

#include "lua/exports.h"
#include "storage/crypt.h"
#include "storage/storage_lua.h"

void RegisterCryptLua(lua::Exports& exports) {
  exports.StaticClass("Crypt")
      .Static("CryptBytes", [](const engine::Bytes& sourceBytes) { return Crypt::CryptBytes(sourceBytes); })
      // Lua strings cannot change in place: the scrambled bytes come back as the result instead.
      .Static("CryptBytesInPlace",
              [](engine::Bytes bytes) {
                Crypt::CryptBytesInPlace(bytes);
                return bytes;
              })
      .Static("CryptSHA256String", [](const std::string& str) { return Crypt::CryptSHA256String(str); })
      .Static("CryptMD5Bytes", [](const engine::Bytes& data) { return Crypt::CryptMD5Bytes(data); })
      .Static("CryptMD5BytesFromDisk",
              [](const std::string& path) { return Crypt::CryptMD5BytesFromDisk(path); });
}
