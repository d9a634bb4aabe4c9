/*
 * Runs the HTTP client from Lua, to check how requests, answers, headers, flags and errors cross
 * between the two languages. The main fixture starts a loopback server that echoes what it
 * receives, installs the exported modules in a Lua state and gives scripts the server's address as
 * the global base. A test runs a chunk that starts a request and whose callback stores its result
 * in a Lua global, then steps the world until that global is set and compares it. Stepping is
 * needed because callbacks run only in frames. The memory test at the end has its own world with
 * an in-process transport, so that the server's buffers don't enter its measurements.
 */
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
#include "support/fake_web_transport.h"
#include "support/lua_chunks.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro and Clang through __has_feature. The second
// test is nested because a compiler without __has_feature could not parse its call in the same
// condition. With neither, ZERUN_ASAN stays undefined and counts as 0 in #if.
#define ZERUN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZERUN_ASAN 1
#endif
#endif
#if ZERUN_ASAN
// From the sanitizer's runtime (sanitizer/allocator_interface.h, which GCC does not install).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

using namespace Zerun::Net;
using net_test::Text;
using net_test::ToBytes;

// The base class holds the server and the world. It is built before the Lua state and destroyed
// after it, so the state closes while the client that scripts refer to still exists.
class HttpClientLuaTest : public ::testing::Test, protected net_test::HttpClientFixture {
 protected:
  HttpClientLuaTest()
      : HttpClientFixture([](httplib::Server& s) {
          // Sends back what arrived over the connection, as answer headers and body, so that a
          // script can check its own request. X-Seen-Type and X-Seen-Token are set to an empty
          // string when the request lacked the header.
          auto echo = [](const httplib::Request& req, httplib::Response& res) {
            // The script picks the status through the address: /submit?status=201 is answered with
            // 201.
            res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
            res.set_header("X-Method", req.method);
            res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
            res.set_header("X-Seen-Token", req.get_header_value("X-Token"));
            std::string names;
            // Builds text such as X-List=1;X-Map=2; from the X- headers alone, which leaves out
            // those that the HTTP layer adds by itself.
            for (const auto& [name, value] : req.headers) {
              if (name.starts_with("X-")) names += name + "=" + value + ";";
            }
            res.set_header("X-Seen-Headers", names);
            // A GET has no body to echo, so its path is returned. That also lets a test tie an
            // answer to its request.
            res.set_content(req.method == "GET" ? req.path : req.body, "text/plain");
          };
          s.Get(R"(/.*)", echo);
          s.Post(R"(/.*)", echo);
        }) {
    // All modules are registered first, and InstallHost then makes them reachable in the state
    // under the global Host.
    lua::Exports exports;
    RegisterEngineLua(exports);
    RegisterLuaHostLua(exports);
    RegisterNetLua(exports);
    lua::InstallHost(L, exports);
    // lua_pushstring copies the text, so the temporary string may go, and lua_setglobal takes the
    // copy off the stack again.
    lua_pushstring(L, server.Url("").c_str());
    lua_setglobal(L, "base");
  }

  // An error in the chunk comes out as a lua::Error exception, which the tests of refused input
  // rely on.
  void Run(const std::string& code) { lua::DoString(L, code, "=test"); }
  // Runs a chunk that returns one string, stepping frames until `ready` (a Lua expression) holds.
  std::string RunUntil(const std::string& code, const std::string& ready, const std::string& result) {
    Run(code);
    // The condition is evaluated again in Lua between frames, so it should be cheap and have no
    // side effects.
    bool done = test_support::StepUntil(world, [&] { return Eval<bool>(ready); });
    EXPECT_TRUE(done) << "never: " << ready;
    return Eval<std::string>(result);
  }
  template <class T>
  T Eval(const std::string& expression) {
    return test_support::EvalAs<T>(L, expression);
  }

