#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/uncaught_error.h"
#include "lua/error.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "luahost/luahost_lua.h"
#include "net/http_client_fixture.h"
#include "net/net_lua.h"
#include "storage/crypt.h"
#include "support/temp_dir.h"

namespace {

using namespace Zerun::Net;
using net_test::Text;
using net_test::ToBytes;

class HttpClientLuaTest : public ::testing::Test, protected net_test::HttpClientFixture {
 protected:
  HttpClientLuaTest()
      : HttpClientFixture([](httplib::Server& s) {
          auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
            res.set_header("X-Method", req.method);
            res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
            res.set_header("X-Seen-Token", req.get_header_value("X-Token"));
            res.set_content(req.method == "GET" ? req.path : req.body, "text/plain");
          };
          s.Get(R"(/.*)", echo);
          s.Post(R"(/.*)", echo);
        }) {
    lua::Exports exports;
    RegisterEngineLua(exports);
    RegisterLuaHostLua(exports);
    RegisterNetLua(exports);
    lua::InstallHost(L, exports);
    lua_pushstring(L, server.Url("").c_str());
    lua_setglobal(L, "base");
  }

  void Run(const std::string& code) { lua::DoString(L, code, "=test"); }
  // Runs a chunk that returns one string, stepping frames until `ready` (a Lua expression) holds.
  std::string RunUntil(const std::string& code, const std::string& ready, const std::string& result) {
    Run(code);
    bool done = test_support::StepUntil(world, [&] { return Eval<bool>(ready); });
    EXPECT_TRUE(done) << "never: " << ready;
    return Eval<std::string>(result);
  }
  template <class T>
  T Eval(const std::string& expression) {
    lua::DoString(L, "return " + expression, "=eval", 1);
    T value = lua::Convert<T>::Check(L, -1);
    lua_pop(L, 1);
    return value;
  }

  lua::State L;
};

TEST_F(HttpClientLuaTest, LuaSendsARequestTableAndReadsTheAnswer) {
  std::string seen = RunUntil(R"(
    local Net = Host.Zerun.Net
    local client = Net.HttpClient.Instance
    assert(client ~= nil and client.messageId == 10000 and client.timeoutMs == 600000)
    local req = { method = "POST", url = base .. "/submit?status=201",
                  headers = { { Key = "content-type", Value = "application/json" },
                              { Key = "X-Token", Value = "t-1" } },
                  content = '{"a":1}' }
    client:LuaSendAsync(req, function(resp)
      answer = resp
    end)
  )",
                              "answer ~= nil", R"(table.concat({
    tostring(answer.rcode == Host.Zerun.Net.ResultCode.Success), answer.statusCode, answer.content,
    answer.contentLength, answer.contentType, answer.headers:Get("x-method"),
    answer.headers:Get("X-Seen-Type"), answer.headers:Get("X-Seen-Token"), tostring(answer.headers:Get("nope"))
  }, "|"))");
  EXPECT_EQ(seen, R"(true|201|{"a":1}|7|text/plain|POST|application/json|t-1|nil)");
  EXPECT_EQ(Eval<std::string>("table.concat(answer.headers.AllKeys, ',')"),
            "Content-Length,Content-Type,Keep-Alive,X-Method,X-Seen-Token,X-Seen-Type");
  EXPECT_EQ(Eval<int>("answer.headers.Count"), 6);
}

TEST_F(HttpClientLuaTest, LuaBuildsRecordsAndFollowsProgressThroughTheContext) {
  std::string seen = RunUntil(R"(
    local Net = Host.Zerun.Net
    local req = Net.LuaRequest()
    req.method = "GET"
    req.url = base .. "/from/record"
    req.headers = { Net.Header("X-Token", "rec") }
    assert(#req.headers == 1 and req.headers[1].Key == "X-Token")
    req.content = nil
    Net.HttpClient.Instance:SendAsync(req, function(resp) answer = resp end, function(ctx)
      context = ctx
      before = ctx:GetProgress()
    end)
  )",
                              "answer ~= nil",
                              "table.concat({answer.content, answer.headers:Get('X-Seen-Token'), before, "
                              "context:GetProgress()}, '|')");
  EXPECT_EQ(seen, "/from/record|rec|0.0|1.0");
}

TEST_F(HttpClientLuaTest, LuaSeesAFailureAsTimeoutWithNothingElse) {
  test_support::RefusingPort refusing;
  lua_pushstring(L, refusing.Url("/x").c_str());
  lua_setglobal(L, "refused");
  engine::LogCapture log;
  std::string seen = RunUntil(
      "Host.Zerun.Net.HttpClient.Instance:GetAsync(refused, function(resp) answer = resp end)",
      "answer ~= nil",
      "table.concat({answer.rcode, answer.statusCode, tostring(answer.content), tostring(answer.headers), "
      "tostring(answer.contentType), answer.contentLength}, '|')");
  EXPECT_EQ(seen, "-1|0|nil|nil|nil|0");
  EXPECT_EQ(Eval<int>("Host.Zerun.Net.ResultCode.Timeout"), -1);
}

