// The HTTP records of Zerun.Net: a request as Lua or the boot code builds it, and its answer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "net/name_value_collection.h"

namespace Zerun::Net {

struct Header {
  std::string Key;
  std::string Value;
};

struct LuaRequest {
  std::string method;  // "GET", "POST", ...
  std::string url;     // the full address
  std::vector<Header> headers;
  // The body; sent only when method is exactly "POST".
  std::optional<engine::Bytes> content;
};

// Every request that got no usable answer (time-out, refused connection, unknown host, broken
// transfer) ends with Timeout; an answer of any HTTP status is a Success.
struct ResultCode {
  static constexpr std::int32_t Timeout = -1;
  static constexpr std::int32_t Success = 0;
};

// Download flags, combined with |.
struct WriteFlags {
  static constexpr std::int32_t Zip = 1;
  static constexpr std::int32_t Encrypt = 2;
};

// Without an answer: rcode Timeout, statusCode 0, no content, headers or content type, length 0.
struct LuaResponse {
  std::int32_t rcode = ResultCode::Success;
  std::int32_t statusCode = 0;
  std::optional<engine::Bytes> content;  // an empty array when the answer had no body
  std::shared_ptr<NameValueCollection> headers;
  std::optional<std::string> contentType;
  std::int64_t contentLength = 0;
};

}  // namespace Zerun::Net
