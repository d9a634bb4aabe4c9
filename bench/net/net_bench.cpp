// GETs through HttpClient against the curl command line fetching the same addresses from the same
// loopback server, one after another and all at once, with their ratios.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/platform/web_request.h"
#include "engine/platform/web_requests.h"
#include "engine/world.h"
#include "net/http_client.h"
#include "support/loopback_server.h"
#include "support/ratio_reporter.h"

namespace {

using Zerun::Net::HttpClient;
using Zerun::Net::LuaResponse;

constexpr int kSequential = 500;
constexpr int kConcurrent = 200;

// One server for the whole run, with threads enough for curl's parallel connections and ours.
test_support::LoopbackServer& Server() {
  static test_support::LoopbackServer server(
      [](httplib::Server& s) {
        s.Get(R"(/n/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
          res.set_content("item " + req.matches[1].str(), "text/plain");
        });
      },
      256);
  return server;
}

std::vector<std::string> Urls(int count) {
  std::vector<std::string> urls;
  for (int i = 0; i < count; ++i) urls.push_back(Server().Url("/n/" + std::to_string(i)));
  return urls;
}

// A curl config file listing the addresses, so that one curl process fetches them all.
std::string CurlConfig(const std::vector<std::string>& urls, const std::string& name) {
  std::string path =
      (std::filesystem::temp_directory_path() / ("zerun-net-bench-" + name + ".curl")).string();
  std::ofstream out(path);
  for (const std::string& url : urls) out << "url = \"" << url << "\"\n";
  return path;
}

void RunCurl(benchmark::State& state, const std::string& options, const std::string& config) {
  std::string command = "curl --silent --show-error --no-progress-meter --fail " + options + " --config " +
                        config + " >/dev/null";
  for (auto _ : state) {
    int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(("curl failed: " + command).c_str());
      return;
    }
  }
}

// The world with the "Http Client" object, stepped as an idle runner steps it: a frame, then a wait for
// network activity of at most a millisecond.
struct ClientWorld {
  ClientWorld() : client(world.CreateSceneObject("Http Client").AddComponent<HttpClient>()) {}
  template <class Done>
  void StepUntil(Done done) {
    while (!done()) {
      world.Step(0.0f);
      engine::WebRequests::Of(world).WaitForActivity(std::chrono::milliseconds(1));
    }
  }
  engine::World world;
  HttpClient& client;
};

void BM_CurlSequentialGets500(benchmark::State& state) {
  RunCurl(state, "", CurlConfig(Urls(kSequential), "sequential"));
}
BENCHMARK(BM_CurlSequentialGets500)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each GET is sent from the callback of the one before, as the code update downloads its files.
void BM_HttpClientSequentialGets500(benchmark::State& state) {
  const std::vector<std::string> urls = Urls(kSequential);
  ClientWorld setup;
  for (auto _ : state) {
    std::size_t answered = 0;
    bool failed = false;
    std::function<void(const LuaResponse&)> next = [&](const LuaResponse& response) {
      failed = failed || response.statusCode != 200;
      if (++answered < urls.size()) setup.client.GetAsync(urls[answered], next);
    };
    setup.client.GetAsync(urls[0], next);
    setup.StepUntil([&] { return answered == urls.size(); });
    if (failed) state.SkipWithError("a GET failed");
  }
}
BENCHMARK(BM_HttpClientSequentialGets500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlParallelGets200(benchmark::State& state) {
  RunCurl(state, "--parallel", CurlConfig(Urls(kConcurrent), "parallel"));
}
BENCHMARK(BM_CurlParallelGets200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HttpClientConcurrentGets200(benchmark::State& state) {
  const std::vector<std::string> urls = Urls(kConcurrent);
  ClientWorld setup;
  for (auto _ : state) {
    std::size_t answered = 0;
    bool failed = false;
    for (const std::string& url : urls) {
      setup.client.GetAsync(url, [&](const LuaResponse& response) {
        failed = failed || response.statusCode != 200;
        ++answered;
      });
    }
    setup.StepUntil([&] { return answered == urls.size(); });
    if (failed) state.SkipWithError("a GET failed");
  }
}
BENCHMARK(BM_HttpClientConcurrentGets200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  return bench_support::RunWithRatios(
      argc, argv,
      {{"500 sequential GETs: HttpClient / curl, one process", "BM_HttpClientSequentialGets500/real_time",
        "BM_CurlSequentialGets500/real_time", "target <= 1.5"},
       {"200 concurrent GETs: HttpClient / curl --parallel", "BM_HttpClientConcurrentGets200/real_time",
        "BM_CurlParallelGets200/real_time", "target <= 1.5"}});
}
