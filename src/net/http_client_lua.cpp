#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/platform/web_headers.h"
#include "lua/exports.h"
#include "lua/function.h"
#include "lua/stack_guard.h"
#include "net/http_client.h"
#include "net/net_lua.h"

using namespace Zerun::Net;

namespace {

// Request headers as Lua writes them: a list of Header records (or tables of Key and Value), sent in
// list order, or a table of name to value, sent in name order; one table may hold both. nil is none.
struct RequestHeaders {
  std::vector<Header> list;
};

// The body of an answer handed to Lua, as its content field reads it.
struct AnswerContent {
  LuaResponse* response;
};

// The headers of an answer handed to Lua, indexable by name.
struct AnswerHeaders {
  std::shared_ptr<NameValueCollection> headers;
};

// The answers that Lua holds, each with its body as a Lua string once content has been read: the string
// is made once and kept for every later read, and the bytes it was made from are let go then, so the
// body is held once, by the transfer and then by Lua, never by both for longer than the copy takes.
// Left to the end of the process: an answer may be let go after static objects are destroyed.
std::unordered_map<const LuaResponse*, lua::Ref>& HeldByLua() {
  static auto* held = new std::unordered_map<const LuaResponse*, lua::Ref>();
  return *held;
}

std::shared_ptr<LuaResponse> HandToLua(LuaResponse&& response) {
  auto answer = std::make_unique<LuaResponse>(std::move(response));
  HeldByLua().emplace(answer.get(), lua::Ref());
  // Should the shared pointer fail to be made, it lets the answer go itself.
  return std::shared_ptr<LuaResponse>(answer.release(), [](LuaResponse* held) {
    HeldByLua().erase(held);
    delete held;
  });
}

using LuaResponseCallback = std::function<void(std::shared_ptr<LuaResponse>)>;

HttpClient::HandOverCallback ToHandOver(LuaResponseCallback callback) {
  if (!callback) return {};
  return
      [callback = std::move(callback)](LuaResponse&& response) { callback(HandToLua(std::move(response))); };
}

// The members of the collection (or its class's own __index, a table or a function) under `key`.
void PushMember(lua_State* L, int self, int key) {
  lua_pushvalue(L, lua_upvalueindex(1));
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, key);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    return;
  }
  lua_pushvalue(L, self);
  lua_pushvalue(L, key);
  lua_call(L, 2, 1);
}

// __index of NameValueCollection once it is indexed by name: a member first, then the header of that
// name, so that headers["content-type"] is headers:Get("content-type"). Upvalue 1: the class's own
// __index. Only the C API here, with no C++ object alive: the calls may raise Lua errors, which must
// not jump over destructors.
int IndexByName(lua_State* L) {
  lua_settop(L, 2);
  PushMember(L, 1, 2);
  if (!lua_isnil(L, -1) || lua_type(L, 2) != LUA_TSTRING) return 1;
  lua_pop(L, 1);
  lua_pushliteral(L, "Get");
  PushMember(L, 1, 3);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

const char kIndexedByName = 0;

// Makes every NameValueCollection of this environment indexable by header name, from the collection
// at idx: the class's metatable gets IndexByName in front of its own __index, once.
void IndexByHeaderName(lua_State* L, int idx) {
  lua::StackGuard guard(L);
  if (!lua_getmetatable(L, idx)) return;
  if (lua_rawgetp(L, -1, &kIndexedByName) != LUA_TNIL) {
    lua_pop(L, 2);
    return;
  }
  lua_pop(L, 1);
  lua_pushliteral(L, "__index");
  lua_pushliteral(L, "__index");
  lua_rawget(L, -3);
  lua_pushcclosure(L, &IndexByName, 1);
  lua_rawset(L, -3);
  lua_pushboolean(L, 1);
  lua_rawsetp(L, -2, &kIndexedByName);
  lua_pop(L, 1);
}

}  // namespace

template <>
struct lua::AcceptsNil<RequestHeaders> : std::true_type {};

template <>
struct lua::Convert<RequestHeaders> {
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_istable(L, idx); }
  static RequestHeaders Check(lua_State* L, int idx) {
    StackGuard guard(L);
    RequestHeaders headers;
    if (lua_isnoneornil(L, idx)) return headers;
    if (!lua_istable(L, idx)) {
      throw TypeError(Expected(L, idx, "a list of Header or a table of header name to value"));
    }
    idx = lua_absindex(L, idx);
    detail::EnsureStack(L, 3);
    auto count = static_cast<lua_Integer>(lua_rawlen(L, idx));
    for (lua_Integer i = 1; i <= count; ++i) {
      lua_rawgeti(L, idx, i);
      try {
        headers.list.push_back(
            detail::CheckElement<Header>(L, -1, [i] { return "header " + std::to_string(i); }));
      } catch (...) {
        lua_pop(L, 1);
        throw;
      }
      lua_pop(L, 1);
    }
    std::vector<Header> named;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      try {
        if (lua_isinteger(L, -2) && lua_tointeger(L, -2) >= 1 && lua_tointeger(L, -2) <= count) {
          lua_pop(L, 1);
          continue;
        }
        if (lua_type(L, -2) != LUA_TSTRING) {
          throw TypeError("headers: a " + TypeNameAt(L, -2) +
                          " key is neither a place in the list nor a header name");
        }
        std::string name = lua_tostring(L, -2);
        if (lua_type(L, -1) != LUA_TSTRING) {
          throw TypeError("header '" + name + "': " + Expected(L, -1, "string"));
        }
        named.push_back({std::move(name), lua_tostring(L, -1)});
      } catch (...) {
        lua_pop(L, 2);
        throw;
      }
      lua_pop(L, 1);
    }
    // Lua's tables have no order of their own; the names give one, so a request goes out the same way
    // every time.
    std::sort(named.begin(), named.end(), [](const Header& a, const Header& b) { return a.Key < b.Key; });
    for (std::size_t i = 1; i < named.size(); ++i) {
      if (engine::EqualsIgnoringCase(named[i - 1].Key, named[i].Key)) {
        throw TypeError("headers: '" + named[i - 1].Key + "' and '" + named[i].Key +
                        "' name the same header");
      }
    }
    headers.list.insert(headers.list.end(), std::make_move_iterator(named.begin()),
                        std::make_move_iterator(named.end()));
    return headers;
  }
};