  // Globals set by a chunk live in this state for the whole test, which is how a callback's result
  // reaches a later Eval.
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
  // The lowercase content-type replaced the default type of a POST. The length 7 is that of the
  // body {"a":1}, and the last nil shows that an absent header reads as nil rather than as an
  // error.
  EXPECT_EQ(seen, R"(true|201|{"a":1}|7|text/plain|POST|application/json|t-1|nil)");
  // The server sends its headers sorted by name, so the order here is the order received. Four of
  // them come from the echo handler, the other three from the HTTP library.
  EXPECT_EQ(Eval<std::string>("table.concat(answer.headers.AllKeys, ',')"),
            "Content-Length,Content-Type,Keep-Alive,X-Method,X-Seen-Headers,X-Seen-Token,X-Seen-Type");
  EXPECT_EQ(Eval<int>("answer.headers.Count"), 7);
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
  // The creation callback read the progress before sending, hence 0.0. The context stays usable in
  // a Lua global after the answer, where it gives 1.0. Lua prints both with a decimal point
  // because they are floats.
  EXPECT_EQ(seen, "/from/record|rec|0.0|1.0");
}

TEST_F(HttpClientLuaTest, RequestHeadersMayBeAListOfHeadersAMapOfNamesOrBoth) {
  struct Case {
    std::string headers;
    std::string seen;  // the X- headers the server got, in its order (by name)
  };
  // In the mixed forms the list part comes first and the named part after it, so for X-Same and
  // x-same the map's value wins while the list's spelling is kept. An empty table and nil both
  // mean no headers.
  const std::vector<Case> cases = {
      {R"({ ["X-Mine"] = "v" })", "X-Mine=v;"},
      {R"({ { Key = "X-List", Value = "1" }, Host.Zerun.Net.Header("X-Record", "2") })",
       "X-List=1;X-Record=2;"},
      {R"({ { Key = "X-List", Value = "1" }, ["X-Map"] = "2", ["X-Also"] = "3" })",
       "X-Also=3;X-List=1;X-Map=2;"},
      {R"({ { Key = "X-Same", Value = "list" }, ["x-same"] = "map" })", "X-Same=map;"},
      {"{}", ""},
      {"nil", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    // The global is cleared first. Otherwise the answer of the previous case would satisfy the
    // condition at once and be compared in place of the new one.
    std::string seen = RunUntil(
        "answer = nil "
        "Host.Zerun.Net.HttpClient.Instance:LuaSendAsync({ method = 'GET', url = base .. '/h', headers = " +
            c.headers + " }, function(resp) answer = resp end)",
        "answer ~= nil", "answer.headers['X-Seen-Headers']");
    EXPECT_EQ(seen, c.seen);
  }
  // Assigning a map to a record turns it into a list of Header right away, so reading the field
  // back gives numbered entries and not the table that was assigned.
  Run(R"(
    local req = Host.Zerun.Net.LuaRequest()
    req.headers = { ["X-One"] = "1" }
    assert(#req.headers == 1 and req.headers[1].Key == "X-One" and req.headers[1].Value == "1")
  )");
}

TEST_F(HttpClientLuaTest, RequestHeadersThatAreNeitherFormAreRefusedNamingTheHeader) {
  struct Case {
    std::string headers;
    std::string told;
  };
  // Two list entries of the same name are allowed, since the later one wins. The keys of a map
  // have no order, so X-Dup and x-dup would leave it open which value counts, and they are
  // refused.
  const std::vector<Case> cases = {
      {R"({ ["X-Count"] = 3 })", "header 'X-Count': string expected, got number"},
      {R"({ ["X-Dup"] = "1", ["x-dup"] = "2" })", "'X-Dup' and 'x-dup' name the same header"},
      {R"({ [true] = "x" })", "a boolean key is neither a place in the list nor a header name"},
      {R"({ "X-Bare" })", "header 1"},
      {R"("X-Mine: v")", "a list of Header or a table of header name to value expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    try {
      // The error is raised inside the sending call. A script learns of a malformed table at once,
      // unlike a network failure, which arrives through the callback.
      Run("Host.Zerun.Net.HttpClient.Instance:LuaSendAsync({ method = 'GET', url = base, headers = " +
          c.headers + " }, function() end)");
      ADD_FAILURE() << "accepted";
    } catch (const lua::Error& e) {
      // Only a part of the message is compared, since the whole may also say where in the chunk
      // the error arose.
      EXPECT_NE(e.Message().find(c.told), std::string::npos) << e.Message();
    }
  }
}

TEST_F(HttpClientLuaTest, AnswerHeadersAreIndexedByNameWithoutRegardToCase) {
  std::string seen = RunUntil(
      "Host.Zerun.Net.HttpClient.Instance:GetAsync(base .. '/x', function(resp) answer = resp end)",
      "answer ~= nil",
      "table.concat({ answer.headers['Content-Type'], answer.headers['content-type'], answer.headers.Count, "
      "tostring(answer.headers['X-Absent']), tostring(answer.headers[1]), "
      "answer.headers['X-Method'] == answer.headers:Get('x-method') and 'same' or 'differs' }, '|')");
  // Names match in any case. Count gives the member, 7, and not a header. An absent name and a
  // number both read as nil, so the collection can't be walked by position through indexing.
  EXPECT_EQ(seen, "text/plain|text/plain|7|nil|nil|same") << "members come before headers of their name";
  // Values of a repeated name are joined with a comma, in the order added, also in a collection
  // that a script builds itself.
  Run(R"(
    local mine = Host.Zerun.Net.NameValueCollection()
    mine:Add("Set-Cookie", "a=1")
    mine:Add("set-cookie", "b=2")
    assert(mine["SET-COOKIE"] == "a=1,b=2", tostring(mine["SET-COOKIE"]))
  )");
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
  // The fields that the request could not fill arrive in Lua as nil, and the numbers as -1 for the
  // code and 0 for status and length. A script must therefore check rcode before it uses content.
  EXPECT_EQ(seen, "-1|0|nil|nil|nil|0");
  EXPECT_EQ(Eval<int>("Host.Zerun.Net.ResultCode.Timeout"), -1);
}

TEST_F(HttpClientLuaTest, AThousandConcurrentRequestsAreEachAnsweredOnceAndAFailingCallbackHurtsNoOther) {
  std::vector<std::exception_ptr> uncaught;
  engine::UncaughtErrorListener listener([&](std::exception_ptr error) { uncaught.push_back(error); });
  engine::LogCapture log;
  // Each callback counts itself before it may raise its error, so the failing ones are included in
  // finished. The path carries the number i, which the server echoes, so a swapped answer would
  // raise wrong.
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
  // This many real connections can take a while, so the wait is given a limit of 60 seconds.
  ASSERT_TRUE(test_support::StepUntil(
      world, [&] { return Eval<int>("finished") == 1000; }, std::chrono::seconds(60)));
  // The extra frames give a callback that runs a second time the chance to show.
  test_support::StepFrames(world, 5);
  EXPECT_EQ(Eval<int>("finished"), 1000);
  EXPECT_EQ(Eval<int>("wrong"), 0);
  // The total alone is not enough: one callback run twice and another left out would also add up
  // to 1000.
  EXPECT_TRUE(
      Eval<bool>("(function() for i = 1, 1000 do if calls[i] ~= 1 then return false end end "
                 "return true end)()"));
  // Every hundredth callback fails: 100, 200 and so on up to 1000, which makes 10.
  EXPECT_EQ(uncaught.size(), 10u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "callback 500 failed on purpose"));
  EXPECT_FALSE(world.HasPendingWork());
}

TEST_F(HttpClientLuaTest, LuaDownloadsWithFlagsAndGetsTheDigest) {
  test_support::TempDir dir;
  // The folder s is not created here, so the download has to make it before it can write the file.
  lua_pushstring(L, (dir.Path() / "s" / "module").c_str());
  lua_setglobal(L, "target");
  std::string seen = RunUntil(R"(
    local Net = Host.Zerun.Net
    Net.HttpClient.Instance:Download(base .. "/code.lua", target, Net.WriteFlags.Encrypt,
      function(ok, digest) result = { ok, digest } end)
  )",
                              "result ~= nil", "tostring(result[1]) .. '|' .. result[2]");
  // The server's body for this address is its path, /code.lua. The expected digest is taken over
  // the encrypted bytes as they lie in the file, not over the bytes received.
  engine::Bytes stored = Crypt::CryptBytes(ToBytes("/code.lua"));
  EXPECT_EQ(seen, "true|" + Crypt::CryptMD5Bytes(stored));
  std::ifstream in(dir.Path() / "s" / "module", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), Text(stored));
  // The flags are separate bits, so a script may combine them with the | operator: the two
  // together give 3.
  EXPECT_EQ(Eval<int>("Host.Zerun.Net.WriteFlags.Zip | Host.Zerun.Net.WriteFlags.Encrypt"), 3);
}

