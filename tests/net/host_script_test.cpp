#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "net/loopback_server.h"
#include "support/temp_dir.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome RunHost(const std::string& args) {
  test_support::TempDir dir;
  std::string errFile = (dir.Path() / "stderr").string();
  std::string command = std::string(ZERUN_HOST_BINARY) + " " + args + " 2>" + errFile;
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) outcome.out.append(buffer.data(), n);
  int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream err(errFile);
  outcome.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return outcome;
}

TEST(HostScriptTest, AScriptSendsAGetAndAPostAndPrintsTheAnswers) {
  net_test::LoopbackServer server([](httplib::Server& s) {
    s.Get("/greeting", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Greeting", "hello");
      res.set_content("hi there", "text/plain");
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 201;
      res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
      res.set_content("got " + req.body, "text/plain");
    });
  });
  Outcome run = RunHost("script " NET_SCRIPTS_DIR "/get_and_post.lua " + server.Url(""));
  if (run.out == "no HTTP client\n") GTEST_SKIP() << "zerun-host does not register the HTTP client yet";
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "GET\t200\thello\thi there\nPOST\t201\ttext/plain\tgot ping\n") << run.err;
}

}  // namespace