// For the definition file: a list of Header records, a map of name to value, or both in one table.
template <>
struct lua::LuaTypeOf<RequestHeaders> {
  static std::string Name(const ClassNames& classes) {
    return detail::LuaTypeName<std::vector<Header>>(classes) + "|table<string, string>";
  }
};
template <>
struct lua::LuaTypeOf<AnswerContent> {
  static std::string Name(const ClassNames&) { return "string?"; }
};
template <>
struct lua::LuaTypeOf<AnswerHeaders> {
  static std::string Name(const ClassNames& classes) {
    return detail::LuaTypeName<NameValueCollection>(classes);
  }
};

template <>
struct lua::Convert<AnswerContent> {
  static void Push(lua_State* L, const AnswerContent& content) {
    StackGuard guard(L, 1);
    LuaResponse& response = *content.response;
    auto held = HeldByLua().find(&response);
    if (held == HeldByLua().end()) {
      // A record Lua made itself.
      lua::Push(L, response.content);
      return;
    }
    if (!held->second.IsNil()) {
      held->second.Push(L);
      return;
    }
    lua::Push(L, response.content);
    if (!response.content) return;
    held->second = Ref(L, -1);
    response.content = engine::Bytes();
  }
};

template <>
struct lua::Convert<AnswerHeaders> {
  static void Push(lua_State* L, const AnswerHeaders& answer) {
    StackGuard guard(L, 1);
    lua::Push(L, answer.headers);
    if (answer.headers) IndexByHeaderName(L, -1);
  }
};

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
      // nil clears the headers, as an empty table does.
      .Property(
          "headers", [](const LuaRequest& req) { return req.headers; },
          [](LuaRequest& req, RequestHeaders headers) { req.headers = std::move(headers.list); })
      .Field("content", &LuaRequest::content);

  exports.Class<NameValueCollection>("Zerun.Net.NameValueCollection")
      .SharedConstructor<>()
      .Property("Count", &NameValueCollection::Count)
      .Property("AllKeys", &NameValueCollection::AllKeys)
      .Method("Get", &NameValueCollection::Get)
      .Method("GetValues", &NameValueCollection::GetValues)
      // A collection Lua fills itself is indexed by name too.
      .Method("Add", [](lua_State* L, NameValueCollection& c, std::string name, std::string value) {
        c.Add(std::move(name), std::move(value));
        IndexByHeaderName(L, 1);
      });

  exports.Class<LuaResponse>("Zerun.Net.LuaResponse")
      .Constructor<>()
      .Field("rcode", &LuaResponse::rcode)
      .Field("statusCode", &LuaResponse::statusCode)
      .Property(
          "content", [](LuaResponse& response) { return AnswerContent{&response}; },
          [](LuaResponse& response, std::optional<engine::Bytes> content) {
            response.content = std::move(content);
            if (auto held = HeldByLua().find(&response); held != HeldByLua().end()) held->second.Reset();
          })
      .Property(
          "headers", [](const LuaResponse& response) { return AnswerHeaders{response.headers}; },
          [](LuaResponse& response, std::shared_ptr<NameValueCollection> headers) {
            response.headers = std::move(headers);
          })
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

  // Answers reach Lua handed over, not copied (see HeldByLua).
  auto send = [](HttpClient& client, const LuaRequest& req, LuaResponseCallback callback,
                 HttpClient::ContextCallback onCreateCallback) {
    client.SendHandingOver(req, ToHandOver(std::move(callback)), std::move(onCreateCallback));
  };
  exports.Class<HttpClient, engine::Behaviour>("Zerun.Net.HttpClient")
      .StaticProperty("Instance", &HttpClient::Instance)
      .Static("Log", &HttpClient::Log)
      .Field("timeoutMs", &HttpClient::timeoutMs)
      .Field("maxResponseBytes", &HttpClient::maxResponseBytes)
      .Field("lowSpeedBytesPerSecond", &HttpClient::lowSpeedBytesPerSecond)
      .Field("lowSpeedSeconds", &HttpClient::lowSpeedSeconds)
      .Property("messageId", &HttpClient::messageId)
      .Method(
          "GetAsync",
          [](HttpClient& client, const std::string& url, LuaResponseCallback callback) {
            client.SendHandingOver(LuaRequest{"GET", url, {}, std::nullopt}, ToHandOver(std::move(callback)));
          },
          {"url", "callback"})
      .Method("SendAsync", send, {"request", "callback", "onCreate"})
      .Method("LuaSendAsync", send, {"request", "callback", "onCreate"})
      .Method("Download", &HttpClient::Download, {"url", "path", "flags", "callback"});
}