TEST_F(HttpClientLuaTest, AThousandConcurrentRequestsAreEachAnsweredOnceAndAFailingCallbackHurtsNoOther) {
  std::vector<std::exception_ptr> uncaught;
  engine::UncaughtErrorListener listener([&](std::exception_ptr error) { uncaught.push_back(error); });
  engine::LogCapture log;
  Run(R"(
    calls, wrong, finished = {}, 0, 0
    local client = Host.Zerun.Net.HttpClient.Instance
    for i = 1, 1000 do
      client:LuaSendAsync({ method = "GET", url = base .. "/n/" .. i }, function(resp)
        calls[i] = (calls[i] or 0) + 1
        finished = finished + 1
        if resp.statusCode ~= 200 or resp.content ~= "/n/" .. i then wrong = wrong + 1 end
        if i % 100 == 0 then error("callback " .. i .. " failed on purpose") end
      end)
    end
  )");
  ASSERT_TRUE(test_support::StepUntil(
      world, [&] { return Eval<int>("finished") == 1000; }, std::chrono::seconds(60)));
  test_support::StepFrames(world, 5);
  EXPECT_EQ(Eval<int>("finished"), 1000);
  EXPECT_EQ(Eval<int>("wrong"), 0);
  EXPECT_TRUE(
      Eval<bool>("(function() for i = 1, 1000 do if calls[i] ~= 1 then return false end end "
                 "return true end)()"));
  EXPECT_EQ(uncaught.size(), 10u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "callback 500 failed on purpose"));
  EXPECT_FALSE(world.HasPendingWork());
}

TEST_F(HttpClientLuaTest, LuaDownloadsWithFlagsAndGetsTheDigest) {
  test_support::TempDir dir;
  lua_pushstring(L, (dir.Path() / "s" / "module").c_str());
  lua_setglobal(L, "target");
  std::string seen = RunUntil(R"(
    local Net = Host.Zerun.Net
    Net.HttpClient.Instance:Download(base .. "/code.lua", target, Net.WriteFlags.Encrypt,
      function(ok, digest) result = { ok, digest } end)
  )",
                              "result ~= nil", "tostring(result[1]) .. '|' .. result[2]");
  engine::Bytes stored = Crypt::CryptBytes(ToBytes("/code.lua"));
  EXPECT_EQ(seen, "true|" + Crypt::CryptMD5Bytes(stored));
  std::ifstream in(dir.Path() / "s" / "module", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), Text(stored));
  EXPECT_EQ(Eval<int>("Host.Zerun.Net.WriteFlags.Zip | Host.Zerun.Net.WriteFlags.Encrypt"), 3);
}

// The script that zerun-host runs in its own test, here in this process with print collected.
TEST_F(HttpClientLuaTest, TheGetAndPostScriptPrintsStatusHeaderAndBodyOfBoth) {
  Run(R"(
    printed = {}
    print = function(...)
      local parts = table.pack(...)
      for i = 1, parts.n do parts[i] = tostring(parts[i]) end
      printed[#printed + 1] = table.concat(parts, " ", 1, parts.n)
    end
    arg = { [0] = "get_and_post.lua", base }
  )");
  std::ifstream in(NET_SCRIPTS_DIR "/get_and_post.lua");
  Run(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  ASSERT_TRUE(test_support::StepUntil(world, [&] { return Eval<int>("#printed") == 2; }));
  EXPECT_EQ(Eval<std::string>("printed[1]"), "GET 200 nil /greeting");
  EXPECT_EQ(Eval<std::string>("printed[2]"), "POST 200 text/plain ping");
}

TEST_F(HttpClientLuaTest, LuaLogsAndSetsTheTimeout) {
  engine::LogCapture log;
  Run("Host.Zerun.Net.HttpClient.Log('from Lua') Host.Zerun.Net.HttpClient.Instance.timeoutMs = 1500");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[Zerun][HttpClient] from Lua"));
  EXPECT_EQ(client.timeoutMs, 1500);
  EXPECT_THROW(Run("Host.Zerun.Net.HttpClient.Instance.messageId = 1"), lua::Error);
  EXPECT_THROW(Run("Host.Zerun.Net.HttpClient.Instance:LuaSendAsync({ method = 'GET', url = 1 })"),
               lua::Error);
}

}  // namespace
