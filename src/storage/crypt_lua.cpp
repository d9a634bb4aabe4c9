#include <string>

#include "lua/exports.h"
#include "storage/crypt.h"
#include "storage/storage_lua.h"

void RegisterCryptLua(lua::Exports& exports) {
  exports.StaticClass("Crypt")
      .Static("CryptBytes", &Crypt::CryptBytes, {"bytes"})
      // Lua strings cannot change in place: the scrambled bytes come back as the result instead.
      .Static("CryptBytesInPlace",
              [](engine::Bytes bytes) {
                Crypt::CryptBytesInPlace(bytes);
                return bytes;
              },
              {"bytes"})
      .Static("CryptSHA256String", &Crypt::CryptSHA256String, {"text"})
      .Static("CryptMD5Bytes", &Crypt::CryptMD5Bytes, {"bytes"})
      .Static("CryptMD5BytesFromDisk", &Crypt::CryptMD5BytesFromDisk, {"path"});
}
