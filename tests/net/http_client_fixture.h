// A loopback server, and a world with the scene object "Http Client" and its HttpClient.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/world.h"
#include "net/http_client.h"
#include "support/loopback_server.h"

namespace net_test {

inline engine::Bytes ToBytes(std::string_view text) {
  return engine::Bytes(text.begin(), text.end());
}
inline std::string Text(const engine::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class HttpClientFixture {
 protected:
  // The routes may use members of the derived fixture: requests come only once it is built.
  explicit HttpClientFixture(const std::function<void(httplib::Server&)>& routes = [](httplib::Server&) {})
      : server(routes),
        client(world.CreateSceneObject("Http Client").AddComponent<Zerun::Net::HttpClient>()) {}

  // Sends req and steps until its callback has run.
  Zerun::Net::LuaResponse Send(const Zerun::Net::LuaRequest& req) {
    std::optional<Zerun::Net::LuaResponse> answer;
    client.SendAsync(req, [&](const Zerun::Net::LuaResponse& response) { answer = response; });
    EXPECT_TRUE(test_support::StepUntil(world, [&] { return answer.has_value(); }))
        << req.method << " " << req.url;
    return answer.value_or(Zerun::Net::LuaResponse{});
  }
  Zerun::Net::LuaResponse Get(const std::string& url) { return Send({"GET", url, {}, std::nullopt}); }

  // Before the world: the world's kept connections close first, so the server stops without waiting
  // for them to time out.
  test_support::LoopbackServer server;
  engine::World world;
  Zerun::Net::HttpClient& client;
};

}  // namespace net_test
