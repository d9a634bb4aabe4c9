#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "lua/exports.h"
#include "lua/function.h"
#include "net/http_client.h"
#include "net/net_lua.h"

using namespace Zerun::Net;

namespace {

void RegisterRecords(lua::Exports& exports) {
  exports.Class<Header>("Zerun.Net.Header")
      .Constructor<>()
      .Constructor<std::string, std::string>()
      .Field("Key", &Header::Key)
      .Field("Value", &Header::Value);

  exports.Class<LuaRequest>("Zerun.Net.LuaRequest")
      .Constructor<>()
      .Field("method", &LuaRequest::method)
      .Field("url", &LuaRequest::url)
      // nil clears the headers, as an empty list does.
      .Property(
          "headers", [](const LuaRequest& req) { return req.headers; },
          [](LuaRequest& req, std::optional<std::vector<Header>> headers) {
            req.headers = std::move(headers).value_or(std::vector<Header>{});
          })
      .Field("content", &LuaRequest::content);

  exports.Class<NameValueCollection>("Zerun.Net.NameValueCollection")
      .SharedConstructor<>()
      .Property("Count", &NameValueCollection::Count)
      .Property("AllKeys", &NameValueCollection::AllKeys)
      .Method("Get", &NameValueCollection::Get)
      .Method("GetValues", &NameValueCollection::GetValues)
      .Method("Add", &NameValueCollection::Add);

  exports.Class<LuaResponse>("Zerun.Net.LuaResponse")
      .Constructor<>()
      .Field("rcode", &LuaResponse::rcode)
      .Field("statusCode", &LuaResponse::statusCode)
      .Field("content", &LuaResponse::content)
      .Field("headers", &LuaResponse::headers)
      .Field("contentType", &LuaResponse::contentType)
      .Field("contentLength", &LuaResponse::contentLength);

  exports.Class<HttpContext>("Zerun.Net.HttpContext").Method("GetProgress", &HttpContext::GetProgress);

  exports.StaticClass("Zerun.Net.ResultCode")
      .StaticProperty("Timeout", [] { return ResultCode::Timeout; })
      .StaticProperty("Success", [] { return ResultCode::Success; });

  exports.StaticClass("Zerun.Net.WriteFlags")
      .StaticProperty("Zip", [] { return WriteFlags::Zip; })
      .StaticProperty("Encrypt", [] { return WriteFlags::Encrypt; });
}

}  // namespace

void RegisterNetLua(lua::Exports& exports) {
  RegisterRecords(exports);

  exports.Class<HttpClient, engine::Behaviour>("Zerun.Net.HttpClient")
      .StaticProperty("Instance", &HttpClient::Instance)
      .Static("Log", &HttpClient::Log)
      .Field("timeoutMs", &HttpClient::timeoutMs)
      .Property("messageId", &HttpClient::messageId)
      .Method("GetAsync", &HttpClient::GetAsync)
      .Method("SendAsync", &HttpClient::SendAsync)
      .Method("LuaSendAsync", &HttpClient::LuaSendAsync)
      .Method("Download", &HttpClient::Download);
}