// The script that zerun-host runs in its own test, here in this process with print collected.
TEST_F(HttpClientLuaTest, TheGetAndPostScriptPrintsStatusHeaderAndBodyOfBoth) {
  // table.pack keeps the number of arguments in n, so a nil among them is printed too, where the #
  // operator could stop short. The arg table is laid out as for a standalone script, with the name
  // at 0 and the address as first argument.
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
  // Running the script only starts its requests. They are answered while frames are stepped here,
  // and each one prints a line.
  ASSERT_TRUE(test_support::StepUntil(world, [&] { return Eval<int>("#printed") == 2; }));
  EXPECT_EQ(Eval<std::string>("printed[1]"), "GET 200 nil /greeting");
  EXPECT_EQ(Eval<std::string>("printed[2]"), "POST 200 text/plain ping");
}

TEST_F(HttpClientLuaTest, LuaLogsAndSetsTheTimeout) {
  engine::LogCapture log;
  Run("Host.Zerun.Net.HttpClient.Log('from Lua') Host.Zerun.Net.HttpClient.Instance.timeoutMs = 1500");
  // Log is called with a dot, as it belongs to the class and needs no client, whereas timeoutMs is
  // set on the instance and reaches the C++ field directly.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[Zerun][HttpClient] from Lua"));
  EXPECT_EQ(client.timeoutMs, 1500);
  // Scripts may read messageId but not assign it.
  EXPECT_THROW(Run("Host.Zerun.Net.HttpClient.Instance.messageId = 1"), lua::Error);
  EXPECT_THROW(Run("Host.Zerun.Net.HttpClient.Instance:LuaSendAsync({ method = 'GET', url = 1 })"),
               lua::Error);
}

// Bytes the process's allocator has handed out and not had back: Lua's and C++'s alike.
std::size_t HeapInUse() {
#if ZERUN_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  // mallinfo2 counts blocks within the heap and blocks mapped on their own separately. A large
  // body may be in either, so both must be added.
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// A large answer on its way to Lua is held once: the transfer's bytes go to the callback whole, become
// one Lua string on the first read of content, and are let go then; every later read is that string.
TEST(HttpClientLuaMemoryTest, ALargeBodyIsHeldOnceHoweverOftenLuaReadsIt) {
  constexpr std::size_t kBody = 16 << 20;
  engine::World world;
  test_support::FakeWebTransport& fake = test_support::FakeWebTransport::Install(world);
  world.CreateSceneObject("Http Client").AddComponent<HttpClient>();
  lua::State L;
  lua::Exports exports;
  RegisterEngineLua(exports);
  RegisterNetLua(exports);
  lua::InstallHost(L, exports);
  // The transport's own copy of the 16 MiB body is made before the first measurement, so it is not
  // part of the difference.
  fake.Otherwise({.body = std::string(kBody, 'z')});
  // Collecting garbage before both measurements keeps leftovers of the setup and of the reads out
  // of the result.
  lua::DoString(L, "collectgarbage('collect')", "=test");
  const std::size_t before = HeapInUse();

  lua::DoString(L,
                "Host.Zerun.Net.HttpClient.Instance:GetAsync('http://a.test/big', function(r) held = r end)",
                "=test");
  for (int frame = 0; frame < 5; ++frame) world.Step(0.016f);
  lua::DoString(L,
                R"(
    assert(held ~= nil and held.contentLength == )" +
                    std::to_string(kBody) + R"()
    reads = { held.content, held.content, held.content }
    assert(#reads[3] == held.contentLength)
    collectgarbage('collect')
  )",
                "=test");
  const std::size_t after = HeapInUse();
  // The limit is one and a half bodies, 25165824 bytes: one copy of 16777216 fits with room for
  // small allocations, while a second copy would make two bodies and fail.
  EXPECT_LT(after - before, kBody + kBody / 2) << "held: " << (after - before) / double(kBody) << " bodies";

  // Assigning to content still works after it has been read, and later reads give the new value
  // instead of the string kept from the first read.
  lua::DoString(L, "held.content = 'replaced' assert(held.content == 'replaced')", "=test");
}

}  // namespace
